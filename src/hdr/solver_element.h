#ifndef QEN_SOLVER_ELEMENT_H
#define QEN_SOLVER_ELEMENT_H
// Element geometry of the solver: the local frame of the element in hand,
// shape functions, the Jacobian and strain-displacement matrix, anisotropy
// coefficients, and small dense routines. Matrices are 1-based in meaning and
// stored column by column in plain arrays (entry (i, j) of an l-row matrix at
// [(j - 1) * l + i - 1]); plane vectors are (xx, yy, xy).

#include "solver_run.h"

enum { SOLVER_ZERO_AREA = 712 };

// Entry (i, j), 1-based, of a column-major matrix with `rows` rows.
inline int at2(int rows, int i, int j) { return (j - 1) * rows + (i - 1); }

// --- element frame ---
// Frame of the element in hand (finite_elements.element): systrn (rows e1,
// e2, e3 on return), theta, local coordinates xl (3 x 9) and disp_0 (2 x 9,
// local part position minus blank position). alpha is the extra rotation.
void elcood(solver_run *run, double *disp_0, double *xl, int ndim, int nnode, double alpha);
// Copies record into the element in hand, computes theta from the element's
// own axis, and returns the axes (one per row) and theta.
void elcood_s(solver_run *run, double *disp_0, double *xl, int ndim, int nnode, double alpha,
              double axes[3][3], double *angle, const solver_element &record);
// Newell normal of the perimeter of the centred coordinates (3 x 9) into
// the third column of systrn.
void bestpl(solver_run *run, const double *coords, int ndim, int nnode);
// First and second columns of systrn from the third.
void xcosin(solver_run *run, int n);
// Sets theta and returns the in-plane rotation by alpha + theta.
void rotmtx(solver_run *run, int n, double alpha, double R[3][3]);

// --- element kinematics ---
// Shape values and derivatives deriv (2 x 9: d/ds, d/dt) at (s, t); the
// second coordinate comes first.
void eform(double *deriv, double t, double s, int nnode, double *shape);
// J(i, j) = sum deriv(i, k) coords(j, k) over coordinates 1, 2 of coords (3 x 9).
void detjac(const double *deriv, double *djacb, const double *coords, int nnode, double J[2][2]);
// Jacobian and cartd (3 x 9) of the element ielem; 712 with its message on a
// determinant <= 0 (a user-defined blank takes 0.001 instead).
void jacobm(solver_run *run, const double *deriv, double *djacb, const double *coords, int ielem,
            int *status, int nnode);
// Two blank lines, then the element's label and the determinant of its
// zero or negative area.
void zero_area_lines(solver_run *run, int channel, int ielem, double det);
// bmatl (3 x 18) from cartd.
void bmatps(solver_run *run, int nnode);
// Adds B^T (dmatx stran) dvolu to column ielem of rload.
void instrn(solver_run *run, double dvolu, int ielem, int nnode);
// The three anisotropy coefficients of material m.
void matval(solver_run *run, int m, double coef[3]);
// Rotates v in place by angle: kind 3 is a strain with engineering shear,
// otherwise a 4-value tensor (xx, yy, xy, yx).
void tranmb(double *v, double angle, int kind, int n);

// --- dense routines (column-major, 1-based meaning) ---
void mulary(double *C, const double *A, const double *B, int l, int m, int n);  // C = A B
void mulart(double *C, const double *A, const double *B, int l, int m, int n);  // C = A^T B
void mutens(double *C, const double *A, const double *B, int n);                // square
void trancd(double *C, const double *R, const double *X, int n, int m);         // C = R X
void transp(double *A, int n);
void trtens(double *C, const double *A, const double *R, int n);  // R^T A R
// Vector to tensor (off-diagonal in / k), R^T T R, back (off-diagonal * k).
void trnstr(double *out, const double *in, const double *R, int n, int nvec, int k);
// Principal values and angle of a strain vector with engineering shear.
void prncpl(double p[3], const double v[3]);
double mydatan2(double y, double x);
// Ray Q + t d against the line through P(:, 1), P(:, 2); -1 when it misses.
void crsrat(const double P[4], const double d[2], const double Q[2], double *t);
void trivec(const double P[4], double c[2], double *prod, const double d[2], const double Q[2]);
void sclvec(double *out, double a, const double *v, int n);
void veclen(double *len, const double *v, int n);
void xpvect(double c[3], const double a[3], const double b[3]);

#endif
