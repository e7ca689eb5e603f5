// Outward directions, planar normals and the two offsets of outlines.
#include <cmath>

#include "PmxRecord.h"
#include "bc.h"
#include "matrix.h"
#include "model.h"
#include "outline.h"
#include "outline_internal.h"
#include "outline_ops.h"
#include "pmx_geometry.h"

// The segment after s with the list taken as closed, and the one before it.
static Outline *ClosedNext(Outline *head, Outline *s) { return s->next && s->next != head ? s->next : head; }
static Outline *ClosedPrev(Outline *head, Outline *s) { return s == head ? GetOutlineListTail(head) : s->prev; }

static bool ElementHoldsNode(const Element *e, int node) {
  for (int i = 0; i < e->nodes; ++i)
    if (e->conn[i] == node) return true;
  return false;
}

int GetElementNormalVectorFromTwoEdgeNodes(const Model *model, int a, int b, float *out) {
  const Element *found = nullptr;
  if (const Node *na = ModelNode(model, a)) {
    for (int i = 0; i < na->num_elems; ++i) {
      const Element *e = ModelElement(model, na->elems[i]);
      if (e && ElementHoldsNode(e, b)) found = e;
    }
  }
  if (!found) found = ModelElement(model, 1);
  for (int k = 0; k < 3; ++k) out[k] = found ? found->normal[k] : 0.0f;
  return 0;
}

static void SetDirection(BCPoint *p, const float *d) {
  if (!p) return;
  for (int k = 0; k < 3; ++k) p->offset_dir[k] = d[k];
}

static void AddDirection(BCPoint *p, const BCPoint *from) {
  if (!p || !from) return;
  for (int k = 0; k < 3; ++k) p->offset_dir[k] += from->offset_dir[k];
}

// The outward normal of each boundary edge onto its start and second point;
// false at a segment without points.
static bool SetEdgeNormals(const Model *part, Outline *boundary) {
  for (Outline *s = boundary; s; s = s->next == boundary ? nullptr : s->next) {
    if (!s->points) return false;
    const BCPoint *p = s->points, *q = EndPoint(s);
    const float d[3] = {q->pos[0] - p->pos[0], q->pos[1] - p->pos[1], q->pos[2] - p->pos[2]};
    float n[3], t[3];
    GetElementNormalVectorFromTwoEdgeNodes(part, p->node, q->node, n);
    CrossProd(d, n, t);
    SetDirection(s->points, t);
    SetDirection(SecondPoint(s), t);
  }
  return true;
}

int ComputeOutwardTangentFromPartEdge(Model *part, Outline *b, Outline *out) {
  if (!part || !b || !out) return 1;
  if (!SetEdgeNormals(part, b)) return b->points ? 0 : 1;
  CopyOutLineList(b, out);
  const PmxRecord *pmx = part->pmx;
  const int start = pmx ? pmx->symm_start : 0, end = pmx ? pmx->symm_end : 0;
  for (Outline *s = b, *o = out; s && o; s = s->next, o = o->next) {
    const Outline *r = ClosedPrev(b, s), *u = ClosedNext(b, s);
    BCPoint *os = o->points, *o2 = SecondPoint(o);
    const BCPoint *s_start = s->points, *s_end = EndPoint(s);
    if (!s_start || !os) break;
    if (!AtSymmetryNode(s_start, start) && !AtSymmetryNode(s_start, end)) AddDirection(os, SecondPoint(r));
    if (!AtSymmetryNode(s_end, start) && !AtSymmetryNode(s_end, end)) AddDirection(o2, u->points);
    if (pmx && AtSymmetryNode(s_start, start)) SetDirection(os, pmx->start_dir);
    if (pmx && AtSymmetryNode(s_end, end)) SetDirection(o2, pmx->end_dir);
    VecNormalize(os->offset_dir);
    if (o2) VecNormalize(o2->offset_dir);
  }
  return 0;
}

// The planar unit vector from c to p.
static void Radial(const float *p, const float *c, float *out) {
  out[0] = p[0] - c[0];
  out[1] = p[1] - c[1];
  out[2] = 0.0f;
  Normalization(out);
}

int GetArcCenter(const float *p, const float *q, float radius, float *centre) {
  if (!p || !q || !centre || std::fabs(radius) < 5e-05f) return 1;
  float dx = p[0] - q[0], dy = p[1] - q[1];
  float s = std::sqrt(dx * dx + dy * dy) / (2.0f * radius);
  if (std::fabs(s) > 1.0f) return 1;  // the chord is longer than the diameter
  float c = std::sqrt(1.0f - s * s);
  float cs = c * c - s * s, sn = 2.0f * s * c;
  float X, Y;
  int rc = SoveLinearEqsSet2(1.0f - cs, sn, p[0] - q[0] * cs + q[1] * sn, sn, cs - 1.0f,
                             q[0] * sn + q[1] * cs - p[1], &X, &Y);
  if (rc != 0) return rc;
  centre[0] = X;
  centre[1] = Y;
  // Signed, as the outline code has always compared the heights.
  if (p[2] - q[2] < 5e-05f) centre[2] = p[2];
  return 0;
}

int ComputeOutlinePointNormalIn2D(const Outline *segment, float *na, float *nb) {
  if (!segment || !na || !nb || !segment->points) return 1;
  const float *p = segment->points->pos, *q = EndPoint(segment)->pos;
  if (segment->kind == 1) {
    na[0] = q[1] - p[1];
    na[1] = -(q[0] - p[0]);
    na[2] = 0.0f;
    Normalization(na);
    for (int k = 0; k < 3; ++k) nb[k] = na[k];
    return 0;
  }
  if (segment->kind != 2) return 1;
  float c[3] = {0.0f, 0.0f, 0.0f};
  int rc = GetArcCenter(p, q, segment->radius, c);
  if (rc != 0) return rc;
  Radial(p, c, na);
  Radial(q, c, nb);
  return 0;
}

static Outline *ListHead(const Outline *s) {
  const Outline *h = s;
  while (h->prev && h->prev != s) h = h->prev;
  return const_cast<Outline *>(h);
}

// The neighbours of a segment with the list taken as closed. Found once per
// list, so that a walk over the list stays linear.
struct ClosedList {
  Outline *head;
  Outline *tail;
  bool circular;
};

static ClosedList ListAround(const Outline *segment) {
  Outline *head = ListHead(segment);
  ClosedList list = {head, nullptr, false};
  for (Outline *s = head->next; s; s = s->next)
    if (s == head) {
      list.circular = true;
      break;
    } else {
      list.tail = s;
    }
  if (!list.tail) list.tail = head;
  return list;
}

static void Neighbours(const ClosedList &list, Outline *s, const Outline **r, const Outline **u) {
  if (list.circular) {
    *r = s->prev;
    *u = s->next;
    return;
  }
  *r = s == list.head ? list.tail : s->prev;
  *u = s->next ? s->next : list.head;
}

static int AveNormal(const Outline *r, const Outline *segment, const Outline *u, float *out1, float *out2,
                     int start_node, int end_node) {
  float r_start[3], r_end[3], u_start[3], u_end[3], s_end[3];
  int rc = ComputeOutlinePointNormalIn2D(r, r_start, r_end) + ComputeOutlinePointNormalIn2D(u, u_start, u_end) +
           ComputeOutlinePointNormalIn2D(segment, out1, s_end);
  if (rc != 0) return rc;
  if (!AtSymmetryNode(segment->points, start_node)) {
    out1[0] += r_end[0];
    out1[1] += r_end[1];
    out1[2] = 0.0f;
  }
  Normalization(out1);
  for (int k = 0; k < 3; ++k) out2[k] = s_end[k];
  if (!AtSymmetryNode(SecondPoint(segment), end_node)) {
    out2[0] += u_start[0];
    out2[1] += u_start[1];
    out2[2] = 0.0f;
  }
  Normalization(out2);
  return 0;
}

int ComputeOutlinePointAveNormalIn2D(const Outline *segment, float *out1, float *out2, int start_node,
                                     int end_node) {
  if (!segment || !out1 || !out2 || (!segment->prev && !segment->next)) return 1;
  Outline *head = ListHead(segment);
  Outline *s = const_cast<Outline *>(segment);
  return AveNormal(ClosedPrev(head, s), segment, ClosedNext(head, s), out1, out2, start_node, end_node);
}

static void MoveAlong(BCPoint *target, const BCPoint *from, double d, const float *dir, int axes) {
  for (int k = 0; k < axes; ++k) target->pos[k] = static_cast<float>(from->pos[k] + d * dir[k]);
}

int OffsetForFirstPOL(Model *, const Outline *source, Outline *target, double offset) {
  if (!source || !target) return 1;
  if (CopyOutLineList(source, target) != 0) return 1;
  if (std::fabs(offset) < 0.001) return 0;
  const Outline *s = source;
  for (Outline *t = target; s && t; s = s->next, t = t->next) {
    if (!s->points || !t->points) return 1;
    BCPoint *t_end = EndPoint(t), *t_second = SecondPoint(t);
    MoveAlong(t->points, s->points, offset, t->points->offset_dir, 3);
    if (t_end != t->points) MoveAlong(t_end, EndPoint(s), offset, (t_second ? t_second : t_end)->offset_dir, 3);
  }
  return 0;
}

int OffsetAnOutlineList(const PmxRecord *rc, const Outline *source, Outline *target, double offset) {
  if (!rc || !source || !target) return 1;
  if (CopyOutLineList(source, target) != 0) return 1;
  if (std::fabs(offset) < 0.001) return 0;
  int status = 1;
  const ClosedList list = ListAround(source);
  const bool alone = !source->prev && !source->next;
  Outline *s = const_cast<Outline *>(source);
  for (Outline *t = target; s && t; s = s->next, t = t->next) {
    if (!s->points || !t->points) return status;
    float na[3] = {0.0f, 0.0f, 0.0f}, nb[3] = {0.0f, 0.0f, 0.0f}, dir[3];
    const Outline *r = nullptr, *u = nullptr;
    Neighbours(list, s, &r, &u);
    status = alone ? 1 : AveNormal(r, s, u, na, nb, rc->symm_start, rc->symm_end);
    const BCPoint *p = s->points, *q = EndPoint(s);
    const float *da = na, *db = nb;
    if (AtSymmetryNode(p, rc->symm_start)) {
      Radial(p->pos, rc->symm_centre, dir);
      da = dir;
    }
    MoveAlong(t->points, p, offset, da, 2);
    if (AtSymmetryNode(q, rc->symm_end)) {
      Radial(q->pos, rc->symm_centre, dir);
      db = dir;
    }
    if (EndPoint(t) != t->points) MoveAlong(EndPoint(t), q, offset, db, 2);
  }
  return 0;
}

static void Midpoint(BCPoint *target, const BCPoint *a, const BCPoint *b) {
  for (int k = 0; k < 3; ++k) target->pos[k] = (a->pos[k] + b->pos[k]) / 2.0f;
}

int StetchOutlineList(Model *part, const Outline *source, Outline *target) {
  if (!source || !target) return 1;
  if (CopyOutLineList(source, target) != 0) return 1;
  const PmxRecord *pmx = part ? part->pmx : nullptr;
  const int start = pmx ? pmx->symm_start : 0, end = pmx ? pmx->symm_end : 0;
  Outline *src = const_cast<Outline *>(source);
  Outline *s = src;
  for (Outline *t = target; s && t; s = s->next, t = t->next) {
    const Outline *r = ClosedPrev(src, s), *u = ClosedNext(src, s);
    if (!s->points || !r->points || !u->points) return 1;
    const BCPoint *p = s->points, *q = EndPoint(s);
    if (!AtSymmetryNode(p, start) && !AtSymmetryNode(p, end) && SecondPoint(r)) Midpoint(t->points, p, SecondPoint(r));
    if (!AtSymmetryNode(q, start) && !AtSymmetryNode(q, end)) Midpoint(EndPoint(t), q, u->points);
  }
  return 0;
}
