// The user-defined blank's rearrangement is not built yet.
#include "solver_ops.h"

void user_defined_blank_routine(solver_run *run, int *status) {
  solver_not_built(run, status, "user_defined_blank_routine", "remeshing of the blank");
}
