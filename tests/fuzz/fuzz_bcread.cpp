// Fuzz target of the boundary-condition block readers. Their messages go to
// standard error; run with -close_fd_mask=2 to keep them out of the log.
#include <cstdint>
#include <cstdio>

#include "fuzz_bcread_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  bcread_fuzz::RunInput(data, size);
  return 0;
}
