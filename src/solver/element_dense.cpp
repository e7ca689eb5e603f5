// Small dense vector, matrix and tensor routines of the solver.
#include <cmath>

#include "solver_element.h"

namespace {

// Single-precision constants the solver has always used.
constexpr double kTol = static_cast<double>(1.0e-5f);
constexpr double kHalfPi = static_cast<double>(1.5707963f);

}  // namespace

// C (l by n) = A (l by m) times B (m by n), with 1-based indices. C must not overlap A or B,
// because entries are written while both are still being read.
void mulary(double *C, const double *A, const double *B, int l, int m, int n) {
  for (int i = 1; i <= l; ++i)
    for (int j = 1; j <= n; ++j) {
      double v = 0;
      for (int k = 1; k <= m; ++k) v += A[at2(l, i, k)] * B[at2(m, k, j)];
      C[at2(l, i, j)] = v;
    }
}

// Same product with A transposed: A is stored m by l and read down its columns.
void mulart(double *C, const double *A, const double *B, int l, int m, int n) {
  for (int i = 1; i <= l; ++i)
    for (int j = 1; j <= n; ++j) {
      double v = 0;
      for (int k = 1; k <= m; ++k) v += A[at2(m, k, i)] * B[at2(m, k, j)];
      C[at2(l, i, j)] = v;
    }
}

void mutens(double *C, const double *A, const double *B, int n) { mulary(C, A, B, n, n, n); }

void trancd(double *C, const double *R, const double *X, int n, int m) {
  mulary(C, R, X, n, n, m);
}

void transp(double *A, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      double t = A[at2(n, i, j)];
      A[at2(n, i, j)] = A[at2(n, j, i)];
      A[at2(n, j, i)] = t;
    }
}

// Tensors here are plane or solid: on the stack, as the stiffness loop
// calls these per integration point.
constexpr int kMaxTensor = 3;

// Forms R^T A R in two steps. AR is finished before C is written, so C may be the same array as A,
// but not as R.
void trtens(double *C, const double *A, const double *R, int n) {
  QEN_ASSERT(n >= 1 && n <= kMaxTensor);
  double AR[kMaxTensor * kMaxTensor];
  mutens(AR, A, R, n);
  mulart(C, R, AR, n, n, n);
}

// With n = 2 the vector holds the two diagonal terms and then the shear. k divides the shear on
// the way in and multiplies it on the way out, so k = 2 suits engineering shear and k = 1 tensor
// shear.
void trnstr(double *out, const double *in, const double *R, int n, int /*nvec*/, int k) {
  QEN_ASSERT(n >= 1 && n <= kMaxTensor);
  double T[kMaxTensor * kMaxTensor], T2[kMaxTensor * kMaxTensor];
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      T[at2(n, i, j)] = i == j ? in[i - 1] : in[i + j - 1] / k;
  trtens(T2, T, R, n);
  for (int i = 1; i <= n; ++i) out[i - 1] = T2[at2(n, i, i)];
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) out[i + j - 1] = T2[at2(n, i, j)] * k;
}

// Gives the larger and the smaller principal value and the angle of the larger, taking v[2] as
// engineering shear. (0.1, 0.1, 0.2) gives r = 0.2, so the values are 0.2 and 0 at pi/4.
void prncpl(double p[3], const double v[3]) {
  const double d = v[0] - v[1];
  const double r = std::sqrt(d * d + v[2] * v[2]);
  p[0] = (v[0] + v[1] + r) / 2;
  p[1] = (v[0] + v[1] - r) / 2;
  if (std::fabs(d) > kTol) {
    p[2] = std::atan2(v[2], d) / 2;
  } else {
    p[2] = v[2] > 0 ? kHalfPi / 2 : -kHalfPi / 2;
  }
}

// Steep vectors go through the complement of atan2(x, y) and come back between -pi/2 and pi/2: y =
// 2, x = 1 gives pi/2 - 0.464 = 1.107.
double mydatan2(double y, double x) {
  if (std::fabs(y) < std::fabs(x)) return std::atan2(y, x);
  const double u = std::atan2(x, y);
  return u > 0 ? kHalfPi - u : -kHalfPi - u;
}

// Finds t so that Q + t*d lies on the infinite line through the two points in P; the crossing may
// fall outside the segment. Parallel lines give -1 and a zero direction gives 0, so callers cannot
// tell these from real crossings there.
void crsrat(const double P[4], const double d[2], const double Q[2], double *t) {
  const double ax = P[0], ay = P[1], bx = P[2], by = P[3];
  const double dx = bx - ax, dy = by - ay;
  const bool small_dx = std::fabs(dx) < kTol, small_dy = std::fabs(dy) < kTol;
  const bool small_ux = std::fabs(d[0]) < kTol, small_uy = std::fabs(d[1]) < kTol;
  if (small_ux && small_uy) {
    *t = 0;
  } else if (small_dx && small_ux) {
    *t = -1;
  } else if (small_dy && small_uy) {
    *t = -1;
  } else if (small_dx) {
    *t = (bx - Q[0]) / d[0];
  } else if (small_dy) {
    *t = (by - Q[1]) / d[1];
  } else {
    const double m = dy / dx;
    if (small_uy) {
      *t = ((Q[1] - ay) / m + ax - Q[0]) / d[0];
    } else if (small_ux) {
      *t = (m * (Q[0] - ax) + ay - Q[1]) / d[1];
    } else if (std::fabs(m - d[1] / d[0]) < kTol) {
      *t = -1;
    } else {
      *t = (dy * (Q[0] - ax) - dx * (Q[1] - ay)) / (dx * d[1] - d[0] * dy);
    }
  }
}

// c holds the side of the line through Q along d on which each end of the segment lies. A negative
// product means the line passes between the ends, zero that it touches one.
void trivec(const double P[4], double c[2], double *prod, const double d[2], const double Q[2]) {
  for (int j = 0; j < 2; ++j) {
    const double px = P[2 * j] - Q[0], py = P[2 * j + 1] - Q[1];
    c[j] = d[0] * py - d[1] * px;
  }
  *prod = c[0] * c[1];
}

void sclvec(double *out, double a, const double *v, int n) {
  for (int i = 0; i < n; ++i) out[i] = a * v[i];
}

void veclen(double *len, const double *v, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += v[i] * v[i];
  *len = std::sqrt(s);
}

// The components go through locals so that c may be the same array as a or b.
void xpvect(double c[3], const double a[3], const double b[3]) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}
