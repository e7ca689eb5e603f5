// Tracing a whole line: segment by segment between user points, each by the
// plane cut or, failing that, by the element walk.
#include <new>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "bc.h"
#include "gl_layer.h"
#include "model.h"
#include "qalloc.h"
#include "trace.h"
#include "trace_internal.h"

namespace {

bool IsUserPoint(const BCPoint *p) { return !(p->flag & BCPOINT_AUTO); }

// The larger of the changes in r and s from entry to exit: going from (0.1, 0.2) to (0.4, 0.25)
// gives 0.3.
double Extent(const TraceElement *x) {
  const double dr = std::fabs(x->entry_rs[0] - x->exit_rs[0]);
  const double ds = std::fabs(x->entry_rs[1] - x->exit_rs[1]);
  return dr > ds ? dr : ds;
}

// The element walk over one segment, added after last; returns the new last
// piece, or last when nothing was added.
TraceElement *WalkSegment(EdgeDistance *work, TraceElement *last, Model *model, const BCPoint *from,
                          const BCPoint *to, int set) {
  const BCPoint a = *from, b = *to;
  // The search starts at the node closest to a; when no element there takes a, the same search
  // runs from b with the direction turned round. If both fail, the caller gets last back
  // unchanged.
  int e = BCFindContainingElementFromNode(model, BCFindCloseNode(model, &a, set), &a, &b, set);
  if (e == 0) e = BCFindContainingElementFromNode(model, BCFindCloseNode(model, &b, set), &b, &a, set);
  if (e == 0) return last;
  int earlier[2] = {-1, -1};  // what the next-element search gave one and two steps back
  int repeats = 0;
  const long max_steps = 2L * model->num_elems;
  for (long step = 0; step < max_steps; ++step) {
    int done = 0;
    TraceElement *added = BCAddElement(model, e, step == 0 ? 0 : 1, work, &a, &b, last, set, &done);
    if (added == last) break;
    last = added;
    if (done) break;
    const int next = BCFindNextElement(model, last, &a, &b, set);
    // Counts how often the search returns what it gave two steps back, as when the walk swings
    // between two elements: results 7, 8, 7, 8 make two repeats. The count is not reset, and the
    // fifth repeat ends the walk.
    if (next == earlier[1]) ++repeats;
    earlier[1] = earlier[0];
    earlier[0] = next;
    if (repeats >= 5 || next == 0) break;
    e = next;
  }
  return last;
}

}  // namespace

// The limit is on the squared length: a unit vector gives 1 and passes, while a zero vector or one
// shorter than about 0.316 counts as not set.
int view_direction_is_defined(const BCPoint *point) {
  if (!point) return 0;
  const double *v = point->view_dir;
  return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] >= 0.1;
}

// Returns the point itself when it is a user point, else the next one forward up to the line's
// last, else the first one from the line's start up to the point. Null when none of these is a
// user point.
BCPoint *shitf_to_user_point(BCPoint *point) {
  if (!point) return nullptr;
  if (IsUserPoint(point)) return point;
  const BCLine *line = point->line;
  for (BCPoint *p = point->next; p; p = p->next) {
    if (IsUserPoint(p)) return p;
    if (line && p == line->last) break;
  }
  BCPoint *first = line ? line->first : point;
  while (!line && first->prev) first = first->prev;
  for (BCPoint *p = first; p && p != point; p = p->next)
    if (IsUserPoint(p)) return p;
  return nullptr;
}

// Later pieces of a run are folded into its first and freed, so no pointer to them may be kept;
// the head itself survives. After a merge e stays where it is, so that the widened piece is
// compared with the one that follows: three pieces in element 7 become one with merge 0.
void EliminateDuplicates(TraceElement *chain, int merge) {
  TraceElement *e = chain;
  while (e && e->next) {
    TraceElement *f = e->next;
    const double smaller = Extent(e) < Extent(f) ? Extent(e) : Extent(f);
    if (e->elem == f->elem && (merge == 0 || smaller < 0.2)) {
      for (int i = 0; i < 3; ++i) {
        e->exit[i] = f->exit[i];
        e->exit_rs[i] = f->exit_rs[i];
      }
      e->next = f->next;
      if (f->next) f->next->prev = e;
      std::free(f);
    } else {
      e = f;
    }
  }
}

namespace {

// BCAddToList with the cut through the index.
TraceElement *AddSegment(EdgeDistance *work, TraceElement *chain, Model *model, BCPoint *from, BCPoint *to, int set,
                         const TraceIndex *index) {
  if (!model || !work || !from || !to) return chain;
  TraceSection *components = nullptr, *pieces = nullptr;
  bool nomem = false;
  TraceElement *cut = CutMesh(model, from, to, &components, &pieces, 0, set, index, &nomem);
  TraceElement *last = ChainTail(chain);
  if (cut) {
    // The tail is returned, not the head, so that the caller can pass it straight back in for the
    // next segment.
    cut->prev = last;
    if (last) last->next = cut;
    return ChainTail(cut);
  }
  // A cut without memory is no miss: the run ends on memory.
  if (nomem) throw std::bad_alloc();
  TraceElement *walked = WalkSegment(work, last, model, from, to, set);
  return walked ? walked : chain;
}

}  // namespace

TraceElement *BCAddToList(EdgeDistance *work, TraceElement *chain, Model *model, BCPoint *from, BCPoint *to,
                          int set) {
  return AddSegment(work, chain, model, from, to, set, nullptr);
}

TraceElement *DistanceTrace(BCLine *line, Model *model, int merge, int set) {
  return DistanceTraceWithIndex(line, model, merge, set, nullptr);
}

TraceElement *DistanceTraceWithIndex(BCLine *line, Model *model, int merge, int set, TraceIndex *index) {
  if (!line || !model || !model->window || !line->first) return nullptr;
  BCPoint *cur = line->first;
  // With a view direction on the point, automatic points are passed over and the segment runs to
  // the next user point; without one, the neighbouring point ends it.
  if (view_direction_is_defined(cur)) cur = shitf_to_user_point(cur);
  // The element walk takes a distance table but reads none of it.
  EdgeDistance scratch{};
  EdgeDistance *table = &scratch;
  BCPoint *next = cur ? cur->next : nullptr;
  if (view_direction_is_defined(cur)) next = shitf_to_user_point(next);
  TraceElement *head = nullptr, *last = nullptr;
  // The course depends on the current point alone: a repeat would loop.
  std::unordered_set<const BCPoint *> visited;
  while (cur && visited.insert(cur).second) {
    if (!next) {
      if (!line->closed) break;
      next = line->first;
    }
    if (next == cur) break;
    last = AddSegment(table, last, model, cur, next, set, index);
    // AddSegment gives the tail, so the head is found once by going back from the first segment
    // that yields pieces.
    if (!head && last) {
      head = last;
      while (head->prev) head = head->prev;
    }
    if (next == line->first) break;
    cur = next;
    if (view_direction_is_defined(cur)) cur = shitf_to_user_point(cur);
    next = cur ? cur->next : nullptr;
    if (view_direction_is_defined(cur)) next = shitf_to_user_point(next);
  }
  EliminateDuplicates(head, merge);
  BCGLSelectBackBuffer();
  return head;
}

BCPoint *BCInsertAutoPoints(Model *model, BCLine *line, BCPoint *start, BCPoint *end, int set) {
  return BCInsertAutoPointsWithIndex(model, line, start, end, set, nullptr);
}

BCPoint *BCInsertAutoPointsWithIndex(Model *model, BCLine *line, BCPoint *start, BCPoint *end, int set,
                                     TraceIndex *index) {
  if (!model || !line || !start || !end) return start;
  line->current = start;
  // The old automatic points are deleted before the cut is tried. A cut that finds nothing does
  // not bring them back, and line->current then stays at start.
  BCDeleteAutoPoints(model->line_state, line, start, end);
  bool nomem = false;
  TraceElement *chain = CutMesh(model, start, end, nullptr, nullptr, 0, set, index, &nomem);
  if (nomem) throw std::bad_alloc();
  if (!chain) return start;
  for (const TraceElement *x = chain; x; x = x->next) {
    const double *e = x->entry;
    if (const TraceElement *p = x->prev) {
      // The limit is squared, so pieces more than 1e-3 apart count as not meeting: the exit of the
      // first then gets its own point ahead of the next entry. Pieces that meet share one point.
      const double dx = p->exit[0] - e[0], dy = p->exit[1] - e[1], dz = p->exit[2] - e[2];
      if (dx * dx + dy * dy + dz * dz > 1e-6) BCInsertPoint(model, 3, p->exit[0], p->exit[1], p->exit[2]);
    }
    BCInsertPoint(model, 3, e[0], e[1], e[2]);
  }
  line->current = end;
  FreeElementList(chain);
  return start;
}
