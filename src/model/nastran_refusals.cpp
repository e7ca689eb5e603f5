// Forms a NASTRAN file gives that the reader does not read as they mean, and
// elements lost for nodes the file does not have: the lines that say why
// such a mesh is not the one the file describes.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nastran.h"

void NasRefuse(NastranState *state, int kind, const char *format, ...) {
  if (!state || kind < 0 || kind >= NAS_REFUSE_KINDS) return;
  NasRefusal &r = state->refused[kind];
  if (r.count++ > 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(r.first, sizeof r.first, format, args);
  va_end(args);
}

std::vector<std::string> NasRefusalLines(const NastranState *state) {
  std::vector<std::string> lines;
  if (!state) return lines;
  for (const NasRefusal &r : state->refused) {
    if (r.count < 1) continue;
    std::string line = r.first;
    if (r.count > 1) line += " (and " + std::to_string(r.count - 1) + (r.count > 2 ? " more such cards)" : " more such card)");
    lines.push_back(line);
  }
  // Elements all dropped leave no mesh to refuse: the caller says so.
  if (state->missed_nodes > 0 && state->missed_nodes < state->element_cards)
    lines.push_back(std::to_string(state->element_cards) + " elements read, " + std::to_string(state->missed_nodes) +
                    " of them name nodes the file does not have");
  return lines;
}

void NasRefusalText(const NastranState *state, char *out, int out_size) {
  if (!out || out_size < 1) return;
  std::string text;
  for (const std::string &line : NasRefusalLines(state)) text += (text.empty() ? "" : "; ") + line;
  std::snprintf(out, static_cast<std::size_t>(out_size), "%s", text.c_str());
}
