// A mesh in pieces joined along its seams, and what is no seam.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "fixtures.h"
#include "mesh_seams.h"
#include "model.h"

namespace {

using Points = std::vector<std::array<float, 3>>;
using Elements = std::vector<FixtureElement>;
using Place = std::function<std::array<float, 3>(float u, float v)>;

// A strip of unit squares, cells long and rows high, placed by at(u, v) for
// u, v on the grid from (0, 0); nodes row by row after those already there.
void AddStrip(Points *xyz, Elements *els, int cells, int rows, float step, const Place &at) {
  const int first = static_cast<int>(xyz->size()) + 1;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cells; ++i) xyz->push_back(at(step * static_cast<float>(i), step * static_cast<float>(j)));
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cells; ++i) {
      const int a = first + j * (cells + 1) + i;
      els->push_back({ELEM_QUAD4, {a, a + 1, a + cells + 2, a + cells + 1}});
    }
}

Place Plane(float x0, float y0) {
  return [=](float u, float v) { return std::array<float, 3>{x0 + u, y0 + v, 0.0f}; };
}

int FreeEdges(const Model *m) {
  int n = 0;
  for (int id = 1; id <= m->num_edges; ++id) n += ModelEdge(m, id)->num_elems == 1;
  return n;
}

// Every element's corners as points, in connectivity order.
Points Corners(const Model *m) {
  Points out;
  for (int e = 1; e <= m->num_elems; ++e) {
    const Element *el = ModelElement(m, e);
    for (int k = 0; k < el->nodes; ++k) {
      const float *c = ModelNode(m, el->conn[k])->coord[0];
      out.push_back({c[0], c[1], c[2]});
    }
  }
  return out;
}

}  // namespace

// Two strips of three squares meeting at x = 3, each on its own nodes: the
// join gives the strip of six (the second strip's copies of the seam's two
// nodes leave, the others keep their order), its seam side shared and its
// 14 free edges around it; every element keeps its corners where they
// were. Written with the second strip first, its nodes lead.
TEST(MeshSeams, TwoPiecesBecomeOne) {
  Points whole_xyz;
  Elements whole_els;
  AddStrip(&whole_xyz, &whole_els, 6, 1, 1.0f, Plane(0, 0));
  Model *whole = BuildModel(whole_xyz, whole_els);
  for (bool second_first : {false, true}) {
    SCOPED_TRACE(second_first);
    Points xyz;
    Elements els;
    AddStrip(&xyz, &els, 3, 1, 1.0f, Plane(second_first ? 3.0f : 0.0f, 0));
    AddStrip(&xyz, &els, 3, 1, 1.0f, Plane(second_first ? 0.0f : 3.0f, 0));
    Model *m = BuildModel(xyz, els);
    const Points before = Corners(m);
    ASSERT_EQ(FreeEdges(m), 16);
    SeamJoin join;
    ASSERT_EQ(JoinMeshSeams(m, 0.01f, &join), 0);
    EXPECT_EQ(join.sides, 1);
    EXPECT_EQ(join.nodes, 2);
    EXPECT_EQ(m->num_nodes, 14);
    EXPECT_EQ(m->num_edges, whole->num_edges);
    EXPECT_EQ(FreeEdges(m), 14);
    EXPECT_EQ(Corners(m), before);
    if (!second_first) {
      EXPECT_EQ(Corners(m), Corners(whole));
    }
    // The seam's nodes are those of the piece read first: 4 and 8 (x = 3).
    const int seam = second_first ? 1 : 4;
    EXPECT_EQ(ModelNode(m, seam)->coord[0][0], 3.0f);
    EXPECT_EQ(ModelNode(m, seam)->num_elems, 2);
    DestroyModel(m);
  }
  DestroyModel(whole);
}

// What is no seam, and so stays as it is: a piece folded back onto the
// other; a piece meshed twice as finely along the seam (its nodes between
// the other's); pieces touching at one corner; and a tolerance so wide
// that neighbouring nodes coincide, where a join would put one node twice
// in an element. A flange hanging straight down, meshed apart, is a seam.
TEST(MeshSeams, WhatIsJoinedAndWhatIsNot) {
  const struct {
    const char *name;
    std::function<void(Points *, Elements *)> second;
    float tolerance;
    int sides, nodes;
  } cases[] = {
      {"folded back", [](Points *p, Elements *e) { AddStrip(p, e, 1, 1, 1.0f, Plane(2, 0)); }, 0.01f, 0, 0},
      {"finer along the seam", [](Points *p, Elements *e) { AddStrip(p, e, 2, 2, 0.5f, Plane(3, 0)); }, 0.01f, 0,
       0},
      {"one corner", [](Points *p, Elements *e) { AddStrip(p, e, 1, 1, 1.0f, Plane(3, 1)); }, 0.01f, 0, 0},
      {"tolerance over a cell", [](Points *p, Elements *e) { AddStrip(p, e, 3, 1, 1.0f, Plane(3, 0)); }, 1.5f, 0,
       0},
      {"flange straight down",
       [](Points *p, Elements *e) {
         AddStrip(p, e, 1, 1, 1.0f, [](float u, float v) { return std::array<float, 3>{3.0f, v, -u}; });
       },
       0.01f, 1, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Points xyz;
    Elements els;
    AddStrip(&xyz, &els, 3, 1, 1.0f, Plane(0, 0));
    c.second(&xyz, &els);
    Model *m = BuildModel(xyz, els);
    const int nodes = m->num_nodes, free_edges = FreeEdges(m);
    SeamJoin join;
    ASSERT_EQ(JoinMeshSeams(m, c.tolerance, &join), 0);
    EXPECT_EQ(join.sides, c.sides);
    EXPECT_EQ(join.nodes, c.nodes);
    EXPECT_EQ(m->num_nodes, nodes - c.nodes);
    EXPECT_EQ(FreeEdges(m), free_edges - 2 * c.sides);
    DestroyModel(m);
  }
}
