// The binder height under a point: the element under it in top
// view, interpolated with its own shape functions, a warped quadrilateral
// as its two triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "binder_projection.h"
#include "binder_surface.h"
#include "fixtures.h"
#include "model.h"
#include "quad_surface.h"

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
  // surface is its two triangles on the diagonal that stands higher (z =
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

// The height of the triangle (a, b, c) under (x, y) by area coordinates;
// false outside it.
bool TriangleHeightAt(const std::array<double, 3> &a, const std::array<double, 3> &b, const std::array<double, 3> &c,
                      double x, double y, double *z) {
  const double d = (b[1] - c[1]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[1] - c[1]);
  const double la = ((b[1] - c[1]) * (x - c[0]) + (c[0] - b[0]) * (y - c[1])) / d;
  const double lb = ((c[1] - a[1]) * (x - c[0]) + (a[0] - c[0]) * (y - c[1])) / d;
  const double lc = 1.0 - la - lb;
  if (la < -1e-12 || lb < -1e-12 || lc < -1e-12) return false;
  *z = la * a[2] + lb * b[2] + lc * c[2];
  return true;
}

// The fold a quadrilateral's corners choose, in every order its list may
// start and run in: warped, the diagonal that stands higher where the two
// cross, so that its triangles lie on or above those of the other diagonal
// everywhere (each checked on a lattice against both pairs); not convex in
// top view, the diagonal inside; plane, warped within the rounding of
// written coordinates or standing on edge, none.
TEST(QuadSurface, FoldIsTheUpperDiagonalWhereverTheListStarts) {
  const struct {
    const char *name;
    std::array<std::array<double, 3>, 4> corners;
    int fold;  // 0 none, 1 the diagonal from corner 0 to 2, 2 that from 1 to 3
  } cases[] = {
      {"third corner raised", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0.3}, {0, 1, 0}}}, 1},
      {"second corner raised", {{{0, 0, 0}, {1, 0, 0.3}, {1, 1, 0}, {0, 1, 0}}}, 2},
      {"third corner lowered", {{{0, 0, 0}, {1, 0, 0}, {1, 1, -0.3}, {0, 1, 0}}}, 2},
      {"twisted, skewed", {{{0, 0, 0.05}, {2, 0.2, -0.05}, {2.3, 1.1, 0.05}, {0.1, 0.9, -0.02}}}, 1},
      {"warped 0.002", {{{0, 0, 0}, {1, 0, 0.002}, {1, 1, 0}, {0, 1, 0}}}, 2},
      {"warped within rounding", {{{0, 0, 0}, {1, 0, 2e-4}, {1, 1, 0}, {0, 1, 0}}}, 0},
      {"plane, tilted", {{{0, 0, 1}, {2, 0, 2}, {2, 1, 2.5}, {0, 1, 1.5}}}, 0},
      {"not convex, corner 0 inside", {{{0.8, 0.8, 0.5}, {0, 0, 0}, {2, 1, 0}, {0, 2, 0}}}, 1},
      {"standing on edge", {{{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1.2}}}, 0},
  };
  for (const auto &c : cases) {
    for (int start = 0; start < 4; ++start)
      for (int step : {1, 3}) {
        SCOPED_TRACE(std::string(c.name) + ", list from corner " + std::to_string(start) +
                     (step == 1 ? " forward" : " backward"));
        int at[4];  // position k of the list holds corner at[k]
        double x[4], y[4], z[4];
        for (int k = 0; k < 4; ++k) {
          at[k] = (start + step * k) % 4;
          x[k] = c.corners[at[k]][0], y[k] = c.corners[at[k]][1], z[k] = c.corners[at[k]][2];
        }
        const QuadFold fold = QuadFoldOf(x, y, z);
        if (c.fold == 0) {
          EXPECT_EQ(fold, kQuadPlane);
          continue;
        }
        ASSERT_NE(fold, kQuadPlane);
        // The diagonal as a pair of the table's corners.
        const int from = at[fold == kQuadFold02 ? 0 : 1];
        EXPECT_EQ(from % 2, c.fold - 1);
        int chosen[2][3], other[2][3];
        QuadTriangles(fold, chosen);
        QuadTriangles(fold == kQuadFold02 ? kQuadFold13 : kQuadFold02, other);
        const bool convex = std::string(c.name).find("not convex") == std::string::npos;
        for (int i = 0; i <= 20 && convex; ++i)
          for (int j = 0; j <= 20; ++j) {
            const double lo[2] = {*std::min_element(x, x + 4), *std::min_element(y, y + 4)};
            const double hi[2] = {*std::max_element(x, x + 4), *std::max_element(y, y + 4)};
            const double px = lo[0] + (hi[0] - lo[0]) * i / 20, py = lo[1] + (hi[1] - lo[1]) * j / 20;
            auto height = [&](const int tri[2][3], double *h) {
              for (int t = 0; t < 2; ++t) {
                const std::array<double, 3> a{x[tri[t][0]], y[tri[t][0]], z[tri[t][0]]};
                const std::array<double, 3> b{x[tri[t][1]], y[tri[t][1]], z[tri[t][1]]};
                const std::array<double, 3> d{x[tri[t][2]], y[tri[t][2]], z[tri[t][2]]};
                if (TriangleHeightAt(a, b, d, px, py, h)) return true;
              }
              return false;
            };
            double up = 0.0, down = 0.0;
            if (height(chosen, &up) && height(other, &down)) {
              EXPECT_GE(up, down - 1e-12) << px << " " << py;
            }
          }
      }
  }
}

// Warped binder cells whose corner lists start at every corner in turn
// (and run backwards in the last): the height under every lattice point,
// the slopes along the diagonal through it and the part solve's vertical
// projection onto it are those of the cells as meshed.
TEST(BinderHeight, CornerListsStartedElsewhereCarryOneSurface) {
  const int n = 4;
  std::vector<std::array<float, 3>> nodes;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      nodes.push_back({0.5f * i, 0.5f * j, float(0.05 * std::sin(1.3 * i + 2.1 * j) + 0.02 * i * j)});
  std::vector<FixtureElement> meshed, started;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i + 1;
      const std::array<int, 4> q = {a, a + 1, a + n + 2, a + n + 1};
      meshed.push_back({ELEM_QUAD4, {q[0], q[1], q[2], q[3]}});
      const int r = (i + j) % 4;
      if ((i + 2 * j) % 5 == 4)
        started.push_back({ELEM_QUAD4, {q[r], q[(r + 3) % 4], q[(r + 2) % 4], q[(r + 1) % 4]}});
      else
        started.push_back({ELEM_QUAD4, {q[r], q[(r + 1) % 4], q[(r + 2) % 4], q[(r + 3) % 4]}});
    }
  Surface as_meshed(BuildModel(nodes, meshed)), as_started(BuildModel(nodes, started));
  Model *projected[2] = {PrepareForRun(BuildModel(nodes, meshed)), PrepareForRun(BuildModel(nodes, started))};
  int warped = 0;
  for (int e = 1; e <= as_meshed.model->num_elems; ++e) {
    float x[4], y[4], z[4];
    for (int k = 0; k < 4; ++k) {
      const float *c = ModelNode(as_meshed.model, ModelElement(as_meshed.model, e)->conn[k])->coord[0];
      x[k] = c[0], y[k] = c[1], z[k] = c[2];
    }
    warped += QuadFoldOf(x, y, z) != kQuadPlane;
  }
  EXPECT_GT(warped, 12);
  for (int j = 1; j < 40; ++j)
    for (int i = 1; i < 40; ++i) {
      const double px = 0.05 * i + 0.003, py = 0.05 * j + 0.001;
      double z0 = 0.0, z1 = 0.0;
      ASSERT_EQ(as_meshed.At(px, py, &z0), 0);
      ASSERT_EQ(as_started.At(px, py, &z1), 0);
      EXPECT_NEAR(z1, z0, 1e-12) << px << " " << py;
      double lo0 = 0, hi0 = 0, lo1 = 0, hi1 = 0;
      ASSERT_EQ(BinderSlopesAlong(as_meshed.s, px, py, M_SQRT1_2, M_SQRT1_2, &lo0, &hi0), 0);
      ASSERT_EQ(BinderSlopesAlong(as_started.s, px, py, M_SQRT1_2, M_SQRT1_2, &lo1, &hi1), 0);
      EXPECT_NEAR(lo1, lo0, 1e-12);
      EXPECT_NEAR(hi1, hi0, 1e-12);
      const float p[3] = {float(px), float(py), 1.0f};
      EXPECT_NEAR(ComputeProjectPointOnZ(projected[1], p), ComputeProjectPointOnZ(projected[0], p), 1e-6)
          << px << " " << py;
      EXPECT_NEAR(ComputeProjectPointOnZ(projected[0], p), z0, 1e-6) << px << " " << py;
    }
  for (Model *m : projected) DestroyPrepared(m);
}

}  // namespace
