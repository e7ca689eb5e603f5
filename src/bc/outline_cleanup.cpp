// Clean-up of offset outlines: local loops, concave corners, circular lists.
#include <cmath>

#include "PmxRecord.h"
#include "bc.h"
#include "matrix.h"
#include "outline.h"
#include "outline_internal.h"
#include "outline_ops.h"

int SoveLinearEqsSet2(float a, float b, float c, float d, float e, float f, float *x, float *y) {
  if (!x || !y) return 1;
  float det = a * e - b * d;
  if (std::fabs(det) < 5e-05f) return 1;
  *x = (c * e - b * f) / det;
  *y = (a * f - c * d) / det;
  return 0;
}

int GetLineEquation(const float *p1, const float *p2, float *A, float *B, float *C) {
  if (!p1 || !p2 || !A || !B || !C) return 1;
  if (std::fabs(p2[0] - p1[0]) < 0.001f) {
    *A = 1.0f;
    *B = 0.0f;
    *C = -p1[0];
    return 0;
  }
  *B = 1.0f;
  return SoveLinearEqsSet2(p1[0], 1.0f, -p1[1], p2[0], 1.0f, -p2[1], A, C);
}

int GetIntersectPointsInTwoLines(const float *P1, const float *P2, const float *Q1, const float *Q2, float *out) {
  if (!out) return 1;
  float a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
  int rc = GetLineEquation(P1, P2, &a1, &b1, &c1);
  rc += GetLineEquation(Q1, Q2, &a2, &b2, &c2);
  rc += SoveLinearEqsSet2(a1, b1, -c1, a2, b2, -c2, &out[0], &out[1]);
  out[2] = 0.0f;
  return rc;
}

static bool Near(double a, double b) { return std::fabs(a - b) < static_cast<double>(0.005f); }

// a < c <= b or b < c <= a.
static bool Between(double c, double a, double b) { return (a < c && c <= b) || (b < c && c <= a); }

int IsIntersectPntInSegmentMiddle(const float *P1, const float *P2, const float *X) {
  if (!P1 || !P2 || !X) return -1;
  if (IsTwoCoordPointsSame(P1, P2) == 1) return -1;
  auto sq = [](const float *a, const float *b) {
    double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1];
    return dx * dx + dy * dy;
  };
  double d1 = sq(X, P1), d2 = sq(X, P2), len = sq(P1, P2);
  if (d1 < 5e-05 || d2 < 5e-05) return 2;
  if (d1 < len && d2 < len) return 1;
  auto near_all = [](const float *a, const float *b) {
    return Near(a[0], b[0]) && Near(a[1], b[1]) && Near(a[2], b[2]);
  };
  if (near_all(X, P1) || near_all(X, P2)) return 2;
  bool inside;
  if (Near(P1[0], P2[0])) {
    double zmin = P1[2] < P2[2] ? P1[2] : P2[2];
    inside = Between(X[1], P1[1], P2[1]) && (Between(X[2], P1[2], P2[2]) || double(X[2]) == zmin);
  } else if (Near(P1[1], P2[1])) {
    inside = Between(X[0], P1[0], P2[0]) && Between(X[2], P1[2], P2[2]);
  } else if (Near(P1[2], P2[2])) {
    inside = Between(X[0], P1[0], P2[0]) && Between(X[1], P1[1], P2[1]);
  } else {
    inside = Between(X[0], P1[0], P2[0]) && Between(X[1], P1[1], P2[1]) && Between(X[2], P1[2], P2[2]);
  }
  return inside ? 1 : 0;
}

static bool IsTwoPointLine(const Outline *s) { return s->kind == 1 && SecondPoint(s); }

// Makes the list circular; with_prev also links the head back to the tail.
static void MakeCircular(Outline *list, bool with_prev) {
  Outline *tail = GetOutlineListTail(list);
  tail->next = list;
  if (with_prev) list->prev = tail;
}

// The tail of a circular list (or of an open one).
static Outline *CircleTail(Outline *list) { return GetOutlineListTail(list); }

// Removes a segment of the circular list and returns the record that now
// holds what followed it. Removing the head moves the second segment into
// the head record, so a pointer to that segment is moved onto the head.
static Outline *RemoveFromCircle(Outline *list, Outline *seg, Outline *&kept) {
  Outline *after = seg->next;
  if (seg == list) {
    if (kept == after) kept = list;
    after = list;
  }
  DeleteAnOutlineFromCircleList(list, seg);
  return after;
}

static int SegmentsBetween(const Outline *a, const Outline *b) {
  int k = 0;
  for (const Outline *s = a->next; s != b; s = s->next) ++k;
  return k;
}

static bool Crosses(const Outline *a, const Outline *b) {
  if (b == a->next || b == a->prev || a == b->next || a == b->prev) return false;
  float x[3];
  const float *a1 = a->points->pos, *a2 = SecondPoint(a)->pos;
  const float *b1 = b->points->pos, *b2 = SecondPoint(b)->pos;
  if (GetIntersectPointsInTwoLines(a1, a2, b1, b2, x) != 0) return false;
  int ia = IsIntersectPntInSegmentMiddle(a1, a2, x), ib = IsIntersectPntInSegmentMiddle(b1, b2, x);
  return (ia >= 2 && ib >= 2) || (ia == 1 && ib > 0) || (ib == 1 && ia > 0);
}

int RemoveLocalLoopInOutline(const Outline *source, Outline *target) {
  if (!source || !target) return 1;
  if (source != target) {
    int rc = CopyOutLineList(source, target);
    if (rc != 0) return rc;
  }
  const int n = CountSegments(target);
  MakeCircular(target, true);
  bool stop = false;
  Outline *a = target;
  for (int counter = n; counter > 0 && IsTwoPointLine(a); --counter) {
    for (Outline *b = a->next; b != a;) {
      if (!IsTwoPointLine(b) || !Crosses(a, b)) {
        b = b->next;
        continue;
      }
      int k = SegmentsBetween(a, b);
      if (static_cast<float>(k) / static_cast<float>(n) > 0.5f) stop = true;
      if (stop) {
        b = b->next;
        continue;
      }
      Outline *c = a->next;
      for (int i = 0; i < k; ++i) c = RemoveFromCircle(target, c, a);
      c = RemoveFromCircle(target, c, a);  // b itself
      counter -= k;
      target->prev = CircleTail(target);  // a head removal clears it
      BCPoint *a2 = SecondPoint(a);
      a2->pos[0] = c->points ? c->points->pos[0] : a2->pos[0];
      a2->pos[1] = c->points ? c->points->pos[1] : a2->pos[1];
      if (c == a) break;
      b = c->next;
    }
    a = a->next;
  }
  Outline *tail = CircleTail(target);
  tail->next = nullptr;
  target->prev = tail == target ? nullptr : tail;
  return 0;
}

int IsConcave(const Outline *a, const Outline *b, int orientation) {
  float da[3], db[3], c[3];
  if (!PlanarDirection(a, da) || !PlanarDirection(b, db)) return -1;
  CrossProd(da, db, c);
  if (c[2] == 0.0f || (orientation != 0 && orientation != 1)) return -1;
  bool right = c[2] < 0.0f;
  return orientation == 1 ? (right ? 1 : 0) : (right ? 0 : 1);
}

static bool AtEitherSymmetryNode(const BCPoint *p, const PmxRecord *rc) {
  return AtSymmetryNode(p, rc->symm_start) || AtSymmetryNode(p, rc->symm_end);
}

// The corner angle in degrees between two lines joined at a node, or a
// negative value when they are not joined or one of them has no length.
static double JoinedCornerAngle(const Outline *a, const Outline *b) {
  const BCPoint *a1 = a->points, *a2 = EndPoint(a), *b1 = b->points, *b2 = EndPoint(b);
  if (b1->node != a2->node && a1->node != b2->node) return -1.0;
  double u[3], v[3], uu = 0, vv = 0, uv = 0;
  for (int k = 0; k < 3; ++k) {
    u[k] = double(a1->pos[k]) - a2->pos[k];
    v[k] = double(b2->pos[k]) - b1->pos[k];
    uu += u[k] * u[k];
    vv += v[k] * v[k];
    uv += u[k] * v[k];
  }
  double lu = std::sqrt(uu), lv = std::sqrt(vv);
  if (lu < 1e-6 || lv < 1e-6) return -1.0;
  double c = uv / (lu * lv);
  c = c > 1.0 ? 1.0 : c < -1.0 ? -1.0 : c;
  return std::acos(c) * 180.0 / 3.141592;
}

int RemoveConcave(const PmxRecord *rc, const Outline *source, Outline *target, const float *settings, int) {
  if (!rc || !source || !target || !settings || !source->next || source->next == source) return 1;
  if (source != target && CopyOutLineList(source, target) != 0) return 1;
  const int n = CountSegments(target);
  MakeCircular(target, false);
  Outline *a = target, *b = a->next;
  // The head is the only segment that can lack a prev link: without one the
  // walk stops before the pair that closes the outline.
  for (int pairs = 0; pairs < n && b->next->prev; ++pairs) {
    if (a->kind == 1 && b->kind == 1) {
      if (!SecondPoint(a) || !SecondPoint(b)) {
        ConvertCircleListToNoCircle(target, target);
        return 1;
      }
      bool merge = !(rc->symm_kind == 1 && (AtEitherSymmetryNode(a->points, rc) || AtEitherSymmetryNode(SecondPoint(a), rc)));
      merge = merge && IsConcave(a, b, 1) == 1;
      double angle = merge ? JoinedCornerAngle(a, b) : -1.0;
      if (merge && angle >= 0.0 && angle <= settings[0]) {
        UpdateBCPointNotPointers(b->points, a->points);
        Outline *kept = b;
        RemoveFromCircle(target, a, kept);
        a = kept;
        b = a->next;
        continue;
      }
    }
    a = b;
    b = b->next;
  }
  ConvertCircleListToNoCircle(target, target);
  return 0;
}

// Clears the head's prev and the next of the segment that closes the circle.
static void OpenList(Outline *list) {
  list->prev = nullptr;
  CircleTail(list)->next = nullptr;
}

int ConvertCircleListToNoCircle(Outline *source, Outline *target) {
  if (!source || !target) return 1;
  bool single = !source->next || source->next == source;
  OpenList(source);
  if (single) return 1;
  if (target == source) return 0;
  OpenList(target);
  DeleteOutLineListToEmpty(target);
  return CopyOutLineList(source, target);
}
