// Element checks and result output are not built yet.
#include "solver_ops.h"

// Without its element checks a run cannot solve, unless a test supplies the
// solve itself.
void check3(solver_run *run, int *status) {
  if (run->hooks.frontal || run->provider.element) {
    *status = 0;
    return;
  }
  solver_not_built(run, status, "check3", "element checks and initial rotations");
}

void outfrm(solver_run *, int *) {}

void outcod(solver_run *, int *) {}
