// The report of a stage this build does not have yet.
#include "solver_ops.h"

void solver_not_built(solver_run *run, int *status, const char *name, const std::string &what) {
  chan_write_free(run, SOLVER_SUMMARY, {std::string("not built yet: ") + name + ": " + what});
  *status = SOLVER_NOT_BUILT;
}
