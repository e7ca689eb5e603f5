// Conversions between outline lists and boundary-condition lines.
#include <cstdlib>

#include "bc.h"
#include "outline.h"
#include "qalloc.h"

namespace {

BCPoint *CopyPoint(const BCPoint *p) {
  BCPoint *c = QenMake<BCPoint>();
  *c = *p;
  // The assignment also copied the links, which still lead to the source's neighbours.
  c->next = c->prev = nullptr;
  return c;
}

void ReleasePoints(BCLine *line) {
  DeleteListPoints(line->first);
  line->first = line->last = line->current = nullptr;
  line->count = 0;
}

// A two-point chain of copies of p and q.
BCPoint *PairCopy(const BCPoint *p, const BCPoint *q) {
  BCPoint *a = CopyPoint(p), *b = CopyPoint(q);
  if (!a || !b) {
    std::free(a);
    std::free(b);
    return nullptr;
  }
  a->next = b;
  b->prev = a;
  return a;
}

// Takes over points: they are freed here on failure, so callers must not free them again.
bool AppendNewSegment(Outline *list, BCPoint *points) {
  Outline *s = CreateOutline();
  if (!s) {
    DeleteListPoints(points);
    return false;
  }
  s->points = points;
  AppendOutLine(list, s);
  return true;
}

}  // namespace

// Each segment gives its first point and the last one also its second: A-B, B-C becomes A, B, C. A
// closed outline A-B, B-C, C-A therefore ends with A repeated. The line's old points are released
// before copying starts, so a failure midway leaves only those copied so far.
int ConvertOutlineToBCLine(Outline *list, BCLine *line) {
  if (!list || !line || !list->next) return 1;
  ReleasePoints(line);
  auto take = [&](const BCPoint *p) {
    BCPoint *c = CopyPoint(p);
    if (!c) return false;
    // Set after the copy, which brought over the source point's own values.
    c->line = line;
    c->flag = 1;
    c->point_num = c->user_point_num = p->node;
    c->prev = line->last;
    if (line->last) line->last->next = c;
    else line->first = c;
    line->last = c;
    line->count++;
    return true;
  };
  for (Outline *s = list; s; s = s->next) {
    if (s->points && !take(s->points)) return 1;
    if (!s->next && s->points && s->points->next && !take(s->points->next)) return 1;
  }
  // The old current point went with the old points.
  line->current = line->last;
  return 0;
}

// Each neighbouring pair becomes a segment with its own copies, so inner points are doubled: A, B,
// C gives A-B and B-C. Segments already in the list are refilled first, then new ones are
// appended.
int ConvertBCLineToOutline(BCLine *line, Outline *list, int open) {
  if (!line || !list || !line->first || !line->first->next) return 1;
  Outline *target = list;
  for (const BCPoint *p = line->first; p->next; p = p->next) {
    BCPoint *pair = PairCopy(p, p->next);
    if (!pair) return 1;
    if (target) {
      // The new pair exists by now, so a failed copy leaves this segment's old points in place.
      DeleteListPoints(target->points);
      target->points = pair;
      target = target->next;
    } else if (!AppendNewSegment(list, pair)) {
      return 1;
    }
  }
  // The closing segment runs from the last point back to the first, C-A in the example above.
  if (open == 0) {
    const BCPoint *tail = line->first;
    while (tail->next) tail = tail->next;
    BCPoint *pair = PairCopy(tail, line->first);
    if (!pair || !AppendNewSegment(list, pair)) return 1;
  }
  return 0;
}
