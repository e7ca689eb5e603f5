#include <gtest/gtest.h>

#include "fixtures.h"
#include "model.h"
#include "pmx_projection.h"

namespace {

// The flat 10 x 8 binder at z = -5.
Model *FlatBinder() {
  GridShape low;
  low.z = -5.0f;
  return BuildGrid(10, 8, 1.0f, low);
}

}  // namespace

TEST(VerticalProjection, FlatBinder) {
  PreparedModel binder(FlatBinder(), true);
  struct Case {
    float x, y;
    bool ok;
  } cases[] = {
      {0.5f, 0.5f, true},   // an element centre: the first ray runs through two corners
      {3.3f, 6.8f, true},
      {4.0f, 3.0f, false},  // straight above a node: every ray passes through it
      {20.0f, 3.0f, false}, // off the mesh: the nearest node's height
  };
  for (const Case &c : cases) {
    const float p[3] = {c.x, c.y, 10.0f};
    float h = 99.0f;
    int rc = GetProjectedZFromOneModelToAnother(binder.model, p, &h);
    EXPECT_FLOAT_EQ(h, -5.0f) << c.x << "," << c.y;
    if (c.ok)
      EXPECT_EQ(rc, 0) << c.x << "," << c.y;
    else
      EXPECT_NE(rc, 0) << c.x << "," << c.y;
  }
}

TEST(VerticalProjection, TiltedPlanes) {
  struct Case {
    bool triangles;
    float x, y;
  } cases[] = {{false, 0.5f, 0.5f}, {false, 0.3f, 0.7f}, {true, 1.7f, 0.4f}, {true, 0.4f, 1.3f}};
  for (const Case &c : cases) {
    GridShape tilt;
    tilt.z = 1.0f;
    tilt.tilt_x = 0.5f;
    tilt.tilt_y = -0.25f;
    tilt.triangles = c.triangles;
    Model *m = PrepareForRun(BuildGrid(c.triangles ? 2 : 1, c.triangles ? 2 : 1, 1.0f, tilt));
    const float p[3] = {c.x, c.y, -3.0f};
    float h = 0.0f;
    EXPECT_EQ(GetProjectedZFromOneModelToAnother(m, p, &h), 0) << c.x << "," << c.y;
    EXPECT_NEAR(h, 1.0f + 0.5f * c.x - 0.25f * c.y, 0.001) << c.x << "," << c.y;
    DestroyPrepared(m);
  }
}

TEST(VerticalProjection, NoQualifyingNode) {
  Model *cloud = BuildModel({{0, 0, 1}, {1, 0, 1}}, {});
  const float p[3] = {0.2f, 0, 0};
  float h = 42.0f;
  EXPECT_EQ(GetProjectedZFromOneModelToAnother(cloud, p, &h), 1);
  EXPECT_EQ(h, 42.0f);
  EXPECT_EQ(FindClosestNodeOnModel(cloud, 0, 0), nullptr);
  EXPECT_EQ(GetProjectedZFromOneModelToAnother(nullptr, p, &h), 1);
  DestroyModel(cloud);
}

TEST(VerticalProjection, ElementSearch) {
  PreparedModel binder(FlatBinder());
  struct Case {
    float x, y;
    int element;
  } cases[] = {
      {1.5f, 2.5f, 22},  // the slope-1 ray meets corners: the slope is raised
      {1.3f, 2.6f, 22},
      {9.9f, 7.9f, 80},
      {2.0f, 2.0f, 0},   // on a node
  };
  for (const Case &c : cases) {
    const float p[3] = {c.x, c.y, 0};
    const Node *n = FindClosestNodeOnModel(binder.model, c.x, c.y);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(FindElementFromCloseNode(binder.model, n, p), c.element) << c.x << "," << c.y;
  }
  // Ties go to the first node in id order.
  EXPECT_EQ(FindClosestNodeOnModel(binder.model, 0.5f, 0.5f), binder.model->nodes[0]);
}

TEST(VerticalProjection, RayAgainstSegment) {
  struct Case {
    float A[3], B[3], p[3], a, b;
    int want;
  } cases[] = {
      {{2, 0, 0}, {2, 4, 0}, {1, 1, 0}, 1, 0, 1},     // crossed ahead
      {{0, -2, 0}, {0, 2, 0}, {1, 1.5f, 0}, 1, 0.5f, 0},  // behind
      {{2, 2, 0}, {2, 4, 0}, {1, 1, 0}, 1, 0, 2},     // through an end
      {{0, 0, 0}, {4, 4, 0}, {1, 2, 0}, 1, 1, -1},    // parallel
      {{2, 5, 0}, {2, 6, 0}, {1, 1, 0}, 1, 0, 0},     // off the segment
      {{-1, 0.5f, 0}, {-1, -4, 0}, {-2, -1, 0}, 1, 1, 1},  // a point left of the origin
      {{-3, 0, 0}, {-1, -4, 0}, {-2, -1, 0}, 1, 1, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(IsLine1PosVecCrossingInLine2Seg(c.A, c.B, c.p, c.a, -1.0f, c.b), c.want) << c.A[0] << "," << c.B[1];
}
