// The group update of the front against one pivot at a time, bit for bit,
// on both register paths.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frontal.h"

namespace {

// Packed upper columns first..last (column j: rows 1..j) and a group of k
// pivots; some columns have no factor, some factors are zero.
struct GroupFront {
  int first, last, k;
  long long ld;
  std::vector<double> front, rows, factors;

  GroupFront(int first_, int last_, int k_, unsigned seed) : first(first_), last(last_), k(k_), ld(last_ + 1) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 9);
    front.resize(1 + Offset(last + 1));
    for (double &x : front) x = value(gen);
    rows.resize(static_cast<size_t>(k * ld));
    factors.resize(rows.size(), 0.0);
    for (double &x : rows) x = value(gen);
    for (int j = first; j <= last; ++j) {
      const int kind = pick(gen);  // 0 and 1: no factor; 2: one factor; 3: some zeros
      for (int m = 0; m < k; ++m) {
        double &x = factors[m * ld + j];
        if (kind > 3 || (kind == 2 && m == k - 1) || (kind == 3 && pick(gen) > 2)) x = value(gen);
      }
    }
  }
  // Position of column j's row 0 past that of column first.
  long long Offset(int j) const {
    return (static_cast<long long>(j) * (j - 1) - static_cast<long long>(first) * (first - 1)) / 2;
  }
  FrontGroupUpdate Update() {
    return {front.data(), first, last, k, rows.data(), factors.data(), ld};
  }
};

// Pivot m updates every column that takes the group, all of its rows, before
// pivot m + 1; the flops of the non-zero factors.
double Reference(GroupFront &g) {
  double flops = 0.0;
  std::vector<char> takes(g.last + 1, 0);
  for (int j = g.first; j <= g.last; ++j)
    for (int m = 0; m < g.k; ++m)
      if (g.factors[m * g.ld + j] != 0.0) {
        takes[j] = 1;
        flops += 2.0 * j;
      }
  for (int m = 0; m < g.k; ++m)
    for (int j = g.first; j <= g.last; ++j) {
      if (!takes[j]) continue;
      double *col = g.front.data() + g.Offset(j);
      const double f = g.factors[m * g.ld + j];
      for (int r = 1; r <= j; ++r) col[r] -= f * g.rows[m * g.ld + r];
    }
  return flops;
}

}  // namespace

TEST(FrontUpdate, GroupEqualsOnePivotAtATimeOnBothPaths) {
  struct Shape {
    int first, last;
  };
  // One column; shorter than a register; a partition past the first column;
  // fronts over several row tiles.
  const Shape shapes[] = {{1, 1}, {3, 7}, {41, 263}, {1, 300}};
  int wide_runs = 0;
  FrontUpdateWork work;  // reused, as a solve does, across group sizes
  for (const Shape &s : shapes)
    for (int k = 1; k <= FRONTAL_GROUP + 1; ++k) {
      const unsigned seed = static_cast<unsigned>(1000 * s.last + k);
      GroupFront ref(s.first, s.last, k, seed);
      const double flops = Reference(ref);
      for (int path : {FRONT_PATH_NARROW, FRONT_PATH_WIDE, FRONT_PATH_AUTO}) {
        SCOPED_TRACE("columns " + std::to_string(s.first) + ".." + std::to_string(s.last) + " group " +
                     std::to_string(k) + " path " + std::to_string(path));
        GroupFront g(s.first, s.last, k, seed);
        const int rc = front_update_group(g.Update(), path, &work);
        if (path == FRONT_PATH_WIDE && rc == 1) continue;  // no wide registers here
        ASSERT_EQ(0, rc);
        wide_runs += path == FRONT_PATH_WIDE;
        ASSERT_EQ(0, std::memcmp(ref.front.data(), g.front.data(), ref.front.size() * sizeof(double)));
        EXPECT_EQ(flops, work.flops);
      }
    }
  if (wide_runs == 0) GTEST_SKIP() << "the processor has no 256-bit registers: the narrow path only";
}
