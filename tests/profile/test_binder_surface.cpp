// The binder height under a point: the element under it in top
// view, interpolated with its own shape functions, a warped quadrilateral
// as its two triangles.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "binder_surface.h"
#include "fixtures.h"
#include "model.h"

namespace {


struct Surface {
  Model *model;
  BinderSurface *s;
  explicit Surface(Model *m) : model(m), s(CreateBinderSurface(m)) {}
  ~Surface() {
    DestroyBinderSurface(s);
    DestroyModel(model);
  }
  int At(double x, double y, double *z) const { return BinderHeightUnder(s, x, y, z); }
};

TEST(BinderHeight, OneElementInterpolatesWithItsShapeFunctions) {
  // A skewed quadrilateral carrying the plane z = 1 + x + 2y, which its
  // bilinear functions reproduce exactly once the point is mapped back.
  Surface skew(BuildModel({{0, 0, 1}, {2, 0, 3}, {3, 2, 8}, {0, 1, 3}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}));
  ASSERT_NE(skew.s, nullptr);
  double z = 0.0;
  ASSERT_EQ(skew.At(1.2, 0.9, &z), 0);
  EXPECT_NEAR(z, 4.0, 1e-9);
  ASSERT_EQ(skew.At(1.0, 0.0, &z), 0);  // on the outline
  EXPECT_NEAR(z, 2.0, 1e-9);
  EXPECT_EQ(skew.At(2.6, 0.5, &z), 1);  // inside the box, outside the element
  EXPECT_EQ(skew.At(-0.1, 0.5, &z), 1);

  // A square whose third corner stands w above the others: warped, its
  // surface is its two triangles on the diagonal from its first corner (z =
  // w x above it, w y below), as the trace follows them, not its bilinear
  // w x y; warped less than written coordinates round, it keeps its own
  // shape functions.
  const struct {
    double w, above, below;  // the height at (0.2, 0.6) and at (0.6, 0.2), over w
  } squares[] = {{1.0, 0.2, 0.2}, {0.002, 0.2, 0.2}, {2e-4, 0.12, 0.12}};
  for (const auto &q : squares) {
    SCOPED_TRACE(q.w);
    Surface warp(BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, float(q.w)}, {0, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}));
    ASSERT_EQ(warp.At(0.2, 0.6, &z), 0);
    EXPECT_NEAR(z, q.above * q.w, 1e-9);
    ASSERT_EQ(warp.At(0.6, 0.2, &z), 0);
    EXPECT_NEAR(z, q.below * q.w, 1e-9);
  }

  EXPECT_EQ(CreateBinderSurface(nullptr), nullptr);
  Model *bare = BuildModel({{0, 0, 0}}, {});
  EXPECT_EQ(CreateBinderSurface(bare), nullptr);
  DestroyModel(bare);
}

// Over a tilted grid of quadrilaterals or triangles every lattice point
// (nodes, edges, cell insides) finds the plane's height, and points beyond
// the outline find none.
TEST(BinderHeight, GridOfCellsFindsTheElementEverywhere) {
  for (bool triangles : {false, true}) {
    SCOPED_TRACE(triangles ? "triangles" : "quadrilaterals");
    GridShape shape;
    shape.z = 1.0f, shape.tilt_x = 0.5f, shape.tilt_y = -0.25f, shape.x0 = -3.0f, shape.y0 = 2.0f;
    shape.triangles = triangles;
    Surface grid(BuildGrid(60, 40, 0.25f, shape));  // x -3..12, y 2..12
    ASSERT_NE(grid.s, nullptr);
    int found = 0;
    for (int j = -2; j <= 82; ++j)
      for (int i = -2; i <= 122; ++i) {
        const double x = -3.0 + i * 0.125, y = 2.0 + j * 0.125;
        double z = 0.0;
        const bool inside = i >= 0 && i <= 120 && j >= 0 && j <= 80;
        ASSERT_EQ(grid.At(x, y, &z), inside ? 0 : 1) << x << " " << y;
        if (!inside) continue;
        ++found;
        ASSERT_NEAR(z, 1.0 + 0.5 * x - 0.25 * y, 1e-5) << x << " " << y;
      }
    EXPECT_EQ(found, 121 * 81);
  }
}

// The slopes along a line that runs on the grid line y 2.1 of a strip of
// triangles, with the written coordinates of a generated binder: the
// triangles on either side of each edge the window passes give that edge's
// slope, rounding or not (a landing at x 9.489748 once lost the rise of
// its own edge): from the first edge, level, the strip rises 0.1633 and
// 0.1492 and falls 0.3124. Off the strip no slope is found.
TEST(BinderSlopes, LineAlongTheEdgesTakesEachEdgesSlope) {
  const float xs[] = {9.1763f, 9.4746f, 9.7729f, 10.0713f, 10.3696f}, ys[] = {1.8f, 2.1f, 2.4f};
  const float on_line[] = {0.0f, 0.0f, 0.0487f, 0.0932f, 0.0f};
  std::vector<std::array<float, 3>> nodes;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i) nodes.push_back({xs[i], ys[j], j == 1 ? on_line[i] : 0.01f * (i + 3 * j)});
  std::vector<FixtureElement> cells;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) {
      const int q0 = 5 * j + i + 1, q1 = q0 + 1, q2 = q0 + 6, q3 = q0 + 5;
      cells.push_back({ELEM_TRIA3, {q0, q1, q2}});
      cells.push_back({ELEM_TRIA3, {q2, q3, q0}});
    }
  Surface strip(BuildModel(nodes, cells));
  ASSERT_NE(strip.s, nullptr);
  const double rise = 0.0487 / (9.7729 - 9.4746), fall = 0.0932 / (10.3696 - 10.0713);
  const struct {
    double x, ux;
    int rc;
    double lo, hi;
  } cases[] = {{double(9.489748f), 1.0, 0, 0.0, rise},
               {9.4897, -1.0, 0, -rise, 0.0},
               {10.2, -1.0, 0, -rise, fall},
               {11.0, 1.0, 1, 0.0, 0.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " along " << c.ux);
    double lo = 9.0, hi = 9.0;
    ASSERT_EQ(BinderSlopesAlong(strip.s, c.x, double(2.1f), c.ux, 0.0, &lo, &hi), c.rc);
    if (c.rc != 0) continue;
    EXPECT_NEAR(lo, c.lo, 1e-4);
    EXPECT_NEAR(hi, c.hi, 1e-4);
  }
}

}  // namespace
