// The curved binder, the previous result and automatic boundary conditions
// are not built yet.
#include "solver_ops.h"

void read_curved_binder(solver_run *run, int, int, int *status) {
  solver_not_built(run, status, "read_curved_binder", "binder mesh of a curved-binder run");
}

void mapping_to_unfolded_binder(solver_run *run, int *status) {
  solver_not_built(run, status, "mapping_to_unfolded_binder", "part onto the unfolded binder");
}

void mapping_to_curved_binder(solver_run *run, int *status) {
  solver_not_built(run, status, "mapping_to_curved_binder", "blank onto the curved binder");
}

void input_kmo(solver_run *run, int *status, int, int *) {
  solver_not_built(run, status, "input_kmo", "blank of a previous result");
}

void create_autobc(solver_run *run, int *status) {
  solver_not_built(run, status, "create_autobc", "automatic boundary conditions");
}
