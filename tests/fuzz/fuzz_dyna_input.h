#ifndef QEN_FUZZ_DYNA_INPUT_H
#define QEN_FUZZ_DYNA_INPUT_H
// Input of the keyword deck and mesh reader fuzz target, shared with the
// test that replays its corpus. The one text is read as the deck and then
// as the mesh, so a seed may hold deck keywords, mesh keywords or both (an
// *INCLUDE it holds names a file of the current directory). A
// text that reads is then written as solver input and copied with
// thicknesses, as a run does with it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dyna.h"
#include "thickmod_run.h"

namespace dyna_fuzz {

// The part ids of the selected elements, ascending, each once.
inline std::vector<int> SelectedParts(const Dyna *dyna) {
  std::vector<int> parts;
  const MeshTable *t = dyna->element_table;
  for (int i = 0; t && i < t->count; ++i)
    if (t->elements[i].selected) parts.push_back(t->elements[i].part_id);
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  return parts;
}

// The first failing reader's code, or -1 when the input could not be
// staged; the parts of the punch's elements into parts when given.
inline int RunDyna(const std::uint8_t *data, std::size_t size, std::vector<int> *parts = nullptr) {
  std::FILE *f = std::tmpfile();
  if (!f) return -1;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::rewind(f);
  Dyna *dyna = CreateDyna();
  int result = -1;
  if (dyna) {
    SetUnitFactors(dyna, 1);
    result = ReadDynFile(dyna, f, DYNA_CLASS_PUNCH);
    std::rewind(f);
    if (result == 0) result = ReadModFile(dyna, f);
    if (result == 0 && parts) *parts = SelectedParts(dyna);
    std::FILE *out = result == 0 ? std::tmpfile() : nullptr;
    if (out) {
      result = WriteKmiFile(dyna, out, "fuzz.dyn", "fuzz.kmi");
      const int nodes = dyna->node_table ? dyna->node_table->selected_count : 0;
      const std::vector<double> thickness(static_cast<std::size_t>(nodes), 1.0);
      std::rewind(f);
      std::rewind(out);
      if (result == 0) result = GenerateThicknessOutputFile(nullptr, thickness.data(), nodes, f, out, dyna);
      std::fclose(out);
    }
    DestroyDyna(dyna);
  }
  std::fclose(f);
  return result;
}

}  // namespace dyna_fuzz

#endif
