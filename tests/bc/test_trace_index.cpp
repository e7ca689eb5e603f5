// Cuts through the top-view edge index against the cut over every edge:
// the same components, pieces and trace, bit for bit, and the index in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "line_helpers.h"
#include "model.h"
#include "nastran.h"
#include "trace.h"
#include "trace_compare.h"
#include "trace_internal.h"

namespace {

void ExpectSameSections(TraceSection *a, TraceSection *b, const std::string &where) {
  int k = 0;
  for (; a && b; a = a->next, b = b->next, ++k) ExpectSameChain(a->chain, b->chain, where + " list " + std::to_string(k));
  EXPECT_EQ(a == nullptr, b == nullptr) << where << ": list lengths differ";
}

// The cut from a to b over every edge and through the index, with their
// component and piece lists, and the whole line trace both ways.
void ExpectSameCut(Model *m, TraceIndex *index, const LinePoint &a, const LinePoint &b, const std::string &where,
                   int set = 0) {
  LineOwner l(MakeLine({a, b}));
  TraceSection *comps[2] = {nullptr, nullptr}, *pieces[2] = {nullptr, nullptr};
  bool nomem[2] = {true, true};
  ChainOwner full(CutMesh(m, l.line->first, l.line->last, &comps[0], &pieces[0], 3, set, nullptr, &nomem[0]));
  ChainOwner fast(CutMesh(m, l.line->first, l.line->last, &comps[1], &pieces[1], 3, set, index, &nomem[1]));
  EXPECT_FALSE(nomem[0] || nomem[1]) << where;
  ExpectSameChain(full.head, fast.head, where + " cut");
  ExpectSameSections(comps[0], comps[1], where + " components");
  ExpectSameSections(pieces[0], pieces[1], where + " pieces");
  for (int i = 0; i < 2; ++i) {
    destroy_list_of_sections(&comps[i]);
    destroy_list_of_sections(&pieces[i]);
  }
  ChainOwner traced(DistanceTrace(l.line, m, 0, set));
  ChainOwner traced_fast(DistanceTraceWithIndex(l.line, m, 0, set, index));
  ExpectSameChain(traced.head, traced_fast.head, where + " trace");
}

struct Ray {
  const char *what;
  LinePoint a, b;
};

// The index must be used for a vertical plane: it hands out fewer edges
// than the model has, among them every edge whose ends lie on both sides
// of the line in top view (or on it).
void ExpectIndexHandsOutTheEdgesOnLine(const Model *m, const TraceIndex *index, const double n[3], double c,
                                       const std::string &where) {
  std::vector<int> edges;
  ASSERT_TRUE(TraceIndexEdgesOnLine(index, m, 0, n, c, &edges)) << where;
  EXPECT_LT(edges.size(), static_cast<size_t>(m->num_edges)) << where;
  for (int i = 0; i < m->num_edges; ++i) {
    const float *h = NodeXYZ(m, m->edges[i]->high, 0), *l = NodeXYZ(m, m->edges[i]->low, 0);
    const double fh = n[0] * h[0] + n[1] * h[1] + c, fl = n[0] * l[0] + n[1] * l[1] + c;
    if (fh * fl <= 0.0) {
      EXPECT_TRUE(std::binary_search(edges.begin(), edges.end(), i)) << where << ": edge " << i;
    }
  }
}

void ExpectIndexHandsOutTheCutEdges(const Model *m, const TraceIndex *index, const Ray &r, const std::string &where) {
  const double n[3] = {double(r.a.y) - r.b.y, double(r.b.x) - r.a.x, 0.0};
  ExpectIndexHandsOutTheEdgesOnLine(m, index, n, -(n[0] * r.a.x + n[1] * r.a.y), where);
}

// Rays over a mesh of unit cells from (0, 0) to (6, 5), seen from above.
const Ray kGridRays[] = {
    {"along the row of edges y = 2", {-1, 2, 5}, {7, 2, 5}},
    {"along the column of nodes x = 3", {3, -1, 5}, {3, 6, 5}},
    {"along the border y = 0", {0.5f, 0, 5}, {5.5f, 0, 5}},
    {"diagonal through nodes", {0, 0, 5}, {5, 5, 5}},
    {"diagonal from node to node inside", {1, 0, 5}, {4, 3, 5}},
    {"anti-diagonal through nodes", {6, 0, 5}, {1, 5, 5}},
    {"generic, shallow", {0.3f, 4.7f, 5}, {5.9f, 3.2f, 5}},
    {"generic, steep", {2.2f, -0.5f, 5}, {2.9f, 5.5f, 5}},
    {"nearly along an edge row", {-0.5f, 2.0f, 5}, {6.5f, 2.00001f, 5}},
    {"short, inside one cell", {2.2f, 1.3f, 5}, {2.6f, 1.4f, 5}},
    {"from beyond the border into the mesh", {-2, 1.5f, 5}, {2.5f, 2.5f, 5}},
    {"both ends beyond one border", {-2, 1, 5}, {-1, 3, 5}},
    {"line misses the mesh", {-1, 7, 5}, {8, 6, 5}},
    {"through the middle at a slant", {0.4f, 0.1f, 5}, {5.6f, 4.9f, 5}},
};

Model *StretchedGrid() {
  // Long thin cells next to short ones: long edges cross many cells.
  const float xs[] = {0, 0.05f, 0.1f, 3, 3.05f, 6}, ys[] = {0, 2, 2.02f, 2.04f, 5};
  std::vector<std::array<float, 3>> xyz;
  for (float y : ys)
    for (float x : xs) xyz.push_back({x, y, 0.1f * x * y});
  std::vector<FixtureElement> elems;
  const int n = 6;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) {
      const int a = j * n + i + 1;
      elems.push_back({ELEM_QUAD4, {a, a + 1, a + n + 1, a + n}});
    }
  return BuildModel(xyz, elems);
}

Model *Fan() {
  // Triangles round (3, 2.5): long edges in every direction through many
  // cells, and rays through the centre node.
  std::vector<std::array<float, 3>> xyz = {{3, 2.5f, 0}};
  const int rim = 24;
  for (int k = 0; k < rim; ++k) {
    const double a = 2 * 3.14159265358979 * k / rim;
    xyz.push_back({3 + 3.2f * float(std::cos(a)), 2.5f + 3.2f * float(std::sin(a)), 0.2f * float(std::cos(a))});
  }
  std::vector<FixtureElement> elems;
  for (int k = 0; k < rim; ++k) elems.push_back({ELEM_TRIA3, {1, k + 2, (k + 1) % rim + 2}});
  return BuildModel(xyz, elems);
}

TEST(TraceIndex, CutsLikeTheFullScanOnBordersNodesAndEdges) {
  GridShape tilted_tris;
  tilted_tris.triangles = true;
  tilted_tris.tilt_x = 0.3f;
  tilted_tris.tilt_y = -0.2f;
  struct Mesh {
    const char *what;
    Model *model;
  } meshes[] = {
      {"unit quads", BuildGrid(6, 5)},
      {"tilted triangles", BuildGrid(6, 5, 1.0f, tilted_tris)},
      {"stretched cells", StretchedGrid()},
      {"two layers", TwoLayerGrid(6, 5)},
      {"fan", Fan()},
  };
  // Cells on the element edges (1), through their middles (0.5), larger
  // than the elements (2.5) and as the index chooses.
  const double cells[] = {1.0, 0.5, 2.5, 0.0};
  for (Mesh &mesh : meshes) {
    PreparedModel pm(mesh.model, true);
    for (double cell : cells) {
      TraceIndexOwner ix(CreateTraceIndexSized(pm.model, 0, cell));
      ASSERT_NE(ix.index, nullptr);
      for (const Ray &r : kGridRays) {
        const std::string where = std::string(mesh.what) + ", cell " + std::to_string(cell) + ", " + r.what;
        ExpectSameCut(pm.model, ix.index, r.a, r.b, where);
        ExpectIndexHandsOutTheCutEdges(pm.model, ix.index, r, where);
      }
    }
  }
}

// A line through a node on a cell corner meets the cell borders there only
// up to rounding, which grows with the distance from the origin: the index
// still hands out every edge at the node, near the origin and 1e5 from it.
TEST(TraceIndex, LinesThroughANodeHandOutItsEdges) {
  GridShape far;
  far.x0 = 100000.0f;
  far.y0 = -50000.0f;
  for (const bool away : {false, true}) {
    PreparedModel pm(away ? BuildGrid(6, 5, 1.0f, far) : BuildGrid(6, 5), true);
    TraceIndexOwner ix(CreateTraceIndexSized(pm.model, 0, 1.0));
    ASSERT_NE(ix.index, nullptr);
    for (int i = 1; i <= pm.model->num_nodes; ++i)
      for (int k = 1; k < 40; ++k) {
        const float *p = NodeXYZ(pm.model, i, 0);
        const double t = 0.077 * k;
        const double n[3] = {std::sin(t), std::cos(t), 0.0};
        ExpectIndexHandsOutTheEdgesOnLine(pm.model, ix.index, n, -(n[0] * p[0] + n[1] * p[1]),
                                          (away ? "far, node " : "node ") + std::to_string(i) + ", slope " +
                                              std::to_string(k));
      }
  }
}

TEST(TraceIndex, RandomSectionsOverTheExampleBinder) {
  PreparedModel pm(LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_binder_pfg.nas", nullptr), true);
  ASSERT_NE(pm.model, nullptr);
  TraceIndexOwner ix(BCCreateTraceIndex(pm.model, 0));
  ASSERT_NE(ix.index, nullptr);
  const float x0 = pm.model->min[0], y0 = pm.model->min[1];
  const float w = pm.model->max[0] - x0, h = pm.model->max[1] - y0;
  unsigned state = 12345u;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f * 1.2f - 0.1f;  // a little beyond the edges too
  };
  for (int i = 0; i < 60; ++i) {
    const LinePoint a{x0 + w * next(), y0 + h * next(), 3.0f}, b{x0 + w * next(), y0 + h * next(), 3.0f};
    ExpectSameCut(pm.model, ix.index, a, b, "ray " + std::to_string(i));
  }
}

TEST(TraceIndex, FallsBackWhereItDoesNotApply) {
  GridShape tilted;
  tilted.tilt_x = 0.5f;
  PreparedModel pm(BuildGrid(6, 5, 1.0f, tilted), true);
  TraceIndexOwner ix(BCCreateTraceIndex(pm.model, 0));
  ASSERT_NE(ix.index, nullptr);
  // A slanted view across the slope: the plane is not vertical, and its
  // cut of the sloping surface is not the line of its top view.
  const std::array<double, 3> slant = {0.6, 0.0, 1.0};
  ExpectSameCut(pm.model, ix.index, {2.5f, 0.5f, 1.5f, false, slant}, {2.5f, 4.5f, 1.5f, false, slant}, "slanted view");
  // Set 1 moved aside: an index of set 0 must not pick its edges.
  for (int i = 0; i < pm.model->num_nodes; ++i) pm.model->nodes[i]->coord[1][0] = pm.model->nodes[i]->coord[0][0] + 3.5f;
  ExpectSameCut(pm.model, ix.index, {4.5f, -1, 5}, {8.2f, 5.5f, 5}, "other coordinate set", 1);
  // An index of another model is not used either.
  PreparedModel other(BuildGrid(2, 2), true);
  ExpectSameCut(other.model, ix.index, {0.2f, 0.5f, 5}, {1.8f, 1.3f, 5}, "other model");
}

// The cut takes the edges the index hands out and no others: an index left
// from before the nodes moved finds nothing where the mesh now lies.
TEST(TraceIndex, CutTakesOnlyTheEdgesTheIndexHandsOut) {
  PreparedModel pm(BuildGrid(6, 5), true);
  TraceIndexOwner ix(BCCreateTraceIndex(pm.model, 0));
  ASSERT_NE(ix.index, nullptr);
  for (int i = 0; i < pm.model->num_nodes; ++i) pm.model->nodes[i]->coord[0][1] += 2.0f;
  LineOwner l(MakeLine({{-1, 4.5f, 5}, {7, 4.5f, 5}}));
  bool nomem = false;
  ChainOwner full(CutMesh(pm.model, l.line->first, l.line->last, nullptr, nullptr, 3, 0, nullptr, &nomem));
  ChainOwner stale(CutMesh(pm.model, l.line->first, l.line->last, nullptr, nullptr, 3, 0, ix.index, &nomem));
  EXPECT_EQ(full.Elements().size(), 6u);
  EXPECT_TRUE(stale.Elements().empty());
  ChainOwner traced(DistanceTrace(l.line, pm.model, 0, 0));
  ChainOwner traced_stale(DistanceTraceWithIndex(l.line, pm.model, 0, 0, ix.index));
  EXPECT_EQ(traced.Elements(), full.Elements());
  EXPECT_TRUE(traced_stale.Elements().empty());
}

TEST(TraceIndex, NoIndexForAModelWithoutEdgesOrWithoutFiniteNodes) {
  EXPECT_EQ(BCCreateTraceIndex(nullptr, 0), nullptr);
  Model *bare = BuildModel({}, {});
  EXPECT_EQ(BCCreateTraceIndex(bare, 0), nullptr);
  DestroyModel(bare);
  PreparedModel pm(BuildGrid(2, 2), true);
  EXPECT_EQ(BCCreateTraceIndex(pm.model, 3), nullptr);
  pm.model->nodes[4]->coord[0][2] = std::numeric_limits<float>::infinity();
  EXPECT_EQ(BCCreateTraceIndex(pm.model, 0), nullptr);
  BCDestroyTraceIndex(nullptr);
}

TEST(TraceIndex, AutomaticPointsLikeTheFullScan) {
  PreparedModel pm(StretchedGrid(), true);
  TraceIndexOwner ix(BCCreateTraceIndex(pm.model, 0));
  ASSERT_NE(ix.index, nullptr);
  auto points = [&](bool indexed) {
    BCDestroyLineState(pm.model->line_state);
    pm.model->line_state = nullptr;
    LineOwner l(MakeLine({{-0.5f, 0.3f, 5}, {6.5f, 4.1f, 5}}));
    BCInsertAutoPointsWithIndex(pm.model, l.line, l.line->first, l.line->last, 0, indexed ? ix.index : nullptr);
    std::vector<std::array<float, 3>> v;
    for (const BCPoint *p = pm.model->line_state ? pm.model->line_state->current->first : nullptr; p; p = p->next)
      v.push_back({p->pos[0], p->pos[1], p->pos[2]});
    return v;
  };
  const auto full = points(false);
  EXPECT_GT(full.size(), 5u);
  EXPECT_EQ(points(true), full);
}

}  // namespace
