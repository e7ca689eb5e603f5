#ifndef QEN_FUZZ_SUMMARY_INPUT_H
#define QEN_FUZZ_SUMMARY_INPUT_H
// Input of the solver summary fuzz target, shared with the test that
// replays its corpus: the bytes are read as a solver's summary file. The
// cause it gives must be one console line of bounded length, and only a
// summary with its closing "merror" line gives one.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "solver_summary.h"

namespace summary_fuzz {

// Longest cause: the cut text and its mark.
constexpr std::size_t kLongestCause = 600 + 4;

// The cause read from the bytes; aborts when it breaks a rule.
inline std::string RunSummary(const std::uint8_t *data, std::size_t size) {
  const int fd = memfd_create("summary", 0);
  if (fd < 0) return std::string();
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return std::string();
  }
  const std::string cause = SolverSummaryCause("/proc/self/fd/" + std::to_string(fd));
  close(fd);
  if (cause.size() > kLongestCause || cause.find('\n') != std::string::npos) std::abort();
  const std::string text(reinterpret_cast<const char *>(data), size);
  if (!cause.empty() && text.find("merror") == std::string::npos) std::abort();
  return cause;
}

}  // namespace summary_fuzz

#endif
