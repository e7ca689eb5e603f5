#ifndef QEN_FUZZ_CONFIG_INPUT_H
#define QEN_FUZZ_CONFIG_INPUT_H
// Input of the configuration reader fuzz target, shared with the test that
// replays its corpus: the text is read as pfgen's configuration file, and a
// file that reads gets the warning lines of its design values. A file that
// is refused must say why, one that reads must not.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PmxRecord.h"
#include "pfgen_messages.h"
#include "pfgen_run.h"

namespace config_fuzz {

// The reader's code: 0, 1 (not readable) or 2 (incomplete); -1 when the
// text could not be staged.
inline int RunConfig(const std::uint8_t *data, std::size_t size) {
  const int fd = memfd_create("config", 0);
  if (fd < 0) return -1;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return -1;
  }
  DesignParameters dp{};
  RunMaterial material{};
  std::string first, second, work_dir, problem;
  int line1 = 0;
  const int rc = ReadConfigParameters("/proc/self/fd/" + std::to_string(fd), &dp, &material, &first, &second,
                                      &work_dir, &line1, &problem);
  close(fd);
  if ((rc == 2) == problem.empty()) std::abort();
  if (rc == 0) {
    if (std::FILE *sink = std::fopen("/dev/null", "w")) {
      WarnOddDesignValues(dp, sink);
      std::fclose(sink);
    }
  }
  return rc;
}

}  // namespace config_fuzz

#endif
