// Shape functions, Jacobian, Cartesian derivatives, strain-displacement
// matrix and initial-stress forces of the integration point in hand.
#include <cmath>

#include "fortfmt.h"
#include "solver_element.h"

namespace {

// Carries an integration point from natural coordinates to its nodal forces. eform fills shape
// values and natural derivatives, jacobm turns the derivatives into Cartesian ones in the shared
// cartd, bmatps spreads those into bmatl, and instrn combines bmatl with the stress and adds the
// result to rload. Each step reads what the one before left in commons, so they have to run in
// this order for the same point. matval and tranmb stand apart and deal with anisotropy
// coefficients and in-plane tensor rotation.
void Set(double *deriv, double *shape, int k, double n, double ds, double dt) {
  shape[k - 1] = n;
  deriv[at2(2, 1, k)] = ds;
  deriv[at2(2, 2, k)] = dt;
}

// Nodes 1, 3 and 5 are corners, 2, 4 and 6 the middles of the sides. The middles come first
// because each corner is its linear function less half of the two adjacent middles. At s = 0.5, t
// = 0 node 2 gets 1 and both of its corners 0.5 - 0.5 = 0.
void Triangle6(double *deriv, double s, double t, double *shape) {
  const double r = 1.0 - s - t;
  const double n2 = 4 * r * s, n4 = 4 * s * t, n6 = 4 * r * t;
  const double n2s = 4 * (r - s), n2t = -4 * s;
  const double n4s = 4 * t, n4t = 4 * s;
  const double n6s = -4 * t, n6t = 4 * (r - t);
  Set(deriv, shape, 2, n2, n2s, n2t);
  Set(deriv, shape, 4, n4, n4s, n4t);
  Set(deriv, shape, 6, n6, n6s, n6t);
  Set(deriv, shape, 1, r - (n2 + n6) / 2, -1 - (n2s + n6s) / 2, -1 - (n2t + n6t) / 2);
  Set(deriv, shape, 3, s - (n2 + n4) / 2, 1 - (n2s + n4s) / 2, -(n2t + n4t) / 2);
  Set(deriv, shape, 5, t - (n4 + n6) / 2, -(n4s + n6s) / 2, 1 - (n4t + n6t) / 2);
}

// sk and tk are the natural coordinates of node k, and their zeros choose the formula: none for a
// corner, one for the middle of a side, both for the centre. At its own corner (1, 1) the first
// form gives 1 * 1 * 2 * 2 / 4 = 1.
void Quad9(double *deriv, double s, double t, double *shape) {
  for (int k = 1; k <= 9; ++k) {
    const double sk = shape_function(1, k, 4), tk = shape_function(2, k, 4);
    if (sk != 0 && tk != 0) {
      Set(deriv, shape, k, s * t * (s + sk) * (t + tk) / 4, (2 * s + sk) * t * (t + tk) / 4,
          s * (s + sk) * (2 * t + tk) / 4);
    } else if (sk == 0 && tk != 0) {
      Set(deriv, shape, k, (1 - s * s) * t * (t + tk) / 2, -s * t * (t + tk),
          (1 - s * s) * (2 * t + tk) / 2);
    } else if (sk != 0) {
      Set(deriv, shape, k, s * (s + sk) * (1 - t * t) / 2, (2 * s + sk) * (1 - t * t) / 2,
          -s * (s + sk) * t);
    } else {
      Set(deriv, shape, k, (1 - s * s) * (1 - t * t), -2 * s * (1 - t * t), -2 * t * (1 - s * s));
    }
  }
}

void ZeroAreaMessage(solver_run *run, int ielem, double det, const double J[2][2]) {
  if (run->thickmod_build) {
    const int ch = run->message_channel;
    chan_write_line(run, ch, "");
    chan_write_line(run, ch, "");
    chan_write_line(run, ch, " program stopped in subroutine jacobm, ");
    zero_area_lines(run, ch, ielem, det);
    chan_write_line(run, ch, "value of the jacobian matrix " + FortF(12, 4, J[0][0]) +
                                 FortF(12, 4, J[0][1]) + FortF(12, 4, J[1][0]) +
                                 FortF(12, 4, J[1][1]));
    return;
  }
  zero_area_lines(run, SOLVER_SUMMARY, ielem, det);
}

}  // namespace

void zero_area_lines(solver_run *run, int channel, int ielem, double det) {
  chan_write_line(run, channel, "");
  chan_write_line(run, channel, "");
  chan_write_line(run, channel,
                  " zero or negative area for element number  " + FortI(5, run->geometry_data.element_label(ielem)));
  chan_write_line(run, channel, "value of the jacobian determinant  " + FortF(12, 6, det));
}

// Note the argument order: t comes before s. Node counts other than 3, 4, 6 and 9 end in the
// assertion.
void eform(double *deriv, double t, double s, int nnode, double *shape) {
  switch (nnode) {
    case 3:
      Set(deriv, shape, 1, 1 - s - t, -1, -1);
      Set(deriv, shape, 2, s, 1, 0);
      Set(deriv, shape, 3, t, 0, 1);
      break;
    case 4:
      for (int k = 1; k <= 4; ++k) {
        const double sk = shape_function(1, k, 1), tk = shape_function(2, k, 1);
        Set(deriv, shape, k, (1 + s * sk) * (1 + t * tk) / 4, sk * (1 + t * tk) / 4,
            tk * (1 + s * sk) / 4);
      }
      break;
    case 6: Triangle6(deriv, s, t, shape); break;
    case 9: Quad9(deriv, s, t, shape); break;
    default: QEN_ASSERT(nnode == 3 || nnode == 4 || nnode == 6 || nnode == 9);
  }
}

// Rows of J follow the natural directions, columns x and y. coords holds three values per node,
// and z is not used.
void detjac(const double *deriv, double *djacb, const double *coords, int nnode, double J[2][2]) {
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      double v = 0;
      for (int k = 1; k <= nnode; ++k) v += deriv[at2(2, i, k)] * coords[at2(3, j, k)];
      J[i - 1][j - 1] = v;
    }
  *djacb = J[0][0] * J[1][1] - J[1][0] * J[0][1];
}

void jacobm(solver_run *run, const double *deriv, double *djacb, const double *coords, int ielem,
            int *status, int nnode) {
  double J[2][2];
  detjac(deriv, djacb, coords, nnode, J);
  // A flat or inverted element stops here with SOLVER_ZERO_AREA, and cartd then still holds the
  // values of an earlier point, so the status has to be checked before bmatps. A user-defined
  // blank analysis goes on with a small positive determinant, which is also what the caller gets
  // back.
  if (*djacb <= 0) {
    if (run->user_defined_blank.user_defined_blank_analysis != 1) {
      ZeroAreaMessage(run, ielem, *djacb, J);
      *status = SOLVER_ZERO_AREA;
      return;
    }
    *djacb = static_cast<double>(0.001f);
  }
  const double inv[2][2] = {{J[1][1] / *djacb, -J[0][1] / *djacb},
                            {-J[1][0] / *djacb, J[0][0] / *djacb}};
  double *cartd = run->commons.cartd;
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= nnode; ++k)
      cartd[at2(3, i, k)] =
          inv[i - 1][0] * deriv[at2(2, 1, k)] + inv[i - 1][1] * deriv[at2(2, 2, k)];
}

// Each node takes two columns, x then y displacement; the rows are the two normal strains and the
// engineering shear.
void bmatps(solver_run *run, int nnode) {
  const double *cartd = run->commons.cartd;
  double *b = run->commons.bmatl;
  for (int k = 1; k <= nnode; ++k) {
    const double dx = cartd[at2(3, 1, k)], dy = cartd[at2(3, 2, k)];
    b[at2(3, 1, 2 * k - 1)] = dx;
    b[at2(3, 2, 2 * k - 1)] = 0;
    b[at2(3, 3, 2 * k - 1)] = dy;
    b[at2(3, 1, 2 * k)] = 0;
    b[at2(3, 2, 2 * k)] = dy;
    b[at2(3, 3, 2 * k)] = dx;
  }
}

void instrn(solver_run *run, double dvolu, int ielem, int nnode) {
  const solver_commons &c = run->commons;
  double sigma[3];
  mulary(sigma, c.dmatx, c.stran, 3, 3, 1);
  // The volume is put into the stress once, before the products with B. Forces are added to rload,
  // so the integration points of an element build up one total and the caller decides when it
  // starts from zero.
  for (double &v : sigma) v *= dvolu;
  SolverArray<double> &rload = run->boundary_conditions.rload;
  for (int k = 1; k <= 2 * nnode; ++k) {
    double f = 0;
    for (int j = 1; j <= 3; ++j) f += sigma[j - 1] * c.bmatl[at2(3, j, k)];
    rload(k, ielem) += f;
  }
}

// With r = 1 the coefficients are 4/3, 1/2 and 1/4.
void matval(solver_run *run, int m, double coef[3]) {
  const double r = run->geometry_data.material_properties(m, 6);
  coef[0] = static_cast<double>(2.0f / 3.0f) * (r + 2) * (r + 1) / (2 * r + 1);
  coef[1] = r / (r + 1);
  coef[2] = 0.5 / (r + 1);
}

// Replaces v by Q^T S Q. Kind 3 holds one engineering shear, halved going in and doubled coming
// out; other kinds hold the two off-diagonal terms separately in v[2] and v[3]. For kind 3, (1, 0,
// 0) turned by 45 degrees becomes (0.5, 0.5, 1).
void tranmb(double *v, double angle, int kind, int /*n*/) {
  const double a = kind == 3 ? v[2] / 2 : v[2];
  const double b = kind == 3 ? v[2] / 2 : v[3];
  const double S[2][2] = {{v[0], a}, {b, v[1]}};
  const double c = std::cos(angle), s = std::sin(angle);
  const double Q[2][2] = {{c, s}, {-s, c}};
  double SQ[2][2], R[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) SQ[i][j] = S[i][0] * Q[0][j] + S[i][1] * Q[1][j];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) R[i][j] = Q[0][i] * SQ[0][j] + Q[1][i] * SQ[1][j];
  v[0] = R[0][0];
  v[1] = R[1][1];
  if (kind == 3) {
    v[2] = 2 * R[0][1];
  } else {
    v[2] = R[0][1];
    v[3] = R[1][0];
  }
}
