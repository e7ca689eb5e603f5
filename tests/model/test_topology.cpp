/*
 * Builds small models with known geometry and checks the topology derived from them: edges with
 * their end nodes, mid-side node and elements, the lists kept by nodes, and element normals and
 * centres. Nodes, elements and edges are named by 1-based ids while their arrays start at 0, so a
 * lookup subtracts one. The builders return models whose edges are already formed, and calling
 * EdgeFormation again exercises it on an existing table. A model belongs to its test, which
 * releases it with DestroyModel.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "fixtures.h"
#include "model.h"
#include "topology.h"

namespace {

std::vector<int> Ids(const int *a, int n) { return std::vector<int>(a, a + n); }

}  // namespace

TEST(Topology, TwoQuadsShareOneEdge) {
  Model *m = BuildGrid(2, 1);
  // Two rows of two horizontal edges plus three vertical ones make 7. Only 2-5, between the quads,
  // has two elements; the other six form the outline.
  ASSERT_EQ(m->num_edges, 7);
  int shared = 0, free_edges = 0;
  for (int i = 0; i < m->num_edges; ++i) {
    const Edge *e = m->edges[i];
    EXPECT_LT(e->low, e->high);
    // -1 marks a linear edge, which has no mid-side node.
    EXPECT_EQ(e->mid, -1);
    if (e->num_elems == 2) {
      ++shared;
      EXPECT_EQ(Ids(e->elems, 2), (std::vector<int>{1, 2}));
      EXPECT_EQ(e->low, 2);
      EXPECT_EQ(e->high, 5);
    } else {
      ++free_edges;
      EXPECT_EQ(e->num_elems, 1);
    }
  }
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(free_edges, 6);
  // Node 2 (bottom middle) touches both elements and three edges.
  EXPECT_EQ(Ids(m->nodes[1]->elems, m->nodes[1]->num_elems), (std::vector<int>{1, 2}));
  EXPECT_EQ(m->nodes[1]->num_edges, 3);
  EXPECT_EQ(m->elements[0]->sides, 4);
  EXPECT_FLOAT_EQ(m->longest_edge, 1.0f);
  EXPECT_FLOAT_EQ(m->shortest_edge, 1.0f);
  EXPECT_FLOAT_EQ(m->elements[1]->center[0], 1.5f);
  EXPECT_FLOAT_EQ(m->elements[0]->normal[2], 1.0f);
  EXPECT_EQ(m->topology_built, 1);
  DestroyModel(m);
}

TEST(Topology, NineNodeQuad) {
  // Nodes in connectivity order: corner, mid, corner, ... then the centre,
  // which is raised so the centre rule is visible. Corner 5 is raised too:
  // the normal must come from the diagonals 1-5 and 3-7.
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 1}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, {1, 1, 0.5f}},
                        {{ELEM_QUAD9, {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
  ASSERT_EQ(m->num_edges, 4);
  const int mids[4] = {2, 4, 6, 8};
  // Slot i of the element's edge list must hold the side from corner i to the next one, so the
  // mid-side nodes come out in connectivity order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m->edges[m->elements[0]->edges[i] - 1]->mid, mids[i]);
  EXPECT_EQ(m->nodes[1]->num_edges, 1);  // a mid-side node lists its edge
  // The centre is node 9 itself: the mean height of all nine nodes would be 1.5 / 9, about 0.167.
  EXPECT_FLOAT_EQ(m->elements[0]->center[2], 0.5f);
  // (2, 2, 1) x (-2, 2, 0) = (-2, -2, 8), normalised.
  const float *n = m->elements[0]->normal;
  // The cross product has length sqrt(4 + 4 + 64) = 8.485, giving -2 / 8.485 = -0.2357 and 8 /
  // 8.485 = 0.9428.
  EXPECT_NEAR(n[0], -0.2357023f, 1e-6);
  EXPECT_NEAR(n[1], -0.2357023f, 1e-6);
  EXPECT_NEAR(n[2], 0.9428090f, 1e-6);
  DestroyModel(m);
}

TEST(Topology, SixNodeTriangleNormalUsesCorners) {
  // The first mid-side node is raised; the corners lie in z = 0.
  Model *m = BuildModel({{0, 0, 0}, {0.5f, 0, 0.4f}, {1, 0, 0}, {0.5f, 0.5f, 0}, {0, 1, 0}, {0, 0.5f, 0}},
                        {{ELEM_TRIA6, {1, 2, 3, 4, 5, 6}}});
  EXPECT_EQ(m->num_edges, 3);
  const float *n = m->elements[0]->normal;
  EXPECT_NEAR(n[0], 0.0f, 1e-7);
  EXPECT_NEAR(n[1], 0.0f, 1e-7);
  // Corners 1, 3 and 5 give (1, 0, 0) x (0, 1, 0) = (0, 0, 1); using raised node 2 would tilt the
  // result.
  EXPECT_FLOAT_EQ(n[2], 1.0f);
  EXPECT_NEAR(m->elements[0]->center[2], 0.4f / 6, 1e-7);  // mean of all six nodes
  DestroyModel(m);
}

TEST(Topology, QuadraticDoesNotReuseLinearEdge) {
  // A 4-node quad and a 6-node triangle on the same corners 2-3.
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5f, 0}, {1.5f, 0.25f, 0}, {1.5f, 0.75f, 0},
                         {1, 0.5f, 0}},
                        {{ELEM_QUAD4, {1, 2, 3, 4}}, {ELEM_TRIA6, {2, 6, 5, 7, 3, 8}}});
  int on_2_3 = 0;
  for (int i = 0; i < m->num_edges; ++i)
    if (m->edges[i]->low == 2 && m->edges[i]->high == 3) ++on_2_3;
  // The quad's edge has no mid-side node and the triangle's has node 8, so equal end nodes alone
  // must not merge them.
  EXPECT_EQ(on_2_3, 2);
  DestroyModel(m);
}

TEST(Topology, BadConnectivityEntriesBecomeNodeOne) {
  // With three nodes, 0 is below the valid ids and 7 above them, so the connectivity turns into 1,
  // 2, 1.
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{ELEM_TRIA3, {0, 2, 7}}});
  EXPECT_EQ(m->elements[0]->conn[0], 1);
  EXPECT_EQ(m->elements[0]->conn[2], 1);
  EXPECT_EQ(m->nodes[0]->num_elems, 1);  // duplicates stripped
  DestroyModel(m);
}

TEST(Topology, EntriesOfAModelWithoutNodesAreNotUsed) {
  Model *m = BuildModel({{0, 0, 0}}, {{ELEM_TRIA3, {1, 1, 1}}});
  DestroyNodes(m->nodes, m->num_nodes);  // the array stays, without nodes
  // The connectivity still names node 1, so the count is what tells the calls below that no node
  // may be followed.
  m->num_nodes = 0;
  EXPECT_EQ(EdgeFormation(m), 1);
  EXPECT_EQ(m->num_edges, 0);
  ElementNormalFormation(m);
  ElementCenterPosition(m);
  EXPECT_EQ(m->elements[0]->center[0], 0.0f);
  DestroyModel(m);
}

TEST(Topology, ModelWithoutElements) {
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}}, {});
  EXPECT_EQ(m->num_edges, 0);
  // With no edge to measure, both extremes keep the start values of their search, leaving longest
  // below shortest.
  EXPECT_EQ(m->longest_edge, -FLT_MAX);
  EXPECT_EQ(m->shortest_edge, FLT_MAX);
  DestroyModel(m);
}

TEST(Topology, RebuildingGivesTheSameTable) {
  Model *m = BuildGrid(3, 2);
  std::vector<std::vector<int>> before;
  for (int i = 0; i < m->num_edges; ++i) before.push_back({m->edges[i]->low, m->edges[i]->high, m->edges[i]->num_elems});
  std::vector<int> node_lists;
  // Packs both counts into one number: an inner node with four edges and four elements gives 404.
  for (int i = 0; i < m->num_nodes; ++i) node_lists.push_back(m->nodes[i]->num_edges * 100 + m->nodes[i]->num_elems);
  ASSERT_EQ(EdgeFormation(m), 1);
  ASSERT_EQ(static_cast<int>(before.size()), m->num_edges);
  for (int i = 0; i < m->num_edges; ++i)
    EXPECT_EQ(before[i], (std::vector<int>{m->edges[i]->low, m->edges[i]->high, m->edges[i]->num_elems}));
  for (int i = 0; i < m->num_nodes; ++i) EXPECT_EQ(node_lists[i], m->nodes[i]->num_edges * 100 + m->nodes[i]->num_elems);
  DestroyModel(m);
}

TEST(Topology, StripZerosAndDuplicates) {
  int ids[] = {0, 4, 2, 4, 0, 7, 2, 9};
  int n = 8;
  StripZerosAndDuplicates(ids, &n);
  // First occurrences keep their order and n shrinks from 8 to 4; the entries beyond n are not
  // examined.
  EXPECT_EQ(Ids(ids, n), (std::vector<int>{4, 2, 7, 9}));
}

TEST(Topology, EdgeMaterialSums) {
  Model *m = BuildGrid(2, 1);
  m->elements[1]->material = 3;
  // The return value matches the edge count. The shared edge must sum both materials, an outline
  // edge just its single element's.
  EXPECT_EQ(UpdateEdgeMatProp(m), 7);
  for (int i = 0; i < m->num_edges; ++i) {
    const Edge *e = m->edges[i];
    int expect = 0;
    for (int j = 0; j < e->num_elems; ++j) expect += m->elements[e->elems[j] - 1]->material;
    EXPECT_EQ(e->mat_sum, expect);
  }
  DestroyModel(m);
}
