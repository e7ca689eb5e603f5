// Fuzz target of the solver summary reader that both programs use for the
// cause of a failed solve.
#include <cstdint>

#include "fuzz_summary_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  summary_fuzz::RunSummary(data, size);
  return 0;
}
