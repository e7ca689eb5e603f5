// The binder height under a point: the element under it in top
// view, interpolated with its own shape functions, a warped quadrilateral
// as its two triangles.
#include <gtest/gtest.h>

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

}  // namespace
