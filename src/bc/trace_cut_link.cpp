// The plane cut's points linked into components: from a point to the first
// point of the pool that shares an element with it, one element at a time,
// forward and then backward, a loop closing through an element its two ends
// share. Where two routes run side by side between two points (a sliver
// whose third node counts as on the plane beside an edge along it), the
// walk goes on along the section rather than back into the other route,
// which would end it there and leave the rest of the cut behind.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "model.h"
#include "qalloc.h"
#include "trace.h"
#include "trace_cut_internal.h"
#include "trace_internal.h"

namespace {

// The pool by position with, per element, the positions of the points it
// owns: the first point of the pool that shares an element with a given
// point is then found without scanning the pool.
struct PoolTable {
  std::vector<PointOnEdge *> at;            // null once taken out
  std::vector<std::pair<int, int>> owned;   // (element, position), sorted
  std::vector<int> first;                   // at a run's start: its first entry still in the pool
  std::size_t head = 0;
};

// False when an owner is -1, which the scan would not count as shared.
bool FillPoolTable(PointOnEdge *pool, PoolTable *t) {
  for (PointOnEdge *p = pool; p; p = p->next) {
    const int pos = static_cast<int>(t->at.size());
    t->at.push_back(p);
    for (const OwnerCell *o = p->owners; o; o = o->older) {
      if (o->elem == -1) return false;
      t->owned.push_back({o->elem, pos});
    }
  }
  std::sort(t->owned.begin(), t->owned.end());
  t->first.resize(t->owned.size());
  for (std::size_t k = 0; k < t->owned.size(); ++k) t->first[k] = static_cast<int>(k);
  return true;
}

// Position of the first point still in the pool that element elem owns, or -1.
int FirstOwnedBy(PoolTable *t, int elem) {
  const auto run = std::lower_bound(t->owned.begin(), t->owned.end(), std::make_pair(elem, -1));
  if (run == t->owned.end() || run->first != elem) return -1;
  const std::size_t lo = static_cast<std::size_t>(run - t->owned.begin());
  std::size_t k = static_cast<std::size_t>(t->first[lo]);
  while (k < t->owned.size() && t->owned[k].first == elem && !t->at[t->owned[k].second]) ++k;
  t->first[lo] = static_cast<int>(k);
  return k < t->owned.size() && t->owned[k].first == elem ? t->owned[k].second : -1;
}

// Which way a step from a to b goes along the section: +1 or -1, 0 within
// the level share (a step down a face standing under the fold).
int StepWay(const CutPlane &pl, const PointOnEdge *a, const PointOnEdge *b) {
  const double d[3] = {double(b->x) - a->x, double(b->y) - a->y, double(b->z) - a->z};
  const double step = Dot3(pl.w, d), share = LevelShare(pl);
  return step > share ? 1 : step < -share ? -1 : 0;
}

// The first pool point q that shares an element with cur and does not step
// back against way (or, when every one does, the first of them), with that
// element in elem and q's position in pos; null when there is none.
PointOnEdge *NextJoined(const CutPlane &pl, PointOnEdge *pool, PoolTable *t, const PointOnEdge *cur, int way,
                        int *elem, int *pos) {
  auto onward = [&](const PointOnEdge *q) { return way == 0 || StepWay(pl, cur, q) != -way; };
  if (!t) {
    PointOnEdge *first = nullptr;
    for (PointOnEdge *q = pool; q; q = q->next) {
      if (common_element_number(cur, q) == -1) continue;
      if (onward(q)) {
        first = q;
        break;
      }
      if (!first) first = q;
    }
    if (first) *elem = common_element_number(cur, first);
    return first;
  }
  int best = -1, best_onward = -1;
  for (const OwnerCell *o = cur->owners; o; o = o->older) {
    const int k = FirstOwnedBy(t, o->elem);
    if (k < 0) continue;
    if (best < 0 || k < best) best = k;
    if (way == 0) continue;
    // the element's other points still in the pool
    auto run = std::lower_bound(t->owned.begin(), t->owned.end(), std::make_pair(o->elem, k));
    for (; run != t->owned.end() && run->first == o->elem; ++run) {
      const int at = run->second;
      if (t->at[at] && (best_onward < 0 || at < best_onward) && onward(t->at[at])) best_onward = at;
    }
  }
  if (best < 0) return nullptr;
  *pos = best_onward >= 0 ? best_onward : best;
  *elem = common_element_number(cur, t->at[*pos]);
  return t->at[*pos];
}

void TakeOut(PointOnEdge **pool, PoolTable *t, PointOnEdge *q, int pos) {
  if (t) t->at[pos] = nullptr;
  delete_point_on_edge(pool, q);
}

// Takes the pool's first point out; its copy, or null when memory ran out.
PointOnEdge *TakeFirst(PointOnEdge **pool, PoolTable *t) {
  PointOnEdge *start = copy_point_on_edge(*pool);
  if (!start) return nullptr;
  int pos = 0;
  if (t) {
    while (!t->at[t->head]) ++t->head;
    pos = static_cast<int>(t->head);
  }
  TakeOut(pool, t, *pool, pos);
  return start;
}

void PutPoint(const PointOnEdge *p, double *xyz) {
  xyz[0] = p->x;
  xyz[1] = p->y;
  xyz[2] = p->z;
}

// A new chain element in elem from point a to point b.
TraceElement *PieceBetween(const Model *model, int elem, const PointOnEdge *a, const PointOnEdge *b) {
  TraceElement *x = QenMake<TraceElement>();
  x->elem = elem;
  x->element = ModelElement(model, elem);
  PutPoint(a, x->entry);
  PutPoint(b, x->exit);
  GetNaturalCoordinatesFromCuttingParameter(x->element, a->t, a->high, a->low, a->node, x->entry_rs);
  GetNaturalCoordinatesFromCuttingParameter(x->element, b->t, b->high, b->low, b->node, x->exit_rs);
  return x;
}

// Follows the pool from start, one element at a time, not stepping back
// against *way once it is set (the first step that goes along the section
// sets it); returns the far end (start itself when nothing joined), or null
// when memory ran out.
PointOnEdge *Follow(const Model *model, const CutPlane &pl, PointOnEdge **pool, PoolTable *table, PointOnEdge *start,
                    bool forward, int *way, TraceElement **head) {
  PointOnEdge *cur = start;
  TraceElement *tail = ChainTail(*head);
  for (;;) {
    int elem = -1, pos = 0;
    PointOnEdge *q = NextJoined(pl, *pool, table, cur, *way, &elem, &pos);
    if (!q) return cur;
    if (*way == 0) *way = StepWay(pl, cur, q);
    TraceElement *x = forward ? PieceBetween(model, elem, cur, q) : PieceBetween(model, elem, q, cur);
    PointOnEdge *next = x ? copy_point_on_edge(q) : nullptr;
    if (!next) {
      std::free(x);
      if (cur != start) FreePoint(cur);
      return nullptr;
    }
    if (forward) {
      LinkAfter(head, tail, x);
      tail = x;
    } else {
      LinkBefore(head, x);
    }
    TakeOut(pool, table, q, pos);
    if (cur != start) FreePoint(cur);
    cur = next;
  }
}

// Step 6: components; false when memory ran out.
bool BuildComponents(const Model *model, const CutPlane &pl, PointOnEdge **pool, PoolTable *table, TraceSection **components) {
  TraceSection *tail = nullptr;
  while (*pool) {
    TraceSection *comp = AppendSection(components, &tail);
    PointOnEdge *start = comp ? TakeFirst(pool, table) : nullptr;
    if (!start) return false;
    int way = 0;
    PointOnEdge *fwd = Follow(model, pl, pool, table, start, true, &way, &comp->chain);
    way = -way;  // back from the start: away from where the walk went
    PointOnEdge *bwd = fwd ? Follow(model, pl, pool, table, start, false, &way, &comp->chain) : nullptr;
    bool ok = fwd && bwd;
    // A loop closes through an element its two ends share; a lone element
    // is no loop, only the piece across it.
    int elem = ok && comp->chain && comp->chain->next ? common_element_number(bwd, fwd) : -1;
    if (elem > 0) {
      TraceElement *x = PieceBetween(model, elem, fwd, start);
      if (!x) {
        ok = false;
      } else {
        TraceElement *last = ChainTail(comp->chain);
        for (int i = 0; i < 3; ++i) {
          x->entry[i] = last->exit[i];
          x->exit[i] = comp->chain->entry[i];
        }
        LinkAfter(&comp->chain, last, x);
        for (TraceElement *e = comp->chain; e; e = e->next) e->closed = 1;
      }
    }
    if (fwd && fwd != start) FreePoint(fwd);
    if (bwd && bwd != start) FreePoint(bwd);
    FreePoint(start);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool LinkComponents(const Model *model, const CutPlane &pl, PointOnEdge **pool, bool by_table, TraceSection **components) {
  // Without an index the pool is scanned from its head for every point.
  PoolTable table;
  bool use_table = false;
  if (by_table) {
    try {
      use_table = FillPoolTable(*pool, &table);
    } catch (const std::bad_alloc &) {
      return false;
    }
  }
  return BuildComponents(model, pl, pool, use_table ? &table : nullptr, components);
}
