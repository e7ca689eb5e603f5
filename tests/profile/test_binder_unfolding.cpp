// The binder's Gaussian curvature and centre, from which the move of a
// part's blank on a binder that reaches further is taken.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "binder_unfolding.h"
#include "fixtures.h"
#include "model.h"

namespace {

using Height = std::function<double(double, double)>;

// An n by n grid of quadrilaterals of size h centred on (cx, cy), its nodes
// at the given heights.
Model *Surface(int n, double h, double cx, double cy, const Height &z) {
  std::vector<std::array<float, 3>> xyz;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = cx + h * (i - 0.5 * n), y = cy + h * (j - 0.5 * n);
      xyz.push_back({float(x), float(y), float(z(x - cx, y - cy))});
    }
  std::vector<FixtureElement> elems;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i + 1;
      elems.push_back({ELEM_QUAD4, {a, a + 1, a + n + 2, a + n + 1}});
    }
  return BuildModel(xyz, elems);
}

// A sphere of radius 10 gives 1 / 100 (its angle defects), a saddle of
// radii 10 and -10 about -1 / 100; level, tilted and
// cylindrical binders none, and a level one with a peak at one node (the
// defect of a single node, as where an edge turning down meets itself at
// a corner) none either.
TEST(UnfoldingOf, GaussianCurvatureOfTheBinder) {
  const double r = 10.0;
  const struct {
    const char *what;
    Height z;
    double curvature, tolerance;
  } cases[] = {
      {"level", [](double, double) { return 0.0; }, 0.0, 1e-9},
      {"tilted", [](double x, double y) { return 0.2 * x - 0.1 * y; }, 0.0, 1e-6},
      {"cylinder", [r](double x, double) { return std::sqrt(r * r - x * x) - r; }, 0.0, 1e-6},
      {"sphere", [r](double x, double y) { return std::sqrt(r * r - x * x - y * y) - r; }, 1.0 / (r * r), 2e-4},
      // -1 / (r^2 (1 + |grad z|^2)^2): less where it slopes.
      {"saddle", [r](double x, double y) { return (y * y - x * x) / (2.0 * r); }, -1.0 / (r * r), 1e-3},
      {"peak", [](double x, double y) { return x == 0.0 && y == 0.0 ? 1.0 : 0.0; }, 0.0, 1e-9},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Model, int (*)(Model *)> m(Surface(10, 0.5, 3.0, -2.0, c.z), DestroyModel);
    ASSERT_NE(m, nullptr);
    const BinderUnfolding u = UnfoldingOf(m.get());
    EXPECT_NEAR(u.curvature, c.curvature, c.tolerance);
    EXPECT_NEAR(u.centre[0], 3.0, 1e-4);
    EXPECT_NEAR(u.centre[1], -2.0, 1e-4);
  }
  EXPECT_EQ(UnfoldingOf(nullptr).curvature, 0.0);
}

}  // namespace
