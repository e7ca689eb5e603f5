// Fuzz target of thickmod's conversion of a deck and its included mesh;
// it works in a folder of its own. Run with -close_fd_mask=1 to keep the
// converter's lines out of the log.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>

#include "fuzz_conversion_input.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/fuzz_conversion_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  conversion_fuzz::RunConversion(data, size);
  return 0;
}
