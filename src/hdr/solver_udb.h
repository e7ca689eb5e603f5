#ifndef QEN_SOLVER_UDB_H
#define QEN_SOLVER_UDB_H
// The user-defined blank: the boundary of the predicted blank pulled onto
// the user's outline and the rest of the blank rearranged to follow.

#include "solver_run.h"

enum { SOLVER_UDB_FAILURE = 100, SOLVER_UDB_MEMORY = 61 };

// Moves every free boundary node onto the chord of its two neighbours.
void rearrange_mesh_in_1d_space(solver_run *run);
// Moves every free interior node towards its element neighbours.
void rearrange_mesh_in_2d_space(solver_run *run);

#endif
