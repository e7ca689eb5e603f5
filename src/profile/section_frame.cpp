// The frame of one section plane: the direction in which the section
// leaves the part, chosen by how steep the boundary elements stand.

#include <cmath>

#include "geometry3d.h"
#include "matrix.h"
#include "model.h"
#include "pmx_geometry.h"
#include "profile.h"
#include "section_internal.h"

namespace {

enum { FLAT = 0, STEEP = 1, ACROSS = 3 };

const float kVertical[3] = {0.0f, 0.0f, 1.0f};

// The neighbour after p, wrapping round past a first point of p's own node.
const GeometryPoint *After(const Curve *c, const GeometryPoint *p) {
  if (p->next != nullptr) return p->next;
  const GeometryPoint *n = c->first;
  return n != nullptr && n->id == p->id ? n->next : n;
}

const GeometryPoint *Before(const Curve *c, const GeometryPoint *p) {
  if (p->prev != nullptr) return p->prev;
  const GeometryPoint *r = c->last;
  return r != nullptr && r->id == p->id ? r->prev : r;
}

// The outward bisector of the two boundary edges at p in their elements'
// mean plane; false at an end point (a neighbour on p's own node, or no
// edge to a neighbour).
bool Bisector(Model *part, const Curve *c, const GeometryPoint *p, float b[3]) {
  const GeometryPoint *n = After(c, p), *r = Before(c, p);
  if (n == nullptr || r == nullptr || n->id == p->id || r->id == p->id) return false;
  float en[3], er[3], t[3];
  if (GetEdgeDirections(part, p->id, n->id, en, t) < 0) return false;
  if (GetEdgeDirections(part, p->id, r->id, er, t) < 0) return false;
  for (int i = 0; i < 3; ++i) b[i] = -0.5f * (en[i] + er[i]);
  return true;
}

void PlaneFrom(const float d[3], Profile *profile) {
  CrossProd(d, kVertical, profile->normal);
  CrossProd(kVertical, profile->normal, profile->axis);
}

}  // namespace

void SetSectionFrame(Model *part, const Curve *boundary, const GeometryPoint *p, Profile *profile) {
  const Node *node = ModelNode(part, p->id);
  float d[3] = {p->u, p->v, 0.0f};
  VecNormalize(d);
  for (int i = 0; i < 3; ++i) {
    profile->vertical[i] = kVertical[i];
    profile->direction[i] = 0.0f;
  }
  int kind = FLAT;
  const float *n = node->normal[0];
  if (std::fabs(n[2]) > 1e-6f) {
    profile->direction[0] = d[0];
    profile->direction[1] = d[1];
    profile->direction[2] = -(n[0] * d[0] + n[1] * d[1]) / n[2];
    VecNormalize(profile->direction);
    kind = STEEP;
  }
  float b[3];
  const bool inner = Bisector(part, boundary, p, b);
  const bool usable = inner && VecNormalize(b) == 0;
  if (usable) {
    const float t1 = std::fabs(DotProduct(b, kVertical)), t2 = std::fabs(DotProduct(b, d));
    if (t1 >= 0.7f)
      kind = STEEP;
    else if (t2 < 0.4f)
      kind = ACROSS;
  }
  const float old_d[3] = {d[0], d[1], d[2]};
  if (usable && (kind == STEEP || kind == ACROSS)) {
    for (int i = 0; i < 3; ++i) profile->direction[i] = b[i];
    if (kind == ACROSS)
      for (int i = 0; i < 3; ++i) d[i] = b[i];
  }
  PlaneFrom(d, profile);
  if (kind == ACROSS && VecLength(profile->normal) < 1e-6f && VecLength(profile->axis) < 1e-6f)
    PlaneFrom(old_d, profile);
}
