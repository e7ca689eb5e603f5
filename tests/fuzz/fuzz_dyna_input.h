#ifndef QEN_FUZZ_DYNA_INPUT_H
#define QEN_FUZZ_DYNA_INPUT_H
// Input of the keyword deck and mesh reader fuzz target, shared with the
// test that replays its corpus. The one text is read as the deck and then
// as the mesh, so a seed may hold deck keywords, mesh keywords or both.

#include <cstdint>
#include <cstdio>

#include "dyna.h"

namespace dyna_fuzz {

// The first failing reader's code, or -1 when the input could not be staged.
inline int RunDyna(const std::uint8_t *data, std::size_t size) {
  std::FILE *f = std::tmpfile();
  if (!f) return -1;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::rewind(f);
  Dyna *dyna = CreateDyna();
  int result = -1;
  if (dyna) {
    result = ReadDynFile(dyna, f, DYNA_CLASS_PUNCH);
    std::rewind(f);
    if (result == 0) result = ReadModFile(dyna, f);
    DestroyDyna(dyna);
  }
  std::fclose(f);
  return result;
}

}  // namespace dyna_fuzz

#endif
