#ifndef QEN_SOLVER_BENDS_H
#define QEN_SOLVER_BENDS_H
// Bend lines, drawbeads and locked beads: their readers, the crossing
// strain of a material point's path and the bend-line force of an element.
// Frames R are 2 x 2, column-major (R[0], R[1] first column).

#include "solver_run.h"

// Readers of blocks XII, XV, XVII and XVIII, and the skip of XXI-XXII.
void epress(solver_run *run, int *status);
void rdbend(solver_run *run, int *status);
void rdbead(solver_run *run, int *status);
void rdudb(solver_run *run);

// Station normals of bend-line record k (not normalised).
void normals_to_bendline(solver_run *run, int k, double normals[3][2]);

// First record crossed by the path of the point in hand (k = 0 and ratio
// 100000 when none is crossed at u >= 0).
void pbound_bend(solver_run *run, int *k, double *ratio);
void pbound_bead(solver_run *run, int *k, double *ratio);
// Line frame: first column across the line, second along it.
void bendri_bend(const solver_run *run, double R[4], int k);
void bendri_bead(const solver_run *run, double R[4], int k);
// Frame of station j (1-based) of bend-line record k: along, across.
void edgsys(const solver_run *run, double Q[4], int j, int k);
// Bending strain across bend line k from the stress tensor Y (2 x 2 in the
// line frame), thickness t and plane-strain factor p.
double evbend(solver_run *run, int *status, const double Y[4], double t, double p, int k);
double planes(const solver_run *run);
// Secant matrix (3 x 3, column-major) of the point's material m at strain X.
void crmat(solver_run *run, int m, double C[9], const double X[3]);
// stress = scale C X; Y = that stress as a tensor in the line frame R.
void transs(const double R[4], double scale, const double C[9], double stress[3], const double X[3], double Y[4]);
// Plane-strain factor of strain X across the line of R, anisotropy r.
double planef(const double R[4], const double X[3], double r);
// Adds a uniaxial strain e across the line of R to stran.
void transn(double e, const double R[4], double stran[3]);

#endif
