// thickmod: blank size and nodal thicknesses of the punch of a keyword deck.
#include "thickmod_run.h"

int main() {
  // The process status keeps the low byte only: a code such as 256 must not
  // read as success.
  return DynaExitStatus(ThickmodProgram());
}
