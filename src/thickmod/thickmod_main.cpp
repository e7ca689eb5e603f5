// thickmod: blank size and nodal thicknesses of the punch of a keyword deck.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "thickmod_run.h"

namespace {

int Run() {
  try {
    return ThickmodProgram();
  } catch (const std::bad_alloc &) {
    std::printf(" Out of memory.\n");
    return 1;
  }
}

}  // namespace

int main() {
  // Each line reaches the console when printed, so that none is lost to an
  // end the run does not see coming.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // A process started without room for its first records could not even
  // report memory that runs out later.
  void *room = std::malloc(256 << 10);
  if (!room) {
    std::printf(" Out of memory before the run starts.\n");
    return 1;
  }
  std::free(room);
  // The process status keeps the low byte only: a code such as 256 must not
  // read as success.
  return DynaExitStatus(Run());
}
