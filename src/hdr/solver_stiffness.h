#ifndef QEN_SOLVER_STIFFNESS_H
#define QEN_SOLVER_STIFFNESS_H
// Element stiffness and load of the one-step method, with the strain
// measure of the stiffness.

#include "solver_run.h"

// estif of element ielem and its terms added to column ielem of rload.
void stifrm(solver_run *run, int ielem, int *status);
void stifrm9(solver_run *run, int *status, int nevab, int ielem);
// One integration point; returns dvolu, the point's material and thickness.
void add_to_matrix(solver_run *run, double *dvolu, int ielem, int igaus, int *status, int *m,
                   double *t, int nnode, const double *xl);
// dmatx, the point's stress and equivalent strain, and the thickness factor.
void dmatx4(solver_run *run, double *factor, int m);
// Secant matrix at the reference strain of the step; K becomes the ratio.
void dlinea(solver_run *run, const double coef[3], double *K, int istep, double n);
void rmatrx(double A[4][4], const double coef[3]);
// Sheet thickness of material m (column 12), 1.0 when it is 0.
double solver_material_thickness(const solver_run *run, int m);
// Previous strain of point igaus of element ielem into the point in hand.
void rfiles(solver_run *run, int istep, int ielem, double angle, int igaus);
void update_point_props(solver_run *run, solver_mat_point *point, const double coef[3], int m);
// Station l between the natural points P1 and P2 of the element in hand.
void gauss_points_on_line(solver_run *run, int l, const double P1[2], const double P2[2],
                          double P[2]);
void nearest_int_point(solver_run *run, int ielem, const double P1[2], const double P2[2],
                       int ipt[3]);
double target_ratio(solver_run *run, double ebar);
void bfload(solver_run *run, int *status, int ielem, int igaus);

// Bend-line and bead terms of a point and an element.
void bends(solver_run *run, int *status, int ielem, int igaus);
void frbend(solver_run *run, int *status, int ielem, int igaus);
void beads(solver_run *run, int *status, int ielem, int igaus);
void fradii(solver_run *run, int *status, int ielem);

// Strain (xx, yy, engineering xy) and rigid rotation of the point in hand
// from nodal displacements disp (2 x 9) and cartd.
// Stretch minus identity (xx, yy, engineering xy) and rigid rotation, before
// any logarithm.
void solver_stretch(solver_run *run, const double *disp, int nnode, double *rotation,
                    double strain[3]);
// Logarithm along the principal directions of a stretch vector; log_of
// maps a principal stretch minus one to its strain.
void solver_principal_log(double strain[3], double (*log_of)(double));
void logarithm_def(solver_run *run, const double *disp, int ndim, int nstr, double *rotation,
                   double strain[3], int nnode);

#endif
