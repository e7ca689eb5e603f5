// The rank-k update of a front column: every entry takes the group's
// pivots in elimination order, each product and difference rounded on its
// own, so the sums are the ones a pivot at a time would form. Wider
// registers are used where the processor has them (never fused
// multiply-adds, which would round differently).
#include <cstring>

#include "frontal.h"

// The helpers below are inlined into the functions that enable the wider
// registers, so no vector crosses a call.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));

template <class V>
__attribute__((always_inline)) inline V Load(const double *p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
__attribute__((always_inline)) inline void Store(double *p, const V &v) {
  std::memcpy(p, &v, sizeof v);
}

template <class V>
__attribute__((always_inline)) inline V Splat(double x) {
  V v;
  for (unsigned i = 0; i < sizeof v / sizeof x; ++i) v[i] = x;
  return v;
}

void Tail(double *col, long long r, long long r1, int n, const double *const *w, const double *f) {
  for (; r <= r1; ++r) {
    double x = col[r];
    for (int m = 0; m < n; ++m) x -= f[m] * w[m][r];
    col[r] = x;
  }
}

// Four registers of rows in turn; the rows of the group stream past.
template <class V>
__attribute__((always_inline)) inline void Rows(double *col, long long r0, long long r1, int n,
                                                const double *const *w, const double *f) {
  constexpr long long L = sizeof(V) / sizeof(double);
  long long r = r0;
  for (; r + 4 * L - 1 <= r1; r += 4 * L) {
    V x0 = Load<V>(col + r), x1 = Load<V>(col + r + L), x2 = Load<V>(col + r + 2 * L), x3 = Load<V>(col + r + 3 * L);
    for (int m = 0; m < n; ++m) {
      const double *wm = w[m] + r;
      const V c = Splat<V>(f[m]);
      x0 -= c * Load<V>(wm);
      x1 -= c * Load<V>(wm + L);
      x2 -= c * Load<V>(wm + 2 * L);
      x3 -= c * Load<V>(wm + 3 * L);
    }
    Store(col + r, x0);
    Store(col + r + L, x1);
    Store(col + r + 2 * L, x2);
    Store(col + r + 3 * L, x3);
  }
  Tail(col, r, r1, n, w, f);
}

// Two columns over the same rows: one load of the group's rows for both,
// eight chains long enough to hide the latency.
template <class V>
__attribute__((always_inline)) inline void Rows2(double *a, double *b, long long r0, long long r1, int n,
                                                 const double *const *w, const double *fa, const double *fb) {
  constexpr long long L = sizeof(V) / sizeof(double);
  long long r = r0;
  for (; r + 4 * L - 1 <= r1; r += 4 * L) {
    V a0 = Load<V>(a + r), a1 = Load<V>(a + r + L), a2 = Load<V>(a + r + 2 * L), a3 = Load<V>(a + r + 3 * L);
    V b0 = Load<V>(b + r), b1 = Load<V>(b + r + L), b2 = Load<V>(b + r + 2 * L), b3 = Load<V>(b + r + 3 * L);
    for (int m = 0; m < n; ++m) {
      const double *wm = w[m] + r;
      const V w0 = Load<V>(wm), w1 = Load<V>(wm + L), w2 = Load<V>(wm + 2 * L), w3 = Load<V>(wm + 3 * L);
      const V ca = Splat<V>(fa[m]), cb = Splat<V>(fb[m]);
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
    Store(a + r + L, a1);
    Store(a + r + 2 * L, a2);
    Store(a + r + 3 * L, a3);
    Store(b + r, b0);
    Store(b + r + L, b1);
    Store(b + r + 2 * L, b2);
    Store(b + r + 3 * L, b3);
  }
  Tail(a, r, r1, n, w, fa);
  Tail(b, r, r1, n, w, fb);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QEN_WIDE 1
__attribute__((target("avx"))) void RowsWide(double *col, long long r0, long long r1, int n,
                                             const double *const *w, const double *f) {
  Rows<Quad>(col, r0, r1, n, w, f);
}

__attribute__((target("avx"))) void Rows2Wide(double *a, double *b, long long r0, long long r1, int n,
                                              const double *const *w, const double *fa, const double *fb) {
  Rows2<Quad>(a, b, r0, r1, n, w, fa, fb);
}

bool Wide() { return __builtin_cpu_supports("avx"); }
#endif

}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void front_update_rows(double *col, long long r0, long long r1, int n, const double *const *w, const double *f) {
#ifdef QEN_WIDE
  if (Wide()) return RowsWide(col, r0, r1, n, w, f);
#endif
  Rows<Pair>(col, r0, r1, n, w, f);
}

void front_update_rows2(double *a, double *b, long long r0, long long r1, int n, const double *const *w,
                        const double *fa, const double *fb) {
#ifdef QEN_WIDE
  if (Wide()) return Rows2Wide(a, b, r0, r1, n, w, fa, fb);
#endif
  Rows2<Pair>(a, b, r0, r1, n, w, fa, fb);
}
