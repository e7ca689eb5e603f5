// Node order, free-edge loops, connectivity splits, bifurcation and regions.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "connectivity.h"
#include "fixtures.h"
#include "meshstatus.h"
#include "model.h"

using Points = std::vector<std::array<float, 3>>;
using Elems = std::vector<FixtureElement>;


namespace {

// Walks the forward links from first_sorted and checks, node by node, that the back link names the
// node just left; last_sorted must then be the final one. Ids are 1-based and 0 ends the chain.
std::vector<int> ChainFromFirst(const Model *m) {
  std::vector<int> ids;
  int prev = 0;
  // The size bound stops the walk after num_nodes + 1 entries if the links form a ring, so a
  // broken chain shows up as a wrong length in the caller instead of hanging the test.
  for (int id = m->first_sorted; id != 0 && (int)ids.size() <= m->num_nodes;
       id = m->nodes[id - 1]->sorted_next) {
    EXPECT_EQ(m->nodes[id - 1]->sorted_prev, prev) << id;
    ids.push_back(id);
    prev = id;
  }
  EXPECT_EQ(m->last_sorted, prev);
  return ids;
}

std::array<float, 3> Pos(const Model *m, int id) {
  const float *c = m->nodes[id - 1]->coord[0];
  return {c[0], c[1], c[2]};
}

TEST(NodeSort, ChainFollowsXThenYThenZ) {
  struct Case {
    const char *name;
    Points xyz;
    std::vector<int> order;  // empty: only the key order is checked
  };
  Points scattered;
  // The three axes repeat with periods 5, 4 and 3, so the 40 points are all distinct although
  // single values recur. Points 0 and 20 share x = 0 and y = 0 and differ only in z, 0 against 1,
  // so the last key has to decide.
  for (int i = 0; i < 40; i++)  // repeated values on every axis
    scattered.push_back({float((i * 7) % 5), float((i * 3) % 4), float((i * 11) % 3)});
  const std::vector<Case> cases = {
      {"x before y before z", {{1, 0, 0}, {0, 5, 0}, {0, 1, 2}, {0, 1, 1}}, {4, 3, 2, 1}},
      {"two nodes", {{2, 0, 0}, {1, 0, 0}}, {2, 1}},
      {"ties", {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0.5f, 0, 0}, {1, 1, 1}}, {}},
      {"scattered", scattered, {}},
  };
  for (const Case &c : cases) {
    Model *m = BuildModel(c.xyz, {});
    ASSERT_EQ(SortNodesInModel(m), 1) << c.name;
    const std::vector<int> chain = ChainFromFirst(m);
    ASSERT_EQ(chain.size(), c.xyz.size()) << c.name;
    if (!c.order.empty()) {
      EXPECT_EQ(chain, c.order) << c.name;
    }
    // Coordinates are compared instead of ids because the order among nodes at the same place is
    // left open, as for nodes 1 and 3 of "ties". std::array compares element by element, which is
    // exactly the x, y, z order wanted.
    std::vector<std::array<float, 3>> keys, sorted = c.xyz;
    for (int id : chain) keys.push_back(Pos(m, id));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted) << c.name;  // equal keys end up side by side
    DestroyModel(m);
  }
}

TEST(NodeSort, FewerThanTwoNodesGiveATrivialChain) {
  Model *none = BuildModel({}, {});
  // Stale ends are planted first, so the zeros below can only come from the sort resetting them.
  none->first_sorted = none->last_sorted = 3;
  EXPECT_EQ(SortNodesInModel(none), 1);
  EXPECT_EQ(none->first_sorted, 0);
  EXPECT_EQ(none->last_sorted, 0);
  DestroyModel(none);

  Model *one = BuildModel({{1, 2, 3}}, {});
  // With a single node there is no neighbour, so both planted links have to go back to 0 while
  // both chain ends name node 1.
  one->nodes[0]->sorted_next = one->nodes[0]->sorted_prev = 7;
  EXPECT_EQ(SortNodesInModel(one), 1);
  EXPECT_EQ(one->first_sorted, 1);
  EXPECT_EQ(one->last_sorted, 1);
  EXPECT_EQ(one->nodes[0]->sorted_next, 0);
  EXPECT_EQ(one->nodes[0]->sorted_prev, 0);
  DestroyModel(one);

  EXPECT_EQ(SortNodesInModel(nullptr), 0);
}

TEST(NodeSort, InsertPutsAMovedNodeInPlace) {
  CheckedModel s(BuildModel({{1, 0, 0}, {0, 5, 0}, {0, 1, 2}, {0, 1, 1}}, {}));
  ASSERT_EQ(SortNodesInModel(s.model), 1);
  struct Move {
    int id;
    std::array<float, 3> to;
    std::vector<int> chain;
  };
  // The moves build on each other, starting from the chain 4, 3, 2, 1. The second one, for
  // example, puts node 2 at z = 1.5 between node 4 (z = 1) and node 3 (z = 2), which share its x
  // and y.
  const Move moves[] = {
      {1, {-1, 0, 0}, {1, 4, 3, 2}},   // new first
      {2, {0, 1, 1.5f}, {1, 4, 2, 3}},  // from last into the middle
      {1, {9, 9, 9}, {4, 2, 3, 1}},    // from first to last
      {3, {0, 1, 1}, {4, 3, 2, 1}},    // equal key: after its twin
  };
  for (const Move &mv : moves) {
    // The coordinates change before the call: SortInsertNode gets only the id and has to find the
    // new place from the position stored in the node.
    for (int k = 0; k < 3; k++) s.model->nodes[mv.id - 1]->coord[0][k] = mv.to[k];
    SortInsertNode(s.ms, mv.id);
    EXPECT_EQ(ChainFromFirst(s.model), mv.chain) << mv.id;
  }
}

// Judges an edge by its midpoint, on a plate that spans 0 to 4 both ways. An edge from (0, 1) to
// (1, 1) touches the rim with one end, but its midpoint (0.5, 1) is inside, so it does not count.
bool OnPlateRim(const Model *m, const Edge *e) {
  const std::array<float, 3> a = Pos(m, e->low), b = Pos(m, e->high);
  const float x = 0.5f * (a[0] + b[0]), y = 0.5f * (a[1] + b[1]);
  return x == 0.0f || x == 4.0f || y == 0.0f || y == 4.0f;
}

// Collects the edges whose entry has bit 7 set, the connectivity split check. They are returned as
// node pairs, so the result can be compared with EdgesWhere without knowing how the edges were
// numbered.
std::set<std::pair<int, int>> SplitEdges(const CheckedModel &s) {
  std::set<std::pair<int, int>> out;
  for (const CheckListLink *l = s.ms->check->edge_failures; l; l = l->next)
    if (l->checks & (1u << 7)) {
      const Edge *e = s.model->edges[l->id - 1];
      out.insert({e->low, e->high});
    }
  return out;
}

std::set<std::pair<int, int>> EdgesWhere(const Model *m, const std::function<bool(const Edge *)> &pick) {
  std::set<std::pair<int, int>> out;
  for (int i = 0; i < m->num_edges; i++)
    if (pick(m->edges[i])) out.insert({m->edges[i]->low, m->edges[i]->high});
  return out;
}

TEST(FreeEdgeLoops, OuterBoundaryIsLoopTwoWhateverTheEdgeOrder) {
  for (bool hole_first : {false, true}) {
    CheckedModel s(PlateWithHole(hole_first, 0));
    const Edge *first = s.model->edges[0];
    // These two assertions make sure the fixture really starts with a free edge on the side asked
    // for. Without them both passes could run on the same edge order and prove nothing about its
    // influence.
    ASSERT_EQ(first->num_elems, 1);
    ASSERT_EQ(OnPlateRim(s.model, first), !hole_first);
    // Loop numbers start at 2, so even one loop per edge would need no index above num_edges + 1.
    std::vector<int> counts(s.model->num_edges + 2, 0);
    OrganizeFreeEdgesInLines(s.model, counts.data());
    for (int i = 0; i < s.model->num_edges; i++) {
      const Edge *e = s.model->edges[i];
      // Edges with two elements belong to no loop and keep 0; the rim must be 2 and the hole 3 in
      // both passes, even when the hole's edges come first.
      const int want = e->num_elems != 1 ? 0 : OnPlateRim(s.model, e) ? 2 : 3;
      EXPECT_EQ(e->loop, want) << "edge " << i + 1 << " hole_first " << hole_first;
    }
    EXPECT_EQ(counts[2], 16);
    EXPECT_EQ(counts[3], 8);
  }
}

// A 3 x 3 plate of unit cells without its middle one, the hole's sides
// split in four by triangle fans: the hole's loop has 16 nodes on a length
// of 4, the rim 12 on 12. The outer boundary is the rim, as the loop
// numbering and the full check's own numbering leave it; before any
// numbering there is none.
TEST(FreeEdgeLoops, OuterBoundaryIsTheLongestLoopNotTheOneWithMostNodes) {
  Points xyz;
  // Grid ids run row by row as 4 * j + i + 1, which makes 6, 7, 11 and 10 the corners of the hole.
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) xyz.push_back({float(i), float(j), 0.0f});
  // The quarter points are numbered on round the hole, which is why the last two sides use 2 - t.
  // Together with the four corners they give 16 nodes, and 16 edges of 0.25 make the length of 4.
  const float q[3] = {0.25f, 0.5f, 0.75f};
  for (float t : q) xyz.push_back({1.0f + t, 1.0f, 0.0f});  // 17-19
  for (float t : q) xyz.push_back({2.0f, 1.0f + t, 0.0f});  // 20-22
  for (float t : q) xyz.push_back({2.0f - t, 2.0f, 0.0f});  // 23-25
  for (float t : q) xyz.push_back({1.0f, 2.0f - t, 0.0f});  // 26-28
  const Elems elems = {
      {ELEM_QUAD4, {1, 2, 6, 5}},   {ELEM_QUAD4, {3, 4, 8, 7}},   {ELEM_QUAD4, {11, 12, 16, 15}},
      {ELEM_QUAD4, {9, 10, 14, 13}}, {ELEM_TRIA3, {2, 3, 18}},     {ELEM_TRIA3, {3, 19, 18}},
      {ELEM_TRIA3, {3, 7, 19}},      {ELEM_TRIA3, {2, 18, 17}},     {ELEM_TRIA3, {2, 17, 6}},
      {ELEM_TRIA3, {8, 12, 21}},     {ELEM_TRIA3, {12, 22, 21}},    {ELEM_TRIA3, {12, 11, 22}},
      {ELEM_TRIA3, {8, 21, 20}},     {ELEM_TRIA3, {8, 20, 7}},      {ELEM_TRIA3, {15, 14, 24}},
      {ELEM_TRIA3, {14, 25, 24}},    {ELEM_TRIA3, {14, 10, 25}},    {ELEM_TRIA3, {15, 24, 23}},
      {ELEM_TRIA3, {15, 23, 11}},    {ELEM_TRIA3, {9, 5, 27}},      {ELEM_TRIA3, {5, 28, 27}},
      {ELEM_TRIA3, {5, 6, 28}},      {ELEM_TRIA3, {9, 27, 26}},     {ELEM_TRIA3, {9, 26, 10}}};
  CheckedModel s(BuildModel(xyz, elems));
  ASSERT_NE(s.model, nullptr);
  // The vectors are compared as they are, so the boundary nodes must also come back in ascending
  // order and without repeats, not in the order of a walk round the rim.
  const std::vector<int> rim = {1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15, 16};
  EXPECT_TRUE(OuterBoundaryNodes(s.model).empty());
  std::vector<int> counts(s.model->num_edges + 2, 0);
  OrganizeFreeEdgesInLines(s.model, counts.data());
  EXPECT_EQ(counts[2], 12);
  EXPECT_EQ(counts[3], 16);
  EXPECT_EQ(OuterBoundaryNodes(s.model), rim);
  // The counts array is optional; leaving it out must not change the numbering.
  OrganizeFreeEdgesInLines(s.model, nullptr);
  EXPECT_EQ(OuterBoundaryNodes(s.model), rim);
  PreProcessConnectivity(s.model);
  EXPECT_EQ(OuterBoundaryNodes(s.model), rim);
}

TEST(FreeEdgeLoops, ClosedSurfaceHasNoLoops) {
  const Points cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const Elems faces = {{ELEM_QUAD4, {1, 4, 3, 2}}, {ELEM_QUAD4, {5, 6, 7, 8}}, {ELEM_QUAD4, {1, 2, 6, 5}},
                       {ELEM_QUAD4, {2, 3, 7, 6}}, {ELEM_QUAD4, {3, 4, 8, 7}}, {ELEM_QUAD4, {4, 1, 5, 8}}};
  CheckedModel s(BuildModel(cube, faces));
  ASSERT_EQ(s.model->num_edges, 12);
  // A stale loop number on all twelve edges shows that the numbering clears edges which are not
  // free, and does not just skip them.
  for (int i = 0; i < s.model->num_edges; i++) s.model->edges[i]->loop = 5;
  PreProcessConnectivity(s.model);
  for (int i = 0; i < s.model->num_edges; i++) EXPECT_EQ(s.model->edges[i]->loop, 0);
  EXPECT_EQ(s.ms->check->edge_failures, nullptr);
  // No edge at node 1 is free, so there is no corner to measure. The 361 returned lies above any
  // real angle and so can never pass for a sharp one.
  EXPECT_EQ(ComputeFreeEdgeAngle(s.model, 1, 2), 361.0f);
}

TEST(ConnectivitySplits, ReportsSharpCornersAndSmallHoles) {
  struct Case {
    const char *name;
    std::function<Model *()> build;
    std::function<bool(const Model *, const Edge *)> fails;
  };
  // The cases separate three outcomes: a hole of 3 or 4 edges fails whole, a hole of 7 or more
  // fails whole only if it has a sharp corner, and the outer loop fails just at the edges that
  // meet in the sharp corner.
  const std::vector<Case> cases = {
      {"hole of 8 edges, right corners", [] { return PlateWithHole(false, 0); },
       [](const Model *, const Edge *) { return false; }},
      {"hole of 8 edges, hole edges first", [] { return PlateWithHole(true, 0); },
       [](const Model *, const Edge *) { return false; }},
      {"hole of 4 edges",
       [] {
         Model *m = BuildGrid(3, 3);
         // Drop the middle element by rebuilding without it.
         Points xyz;
         // Nodes are copied in id order, so the connectivity taken from the old elements stays
         // valid in the rebuilt model.
         for (int i = 0; i < m->num_nodes; i++) xyz.push_back(Pos(m, i + 1));
         Elems elems;
         // Index 4 is the middle of the nine elements, counted from 0. Everything needed has to be
         // copied out before the old model is destroyed below.
         for (int e = 0; e < m->num_elems; e++)
           if (e != 4) {
             const Element *el = m->elements[e];
             elems.push_back({ELEM_QUAD4, {el->conn[0], el->conn[1], el->conn[2], el->conn[3]}});
           }
         DestroyModel(m);
         return BuildModel(xyz, elems);
       },
       [](const Model *m, const Edge *e) {
         // The sides of the hole have midpoints such as (1.5, 1), strictly inside the 3 x 3 grid,
         // while those of the outer edges lie on 0 or 3.
         const std::array<float, 3> a = Pos(m, e->low), b = Pos(m, e->high);
         const float x = 0.5f * (a[0] + b[0]), y = 0.5f * (a[1] + b[1]);
         return e->num_elems == 1 && x > 0 && x < 3 && y > 0 && y < 3;
       }},
      {"hole of 7 edges, blunt corners", [] { return PlateWithHole(false, 2); },
       [](const Model *, const Edge *) { return false; }},
      {"hole of 9 edges with 45-degree corners", [] { return PlateWithHole(false, 1); },
       [](const Model *m, const Edge *e) { return e->num_elems == 1 && !OnPlateRim(m, e); }},
      {"triangular hole",
       [] {
         // Nodes 4 to 6 are the corners of the hole. Since low is the smaller id, low >= 4 in the
         // predicate picks edges with both ends on the hole.
         return BuildModel({{0, 0, 0}, {6, 0, 0}, {3, 6, 0}, {2, 1, 0}, {4, 1, 0}, {3, 3, 0}},
                           {{ELEM_TRIA3, {1, 2, 5}}, {ELEM_TRIA3, {1, 5, 4}}, {ELEM_TRIA3, {2, 3, 6}},
                            {ELEM_TRIA3, {2, 6, 5}}, {ELEM_TRIA3, {3, 1, 4}}, {ELEM_TRIA3, {3, 4, 6}}});
       },
       [](const Model *, const Edge *e) { return e->num_elems == 1 && e->low >= 4; }},
      {"45-degree outer corner",
       [] { return BuildModel({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}); },
       [](const Model *, const Edge *e) { return e->low == 2 || e->high == 2; }},
  };
  for (const Case &c : cases) {
    CheckedModel s(c.build());
    PreProcessConnectivity(s.model);
    const Model *m = s.model;
    EXPECT_EQ(SplitEdges(s), EdgesWhere(m, [&](const Edge *e) { return c.fails(m, e); })) << c.name;
    // The entries must carry bit 7 and nothing else, because only the connectivity pass was run
    // here.
    for (const CheckListLink *l = s.ms->check->edge_failures; l; l = l->next)
      EXPECT_EQ(l->checks, 1u << 7) << c.name;
    // The set would hide an edge reported twice, for instance once for each sharp end; comparing
    // the counter with its size brings that out.
    EXPECT_EQ(s.ms->check->counters[7], (int)SplitEdges(s).size()) << c.name;
  }
}

TEST(FreeEdgeLoops, CornerAngleOfABoundaryNode) {
  CheckedModel s(BuildModel({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}));
  // The first node is the corner and the second the other end of one free edge there. At node 2
  // the directions to (0, 0) and (1, 1) enclose 45 degrees, whereas at node 1 it would be 90.
  EXPECT_NEAR(ComputeFreeEdgeAngle(s.model, 2, 1), 45.0f, 1e-4f);
  EXPECT_NEAR(ComputeFreeEdgeAngle(s.model, 3, 2), 135.0f, 1e-4f);
  // Here the middle argument is the corner: at node 4 the angle is 90 degrees, at nodes 1 and 3 it
  // would be 45.
  EXPECT_NEAR(AngleBetween3Nodes(s.model, 1, 4, 3), 90.0f, 1e-4f);
}

TEST(Bifurcation, EdgeOfThreeElementsFails) {
  CheckedModel s(BuildModel({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {0, 1, 1}, {0, 0, 1}},
                      {{ELEM_QUAD4, {1, 3, 4, 2}}, {ELEM_QUAD4, {2, 5, 6, 1}}, {ELEM_QUAD4, {1, 2, 7, 8}}}));
  // Counting the matches proves that the edge 1-2 exists exactly once; otherwise the loop could
  // pass without ever expecting a failure.
  int shared = 0;
  for (int i = 0; i < s.model->num_edges; i++) {
    const Edge *e = s.model->edges[i];
    const bool is_shared = e->low == 1 && e->high == 2;
    shared += is_shared;
    EXPECT_EQ(CheckBifurcation(s.model, i), is_shared ? 1 : 0) << i;
  }
  EXPECT_EQ(shared, 1);
  // The argument is a 0-based position, so num_edges is the first one past the end. Positions out
  // of range give 0.
  EXPECT_EQ(CheckBifurcation(s.model, s.model->num_edges), 0);
  EXPECT_EQ(CheckBifurcation(s.model, -1), 0);
}

// Unit quadrilaterals in a row along x from x0, appended to the model lists.
void AddStrip(Points &xyz, Elems &elems, float x0, int n) {
  // The number of nodes already there is the offset for this strip's ids, so strips added one
  // after another never share a node.
  const int base = (int)xyz.size();
  for (int i = 0; i <= n; i++) {
    xyz.push_back({x0 + i, 0, 0});
    xyz.push_back({x0 + i, 1, 0});
  }
  for (int i = 0; i < n; i++) {
    // Nodes come in pairs, lower then upper, so a is the lower left corner. For base 0 the first
    // element is 1, 3, 4, 2 and the next 3, 5, 6, 4, both counter-clockwise and sharing the side
    // 3-4.
    const int a = base + 2 * i + 1;
    elems.push_back({ELEM_QUAD4, {a, a + 2, a + 3, a + 1}});
  }
}

TEST(FreeEdgeLoops, EqualLoopsLeaveTheFirstFoundAsLoopTwo) {
  Points xyz;
  Elems elems;
  AddStrip(xyz, elems, 0, 1);
  AddStrip(xyz, elems, 5, 1);
  CheckedModel s(BuildModel(xyz, elems));
  std::vector<int> counts(s.model->num_edges + 2, 0);
  OrganizeFreeEdgesInLines(s.model, counts.data());
  for (int i = 0; i < s.model->num_edges; i++) {
    const Edge *e = s.model->edges[i];
    // Both squares have a boundary of length 4. The first owns nodes 1 to 4, so the low node tells
    // which square an edge belongs to.
    EXPECT_EQ(e->loop, e->low <= 4 ? 2 : 3) << "edge " << i + 1;
  }
  EXPECT_EQ(counts[2], 4);
  EXPECT_EQ(counts[3], 4);
}

TEST(MeshRegions, LargestPatchBecomesRegionOne) {
  struct Case {
    const char *name;
    std::vector<int> strips;  // element count of each patch, in element order
    std::vector<int> regions;
  };
  // The largest patch and the first one trade numbers, and the rest keep theirs: with sizes 1, 3,
  // 2 the regions are 2, 1, 3. They are not ranked by size, or the last patch would be region 2.
  const Case cases[] = {
      {"one patch", {4}, {1, 1, 1, 1}},
      {"small patch first", {1, 3}, {2, 1, 1, 1}},
      {"three patches", {1, 3, 2}, {2, 1, 1, 1, 3, 3}},
      {"tie goes to the first", {2, 2}, {1, 1, 2, 2}},
  };
  for (const Case &c : cases) {
    Points xyz;
    Elems elems;
    float x = 0;
    for (int n : c.strips) {
      AddStrip(xyz, elems, x, n);
      // A strip of n cells is n long, so this leaves a gap of 5 before the next patch.
      x += n + 5;
    }
    CheckedModel s(BuildModel(xyz, elems));
    ASSERT_EQ(PreProcessMultiMesh(s.model), 1);
    for (int e = 0; e < s.model->num_elems; e++) {
      EXPECT_EQ(s.model->elements[e]->region, c.regions[e]) << c.name << " element " << e + 1;
      EXPECT_EQ(CheckMultipleMeshes(s.model, e), c.regions[e] != 1 ? 1 : 0) << c.name;
    }
  }
}

TEST(NodeSortDeathTest, InsertChecksTheNodeId) {
  CheckedModel s(BuildGrid(1, 1));
  // A 1 x 1 grid has four nodes, which makes 5 the first id out of range. The death assertions run
  // the call in a child process, so the model here stays usable for the second one.
  EXPECT_DEATH(SortInsertNode(s.ms, 5), "node_id >= 1 && node_id <= model->num_nodes");
  EXPECT_DEATH(SortInsertNode(nullptr, 1), "ms != NULL");
}

}  // namespace
