// Local frame of the element in hand: best-fit plane, in-plane axes and the
// rotation that lines the element up with the blank.
#include <cmath>

#include "solver_element.h"

namespace {

// Flattens an element into its own plane and turns it to line up with the blank. elcood centres
// the nodes, then bestpl finds the normal, xcosin the two in-plane axes and rotmtx the turning
// angle, each reading what the step before left in the shared systrn matrix. Up to that point the
// axes are columns of systrn; elcood then transposes it, and they stay as rows afterwards.
// elcood_s runs the same path on a given record and hands out axes and angle.
void Transpose3(double m[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      double t = m[i][j];
      m[i][j] = m[j][i];
      m[j][i] = t;
    }
}

}  // namespace

// Sums over the perimeter sides a vector of twice the projected areas, which gives a mean normal
// even when the nodes are not coplanar. A unit square numbered counterclockwise gives (0, 0, 2).
// An element with almost no area falls back to the z axis.
void bestpl(solver_run *run, const double *coords, int /*ndim*/, int /*nnode*/) {
  solver_finite_elements &fe = run->finite_elements;
  const int P = number_of_sides(fe.element.element_type);
  double n[3] = {0, 0, 0};
  for (int i = 1; i <= P; ++i) {
    const int j = i == 1 ? P : i - 1;
    const double *a = coords + at2(3, 1, i);
    const double *b = coords + at2(3, 1, j);
    n[0] += (a[2] + b[2]) * (b[1] - a[1]);
    n[1] += (a[0] + b[0]) * (b[2] - a[2]);
    n[2] += (a[1] + b[1]) * (b[0] - a[0]);
  }
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int k = 0; k < 3; ++k) fe.systrn[k][2] = len > 1.0e-6 ? n[k] / len : (k == 2 ? 1.0 : 0.0);
}

void xcosin(solver_run *run, int /*n*/) {
  solver_finite_elements &fe = run->finite_elements;
  double (*s)[3] = fe.systrn;
  const double e3[3] = {s[0][2], s[1][2], s[2][2]};
  double e1[3] = {0, 0, 0};
  if (run->commons.hydroforming_test_flag == 0) {
    if (std::fabs(e3[1]) < 1.0e-4) {
      e1[1] = 1.0;
      if (std::fabs(e3[0]) < 1.0e-4) e1[0] = 1.0, e1[1] = 0.0;
    } else {
      // Picks the horizontal vector at a right angle to the normal: (0.6, 0.8, 0) gives q = 0.75
      // and the axis (0.8, -0.6, 0). The branch above avoids dividing by a vanishing e3[1].
      const double q = e3[0] / e3[1];
      e1[0] = 1.0 / std::sqrt(q * q + 1.0);
      e1[1] = -q * e1[0];
    }
  } else {
    // Here the first axis is perpendicular to global x as well as to the normal; a normal along x
    // leaves no such product, so y is used.
    const double x[3] = {1, 0, 0};
    xpvect(e1, e3, x);
    double len = 0;
    veclen(&len, e1, 3);
    if (len > 1.0e-6) {
      for (double &v : e1) v /= len;
    } else {
      e1[0] = 0, e1[1] = 1.0, e1[2] = 0;
    }
  }
  double e2[3];
  xpvect(e2, e3, e1);
  for (int k = 0; k < 3; ++k) {
    s[k][0] = e1[k];
    s[k][1] = e2[k];
  }
}

// With preprocessing on, theta is the plan angle of the first axis, so this must run before systrn
// is transposed. Otherwise the stored rotation of the element is used. alpha is added for the
// matrix but not kept in theta.
void rotmtx(solver_run *run, int /*n*/, double alpha, double R[3][3]) {
  solver_finite_elements &fe = run->finite_elements;
  if (fe.preprocessing == 1) {
    // A unit axis may come out a rounding step above 1.
    const double c = std::fmax(-1.0, std::fmin(1.0, fe.systrn[0][0]));
    fe.theta = std::acos(c);
    if (fe.systrn[1][0] < 0) fe.theta = -fe.theta;
  } else {
    fe.theta = fe.initial_rotation(fe.element.element_number).rotation;
  }
  if (run->commons.hydroforming_test_flag >= 1) fe.theta = 1.57079633;
  const double a = alpha + fe.theta;
  const double c = std::cos(a), s = std::sin(a);
  const double r[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = r[i][j];
}

void elcood(solver_run *run, double *disp_0, double *xl, int ndim, int nnode, double alpha) {
  solver_finite_elements &fe = run->finite_elements;
  const solver_element &el = fe.element;
  // All nine slots get part coordinates first; the rotated ones replace the first nnode only.
  for (int i = 1; i <= 9; ++i)
    for (int k = 1; k <= 3; ++k) xl[at2(3, k, i)] = el.part[i - 1][k - 1];
  double c[3] = {0, 0, 0};
  for (int i = 0; i < nnode; ++i)
    for (int k = 0; k < 3; ++k) c[k] += el.part[i][k];
  for (double &v : c) v /= nnode;
  double d[27] = {};
  for (int i = 1; i <= nnode; ++i)
    for (int k = 1; k <= 3; ++k) d[at2(3, k, i)] = el.part[i - 1][k - 1] - c[k - 1];
  bestpl(run, d, ndim, nnode);
  xcosin(run, ndim);
  double R[3][3];
  rotmtx(run, ndim, alpha, R);
  Transpose3(fe.systrn);
  double T[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      T[i][j] = 0;
      for (int k = 0; k < 3; ++k) T[i][j] += R[i][k] * fe.systrn[k][j];
    }
  for (int i = 1; i <= nnode; ++i)
    for (int r = 0; r < 3; ++r) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += T[r][k] * d[at2(3, k + 1, i)];
      xl[at2(3, r + 1, i)] = v;
    }
  for (int i = 0; i < 18; ++i) disp_0[i] = 0;
  for (int i = 1; i <= nnode; ++i)
    for (int k = 1; k <= 2; ++k) disp_0[at2(2, k, i)] = xl[at2(3, k, i)] - el.blank[i - 1][k - 1];
  // Takes effect from the next call.
  fe.preprocessing = run->user_defined_blank.user_defined_blank_analysis == 1 ? 1 : 0;
}

void elcood_s(solver_run *run, double *disp_0, double *xl, int ndim, int nnode, double alpha,
              double axes[3][3], double *angle, const solver_element &record) {
  solver_finite_elements &fe = run->finite_elements;
  fe.element = record;
  // Makes rotmtx compute the angle from the axes and not look it up; elcood resets the flag on its
  // way out.
  fe.preprocessing = 1;
  elcood(run, disp_0, xl, ndim, nnode, alpha);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) axes[i][j] = fe.systrn[i][j];
  *angle = fe.theta;
}
