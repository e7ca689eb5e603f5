// Sliding constraints and the user-defined blank are not built yet.
#include "solver_ops.h"

void create_constr_equ(solver_run *run, int *status, int, int) {
  solver_not_built(run, status, "create_constr_equ",
                   std::to_string(run->geometry_data.number_of_mpc_points) + " sliding entries");
}

void read_udb_boundary(solver_run *run, int *status) {
  solver_not_built(run, status, "read_udb_boundary", "user-defined blank outline");
}

void user_defined_blank_routine(solver_run *run, int *status) {
  solver_not_built(run, status, "user_defined_blank_routine", "remeshing of the blank");
}
