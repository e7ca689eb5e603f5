// Fuzz target of the keyword deck and mesh reader.
#include <cstdint>

#include "fuzz_dyna_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  dyna_fuzz::RunDyna(data, size);
  return 0;
}
