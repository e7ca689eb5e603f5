#ifndef QEN_FUZZ_CONVERSION_INPUT_H
#define QEN_FUZZ_CONVERSION_INPUT_H
// Input of the conversion fuzz target, shared with the test that replays
// its corpus: the text up to its first NUL byte is the keyword deck, the
// rest the mesh file "mesh.k" it may include. Both are written to the
// current directory and converted as thickmod converts them, its console
// lines included, into the solver input "qen.kmi".

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dyna.h"

namespace conversion_fuzz {

inline bool WriteFile(const char *name, const std::uint8_t *data, std::size_t size) {
  std::FILE *f = std::fopen(name, "wb");
  if (!f) return false;
  const bool written = (size == 0 || std::fwrite(data, 1, size, f) == size);
  return std::fclose(f) == 0 && written;
}

// The converter's code, or -1 when the input could not be staged.
inline int RunConversion(const std::uint8_t *data, std::size_t size) {
  const void *nul = size > 0 ? std::memchr(data, 0, size) : nullptr;
  const std::size_t deck = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(nul) - data) : size;
  const std::size_t rest = nul ? size - deck - 1 : 0;
  if (!WriteFile("deck.dyn", data, deck) || !WriteFile("mesh.k", data + size - rest, rest)) return -1;
  Dyna *dyna = CreateDyna();
  if (!dyna) return -1;
  SetUnitFactors(dyna, 1);
  const int rc = MainDyna2QEN("deck.dyn", "qen.kmi", dyna, DYNA_CLASS_PUNCH);
  DynaMessage(dyna, rc);
  DestroyDyna(dyna);
  return rc;
}

}  // namespace conversion_fuzz

#endif
