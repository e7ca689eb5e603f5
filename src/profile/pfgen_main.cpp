// pfgen: die-face section profiles from the meshes and the configuration in
// the current directory; the run's code is the exit status.
#include <cstdio>

#include "pfgen_run.h"

int main() {
  const int rc = MainPMXLibrary("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", "QEN_profile_pfg.txt");
  std::printf(rc == 0 ? "successful profile generation is complete \n"
                      : "profile generation is complete but something is wrong \n");
  return rc;
}
