// Fuzz target of thickmod's conversion of a deck and its included mesh;
// each input is converted in a folder of the target's own. Run with
// -close_fd_mask=1 to keep the converter's lines out of the log.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_conversion_input.h"

namespace {

struct Folders {
  std::string start, work;
};

const Folders &TheFolders() {
  static const Folders folders = [] {
    char cwd[4096], dir[] = "/tmp/fuzz_conversion_XXXXXX";
    if (!getcwd(cwd, sizeof cwd) || !mkdtemp(dir)) abort();
    return Folders{cwd, dir};
  }();
  return folders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const Folders &f = TheFolders();
  if (chdir(f.work.c_str()) != 0) abort();
  conversion_fuzz::RunConversion(data, size);
  if (chdir(f.start.c_str()) != 0) abort();
  return 0;
}
