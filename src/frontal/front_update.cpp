// The rank-k update of the front: every entry takes the group's pivots in
// elimination order, each product and difference rounded on its own, so the
// sums are the ones a pivot at a time would form. Wider registers are used
// where the processor has them (never fused multiply-adds, which would round
// differently).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frontal.h"

namespace {

// Rows of the group kept in cache while the columns pass: a tile of rows
// whose k pivot rows take about 16 KB.
long long TileRows(int k, long long step) {
  long long t = 2048 / (k > 0 ? k : 1);
  t -= t % step;
  return t > step ? t : step;
}

// The factors of the work from a 16-byte boundary (the vector holds one
// double more), so that a pair of copies loads as one aligned register.
double *Factors(FrontUpdateWork *wk) {
  double *p = wk->factors.data();
  return reinterpret_cast<uintptr_t>(p) % 16 == 0 ? p : p + 1;
}

namespace narrow {
typedef double Vec __attribute__((vector_size(16)));
inline Vec Splat(double x) { return Vec{x, x}; }
// Factors in pairs: a splat of two instructions per use would take the
// arithmetic's ports.
constexpr int kCopies = 2;
inline Vec Factor(const double *p) {
  Vec v;
  std::memcpy(&v, __builtin_assume_aligned(p, 16), sizeof v);
  return v;
}
#include "front_update_kernel.inc"
}  // namespace narrow

#if defined(__x86_64__) && defined(__GNUC__)
#define QEN_WIDE 1
// Compiled for 256-bit registers, called only where the processor has them.
#pragma GCC push_options
#pragma GCC target("avx")
namespace wide {
typedef double Vec __attribute__((vector_size(32)));
inline Vec Splat(double x) { return Vec{x, x, x, x}; }
constexpr int kCopies = 1;
inline Vec Factor(const double *p) { return Splat(*p); }
#include "front_update_kernel.inc"
}  // namespace wide
#pragma GCC pop_options

bool Wide() { return __builtin_cpu_supports("avx"); }
#endif

// The columns with a non-zero factor, their pointers and their factors by
// column; the flop count of the accounting.
void Gather(const FrontGroupUpdate &u, int copies, FrontUpdateWork *wk) {
  const int k = u.k;
  wk->index.clear();
  wk->cols.clear();
  wk->factors.resize(static_cast<size_t>(k * copies) * static_cast<size_t>(u.last - u.first + 1) + 1);
  wk->flops = 0.0;
  double *col = u.front, *to = Factors(wk);
  for (int j = u.first; j <= u.last; col += j, ++j) {
    int nonzero = 0;
    for (int m = 0; m < k; ++m) {
      const double x = u.factors[m * u.ld + j];
      for (int c = 0; c < copies; ++c) to[m * copies + c] = x;
      nonzero += x != 0.0;
    }
    if (nonzero == 0) continue;
    wk->index.push_back(j);
    wk->cols.push_back(col);
    wk->flops += 2.0 * nonzero * j;
    to += k * copies;
  }
}

}  // namespace

int front_update_group(const FrontGroupUpdate &u, int path, FrontUpdateWork *work) {
  work->flops = 0.0;
  bool wide = false;
#ifdef QEN_WIDE
  wide = Wide();
#endif
  if (path == FRONT_PATH_WIDE && !wide) return 1;
  if (u.k <= 0 || u.first > u.last) return 0;
#ifdef QEN_WIDE
  if (wide && path != FRONT_PATH_NARROW) {
    Gather(u, wide::kCopies, work);
    wide::Update<4, 2>(u, work);
    return 0;
  }
#endif
  Gather(u, narrow::kCopies, work);
  narrow::Update<3, 3>(u, work);
  return 0;
}

void front_update_rows(double *col, long long r0, long long r1, int n, const double *const *w, const double *f) {
#ifdef QEN_WIDE
  if (Wide()) return wide::Rows(col, r0, r1, n, w, f);
#endif
  narrow::Rows(col, r0, r1, n, w, f);
}
