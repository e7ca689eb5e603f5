// Completion of the designed profiles: every profile starts and ends with a
// straight segment, no two straights follow each other and no two arcs touch.
#include <cstdlib>

#include "geometry3d.h"
#include "profile.h"
#include "profile_stage.h"
#include "qalloc.h"

namespace {

bool IsArc(const Line_Arc *seg) { return seg->centre != nullptr; }

void CopyCoordinates(const GeometryPoint *from, GeometryPoint *to) {
  to->x = from->x;
  to->y = from->y;
  to->z = from->z;
}

// A straight segment of length zero at the point; null when memory runs out.
Line_Arc *ZeroLengthLine(const GeometryPoint *at) {
  Line_Arc *seg = QenMake<Line_Arc>();
  seg->start = CopyGeometryPoint(at);
  seg->end = CopyGeometryPoint(at);
  if (!seg->start || !seg->end) {
    std::free(seg->start);
    std::free(seg->end);
    std::free(seg);
    return nullptr;
  }
  return seg;
}

// Status from the segment list; the end point follows the last segment.
void SetStatusAndEnd(Profile *p) {
  if (!p->last_seg || p->segment_count < 1) {
    p->status = -3;
    return;
  }
  p->status = 2;
  if (!p->last_seg->end) return;
  if (!p->end) p->end = CopyGeometryPoint(p->last_seg->end);
  else CopyCoordinates(p->last_seg->end, p->end);
}

// Merges straight runs and separates touching arcs; true when changed.
bool MendInterior(Profile *p) {
  bool changed = false;
  Line_Arc *cur = p->first_seg;
  while (cur && cur->next) {
    Line_Arc *next = cur->next;
    if (!IsArc(cur) && !IsArc(next)) {
      GeometryPoint *end = CopyGeometryPoint(next->end);
      if (!end) return changed;
      std::free(cur->end);  // the merged segment's old end point
      cur->end = end;
      Line_Arc *after = next->next;
      DeleteLine_ArcInList(next, &p->first_seg, &p->last_seg);
      cur = after;
      changed = true;
    } else if (IsArc(cur) && IsArc(next)) {
      Line_Arc *gap = ZeroLengthLine(cur->end);
      if (!gap) return changed;
      InsertLine_ArcInList(cur, gap, &p->first_seg, &p->last_seg);
      cur = gap;
      changed = true;
    } else {
      cur = next;
    }
  }
  return changed;
}

void Recount(Profile *p) {
  if (p->last_seg && p->last_seg->end && p->end) CopyCoordinates(p->last_seg->end, p->end);
  p->segment_count = 0;
  p->arc_count = 0;
  for (const Line_Arc *s = p->first_seg; s; s = s->next) {
    ++p->segment_count;
    if (IsArc(s)) ++p->arc_count;
  }
}

void CompleteProfile(Profile *p) {
  bool changed = false;
  if (IsArc(p->first_seg) && p->start) {
    Line_Arc *lead = ZeroLengthLine(p->start);
    if (lead) {
      InsertLine_ArcInListBef(p->first_seg, lead, &p->first_seg, &p->last_seg);
      changed = true;
    }
  }
  if (IsArc(p->last_seg) && p->end) {
    Line_Arc *tail = ZeroLengthLine(p->end);
    if (tail) {
      InsertLine_ArcInList(p->last_seg, tail, &p->first_seg, &p->last_seg);
      changed = true;
    }
  }
  if (MendInterior(p)) changed = true;
  if (changed) Recount(p);
}

}  // namespace

void FixEndProfile(GroupOfProfiles *group) {
  if (!group) return;
  for (Profile *p = group->first; p; p = p->next) SetStatusAndEnd(p);
  for (Profile *p = group->first; p; p = p->next)
    if (p->status >= 2 && p->first_seg) CompleteProfile(p);
}
