/*
 * Tests the walk that splits a line segment into pieces, one per mesh element it crosses, and the
 * helpers it rests on: closest points of two lines, angles, the choice of the next element,
 * snapping into a triangle, node lengths and freeing a chain. The walk tests go through
 * WalkElements, which builds a line from two points, runs BCAddToList and leaves the chain in a
 * ChainOwner for the test to inspect. Their mesh has unit elements, so the crossings can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "line_helpers.h"
#include "model.h"
#include "trace.h"
#include "trace_internal.h"

namespace {

const std::array<double, 3> kNoView = {0.0, 0.0, 0.0};

// Pieces of the walk over one segment (no view direction, so no cut).
std::vector<int> WalkElements(Model *m, LinePoint a, LinePoint b, ChainOwner &out) {
  a.view = b.view = kNoView;
  LineOwner l(MakeLine({a, b}));
  EdgeDistance table[64] = {};
  // BCAddToList returns the last piece, so the prev links lead back to the head. The caller
  // supplies the owner because the line is gone once this function returns, while the pieces are
  // still to be examined.
  TraceElement *last = BCAddToList(table, nullptr, m, l.line->first, l.line->last, 0);
  while (last && last->prev) last = last->prev;
  out.head = last;
  return out.Elements();
}

void ExpectXY(const double *p, double x, double y) {
  EXPECT_NEAR(p[0], x, 1e-5);
  EXPECT_NEAR(p[1], y, 1e-5);
}

TEST(ElementWalk, MinPointCases) {
  struct Case {
    const char *what;
    std::array<double, 3> d1, o1, d2, o2;
    int clamp, status;
    double u, v;
  };
  const Case cases[] = {
      {"skew", {1, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0.5, -1, 1}, 0, 0, 0.5, 0.5},
      {"skew beyond the end", {1, 0, 0}, {0, 0, 0}, {0, 2, 0}, {2, -1, 1}, 0, 0, 2.0, 0.5},
      {"clamped", {1, 0, 0}, {0, 0, 0}, {0, 2, 0}, {2, -1, 1}, 1, 0, 1.0, 0.5},
      {"parallel", {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, 0, 2, 0.0, 0.0},
      {"zero length", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, -1, 0}, 0, 1, 0.0, 1.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const double dx[2] = {k.d1[0], k.d2[0]}, dy[2] = {k.d1[1], k.d2[1]}, dz[2] = {k.d1[2], k.d2[2]};
    const double ox[2] = {k.o1[0], k.o2[0]}, oy[2] = {k.o1[1], k.o2[1]}, oz[2] = {k.o1[2], k.o2[2]};
    double u = -9, v = -9, p1[3], p2[3];
    EXPECT_EQ(BCMinPoint(dx, ox, dy, oy, dz, oz, &u, &v, p1, p2, k.clamp), k.status);
    EXPECT_NEAR(u, k.u, 1e-9);
    EXPECT_NEAR(v, k.v, 1e-9);
    for (int i = 0; i < 3; ++i) {
      // These hold for every status, so both points must be written in the parallel and zero
      // length cases too.
      EXPECT_NEAR(p1[i], k.o1[i] + u * k.d1[i], 1e-12);
      EXPECT_NEAR(p2[i], k.o2[i] + v * k.d2[i], 1e-12);
    }
  }
}

TEST(ElementWalk, AngleOfAShortDirection) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, tiny[3] = {5e-5, 0, 0};
  EXPECT_NEAR(BCAngleBetweenLines(o, x, o, y), M_PI / 2, 1e-12);
  // A direction only 5e-5 long gives a fixed value whichever line it belongs to; the true angles
  // here would be 90 and 0 degrees.
  EXPECT_DOUBLE_EQ(BCAngleBetweenLines(o, tiny, o, y), 2.495);
  EXPECT_DOUBLE_EQ(BCAngleBetweenLines(o, x, o, tiny), 2.495);
}

TEST(ElementWalk, SegmentsThroughTheMesh) {
  PreparedModel pm(BuildGrid(2, 2));
  Model *m = pm.model;
  {
    SCOPED_TRACE("inside one element");
    ChainOwner c(nullptr);
    ASSERT_EQ(WalkElements(m, {0.2f, 0.2f, 0}, {0.7f, 0.6f, 0}, c), std::vector<int>{1});
    ExpectXY(c.head->entry, 0.2, 0.2);
    ExpectXY(c.head->exit, 0.7, 0.6);
  }
  {
    SCOPED_TRACE("through a side");
    ChainOwner c(nullptr);
    ASSERT_EQ(WalkElements(m, {0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, c), (std::vector<int>{1, 2}));
    ExpectXY(c.head->exit, 1.0, 0.5);
    ExpectXY(c.head->next->entry, 1.0, 0.5);
    EXPECT_EQ(c.head->next->neighbour, 0);
  }
  {
    SCOPED_TRACE("through a corner: the smallest turn");
    ChainOwner c(nullptr);
    // At (1, 1) the walk could go on into element 2, 3 or 4; the segment runs at 45 degrees,
    // straight into 4.
    ASSERT_EQ(WalkElements(m, {0.5f, 0.5f, 0}, {1.5f, 1.5f, 0}, c), (std::vector<int>{1, 4}));
    ExpectXY(c.head->exit, 1.0, 1.0);
  }
  {
    SCOPED_TRACE("A off the mesh");
    ChainOwner c(nullptr);
    ASSERT_EQ(WalkElements(m, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, c), std::vector<int>{1});
    ExpectXY(c.head->entry, 0.0, 0.5);
    ExpectXY(c.head->exit, 0.5, 0.5);
  }
}

TEST(ElementWalk, NextElementAtACornerNode) {
  PreparedModel pm(BuildGrid(2, 2));
  Model *m = pm.model;
  TraceElement x{};
  x.elem = 1;
  x.element = m->elements[0];
  x.entry[0] = x.entry[1] = 0.5;
  x.exit[0] = x.exit[1] = 1.0;
  // The third point lies about 0.014 from the node at (1, 1), near enough to count as being at it.
  LineOwner l(MakeLine({{0.5f, 0.5f, 0}, {1.5f, 1.5f, 0}, {1.01f, 1.01f, 0}}));
  BCPoint *a = l.line->first, *far = a->next, *at_node = far->next;
  EXPECT_EQ(BCFindNextElement(m, &x, a, far, 0), 4);
  EXPECT_EQ(BCFindNextElement(m, &x, a, at_node, 0), 0);  // B at that node ends the walk
}

TEST(ElementWalk, TrianglePointsSnapOntoTheHypotenuse) {
  GridShape shape;
  shape.triangles = true;
  PreparedModel pm(BuildGrid(1, 1, 1.0f, shape));  // element 1: (0,0), (1,0), (1,1)
  Model *m = pm.model;
  struct Case {
    double x, y;  // r = x - y, s = y
    double r, s;
  };
  // A point is inside when r + s is at most 1. For (1.5, 0.2), r = 1.3 is clamped to 1 and the
  // excess 0.2 comes off it, giving 0.8. When r and s are equal, both give up half of the excess.
  const Case cases[] = {
      {0.7, 0.2, 0.5, 0.2},  // inside: unchanged
      {1.5, 0.2, 0.8, 0.2},  // r clamped to 1, then lowered
      {1.6, 0.9, 0.7, 0.3},  // s the larger: lowered
      {2.0, 1.0, 0.5, 0.5},  // r = s = 1
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
    TraceElement x{};
    double p[3] = {k.x, k.y, 0.0};
    BCApplyFixedCoordinates(&x, p, m, 1, 0, 0);
    EXPECT_EQ(x.elem, 1);
    EXPECT_NEAR(x.exit_rs[0], k.r, 1e-6);
    EXPECT_NEAR(x.exit_rs[1], k.s, 1e-6);
    EXPECT_NEAR(x.exit[0], k.r + k.s, 1e-6);
    EXPECT_NEAR(x.exit[1], k.s, 1e-6);
    EXPECT_EQ(x.entry_rs[0], 0.0);
  }
}

TEST(ElementWalk, NodesAndTheirLengths) {
  // Node 5 stands alone: no element, no edge.
  Model *m = BuildModel({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}});
  EXPECT_DOUBLE_EQ(BCFindNodeCharacteristicLength(m, 1, 0), 2.0);
  EXPECT_DOUBLE_EQ(BCFindNodeCharacteristicLength(m, 5, 0), 1.0);
  EXPECT_DOUBLE_EQ(BCFindNodeCharacteristicLength(m, 6, 0), 1.0);
  EXPECT_DOUBLE_EQ(BCFindNodeCharacteristicLength(nullptr, 1, 0), 1.0);
  LineOwner l(MakeLine({{1.0f, 1.0f, 0}, {1.9f, 0.1f, 0}}));
  EXPECT_EQ(BCFindCloseNode(m, l.line->first, 0), 1);  // node 5 is skipped
  EXPECT_EQ(BCFindCloseNode(m, l.line->last, 0), 2);
  EXPECT_EQ(BCFindCloseNode(m, nullptr, 0), 0);
  DestroyModel(m);
}

TEST(ElementWalk, FreeElementListFromTheMiddle) {
  TraceElement *a = QenNew<TraceElement>(), *b = QenNew<TraceElement>(), *c = QenNew<TraceElement>();
  a->next = b;
  b->prev = a;
  b->next = c;
  c->prev = b;
  FreeElementList(b);
  // The link from the piece before must be cut, or freeing a afterwards would run on into the
  // pieces already freed.
  EXPECT_EQ(a->next, nullptr);
  FreeElementList(a);
  FreeElementList(nullptr);
}

}  // namespace
