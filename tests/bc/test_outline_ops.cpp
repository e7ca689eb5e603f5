/*
 * Checks the geometry done on outlines: outward directions, offsets along them, closing gaps,
 * cutting out loops and merging concave corners. For a counter-clockwise outline in the xy plane
 * the outside is on the right of travel. One offset path moves points along directions stored on
 * them beforehand, the other works the directions out from the coordinates. Results go to a target
 * list that replaces its former contents, and the cleanup steps also accept the source as target.
 * Nodes named in the PmxRecord as symmetry start or end get their own rule in several steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PmxRecord.h"
#include "fixtures.h"
#include "model.h"
#include "outline.h"
#include "outline_internal.h"
#include "outline_ops.h"

namespace {

using P3 = std::array<float, 3>;
const float kH = static_cast<float>(1.0 / std::sqrt(2.0));

// Start and second point of every segment.
std::vector<std::array<P3, 2>> Ends(const Outline *list) {
  std::vector<std::array<P3, 2>> out;
  for (const Outline *s = list; s; s = s->next) {
    const BCPoint *p = s->points, *q = p->next;
    out.push_back({P3{p->pos[0], p->pos[1], p->pos[2]}, P3{q->pos[0], q->pos[1], q->pos[2]}});
  }
  return out;
}

void ExpectNear(const float *v, P3 want, const char *what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], want[k], 1e-5) << what << " [" << k << "]";
}

// The outer boundary of the 2x2 grid, counter-clockwise, with its node ids.
Outline *GridBoundary() {
  // Ids follow 1 + x + 3y, so (2, 1) is node 6 and (1, 2) is node 8. Node 5 is inside the grid and
  // does not appear.
  const int ids[8] = {1, 2, 3, 6, 9, 8, 7, 4};
  const P3 xy[8] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}};
  std::vector<std::array<FixturePoint, 2>> segs;
  for (int i = 0; i < 8; ++i)
    segs.push_back({FixturePoint{xy[i], {}, ids[i]}, FixturePoint{xy[(i + 1) % 8], {}, ids[(i + 1) % 8]}});
  return MakeOutline(segs);
}

}  // namespace

TEST(OutlineOffset, OutwardDirectionsOnTheGridBoundary) {
  PreparedModel part(BuildGrid(2, 2));
  Outline *boundary = GridBoundary();
  Outline *out = CreateOutline();
  // Both lists are written: out receives averaged directions at its points, while boundary itself
  // gets the plain normal of each edge.
  ASSERT_EQ(ComputeOutwardTangentFromPartEdge(part.model, boundary, out), 0);
  ASSERT_EQ(CountSegments(out), 8);
  const Outline *o = out;
  // Corners get the 45-degree bisector, edge midpoints the edge normal.
  ExpectNear(o->points->offset_dir, {-kH, -kH, 0}, "corner 1");
  ExpectNear(o->points->next->offset_dir, {0, -1, 0}, "middle 2");
  ExpectNear(o->next->points->next->offset_dir, {kH, -kH, 0}, "corner 3");
  ExpectNear(o->next->next->next->next->points->offset_dir, {kH, kH, 0}, "corner 9");
  // The boundary keeps the single edge normals.
  ExpectNear(boundary->points->offset_dir, {0, -1, 0}, "boundary");
  ExpectNear(GetOutlineListTail(boundary)->points->offset_dir, {-1, 0, 0}, "boundary tail");
  // A symmetry start node takes the record's start direction, and the edge
  // ending there keeps its own normal.
  part.model->pmx = CreatePmxRecord();
  part.model->pmx->symm_start = 1;
  // The length of 2 does not carry over: the result expected below is the unit vector (0, -1, 0).
  part.model->pmx->start_dir[1] = -2.0f;
  ASSERT_EQ(ComputeOutwardTangentFromPartEdge(part.model, boundary, out), 0);
  ExpectNear(out->points->offset_dir, {0, -1, 0}, "symmetry start");
  ExpectNear(GetOutlineListTail(out)->points->next->offset_dir, {-1, 0, 0}, "into symmetry start");
  EXPECT_EQ(ComputeOutwardTangentFromPartEdge(part.model, nullptr, out), 1);
  DeleteOutLineList(out);
  DeleteOutLineList(boundary);
}

TEST(OutlineOffset, ElementNormalOfAnEdge) {
  GridShape tilt;
  // z rises by 1 per unit of x, so the upward unit normal is (-1, 0, 1) / sqrt(2).
  tilt.tilt_x = 1.0f;
  Model *m = BuildGrid(2, 1, 1.0f, tilt);
  float n[3];
  GetElementNormalVectorFromTwoEdgeNodes(m, 2, 5, n);
  ExpectNear(n, {-kH, 0, kH}, "shared edge");
  GetElementNormalVectorFromTwoEdgeNodes(m, 99, 5, n);  // no such node: element 1
  ExpectNear(n, {-kH, 0, kH}, "fallback");
  DestroyModel(m);
  Model *empty = CreateModel(nullptr, 0, 0, 0);
  // n still holds the normal of the last call, so zeros show that it is written even when there is
  // no element.
  GetElementNormalVectorFromTwoEdgeNodes(empty, 1, 2, n);
  ExpectNear(n, {0, 0, 0}, "no elements");
  DestroyModel(empty);
}

TEST(OutlineOffset, AlongStoredDirections) {
  Outline *square = UnitSquareOutline();
  Outline *t = CreateOutline();
  ASSERT_EQ(OffsetForFirstPOL(nullptr, square, t, 0.0005), 0);
  EXPECT_EQ(Ends(t), Ends(square));
  ASSERT_EQ(OffsetForFirstPOL(nullptr, square, t, 2.0), 0);
  // A distance of 2 along a 45-degree unit direction is 2 * 0.7071 = 1.414 on each axis, so corner
  // 1 goes from (0, 0) to (-1.414, -1.414).
  const float m = 2.0f * kH;
  auto ends = Ends(t);
  ExpectNear(ends[0][0].data(), {-m, -m, 0}, "corner 1");
  ExpectNear(ends[0][1].data(), {1 + m, -m, 0}, "corner 2");
  ExpectNear(ends[2][0].data(), {1 + m, 1 + m, 0}, "corner 3");
  Outline *holed = UnitSquareOutline();
  DeleteListPoints(holed->next->points);
  holed->next->points = nullptr;
  EXPECT_EQ(OffsetForFirstPOL(nullptr, holed, t, 2.0), 1);
  EXPECT_EQ(OffsetForFirstPOL(nullptr, nullptr, t, 2.0), 1);
  DeleteOutLineList(holed);
  DeleteOutLineList(t);
  DeleteOutLineList(square);
}

TEST(OutlineOffset, PlanarOffsetOfAHalfOutline) {
  PmxRecord *rc = CreatePmxRecord();
  rc->symm_start = 1;
  rc->symm_end = 3;
  // Open outline (2,0) -> (2,2) -> (0,2) about the symmetry centre (0, 0).
  Outline *half = MakeOutline({{FixturePoint{{2, 0, 4}, {}, 1}, FixturePoint{{2, 2, 4}, {}, 2}},
                               {FixturePoint{{2, 2, 4}, {}, 2}, FixturePoint{{0, 2, 4}, {}, 3}}});
  Outline *t = CreateOutline();
  // The corner travels the full distance of 1 along the bisector, 0.7071 per axis, so the sides
  // next to it move out by less than 1 there. The symmetry nodes 1 and 3 move straight away from
  // the centre instead, (2, 0) to (3, 0). z stays 4.
  ASSERT_EQ(OffsetAnOutlineList(rc, half, t, 1.0), 0);
  auto ends = Ends(t);
  ExpectNear(ends[0][0].data(), {3, 0, 4}, "symmetry start moves radially");
  ExpectNear(ends[0][1].data(), {2 + kH, 2 + kH, 4}, "corner on the bisector");
  ExpectNear(ends[1][0].data(), {2 + kH, 2 + kH, 4}, "corner again");
  ExpectNear(ends[1][1].data(), {0, 3, 4}, "symmetry end moves radially");
  ASSERT_EQ(OffsetAnOutlineList(rc, half, t, 0.0005), 0);
  EXPECT_EQ(Ends(t), Ends(half));
  EXPECT_EQ(OffsetAnOutlineList(nullptr, half, t, 1.0), 1);
  DeleteOutLineList(t);
  DeleteOutLineList(half);
  DeletePmxRc(rc);
}

TEST(OutlineOffset, PlanarNormals) {
  Outline *square = UnitSquareOutline();
  float a[3], b[3];
  // The list is open, yet the head's start is averaged with the tail's normal, (-1, 0), as if it
  // were closed.
  ASSERT_EQ(ComputeOutlinePointAveNormalIn2D(square, a, b, 0, 0), 0);
  ExpectNear(a, {-kH, -kH, 0}, "head start");
  ExpectNear(b, {kH, -kH, 0}, "head end");
  ASSERT_EQ(ComputeOutlinePointAveNormalIn2D(square, a, b, 1, 2), 0);  // symmetry nodes: own normal
  ExpectNear(a, {0, -1, 0}, "at start node");
  ExpectNear(b, {0, -1, 0}, "at end node");
  Outline *alone = MakeOutline({{FixturePoint{{0, 0, 0}, {}, 1}, FixturePoint{{1, 0, 0}, {}, 2}}});
  EXPECT_EQ(ComputeOutlinePointAveNormalIn2D(alone, a, b, 0, 0), 1);
  // A quarter arc about the origin from (0, 1) to (1, 0).
  alone->kind = 2;
  alone->radius = 1.0f;
  alone->points->pos[0] = 0.0f;
  alone->points->pos[1] = 1.0f;
  // On an arc the normal is radial, pointing from the centre (0, 0) to each end point. A single
  // segment is enough here, unlike for the averaged form above.
  ASSERT_EQ(ComputeOutlinePointNormalIn2D(alone, a, b), 0);
  ExpectNear(a, {0, 1, 0}, "arc start");
  ExpectNear(b, {1, 0, 0}, "arc end");
  alone->kind = 3;
  EXPECT_EQ(ComputeOutlinePointNormalIn2D(alone, a, b), 1);
  DeleteOutLineList(alone);
  DeleteOutLineList(square);
}

TEST(OutlineOffset, ArcCentre) {
  const float p[3] = {0, 1, 2}, q[3] = {1, 0, 2};
  float c[3] = {9, 9, 9};
  // Circles of radius 1 through both points are centred at (0, 0) and (1, 1); the centre on the
  // right of travel from p to q is chosen.
  ASSERT_EQ(GetArcCenter(p, q, 1.0f, c), 0);
  ExpectNear(c, {0, 0, 2}, "quarter arc");
  EXPECT_EQ(GetArcCenter(p, q, 0.5f, c), 1);  // chord longer than the diameter
  EXPECT_EQ(GetArcCenter(p, q, 1e-5f, c), 1);
  const float high[3] = {0, 1, 5};
  c[2] = 9;
  ASSERT_EQ(GetArcCenter(high, q, 1.0f, c), 0);
  EXPECT_EQ(c[2], 9.0f);  // a higher start leaves z
}

TEST(OutlineCleanup, LocalLoopIsCutOut) {
  Outline *src = ClosedOutline(FigureEightPoints());
  Outline *t = CreateOutline();
  ASSERT_EQ(RemoveLocalLoopInOutline(src, t), 0);
  EXPECT_EQ(CountSegments(src), 8);
  // Segment 2 is cut at the crossing (5, 2), segments 3 to 5 go and segment 6 starts at the
  // crossing: 8 - 3 = 5. The source keeps its 8.
  ASSERT_EQ(CountSegments(t), 5);
  std::vector<P3> want = {{0, 0, 0}, {6, 0, 0}, {5, 2, 0}, {4, 6, 0}, {0, 6, 0}};
  EXPECT_EQ(StartPoints(t), want);
  ExpectNear(t->next->points->next->pos, {5, 2, 0}, "segment 2 ends at segment 6");
  // Open, with the head's prev link naming the last segment.
  Outline *tail = GetOutlineListTail(t);
  EXPECT_EQ(tail->next, nullptr);
  EXPECT_EQ(t->prev, tail);
  DeleteOutLineList(t);
  DeleteOutLineList(src);
}

TEST(OutlineCleanup, LoopOfMoreThanHalfStopsAllRemoval) {
  std::vector<P3> p = FigureEightPoints();
  p.insert(p.begin() + 7, P3{2, 6, 0});            // one more segment on top
  std::rotate(p.begin(), p.begin() + 4, p.end());  // the head crosses the seventh segment
  Outline *list = ClosedOutline(p);
  ASSERT_EQ(RemoveLocalLoopInOutline(list, list), 0);
  EXPECT_EQ(CountSegments(list), 9);
  EXPECT_EQ(StartPoints(list), p);
  DeleteOutLineList(list);
  EXPECT_EQ(RemoveLocalLoopInOutline(nullptr, nullptr), 1);
}

TEST(OutlineCleanup, ConcaveCorners) {
  // Corners of 45 and 90 degrees lie under the first value, 150, and merge; one of 160 stays.
  const float settings[2] = {150.0f, 1.0f};
  struct Case {
    const char *name;
    float angle;
    // Index of the segment that starts at the corner, so 0 means the corner between the last
    // segment and the head.
    int concave_at;
    bool head_prev;
    int segments;
  } cases[] = {
      {"90 at the head merges", 90, 1, false, 5},
      {"45 at the head merges", 45, 1, false, 5},
      {"160 kept", 160, 1, false, 6},
      {"last pair kept", 90, 5, false, 6},
      {"closing pair kept", 90, 0, false, 6},
      {"closing pair with head prev merges", 90, 0, true, 5},
      {"last pair with head prev merges", 90, 5, true, 5},
  };
  PmxRecord *rc = CreatePmxRecord();
  for (const Case &c : cases) {
    Outline *list = SixLineOutline(c.angle, c.concave_at);
    // A head whose prev names the tail makes the walk treat the outline as closed. Only then are
    // the last and the closing pair merged: 5 segments are left where the same shape without the
    // link keeps 6.
    if (c.head_prev) list->prev = GetOutlineListTail(list);
    ASSERT_EQ(RemoveConcave(rc, list, list, settings, 2), 0) << c.name;
    EXPECT_EQ(CountSegments(list), c.segments) << c.name;
    EXPECT_EQ(list->prev, nullptr) << c.name;
    EXPECT_EQ(GetOutlineListTail(list)->next, nullptr) << c.name;
    DeleteOutLineList(list);
  }
  // The merged line runs from the first line's start to the second's end.
  Outline *list = SixLineOutline(90, 1);
  RemoveConcave(rc, list, list, settings, 2);
  ExpectNear(list->points->pos, {-1, 0, 0}, "merged start");
  ExpectNear(list->points->next->pos, {0, -1, 0}, "merged end");
  EXPECT_EQ(list->points->node, 1);
  DeleteOutLineList(list);
  // A convex outline and a list of two lines stay as they are.
  Outline *square = UnitSquareOutline();
  EXPECT_EQ(RemoveConcave(rc, square, square, settings, 2), 0);
  EXPECT_EQ(CountSegments(square), 4);
  // The same corner merges in the six-line outline above, so it is the shortness of the list that
  // keeps it here.
  Outline *two = MakeOutline({{FixturePoint{{-1, 0, 0}, {}, 1}, FixturePoint{{0, 0, 0}, {}, 2}},
                              {FixturePoint{{0, 0, 0}, {}, 2}, FixturePoint{{0, -1, 0}, {}, 3}}});
  EXPECT_EQ(RemoveConcave(rc, two, two, settings, 2), 0);
  EXPECT_EQ(CountSegments(two), 2);
  DeleteOutLineList(two);
  // The symmetry nodes of a one-plane part are never merged away.
  rc->symm_kind = 1;
  // Node 1 is the start of the first line, not the corner between the two lines, and that is
  // enough to keep the pair apart.
  rc->symm_end = 1;
  list = SixLineOutline(90, 1);
  RemoveConcave(rc, list, list, settings, 2);
  EXPECT_EQ(CountSegments(list), 6);
  DeleteOutLineList(list);
  rc->symm_kind = 0;
  // A line without its second point.
  list = SixLineOutline(90, 1);
  BCPoint *second = list->next->points->next;
  list->next->points->next = nullptr;
  second->prev = nullptr;
  DeleteListPoints(second);
  EXPECT_EQ(RemoveConcave(rc, list, list, settings, 2), 1);
  EXPECT_EQ(GetOutlineListTail(list)->next, nullptr);
  DeleteOutLineList(list);
  EXPECT_EQ(RemoveConcave(rc, square->next->next->next, square, settings, 2), 1);  // one segment
  EXPECT_EQ(RemoveConcave(nullptr, square, square, settings, 2), 1);
  DeleteOutLineList(square);
  DeletePmxRc(rc);
}

TEST(OutlineCleanup, LoopRemovalLeavesTheConcaveWalkTheWholeOutline) {
  const float settings[2] = {150.0f, 1.0f};
  PmxRecord *rc = CreatePmxRecord();
  Outline *list = SixLineOutline(90, 0);
  // This step leaves the head's prev on the tail. The closing corner at index 0 is merged only
  // because of that link: 5 segments instead of 6.
  ASSERT_EQ(RemoveLocalLoopInOutline(list, list), 0);
  ASSERT_EQ(RemoveConcave(rc, list, list, settings, 2), 0);
  EXPECT_EQ(CountSegments(list), 5);
  DeleteOutLineList(list);
  DeletePmxRc(rc);
}

TEST(OutlineCleanup, Turns) {
  Outline *east = MakeOutline({{FixturePoint{{0, 0, 0}, {}, 1}, FixturePoint{{1, 0, 0}, {}, 2}}});
  Outline *on = MakeOutline({{FixturePoint{{1, 0, 0}, {}, 2}, FixturePoint{{2, 0, 0}, {}, 3}}});
  Outline *right = MakeOutline({{FixturePoint{{1, 0, 0}, {}, 2}, FixturePoint{{1, -1, 0}, {}, 3}}});
  Outline *left = MakeOutline({{FixturePoint{{1, 0, 0}, {}, 2}, FixturePoint{{1, 1, 0}, {}, 3}}});
  // The last argument gives the direction of the outline: with 1 a right turn is concave, with 0 a
  // left turn. Going straight on, a direction of 2 or a missing line gives -1.
  EXPECT_EQ(IsConcave(east, on, 1), -1);
  EXPECT_EQ(IsConcave(east, right, 1), 1);
  EXPECT_EQ(IsConcave(east, left, 1), 0);
  EXPECT_EQ(IsConcave(east, right, 0), 0);
  EXPECT_EQ(IsConcave(east, left, 0), 1);
  EXPECT_EQ(IsConcave(east, right, 2), -1);
  EXPECT_EQ(IsConcave(east, nullptr, 1), -1);
  for (Outline *o : {east, on, right, left}) DeleteOutLineList(o);
}

TEST(OutlineCleanup, PointOnSegment) {
  struct Case {
    P3 p1, p2, x;
    // 1 is inside, 2 close to an end on either side of it, 0 off the segment and -1 when both ends
    // coincide. z plays no part.
    int want;
  } cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 1},        // midpoint
      {{0, 0, 0}, {2, 0, 0}, {2.001f, 0, 0}, 2},   // just past an end
      {{0, 0, 0}, {2, 0, 0}, {1.999f, 0, 0}, 2},   // just inside an end
      {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0},        // beyond, on the line
      {{0, 0, 0}, {2, 0, 0}, {-1, 0, 0}, 0},
      {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, -1},       // no segment
      {{1, 0, 0}, {1, 4, 0}, {1, 2, 0}, 1},        // vertical
      {{1, 0, 0}, {1, 4, 0}, {1, 5, 0}, 0},
      {{0, 0, 5}, {2, 2, 5}, {1, 1, 0}, 1},        // a crossing taken at z 0
  };
  for (const Case &c : cases)
    EXPECT_EQ(IsIntersectPntInSegmentMiddle(c.p1.data(), c.p2.data(), c.x.data()), c.want)
        << c.x[0] << "," << c.x[1];
}

TEST(OutlineCleanup, LineEquations) {
  float A, B, C;
  const float p1[3] = {1, 0, 0}, p2[3] = {1.0005f, 3, 0};
  // The result stands for A x + B y + C = 0. The x values differ by just 0.0005, so the line
  // counts as vertical, x - 1 = 0.
  ASSERT_EQ(GetLineEquation(p1, p2, &A, &B, &C), 0);
  EXPECT_EQ(A, 1.0f);
  EXPECT_EQ(B, 0.0f);
  EXPECT_EQ(C, -1.0f);
  const float q1[3] = {0, 1, 0}, q2[3] = {2, 5, 0};
  // y = 2x + 1 becomes -2x + y - 1 = 0, which meets x = 1 at y = 3.
  ASSERT_EQ(GetLineEquation(q1, q2, &A, &B, &C), 0);
  EXPECT_FLOAT_EQ(A, -2.0f);
  EXPECT_EQ(B, 1.0f);
  EXPECT_FLOAT_EQ(C, -1.0f);
  float x[3];
  ASSERT_EQ(GetIntersectPointsInTwoLines(p1, p2, q1, q2, x), 0);
  EXPECT_FLOAT_EQ(x[0], 1.0f);
  EXPECT_FLOAT_EQ(x[1], 3.0f);
  const float r1[3] = {0, 2, 0}, r2[3] = {2, 6, 0};
  EXPECT_NE(GetIntersectPointsInTwoLines(q1, q2, r1, r2, x), 0);  // parallel
  float sx, sy;
  // The second equation is twice the first, so the determinant 1 * 4 - 2 * 2 is 0 and there is no
  // single solution.
  EXPECT_EQ(SoveLinearEqsSet2(1, 2, 3, 2, 4, 6, &sx, &sy), 1);
  EXPECT_EQ(SoveLinearEqsSet2(1, 0, 3, 0, 1, 4, nullptr, &sy), 1);
}

TEST(OutlineCleanup, OpenACircularList) {
  Outline *list = ClosedOutline({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Outline *tail = GetOutlineListTail(list);
  tail->next = list;
  list->prev = tail;
  Outline *copy = UnitSquareOutline();
  ASSERT_EQ(ConvertCircleListToNoCircle(list, copy), 0);
  EXPECT_EQ(list->prev, nullptr);
  EXPECT_EQ(tail->next, nullptr);
  EXPECT_EQ(CountSegments(copy), 3);
  EXPECT_EQ(StartPoints(copy), StartPoints(list));
  Outline *one = CreateOutline();
  one->next = one;
  // A single segment gives status 1, but its link to itself is still cut, so the list can be freed
  // below.
  EXPECT_EQ(ConvertCircleListToNoCircle(one, one), 1);
  EXPECT_EQ(one->next, nullptr);
  DeleteOutLineList(one);
  DeleteOutLineList(copy);
  DeleteOutLineList(list);
}

TEST(OutlineOffset, StretchClosesGaps) {
  Outline *square = ClosedOutline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  square->next->points->pos[1] = 0.2f;  // a gap after the first segment
  Outline *t = CreateOutline();
  // The first segment ends at (1, 0) and the second starts at (1, 0.2); both points move to the
  // middle, (1, 0.1).
  ASSERT_EQ(StetchOutlineList(nullptr, square, t), 0);
  ExpectNear(t->points->next->pos, {1, 0.1f, 0}, "end of the first");
  ExpectNear(t->next->points->pos, {1, 0.1f, 0}, "start of the second");
  ExpectNear(t->points->pos, {0, 0, 0}, "closed corner");
  // Points at a symmetry node stay.
  Model *part = CreateModel(nullptr, 0, 0, 0);
  part->pmx = CreatePmxRecord();
  // Node 2 is the corner with the gap, so the gap stays open there. The target is rebuilt from
  // square, not from the earlier result.
  part->pmx->symm_start = 2;
  ASSERT_EQ(StetchOutlineList(part, square, t), 0);
  ExpectNear(t->points->next->pos, {1, 0, 0}, "symmetry end");
  ExpectNear(t->next->points->pos, {1, 0.2f, 0}, "symmetry start");
  EXPECT_EQ(StetchOutlineList(part, nullptr, t), 1);
  DestroyModel(part);
  DeleteOutLineList(t);
  DeleteOutLineList(square);
}

// A regular polygon offset by d: every vertex moves out along its bisector,
// which is radial, so the offset polygon is regular with circumradius R + d.
// The wrap-around at the list ends takes the same neighbours as any corner.
TEST(OutlineOffset, RegularPolygonGrowsByTheOffset) {
  const int n = 500;
  const float radius = 10.0f, d = 0.5f;
  std::vector<std::array<float, 3>> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n;
    pts.push_back({static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 1.0f});
  }
  Outline *ring = ClosedOutline(pts, 0);
  PmxRecord *rc = CreatePmxRecord();
  Outline *t = CreateOutline();
  ASSERT_EQ(0, OffsetAnOutlineList(rc, ring, t, d));
  const double grown = radius + d;
  int i = 0;
  for (const auto &seg : Ends(t)) {
    // The modulo brings the last segment's end back to angle 0, where the first one starts.
    const double a = 2.0 * M_PI * i / n, b = 2.0 * M_PI * ((i + 1) % n) / n;
    // The sides are only about 0.126 long, so rounding in coordinates near 10 turns their normals
    // a little. The tolerance is therefore wider than the 1e-5 of ExpectNear.
    EXPECT_NEAR(grown * std::cos(a), seg[0][0], 2e-4) << i;
    EXPECT_NEAR(grown * std::sin(a), seg[0][1], 2e-4) << i;
    EXPECT_NEAR(grown * std::cos(b), seg[1][0], 2e-4) << i;
    EXPECT_NEAR(grown * std::sin(b), seg[1][1], 2e-4) << i;
    EXPECT_EQ(1.0f, seg[0][2]);
    ++i;
  }
  // Catches missing segments, which the loop alone would pass over.
  EXPECT_EQ(n, i);
  DeleteOutLineList(t);
  DeleteOutLineList(ring);
  DeletePmxRc(rc);
}
