// Points and single segments of outlines.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "matrix.h"
#include "outline.h"
#include "outline_internal.h"
#include "qalloc.h"

// Builds, copies, orders and frees the doubly linked point chains that outlines own, and compares
// points and plan directions. Chain walks take both a chain ending in null and a closed ring,
// because they also stop when the next link returns to the first point. An outline owns its
// points: deleting it or copying over it frees them. Ordering a line exchanges the contents of
// records and not their places, so pointers to the head stay valid.
BCPoint *CreateBCPoint(void) {
  BCPoint *p = QenMake<BCPoint>();
  if (p) p->flag = 1;
  return p;
}

// Only the fields named here are carried over; target's links are left alone, so a point can be
// updated while it sits in its chain.
int UpdateBCPointNotPointers(BCPoint *target, const BCPoint *source) {
  if (!target || !source) return 1;
  target->line = source->line;
  for (int k = 0; k < 3; ++k) {
    target->pos[k] = source->pos[k];
    target->offset_dir[k] = source->offset_dir[k];
  }
  target->flag = source->flag;
  target->node = source->node;
  target->point_num = source->point_num;
  return 0;
}

Outline *CreateOutline(void) {
  Outline *s = QenMake<Outline>();
  if (s) s->kind = 1;
  return s;
}

// Takes any point of the chain, not just the head, by first walking back along prev. In a ring
// that walk stops at the point after the given one, and the whole ring is still freed.
int DeleteListPoints(BCPoint *point) {
  if (!point) return 0;
  BCPoint *first = point;
  while (first->prev && first->prev != point) first = first->prev;
  BCPoint *p = first;
  do {
    // Read before the free, because the record is gone afterwards.
    BCPoint *next = p->next;
    std::free(p);
    p = next;
  } while (p && p != first);
  return 0;
}

// The neighbouring outlines are not relinked, so an outline that is part of a list must be taken
// out of it first.
int DeleteAnOutline(Outline *segment) {
  if (!segment) return 0;
  DeleteListPoints(segment->points);
  std::free(segment);
  return 0;
}

// Needs a non-null first; a single point is its own last point.
static BCPoint *LastPoint(BCPoint *first) {
  BCPoint *p = first;
  while (p->next && p->next != first) p = p->next;
  return p;
}

BCPoint *SecondPoint(const Outline *s) { return s && s->points ? s->points->next : nullptr; }

BCPoint *EndPoint(const Outline *s) { return s && s->points ? LastPoint(s->points) : nullptr; }

// Node 0 never matches, even for a point whose own node is 0.
bool AtSymmetryNode(const BCPoint *p, int node) { return node > 0 && p && p->node == node; }

// A copy of every field but the links.
static BCPoint *CopyPoint(const BCPoint *source) {
  BCPoint *p = QenMake<BCPoint>();
  *p = *source;
  p->next = p->prev = nullptr;
  return p;
}

// Appends a copy to the chain (first, last); false when memory runs out.
static bool AppendCopy(const BCPoint *source, BCPoint *&first, BCPoint *&last) {
  BCPoint *p = CopyPoint(source);
  if (!p) return false;
  p->prev = last;
  if (last)
    last->next = p;
  else
    first = p;
  last = p;
  return true;
}

// Kind 1, and kind 2 in mode 2, are reduced to their two ends: five points become two, and a
// single point stays one. Other cases copy the full chain. A source without points returns 1, yet
// target still takes its attributes and loses its old points.
int CopyAnOutline(const Outline *source, Outline *target, int mode) {
  if (!source || !target) return 1;
  // Built aside first, so a segment copied onto itself keeps its points.
  BCPoint *first = nullptr, *last = nullptr;
  bool ok = true;
  BCPoint *src = source->points;
  if (src) {
    BCPoint *src_last = LastPoint(src);
    if (source->kind == 1 || (source->kind == 2 && mode == 2)) {
      ok = AppendCopy(src, first, last) && (src_last == src || AppendCopy(src_last, first, last));
    } else {
      for (BCPoint *p = src; ok && p; p = p->next == src ? nullptr : p->next) ok = AppendCopy(p, first, last);
    }
  }
  target->radius = source->radius;
  target->kind = source->kind;
  target->marker = source->marker;
  target->state = source->state;
  DeleteListPoints(target->points);
  target->points = first;
  return src && ok ? 0 : 1;
}

// The links are copied one way only: the neighbours still point at source, so target is not yet a
// member of their list.
int CopyAWholeOutline(const Outline *source, Outline *target) {
  int rc = CopyAnOutline(source, target, 0);
  if (source && target) {
    target->prev = source->prev;
    target->next = source->next;
  }
  return rc;
}

// Takes one point, not a chain, since its next link is cleared. It also takes over the line of the
// first point. A null point counts as nothing to do and returns 0.
int AppendPointInTail(BCPoint *first, BCPoint *point) {
  if (!first) return 1;
  if (!point) return 0;
  BCPoint *last = LastPoint(first);
  last->next = point;
  point->prev = last;
  point->next = nullptr;
  point->line = first->line;
  return 0;
}

int SwapTwoBCPoints(BCPoint *p, BCPoint *q, int mode) {
  if (!p || !q) return 1;
  BCPoint *p_next = p->next, *p_prev = p->prev, *q_next = q->next, *q_prev = q->prev;
  // The swap moves the links along with the contents, so the saved ones are put back to keep both
  // records in place.
  std::swap(*p, *q);
  p->next = p_next;
  p->prev = p_prev;
  q->next = q_next;
  q->prev = q_prev;
  // Mode 2 is for neighbours at the head of a chain: it sets p as the head with q right behind it.
  if (mode == 2) {
    p->next = q;
    q->prev = p;
    p->prev = nullptr;  // q keeps its next: a third point stays in the chain
  }
  return 0;
}

// Counting stops at limit, so a limit of 4 is enough to tell three points from more without
// walking a long chain.
static int CountPoints(const BCPoint *first, int limit) {
  int n = 0;
  for (const BCPoint *p = first; p && n < limit; p = p->next == first ? nullptr : p->next) ++n;
  return n;
}

// Puts the smaller x first; x values within 0.001 leave it to y, and then y to z. With (5,0,0)
// before (2,9,0), x differs by 3 and the contents are exchanged. Only the first two points are
// compared; a third stays last, and more than three return 1.
int SortAnLineInCounterClockwise(Outline *segment) {
  if (!segment) return 1;
  int n = CountPoints(segment->points, 4);
  if (n > 3) return 1;
  if (n < 2) return 0;
  BCPoint *a = segment->points, *b = a->next;
  bool swap;
  if (std::fabs(b->pos[0] - a->pos[0]) >= 0.001f)
    swap = b->pos[0] < a->pos[0];
  else if (std::fabs(b->pos[1] - a->pos[1]) >= 0.001f)
    swap = b->pos[1] < a->pos[1];
  else
    swap = b->pos[2] < a->pos[2];
  if (swap) SwapTwoBCPoints(a, b, 2);
  return 0;
}

// Works in plan, from the first point to the second; d is not written when there are fewer than
// two points.
bool PlanarDirection(const Outline *s, float *d) {
  if (!s || !s->points || !s->points->next) return false;
  d[0] = s->points->next->pos[0] - s->points->pos[0];
  d[1] = s->points->next->pos[1] - s->points->pos[1];
  d[2] = 0.0f;
  Normalization(d);
  return true;
}

// Both directions have zero z, so only the z component of their cross product matters; its sign
// tells which way b turns from a. Parallel lines give 0.
int ShouldReOrderNextLineOrNot(const Outline *a, const Outline *b, int *out) {
  float da[3], db[3], c[3];
  if (!out || !PlanarDirection(a, da) || !PlanarDirection(b, db)) return 1;
  CrossProd(da, db, c);
  *out = c[2] > 5e-05f ? 1 : 0;
  return 0;
}

int IsTwoFloatsSame(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance ? 1 : 0; }

// Compares coordinate by coordinate, not by distance. A null gives -1, which is also true in a
// condition, so test for 1.
int IsTwoCoordPointsSame(const float *a, const float *b) {
  if (!a || !b) return -1;
  for (int k = 0; k < 3; ++k)
    if (!IsTwoFloatsSame(a[k], b[k], 5e-05f)) return 0;
  return 1;
}
