// pfgen: die-face section profiles from the meshes and the configuration in
// the current directory; the run's code is the exit status.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "pfgen_run.h"

namespace {

int Run() {
  try {
    return MainPMXLibrary("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", "QEN_profile_pfg.txt");
  } catch (const std::bad_alloc &) {
    std::printf("ERROR: out of memory \n");
    return 10;
  }
}

}  // namespace

int main() {
  // Each line reaches the console when printed, so that none is lost to an
  // end the run does not see coming.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // A process started without room for its first records could not even
  // report memory that runs out later.
  int rc = 10;
  if (void *room = std::malloc(256 << 10)) {
    std::free(room);
    rc = Run();
  } else {
    std::printf("ERROR: out of memory before the run starts \n");
  }
  std::printf(rc == 0 ? "successful profile generation is complete \n"
                      : "profile generation is complete but something is wrong \n");
  return rc;
}
