#ifndef QEN_FUZZ_PART_SETS_INPUT_H
#define QEN_FUZZ_PART_SETS_INPUT_H
// Input of the part set fuzz target, shared with the test that replays its
// corpus. The text up to its first NUL byte stands in the punch's block of
// a fixed deck, the rest in the die's block, so that every mutation keeps
// the deck around the sets whole: a blank part 1 with its material and
// section before them, and after them a mesh of one element each of parts
// 1, 2, 3 and 7. The deck is read, its mesh selected and the solver input
// written, as a conversion does.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dyna.h"

namespace part_sets_fuzz {

inline const char *Ruler() {
  return "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
}

inline void WriteDeck(std::FILE *f, const std::uint8_t *data, std::size_t size) {
  const void *nul = size > 0 ? std::memchr(data, 0, size) : nullptr;
  const std::size_t punch = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(nul) - data) : size;
  std::fprintf(f, "*KEYWORD\n%s$             BLANK\n%s", Ruler(), Ruler());
  std::fprintf(f, "*PART\nblank\n         1         1         1\n");
  std::fprintf(f, "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC\n"
                  "         1 7.850E-09  210000.0     0.300     180.0       0.0     1.600       100\n");
  std::fprintf(f, "*SECTION_SHELL\n         1         2     1.000       5.0       1.0       0.0         0\n"
                  "     1.000     1.000     1.000     1.000       0.0\n");
  std::fprintf(f, "*DEFINE_CURVE\n       100\n 0.0 180.0\n 1.0 400.0\n");
  std::fprintf(f, "%s$             PUNCH\n%s", Ruler(), Ruler());
  std::fwrite(data, 1, punch, f);
  std::fprintf(f, "\n%s$             DIE\n%s", Ruler(), Ruler());
  if (nul) std::fwrite(data + punch + 1, 1, size - punch - 1, f);
  std::fprintf(f, "\n%s$             MESH\n%s*NODE\n", Ruler(), Ruler());
  for (int k = 0; k < 8; ++k) std::fprintf(f, "%8d%16.6f%16.6f%16.6f\n", k + 1, 10.0 * (k / 2), 10.0 * (k % 2), 0.0);
  std::fprintf(f, "*ELEMENT_SHELL\n");
  const int parts[] = {1, 2, 3, 7};
  for (int e = 0; e < 4; ++e)
    std::fprintf(f, "%8d%8d%8d%8d%8d%8d\n", e + 1, parts[e], 2 * e + 1, 2 * e + 3, 2 * e + 4, 2 * e + 2);
  std::fprintf(f, "*END\n");
}

// The first failing step's code, or -1 when the input could not be staged.
inline int RunPartSets(const std::uint8_t *data, std::size_t size) {
  std::FILE *f = std::tmpfile();
  if (!f) return -1;
  WriteDeck(f, data, size);
  std::rewind(f);
  Dyna *dyna = CreateDyna();
  int result = -1;
  if (dyna) {
    SetUnitFactors(dyna, 1);
    result = ReadDynFile(dyna, f, DYNA_CLASS_PUNCH);
    std::rewind(f);
    if (result == 0) result = ReadModFile(dyna, f);
    std::FILE *out = result == 0 ? std::tmpfile() : nullptr;
    if (out) {
      result = WriteKmiFile(dyna, out, "fuzz.dyn", "fuzz.kmi");
      std::fclose(out);
    }
    DestroyDyna(dyna);
  }
  std::fclose(f);
  return result;
}

}  // namespace part_sets_fuzz

#endif
