/*
 * Runs the converter's writer into a temporary file, reads the text back and cuts it at separator
 * lines, so that tests can look up a block by the start of its first line.
 */
#include "kmi_text.h"

#include <sstream>

#include "fixtures.h"

const std::vector<std::string> &KmiOut::Block(const std::string &title) const {
  static const std::vector<std::string> none;
  for (const auto &b : blocks)
    if (!b.empty() && b[0].compare(0, title.size(), title) == 0) return b;
  return none;
}

KmiOut WriteKmiText(Dyna *dyna, const char *deck, const char *kmi) {
  File f(std::tmpfile());
  const int rc = WriteKmiFile(dyna, f.get(), deck, kmi);
  KmiOut out = SplitKmi(ReadAll(f.get()));
  out.rc = rc;
  return out;
}

KmiOut SplitKmi(const std::string &text) {
  KmiOut out;
  out.text = text;
  std::istringstream in(out.text);
  // A block is open before any separator is seen, so back() is valid on the first line: two
  // separators give three blocks, empty ones included.
  out.blocks.emplace_back();
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 10, "**********") == 0) {
      out.blocks.emplace_back();
      continue;
    }
    out.blocks.back().push_back(line);
  }
  return out;
}

std::vector<double> Numbers(const std::string &line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (double x; in >> x;) v.push_back(x);
  return v;
}
