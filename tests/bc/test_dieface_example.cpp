// The die-face lines and the boundary curve of the example part, in the
// order of a profile run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PmxRecord.h"
#include "boundary_curve.h"
#include "dieface_helpers.h"
#include "dieface_lines.h"
#include "fixtures.h"
#include "geometry3d.h"
#include "model.h"
#include "nastran.h"
#include "outline.h"

namespace {

// Projects the point onto the line through a and b and holds t between 0 and 1, so beyond an end
// the distance to that end counts. With a (0, 0), b (4, 0) and the point (6, 0), t is 1.5, held to
// 1, and the result is 2. A segment of no length takes t = 0 instead of dividing by zero.
float DistanceToSegment(float px, float py, const GeometryPoint *a, const GeometryPoint *b) {
  const float dx = b->x - a->x, dy = b->y - a->y, len2 = dx * dx + dy * dy;
  float t = len2 > 0.0f ? ((px - a->x) * dx + (py - a->y) * dy) / len2 : 0.0f;
  t = std::fmin(std::fmax(t, 0.0f), 1.0f);
  return std::hypot(px - (a->x + t * dx), py - (a->y + t * dy));
}

// The last point is not joined to the first, so a closed curve has to repeat its first point to be
// measured all round. Fewer than two points leave 1e30.
float DistanceToCurve(float px, float py, const Curve *c) {
  float best = 1e30f;
  for (const GeometryPoint *p = c->first; p && p->next; p = p->next)
    best = std::fmin(best, DistanceToSegment(px, py, p, p->next));
  return best;
}

}  // namespace

TEST(DieFaceExample, LinesAndBoundaryCurveInRunOrder) {
  Model *part = PrepareForRun(LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_punch_pfg.nas", nullptr));
  Model *binder = PrepareForRun(LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_binder_pfg.nas", nullptr), true);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(binder, nullptr);
  GroupForRun(part, binder);
  const float binder_z = binder->nodes[0]->coord[0][2];

  // The record with the example's design values, prepared once.
  part->pmx = CreatePmxRecord();
  PmxRecord *rc = part->pmx;
  ASSERT_NE(rc, nullptr);
  DesignParameters &dp = rc->dp;
  dp.max_raise = 1.0f;
  dp.punch_line_offset = 0.0f;
  dp.die_line_offset = 0.5f;
  dp.third_line_offset = 1.0f;
  dp.radius1 = dp.radius2 = 0.5f;
  dp.positioning = 1;
  EXPECT_EQ(ProcessMinDesignParms(part), 0);
  rc->params_processed = 1;
  EXPECT_NEAR(rc->min_draw_depth, 3.0f, 1e-4);

  // The boundary-curve step of the section planes.
  EXPECT_EQ(ComputeMeshLines(part), 0);
  rc->num_nodes = part->num_nodes;
  rc->num_elems = part->num_elems;
  for (int which : {PMX_PART_BOUNDARY, PMX_POL, PMX_DOL, PMX_THIRD_LINE})
    EXPECT_EQ(SegmentCount(rc->lists[which]), 152) << which;
  for (int which : {PMX_DOL, PMX_DELIVERED_DOL, PMX_THIRD_LINE})
    for (const auto &p : AllPoints(rc->lists[which])) ASSERT_NEAR(p[2], binder_z, 1e-4) << which;
  EXPECT_NEAR(binder_z, 0.0f, 1e-6);
  EXPECT_NEAR(rc->min_draw_depth, 3.0f, 1e-4);
  // The die opening line lies another 0.5 outside the punch opening line, so its long side must be
  // larger.
  EXPECT_GT(rc->dol_major, rc->pol_major);

  Curve *first = nullptr, *last = nullptr, *se = nullptr, *ee = nullptr;
  int sym = -1;
  ASSERT_EQ(GetCurvesFromPmxRcStruct(part, &first, &last, &sym, &se, &ee), 0);
  EXPECT_EQ(sym, 0);
  int curves = 0;
  for (const Curve *c = first; c; c = c->next) ++curves;
  EXPECT_EQ(curves, 4);
  Curve *boundary = first;
  ASSERT_EQ(boundary->first->id, boundary->last->id);  // closed: drop the repeat
  DeletePointInList(boundary->last, &boundary->first, &boundary->last);
  // The deletion is given only the two list ends, so the count is lowered by hand; the buffer is
  // sized from it next.
  boundary->num_points--;
  NormalBuffer buffer;
  ResizeNormals(&buffer, boundary->num_points);
  // The order matters: normals are set for the points, refinement then changes the number of
  // points, and the buffer is rewritten from the curve before any ray is cast.
  DefineSubRegionsOfMeshEdge(part, boundary, &buffer, sym, se, ee);
  int count = 0;
  RefineCorners(boundary, &buffer, sym, rc->symm_start, rc->symm_end, &count);
  RedefineNormalsInNorm_storage(boundary, &buffer);
  EXPECT_GE(count, boundary->num_points);
  EXPECT_EQ(NormalCount(&buffer), boundary->num_points);
  Curve *rays = nullptr, *rays_last = nullptr;
  ProjectParametrizePol_head(boundary, last, &buffer, &rays, &rays_last, sym);
  NormalCorrection(&rays, &rays_last, &buffer, sym);
  EXPECT_EQ(rays, nullptr);
  RedefineNormalsInPara_pos(boundary, &buffer);

  // The mean of the points serves as an inner reference; a pair is outward when it leans away from
  // it.
  float cx = 0.0f, cy = 0.0f;
  for (const GeometryPoint *p = boundary->first; p; p = p->next) {
    cx += p->x / boundary->num_points;
    cy += p->y / boundary->num_points;
  }
  for (const GeometryPoint *p = boundary->first; p; p = p->next) {
    EXPECT_GT(std::hypot(p->u, p->v), 0.5f) << p->id;
    EXPECT_GT(p->u * (p->x - cx) + p->v * (p->y - cy), 0.0f) << p->id;  // outward
    // A ray that missed would leave its old pair in place, and this distance would show it.
    EXPECT_LT(DistanceToCurve(p->x + p->u, p->y + p->v, last), 1e-3f) << p->id;
  }
  // boundary is the head of this chain, so it is freed here with the other curves.
  DestroyCurves(first);
  DestroyPrepared(binder);
  DestroyPrepared(part);
}
