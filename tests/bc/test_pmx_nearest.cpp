#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "fixtures.h"
#include "model.h"
#include "pmx_projection.h"

namespace {

struct Sheet {
  int nx = 1, ny = 1;
  float dx = 1.0f, dy = 1.0f, x0 = 0.0f, y0 = 0.0f;
  float jitter = 0.0f;  // fraction of the spacing each node is moved by at random
  int loose = 0;        // nodes of no element, placed before the sheet's nodes
  bool seam = false;    // the middle column twice: the second copy starts a new sheet
};

// A quadrilateral sheet; loose nodes lie at random spots and on sheet nodes.
Model *BuildSheet(const Sheet &s, std::mt19937 &rng) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<std::array<float, 3>> xyz;
  std::vector<std::array<float, 3>> sheet;
  const int cols = s.nx + 1 + (s.seam ? 1 : 0);
  const int mid = s.nx / 2;
  for (int j = 0; j <= s.ny; ++j)
    for (int c = 0; c < cols; ++c) {
      const int i = s.seam && c > mid ? c - 1 : c;
      float x = s.x0 + i * s.dx, y = s.y0 + j * s.dy;
      if (s.jitter > 0.0f && !(s.seam && (c == mid || c == mid + 1))) {
        x += s.jitter * s.dx * unit(rng);
        y += s.jitter * s.dy * unit(rng);
      }
      sheet.push_back({x, y, 0.0f});
    }
  for (int k = 0; k < s.loose; ++k) {
    if (k % 2 == 0 && !sheet.empty())
      xyz.push_back(sheet[(k * 7919) % sheet.size()]);
    else
      xyz.push_back({s.x0 + s.nx * s.dx * (0.5f + unit(rng)), s.y0 + s.ny * s.dy * (0.5f + unit(rng)), 0.0f});
  }
  xyz.insert(xyz.end(), sheet.begin(), sheet.end());
  std::vector<FixtureElement> elems;
  for (int j = 0; j < s.ny; ++j)
    for (int c = 0; c + 1 < cols; ++c) {
      if (s.seam && c == mid) continue;  // the two copies of the middle column are not joined
      const int a = s.loose + j * cols + c + 1;
      elems.push_back({4, {a, a + 1, a + cols + 1, a + cols}});
    }
  return BuildModel(xyz, elems);
}

// Queries on every node, at the middles of the sheet's cells and sides (ties
// on a regular sheet), at random inside and around the box, and far away.
std::vector<std::array<float, 2>> Queries(const Model *m, const Sheet &s, std::mt19937 &rng) {
  std::vector<std::array<float, 2>> q;
  for (int i = 0; i < m->num_nodes; ++i) q.push_back({m->nodes[i]->coord[0][0], m->nodes[i]->coord[0][1]});
  for (int j = -1; j <= 2 * s.ny + 1; ++j)
    for (int i = -1; i <= 2 * s.nx + 1; ++i) q.push_back({s.x0 + 0.5f * i * s.dx, s.y0 + 0.5f * j * s.dy});
  const float w = s.nx * s.dx, h = s.ny * s.dy;
  std::uniform_real_distribution<float> around(-1.0f, 2.0f);
  for (int k = 0; k < 1000; ++k) q.push_back({s.x0 + w * around(rng), s.y0 + h * around(rng)});
  for (float far : {1.0e3f, -1.0e4f, 1.0e7f}) {
    q.push_back({far, s.y0});
    q.push_back({s.x0, far});
    q.push_back({far, -far});
  }
  return q;
}

void ExpectSameNearest(const Model *m, const NodeGrid *grid, const std::vector<std::array<float, 2>> &queries) {
  ASSERT_NE(grid, nullptr);
  int mismatches = 0;
  for (const auto &p : queries) {
    const Node *want = FindClosestNodeOnModel(m, p[0], p[1]);
    const Node *got = FindClosestNodeInGrid(grid, p[0], p[1]);
    if (got != want && ++mismatches <= 5) ADD_FAILURE() << "at " << p[0] << "," << p[1];
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(NodeGrid, SameNodeAsTheScan) {
  const Sheet sheets[] = {
      {20, 15, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, false},     // regular: ties everywhere
      {17, 23, 0.5f, 0.25f, -3.0f, 2.0f, 0.0f, 40, false},  // loose nodes on sheet nodes
      {12, 12, 0.1f, 0.1f, 0.3f, -0.7f, 0.0f, 0, true},     // a seam of coinciding nodes
      {30, 25, 0.7f, 1.3f, 5.0f, 5.0f, 0.45f, 60, false},   // randomized
      {24, 24, 0.05f, 0.05f, 0.0f, 0.0f, 0.3f, 0, true},
      {200, 1, 1.0f, 0.001f, 0.0f, 0.0f, 0.0f, 5, false},   // a thin strip
      {1, 1, 2.0f, 2.0f, 1.0f, 1.0f, 0.0f, 3, false},       // one element
  };
  std::mt19937 rng(2026);
  for (const Sheet &s : sheets) {
    SCOPED_TRACE(testing::Message() << s.nx << "x" << s.ny << " jitter " << s.jitter);
    Model *m = BuildSheet(s, rng);
    ASSERT_NE(m, nullptr);
    NodeGrid *grid = CreateNodeGrid(m);
    ExpectSameNearest(m, grid, Queries(m, s, rng));
    DestroyNodeGrid(grid);
    DestroyModel(m);
  }
}

TEST(NodeGrid, DegenerateBoxesAndQueries) {
  std::mt19937 rng(7);
  // All element nodes on one vertical line, then all at one point.
  Model *line = BuildModel({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, {{4, {1, 2, 3, 4}}});
  Model *point = BuildModel({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {{2, {1, 2, 3}}});
  Sheet box;
  box.nx = box.ny = 3;
  for (Model *m : {line, point}) {
    NodeGrid *grid = CreateNodeGrid(m);
    ExpectSameNearest(m, grid, Queries(m, box, rng));
    const float inf = INFINITY;
    EXPECT_EQ(FindClosestNodeInGrid(grid, NAN, 0.0f), nullptr);
    EXPECT_EQ(FindClosestNodeInGrid(grid, 0.0f, inf), nullptr);
    DestroyNodeGrid(grid);
    DestroyModel(m);
  }
  // Nodes of no element: an empty grid that finds nothing, as the scan.
  Model *cloud = BuildModel({{0, 0, 1}, {1, 0, 1}}, {});
  NodeGrid *grid = CreateNodeGrid(cloud);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(FindClosestNodeInGrid(grid, 0.0f, 0.0f), nullptr);
  DestroyNodeGrid(grid);
  DestroyModel(cloud);
  EXPECT_EQ(CreateNodeGrid(nullptr), nullptr);
  EXPECT_EQ(FindClosestNodeInGrid(nullptr, 0.0f, 0.0f), nullptr);
}

// Beyond the bound of the scan nothing is found, with or without the grid.
TEST(NodeGrid, FarNodesAreNotFound) {
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, {1, 2, 3}}});
  NodeGrid *grid = CreateNodeGrid(m);
  for (float x : {1.0e14f, 2.0e15f, -3.0e16f}) {
    EXPECT_EQ(FindClosestNodeInGrid(grid, x, 0.0f), FindClosestNodeOnModel(m, x, 0.0f)) << x;
    EXPECT_EQ(FindClosestNodeInGrid(grid, 0.0f, x), FindClosestNodeOnModel(m, 0.0f, x)) << x;
  }
  EXPECT_EQ(FindClosestNodeInGrid(grid, 2.0e15f, 0.0f), nullptr);
  DestroyNodeGrid(grid);
  DestroyModel(m);
}

TEST(NodeGrid, ProjectionOverTheGridMatchesThePlainOne) {
  GridShape tilt;
  tilt.z = -2.0f;
  tilt.tilt_x = 0.3f;
  tilt.tilt_y = 0.1f;
  PreparedModel binder(BuildGrid(12, 9, 0.5f, tilt));
  NodeGrid *grid = CreateNodeGrid(binder.model);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> around(-1.0f, 7.0f);
  for (int k = 0; k < 300; ++k) {
    const float p[3] = {around(rng), around(rng), 4.0f};
    float want = 7.0f, got = 7.0f;
    const int want_rc = GetProjectedZFromOneModelToAnother(binder.model, p, &want);
    EXPECT_EQ(GetProjectedZOverGrid(binder.model, grid, p, &got), want_rc) << p[0] << "," << p[1];
    EXPECT_EQ(got, want) << p[0] << "," << p[1];
  }
  // Without a grid the plain search is used.
  const float p[3] = {1.3f, 2.1f, 0.0f};
  float want = 0.0f, got = 0.0f;
  EXPECT_EQ(GetProjectedZOverGrid(binder.model, nullptr, p, &got), GetProjectedZFromOneModelToAnother(binder.model, p, &want));
  EXPECT_EQ(got, want);
  DestroyNodeGrid(grid);
}
