// Top-view tests, planes through three points, the vertical projection onto
// the binder, lowering the part, and the centroid nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "binder_projection.h"
#include "fixtures.h"
#include "model.h"

namespace {

struct PolyCase {
  float x, y;
  int inside;
};

TEST(BinderProjection, PointInSquareAndConcaveU) {
  const std::vector<float> square = {0, 0, 2, 0, 2, 2, 0, 2};
  // A U open at the top: the notch spans x 1..2 above y 1.
  const std::vector<float> u = {0, 0, 3, 0, 3, 3, 2, 3, 2, 1, 1, 1, 1, 3, 0, 3};
  const PolyCase square_cases[] = {{1, 1, 1}, {1.9f, 0.1f, 1}, {3, 1, 0}, {-1, 1, 0}, {1, 2.5f, 0},
                                   // on a vertex's y level: the ray passes the vertex once
                                   {1, 2, 0}, {1, 0, 1}};
  for (const PolyCase &c : square_cases)
    EXPECT_EQ(PointInPolyForFloat(c.x, c.y, square.data(), 4), c.inside) << c.x << " " << c.y;
  const PolyCase u_cases[] = {{0.5f, 2, 1}, {2.5f, 2, 1}, {1.5f, 0.5f, 1}, {1.5f, 2, 0}, {1.5f, 1.5f, 0},
                              {4, 2, 0},    {-0.5f, 2, 0}};
  for (const PolyCase &c : u_cases)
    EXPECT_EQ(PointInPolyForFloat(c.x, c.y, u.data(), 8), c.inside) << c.x << " " << c.y;
  EXPECT_EQ(PointInPolyForFloat(1, 1, square.data(), 2), 0);
  EXPECT_EQ(PointInPolyForFloat(1, 1, nullptr, 4), 0);
}

TEST(BinderProjection, PlaneThroughThreePoints) {
  EXPECT_FLOAT_EQ(Det3by3Lib(2, 0, 0, 0, 3, 0, 1, 1, 4), 24.0f);
  EXPECT_FLOAT_EQ(Det3by3Lib(1, 2, 3, 4, 5, 6, 7, 8, 10), -3.0f);
  // z = 1 + 2x - y through three points; z read back at (0.5, 0.25).
  const float p1[3] = {0, 0, 1}, p2[3] = {1, 0, 3}, p3[3] = {0, 1, 0};
  const float q[3] = {0.5f, 0.25f, 99};
  float z = 0;
  ASSERT_EQ(InterpolateZ(p1, p2, p3, q, &z), 0);
  EXPECT_NEAR(z, 1.0f + 1.0f - 0.25f, 1e-6);
  float abc[3], d;
  ASSERT_EQ(GetPlaneThrough3PointsLib(p1, p2, p3, abc, &d), 0);
  EXPECT_NEAR(abc[0] / abc[2], -2.0f, 1e-6);  // a x + b y + c z = d is z - 2x + y = 1, scaled
  EXPECT_NEAR(abc[1] / abc[2], 1.0f, 1e-6);
  EXPECT_NEAR(d / abc[2], 1.0f, 1e-6);

  const float c1[3] = {0, 0, 0}, c2[3] = {1, 1, 1}, c3[3] = {2, 2, 2};
  EXPECT_EQ(GetPlaneThrough3PointsLib(c1, c2, c3, abc, &d), -1);
  EXPECT_EQ(abc[0], kNoValue);
  EXPECT_EQ(abc[2], kNoValue);
  EXPECT_EQ(d, kNoValue);
  z = 7;
  EXPECT_EQ(InterpolateZ(c1, c2, c3, q, &z), 1);
  EXPECT_EQ(z, 7);
  // A vertical plane has c = 0: no height.
  const float v1[3] = {0, 0, 0}, v2[3] = {1, 0, 0}, v3[3] = {0, 0, 1};
  EXPECT_EQ(InterpolateZ(v1, v2, v3, q, &z), 1);
  const float a[3] = {1, 1, 5}, b[3] = {4, 5, -3};
  EXPECT_FLOAT_EQ(DistanceBetweenTopView(a, b), 5.0f);
}

// A 2 x 2 binder of unit cells with z = 0.5 x + 0.25 y.
Model *TiltedBinder() {
  GridShape s;
  s.tilt_x = 0.5f;
  s.tilt_y = 0.25f;
  return PrepareForRun(BuildGrid(2, 2, 1.0f, s));
}

struct ProjectionCase {
  float x, y, z;
  float expected;
};

TEST(BinderProjection, ProjectOntoTiltedBinder) {
  Model *binder = TiltedBinder();
  ASSERT_NE(binder, nullptr);
  const ProjectionCase cases[] = {
      {0.5f, 0.5f, 10, 0.375f},          // inside: the plane
      {1.5f, 0.25f, -3, 0.8125f},
      {2.0f, 2.0f, 0, 1.5f},             // on the far corner
      // Outside, equally far from (0, 0) and (0, 1): the node nearer in z.
      {-0.5f, 0.5f, 10, 0.25f},
      {-0.5f, 0.5f, -10, 0.0f},
      // 0.0005 nearer (0, 1): the distances differ by 0.0007, a tie that z
      // decides; 0.001 nearer, by 0.0014: the nearer node whatever z.
      {-0.5f, 0.5005f, -10, 0.0f},
      {-0.5f, 0.5005f, 10, 0.25f},
      {-0.5f, 0.501f, -10, 0.25f},
      {5.0f, 1.0f, 0, kNoValue},         // beyond the window
      {1.0f, -6.0f, 0, kNoValue},
  };
  for (const ProjectionCase &c : cases) {
    const float p[3] = {c.x, c.y, c.z};
    const float z = ComputeProjectPointOnZ(binder, p);
    if (c.expected == kNoValue)
      EXPECT_EQ(z, kNoValue) << c.x << " " << c.y;
    else
      EXPECT_NEAR(z, c.expected, 1e-5) << c.x << " " << c.y << " " << c.z;
  }
  const float p[3] = {0.5f, 0.5f, 0};
  EXPECT_EQ(ComputeProjectPointOnZ(nullptr, p), kNoValue);
  DestroyPrepared(binder);
}

// A warped quadrilateral splits along the diagonal that stands higher
// where the two cross, wherever its corner list starts.
TEST(BinderProjection, QuadSplitsAlongTheDiagonalThatStandsHigher) {
  // Corner 3 raised: triangle (1, 2, 3) is z = y, triangle (3, 4, 1) z = x.
  Model *binder = PrepareForRun(BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, {{1, {1, 2, 3, 4}}}));
  const float below[3] = {0.8f, 0.3f, 0}, above[3] = {0.3f, 0.8f, 0};
  EXPECT_NEAR(ComputeProjectPointOnZ(binder, below), 0.3f, 1e-6);
  EXPECT_NEAR(ComputeProjectPointOnZ(binder, above), 0.3f, 1e-6);
  const float mid[3] = {0.6f, 0.2f, 0};
  EXPECT_NEAR(ComputeProjectPointOnZ(binder, mid), 0.2f, 1e-6);
  DestroyPrepared(binder);
  // Corner 2 raised, the list started at each corner: the diagonal from
  // corner 2 to 4 stands higher, triangle (2, 3, 4) is z = 1 - y and
  // triangle (4, 1, 2) z = x.
  const int corners[4] = {1, 2, 3, 4};
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    const std::vector<int> list = {corners[start], corners[(start + 1) % 4], corners[(start + 2) % 4],
                                   corners[(start + 3) % 4]};
    binder = PrepareForRun(BuildModel({{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}}, {{1, list}}));
    const float far[3] = {0.8f, 0.3f, 0}, near[3] = {0.3f, 0.3f, 0};
    EXPECT_NEAR(ComputeProjectPointOnZ(binder, far), 0.7f, 1e-6);
    EXPECT_NEAR(ComputeProjectPointOnZ(binder, near), 0.3f, 1e-6);
    DestroyPrepared(binder);
  }
}

TEST(BinderProjection, PositionPartWithoutBinder) {
  GridShape s;
  s.z = -5.0f;
  s.tilt_x = 1.0f;
  Model *part = PrepareForRun(BuildGrid(2, 1, 1.0f, s));
  float offset = 0;
  EXPECT_EQ(PositionBinderPart(part, nullptr, &offset), 0);
  EXPECT_FLOAT_EQ(offset, -5.0f);
  for (int i = 0; i < part->num_nodes; ++i)
    EXPECT_NEAR(part->nodes[i]->coord[0][2], part->nodes[i]->coord[0][0], 1e-6);  // z = x now
  DestroyPrepared(part);
}

TEST(BinderProjection, PositionPartOnBinder) {
  Model *binder = TiltedBinder();
  GridShape s;
  s.z = 3.0f;
  s.x0 = s.y0 = 0.25f;
  Model *part = PrepareForRun(BuildGrid(1, 1, 0.5f, s));
  float offset = 0;
  EXPECT_EQ(PositionBinderPart(part, binder, &offset), 0);
  // The highest binder point under the part is at (0.75, 0.75): 0.5625.
  EXPECT_NEAR(offset, 3.0f - 0.5625f, 1e-5);
  EXPECT_NEAR(part->nodes[3]->coord[0][2], 0.5625f, 1e-5);
  EXPECT_NEAR(part->nodes[0]->coord[0][2], 0.5625f, 1e-5);

  // Far away from the binder: no node projects; the part stays.
  Model *far = PrepareForRun(BuildGrid(1, 1, 0.5f, GridShape{3.0f, 0, 0, 100.0f, 0}));
  EXPECT_EQ(PositionBinderPart(far, binder, &offset), 1);
  EXPECT_EQ(offset, 0.0f);
  EXPECT_EQ(far->nodes[0]->coord[0][2], 3.0f);
  DestroyPrepared(far);
  DestroyPrepared(part);
  DestroyPrepared(binder);
}

TEST(CentroidNodes, TiesGoToTheLowestNode) {
  Model *quad = PrepareForRun(BuildGrid(1, 1, 1.0f));
  EXPECT_EQ(FindCentroidNodeId(quad), 1);
  EXPECT_EQ(FindGeometricCentroidNodeId2(quad), 1);
  DestroyPrepared(quad);
  Model *none = BuildModel({}, {});
  EXPECT_EQ(FindCentroidNodeId(none), -1);
  EXPECT_EQ(FindGeometricCentroidNodeId2(none), -1);
  EXPECT_EQ(FindCentroidNodeId(nullptr), -1);
  DestroyPrepared(none);
}

TEST(CentroidNodes, AreaWeightedCentreInsideThePart) {
  // Cells 2, 4, 0.5 and 0.5 wide: area centre x = 3.5, mean node x = 4.3.
  const float xs[] = {0, 2, 6, 6.5f, 7};
  std::vector<std::array<float, 3>> xyz;
  for (float y : {0.0f, 1.0f})
    for (float x : xs) xyz.push_back({x, y, 0});
  std::vector<FixtureElement> elems;
  for (int i = 1; i <= 4; ++i) elems.push_back({1, {i, i + 1, i + 6, i + 5}});
  Model *strip = PrepareForRun(BuildModel(xyz, elems));
  EXPECT_EQ(FindGeometricCentroidNodeId2(strip), 2);  // (2, 0)
  EXPECT_EQ(FindCentroidNodeId(strip), 3);            // (6, 0)
  DestroyPrepared(strip);
}

TEST(CentroidNodes, CentreInTheOpeningOfAUFallsBackToTheMeanNode) {
  // Bottom row of three cells, a left arm three cells high and a right arm
  // of one: the area centre (8.5 / 7, 1.5) lies in the opening, where it
  // would pick (1, 1); the mean node position (1.25, 1.625) picks (1, 2).
  std::vector<std::array<float, 3>> xyz;
  std::map<std::pair<int, int>, int> id;
  auto node = [&](int i, int j) {
    auto it = id.find({i, j});
    if (it != id.end()) return it->second;
    xyz.push_back({float(i), float(j), 0});
    return id[{i, j}] = int(xyz.size());
  };
  const int cells[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {0, 3}, {2, 1}};
  for (const auto &c : cells)
    for (int k = 0; k < 4; ++k) node(c[0] + (k == 1 || k == 2), c[1] + (k >= 2));
  std::vector<FixtureElement> elems;
  for (const auto &c : cells)
    elems.push_back({1, {node(c[0], c[1]), node(c[0] + 1, c[1]), node(c[0] + 1, c[1] + 1), node(c[0], c[1] + 1)}});
  Model *u = PrepareForRun(BuildModel(xyz, elems));
  EXPECT_EQ(FindGeometricCentroidNodeId2(u), node(1, 2));
  EXPECT_EQ(FindCentroidNodeId(u), node(1, 2));
  EXPECT_NE(node(1, 1), node(1, 2));
  DestroyPrepared(u);
}

}  // namespace
