// thickmod: blank size and nodal thicknesses of the punch of a keyword deck.
#include "thickmod_run.h"

int main() {
  char deck[100] = "QEN_blank_est.dyn";
  char outline[100] = "QEN_blank_est.lin";
  // The process status keeps the low byte only: a code such as 256 must not
  // read as success.
  return DynaExitStatus(qenThicknessAndBlankModule(deck, outline, DYNA_CLASS_PUNCH, 1));
}
