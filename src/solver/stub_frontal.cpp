// The frontal equation solver is not built yet.
#include "solver_ops.h"

void frt_interface(solver_run *run, int *status, int istep, const std::string &, int, int) {
  solver_not_built(run, status, "frt_interface", "linear solve of step " + std::to_string(istep));
}
