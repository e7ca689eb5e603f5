#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "line_helpers.h"
#include "plane_cut_check.h"
#include "model.h"
#include "trace.h"
#include "trace_internal.h"

namespace {

void ExpectPoint(const double *p, double x, double y, double z) {
  EXPECT_NEAR(p[0], x, 1e-5);
  EXPECT_NEAR(p[1], y, 1e-5);
  EXPECT_NEAR(p[2], z, 1e-5);
}

TEST(PlaneCut, DiagonalLineGivesClippedPiecesInOrder) {
  PreparedModel pm(BuildGrid(2, 2), true);
  LineOwner l(MakeLine({{0.2f, 0.5f, 0.0f}, {1.8f, 1.3f, 0.0f}}));
  ChainOwner c(DistanceTrace(l.line, pm.model, 0, 0));
  ASSERT_EQ(c.Elements(), (std::vector<int>{1, 2, 4}));
  auto p = c.Pieces();
  ExpectPoint(p[0]->entry, 0.2, 0.5, 0);
  ExpectPoint(p[0]->exit, 1.0, 0.9, 0);
  ExpectPoint(p[1]->entry, 1.0, 0.9, 0);
  ExpectPoint(p[1]->exit, 1.2, 1.0, 0);
  ExpectPoint(p[2]->entry, 1.2, 1.0, 0);
  ExpectPoint(p[2]->exit, 1.8, 1.3, 0);
  // Natural coordinates of element 2's piece: from its left side to its top.
  EXPECT_NEAR(p[1]->entry_rs[0], -1.0, 1e-5);
  EXPECT_NEAR(p[1]->entry_rs[1], 0.8, 1e-5);
  EXPECT_NEAR(p[1]->exit_rs[0], -0.6, 1e-5);
  EXPECT_NEAR(p[1]->exit_rs[1], 1.0, 1e-5);
  for (const TraceElement *x : p) EXPECT_EQ(x->closed, 0);
}

TEST(PlaneCut, PlaneThroughNodesCutsEachNodeOnce) {
  PreparedModel pm(BuildGrid(2, 2), true);
  LineOwner l(MakeLine({{0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 0.0f}}));
  TraceSection *components = nullptr, *pieces = nullptr;
  ChainOwner c(GenericCutting(pm.model, l.line->first, l.line->last, &components, &pieces, 3, 0));
  ASSERT_NE(components, nullptr);
  EXPECT_EQ(components->next, nullptr);  // nodes 1, 5 and 9: one component
  ChainOwner comp(components->chain);
  components->chain = nullptr;
  EXPECT_EQ(comp.Elements().size(), 2u);
  destroy_list_of_sections(&components);
  destroy_list_of_sections(&pieces);
  EXPECT_EQ(c.Elements(), (std::vector<int>{1, 4}));
  ExpectPoint(c.head->exit, 1, 1, 0);
}

TEST(PlaneCut, OfTwoLayersOnlyTheUpperRemains) {
  PreparedModel pm(TwoLayerGrid(2, 2), true);
  LineOwner l(MakeLine({{0.2f, 0.5f, 0.5f}, {1.8f, 1.3f, 0.5f}}));
  ChainOwner c(DistanceTrace(l.line, pm.model, 0, 0));
  ASSERT_EQ(c.Elements(), (std::vector<int>{5, 6, 8}));
  for (const TraceElement *x : c.Pieces()) {
    EXPECT_NEAR(x->entry[2], 1.0, 1e-6);
    EXPECT_NEAR(x->exit[2], 1.0, 1e-6);
  }
}

TEST(PlaneCut, GivesNothingWhereTheSegmentIsWalkedInstead) {
  PreparedModel pm(BuildGrid(2, 2), true);
  struct Case {
    const char *what;
    LinePoint a, b;
  };
  const Case cases[] = {
      {"both beyond the left border", {-0.3f, 0.5f, 0.0f}, {-0.1f, 0.5f, 0.0f}},
      {"closer than 0.001", {0.5f, 0.5f, 0.0f}, {0.5f, 0.5005f, 0.0f}},
      {"along the view direction", {0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 1.0f}},
      {"first point without view", {0.5f, 0.5f, 0.0f, false, {0, 0, 0}}, {1.5f, 0.5f, 0.0f}},
      {"plane misses the mesh", {-0.5f, 0.0f, 0.0f}, {-0.5f, 2.0f, 0.0f}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    LineOwner l(MakeLine({k.a, k.b}));
    TraceSection *components = reinterpret_cast<TraceSection *>(1), *pieces = components;
    EXPECT_EQ(GenericCutting(pm.model, l.line->first, l.line->last, &components, &pieces, 0, 0), nullptr);
    EXPECT_EQ(components, nullptr);
    EXPECT_EQ(pieces, nullptr);
  }
  // The walk takes over: the segment without view direction still traces.
  LineOwner l(MakeLine({cases[3].a, cases[3].b}));
  ChainOwner c(DistanceTrace(l.line, pm.model, 0, 0));
  EXPECT_EQ(c.Elements(), (std::vector<int>{1, 2}));
  ExpectPoint(c.head->next->exit, 1.5, 0.5, 0);
}

TEST(PlaneCut, ModelWithoutWindowGivesNoTrace) {
  PreparedModel pm(BuildGrid(2, 2), false);
  LineOwner l(MakeLine({{0.2f, 0.5f, 0.0f}, {1.8f, 1.3f, 0.0f}}));
  EXPECT_EQ(DistanceTrace(l.line, pm.model, 0, 0), nullptr);
}

TEST(PlaneCut, ClosedLineAlsoTracesBackToItsFirstPoint) {
  PreparedModel pm(BuildGrid(2, 2), true);
  LineOwner l(MakeLine({{0.5f, 0.5f, 0.0f}, {1.5f, 0.5f, 0.0f}, {1.5f, 1.5f, 0.0f}}, true));
  ChainOwner c(DistanceTrace(l.line, pm.model, 1, 0));
  ASSERT_EQ(c.Elements(), (std::vector<int>{1, 2, 2, 4, 4, 1}));
  auto p = c.Pieces();
  ExpectPoint(p.front()->entry, 0.5, 0.5, 0);
  ExpectPoint(p[3]->exit, 1.5, 1.5, 0);
  ExpectPoint(p.back()->exit, 0.5, 0.5, 0);
}

TEST(PlaneCut, TrailingAutomaticPointsGiveOneWrapSegment) {
  PreparedModel pm(BuildGrid(2, 2), true);
  const LinePoint u1{0.5f, 0.5f, 0.0f}, u2{1.5f, 0.5f, 0.0f};
  const LinePoint a2{1.5f, 1.0f, 0.0f, true}, a3{1.5f, 1.5f, 0.0f, true};
  struct Case {
    const char *what;
    std::vector<LinePoint> pts;
    std::vector<int> elems;
  };
  const Case cases[] = {
      {"user first point", {u1, u2, a2, a3}, {1, 2, 2, 1}},
      {"automatic first point with view", {{0.2f, 0.2f, 0.0f, true}, u1, u2, a2, a3}, {1, 2, 2, 1}},
      {"automatic first point without view", {{0.2f, 0.2f, 0.0f, true, {0, 0, 0}}, u1, u2, a2, a3},
       {1, 1, 2, 2, 1}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    LineOwner l(MakeLine(k.pts));
    ChainOwner c(DistanceTrace(l.line, pm.model, 1, 0));
    EXPECT_EQ(c.Elements(), k.elems);
    ASSERT_NE(c.head, nullptr);
    ExpectPoint(c.Pieces().back()->exit, 0.5, 0.5, 0);
  }
}

TEST(PlaneCut, EliminateDuplicatesMergesRunsInOneElement) {
  struct Case {
    int merge;
    double extent_e, extent_f;
    int elem_f;
    size_t left;
  };
  const Case cases[] = {
      {0, 0.5, 0.5, 1, 1}, {1, 0.1, 0.5, 1, 1}, {1, 0.2, 0.5, 1, 2}, {1, 0.5, 0.19, 1, 1}, {0, 0.1, 0.1, 2, 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "merge " << k.merge << " extents " << k.extent_e << ", " << k.extent_f);
    TraceElement *e = QenNew<TraceElement>(), *f = QenNew<TraceElement>();
    e->elem = 1;
    f->elem = k.elem_f;
    e->exit_rs[0] = k.extent_e;
    f->entry_rs[1] = 0.3;
    f->exit_rs[1] = 0.3 + k.extent_f;
    f->exit[0] = 7.0;
    e->next = f;
    f->prev = e;
    ChainOwner c(e);
    EliminateDuplicates(e, k.merge);
    EXPECT_EQ(c.Pieces().size(), k.left);
    if (k.left == 1) {
      EXPECT_EQ(e->exit[0], 7.0);
      EXPECT_DOUBLE_EQ(e->exit_rs[1], 0.3 + k.extent_f);
    }
  }
}

// A lone element is a component of one element: no loop, but the one piece
// across it from corner to corner, clipped to the segment, whatever the
// merge (it closed once into the element and its reverse, which merge 0
// joined into a piece from the start back to the start).
TEST(PlaneCut, OneElementComponentGivesItsPiece) {
  struct Case {
    const char *what;
    LinePoint a, b;
    int merge;
    std::vector<std::array<double, 4>> rs;  // entry r, s, exit r, s per piece
  };
  const Case cases[] = {
      {"inside, merge 1", {0.1f, 0.1f, 0.0f}, {1.9f, 1.9f, 0.0f}, 1, {{-0.9, -0.9, 0.9, 0.9}}},
      {"inside, merge 0", {0.1f, 0.1f, 0.0f}, {1.9f, 1.9f, 0.0f}, 0, {{-0.9, -0.9, 0.9, 0.9}}},
      {"corner to corner", {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, 1, {{-1, -1, 1, 1}}},
      {"beyond both corners", {-0.5f, -0.5f, 0.0f}, {2.5f, 2.5f, 0.0f}, 1, {{-1, -1, 1, 1}}},
      {"beyond, merge 0", {-0.5f, -0.5f, 0.0f}, {2.5f, 2.5f, 0.0f}, 0, {{-1, -1, 1, 1}}},
      {"beyond, the other way", {2.5f, 2.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, 0, {{1, 1, -1, -1}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PreparedModel pm(BuildModel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0},
                                 {0, 1, 0}, {1, 1, 0}},
                                {{ELEM_QUAD9, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}),
                     true);
    LineOwner l(MakeLine({k.a, k.b}));
    ChainOwner c(DistanceTrace(l.line, pm.model, k.merge, 0));
    auto p = c.Pieces();
    ASSERT_EQ(p.size(), k.rs.size());
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i]->elem, 1);
      EXPECT_NEAR(p[i]->entry_rs[0], k.rs[i][0], 1e-5);
      EXPECT_NEAR(p[i]->entry_rs[1], k.rs[i][1], 1e-5);
      EXPECT_NEAR(p[i]->exit_rs[0], k.rs[i][2], 1e-5);
      EXPECT_NEAR(p[i]->exit_rs[1], k.rs[i][3], 1e-5);
    }
  }
}

TEST(PlaneCut, NeighbourAcrossTheSideAPieceRunsAlong) {
  PreparedModel pm(BuildGrid(2, 2), true);
  TraceElement x{};
  x.elem = 1;
  x.entry_rs[0] = 1.0;
  x.entry_rs[1] = -1.0;
  x.exit_rs[0] = 1.0;
  x.exit_rs[1] = 1.0;
  process_segments_on_edge(pm.model, &x);
  EXPECT_EQ(x.neighbour, 2);
  x.neighbour = 0;
  x.exit_rs[0] = 0.5;  // into the element: no side
  process_segments_on_edge(pm.model, &x);
  EXPECT_EQ(x.neighbour, 0);

  // Two 9-node elements side by side; a piece from a corner to the shared
  // mid-side node.
  std::vector<std::array<float, 3>> xyz;
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 4; ++i) xyz.push_back({i * 0.5f, j * 0.5f, 0.0f});
  auto id = [](int i, int j) { return j * 5 + i + 1; };
  std::vector<FixtureElement> elems;
  for (int e = 0; e < 2; ++e) {
    int o = 2 * e;
    elems.push_back({ELEM_QUAD9,
                     {id(o, 0), id(o + 1, 0), id(o + 2, 0), id(o + 2, 1), id(o + 2, 2), id(o + 1, 2), id(o, 2),
                      id(o, 1), id(o + 1, 1)}});
  }
  PreparedModel quad9(BuildModel(xyz, elems), true);
  TraceElement y{};
  y.elem = 1;
  y.entry_rs[0] = 1.0;
  y.entry_rs[1] = -1.0;
  y.exit_rs[0] = 1.0;
  y.exit_rs[1] = 0.0;
  process_segments_on_edge(quad9.model, &y);
  EXPECT_EQ(y.neighbour, 2);
}

TEST(PlaneCut, AutomaticPointsFollowTheCut) {
  // Touching pieces: one point per piece, at its entry.
  {
    Model *m = BuildGrid(2, 2);
    LineOwner l(MakeLine({{0.2f, 0.5f, 0.0f}, {1.8f, 1.3f, 0.0f}}));
    EXPECT_EQ(BCInsertAutoPoints(m, l.line, l.line->first, l.line->last, 0), l.line->first);
    EXPECT_EQ(l.line->current, l.line->last);
    EXPECT_EQ(l.line->count, 2);
    ASSERT_NE(m->line_state, nullptr);
    const BCLine *set_line = m->line_state->current;
    ASSERT_EQ(set_line->count, 3);
    const float expect[3][2] = {{0.2f, 0.5f}, {1.0f, 0.9f}, {1.2f, 1.0f}};
    int i = 0;
    for (const BCPoint *p = set_line->first; p; p = p->next, ++i) {
      EXPECT_NEAR(p->pos[0], expect[i][0], 1e-5);
      EXPECT_NEAR(p->pos[1], expect[i][1], 1e-5);
      EXPECT_TRUE(p->flag & BCPOINT_AUTO);
    }
    DestroyModel(m);
  }
  // Two strips of two elements with a gap between them: the exit of the
  // first strip comes before the entry of the second.
  {
    std::vector<std::array<float, 3>> xyz;
    for (float x0 : {0.0f, 2.5f})
      for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) xyz.push_back({x0 + i, float(j), 0.0f});
    Model *m = BuildModel(xyz, {{ELEM_QUAD4, {1, 2, 5, 4}},
                                {ELEM_QUAD4, {2, 3, 6, 5}},
                                {ELEM_QUAD4, {7, 8, 11, 10}},
                                {ELEM_QUAD4, {8, 9, 12, 11}}});
    LineOwner l(MakeLine({{0.5f, 0.5f, 0.0f}, {4.0f, 0.5f, 0.0f}}));
    BCInsertAutoPoints(m, l.line, l.line->first, l.line->last, 0);
    const BCLine *set_line = m->line_state->current;
    std::vector<float> xs;
    for (const BCPoint *p = set_line->first; p; p = p->next) xs.push_back(p->pos[0]);
    ASSERT_EQ(xs.size(), 5u);
    const float expect[5] = {0.5f, 1.0f, 2.0f, 2.5f, 3.5f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(xs[i], expect[i], 1e-5);
    DestroyModel(m);
  }
}

// A ridge's flank meshed in quadrilaterals and in triangles cut either way.
Model *RidgeFlank() {
  const int nx = 6, ny = 4;
  std::vector<std::array<float, 3>> xyz;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const double x = 2.1 + 0.3 * i, y = 0.3 * j, t = (x - 3.0) / 0.25;
      const double ridge = std::fabs(t) < 1.0 ? 0.1 * (1.0 + std::cos(M_PI * t)) : 0.0;
      xyz.push_back({float(x), float(y), float(ridge + 0.05 * std::sin(y))});
    }
  auto id = [&](int i, int j) { return j * (nx + 1) + i + 1; };
  std::vector<FixtureElement> elems;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      switch ((7 * i + 3 * j) % 3) {
        case 0: elems.push_back({ELEM_QUAD4, {a, b, c, d}}); break;
        case 1: elems.push_back({ELEM_TRIA3, {a, b, c}}), elems.push_back({ELEM_TRIA3, {a, c, d}}); break;
        default: elems.push_back({ELEM_TRIA3, {a, b, d}}), elems.push_back({ELEM_TRIA3, {b, c, d}}); break;
      }
    }
  return BuildModel(xyz, elems);
}

// A flat 1.2 by 0.9 whose edge at x = 1.2 turns straight down 0.9 in three
// rows of quadrilaterals, the two inner rows' nodes a third of a cell along
// the edge from the flat's columns (as a free mesher leaves a face), the
// flat in quadrilaterals and triangles.
Model *FoldOntoAFace() {
  const int nx = 4, ny = 3, nz = 3;
  const float cell = 0.3f;
  std::vector<std::array<float, 3>> xyz;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) xyz.push_back({cell * i, cell * j, 0.0f});
  const int face = static_cast<int>(xyz.size());  // 0-based first node of the face's rows below the fold
  for (int k = 1; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j) {
      const bool inner = k < nz && j > 0 && j < ny;
      xyz.push_back({cell * nx, cell * j + (inner ? cell / 3 : 0.0f), -cell * k});
    }
  auto flat = [&](int i, int j) { return j * (nx + 1) + i + 1; };
  auto down = [&](int j, int k) { return k == 0 ? flat(nx, j) : face + (k - 1) * (ny + 1) + j + 1; };
  std::vector<FixtureElement> elems;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = flat(i, j), b = flat(i + 1, j), c = flat(i + 1, j + 1), d = flat(i, j + 1);
      if ((i + j) % 2 == 0) elems.push_back({ELEM_QUAD4, {a, b, c, d}});
      else elems.push_back({ELEM_TRIA3, {a, b, d}}), elems.push_back({ELEM_TRIA3, {b, c, d}});
    }
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j) elems.push_back({ELEM_QUAD4, {down(j, k), down(j, k + 1), down(j + 1, k + 1), down(j + 1, k)}});
  return BuildModel(xyz, elems);
}

// Each mesh cut by the vertical plane through every two of its nodes:
// along edges, through nodes (at the fold onto the face among them),
// touching elements at one node and clipping a corner element alone. Each
// trace is checked in its plane against the mesh's triangles cut by that
// plane, on lines from 5 before the first node to 5 beyond the second and,
// over the face, on lines that end where they meet it, as a section ends on
// the binder's outline at the face's foot.
TEST(PlaneCut, CrossesEveryElementThePlaneCrosses) {
  struct Case {
    const char *name;
    Model *(*mesh)();
    float face_x;  // the face's top-view line x = face_x; 0 for none
  } cases[] = {{"ridge flank", RidgeFlank, 0.0f}, {"fold onto a face", FoldOntoAFace, 1.2f}};
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.name);
    PreparedModel pm(cs.mesh(), true);
    const auto triangles = SurfaceTriangles(pm.model);
    const int n = pm.model->num_nodes;
    int compared = 0;
    for (int n1 = 1; n1 <= n; ++n1)
      for (int n2 = n1 + 1; n2 <= n; ++n2) {
        const float *p1 = ModelNode(pm.model, n1)->coord[0], *p2 = ModelNode(pm.model, n2)->coord[0];
        const float dx = p2[0] - p1[0], dy = p2[1] - p1[1], len = std::hypot(dx, dy);
        if (!(len > 1e-3f)) continue;
        const float sx = p1[0] - 5 * dx / len, sy = p1[1] - 5 * dy / len;
        std::vector<std::array<float, 2>> ends = {{p2[0] + 5 * dx / len, p2[1] + 5 * dy / len}};
        if (cs.face_x > 0.0f && dx > 1e-3f) {
          const float t = (cs.face_x - sx) / dx;
          ends.push_back({cs.face_x, sy + t * dy});
        }
        for (const auto &e : ends) {
          SCOPED_TRACE("through nodes " + std::to_string(n1) + " and " + std::to_string(n2) +
                       (e[0] == cs.face_x ? ", ending on the face" : ""));
          const PlaneCut cut(triangles, sx, sy, e[0], e[1]);
          if (cut.flat_in_plane) continue;
          LineOwner l(MakeLine({{sx, sy, 0.0f}, {e[0], e[1], 0.0f}}));
          ChainOwner c(DistanceTrace(l.line, pm.model, 0, 0));
          std::vector<std::array<double, 6>> chords;
          for (const TraceElement *x : c.Pieces())
            chords.push_back({x->entry[0], x->entry[1], x->entry[2], x->exit[0], x->exit[1], x->exit[2]});
          ASSERT_FALSE(chords.empty());
          std::string where;
          EXPECT_EQ(OffTheCut(cut, chords, 1e-5, &where), 0) << where;
          ++compared;
        }
      }
    EXPECT_GT(compared, n * (n - 1) / 4);
  }
}

// A node a hair off the plane x = 0, within the share that counts it on
// the plane for its long edges but not for its short one to W, which lies
// between two of them: the trace still runs through the node across the
// whole fan, whichever way and in whichever element order.
TEST(PlaneCut, NodeBarelyOffThePlaneIsOnItForEveryEdge) {
  for (float off : {2e-5f, 5e-5f, 8e-5f})
    for (float wx : {-0.05f, -0.1f, -0.2f})
      for (bool reversed : {false, true})
        for (float y0 : {2.0f, -2.0f}) {
          // N 1 (the node), W 2, NW 3, NE 4, E 5, SE 6, SW 7
          const std::vector<std::array<float, 3>> xyz = {{off, 0, 0},    {wx, 0, 0},     {-0.5f, 1, 0}, {0.5f, 1, 0},
                                                         {0.5f, 0, 0},   {0.5f, -1, 0},  {-0.5f, -1, 0}};
          std::vector<FixtureElement> fan = {{ELEM_TRIA3, {1, 2, 3}}, {ELEM_TRIA3, {1, 3, 4}},
                                             {ELEM_TRIA3, {1, 4, 5}}, {ELEM_TRIA3, {1, 5, 6}},
                                             {ELEM_TRIA3, {1, 6, 7}}, {ELEM_TRIA3, {1, 7, 2}}};
          if (reversed) std::reverse(fan.begin(), fan.end());
          PreparedModel pm(BuildModel(xyz, fan), true);
          LineOwner l(MakeLine({{0.0f, y0, 0.0f}, {0.0f, -y0, 0.0f}}));
          ChainOwner c(DistanceTrace(l.line, pm.model, 0, 0));
          double lo = 1e9, hi = -1e9;
          for (const TraceElement *x : c.Pieces()) lo = std::min({lo, x->entry[1], x->exit[1]}), hi = std::max({hi, x->entry[1], x->exit[1]});
          SCOPED_TRACE("off " + std::to_string(off) + " W at " + std::to_string(wx) + (reversed ? " reversed" : "") +
                       (y0 > 0 ? " southward" : " northward"));
          EXPECT_NEAR(lo, -1.0, 1e-4);
          EXPECT_NEAR(hi, 1.0, 1e-4);
        }
}

// The plane x = 0 along the edge A B with a sliver A C B beside it whose
// node C counts as on the plane: two routes from A to B. The trace runs the
// whole 4 in, in every element order, either way, with the index or without.
TEST(PlaneCut, SliverBesideAnEdgeAlongThePlaneLosesNothing) {
  // A 1, B 2, C 3, S 4, N 5, W 6, E 7, SW 8, NW 9, SE 10, NE 11
  for (float c : {0.0f, 3e-5f, -3e-5f}) {
    const std::vector<std::array<float, 3>> xyz = {{0, -0.6f, 0}, {0, 0.6f, 0}, {c, 0, 0},  {0, -2, 0},
                                                   {0, 2, 0},     {-1, 0, 0},   {1, 0, 0},  {-1, -2, 0},
                                                   {-1, 2, 0},    {1, -2, 0},   {1, 2, 0}};
    const std::vector<FixtureElement> mesh = {
        {ELEM_TRIA3, {1, 3, 2}},  {ELEM_TRIA3, {1, 2, 6}}, {ELEM_TRIA3, {1, 7, 3}},  {ELEM_TRIA3, {3, 7, 2}},
        {ELEM_TRIA3, {4, 1, 6}},  {ELEM_TRIA3, {4, 6, 8}}, {ELEM_TRIA3, {4, 10, 7}}, {ELEM_TRIA3, {4, 7, 1}},
        {ELEM_TRIA3, {2, 5, 9}},  {ELEM_TRIA3, {2, 9, 6}}, {ELEM_TRIA3, {2, 7, 11}}, {ELEM_TRIA3, {2, 11, 5}}};
    for (std::size_t turn = 0; turn < mesh.size(); ++turn)
      for (bool reversed : {false, true}) {
        std::vector<FixtureElement> elems(mesh);
        std::rotate(elems.begin(), elems.begin() + long(turn), elems.end());
        if (reversed) std::reverse(elems.begin(), elems.end());
        PreparedModel pm(BuildModel(xyz, elems), true);
        TraceIndex *index = BCCreateTraceIndex(pm.model, 0);
        for (float y0 : {2.5f, -2.5f})
          for (bool indexed : {false, true}) {
            LineOwner l(MakeLine({{0.0f, y0, 0.0f}, {0.0f, -y0, 0.0f}}));
            ChainOwner t(indexed ? DistanceTraceWithIndex(l.line, pm.model, 0, 0, index)
                                 : DistanceTrace(l.line, pm.model, 0, 0));
            double length = 0.0, lo = 1e9, hi = -1e9;
            for (const TraceElement *x : t.Pieces()) {
              length += std::fabs(x->exit[1] - x->entry[1]);
              lo = std::min({lo, x->entry[1], x->exit[1]});
              hi = std::max({hi, x->entry[1], x->exit[1]});
            }
            SCOPED_TRACE("C at x " + std::to_string(c) + ", elements turned " + std::to_string(turn) +
                         (reversed ? " reversed" : "") + (y0 > 0 ? ", southward" : ", northward") +
                         (indexed ? ", indexed" : ""));
            EXPECT_NEAR(length, 4.0, 1e-5);
            EXPECT_NEAR(lo, -2.0, 1e-5);
            EXPECT_NEAR(hi, 2.0, 1e-5);
          }
        BCDestroyTraceIndex(index);
      }
  }
}

}  // namespace
