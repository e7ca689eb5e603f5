// The outer boundary walk, the curve conversions and the boundary normals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "PmxRecord.h"
#include "boundary_curve.h"
#include "dieface_helpers.h"
#include "fixtures.h"
#include "geometry3d.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"

namespace {

// Owns one curve for the length of a test. The points are freed first because they are reached
// through the curve. A copy would share c and free it twice, so pass c instead.
struct OwnedCurve {
  Curve *c = QenNew<Curve>();
  ~OwnedCurve() {
    DestroyCurvePoints(c);
    std::free(c);
  }
};

// Follows next until null without looking at num_points, so a test can hold the two against each
// other.
std::vector<const GeometryPoint *> Points(const Curve *c) {
  std::vector<const GeometryPoint *> v;
  for (const GeometryPoint *p = c->first; p; p = p->next) v.push_back(p);
  return v;
}

// Shoelace sum with the last point joined to the first; a positive result means counter-clockwise.
// For a square of half width 1 each side adds 2, the sum is 8 and the area 4. A repeated closing
// point adds nothing.
float SignedArea(const Curve *c) {
  const auto pts = Points(c);
  float a = 0.0f;
  for (size_t i = 0; i < pts.size(); ++i) {
    const GeometryPoint *p = pts[i], *q = pts[(i + 1) % pts.size()];
    a += p->x * q->y - q->x * p->y;
  }
  return 0.5f * a;
}

// The first edge in the model's order whose loop is 2, the mark of the outer loop, or null when no
// edge carries it.
const Edge *FirstOuterEdge(const Model *m) {
  for (int i = 0; i < m->num_edges; ++i)
    if (m->edges[i]->loop == 2) return m->edges[i];
  return nullptr;
}

// The curve takes the new point into its list and frees it later; u and v carry a direction for
// the tests that need one.
GeometryPoint *AddPoint(Curve *c, float x, float y, float u = 0.0f, float v = 0.0f) {
  GeometryPoint *p = QenNew<GeometryPoint>();
  p->x = x;
  p->y = y;
  p->u = u;
  p->v = v;
  DefineDoubleListCurvePoints(c, p, &c->num_points);
  return p;
}

// A square of the given half width about the origin as a closed curve.
void SquareCurve(Curve *c, float h) {
  AddPoint(c, -h, -h);
  AddPoint(c, h, -h);
  AddPoint(c, h, h);
  AddPoint(c, -h, h);
}

}  // namespace

TEST(OutsideEdge, PatchRunsCounterClockwiseFromTheFirstEdge) {
  PreparedModel patch(BuildGrid(2, 2));
  OwnedCurve curve;
  // Of the nine nodes of a 2 by 2 grid, eight lie on the rim.
  EXPECT_EQ(GetOutsideEdgeLine(patch.model, curve.c), 8);
  EXPECT_EQ(curve.c->num_points, 8);
  EXPECT_GT(SignedArea(curve.c), 0.0f);
  const Edge *e = FirstOuterEdge(patch.model);
  ASSERT_NE(e, nullptr);
  // The curve does not repeat its first point, so its last point is the other end of the starting
  // edge. Which end comes first depends on the counter-clockwise run, so both orders are accepted.
  const int ends[2] = {curve.c->first->id, curve.c->last->id};
  EXPECT_TRUE((ends[0] == e->low && ends[1] == e->high) || (ends[0] == e->high && ends[1] == e->low));
  for (const GeometryPoint *p : Points(curve.c))
    EXPECT_FALSE(p->x > 0.5f && p->x < 1.5f && p->y > 0.5f && p->y < 1.5f);  // the middle node is inside
  // Marks restored: a second walk gives the same curve.
  OwnedCurve again;
  EXPECT_EQ(GetOutsideEdgeLine(patch.model, again.c), 8);
  EXPECT_EQ(again.c->first->id, curve.c->first->id);
}

TEST(OutsideEdge, PlateFollowsTheOuterLoop) {
  for (bool hole_first : {false, true}) {
    PreparedModel plate(PlateWithHole(hole_first, 0));
    OwnedCurve curve;
    EXPECT_EQ(GetOutsideEdgeLine(plate.model, curve.c), 16) << hole_first;
    // A point off the lines at 0 and 4 would mean that the walk had strayed onto the hole.
    for (const GeometryPoint *p : Points(curve.c))
      EXPECT_TRUE(p->x == 0.0f || p->x == 4.0f || p->y == 0.0f || p->y == 4.0f) << p->x << "," << p->y;
    EXPECT_GT(SignedArea(curve.c), 0.0f);
  }
}

TEST(OutsideEdge, LoopTouchingItselfAtANode) {
  // Two squares meeting at node 3: eight free edges, through node 3 twice.
  // The walk leaves node 3 by the first unmarked outer edge of its list.
  for (int towards : {5, 4}) {
    Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                          {{ELEM_QUAD4, {1, 2, 3, 4}}, {ELEM_QUAD4, {3, 5, 6, 7}}});
    for (int i = 0; i < m->num_edges; ++i) m->edges[i]->loop = 2;
    Node *shared = m->nodes[2];
    for (int k = 0; k < shared->num_edges; ++k) {
      const Edge *e = m->edges[shared->edges[k] - 1];
      // One end of the edge is node 3, so low + high - 3 is the other end. Moving that edge to the
      // front of the node's list decides where the walk turns: 5 leads into the second square, 4
      // stays on the first.
      if (e->low + e->high - 3 == towards) std::swap(shared->edges[0], shared->edges[k]);
    }
    OwnedCurve curve;
    const int n = GetOutsideEdgeLine(m, curve.c);
    int at_shared = 0;
    for (const GeometryPoint *p : Points(curve.c)) at_shared += p->id == 3;
    if (towards == 5) {
      // The walk goes round the second square, comes back to node 3 and then finishes the first, 4
      // + 4 points.
      EXPECT_EQ(n, 8);
      EXPECT_EQ(at_shared, 2);
    } else {
      EXPECT_EQ(n, 4);  // straight back round the first square
      EXPECT_EQ(at_shared, 1);
    }
    for (int i = 0; i < m->num_edges; ++i) EXPECT_EQ(m->edges[i]->loop, 2);
    DestroyModel(m);
  }
}

TEST(OutsideEdge, Failures) {
  OwnedCurve curve;
  EXPECT_EQ(GetOutsideEdgeLine(nullptr, curve.c), -1);
  Model *flat = BuildGrid(2, 1);  // never checked: no edge marks the outer loop
  EXPECT_EQ(GetOutsideEdgeLine(flat, curve.c), -1);
  // A broken loop: the walk cannot come round to the end node.
  for (int i = 0; i < flat->num_edges; ++i) flat->edges[i]->loop = flat->edges[i]->num_elems == 1 ? 2 : 0;
  const Edge *e = FirstOuterEdge(flat);
  // The starting edge keeps its mark, so the walk does begin and then meets the gap.
  for (int i = flat->num_edges - 1; i >= 0; --i)
    if (flat->edges[i]->loop == 2 && flat->edges[i] != e) {
      flat->edges[i]->loop = 0;
      break;
    }
  EXPECT_EQ(GetOutsideEdgeLine(flat, curve.c), -1);
  DestroyModel(flat);
}

TEST(RefineCorners, FanTable) {
  // A corner at the origin reached along +x and left along the turned
  // direction; the point carries its bisector.
  struct Case {
    float ox, oy;  // direction out of the corner
    int points;    // curve points afterwards
  } cases[] = {
      {0.0f, 1.0f, 3 - 1 + 10},        // 90 degrees left: ten points
      {0.906308f, 0.422618f, 3},        // 25 degrees: unchanged
      {0.0f, -1.0f, 3},                 // concave
      {0.8660254f, 0.5f, 3 - 1 + 4},    // 30 degrees: four points
  };
  for (const Case &c : cases) {
    OwnedCurve curve;
    AddPoint(curve.c, -1.0f, 0.0f);
    GeometryPoint *corner = AddPoint(curve.c, 0.0f, 0.0f);
    AddPoint(curve.c, c.ox, c.oy);
    // The way in is (1, 0) with right-hand normal (0, -1), the way out (ox, oy) with (oy, -ox).
    // Their sum points along the bisector; for the 90 degree corner it is (1, -1) before scaling.
    const float bx = 0.0f + c.oy, by = -1.0f - c.ox;  // na + nb
    const float len = std::hypot(bx, by);
    corner->u = bx / len;
    corner->v = by / len;
    GeometryPoint *prev = curve.c->first, *next = curve.c->last;
    const int k = CheckPointForRefinement(curve.c, corner, prev, next);
    // A positive result means that fan points now stand in for the corner, and the caller has to
    // unlink it. With 0 the corner must stay.
    if (k > 0) DeletePointInList(corner, &curve.c->first, &curve.c->last);
    EXPECT_EQ(static_cast<int>(Points(curve.c).size()), c.points) << c.ox << "," << c.oy;
    if (c.points == 12) {
      const auto pts = Points(curve.c);
      for (int i = 0; i < 10; ++i) {
        // The normals turn from that of the way in, -90 degrees, to that of the way out, 0
        // degrees, in nine steps of 10, while all ten points stay at the corner's place.
        const float a = (-90.0f + 10.0f * i) * 3.14159265f / 180.0f;
        EXPECT_NEAR(pts[1 + i]->u, std::cos(a), 1e-5) << i;
        EXPECT_NEAR(pts[1 + i]->v, std::sin(a), 1e-5) << i;
        EXPECT_EQ(pts[1 + i]->x, 0.0f);
      }
    }
  }
}

TEST(BoundaryCurve, SquareThroughTheWholeSequence) {
  OwnedCurve square, third;
  SquareCurve(square.c, 0.5f);
  SquareCurve(third.c, 3.0f);
  // Without closing, the left side between the last and the first point would be missing, and rays
  // towards it would find nothing to hit.
  CloseGeoLine(third.c);
  NormalBuffer buffer;
  ResizeNormals(&buffer, 4);  // sized for the unrefined curve
  DefineSubRegionsOfMeshEdge(nullptr, square.c, &buffer, 0, nullptr, nullptr);
  int count = 0;
  RefineCorners(square.c, &buffer, 0, 0, 0, &count);
  EXPECT_GE(count, 40);
  RedefineNormalsInNorm_storage(square.c, &buffer);
  // Each of the four corners becomes ten points, 4 * 10 = 40, so the buffer has to grow beyond its
  // first size.
  EXPECT_EQ(square.c->num_points, 40);
  EXPECT_EQ(NormalCount(&buffer), 40);
  Curve *first = nullptr, *last = nullptr;
  ProjectParametrizePol_head(square.c, third.c, &buffer, &first, &last, 0);
  // The correction stretches the stored pairs to the hits found by the rays and uses the ray list
  // up, which leaves first null.
  NormalCorrection(&first, &last, &buffer, 0);
  EXPECT_EQ(first, nullptr);
  RedefineNormalsInPara_pos(square.c, &buffer);
  for (const GeometryPoint *p : Points(square.c)) {
    // The pair is now the whole way to the target, so point plus pair lies on the square of half
    // width 3, where the larger coordinate is 3.
    const float x = p->x + p->u, y = p->y + p->v;
    EXPECT_NEAR(std::fmax(std::fabs(x), std::fabs(y)), 3.0f, 1e-4) << p->x << "," << p->y;
    EXPECT_GT(p->u * p->x + p->v * p->y, 0.0f);  // outward
  }
}

TEST(BoundaryCurve, AMissedRayKeepsItsPointsPair) {
  OwnedCurve curve, wall;
  AddPoint(curve.c, 0.0f, 0.0f);
  AddPoint(curve.c, 0.0f, 1.0f);
  AddPoint(curve.c, 0.0f, 2.0f);
  AddPoint(wall.c, 2.0f, -5.0f);  // a wall at x = 2 only
  AddPoint(wall.c, 2.0f, 5.0f);
  NormalBuffer buffer;
  ResizeNormals(&buffer, 3);
  SetNormalPair(&buffer, 0, 1.0f, 0.0f);
  SetNormalPair(&buffer, 1, -1.0f, 0.0f);  // away from the wall
  SetNormalPair(&buffer, 2, 1.0f, 0.5f);
  Curve *first = nullptr, *last = nullptr;
  ProjectParametrizePol_head(curve.c, wall.c, &buffer, &first, &last, 0);
  ASSERT_NE(first, nullptr);
  // Three points give two rays: the miss adds no curve, so the second ray belongs to pair 2 and
  // not to pair 1.
  EXPECT_EQ(first->next, last);
  NormalCorrection(&first, &last, &buffer, 0);
  float x, y;
  ASSERT_TRUE(GetNormalPair(&buffer, 0, &x, &y));
  EXPECT_NEAR(x, 2.0f, 1e-5);
  EXPECT_NEAR(y, 0.0f, 1e-5);
  ASSERT_TRUE(GetNormalPair(&buffer, 1, &x, &y));
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(y, 0.0f);
  ASSERT_TRUE(GetNormalPair(&buffer, 2, &x, &y));
  // From (0, 2) along (1, 0.5) the wall is met at (2, 3), so the pair becomes (2, 1).
  EXPECT_NEAR(x, 2.0f, 1e-5);
  EXPECT_NEAR(y, 1.0f, 1e-5);
  EXPECT_FALSE(GetNormalPair(&buffer, 3, &x, &y));
  NormalCorrection(&first, &last, &buffer, 0);  // an empty list writes nothing
  ASSERT_TRUE(GetNormalPair(&buffer, 1, &x, &y));
  EXPECT_EQ(x, -1.0f);
}

TEST(BoundaryCurve, CurvesOfTheRecord) {
  DieFaceRun run(SmallPart());
  Curve *first, *last, *se, *ee;
  int sym = -1;
  // The result tells how far the record could be used: 2 before any line is copied in, 3 with two
  // of the four lines, 0 with all four, and 4 for a model without a record.
  EXPECT_EQ(GetCurvesFromPmxRcStruct(run.part, &first, &last, &sym, &se, &ee), 2);
  Outline *sq = UnitSquareOutline();
  CopyOutLineList(sq, run.list(PMX_PART_BOUNDARY));
  CopyOutLineList(sq, run.list(PMX_DELIVERED_DOL));
  EXPECT_EQ(GetCurvesFromPmxRcStruct(run.part, &first, &last, &sym, &se, &ee), 3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->next, last);
  EXPECT_EQ(first->num_points, 5);  // closed: the first point again
  EXPECT_EQ(last->last->x, last->first->x);
  EXPECT_NE(first->id, last->id);
  // The curves belong to the caller, and the whole chain must be freed before the next call
  // overwrites first.
  DestroyCurves(first);
  CopyOutLineList(sq, run.list(PMX_DELIVERED_POL));
  CopyOutLineList(sq, run.list(PMX_THIRD_LINE));
  EXPECT_EQ(GetCurvesFromPmxRcStruct(run.part, &first, &last, &sym, &se, &ee), 0);
  EXPECT_EQ(sym, 0);
  EXPECT_EQ(se, nullptr);
  int curves = 0;
  for (Curve *c = first; c; c = c->next) ++curves;
  EXPECT_EQ(curves, 4);
  DestroyCurves(first);
  // With symmetry the curves stay open and the end curves hold the ends.
  run.rc()->symm_kind = 1;
  EXPECT_EQ(GetCurvesFromPmxRcStruct(run.part, &first, &last, &sym, &se, &ee), 0);
  EXPECT_EQ(sym, 1);
  EXPECT_EQ(first->num_points, 5);  // open: the last segment's end too
  ASSERT_NE(se, nullptr);
  EXPECT_EQ(se->next, ee);
  EXPECT_EQ(se->first->id, first->first->id);
  EXPECT_EQ(ee->first->id, first->last->id);
  DestroyCurves(first);
  DestroyCurves(se);
  Model *bare = BuildGrid(1, 1);
  EXPECT_EQ(GetCurvesFromPmxRcStruct(bare, &first, &last, &sym, &se, &ee), 4);
  DestroyModel(bare);
  DeleteOutLineList(sq);
}

TEST(BoundaryCurve, OutlineListToCurveOpenAndClosed) {
  Outline *open = ClosedOutline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  for (int flag : {1, 0}) {
    OwnedCurve c;
    ConvertOutlineListToGEOline(nullptr, open, c.c, flag);
    // With flag 1 a closing fifth point follows the four corners; with 0 they stand alone.
    EXPECT_EQ(c.c->num_points, flag ? 5 : 4);
  }
  DeleteOutLineList(open);
}

TEST(BoundaryCurve, LineAndCurveRoundTrip) {
  PreparedModel patch(BuildGrid(2, 2));
  OwnedCurve curve;
  ASSERT_EQ(GetOutsideEdgeLine(patch.model, curve.c), 8);
  curve.c->id = 7;
  BCLine *line = QenNew<BCLine>();
  ConvertGEOlineToBCline(patch.model, curve.c, line);
  EXPECT_EQ(line->count, 8);
  EXPECT_EQ(line->id, 7);
  EXPECT_EQ(line->first->node, curve.c->first->id);
  // The forward conversion gave eight points with no repeat. Marking the line closed makes the way
  // back add the first point again, 8 + 1 = 9.
  line->closed = 1;
  patch.model->geometry = CreateGeometry_3D();
  // The new curve takes its id from this counter and moves it on to 4; the line's own id 7 is not
  // carried over.
  patch.model->geometry->next_curve_id = 3;
  OwnedCurve back;
  ConvertBClineToGEOline(patch.model, line, back.c);
  EXPECT_EQ(back.c->num_points, 9);
  EXPECT_EQ(back.c->id, 3);
  EXPECT_EQ(patch.model->geometry->next_curve_id, 4);
  EXPECT_EQ(back.c->last->id, back.c->first->id);
  BCDestroyLine(line);
}
