// Element corner lists started elsewhere, as another mesher may write the
// same elements: a random half of them, the same half for the same seed.
#include <algorithm>
#include <cstdint>
#include <random>

#include "meshgen_lib.h"

namespace meshgen {

namespace {

// mt19937's raw output is fixed by the standard, unlike its distributions.
template <std::size_t N>
void StartElsewhere(std::mt19937 *rng, std::array<int, N> *corners) {
  const std::uint32_t draw = (*rng)();
  if ((draw & 1u) == 0) return;
  const std::size_t shift = 1 + (draw >> 1) % (N - 1);
  std::rotate(corners->begin(), corners->begin() + static_cast<std::ptrdiff_t>(shift), corners->end());
}

}  // namespace

void RotateCorners(unsigned seed, Mesh *mesh) {
  if (seed == 0) return;
  std::mt19937 rng(seed);
  for (std::array<int, 4> &q : mesh->quads) StartElsewhere(&rng, &q);
  for (std::array<int, 3> &t : mesh->tris) StartElsewhere(&rng, &t);
}

}  // namespace meshgen
