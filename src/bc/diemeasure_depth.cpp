// Draw class and depth of the part's nodes, the minimum draw depth, the
// contact point and the lift height.
#include <cmath>
#include <cstdio>

#include "PmxRecord.h"
#include "diemeasure.h"
#include "dieface_internal.h"
#include "geometry3d.h"
#include "matrix.h"
#include "model.h"
#include "pmx_projection.h"
#include "result.h"

namespace {

// Sorts part nodes into draw classes by the z of their normals, measures their height over the
// binder, and derives the depth range, the first contact point and the lift height from that.
// ComputeMinDrawDepth wraps the per-node run and repeats it only when a matrix has changed or the
// stored depth is not marked valid. The contact search looks for a node whose stored depth is
// about 0, so with a binder it needs that run first, and ComputeLiftHeight builds on the contact
// search. Values pass between the steps through the node results, the part's Result and its
// PmxRecord.
const int kFailureLimit = 20;

Node *NodeAt(const Model *m, int i) { return m->nodes ? m->nodes[i] : nullptr; }

// The model's result, made when it has none.
Result *TakeOrMakeResult(Model *m) {
  if (!m->result) m->result = CreateResult();
  return m->result;
}

void SetLimits(Result *r, int slot, float lo, float hi) {
  r->min.slot[slot] = lo;
  r->max.slot[slot] = hi;
}

// Depth of every part node to the binder below it, the lowest node at 0.
void DepthsOverBinder(Model *part, const Model *binder, Result *r, float *minimum) {
  float lo = 1.0e30f, hi = -1.0e30f, height = 0.0f;
  int failures = 0;
  NodeGrid *grid = CreateNodeGrid(binder);  // the binder stays put during the loop
  for (int i = 0; i < part->num_nodes; ++i) {
    Node *n = NodeAt(part, i);
    if (!n) continue;
    float h = height;
    const int status = GetProjectedZOverGrid(binder, grid, n->coord[0], &h);
    // Any status other than 0 counts as a failure, and the 21st raises the flag. The flag is not
    // cleared here, and the loop goes on, so the remaining nodes still get a depth.
    if (status != 0 && ++failures > kFailureLimit) part->projection_failures = 1;
    if (status != 1) height = h;  // 1: no height delivered, the previous one stays
    // The raw depth is negative where the node lies below the binder. Raw depths of -3, 2 and 7
    // give lo = -3 and an upper limit of 10, and end as 0, 5 and 10.
    const float depth = n->coord[0][2] - height;
    n->result[RESULT_DRAW_DEPTH] = depth;
    if (depth < lo) lo = depth;
    if (depth > hi) hi = depth;
  }
  DestroyNodeGrid(grid);
  SetLimits(r, RESULT_DRAW_DEPTH, 0.0f, hi - lo);
  *minimum = lo;
  // The lowest depth is known only after the first pass, so the shift takes a second one. *minimum
  // keeps the unshifted value.
  for (int i = 0; i < part->num_nodes; ++i)
    if (Node *n = NodeAt(part, i)) n->result[RESULT_DRAW_DEPTH] -= lo;
}

// True when the stored depth can be reused. A missing matrix makes IsTwoMatrixSame return -1,
// which counts as changed here. A node edit that leaves both matrices alone is noticed only if
// depth_valid has been reset.
bool SameMatrices(const Model *part, const Model *binder, const PmxRecord *rc) {
  if (IsTwoMatrixSame(part->matrix, rc->part_matrix_depth) != 1) return false;
  if (binder && IsTwoMatrixSame(binder->matrix, rc->binder_matrix_depth) != 1) return false;
  return rc->depth_valid == 1;
}

}  // namespace

void ShowDieFaceProgress(Model *model, const char *text) {
  char line[128];
  std::snprintf(line, sizeof line, "\t %s", text);
  PutMessageOnModelWin(model, line);
}

PmxRecord *TakeOrMakeRecord(Model *part) {
  if (!part->pmx) part->pmx = CreatePmxRecord();
  return part->pmx;
}

// The tests run from high to low, so each needs only its lower bound: 0.5 gives 3, 0 gives 5 and
// -0.3 gives 7.
int DrawClassOfNormalZ(float nz) {
  if (nz >= 0.985f) return 1;
  if (nz >= 0.0349f) return 3;
  if (static_cast<double>(nz) >= -0.01) return 5;
  if (static_cast<double>(nz) >= -0.5) return 7;
  return 9;  // also a normal z that is not a number
}

int ComputeDrawDepthPerNode(Model *part, Model *binder, float *minimum) {
  if (!part || !minimum) return 1;
  Result *r = TakeOrMakeResult(part);
  if (!r) return 1;
  // The branch without a binder measures from part->min and part->max, so they must match the
  // current nodes.
  UpdateMaxMin(part);
  for (int i = 0; i < part->num_nodes; ++i)
    if (Node *n = NodeAt(part, i)) n->result[RESULT_DRAW_CLASS] = static_cast<float>(DrawClassOfNormalZ(n->normal[0][2]));
  SetLimits(r, RESULT_DRAW_CLASS, 0.0f, 10.0f);
  if (!binder) {
    for (int i = 0; i < part->num_nodes; ++i)
      if (Node *n = NodeAt(part, i)) n->result[RESULT_DRAW_DEPTH] = n->coord[0][2] - part->min[2];
    SetLimits(r, RESULT_DRAW_DEPTH, 0.0f, part->max[2] - part->min[2]);
    *minimum = 0.0f;
    return 0;
  }
  UpdateMaxMin(binder);
  DepthsOverBinder(part, binder, r, minimum);
  Result *br = TakeOrMakeResult(binder);
  if (!br) return 1;
  // The binder is the surface the depths are measured from, so its own nodes carry 0 and both its
  // limits are 0.
  for (int i = 0; i < binder->num_nodes; ++i)
    if (Node *n = NodeAt(binder, i)) n->result[RESULT_DRAW_DEPTH] = 0.0f;
  SetLimits(br, RESULT_DRAW_DEPTH, 0.0f, 0.0f);
  return 0;
}

int ComputeMinDrawDepth(Model *model) {
  Model *part, *binder;
  if (FindPartAndBinder(model, &part, &binder) != 0) return 1;
  PmxRecord *rc = TakeOrMakeRecord(part);
  if (!rc || !part->matrix) return 1;
  if (SameMatrices(part, binder, rc)) return 0;
  ShowDieFaceProgress(part, "Start to compute the minimum draw depth");
  float minimum = 0.0f;
  ComputeDrawDepthPerNode(part, binder, &minimum);
  ShowDieFaceProgress(part, "Finish computing the minimum draw depth");
  if (!part->result) return 1;
  // With a binder the upper limit is the span between the smallest and the largest raw depth;
  // without one it is the height of the part.
  rc->min_draw_depth = part->result->max.slot[RESULT_DRAW_DEPTH];
  // The matrices are stored after the run, so the next call with both models in the same place
  // ends at SameMatrices.
  Matrix4by4Copy(part->matrix, rc->part_matrix_depth);
  if (binder && binder->matrix) Matrix4by4Copy(binder->matrix, rc->binder_matrix_depth);
  rc->depth_valid = 1;
  return 0;
}

int GetInitialContactPointZCoord(Model *model, float *part_z, float *binder_z) {
  Model *part, *binder;
  if (!part_z || !binder_z || FindPartAndBinder(model, &part, &binder) != 0) return 1;
  if (!binder) {
    UpdateMaxMin(part);
    // The loop does not stop at the first match: among several nodes within 0.001 of the lowest z,
    // the last one sets *part_z.
    for (int i = 0; i < part->num_nodes; ++i) {
      const Node *n = NodeAt(part, i);
      if (!n || std::fabs(n->coord[0][2] - part->min[2]) > 0.001f) continue;
      *part_z = n->coord[0][2];
      *binder_z = part->min[2];
    }
    return 0;
  }
  const int status = ComputeMinDrawDepth(part);
  UpdateMaxMin(binder);
  // The outputs are written only once a contact node is found, so callers preset them with a
  // usable height.
  for (int i = 0; i < part->num_nodes; ++i) {
    const Node *n = NodeAt(part, i);
    // After the shift the lowest node holds 0, and the small bound allows for rounding. The first
    // such node in list order is taken, even if several touch together.
    if (!n || std::fabs(n->result[RESULT_DRAW_DEPTH]) >= 5e-05f) continue;
    *part_z = n->coord[0][2];
    GetProjectedZFromOneModelToAnother(binder, n->coord[0], binder_z);
    return 0;
  }
  return status;
}

int ComputeLiftHeight(Model *model) {
  Model *part, *binder;
  if (FindPartAndBinder(model, &part, &binder) != 0) return 1;
  PmxRecord *rc = TakeOrMakeRecord(part);
  if (!rc) return 1;
  UpdateMaxMin(part);
  if (!binder) {
    rc->lift_height = part->max[2] - part->min[2];
    return 0;
  }
  // Both start at the part's lowest z, so if no contact node is found the lift height becomes the
  // part's height. With the part's top at 80 and the binder at 10 under the contact point, it is
  // 70.
  float pz = part->min[2], bz = part->min[2];
  GetInitialContactPointZCoord(part, &pz, &bz);
  rc->lift_height = part->max[2] - bz;
  return 0;
}
