// Fuzz target of pfgen's configuration reader and its messages.
#include <cstdint>

#include "fuzz_config_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  config_fuzz::RunConfig(data, size);
  return 0;
}
