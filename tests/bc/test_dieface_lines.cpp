// The punch opening line, the die opening line and the third line.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "PmxRecord.h"
#include "bc.h"
#include "dieface_helpers.h"
#include "dieface_internal.h"
#include "dieface_lines.h"
#include "fixtures.h"
#include "linebc.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"

namespace {

// Distance in x and y alone, because lines laid onto a binder also differ from the boundary in
// height.
float Planar(const std::array<float, 3> &a, const std::array<float, 3> &b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// The end point of the list's last segment.
const BCPoint *TailEnd(const Outline *list) {
  // The walk stops at a null next or, in a ring, at the segment that leads back to the start. A
  // list without points gives null.
  const Outline *s = list;
  while (s->next && s->next != list) s = s->next;
  const BCPoint *p = s->points;
  while (p && p->next) p = p->next;
  return p;
}

// A displacement condition flagged as symmetry on the nodes, restraint x or y.
LineBoundaryCondition *SymmetryCondition(const std::vector<int> &nodes, bool x) {
  LineBoundaryCondition *bc = QenNew<LineBoundaryCondition>();
  bc->kind = LBC_DISPLACEMENT;
  bc->active = 1;
  bc->displacement = QenNew<BCDisplacementData>();
  // Index 0 restrains x, for a symmetry plane of constant x; index 1 does the same for y.
  bc->displacement->restraint[x ? 0 : 1] = 1;
  bc->displacement->symmetry = 1;
  // Keeping the tail puts the cells in the order of the vector and links them both ways; an empty
  // vector leaves the list as it was.
  BCNodeCell *tail = nullptr;
  for (int n : nodes) {
    BCNodeCell *c = QenNew<BCNodeCell>();
    c->node = n;
    c->prev = tail;
    if (tail) tail->next = c;
    else bc->displacement->nodes = c;
    tail = c;
  }
  return bc;
}

}  // namespace

TEST(PunchOpeningLine, OffsetsAndCleanUp) {
  DieFaceRun run(SmallPart());
  Outline *square = UnitSquareOutline();
  const auto before = StartPoints(square);
  struct Case {
    float offset;
    float moved;  // distance of every corner from its boundary point
  } cases[] = {{0.0005f, 0.0f}, {0.005f, 0.005f}, {2.0f, 2.0f}};
  // An offset of 0.0005 is too small to act on and leaves the corners in place, while 0.005
  // already moves them by its full amount.
  for (const Case &c : cases) {
    Outline *pol = CreateOutline();
    EXPECT_EQ(ComputeFirstSmoothPOL(run.part, square, pol, c.offset), 0) << c.offset;
    const auto after = StartPoints(pol);
    ASSERT_EQ(after.size(), 4u) << c.offset;
    for (int i = 0; i < 4; ++i) {
      // The whole offset is spent along the bisector, so x and y change alike. For 2.0 each
      // changes by about 1.414, and the sides lie only that far out, not 2.0.
      EXPECT_NEAR(Planar(after[i], before[i]), c.moved, 1e-5) << c.offset << " " << i;
      // along the corner's outward bisector
      EXPECT_NEAR(std::fabs(after[i][0] - before[i][0]), std::fabs(after[i][1] - before[i][1]), 1e-5);
      // The square is centred on x = 0.5 with half width 0.5, so a smaller distance would mean
      // that the corner moved inwards.
      EXPECT_GE(std::fabs(after[i][0] - 0.5f), 0.5f - 1e-6f);
    }
    DeleteOutLineList(pol);
  }
  // The clean-up runs only above 0.01: a local loop stays at 0.005 and goes at 0.02.
  Outline *eight = ClosedOutline(FigureEightPoints());
  for (float offset : {0.005f, 0.02f}) {
    Outline *pol = CreateOutline();
    ComputeFirstSmoothPOL(run.part, eight, pol, offset);
    if (offset < 0.01f) EXPECT_EQ(SegmentCount(pol), 8);
    else EXPECT_LT(SegmentCount(pol), 8);
    DeleteOutLineList(pol);
  }
  EXPECT_EQ(ComputeFirstSmoothPOL(nullptr, square, square, 1.0f), 1);
  DeleteOutLineList(eight);
  DeleteOutLineList(square);
}

TEST(DieFaceLines, RectangularPartAloneAndOverABinder) {
  for (bool with_binder : {false, true}) {
    DieFaceRun run(SmallPart(), with_binder ? BinderUnder(-1.0f) : nullptr);
    EXPECT_EQ(ProcessMinDesignParms(run.part), 0);
    run.rc()->params_processed = 1;
    EXPECT_EQ(ComputeMeshLines(run.part), 0);
    const auto boundary = StartPoints(run.list(PMX_PART_BOUNDARY));
    const auto pol = StartPoints(run.list(PMX_POL));
    const auto dol = StartPoints(run.list(PMX_DOL));
    // The part is 4 by 2 with unit edges, which gives 2 * (4 + 2) = 12 segments. The offset lines
    // keep them one to one, so points can be compared by index.
    ASSERT_EQ(boundary.size(), 12u);
    ASSERT_EQ(pol.size(), 12u);
    ASSERT_EQ(dol.size(), 12u);
    for (size_t i = 0; i < boundary.size(); ++i) {
      EXPECT_NEAR(Planar(pol[i], boundary[i]), 0.4f, 1e-5) << i;
      EXPECT_NEAR(Planar(dol[i], boundary[i]), 0.9f, 1e-5) << i;
      EXPECT_NEAR(pol[i][2], 0.0f, 1e-6);  // the punch opening line stays on the part
    }
    const float binder_z = with_binder ? -1.0f : 0.0f;
    for (int which : {PMX_DOL, PMX_DELIVERED_DOL, PMX_THIRD_LINE})
      for (const auto &p : AllPoints(run.list(which))) EXPECT_NEAR(p[2], binder_z, 1e-5) << which;
    const auto third = StartPoints(run.list(PMX_THIRD_LINE));
    ASSERT_EQ(third.size(), 12u);
    for (const auto &p : third) {  // about one outside the die opening line
      // dx and dy tell how far the point lies outside the 4 by 2 rectangle, and are zero within
      // its range. Beside a straight side one of them is zero; past a corner hypot gives the
      // distance to that corner. Either way 0.9 + 1 = 1.9 is expected.
      const float dx = std::fmax(std::fmax(-p[0], p[0] - 4.0f), 0.0f), dy = std::fmax(std::fmax(-p[1], p[1] - 2.0f), 0.0f);
      EXPECT_NEAR(std::hypot(dx, dy), 1.9f, 0.01f) << p[0] << "," << p[1];
    }
    EXPECT_EQ(StartPoints(run.list(PMX_DELIVERED_POL)), pol);
    EXPECT_NEAR(run.rc()->pol_major, 4.8f, 1e-5);
    EXPECT_NEAR(run.rc()->dol_minor, 3.8f, 1e-5);
    EXPECT_EQ(run.rc()->recompute, 0);
    EXPECT_EQ(run.rc()->from_saved, 0);
    // A second computation from a freshly extracted boundary: the same lines.
    const auto third_before = AllPoints(run.list(PMX_THIRD_LINE));
    EXPECT_EQ(ComputeMeshLines(run.part), 0);
    EXPECT_EQ(StartPoints(run.list(PMX_POL)), pol);
    EXPECT_EQ(StartPoints(run.list(PMX_DOL)), dol);
    EXPECT_EQ(AllPoints(run.list(PMX_THIRD_LINE)), third_before);
  }
  Model *bare = BuildGrid(1, 1);
  EXPECT_EQ(ComputeMeshLines(bare), 1);
  EXPECT_EQ(ProcessMinDesignParms(bare), 1);
  DestroyModel(bare);
}

TEST(DieFaceLines, ChangedOffsetsRecomputeTheLines) {
  DieFaceRun run(SmallPart(), BinderUnder(-1.0f));
  DesignParameters &dp = run.rc()->dp;
  // punch, die and third offsets; the die opening line lies punch + die out.
  const float offsets[][3] = {{0.4f, 0.5f, 1.0f}, {0.7f, 0.2f, 1.5f}, {0.3f, 0.9f, 1.0f}};
  for (const auto &o : offsets) {
    dp.punch_line_offset = o[0];
    dp.die_line_offset = o[1];
    dp.third_line_offset = o[2];
    // One record serves all three rounds, so the lines of the round before must be replaced and
    // not added to; the counts of 12 below depend on it.
    EXPECT_EQ(ComputeMeshLines(run.part), 0);
    const auto boundary = StartPoints(run.list(PMX_PART_BOUNDARY));
    const auto pol = StartPoints(run.list(PMX_POL));
    const auto dol = StartPoints(run.list(PMX_DOL));
    ASSERT_EQ(boundary.size(), 12u) << o[0];
    ASSERT_EQ(pol.size(), 12u) << o[0];
    ASSERT_EQ(dol.size(), 12u) << o[0];
    for (size_t i = 0; i < boundary.size(); ++i) {
      EXPECT_NEAR(Planar(pol[i], boundary[i]), o[0], 1e-5) << o[0] << " " << i;
      EXPECT_NEAR(Planar(dol[i], boundary[i]), o[0] + o[1], 1e-5) << o[0] << " " << i;
    }
    // The delivered lists hold their own points and have to follow each recomputation.
    EXPECT_EQ(StartPoints(run.list(PMX_DELIVERED_POL)), pol);
    EXPECT_EQ(StartPoints(run.list(PMX_DELIVERED_DOL)), dol);
    for (const auto &p : StartPoints(run.list(PMX_THIRD_LINE))) {
      const float dx = std::fmax(std::fmax(-p[0], p[0] - 4.0f), 0.0f), dy = std::fmax(std::fmax(-p[1], p[1] - 2.0f), 0.0f);
      // The three offsets add up: 0.4 + 0.5 + 1 = 1.9 in the first round, 2.4 in the second and
      // 2.2 in the third.
      EXPECT_NEAR(std::hypot(dx, dy), o[0] + o[1] + o[2], 0.01f) << p[0] << "," << p[1];
    }
    // In the second round this is 4 + 1.4 = 5.4, and the short side below is 2 + 1.8 = 3.8.
    EXPECT_NEAR(run.rc()->pol_major, 4.0f + 2 * o[0], 1e-5);
    EXPECT_NEAR(run.rc()->dol_minor, 2.0f + 2 * (o[0] + o[1]), 1e-5);
  }
}

TEST(DieFaceLines, RadiusValuesAndTheRaisedThirdLineOffset) {
  struct Case {
    float r1, r2, third, raised;
  } cases[] = {{0.5f, 5.0f, 3.0f, 5.0f}, {0.5f, 3.9f, 3.0f, 3.0f}, {-2.0f, 0.5f, 1.0f, 1.0f}};
  for (const Case &c : cases) {
    DieFaceRun run(SmallPart(), BinderUnder());
    DesignParameters &dp = run.rc()->dp;
    dp.radius1 = c.r1;
    dp.radius2 = c.r2;
    dp.third_line_offset = c.third;
    EXPECT_EQ(ProcessMinDesignParms(run.part), 0);
    // The offset is raised to radius2 in the first case, 5 against 3, but 3.9 against 3 leaves it
    // at 3, so a radius2 that is merely larger is not enough.
    EXPECT_EQ(dp.third_line_offset, c.raised) << c.r2;
    // The sign is dropped after adding: -2 and 0.5 give 1.5, not 2.5.
    EXPECT_EQ(dp.radius_sum, std::fabs(c.r1 + c.r2));
    EXPECT_EQ(dp.min_radius1, c.r1);
    EXPECT_EQ(dp.min_radius2, c.r2);
    EXPECT_EQ(SegmentCount(run.list(PMX_BOUNDARY_COPY)), 12);
    EXPECT_EQ(run.list(PMX_PART_BOUNDARY)->points, nullptr);  // refilled by the line computation
  }
}

TEST(DieFaceLines, NoSymmetryConditionLeavesTheBoundaryClosed) {
  DieFaceRun run(SmallPart());
  ASSERT_EQ(BCIgesOpen(run.part), 0);  // one condition, of kind 0
  EXPECT_EQ(ComputeMeshLines(run.part), 0);
  EXPECT_EQ(run.rc()->symm_kind, 0);
  EXPECT_EQ(run.rc()->symm_start, 0);
  EXPECT_EQ(run.rc()->symm_end, 0);
  const Outline *b = run.list(PMX_PART_BOUNDARY);
  EXPECT_EQ(SegmentCount(b), 12);
  // On a closed outline the last segment ends at the node where the first begins. A symmetry would
  // have cut segments out and left two different end nodes.
  EXPECT_EQ(TailEnd(b)->node, b->points->node);
}

TEST(DieFaceLines, BoundaryWithoutOuterLoop) {
  Model *raw = BuildGrid(2, 1);  // never checked: no edge marks the outer loop
  Outline *list = CreateOutline();
  EXPECT_EQ(GetOutBouPartPOL(raw, list), 1);  // positioning: no record
  raw->pmx = CreatePmxRecord();
  // With a record present, a missing outer loop still gives 0 and just leaves the list empty, so a
  // caller has to look at points to notice it.
  EXPECT_EQ(GetOutBouPartPOL(raw, list), 0);
  EXPECT_EQ(list->points, nullptr);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(GetOutBouPartPOL(nullptr, list), 1);
  DeleteOutLineList(list);
  DestroyModel(raw);
}

TEST(DieFaceLines, FailedStepWithBinderTakesTheBinderOutline) {
  for (bool with_binder : {true, false}) {
    DieFaceRun run(SmallPart(), with_binder ? BinderUnder(-1.0f) : nullptr);
    // An empty part boundary makes the first offset fail; with a binder the
    // status becomes that of copying the binder's outline.
    EXPECT_EQ(AutoComputeAllLines(run.part, run.binder) == 0, with_binder);
    const Outline *third = run.list(PMX_THIRD_LINE);
    if (!with_binder) {
      EXPECT_EQ(third->points, nullptr);
      continue;
    }
    // The binder reaches from -3 to 7 in x and from -3 to 5 in y, so unit edges give 2 * (10 + 8)
    // = 36 segments.
    EXPECT_EQ(SegmentCount(third), 36);
    for (const auto &p : AllPoints(third)) {
      EXPECT_FLOAT_EQ(p[2], -1.0f);
      EXPECT_TRUE(p[0] == -3.0f || p[0] == 7.0f || p[1] == -3.0f || p[1] == 5.0f);
    }
  }
  // With neither model there is nothing to compute, and that counts as success.
  EXPECT_EQ(AutoComputeAllLines(nullptr, nullptr), 0);
}

TEST(DieFaceLines, LayingOntoTheBinder) {
  DieFaceRun run(SmallPart(), BinderUnder(-2.0f));
  Outline *square = UnitSquareOutline(), *laid = CreateOutline(), *empty = CreateOutline();
  // Without a binder the points keep their heights.
  EXPECT_EQ(ProjectOutLineOntoBinder(run.part, nullptr, square, laid), 0);
  for (const auto &p : AllPoints(laid)) EXPECT_EQ(p[2], 0.0f);
  // laid still holds the first result, which this call has to replace; each height becomes the
  // binder's -2.
  ProjectOutLineOntoBinder(run.part, run.binder, square, laid);
  for (const auto &p : AllPoints(laid)) EXPECT_FLOAT_EQ(p[2], -2.0f);
  EXPECT_EQ(ProjectOutLineOntoBinder(run.part, run.binder, empty, empty), 1);
  EXPECT_EQ(ProjectOutLineOntoBinder(nullptr, run.binder, square, laid), 1);
  EXPECT_EQ(SetUp3rdLnZCoord(run.binder, nullptr), 1);
  // Only the main model's delivered die opening line reports the projection.
  EXPECT_EQ(SetUp3rdLnZCoord(run.binder, empty), 0);
  // This list is still empty, so the failed projection comes through as 1, while the loose empty
  // list above gave 0.
  EXPECT_EQ(SetUp3rdLnZCoord(run.binder, run.list(PMX_DELIVERED_DOL)), 1);
  DeleteOutLineList(square);
  DeleteOutLineList(laid);
  DeleteOutLineList(empty);
}

TEST(DieFaceLines, XSymmetryOnTheLeftEdge) {
  DieFaceRun run(SmallPart());
  run.part->line_bcs = SymmetryCondition({1, 6, 11}, true);  // the nodes at x = 0
  EXPECT_EQ(ComputeMeshLines(run.part), 0);
  const PmxRecord *rc = run.rc();
  EXPECT_EQ(rc->symm_kind, 1);
  EXPECT_EQ(rc->symm_start, 1);
  EXPECT_EQ(rc->symm_end, 11);
  // The centre is the middle of the edge on the plane, between (0, 0) and (0, 2).
  EXPECT_NEAR(rc->symm_centre[0], 0.0f, 1e-6);
  EXPECT_NEAR(rc->symm_centre[1], 1.0f, 1e-6);
  // Both directions lead out of the open line along the plane, down at node 1 and up at node 11.
  EXPECT_NEAR(rc->start_dir[1], -1.0f, 1e-6);
  EXPECT_NEAR(rc->end_dir[1], 1.0f, 1e-6);
  // The open stretch from node 1 round to node 11.
  const Outline *b = run.list(PMX_PART_BOUNDARY);
  // Two of the twelve outline segments, 11 to 6 and 6 to 1, lie on the plane and are dropped.
  EXPECT_EQ(SegmentCount(b), 10);
  EXPECT_EQ(b->points->node, 1);
  EXPECT_EQ(TailEnd(b)->node, 11);
  // The ends stay on the plane and move along it, away from the centre.
  for (int which : {PMX_POL, PMX_DOL, PMX_THIRD_LINE}) {
    const Outline *l = run.list(which);
    ASSERT_NE(l->points, nullptr) << which;
    const BCPoint *first = l->points, *last = TailEnd(l);
    EXPECT_NEAR(first->pos[0], 0.0f, 1e-5) << which;
    EXPECT_NEAR(last->pos[0], 0.0f, 1e-5) << which;
    EXPECT_LT(first->pos[1], -0.3f) << which;
    EXPECT_GT(last->pos[1], 2.3f) << which;
  }
  // Node 1 sits at y = 0 and its end slides down the plane by the full offset: 0.4, then 0.4 + 0.5
  // = 0.9, then 0.9 + 1 = 1.9.
  EXPECT_NEAR(run.list(PMX_POL)->points->pos[1], -0.4f, 1e-5);
  EXPECT_NEAR(run.list(PMX_DOL)->points->pos[1], -0.9f, 1e-5);
  EXPECT_NEAR(run.list(PMX_THIRD_LINE)->points->pos[1], -1.9f, 1e-5);
}

TEST(DieFaceLines, SymmetryFilterKinds) {
  Outline *boundary = ClosedOutline({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}});
  struct Case {
    std::vector<LineBoundaryCondition *> conditions;
    int status, kind;
  };
  LineBoundaryCondition *x = SymmetryCondition({1, 4}, true), *y = SymmetryCondition({1, 2}, false);
  LineBoundaryCondition *both = SymmetryCondition({1}, true);
  both->displacement->restraint[1] = 1;
  int count, kind, start, end;
  float centre[3];
  // A condition that restrains x and y at once is turned down with status 1.
  EXPECT_EQ(FilterSymmetryLinesOnOutline(boundary, boundary, both, &count, &kind, &start, &end, nullptr, centre), 1);
  EXPECT_EQ(kind, 1);
  x->next = y;
  y->prev = x;
  Outline *copy = CreateOutline();
  CopyOutLineList(boundary, copy);
  // The call gets y, the second of the two linked conditions, so the filter has to go back over
  // prev to count both.
  EXPECT_EQ(FilterSymmetryLinesOnOutline(boundary, copy, y, &count, &kind, &start, &end, nullptr, centre), 0);
  EXPECT_EQ(count, 2);
  // A plane of constant x alone gives kind 1; together with one of constant y it is 3.
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(SegmentCount(boundary), 2);  // the two segments on the planes are gone
  EXPECT_EQ(boundary->marker, 0);
  // With two planes the centre is the corner where they meet, here the origin.
  EXPECT_EQ(centre[0], 0.0f);
  EXPECT_EQ(centre[1], 0.0f);
  for (LineBoundaryCondition *c : {x, y, both}) BCDestroyBoundaryCondition(c);
  DeleteOutLineList(copy);
  DeleteOutLineList(boundary);
}

TEST(DieFaceLines, SymmetryLineRebuiltFromTheBoundary) {
  DieFaceRun run(SmallPart());
  // Only node 1 is given; nodes 6 and 11 on the same edge have to be found from the part's
  // boundary.
  LineBoundaryCondition *bc = SymmetryCondition({1}, true);
  bc->line = QenNew<BCLine>();
  run.part->line_bcs = bc;
  EXPECT_EQ(ExtendOneSymmetryLn(run.part), 0);
  std::set<int> nodes;
  for (const BCNodeCell *c = bc->displacement->nodes; c; c = c->next) nodes.insert(c->node);
  EXPECT_EQ(nodes, (std::set<int>{1, 6, 11}));
  for (const BCPoint *p = bc->line->first; p; p = p->next) EXPECT_EQ(p->pos[0], 0.0f);
  // The line is freed here, and the pointer cleared so that the condition holds no freed memory
  // when the run is torn down.
  BCDestroyLine(bc->line);
  bc->line = nullptr;
  EXPECT_EQ(ExtendOneSymmetryLn(nullptr), 1);
}

TEST(DieFaceLines, PointsAlongAnArc) {
  const float start[3] = {1, 0, 0}, end[3] = {0, 1, 2}, centre[3] = {0, 0, 0};
  float pts[3][3];
  // Three points split the quarter turn into two steps of 45 degrees, and z rises evenly from 0 to
  // 2, which puts the middle point at height 1.
  EXPECT_EQ(GeneratePointsFromArc(start, end, centre, 1.0f, 3, pts), 0);
  EXPECT_NEAR(pts[1][0], std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(pts[1][1], std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(pts[1][2], 1.0f, 1e-6);
  EXPECT_NEAR(pts[2][1], 1.0f, 1e-6);
  // A radius near zero and a count of one point are both turned down.
  EXPECT_EQ(GeneratePointsFromArc(start, end, centre, 1e-5f, 3, pts), 1);
  EXPECT_EQ(GeneratePointsFromArc(start, end, centre, 1.0f, 1, pts), 1);
}

TEST(DieFaceLines, EditedLinesAreTakenOver) {
  DieFaceRun run(SmallPart(), BinderUnder(-1.0f));
  PmxRecord *rc = run.rc();
  // A new record starts with this flag at 1, which makes the computation take saved design lines;
  // here the edited lines are wanted.
  rc->from_saved = 0;
  Outline *pol = ClosedOutline({{-1, -1, 0}, {5, -1, 0}, {5, 3, 0}, {-1, 3, 0}});
  Outline *dol = ClosedOutline({{-2, -2, 0.5f}, {6, -2, 0.5f}, {6, 4, 0.5f}, {-2, 4, 0.5f}});
  Outline *third = ClosedOutline({{-3, -2.5f, 0.5f}, {6.5f, -2.5f, 0.5f}, {6.5f, 4.5f, 0.5f}, {-3, 4.5f, 0.5f}});
  CopyOutLineList(pol, run.list(PMX_KIND3_INPUT));
  CopyOutLineList(dol, run.list(PMX_KIND4_INPUT));
  CopyOutLineList(third, run.list(PMX_KIND5_INPUT));
  // The index is the kind less one, so 2, 3 and 4 announce the inputs of kinds 3, 4 and 5.
  rc->edit_states[2] = rc->edit_states[3] = rc->edit_states[4] = 1;
  EXPECT_EQ(ComputeMeshLines(run.part), 0);
  // The edited punch opening line is taken as drawn, with no offset added.
  EXPECT_EQ(StartPoints(run.list(PMX_POL)), StartPoints(pol));
  EXPECT_EQ(StartPoints(run.list(PMX_DELIVERED_POL)), StartPoints(pol));
  for (int which : {PMX_DOL, PMX_THIRD_LINE}) {
    const auto pts = StartPoints(run.list(which));
    ASSERT_EQ(pts.size(), 4u) << which;
    for (const auto &p : pts) EXPECT_FLOAT_EQ(p[2], -1.0f) << which;  // laid onto the binder
  }
  EXPECT_EQ(StartPoints(run.list(PMX_DOL))[2][0], 6.0f);
  EXPECT_EQ(StartPoints(run.list(PMX_THIRD_LINE))[0][0], -3.0f);
  // Once an edited line is taken over, its state is reset and its input list emptied, so it does
  // not count as a new edit next time.
  EXPECT_EQ(rc->edit_states[2], 0);
  EXPECT_EQ(rc->edit_states[3], 0);
  EXPECT_EQ(run.list(PMX_KIND3_INPUT)->points, nullptr);
  EXPECT_EQ(run.list(PMX_KIND4_INPUT)->points, nullptr);
  // The part's own outline is still extracted although all three lines were given.
  EXPECT_EQ(SegmentCount(run.list(PMX_PART_BOUNDARY)), 12);
  // The edited line runs from -1 to 5 in x, so its long side is 6.
  EXPECT_NEAR(rc->pol_major, 6.0f, 1e-6);
  for (Outline *l : {pol, dol, third}) DeleteOutLineList(l);
}

TEST(DieFaceLines, SavedDesignLinesReplaceTheComputation) {
  DieFaceRun run(SmallPart());
  LineBoundaryCondition *bc = QenNew<LineBoundaryCondition>();
  bc->kind = LBC_DESIGN_LINE;
  bc->active = 1;
  bc->capmx = QenNew<BCCapmxData>();
  // Kind 3 marks the saved line as the punch opening line; it ends up in that list below.
  bc->capmx->kind = 3;
  Outline *saved = ClosedOutline({{-1, -1, 0}, {5, -1, 0}, {5, 3, 0}, {-1, 3, 0}});
  bc->line = QenNew<BCLine>();
  ConvertOutlineToBCLine(saved, bc->line);
  run.part->line_bcs = bc;
  ASSERT_EQ(run.rc()->from_saved, 1);
  EXPECT_EQ(ComputeMeshLines(run.part), 0);
  // The computation clears the flag after taking the saved lines.
  EXPECT_EQ(run.rc()->from_saved, 0);
  const auto pol = StartPoints(run.list(PMX_POL));
  ASSERT_FALSE(pol.empty());
  EXPECT_EQ(pol.front(), (std::array<float, 3>{-1, -1, 0}));
  EXPECT_EQ(run.list(PMX_DOL)->points, nullptr);  // no saved line of kind 4
  EXPECT_EQ(run.rc()->pol_major, 0.0f);           // no sizes on this road
  // This test made the line, so it frees it and clears the pointer before the run is torn down.
  BCDestroyLine(bc->line);
  bc->line = nullptr;
  DeleteOutLineList(saved);
}
