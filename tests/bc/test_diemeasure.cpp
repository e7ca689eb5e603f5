// Draw class and depth, the minimum draw depth, positioning and sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PmxRecord.h"
#include "dieface_helpers.h"
#include "dieface_internal.h"
#include "dieface_lines.h"
#include "diemeasure.h"
#include "fixtures.h"
#include "matrix.h"
#include "model.h"
#include "outline.h"
#include "result.h"

namespace {

// Node numbers start at 1 while the array starts at 0, hence the shift. The node's result array
// must exist already, so a depth computation has to run before this is called.
float Depth(const Model *m, int node) { return m->nodes[node - 1]->result[RESULT_DRAW_DEPTH]; }

// Moves the model by dz along z. Entry 11 is the z translation of a row-major 4 by 4 matrix, and
// the rest stays identity, so x and y do not change.
void Lift(Model *m, double dz) {
  double T[16];
  SetDM4by4ToI(T);
  T[11] = dz;
  TranslateModelDblM(m, T);
}

}  // namespace

TEST(DrawClass, BoundsOfTheClasses) {
  struct Case {
    float nz;
    int cls;
  } cases[] = {{1.0f, 1},      {0.985f, 1},  {0.98499f, 3}, {0.0349f, 3}, {0.0348f, 5}, {-0.01f, 5},
               {-0.0101f, 7},  {-0.5f, 7},   {-0.5001f, 9}, {-1.0f, 9},
               {std::numeric_limits<float>::quiet_NaN(), 9}};
  for (const Case &c : cases) EXPECT_EQ(DrawClassOfNormalZ(c.nz), c.cls) << c.nz;
}

TEST(DrawDepth, FlatPartWithoutBinderAndAStaleBox) {
  DieFaceRun run(SmallPart(4.0f));
  Model *part = run.part;
  // The part is flat at one height, so its true z range is zero, while this box spans 20. The zero
  // depths expected below therefore fail if the box is used without being recomputed.
  for (int i = 0; i < 3; ++i) {  // the creation box, never computed
    part->min[i] = -10.0f;
    part->max[i] = 10.0f;
  }
  EXPECT_EQ(ComputeMinDrawDepth(part), 0);
  ASSERT_NE(part->result, nullptr);
  for (int n = 1; n <= part->num_nodes; ++n) {
    EXPECT_EQ(part->nodes[n - 1]->result[RESULT_DRAW_CLASS], 1.0f);
    EXPECT_EQ(Depth(part, n), 0.0f);
  }
  EXPECT_EQ(run.rc()->min_draw_depth, 0.0f);
  EXPECT_EQ(part->result->max.slot[RESULT_DRAW_DEPTH], 0.0f);
  // All nodes have class 1, yet the maximum is 10: the upper end of the class range does not
  // follow the node values, unlike the depth maximum above.
  EXPECT_EQ(part->result->max.slot[RESULT_DRAW_CLASS], 10.0f);
  EXPECT_EQ(run.rc()->depth_valid, 1);
  EXPECT_EQ(ComputeLiftHeight(part), 0);
  EXPECT_EQ(run.rc()->lift_height, 0.0f);
  float minimum = -1.0f;
  EXPECT_EQ(ComputeDrawDepthPerNode(nullptr, nullptr, &minimum), 1);
  EXPECT_EQ(ComputeDrawDepthPerNode(part, nullptr, nullptr), 1);
  EXPECT_EQ(ComputeMinDrawDepth(nullptr), 1);
  EXPECT_EQ(ComputeLiftHeight(nullptr), 1);
}

// The part at z = 1 and the binder at z = -1 are 2 apart. That smallest gap comes back through the
// pointer, while the node depths are what remains above it, here 0 everywhere. The binder's own
// nodes get a result array too, filled with zero depth.
TEST(DrawDepth, FlatPartTwoAboveAFlatBinder) {
  DieFaceRun run(SmallPart(1.0f), BinderUnder(-1.0f));
  float minimum = 0.0f;
  EXPECT_EQ(ComputeDrawDepthPerNode(run.part, run.binder, &minimum), 0);
  EXPECT_NEAR(minimum, 2.0f, 1e-5);
  for (int n = 1; n <= run.part->num_nodes; ++n) EXPECT_NEAR(Depth(run.part, n), 0.0f, 1e-5);
  ASSERT_NE(run.binder->result, nullptr);
  EXPECT_EQ(run.binder->result->max.slot[RESULT_DRAW_DEPTH], 0.0f);
  for (int n = 1; n <= run.binder->num_nodes; ++n) EXPECT_EQ(Depth(run.binder, n), 0.0f);
  // The contact point and the lift height through it.
  float pz = 0.0f, bz = 0.0f;
  EXPECT_EQ(GetInitialContactPointZCoord(run.part, &pz, &bz), 0);
  EXPECT_FLOAT_EQ(pz, 1.0f);
  EXPECT_FLOAT_EQ(bz, -1.0f);
  EXPECT_EQ(ComputeLiftHeight(run.part), 0);
  EXPECT_FLOAT_EQ(run.rc()->lift_height, 2.0f);
}

TEST(DrawDepth, MoreThanTwentyFailedProjectionsMarkThePart) {
  // Every part node straight above a binder node: each projection reports a
  // failure but delivers the height.
  struct Case {
    // The two grids sit on either side of the limit: 5 * 4 = 20 nodes leave the part unmarked and
    // 7 * 3 = 21 mark it. The minimum must be right in both cases, because a reported failure
    // still delivers a height.
    int nx, ny;  // (nx + 1)(ny + 1) part nodes
    int marked;
  } cases[] = {{4, 3, 0}, {6, 2, 1}};
  for (const Case &c : cases) {
    DieFaceRun run(BuildGrid(c.nx, c.ny), BinderUnder(-1.0f));
    float minimum = 0.0f;
    EXPECT_EQ(ComputeDrawDepthPerNode(run.part, run.binder, &minimum), 0);
    EXPECT_EQ(run.part->projection_failures, c.marked) << c.nx;
    EXPECT_NEAR(minimum, 1.0f, 1e-5);
  }
}

TEST(DrawDepth, RecomputedOnlyAfterAMove) {
  DieFaceRun run(SmallPart(0.0f), BinderUnder(-1.0f));
  EXPECT_EQ(ComputeMinDrawDepth(run.part), 0);
  EXPECT_NEAR(run.rc()->min_draw_depth, 0.0f, 1e-5);
  // Index 7 is node 8. Its gap to the binder grows from 1 to 1.75, but the next call must still
  // return the old values, because a changed coordinate alone does not trigger a new computation.
  run.part->nodes[7]->coord[0][2] = 0.75f;  // by hand: no matrix changes
  EXPECT_EQ(ComputeMinDrawDepth(run.part), 0);
  EXPECT_NEAR(run.rc()->min_draw_depth, 0.0f, 1e-5);
  EXPECT_NEAR(Depth(run.part, 8), 0.0f, 1e-5);
  // A shift of 0.002 is enough to count as a move. It shortens all gaps equally, so node 8 still
  // stands 1.748 - 0.998 = 0.75 above the smallest gap, and that largest remainder becomes the
  // stored minimum draw depth.
  Lift(run.binder, 0.002);  // refreshes the measures of the container's part
  EXPECT_EQ(ComputeMinDrawDepth(run.part), 0);
  EXPECT_NEAR(run.rc()->min_draw_depth, 0.75f, 1e-5);
  EXPECT_NEAR(Depth(run.part, 8), 0.75f, 1e-5);
  EXPECT_NEAR(run.binder->matrix[11], 0.002, 1e-12);
  EXPECT_NEAR(run.binder->nodes[0]->coord[0][2], -0.998f, 1e-6);
  EXPECT_NEAR(run.binder->max[2], -0.998f, 1e-6);
}

// Entries may differ by about 0.001: 0.0009 passes and 0.0011 does not, on the diagonal as well as
// off it. A null matrix gives -1, which is also true in a plain condition, so callers have to
// compare with 1.
TEST(DieFaceMatrices, Comparisons) {
  double m[16], n[16];
  SetDM4by4ToI(m);
  EXPECT_EQ(IsIdenticalMatrix(m), 1);
  m[1] = 0.0011;
  EXPECT_EQ(IsIdenticalMatrix(m), 0);
  m[1] = 0.0009;
  EXPECT_EQ(IsIdenticalMatrix(m), 1);
  m[5] = 1.0011;
  EXPECT_EQ(IsIdenticalMatrix(m), 0);
  EXPECT_EQ(IsIdenticalMatrix(nullptr), -1);
  Matrix4by4Copy(m, n);
  n[15] += 0.0009;
  EXPECT_EQ(IsTwoMatrixSame(m, n), 1);
  // The two additions sum to 0.0012, which takes the entry past the tolerance. Both matrices hold
  // the same non-identity values elsewhere, so this entry alone decides.
  n[15] += 0.0003;
  EXPECT_EQ(IsTwoMatrixSame(m, n), 0);
  EXPECT_EQ(IsTwoMatrixSame(m, nullptr), -1);
}

// The larger side is the major dimension whichever axis it lies on, so the second rectangle swaps
// the sides of the first and expects the same answer.
TEST(DieFaceSizes, MajorAndMinorOfRectangles) {
  struct Case {
    float w, h;
  } cases[] = {{10.0f, 4.0f}, {4.0f, 10.0f}};
  for (const Case &c : cases) {
    Outline *r = ClosedOutline({{0, 0, 0}, {c.w, 0, 0}, {c.w, c.h, 0}, {0, c.h, 0}});
    float major = 0.0f, minor = 0.0f;
    EXPECT_EQ(ComputeMajorDimension(r, &major, &minor), 0);
    EXPECT_FLOAT_EQ(major, 10.0f);
    EXPECT_FLOAT_EQ(minor, 4.0f);
    DeleteOutLineList(r);
  }
  Outline *empty = CreateOutline();
  float major = 0.0f, minor = 0.0f;
  EXPECT_EQ(ComputeMajorDimension(empty, &major, &minor), 0);
  // An empty outline is not reported as an error. The size is what a range gives when it starts at
  // -1.0e30 and 1.0e30 and meets no point, so a return of 0 does not prove that the dimensions are
  // usable.
  EXPECT_FLOAT_EQ(major, -2.0e30f);
  EXPECT_EQ(ComputeMajorDimension(nullptr, &major, &minor), 1);
  DeleteOutLineList(empty);
}

TEST(DieFaceSizes, EditedLineWinsWhenItHasSegments) {
  DieFaceRun run(SmallPart());
  Outline *pol = ClosedOutline({{0, 0, 0}, {6, 0, 0}, {6, 3, 0}, {0, 3, 0}});
  CopyOutLineList(pol, run.list(PMX_POL));
  CopyOutLineList(pol, run.list(PMX_DOL));
  EXPECT_EQ(SetupMajorDimensions(run.part), 0);
  EXPECT_FLOAT_EQ(run.rc()->pol_major, 6.0f);
  EXPECT_FLOAT_EQ(run.rc()->dol_minor, 3.0f);
  // The triangle's box is 2 by 7, which differs from the 6 by 3 rectangle on both sides. The new
  // values can therefore come from no other list than this one.
  Outline *edited = ClosedOutline({{0, 0, 0}, {2, 0, 0}, {2, 7, 0}});
  CopyOutLineList(edited, run.list(PMX_KIND3_INPUT));
  EXPECT_EQ(ComputePunchMajorDimension(run.part), 0);
  EXPECT_FLOAT_EQ(run.rc()->pol_major, 7.0f);
  EXPECT_FLOAT_EQ(run.rc()->pol_minor, 2.0f);
  EXPECT_EQ(SetupMajorDimensions(nullptr), 1);
  DeleteOutLineList(pol);
  DeleteOutLineList(edited);
}

// Without a binder, mode 2 lifts the part from 0.5 to the raise level 1.0. With a binder the part
// stays at 0.5 and the binder goes from -1.0 to 0.25 instead. Mode 1 leaves both where they are.
TEST(Positioning, ModeTwoMovesToTheRaiseLevelModeOneNothing) {
  struct Case {
    int mode;
    bool binder;
    float part_z, binder_z;  // expected afterwards
  } cases[] = {{1, false, 0.5f, 0.0f}, {2, false, 1.0f, 0.0f}, {1, true, 0.5f, -1.0f}, {2, true, 0.5f, 0.25f}};
  for (const Case &c : cases) {
    DieFaceRun run(SmallPart(0.5f), c.binder ? BinderUnder(-1.0f) : nullptr);
    run.rc()->dp.max_raise = c.binder ? 0.25f : 1.0f;
    run.rc()->dp.positioning = c.mode;
    Outline *boundary = CreateOutline();
    // Positioning happens inside this call, as nothing else here moves a model. The boundary
    // outline itself is not examined.
    EXPECT_EQ(GetOutBouPartPOL(run.part, boundary), 0);
    EXPECT_FLOAT_EQ(run.part->nodes[0]->coord[0][2], c.part_z) << c.mode << c.binder;
    // The stored matrix holds the shift, not the final height: 1.0 - 0.5 = 0.5 for the lifted
    // part. For the binder below it is 0.25 + 1.0 = 1.25.
    EXPECT_DOUBLE_EQ(run.rc()->part_matrix_pos[11], c.binder ? 0.0 : c.part_z - 0.5) << c.mode;
    if (c.binder) {
      EXPECT_FLOAT_EQ(run.binder->nodes[0]->coord[0][2], c.binder_z) << c.mode;
      EXPECT_NEAR(run.rc()->binder_matrix_pos[11], c.binder_z + 1.0f, 1e-6) << c.mode;
      EXPECT_EQ(PositionPartBinderInZ(run.binder), 0);
    }
    DeleteOutLineList(boundary);
  }
  EXPECT_EQ(PositionPartBinderInZ(nullptr), 1);
}

TEST(Positioning, ZRangeOfSegmentStartPoints) {
  Outline *list = ClosedOutline({{0, 0, 1}, {1, 0, -2}, {1, 1, 3}});
  float hi = 0.0f, lo = 0.0f;
  EXPECT_EQ(FindMaxAndMinZCoInOutline(list, &hi, &lo), 0);
  EXPECT_EQ(hi, 3.0f);
  EXPECT_EQ(lo, -2.0f);
  // Either extreme may be left out by passing null, at least for the maximum. An empty list is an
  // error here, whereas ComputeMajorDimension accepts one.
  EXPECT_EQ(FindMaxAndMinZCoInOutline(list, nullptr, &lo), 0);
  Outline *empty = CreateOutline();
  EXPECT_EQ(FindMaxAndMinZCoInOutline(empty, &hi, &lo), 1);
  EXPECT_EQ(FindMaxAndMinZCoInOutline(nullptr, &hi, &lo), 1);
  DeleteOutLineList(list);
  DeleteOutLineList(empty);
}

TEST(DieFaceRefresh, AnEditResetsTheRecord) {
  DieFaceRun run(SmallPart(), BinderUnder());
  PmxRecord *rc = run.rc();
  rc->params_processed = 1;
  rc->recompute = 0;
  rc->edit_marks[4] = 1;
  EXPECT_EQ(ReFlushDieFaceResults(run.part), 0);
  EXPECT_EQ(rc->params_processed, 1);  // no edit operation on the models
  // The edit is set on the binder while the part is passed in, so the refresh has to look at both
  // models of the run. With no edit pending, the call above returned success and left the record
  // alone.
  run.binder->edit_op = 3;
  EXPECT_EQ(ReFlushDieFaceResults(run.part), 0);
  EXPECT_EQ(rc->params_processed, 0);
  EXPECT_EQ(rc->recompute, 1);
  EXPECT_EQ(rc->edit_marks[4], 0);
  EXPECT_FLOAT_EQ(rc->lift_height, 1.0f);
  EXPECT_EQ(ReFlushDieFaceResults(nullptr), 1);
}
