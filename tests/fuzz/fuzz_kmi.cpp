// Fuzz target of the KMI reader; run with -close_fd_mask=2 to keep its
// messages out of the log.
#include <cstdint>

#include "fuzz_kmi_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  kmi_fuzz::RunKmi(data, size);
  return 0;
}
