// Element ordering and the fixed-node tables of the frontal solver are not
// built yet: the input order is kept and the tables stay as read.
#include "solver_ops.h"

void optim1(solver_run *, int *status, int *input_front, int *new_front) {
  *status = 1;
  *input_front = 0;
  *new_front = 0;
}

void preproc_disp_bc_for_frt_solver(solver_run *, int *status) { *status = 0; }
