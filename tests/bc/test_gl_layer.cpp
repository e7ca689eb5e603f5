/*
 * Exercises view transforms, picking and pixel geometry with no rendering context, so the view
 * falls back to identity matrices and a viewport one unit wide. Model coordinates then map to
 * window coordinates as x / 2 + 1/2, and expected picks can be worked out by hand. The element
 * tests pass projected nodes and centres to the pick functions, while the line test lets the pick
 * function find the window positions itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "bc_pick.h"
#include "fixtures.h"
#include "gl_layer.h"
#include "line_helpers.h"
#include "model.h"
#include "trace.h"

namespace {

// Without a rendering context the GL queries leave their pre-filled outputs.
TEST(GLLayer, ViewWithoutAContext) {
  double dir[3] = {7, 7, 7};
  BCGLViewDirection(dir);
  EXPECT_EQ(dir[0], 0.0);
  EXPECT_EQ(dir[1], 0.0);
  EXPECT_EQ(dir[2], 1.0);
  BCGLView view;
  BCGLReadView(&view);
  for (int i = 0; i < 16; ++i) {
    // In a flat array of 16 the diagonal entries are 0, 5, 10 and 15, so this is the identity
    // test.
    EXPECT_EQ(view.modelview[i], i % 5 == 0 ? 1.0 : 0.0);
    EXPECT_EQ(view.projection[i], i % 5 == 0 ? 1.0 : 0.0);
  }
  EXPECT_EQ(view.viewport[2], 1);
  const double p[3] = {0.5, -0.5, 0.0};
  double win[3], back[3];
  EXPECT_EQ(BCGLProject(&view, p, win), 1);
  EXPECT_DOUBLE_EQ(win[0], 0.75);
  EXPECT_DOUBLE_EQ(win[1], 0.25);
  EXPECT_DOUBLE_EQ(win[2], 0.5);
  EXPECT_EQ(BCGLUnProject(&view, win, back), 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-12);
  BCGLSelectBackBuffer();
}

TEST(GLLayer, DrawingAndPickingWithoutAContext) {
  PreparedModel pm(BuildGrid(2, 2));
  TraceElement x{};
  x.elem = 4;
  x.exit[0] = x.exit[1] = 1.5;
  BCShowCurrent(pm.model, &x, 0, 0);
  BCShowCurrent(pm.model, &x, 0, 1);
  BCShowCurrent(nullptr, &x, 0, 0);

  // Window positions as the identity view gives them: x/2 + 1/2.
  const Model *m = pm.model;
  std::vector<std::array<double, 3>> nodes(m->num_nodes), centres(m->num_elems);
  for (int i = 0; i < m->num_nodes; ++i)
    for (int k = 0; k < 3; ++k) nodes[i][k] = m->nodes[i]->coord[0][k] / 2 + 0.5;
  std::vector<double> keys(m->num_elems, 0.0);
  for (int i = 0; i < m->num_elems; ++i)
    for (int k = 0; k < 3; ++k) centres[i][k] = m->elements[i]->center[k] / 2 + 0.5;
  const BCPickInput in = {reinterpret_cast<const double(*)[3]>(nodes.data()),
                          reinterpret_cast<const double(*)[3]>(centres.data()), keys.data(), nullptr};
  const double pix[2] = {0.5 + 1.6 / 2, 0.5 + 0.3 / 2};  // model (1.6, 0.3): element 2
  EXPECT_EQ(BCFindNearElement(m, &in, pix), 2);
  double at[3];
  EXPECT_EQ(BCNearPoint(m, &in, pix, 0, at), 1);
  EXPECT_NEAR(at[0], 1.6, 1e-9);
  EXPECT_NEAR(at[1], 0.3, 1e-9);
  // The picked point (1.6, 0.3) is 0.4 and 0.3 away from node (2, 0), which is 0.5 in the model.
  // Distances are measured in the window, where the scale is one half, hence 0.25.
  double dist;
  EXPECT_EQ(BCNearPointSnapNodes(m, &in, pix, 0, at, &dist), 3);  // node (2, 0)
  EXPECT_NEAR(dist, 0.25, 1e-9);
}

TEST(GLLayer, PixelPrimitives) {
  const double a[2] = {0, 0}, b[2] = {4, 0}, c[2] = {0, 4};
  const double inside[2] = {1, 1}, outside[2] = {5, 5};
  // Inside the triangle the value is negative and is not a length: the point's area shares are
  // 0.5, 0.25 and 0.25, and the result matches the smallest one negated. A triangle without area
  // gives 10000, so it loses against real candidates.
  EXPECT_DOUBLE_EQ(BCPixelDistFromTriangle(inside, a, b, c), -0.25);
  EXPECT_GT(BCPixelDistFromTriangle(outside, a, b, c), 0.0);
  EXPECT_DOUBLE_EQ(BCPixelDistFromTriangle(inside, a, a, c), 10000.0);
  const double p[2] = {-5, -10}, q[2] = {-5, 10};  // crossed on the way to (-10000, -10000)
  EXPECT_EQ(BCPixelCrossLine(inside, p, q), 1);
  // The test ray runs from the point to the lower left, so a segment at x = 5, to its right,
  // cannot be met.
  const double r[2] = {5, -10}, s[2] = {5, 10};
  EXPECT_EQ(BCPixelCrossLine(inside, r, s), 0);
}

TEST(GLLayer, NearestUserPointOfTheLines) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  BCInsertPoint(m, 1, 0.0, 0.0, 0.0);
  BCInsertPoint(m, 3, 0.5, 0.5, 0.0);  // automatic: never picked
  BCInsertPoint(m, 1, 0.6, 0.6, 0.0);
  BCLine *line = nullptr;
  BCPoint *point = nullptr;
  // The automatic point lies at window (0.75, 0.75), nearer than the last point at (0.8, 0.8). The
  // expected distance of 0.04 on each axis shows that it was passed over.
  const double pix[2] = {0.76, 0.76};  // window of (0.52, 0.52)
  EXPECT_NEAR(BCNearNode(m, pix, &line, &point), std::hypot(0.04, 0.04), 1e-6);
  EXPECT_EQ(line, m->line_state->first);
  EXPECT_EQ(point, line->last);
  DestroyModel(m);
}

}  // namespace
