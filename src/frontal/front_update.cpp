// The rank-k update of a front column: every entry takes the group's
// pivots in elimination order, so the sums are the ones a pivot at a time
// would form.
#include <cstring>

#include "frontal.h"

namespace {

typedef double Pair __attribute__((vector_size(16)));

inline Pair Load(const double *p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store(double *p, Pair v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

void front_update_rows(double *col, long long r0, long long r1, int n, const double *const *w, const double *f) {
  long long r = r0;
  // Eight rows in four register pairs; the rows of the group stream past.
  for (; r + 7 <= r1; r += 8) {
    Pair x0 = Load(col + r), x1 = Load(col + r + 2), x2 = Load(col + r + 4), x3 = Load(col + r + 6);
    for (int m = 0; m < n; ++m) {
      const double *wm = w[m] + r;
      const Pair c = {f[m], f[m]};
      x0 -= c * Load(wm);
      x1 -= c * Load(wm + 2);
      x2 -= c * Load(wm + 4);
      x3 -= c * Load(wm + 6);
    }
    Store(col + r, x0);
    Store(col + r + 2, x1);
    Store(col + r + 4, x2);
    Store(col + r + 6, x3);
  }
  for (; r <= r1; ++r) {
    double x = col[r];
    for (int m = 0; m < n; ++m) x -= f[m] * w[m][r];
    col[r] = x;
  }
}

void front_update_rows2(double *a, double *b, long long r0, long long r1, int n, const double *const *w,
                        const double *fa, const double *fb) {
  long long r = r0;
  // Eight rows of each column in eight register pairs: one load of the
  // group's rows for both columns, and chains long enough to hide latency.
  for (; r + 7 <= r1; r += 8) {
    Pair a0 = Load(a + r), a1 = Load(a + r + 2), a2 = Load(a + r + 4), a3 = Load(a + r + 6);
    Pair b0 = Load(b + r), b1 = Load(b + r + 2), b2 = Load(b + r + 4), b3 = Load(b + r + 6);
    for (int m = 0; m < n; ++m) {
      const double *wm = w[m] + r;
      const Pair w0 = Load(wm), w1 = Load(wm + 2), w2 = Load(wm + 4), w3 = Load(wm + 6);
      const Pair ca = {fa[m], fa[m]}, cb = {fb[m], fb[m]};
      a0 -= ca * w0;
      a1 -= ca * w1;
      a2 -= ca * w2;
      a3 -= ca * w3;
      b0 -= cb * w0;
      b1 -= cb * w1;
      b2 -= cb * w2;
      b3 -= cb * w3;
    }
    Store(a + r, a0);
    Store(a + r + 2, a1);
    Store(a + r + 4, a2);
    Store(a + r + 6, a3);
    Store(b + r, b0);
    Store(b + r + 2, b1);
    Store(b + r + 4, b2);
    Store(b + r + 6, b3);
  }
  if (r <= r1) {
    front_update_rows(a, r, r1, n, w, fa);
    front_update_rows(b, r, r1, n, w, fb);
  }
}
