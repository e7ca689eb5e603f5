// The previous result and automatic boundary conditions are not built yet.
#include "solver_ops.h"

void input_kmo(solver_run *run, int *status, int, int *) {
  solver_not_built(run, status, "input_kmo", "blank of a previous result");
}

void create_autobc(solver_run *run, int *status) {
  solver_not_built(run, status, "create_autobc", "automatic boundary conditions");
}
