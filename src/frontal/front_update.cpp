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
