/*
 * Applies line edits to the KMO fixture. Each original line has a slot of its own, so a removal or
 * insertion does not move the lines that later edits refer to.
 */
#include "kmo_variants.h"

#include <fstream>
#include <sstream>

#include "fixtures.h"

std::string KmoVariant(const std::vector<KmoEdit> &edits) {
  std::ifstream in(DataPath("kmo/patch2x2_part.kmo"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<std::vector<std::string>> out(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) out[i] = {lines[i]};
  for (const KmoEdit &e : edits) {
    std::vector<std::string> &slot = out.at(static_cast<std::size_t>(e.line - 1));
    // Throws if the line was removed before and nothing was inserted in its slot.
    if (e.op == KmoEdit::REPLACE) slot.at(0) = e.text;
    else if (e.op == KmoEdit::REMOVE) slot.erase(slot.begin());
    else slot.push_back(e.text);
  }
  std::ostringstream text;
  for (const auto &slot : out)
    for (const std::string &l : slot) text << l << "\n";
  return text.str();
}
