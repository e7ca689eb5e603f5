#ifndef QEN_FUZZ_PART_SETS_INPUT_H
#define QEN_FUZZ_PART_SETS_INPUT_H
// Input of the part set fuzz target, shared with the test that replays its
// corpus. The text up to its first NUL byte stands in the punch's block of
// a fixed deck, the rest in the die's block, so that every mutation keeps
// the deck around the sets whole: a blank part 1 with its material and
// section before them, and after them a mesh of one element each of parts
// 1, 2, 3 and 7. The deck is read, its mesh selected, the solver input
// written and the mesh copied with thicknesses, as the deck fuzz target
// does with its input.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_dyna_input.h"

namespace part_sets_fuzz {

inline const char *Ruler() {
  return "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
}

// The deck around the input, with its mesh.
inline std::string Deck(const std::uint8_t *data, std::size_t size) {
  const void *nul = size > 0 ? std::memchr(data, 0, size) : nullptr;
  const std::size_t punch = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(nul) - data) : size;
  const char *text = reinterpret_cast<const char *>(data);
  const std::string ruler = Ruler();
  std::string deck = "*KEYWORD\n" + ruler + "$             BLANK\n" + ruler;
  deck += "*PART\nblank\n         1         1         1\n";
  deck += "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC\n"
          "         1 7.850E-09  210000.0     0.300     180.0       0.0     1.600       100\n";
  deck += "*SECTION_SHELL\n         1         2     1.000       5.0       1.0       0.0         0\n"
          "     1.000     1.000     1.000     1.000       0.0\n";
  deck += "*DEFINE_CURVE\n       100\n 0.0 180.0\n 1.0 400.0\n";
  deck += ruler + "$             PUNCH\n" + ruler + std::string(text, punch);
  deck += "\n" + ruler + "$             DIE\n" + ruler;
  if (nul) deck.append(text + punch + 1, size - punch - 1);
  deck += "\n" + ruler + "$             MESH\n" + ruler + "*NODE\n";
  char line[96];
  // A strip of four quadrilaterals: ten nodes.
  for (int k = 0; k < 10; ++k) {
    std::snprintf(line, sizeof line, "%8d%16.6f%16.6f%16.6f\n", k + 1, 10.0 * (k / 2), 10.0 * (k % 2), 0.0);
    deck += line;
  }
  deck += "*ELEMENT_SHELL\n";
  const int parts[] = {1, 2, 3, 7};
  for (int e = 0; e < 4; ++e) {
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d\n", e + 1, parts[e], 2 * e + 1, 2 * e + 3, 2 * e + 4,
                  2 * e + 2);
    deck += line;
  }
  return deck + "*END\n";
}

// The first failing step's code, or -1 when the input could not be staged;
// the parts of the punch's elements into parts when given.
inline int RunPartSets(const std::uint8_t *data, std::size_t size, std::vector<int> *parts = nullptr) {
  const std::string deck = Deck(data, size);
  return dyna_fuzz::RunDyna(reinterpret_cast<const std::uint8_t *>(deck.data()), deck.size(), parts);
}

}  // namespace part_sets_fuzz

#endif
