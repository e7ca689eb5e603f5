// Element quality measures and node tests of the mesh check.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "connectivity.h"
#include "fixtures.h"
#include "meshcheck.h"
#include "meshstatus.h"
#include "model.h"

namespace {

using Points = std::vector<std::array<float, 3>>;

// A model of one element whose connectivity is 1..n.
Model *SingleElement(int kind, const Points &xyz) {
  std::vector<int> conn;
  for (std::size_t i = 0; i < xyz.size(); i++) conn.push_back(static_cast<int>(i) + 1);
  return BuildModel(xyz, {{kind, conn}});
}

struct ShapeCase {
  const char *name;
  int kind;
  Points xyz;
  float area;
  std::vector<float> angles;
  float aspect;    // with tolerance 0.01
  float warpage;
  float jacobian;
};

const float kEps = 2e-5f;

}  // namespace

TEST(QualityMeasures, ShapeTable) {
  const float root2 = 1.4142135f;
  const std::vector<ShapeCase> cases = {
      {"unit square", ELEM_QUAD4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0f, {90, 90, 90, 90}, 1.0f, FLT_MIN, 1.0f},
      {"parallelogram", ELEM_QUAD4, {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 1, 0}}, 2.0f, {45, 135, 45, 135}, root2, FLT_MIN, 1.0f},
      {"trapezoid", ELEM_QUAD4, {{0, 0, 0}, {3, 0, 0}, {2, 1, 0}, {1, 1, 0}}, 2.0f, {45, 45, 135, 135}, 3.0f, FLT_MIN, 0.5519815f},
      // The corner at (1, 1) turns the other way: 360 - 126.87 degrees.
      {"reflex", ELEM_QUAD4, {{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {0, 4, 0}}, 4.0f, {90, 18.434948f, 233.13010f, 18.434948f}, 1.2649111f, 180.0f, -0.2679492f},
      {"warped", ELEM_QUAD4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}}, 1.1123724f, {90, 90, 90, 78.463041f}, 1.1180340f, 36.869898f, 0.8794342f},
      // Two nodes at one place: a zero-length side, so the aspect ratio passes.
      {"collapsed", ELEM_QUAD4, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5f, {90, 0, 0, 45}, 0.0f, FLT_MIN, 0.2679492f},
      {"sliver triangle", ELEM_TRIA3, {{0, 0, 0}, {10, 0, 0}, {5, 0.1f, 0}}, 0.5f, {1.1457628f, 1.1457628f, 177.70847f}, 1.9996001f, 0.0f, 1.0f},
      {"right triangle", ELEM_TRIA3, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 1.0f, {90, 26.565051f, 63.434949f}, 2.2360680f, 0.0f, 1.0f},
      {"9-node square", ELEM_QUAD9,
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, {1, 1, 0}},
       4.0f, {90, 90, 90, 90}, 1.0f, 0.0f, 1.0f},
      {"6-node triangle", ELEM_TRIA6, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {0, 1, 0}}, 2.0f, {90, 45, 45}, root2, 0.0f, 1.0f},
      // Straight sides, so the same mapping as the 4-node trapezoid, sampled
      // at the 3 x 3 points.
      {"9-node trapezoid", ELEM_QUAD9,
       {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {2.5f, 0.5f, 0}, {2, 1, 0}, {1.5f, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}},
       2.0f, {45, 45, 135, 135}, 3.0f, 0.0f, 0.44165098f},
      {"6-node triangle, bulged side", ELEM_TRIA6, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1.25f, 1.25f, 0}, {0, 2, 0}, {0, 1, 0}},
       2.5f, {90, 36.469234f, 36.469234f}, 1.4577380f, 0.0f, 0.74910216f},
  };
  for (const ShapeCase &c : cases) {
    SCOPED_TRACE(c.name);
    Model *m = SingleElement(c.kind, c.xyz);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(ElementalArea(m, 0), c.area, kEps * c.area);
    float angles[4] = {-1, -1, -1, -1};
    ASSERT_EQ(InteriorAngles(m, 0, angles), static_cast<int>(c.angles.size()));
    for (std::size_t i = 0; i < c.angles.size(); i++) EXPECT_NEAR(angles[i], c.angles[i], 2e-3f) << "corner " << i;
    EXPECT_NEAR(AspectRatio(m, 0, 0.01f), c.aspect, kEps * c.aspect);
    if (c.warpage == FLT_MIN) {
      EXPECT_EQ(WarpageAngle(m, 0), FLT_MIN);
    } else {
      EXPECT_NEAR(WarpageAngle(m, 0), c.warpage, 2e-3f);
    }
    EXPECT_NEAR(PlanarJacobian(m, 0), c.jacobian, 1e-5f);
    DestroyModel(m);
  }
}

TEST(QualityMeasures, AspectRatioToleranceAndZeroSide) {
  // Sides 1, 1, sqrt 2: a tolerance just above the shortest side rejects it.
  Model *m = SingleElement(ELEM_TRIA3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_NEAR(AspectRatio(m, 0, 0.0f), 1.4142135f, 1e-6f);
  EXPECT_NEAR(AspectRatio(m, 0, 1.0f), 1.4142135f, 1e-6f);  // not strictly below
  EXPECT_EQ(AspectRatio(m, 0, 1.0001f), 0.0f);
  DestroyModel(m);
  // A zero tolerance must not turn a collapsed side into a division by zero.
  m = SingleElement(ELEM_QUAD4, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(AspectRatio(m, 0, 0.0f), 0.0f);
  DestroyModel(m);
}

TEST(QualityMeasures, JacobianOfDegenerateOrInvertedElements) {
  // All nodes on one line: no element plane, the check fails with 0.
  Model *m = SingleElement(ELEM_QUAD4, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(PlanarJacobian(m, 0), 0.0f);
  DestroyModel(m);
  // Against a reversed normal every determinant is negative: fails as well.
  m = SingleElement(ELEM_TRIA3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(PlanarJacobian(m, 0), 1.0f);
  for (float &v : m->elements[0]->normal) v = -v;
  EXPECT_EQ(PlanarJacobian(m, 0), 0.0f);
  DestroyModel(m);
}

TEST(QualityMeasures, CharacteristicLengthIsPerNode) {
  // Four unit squares, nine nodes: four diagonals over nine.
  Model *grid = BuildGrid(2, 2);
  EXPECT_NEAR(CharacteristicLength(grid), 4.0f * 1.4142135f / 9.0f, 1e-6f);
  DestroyModel(grid);
  // A triangle counts its first side; the unused node still divides.
  Model *tri = BuildModel({{0, 0, 0}, {3, 0, 0}, {0, 1, 0}, {9, 9, 9}}, {{ELEM_TRIA3, {1, 2, 3}}});
  EXPECT_FLOAT_EQ(CharacteristicLength(tri), 0.75f);
  DestroyModel(tri);
  Model *empty = BuildModel({}, {});
  EXPECT_EQ(CharacteristicLength(empty), 0.0f);
  DestroyModel(empty);
}

// Triangle 1 (area 3, base corners of 10.6 degrees) with a neighbour below
// its base whose apex lies at the given depth.
TEST(IllShaped, TriangleAgainstNeighbourArea) {
  struct Case {
    float depth;
    float ratio;
    int ill;
  };
  const Case cases[] = {
      {6.0f, 0.125f, 1},     // neighbour area 24
      {5.0f, 0.15f, 0},      // neighbour area 20: a ratio of exactly 0.15 passes
      {2.5f, 0.3f, 0},       // neighbour area 10
      {0.0f, 100000.0f, 0},  // zero-area neighbour
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.depth);
    CheckedModel cm(BuildModel({{0, 0, 0}, {8, 0, 0}, {4, 0.75f, 0}, {4, -c.depth, 0}},
                               {{ELEM_TRIA3, {1, 2, 3}}, {ELEM_TRIA3, {2, 1, 4}}}));
    EXPECT_EQ(MaximumAreaRatio(cm.model->mesh_status, 1), c.ratio);
    EXPECT_EQ(CheckIllShaped(cm.model, 0), c.ill);
  }
}

TEST(IllShaped, SmallestNeighbourDecides) {
  // The large neighbour below alone would fail it (ratio 0.125); the one of
  // area 2 across the second side gives 1.5.
  CheckedModel cm(BuildModel({{0, 0, 0}, {8, 0, 0}, {4, 0.75f, 0}, {4, -6, 0}, {8, 1, 0}},
                             {{ELEM_TRIA3, {1, 2, 3}}, {ELEM_TRIA3, {2, 1, 4}}, {ELEM_TRIA3, {3, 2, 5}}}));
  EXPECT_EQ(MaximumAreaRatio(cm.model->mesh_status, 1), 1.5f);
  EXPECT_EQ(CheckIllShaped(cm.model, 0), 0);
}

TEST(IllShaped, AreaRatioWithoutNeighbours) {
  CheckedModel cm(SingleElement(ELEM_TRIA3, {{0, 0, 0}, {10, 0, 0}, {5, 0.5f, 0}}));
  MeshStatus *ms = cm.model->mesh_status;
  EXPECT_EQ(MaximumAreaRatio(ms, 1), -FLT_MAX);
  EXPECT_EQ(CheckIllShaped(cm.model, 0), 1);
  EXPECT_EQ(MaximumAreaRatio(ms, 0), 1.0f);  // no such element
  EXPECT_EQ(MaximumAreaRatio(ms, 2), 1.0f);
  EXPECT_EQ(MaximumAreaRatio(nullptr, 1), 1.0f);
}

TEST(IllShaped, FifteenDegreeCornersCountAsSmall) {
  // Isosceles triangles on a base of 2 whose base corners sweep across 15
  // degrees, one float step of the height at a time (no neighbour to save
  // them, apex far below 165): a corner that computes to 15.0 or less is
  // small, so the triangle is ill-shaped; above 15.0 it passes.
  float height = 0.26794919f;  // tan 15 degrees
  for (int i = 0; i < 64; i++) height = std::nextafter(height, 0.0f);
  int below = 0, above = 0;
  for (int i = 0; i < 128; i++, height = std::nextafter(height, 1.0f)) {
    SCOPED_TRACE(height);
    CheckedModel cm(SingleElement(ELEM_TRIA3, {{0, 0, 0}, {2, 0, 0}, {1, height, 0}}));
    float angles[4];
    ASSERT_EQ(InteriorAngles(cm.model, 0, angles), 3);
    ASSERT_EQ(angles[0], angles[1]);
    const int small = angles[0] <= 15.0f ? 1 : 0;
    EXPECT_EQ(CheckIllShaped(cm.model, 0), small) << angles[0];
    (small ? below : above)++;
  }
  EXPECT_GT(below, 0);
  EXPECT_GT(above, 0);
}

TEST(IllShaped, Quadrilaterals) {
  struct Case {
    const char *name;
    Points xyz;
    int ill;
  };
  const Case cases[] = {
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0},
      {"nearly flat corner", {{0, 0, 0}, {1, 0, 0}, {2, 0.05f, 0}, {1, 1, 0}}, 1},
      {"reflex corner", {{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {0, 4, 0}}, 1},
      // A single sharp corner is not enough.
      {"kite with one 11-degree corner", {{0, 0, 0}, {10, -1, 0}, {12, 0, 0}, {10, 1, 0}}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CheckedModel cm(SingleElement(ELEM_QUAD4, c.xyz));
    EXPECT_EQ(CheckIllShaped(cm.model, 0), c.ill);
  }
}

TEST(AdjacencyAngle, FoldedAndFlatPairs) {
  struct Case {
    const char *name;
    std::array<float, 3> fourth;
    std::vector<int> second;
    float angle;
  };
  const Case cases[] = {
      {"flat", {0.5f, -1, 0}, {2, 1, 4}, 0.0f},
      {"flat, numbered against the first", {0.5f, -1, 0}, {1, 2, 4}, 0.0f},
      {"folded back", {0.5f, 1, 0.01f}, {2, 1, 4}, 179.42705f},
      {"right angle", {0.5f, 0, 1}, {2, 1, 4}, 90.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, c.fourth},
                          {{ELEM_TRIA3, {1, 2, 3}}, {ELEM_TRIA3, c.second}});
    int shared = -1;
    for (int e = 0; e < m->num_edges; e++)
      if (m->edges[e]->num_elems == 2) shared = e;
    ASSERT_GE(shared, 0);
    EXPECT_NEAR(AdjacencyAngle(m, shared), c.angle, 2e-3f);
    for (int e = 0; e < m->num_edges; e++)
      if (e != shared) {
        EXPECT_EQ(AdjacencyAngle(m, e), 0.0f);
      }
    DestroyModel(m);
  }
}

TEST(NodeTests, CoincidentNodesAlongTheSortedChain) {
  const float tol = 0.5f;
  // Node 1 is the probe. Node 2 lies far off in y but inside the x window, so
  // the walk has to pass it; node 5 lies just beyond the window.
  struct Case {
    const char *name;
    std::array<float, 3> other;
    int coincident;
  };
  const Case cases[] = {
      {"half tolerance in x, y and z", {1.25f, 2.25f, 3.25f}, 1},
      {"exactly the tolerance in x", {1.5f, 2, 3}, 1},
      {"exactly the tolerance below in x", {0.5f, 2, 3}, 1},
      {"exactly the tolerance in y and z", {1, 2.5f, 2.5f}, 1},
      {"beyond the tolerance in x", {1.5001f, 2, 3}, 0},
      {"beyond the tolerance in z", {1, 2, 3.5001f}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Model *m = BuildModel({{1, 2, 3}, {1.1f, 9, 3}, {0.9f, -9, 3}, c.other, {2.1f, 2, 3}, {-0.1f, 2, 3}}, {});
    ASSERT_EQ(SortNodesInModel(m), 1);
    EXPECT_EQ(IsCoincidentNode(m, 0, tol), c.coincident);
    EXPECT_EQ(IsCoincidentNode(m, 3, tol), c.coincident);
    EXPECT_EQ(IsCoincidentNode(m, 1, tol), 0);
    DestroyModel(m);
  }
}

TEST(NodeTests, FreeAndRepeatedNodes) {
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}},
                        {{ELEM_QUAD4, {1, 2, 3, 4}}, {ELEM_QUAD4, {1, 2, 2, 3}}});
  for (int n = 0; n < 4; n++) EXPECT_EQ(IsFreeNode(m, n), 0) << n;
  EXPECT_EQ(IsFreeNode(m, 4), 1);
  EXPECT_EQ(DuplicateNode(m, 0), 0);
  EXPECT_EQ(DuplicateNode(m, 1), 1);
  DestroyModel(m);
}

TEST(NodeTests, DuplicateElements) {
  // Elements 1 and 2 share three corners; element 3 shares only a side.
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {2, 0, 0}, {2, 1, 0}},
                        {{ELEM_QUAD4, {1, 2, 3, 4}}, {ELEM_QUAD4, {1, 2, 3, 5}}, {ELEM_QUAD4, {2, 6, 7, 3}}});
  EXPECT_EQ(DuplicateElement(m, 0), 2);
  EXPECT_EQ(DuplicateElement(m, 1), 1);
  EXPECT_EQ(DuplicateElement(m, 2), 0);
  DestroyModel(m);
  Model *grid = BuildGrid(2, 2);
  for (int e = 0; e < grid->num_elems; e++) EXPECT_EQ(DuplicateElement(grid, e), 0) << e;
  DestroyModel(grid);
}

TEST(QualityDeathTest, Preconditions) {
  Model *m = BuildGrid(1, 1);
  EXPECT_DEATH(ElementalArea(nullptr, 0), "Assertion failed: model,");
  EXPECT_DEATH(CharacteristicLength(nullptr), "Assertion failed: model,");
  EXPECT_DEATH(IsFreeNode(nullptr, 0), "Assertion failed: model,");
  EXPECT_DEATH(AdjacencyAngle(nullptr, 0), "Assertion failed: model,");
  const std::string elem = "elem_id >= 0 && elem_id < model->num_elems";
  EXPECT_DEATH(ElementalArea(m, 1), elem);
  EXPECT_DEATH(InteriorAngles(m, -1, nullptr), elem);
  EXPECT_DEATH(CheckIllShaped(m, 1), elem);
  EXPECT_DEATH(DuplicateNode(m, 1), elem);
  EXPECT_DEATH(DuplicateElement(m, 1), elem);
  EXPECT_DEATH(AspectRatio(m, 1, 0.0f), elem);
  EXPECT_DEATH(WarpageAngle(m, 1), elem);
  EXPECT_DEATH(PlanarJacobian(m, 1), elem);
  EXPECT_DEATH(AdjacencyAngle(m, m->num_edges), "edge_id >= 0 && edge_id < model->num_edges");
  EXPECT_DEATH(IsFreeNode(m, m->num_nodes), "node_id < model->num_nodes");
  DestroyModel(m);
}
