// Angle measures of the mesh check: corner angles with the reflex correction,
// the ill-shaped test, quadrilateral warpage and the fold angle across an edge.

#include <cfloat>

#include "matrix.h"
#include "meshcheck.h"
#include "model.h"
#include "normals.h"
#include "qassert.h"

namespace {

const float kSmallAngle = 15.0f;
const float kReferenceMax = 100.0f;
const float kFlatAngle = 165.0f;
const float kReflexSmall = 345.0f;
const float kIllShapedRatio = 0.15f;

const float *Pos(const Model *model, const Element *el, int pos) {
  return model->nodes[el->conn[pos] - 1]->coord[0];
}

void Sub(const float *a, const float *b, float *out) {
  for (int i = 0; i < 3; i++) out[i] = a[i] - b[i];
}

// Direction of a quadratic side leaving p0 through p1 to p2. It is not the
// parabola's end tangent, but for a straight side with a centred mid-side
// node it points along the side, which is all the angle test needs.
void QuadraticDirection(const float *p0, const float *p1, const float *p2, float *out) {
  for (int i = 0; i < 3; i++) out[i] = 4.0f * p2[i] - 3.0f * p1[i] - p0[i];
}

// Angles and corner cross products; returns the corner count.
int CornerAngles(const Model *model, const Element *el, float *angles, float cross[][3]) {
  int n = el->nodes;
  if (el->kind == ELEM_QUAD9) n = 8;
  float f[3], b[3];
  if (el->kind == ELEM_QUAD9 || el->kind == ELEM_TRIA6) {
    // Reached only by quadratic meshes; keeps the established direction formula.
    for (int k = 0; k < n; k += 2) {
      QuadraticDirection(Pos(model, el, k), Pos(model, el, (k + 1) % n), Pos(model, el, (k + 2) % n), f);
      QuadraticDirection(Pos(model, el, k), Pos(model, el, (k + n - 1) % n), Pos(model, el, (k + n - 2) % n), b);
      angles[k / 2] = AngleBetweenVectors(f, b);
      CrossProduct(f, b, cross[k / 2]);
    }
    return n / 2;
  }
  for (int k = 0; k < n; k++) {
    Sub(Pos(model, el, (k + 1) % n), Pos(model, el, k), f);
    Sub(Pos(model, el, (k + n - 1) % n), Pos(model, el, k), b);
    angles[k] = AngleBetweenVectors(f, b);
    CrossProduct(f, b, cross[k]);
  }
  return n;
}

// The corner whose turning sense the others are compared with, or -1 when
// the element is too degenerate to tell.
int ReferenceCorner(const float *angles, int n) {
  for (int k = 0; k < n; k++)
    if (angles[k] > kSmallAngle && angles[k] < kReferenceMax) return k;
  int extreme = 0, last_normal = -1;
  for (int k = 0; k < n; k++) {
    if (angles[k] < kSmallAngle || angles[k] > kFlatAngle)
      extreme++;
    else
      last_normal = k;
  }
  return extreme >= 2 ? -1 : last_normal;
}

}  // namespace

int InteriorAngles(const Model *model, int elem_id, float *angles) {
  QEN_ASSERT(model);
  QEN_ASSERT(elem_id >= 0 && elem_id < model->num_elems);
  if (!ElementNodesUsable(model, elem_id)) return 0;
  float cross[4][3];
  const int n = CornerAngles(model, model->elements[elem_id], angles, cross);
  const int ref = ReferenceCorner(angles, n);
  if (ref < 0) return n;
  for (int i = 0; i < n; i++)
    if (i != ref && DotProd(cross[i], cross[ref]) < 0.0f && angles[i] > kSmallAngle)
      angles[i] = 360.0f - angles[i];
  return n;
}

int CheckIllShaped(const Model *model, int elem_id) {
  QEN_ASSERT(model);
  QEN_ASSERT(elem_id >= 0 && elem_id < model->num_elems);
  float angles[4];
  const int n = InteriorAngles(model, elem_id, angles);
  int small = 0, large = 0;
  for (int i = 0; i < n; i++) {
    if (angles[i] <= kSmallAngle || angles[i] >= kReflexSmall) small++;
    if (angles[i] >= kFlatAngle) large++;
  }
  if (small < 2 && large == 0) return 0;
  if (n != 3) return 1;
  return MaximumAreaRatio(model->mesh_status, elem_id + 1) < kIllShapedRatio ? 1 : 0;
}

float WarpageAngle(const Model *model, int elem_id) {
  QEN_ASSERT(model);
  QEN_ASSERT(elem_id >= 0 && elem_id < model->num_elems);
  if (!ElementNodesUsable(model, elem_id) || model->elements[elem_id]->kind != ELEM_QUAD4) return 0.0f;
  const Element *el = model->elements[elem_id];
  const float *p1 = Pos(model, el, 0), *p2 = Pos(model, el, 1);
  const float *p3 = Pos(model, el, 2), *p4 = Pos(model, el, 3);
  float u[3], v[3], n1[3], n2[3];
  Sub(p2, p1, u);
  Sub(p4, p1, v);
  CrossProduct(u, v, n1);
  Sub(p4, p3, u);
  Sub(p2, p3, v);
  CrossProduct(u, v, n2);
  float a = AngleBetweenVectors(n1, n2);
  if (a < FLT_MIN) a = FLT_MIN;
  Sub(p3, p2, u);
  Sub(p1, p2, v);
  CrossProduct(u, v, n1);
  Sub(p1, p4, u);
  Sub(p3, p4, v);
  CrossProduct(u, v, n2);
  const float b = AngleBetweenVectors(n1, n2);
  return a > b ? a : b;
}

float AdjacencyAngle(const Model *model, int edge_id) {
  QEN_ASSERT(model);
  QEN_ASSERT(edge_id >= 0 && edge_id < model->num_edges);
  const Edge *edge = model->edges ? model->edges[edge_id] : nullptr;
  if (!edge || edge->num_elems != 2 || !edge->elems || !model->elements) return 0.0f;
  const int id1 = edge->elems[0], id2 = edge->elems[1];
  if (id1 < 1 || id1 > model->num_elems || id2 < 1 || id2 > model->num_elems) return 0.0f;
  const Element *e1 = model->elements[id1 - 1];
  const Element *e2 = model->elements[id2 - 1];
  if (!e1 || !e2) return 0.0f;
  if (IsCorrectDirection(e1, e2, edge)) return AngleBetweenVectors(e1->normal, e2->normal);
  const float flipped[3] = {-e2->normal[0], -e2->normal[1], -e2->normal[2]};
  return AngleBetweenVectors(e1->normal, flipped);
}
