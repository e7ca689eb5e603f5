/*
 * Checks the layout, bounds and failure results of the solver's arrays, then the constant tables
 * for element types 1 to 5. Arrays go through create, indexed access and release, and one
 * descriptor is created again several times with no release in between. The table values are
 * compared exactly, apart from the summed weights.
 */
#include <gtest/gtest.h>

#include <climits>

#include "solver_run.h"

TEST(SolverArray, ColumnMajorWithLowerBounds) {
  SolverArray<double> a = {};
  ASSERT_EQ(0, solver_array_create_bounds(a, {{0, 3}, {1, 21}}));
  EXPECT_EQ(4 * 21, a.count);
  EXPECT_EQ(0, a.lo(1));
  EXPECT_EQ(3, a.hi(1));
  a(0, 1) = 1.0;
  a(3, 1) = 2.0;
  a(0, 2) = 3.0;
  // The offset is i + 4 * (j - 1) for first bounds 0..3, so a(3, 1) lands at 3 and a(0, 2) at 4.
  EXPECT_EQ(2.0, a.data[3]);  // first index innermost
  EXPECT_EQ(3.0, a.data[4]);
  EXPECT_EQ(0.0, a(2, 21));
  solver_array_release(a);
  EXPECT_FALSE(a.exists());

  SolverArray<int> b = {};
  ASSERT_EQ(0, solver_array_create(b, {3, 2, 9, 2}));
  b(3, 2, 9, 2) = 7;
  EXPECT_EQ(7, b.data[b.count - 1]);
  solver_array_release(b);
}

TEST(SolverArray, EmptyIsValidAndOversizeFails) {
  SolverArray<int> a = {};
  ASSERT_EQ(0, solver_array_create(a, {0}));
  EXPECT_TRUE(a.exists());
  EXPECT_EQ(0, a.count);
  EXPECT_EQ(0, solver_array_create(a, {5, 0}));
  EXPECT_TRUE(a.exists());
  EXPECT_EQ(1, solver_array_create(a, {-1}));
  EXPECT_FALSE(a.exists());
  // 54 * 42949672 is 2319282288, above INT_MAX, so the element count does not fit an int.
  EXPECT_EQ(1, solver_array_create(a, {54, INT_MAX / 50}));
  EXPECT_FALSE(a.exists());
  solver_array_release(a);
}

#ifdef QEN_SANITIZE
TEST(SolverArrayDeathTest, IndexOutsideBoundsStops) {
  SolverArray<int> a = {};
  ASSERT_EQ(0, solver_array_create(a, {3}));
  EXPECT_DEATH(a(4) = 1, "Assertion failed");
  EXPECT_DEATH(a(0) = 1, "Assertion failed");
  solver_array_release(a);
}
#endif

TEST(SolverTables, WidenedValuesAndRules) {
  EXPECT_EQ(0.5773502588272095, gauss(2, 3, 1));
  EXPECT_EQ(0.10000000149011612, static_cast<double>(0.1f));
  const int counts[] = {4, 1, 0, 9, 7};
  // The weights add up to the reference area: 4 for the square of side 2, 0.5 for the triangle, 0
  // for type 3, which has no points.
  const double area[] = {4.0, 0.5, 0.0, 4.0, 0.5};
  for (int t = 1; t <= 5; ++t) {
    EXPECT_EQ(counts[t - 1], ntype_to_number_of_gauss_points(t));
    double sum = 0;
    for (int p = 1; p <= ntype_to_number_of_gauss_points(t); ++p) sum += gauss(3, p, t);
    EXPECT_NEAR(area[t - 1], sum, 1e-6) << "type " << t;
  }
  EXPECT_EQ(9, ntype_to_nodes_number(4));
  EXPECT_EQ(8, number_of_sides(4));
  EXPECT_EQ(0, points_on_edge(3));
  EXPECT_EQ(0.0, shape_function(1, 9, 4));
  EXPECT_EQ(0.5, shape_function(1, 4, 5));
  EXPECT_EQ(0.888888888888889, gauss_along_line(2, 2, 5));
}
