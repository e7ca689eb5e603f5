// The constraint step and its flag rewrite are not built yet.
#include "frontal.h"
#include "solver_ops.h"

void mpc(solver_run *run, FrontalWork *, int *status) {
  solver_not_built(run, status, "mpc", "constraint step of the frontal solver");
}

void rew_flags(solver_run *run, FrontalWork *, int *status) {
  solver_not_built(run, status, "rew_flags", "flag rewrite of the constraint elements");
}
