// Bend-line and bead terms at material points are not built yet; only bend
// lines or beads reach them, and the load input refuses both for now.
#include "solver_ops.h"
#include "solver_stiffness.h"

void bends(solver_run *run, int *status, int, int) {
  solver_not_built(run, status, "bends", "bend lines");
}

void frbend(solver_run *run, int *status, int, int) {
  solver_not_built(run, status, "frbend", "bend lines");
}

void beads(solver_run *run, int *status, int, int) {
  solver_not_built(run, status, "beads", "drawbeads");
}

void fradii(solver_run *run, int *status, int) {
  solver_not_built(run, status, "fradii", "bend lines");
}
