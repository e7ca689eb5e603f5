/*
 * Evaluates the shape functions of 3, 4, 6, 8 and 9-node elements and their derivatives at a point
 * (r, s). Shape clears the caller's buffer, splits it into blocks of n values and hands these to
 * the routine for that node count. The routines write just their non-zero entries and depend on
 * that clearing. The 6 and 9-node routines fill all six blocks, the others the first three.
 */
#include "shape.h"

#include <cstring>

const double node3[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
const double node4[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
const double node6[6][2] = {{0.0, 0.0}, {0.5, 0.0}, {1.0, 0.0}, {0.5, 0.5}, {0.0, 1.0}, {0.0, 0.5}};
// Perimeter first, centre last, so Shape8 can use the first eight rows as its own nodes.
const double node9[9][2] = {{-1.0, -1.0}, {0.0, -1.0}, {1.0, -1.0}, {1.0, 0.0}, {1.0, 1.0},
                            {0.0, 1.0},   {-1.0, 1.0}, {-1.0, 0.0}, {0.0, 0.0}};

namespace {

void Shape3(double r, double s, double *N, double *Nr, double *Ns) {
  N[0] = 1.0 - r - s;
  N[1] = r;
  N[2] = s;
  Nr[0] = -1.0;
  Nr[1] = 1.0;
  Ns[0] = -1.0;
  Ns[2] = 1.0;
}

void Shape4(double r, double s, double *N, double *Nr, double *Ns) {
  for (int i = 0; i < 4; ++i) {
    double a = node4[i][0], b = node4[i][1];
    // At the node's own position a * r and b * s are both 1, giving 0.25 * 2 * 2 = 1; at the other
    // corners one factor vanishes.
    N[i] = 0.25 * (1.0 + a * r) * (1.0 + b * s);
    Nr[i] = 0.25 * a * (1.0 + b * s);
    Ns[i] = 0.25 * b * (1.0 + a * r);
  }
}

void Shape6(double r, double s, double *const *d) {
  // t falls by one per unit of r or s, hence the signs: 4rt differentiates by r to 4(t - r).
  double t = 1.0 - r - s;
  double *N = d[0], *Nr = d[1], *Ns = d[2], *Nrr = d[3], *Nrs = d[4], *Nss = d[5];
  N[0] = t * (2.0 * t - 1.0);
  N[1] = 4.0 * r * t;
  N[2] = r * (2.0 * r - 1.0);
  N[3] = 4.0 * r * s;
  N[4] = s * (2.0 * s - 1.0);
  N[5] = 4.0 * s * t;

  Nr[0] = 1.0 - 4.0 * t;
  Nr[1] = 4.0 * (t - r);
  Nr[2] = 4.0 * r - 1.0;
  Nr[3] = 4.0 * s;
  Nr[5] = -4.0 * s;

  Ns[0] = 1.0 - 4.0 * t;
  Ns[1] = -4.0 * r;
  Ns[3] = 4.0 * r;
  Ns[4] = 4.0 * s - 1.0;
  Ns[5] = 4.0 * (t - s);

  // Second derivatives of quadratics are constant; entries not listed are zero.
  Nrr[0] = 4.0;
  Nrr[1] = -8.0;
  Nrr[2] = 4.0;
  Nrs[0] = 4.0;
  Nrs[1] = -4.0;
  Nrs[3] = 4.0;
  Nrs[5] = -4.0;
  Nss[0] = 4.0;
  Nss[4] = 4.0;
  Nss[5] = -8.0;
}

void Shape8(double r, double s, double *N, double *Nr, double *Ns) {
  for (int i = 0; i < 8; ++i) {
    double a = node9[i][0], b = node9[i][1];
    // The exact comparison works because the table holds literal zeros. Two non-zero coordinates
    // mark a corner, whose last factor cancels the function at the neighbouring mid-side nodes:
    // for node (-1, -1) at (0, -1) it is 0 + 1 - 1 = 0.
    if (a != 0.0 && b != 0.0) {
      N[i] = 0.25 * (1.0 + a * r) * (1.0 + b * s) * (a * r + b * s - 1.0);
      Nr[i] = 0.25 * a * (1.0 + b * s) * (2.0 * a * r + b * s);
      Ns[i] = 0.25 * b * (1.0 + a * r) * (a * r + 2.0 * b * s);
    } else if (a == 0.0) {
      N[i] = 0.5 * (1.0 - r * r) * (1.0 + b * s);
      Nr[i] = -r * (1.0 + b * s);
      Ns[i] = 0.5 * b * (1.0 - r * r);
    } else {
      N[i] = 0.5 * (1.0 + a * r) * (1.0 - s * s);
      Nr[i] = 0.5 * a * (1.0 - s * s);
      Ns[i] = -s * (1.0 + a * r);
    }
  }
}

// One-dimensional quadratic Lagrange polynomial of the node at a (-1, 0, 1)
// with its first and second derivative.
void Lagrange(double a, double x, double *L, double *dL, double *ddL) {
  if (a < 0.0) {
    *L = 0.5 * x * (x - 1.0);
    *dL = x - 0.5;
    *ddL = 1.0;
  } else if (a > 0.0) {
    *L = 0.5 * x * (x + 1.0);
    *dL = x + 0.5;
    *ddL = 1.0;
  } else {
    *L = 1.0 - x * x;
    *dL = -2.0 * x;
    *ddL = -2.0;
  }
}

void Shape9(double r, double s, double *const *d) {
  for (int i = 0; i < 9; ++i) {
    double Lr, dLr, ddLr, Ls, dLs, ddLs;
    Lagrange(node9[i][0], r, &Lr, &dLr, &ddLr);
    Lagrange(node9[i][1], s, &Ls, &dLs, &ddLs);
    // Block order is the value, then the derivatives by r, s, rr, rs and ss.
    d[0][i] = Lr * Ls;
    d[1][i] = dLr * Ls;
    d[2][i] = Lr * dLs;
    d[3][i] = ddLr * Ls;
    d[4][i] = dLr * dLs;
    d[5][i] = Lr * ddLs;
  }
}

}  // namespace

// The buffer must hold SHAPE_BLOCKS * n doubles. An unsupported positive n leaves it all zero.
void Shape(double r, double s, int n, double *out) {
  if (!out || n <= 0) return;
  std::memset(out, 0, sizeof(double) * SHAPE_BLOCKS * static_cast<size_t>(n));
  double *d[SHAPE_BLOCKS];
  for (int b = 0; b < SHAPE_BLOCKS; ++b) d[b] = out + b * n;
  switch (n) {
    case 3: Shape3(r, s, d[0], d[1], d[2]); break;
    case 4: Shape4(r, s, d[0], d[1], d[2]); break;
    case 6: Shape6(r, s, d); break;
    case 8: Shape8(r, s, d[0], d[1], d[2]); break;
    case 9: Shape9(r, s, d); break;
    default: break;
  }
}
