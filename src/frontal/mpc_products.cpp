// Dense products of the constraint step and the flag rewrite after it.
#include "frontal.h"
#include "mpc.h"

namespace {

// Matrices are column-major: entry (i, k) of a sits at a[i + k * lda], so the leading dimensions
// are the declared row counts, not l or m. c must not overlap a or b, since it is written while
// they are still read; with m = 0 it becomes zero.
void Product(const double *a, int lda, const double *b, int ldb, double *c, int ldc, int l, int m, int n) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < l; ++i) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s += a[i + k * lda] * b[k + j * ldb];
      c[i + j * ldc] = s;
    }
}

}  // namespace

void mmdsdl(const double *a, const double *b, double *c, int l, int m, int n) {
  Product(a, MPC_MAX_SLAVES, b, MPC_MAX_SLAVES, c, MPC_MAX_RETAINED, l, m, n);
}

void mmdsd(const double *a, const double *b, double *c, int l, int m, int n) {
  Product(a, MPC_MAX_RETAINED, b, MPC_MAX_SLAVES, c, MPC_MAX_RETAINED, l, m, n);
}

void mmsdd(const double *a, const double *b, double *c, int l, int m, int n) {
  Product(a, MPC_MAX_RETAINED, b, MPC_MAX_SLAVES, c, MPC_MAX_RETAINED, l, m, n);
}

void rew_flags(solver_run *run, FrontalWork *w, int *status) {
  const int nelem = run->frontal.nelem;
  SolverArray<int> copy{};
  int rc = frontal_create(run, 9012, copy, {nelem});
  if (rc) {
    frontal_free(run, {});
    frontal_free(run, {"ERROR IN ALLOCATION OF MEMORY IN REW_FLAGS"});
    frontal_free(run, {"MERROR =", 9012});
    frontal_free(run, {});
    *status = 9012;
    return;
  }
  const SolverArray<int> &ipoint = run->geometry_data.ipoint;
  // Each table goes from element numbering to elimination order. Writing in place would overwrite
  // flags not yet read: with ipoint = (3, 1, 2), position 1 takes flag 3 and position 3 takes flag
  // 2. A second call would permute again.
  for (SolverArray<int> *flags : {&w->fixflag, &w->loadflag, &w->mpcflag}) {
    for (int k = 1; k <= nelem; ++k) copy(k) = (*flags)(ipoint(k));
    for (int k = 1; k <= nelem; ++k) (*flags)(k) = copy(k);
  }
  frontal_release(run, copy);
}
