// thickmod: blank size and nodal thicknesses of the punch of a keyword deck.
#include <cstdio>
#include <new>

#include "thickmod_run.h"

int main() {
  // Each line reaches the console when printed, so that none is lost to an
  // end the run does not see coming.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int rc = 1;
  try {
    rc = ThickmodProgram();
  } catch (const std::bad_alloc &) {
    std::printf(" Out of memory.\n");
  }
  // The process status keeps the low byte only: a code such as 256 must not
  // read as success.
  return DynaExitStatus(rc);
}
