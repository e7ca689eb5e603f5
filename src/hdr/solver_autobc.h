#ifndef QEN_SOLVER_AUTOBC_H
#define QEN_SOLVER_AUTOBC_H
// Prescribed displacement of a node that puts it on the reference blank,
// stretched by the requested strain change about the reference node.

#include "solver_run.h"

// Status 19 with its lines when the reference node lies off a curved binder.
void new_displacements(solver_run *run, int *status, int node, double d[2]);

#endif
