// Quadrilaterals with a repeated corner (a b c c): the collapsed side is no
// edge, so loops, regions and orientation see the triangle they are.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "connectivity.h"
#include "fixtures.h"
#include "fullcheck.h"
#include "meshstatus.h"
#include "model.h"
#include "normals.h"

namespace {

// A 2 x 2 plate of unit squares, each cut into two triangles along its
// diagonal: as CTRIA3 or as quadrilaterals a b c c.
Model *CutPlate(bool as_quads) {
  std::vector<std::array<float, 3>> xyz;
  for (int j = 0; j <= 2; j++)
    for (int i = 0; i <= 2; i++) xyz.push_back({float(i), float(j), 0.0f});
  std::vector<FixtureElement> elems;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++) {
      const int a = 3 * j + i + 1, b = a + 1, c = a + 4, d = a + 3;
      if (as_quads) {
        elems.push_back({ELEM_QUAD4, {a, b, c, c}});
        elems.push_back({ELEM_QUAD4, {a, c, d, d}});
      } else {
        elems.push_back({ELEM_TRIA3, {a, b, c}});
        elems.push_back({ELEM_TRIA3, {a, c, d}});
      }
    }
  return BuildModel(xyz, elems);
}

struct Topology {
  int edges, free_edges, outer, max_loop, regions;
  bool low_below_high;
};

Topology Measure(Model *m) {
  OrganizeFreeEdgesInLines(m, nullptr);
  PreProcessMultiMesh(m);
  Topology t{m->num_edges, 0, 0, 0, 0, true};
  for (int i = 0; i < m->num_edges; i++) {
    const Edge *e = m->edges[i];
    if (e->num_elems == 1) t.free_edges++;
    if (e->loop == 2) t.outer++;
    if (e->loop > t.max_loop) t.max_loop = e->loop;
    if (e->low >= e->high) t.low_below_high = false;
  }
  for (int i = 0; i < m->num_elems; i++)
    if (m->elements[i]->region > t.regions) t.regions = m->elements[i]->region;
  return t;
}

TEST(CollapsedSide, QuadsWithARepeatedCornerHaveTheTopologyOfTheirTriangles) {
  CheckedModel tri(CutPlate(false));
  CheckedModel quad(CutPlate(true));
  const Topology a = Measure(tri.model), b = Measure(quad.model);
  EXPECT_EQ(b.edges, a.edges);
  EXPECT_EQ(b.free_edges, 8);
  EXPECT_EQ(b.outer, 8);
  EXPECT_EQ(b.max_loop, 2);  // the outer loop only
  EXPECT_EQ(b.regions, 1);
  EXPECT_TRUE(b.low_below_high);
  for (int i = 0; i < quad.model->num_elems; i++) EXPECT_EQ(quad.model->elements[i]->edges[2], 0) << i;
  FullMeshCheck(quad.ms);
  EXPECT_EQ(quad.ms->check->counters[0], 8);  // "Repeated Node"
  EXPECT_EQ(quad.ms->check->counters[7], 0);
  EXPECT_EQ(quad.ms->check->counters[18], 0);
}

// Elements 1 (a b c c) and 3 (wrongly numbered, also collapsed at c) touch
// only at c; element 2, a correctly numbered triangle, shares a real side
// with element 3. Element 2 is the lowest of its region, so element 3 turns.
TEST(CollapsedSide, OrientationPassesThroughRealSidesOnly) {
  const std::vector<std::array<float, 3>> xyz = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                                 {2, 1, 0}, {2, 2, 0}, {3, 1, 0}};
  Model *m = BuildModel(xyz, {{ELEM_QUAD4, {1, 2, 3, 3}}, {ELEM_TRIA3, {4, 6, 5}}, {ELEM_QUAD4, {5, 4, 3, 3}}});
  const Element *two = m->elements[1];
  const Element *three = m->elements[2];
  EXPECT_EQ(IsCorrectDirection(two, three, m->edges[three->edges[0] - 1]), 0);
  CheckAndFlip(m);
  EXPECT_EQ(std::vector<int>(two->conn, two->conn + 3), (std::vector<int>{4, 6, 5}));
  EXPECT_EQ(std::vector<int>(three->conn, three->conn + 4), (std::vector<int>{5, 3, 3, 4}));
  for (int i = 0; i < 3; i++) EXPECT_GT(m->elements[i]->normal[2], 0.0f) << i;
  PreProcessMultiMesh(m);
  EXPECT_NE(m->elements[0]->region, m->elements[2]->region);
  DestroyModel(m);
}

}  // namespace
