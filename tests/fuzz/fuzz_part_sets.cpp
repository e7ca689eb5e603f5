// Fuzz target of the part sets of the punch's block, in a deck kept whole
// around them.
#include <cstdint>

#include "fuzz_part_sets_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  part_sets_fuzz::RunPartSets(data, size);
  return 0;
}
