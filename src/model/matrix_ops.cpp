/*
 * Does small dense matrix work on flat arrays of double, with entry (row, column) of a 4 by 4
 * matrix at 4 * row + column. The setup, copy and multiply functions report a null argument by
 * returning 1. Linear systems are solved in two steps: ludcmp overwrites the matrix with its
 * factors and records the row swaps, then lubksb uses both to turn a right-hand side into the
 * solution, once for each right-hand side.
 */
#include <cmath>
#include <cstring>

#include "matrix.h"

int SetDM4by4ToI(double *m) {
  if (!m) return 1;
  // The diagonal sits at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
  return 0;
}

int Matrix4by4Copy(const double *source, double *target) {
  if (!source || !target) return 1;
  // memmove allows source and target to overlap.
  std::memmove(target, source, 16 * sizeof(double));
  return 0;
}

int MatMultDb4by4(const double *a, const double *b, double *out) {
  if (!a || !b || !out) return 1;
  // The product is built here first, so out may be the same array as a or b.
  double t[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      t[4 * i + j] = s;
    }
  std::memcpy(out, t, sizeof t);
  return 0;
}

// Unit cross product of a and b, each four values long. Both are copied first, so out may be one
// of them.
double *MatrixVectorNormal(const double *a, const double *b, double *out) {
  if (!a || !b || !out) return out;
  double p[4], q[4];
  std::memcpy(p, a, sizeof p);
  std::memcpy(q, b, sizeof q);
  out[3] = 1.0;
  // The fourth value is divided out only when neither is near zero; otherwise both inputs are used
  // as they stand.
  if (std::fabs(p[3]) > 1e-10 && std::fabs(q[3]) > 1e-10) {
    for (int i = 0; i < 3; ++i) {
      p[i] /= p[3];
      q[i] /= q[3];
    }
  }
  out[0] = p[1] * q[2] - q[1] * p[2];
  out[1] = p[2] * q[0] - q[2] * p[0];
  out[2] = p[0] * q[1] - q[0] * p[1];
  double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  // Parallel or zero inputs give a length near zero; the result is then left undivided instead of
  // being blown up.
  if (len > 1e-10)
    for (int i = 0; i < 3; ++i) out[i] /= len;
  return out;
}

double Cal3by3Det(const double *m) {
  return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) +
         m[6] * (m[1] * m[5] - m[4] * m[2]);
}

// LU factorisation in place with partial pivoting: the upper factor lands on and above the
// diagonal, the lower one below it with an implied diagonal of 1. A row of zeros returns 1 before
// a or indx is touched.
int ludcmp(double *a, int *indx) {
  const int n = 4;
  double vv[4];
  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(a[4 * i + j]));
    if (big == 0.0) return 1;
    vv[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[4 * i + j];
      for (int k = 0; k < i; ++k) sum -= a[4 * i + k] * a[4 * k + j];
      a[4 * i + j] = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i < n; ++i) {
      double sum = a[4 * i + j];
      for (int k = 0; k < j; ++k) sum -= a[4 * i + k] * a[4 * k + j];
      a[4 * i + j] = sum;
      // Candidates are weighed by their row's largest entry, so a row with big numbers throughout
      // does not win the pivot by scale alone.
      double dum = vv[i] * std::fabs(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (j != imax) {
      for (int k = 0; k < n; ++k) {
        double dum = a[4 * imax + k];
        a[4 * imax + k] = a[4 * j + k];
        a[4 * j + k] = dum;
      }
      // vv[j] is not read again after this column, so moving the scale one way is enough.
      vv[imax] = vv[j];
    }
    indx[j] = imax;
    // Keeps the divisions here and in lubksb from hitting zero when the matrix is singular.
    if (a[4 * j + j] == 0.0) a[4 * j + j] = 1e-20;
    if (j != n - 1) {
      double dum = 1.0 / a[4 * j + j];
      for (int i = j + 1; i < n; ++i) a[4 * i + j] *= dum;
    }
  }
  return 0;
}

void lubksb(const double *a, const int *indx, double *b) {
  const int n = 4;
  // Stays -1 until the first nonzero value of b, so the forward pass skips products with leading
  // zeros.
  int ii = -1;
  for (int i = 0; i < n; ++i) {
    int ip = indx[i];
    double sum = b[ip];
    // Replays the row swap that ludcmp recorded for this step while substituting.
    b[ip] = b[i];
    if (ii >= 0) {
      for (int j = ii; j < i; ++j) sum -= a[4 * i + j] * b[j];
    } else if (sum != 0.0) {
      ii = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= a[4 * i + j] * b[j];
    b[i] = sum / a[4 * i + i];
  }
}
