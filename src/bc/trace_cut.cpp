// Plane cut of a mesh: the plane through two points and the first point's
// view direction cuts every edge it crosses; the cut points are linked into
// components element by element, clipped to the two points, and of stacked
// layers only the one nearest the viewer is kept.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bc.h"
#include "model.h"
#include "qalloc.h"
#include "shape.h"
#include "trace.h"
#include "trace_internal.h"
#include "trace_tolerances.h"

namespace {

struct OwnerCell {
  OwnerCell *newer;
  OwnerCell *older;
  int elem;
};

struct PointOnEdge {
  PointOnEdge *prev;
  PointOnEdge *next;
  Edge *edge;
  OwnerCell *owners;  // newest cell
  int edge_index;     // 0-based
  int node;           // the end node the point lies on, else 0
  int high;
  int low;
  float x, y, z;
  float t;            // 0 at the high node, 1 at the low node
};

struct CheckingCell {
  CheckingCell *prev;
  CheckingCell *next;
  double level;
};

double Dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross3(const double *a, const double *b, double *c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

void Widen(const float *f, double *d) {
  for (int i = 0; i < 3; ++i) d[i] = f[i];
}

void FreeOwners(OwnerCell *newest) {
  while (newest) {
    OwnerCell *older = newest->older;
    std::free(newest);
    newest = older;
  }
}

void FreePoint(PointOnEdge *p) {
  if (!p) return;
  FreeOwners(p->owners);
  std::free(p);
}

void FreePool(PointOnEdge *p) {
  while (p) {
    PointOnEdge *next = p->next;
    FreePoint(p);
    p = next;
  }
}

// Single-precision point of the edge at parameter t.
void crossing(const float *h, const float *l, float t, float *out) {
  for (int i = 0; i < 3; ++i) out[i] = h[i] + (l[i] - h[i]) * t;
}

// The end node a cut point at parameter t lies on, else 0.
int NodeAt(float t, int high, int low) {
  if (std::fabs(t) < kNodeShare) return high;
  if (std::fabs(t - 1.0f) < kNodeShare) return low;
  return 0;
}

int point_node(const PointOnEdge *p) { return NodeAt(p->t, p->high, p->low); }

bool AppendOwner(PointOnEdge *p, int elem) {
  OwnerCell *c = QenMake<OwnerCell>();
  c->elem = elem;
  c->older = p->owners;
  if (p->owners) p->owners->newer = c;
  p->owners = c;
  return true;
}

bool create_list_of_owners(const Model *model, PointOnEdge *p) {
  const Node *n = p->node ? ModelNode(model, p->node) : nullptr;
  const int count = n ? n->num_elems : p->edge->num_elems;
  const int *elems = n ? n->elems : p->edge->elems;
  for (int k = 0; k < count; ++k)
    if (!AppendOwner(p, elems[k])) return false;
  return true;
}

int common_element_number(const PointOnEdge *a, const PointOnEdge *b) {
  for (const OwnerCell *ob = b->owners; ob; ob = ob->older)
    for (const OwnerCell *oa = a->owners; oa; oa = oa->older)
      if (oa->elem == ob->elem) return oa->elem;
  return -1;
}

PointOnEdge *delete_point_on_edge(PointOnEdge **list, PointOnEdge *p) {
  PointOnEdge *next = p->next;
  if (p->prev) p->prev->next = next;
  else *list = next;
  if (next) next->prev = p->prev;
  FreePoint(p);
  return next;
}

PointOnEdge *copy_point_on_edge(const PointOnEdge *p) {
  PointOnEdge *c = QenMake<PointOnEdge>();
  *c = *p;
  c->prev = c->next = nullptr;
  c->owners = nullptr;
  const OwnerCell *oldest = p->owners;
  while (oldest && oldest->older) oldest = oldest->older;
  for (const OwnerCell *o = oldest; o; o = o->newer)
    if (!AppendOwner(c, o->elem)) {
      FreePoint(c);
      return nullptr;
    }
  return c;
}

int ConnPosition(const Element *el, int node) {
  for (int i = 0; i < el->nodes; ++i)
    if (el->conn[i] == node) return i;
  return -1;
}

void GetNaturalCoordinatesFromCuttingParameter(const Element *el, float t, int high, int low, int node,
                                               double *rs) {
  rs[0] = rs[1] = rs[2] = 0.0;
  const double(*table)[2] = el ? BCNaturalNodes(el->nodes) : nullptr;
  if (!table) return;
  if (node != 0) {
    const int k = ConnPosition(el, node);
    if (k < 0) return;
    rs[0] = table[k][0];
    rs[1] = table[k][1];
    return;
  }
  const int i = ConnPosition(el, high), j = ConnPosition(el, low);
  if (i < 0 || j < 0) return;
  rs[0] = (1.0 - t) * table[i][0] + t * table[j][0];
  rs[1] = (1.0 - t) * table[i][1] + t * table[j][1];
}

int point_parameter_in_segment(const double *from, const double *to, const double *m, const double *d,
                               const double *w, double *u1, double *u2) {
  double fm[3], tm[3], dm[3];
  for (int i = 0; i < 3; ++i) {
    fm[i] = from[i] - m[i];
    tm[i] = to[i] - m[i];
    dm[i] = d[i] - m[i];
  }
  const double a = Dot3(w, fm), b = Dot3(w, tm), den = Dot3(w, dm);
  if (std::fabs(den) > 1e-4) {
    *u1 = 2.0 * a / den - 1.0;
    *u2 = 2.0 * b / den - 1.0;
    return 1;
  }
  *u1 = a;
  *u2 = b;
  return 0;
}

bool add_to_checking_list(CheckingCell **list, double level) {
  CheckingCell *c = QenMake<CheckingCell>();
  c->level = level;
  CheckingCell *at = *list, *before = nullptr;
  while (at && at->level < level) {
    before = at;
    at = at->next;
  }
  c->prev = before;
  c->next = at;
  if (before) before->next = c;
  else *list = c;
  if (at) at->prev = c;
  return true;
}

// The midpoint of every two neighbouring levels, inserted once.
bool modify_checknig_list(CheckingCell **list) {
  for (CheckingCell *c = *list; c && c->next;) {
    CheckingCell *next = c->next;
    CheckingCell *mid = QenMake<CheckingCell>();
    mid->level = 0.5 * (c->level + next->level);
    mid->prev = c;
    mid->next = next;
    c->next = mid;
    next->prev = mid;
    c = next;
  }
  return true;
}

void delete_checknig_list(CheckingCell **list) {
  CheckingCell *c = *list;
  while (c) {
    CheckingCell *next = c->next;
    std::free(c);
    c = next;
  }
  *list = nullptr;
}

TraceSection *AppendSection(TraceSection **list, TraceSection **tail) {
  TraceSection *s = QenMake<TraceSection>();
  s->prev = *tail;
  if (*tail) (*tail)->next = s;
  else *list = s;
  *tail = s;
  return s;
}

TraceSection *LastSection(TraceSection *s) {
  while (s && s->next) s = s->next;
  return s;
}

TraceElement *ChainTail(TraceElement *x) {
  while (x && x->next) x = x->next;
  return x;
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

void LinkAfter(TraceElement **head, TraceElement *tail, TraceElement *x) {
  x->prev = tail;
  if (tail) tail->next = x;
  else *head = x;
}

void LinkBefore(TraceElement **head, TraceElement *x) {
  x->next = *head;
  if (*head) (*head)->prev = x;
  *head = x;
}

struct CutPlane {
  double from[3], to[3];
  double v[3], n[3], w[3], c;
  double n_length;  // |n|: n.x + c over it is the distance from the plane
};

// Steps 1-3: the plane; false when the points or the view do not give one.
bool MakePlane(const BCPoint *from, const BCPoint *to, CutPlane *pl) {
  if (!view_direction_is_defined(from)) return false;
  for (int i = 0; i < 3; ++i) pl->v[i] = from->view_dir[i];
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = static_cast<double>(to->pos[i] - from->pos[i]);
  const double dd = Dot3(d, d);
  if (dd < 1e-6) return false;
  for (double &x : d) x *= 1.0 / dd;
  Cross3(pl->v, d, pl->n);
  const double nn = Dot3(pl->n, pl->n);
  if (nn < 1e-6) return false;
  for (double &x : pl->n) x *= 1.0 / nn;
  pl->n_length = std::sqrt(Dot3(pl->n, pl->n));
  Cross3(pl->v, pl->n, pl->w);
  Widen(from->pos, pl->from);
  Widen(to->pos, pl->to);
  pl->c = -Dot3(pl->n, pl->from);
  return true;
}

// An edge's ends against the plane: their signed distances times |n|,
// and the share of the edge's length, as the viewer sees it, within which
// an end counts as on the plane. False when an end has no position.
bool EdgeAgainstPlane(const Model *model, const CutPlane &pl, int set, const Edge *e, double *fh, double *fl,
                      double *near) {
  const float *h = e ? NodeXYZ(model, e->high, set) : nullptr;
  const float *l = e ? NodeXYZ(model, e->low, set) : nullptr;
  if (!h || !l) return false;
  double hd[3], ld[3], across[3];
  Widen(h, hd);
  Widen(l, ld);
  // The edge as the viewer sees it: without its extent along the view.
  const double along = (Dot3(pl.v, ld) - Dot3(pl.v, hd)) / Dot3(pl.v, pl.v);
  for (int k = 0; k < 3; ++k) across[k] = ld[k] - hd[k] - along * pl.v[k];
  *fh = Dot3(pl.n, hd) + pl.c;
  *fl = Dot3(pl.n, ld) + pl.c;
  *near = kNodeShare * std::sqrt(Dot3(across, across)) * pl.n_length;
  return true;
}

// Per node, the widest share of its edges: a node on the plane for one of
// its edges is on it for all, so that no short edge beside it gives a
// crossing of its own a hair from the node, where the walk would end.
using NodeShares = std::unordered_map<int, double>;

NodeShares SharesOfNodes(const Model *model, const CutPlane &pl, int set, const std::vector<int> &edges) {
  NodeShares share;
  for (int i : edges) {
    const Edge *e = model->edges[i];
    double fh = 0.0, fl = 0.0, near = 0.0;
    if (!EdgeAgainstPlane(model, pl, set, e, &fh, &fl, &near)) continue;
    for (int node : {e->high, e->low}) {
      double &s = share[node];
      s = std::max(s, near);
    }
  }
  return share;
}

// One edge of step 4: a cut point appended to the pool where the plane
// crosses it. An end that lies on the plane (within its node's share)
// gives a point at that node whatever the side of the other end, so that
// an element the plane touches at one node has it; an edge along the plane
// gives its high node, as when it lies in the plane exactly, not a
// crossing somewhere along it that the rounding of its ends chose. False
// when memory ran out.
bool CutEdge(const Model *model, const CutPlane &pl, int set, int i, const NodeShares &share, PointOnEdge **pool,
             PointOnEdge **tail) {
  Edge *e = model->edges[i];
  double fh = 0.0, fl = 0.0, near = 0.0;
  if (!EdgeAgainstPlane(model, pl, set, e, &fh, &fl, &near)) return true;
  const float *h = NodeXYZ(model, e->high, set), *l = NodeXYZ(model, e->low, set);
  const auto high_share = share.find(e->high), low_share = share.find(e->low);
  const bool high_on = std::fabs(fh) <= (high_share == share.end() ? near : high_share->second);
  const bool low_on = std::fabs(fl) <= (low_share == share.end() ? near : low_share->second);
  const bool crosses = fh * fl <= 0.0;
  float t = fh == fl ? 0.0f : static_cast<float>(fh / (fh - fl));
  if (high_on && low_on) {
    t = 0.0f;
  } else if (high_on || low_on) {
    const int end = high_on ? e->high : e->low;
    if (!crosses || NodeAt(t, e->high, e->low) != end) t = high_on ? 0.0f : 1.0f;
  } else if (!crosses) {
    return true;
  }
  PointOnEdge *p = QenMake<PointOnEdge>();
  p->edge = e;
  p->edge_index = i;
  p->high = e->high;
  p->low = e->low;
  p->t = t;
  float xyz[3];
  crossing(h, l, p->t, xyz);
  p->x = xyz[0];
  p->y = xyz[1];
  p->z = xyz[2];
  p->node = point_node(p);
  p->prev = *tail;
  if (*tail) (*tail)->next = p;
  else *pool = p;
  *tail = p;
  return create_list_of_owners(model, p);
}

// Step 4: the pool of cut points in edge order, over the edges the index
// hands out or else over every edge; false when memory ran out.
bool CutEdges(const Model *model, const CutPlane &pl, int set, const TraceIndex *index, PointOnEdge **pool) {
  PointOnEdge *tail = nullptr;
  std::vector<int> edges;
  if (!index || !TraceIndexEdgesOnLine(index, model, set, pl.n, pl.c, &edges)) {
    edges.resize(std::size_t(std::max(model->num_edges, 0)));
    for (int i = 0; i < model->num_edges; ++i) edges[std::size_t(i)] = i;
  }
  const NodeShares share = SharesOfNodes(model, pl, set, edges);
  for (int i : edges)
    if (!CutEdge(model, pl, set, i, share, pool, &tail)) return false;
  return true;
}

// Step 5: one cut point per node.
void DropRepeatedNodes(const Model *model, PointOnEdge **pool) {
  std::unordered_set<int> seen;
  for (PointOnEdge *p = *pool; p;) {
    if (p->node > 0 && p->node <= model->num_nodes && !seen.insert(p->node).second) {
      p = delete_point_on_edge(pool, p);
      continue;
    }
    p = p->next;
  }
}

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

// The first pool point q that shares an element with cur, with that
// element in elem and q's position in pos; null when there is none.
PointOnEdge *NextJoined(PointOnEdge *pool, PoolTable *t, const PointOnEdge *cur, int *elem, int *pos) {
  if (!t) {
    for (PointOnEdge *q = pool; q; q = q->next)
      if ((*elem = common_element_number(cur, q)) != -1) return q;
    return nullptr;
  }
  int best = -1;
  for (const OwnerCell *o = cur->owners; o; o = o->older) {
    const int k = FirstOwnedBy(t, o->elem);
    if (k >= 0 && (best < 0 || k < best)) best = k;
  }
  if (best < 0) return nullptr;
  *pos = best;
  *elem = common_element_number(cur, t->at[best]);
  return t->at[best];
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

// Follows the pool from cur, one element at a time; returns the far end
// (cur itself when nothing joined), or null when memory ran out.
PointOnEdge *Follow(const Model *model, PointOnEdge **pool, PoolTable *table, PointOnEdge *start, bool forward,
                    TraceElement **head) {
  PointOnEdge *cur = start;
  TraceElement *tail = ChainTail(*head);
  for (;;) {
    int elem = -1, pos = 0;
    PointOnEdge *q = NextJoined(*pool, table, cur, &elem, &pos);
    if (!q) return cur;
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
bool BuildComponents(const Model *model, PointOnEdge **pool, PoolTable *table, TraceSection **components) {
  TraceSection *tail = nullptr;
  while (*pool) {
    TraceSection *comp = AppendSection(components, &tail);
    PointOnEdge *start = comp ? TakeFirst(pool, table) : nullptr;
    if (!start) return false;
    PointOnEdge *fwd = Follow(model, pool, table, start, true, &comp->chain);
    PointOnEdge *bwd = fwd ? Follow(model, pool, table, start, false, &comp->chain) : nullptr;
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

struct Params {
  double u1, u2;
  int valid;
};

Params ParamsOf(const CutPlane &pl, const TraceElement *x) {
  Params p;
  p.valid = point_parameter_in_segment(pl.from, pl.to, x->entry, x->exit, pl.w, &p.u1, &p.u2);
  return p;
}

// Step 7: the parts of the components between the levels of from and to.
bool BuildPieces(const CutPlane &pl, TraceSection *components, TraceSection **pieces) {
  TraceSection *tail = nullptr;
  for (TraceSection *comp = LastSection(components); comp; comp = comp->prev) {
    TraceSection *piece = nullptr;
    TraceElement *piece_tail = nullptr;
    for (TraceElement *x = comp->chain; x; x = x->next) {
      const Params p = ParamsOf(pl, x);
      if (p.u1 * p.u2 >= 0.0 && (p.valid == 0 || (std::fabs(p.u1) > 1 && std::fabs(p.u2) > 1))) continue;
      TraceElement *copy = QenMake<TraceElement>();
      *copy = *x;
      copy->next = copy->prev = nullptr;
      if (!piece) {
        piece = AppendSection(pieces, &tail);
        if (!piece) {
          std::free(copy);
          return false;
        }
        piece->chain = piece_tail = copy;
        continue;
      }
      LinkAfter(&piece->chain, piece_tail, copy);
      piece_tail = copy;
      if (p.valid == 1 && (std::fabs(p.u1) < 1 || std::fabs(p.u2) < 1)) piece = nullptr;
    }
  }
  return true;
}

bool PieceRunsForward(const CutPlane &pl, const TraceElement *first) {
  const TraceElement *last = ChainTail(const_cast<TraceElement *>(first));
  if (last->closed) {
    const TraceElement *x = last;
    auto facing = [&](const TraceElement *e) {
      const double n[3] = {e->element->normal[0], e->element->normal[1], e->element->normal[2]};
      return Dot3(n, pl.v);
    };
    while (std::fabs(facing(x)) < 0.01 && x->prev) x = x->prev;
    const double dot = facing(x);
    const Params p = ParamsOf(pl, x);
    return dot * p.u1 < dot * p.u2;
  }
  double u1, u2;
  point_parameter_in_segment(pl.from, pl.to, first->entry, last->exit, pl.w, &u1, &u2);
  return u1 < u2;
}

// P(u) of an element, model and natural coordinates.
void PointAt(const TraceElement *x, double u, double *xyz, double *rs) {
  for (int i = 0; i < 3; ++i) {
    xyz[i] = ((1 + u) * x->exit[i] + (1 - u) * x->entry[i]) / 2;
    rs[i] = ((1 + u) * x->exit_rs[i] + (1 - u) * x->entry_rs[i]) / 2;
  }
}

// Step 8.2: the clipped copy of one element of a piece.
TraceElement *Clip(const CutPlane &pl, const TraceElement *x, bool forward) {
  TraceElement *o = QenMake<TraceElement>();
  o->elem = x->elem;
  o->element = x->element;
  const Params p = ParamsOf(pl, x);
  const bool out1 = std::fabs(p.u1) > 1, out2 = std::fabs(p.u2) > 1;
  double a, b;  // entry and exit parameters of the output
  if (p.valid == 0 || (out1 && out2)) {
    a = forward ? -1 : 1;
    b = -a;
  } else if (!out1 && !out2) {
    a = p.u1;
    b = p.u2;
  } else {
    const double inside = out1 ? p.u2 : p.u1;
    const double end = out1 ? (p.u1 > p.u2 ? 1 : -1) : (p.u2 > p.u1 ? 1 : -1);
    const double lo = inside < end ? inside : end, hi = inside < end ? end : inside;
    a = forward ? lo : hi;
    b = forward ? hi : lo;
  }
  PointAt(x, a, o->entry, o->entry_rs);
  PointAt(x, b, o->exit, o->exit_rs);
  return o;
}

// Step 8.3: into the output list ordered by start level from from to to.
void InsertByStart(const CutPlane &pl, TraceSection **output, TraceSection *s) {
  TraceSection *at = *output, *before = nullptr;
  for (; at; before = at, at = at->next) {
    double u1, u2;
    point_parameter_in_segment(pl.from, pl.to, at->chain->entry, s->chain->entry, pl.w, &u1, &u2);
    if (!(u1 < u2)) break;
  }
  s->prev = before;
  s->next = at;
  if (before) before->next = s;
  else *output = s;
  if (at) at->prev = s;
}

bool BuildOutput(const CutPlane &pl, TraceSection *pieces, TraceSection **output) {
  for (TraceSection *piece = LastSection(pieces); piece; piece = piece->prev) {
    if (!piece->chain) continue;
    const bool forward = PieceRunsForward(pl, piece->chain);
    TraceElement *head = nullptr, *tail = nullptr;
    for (const TraceElement *x = piece->chain; x; x = x->next) {
      TraceElement *o = Clip(pl, x, forward);
      if (!o) {
        FreeElementList(head);
        return false;
      }
      if (forward) {
        LinkAfter(&head, tail, o);
        tail = o;
      } else {
        LinkBefore(&head, o);
      }
    }
    TraceSection *s = QenMake<TraceSection>();
    if (!s) {
      FreeElementList(head);
      return false;
    }
    s->chain = head;
    InsertByStart(pl, output, s);
  }
  return true;
}

double Level(const CutPlane &pl, const double *p) { return Dot3(pl.w, p); }

// Largest P.v of the chain at level s; false when no element reaches s.
bool view_z_of_component(const TraceElement *chain, double s, const double *v, const double *w, double *value) {
  bool any = false;
  for (const TraceElement *x = chain; x; x = x->next) {
    const double le = Dot3(w, x->entry), lx = Dot3(w, x->exit);
    const double lo = le < lx ? le : lx, hi = le < lx ? lx : le;
    if (!(lo - 1e-6 <= s && s <= hi + 1e-6)) continue;
    double p[3];
    const double f = hi - lo <= 1e-6 ? 0.0 : (s - le) / (lx - le);
    for (int i = 0; i < 3; ++i) p[i] = x->entry[i] + f * (x->exit[i] - x->entry[i]);
    const double z = Dot3(p, v);
    if (!any || z > *value) *value = z;
    any = true;
  }
  return any;
}

// Step 9: marks every chain that is nearest the viewer at some level.
bool MarkVisible(const CutPlane &pl, TraceSection *output) {
  CheckingCell *levels = nullptr;
  bool ok = true;
  for (TraceSection *s = output; s && ok; s = s->next)
    for (TraceElement *x = s->chain; x && ok; x = x->next) {
      ok = add_to_checking_list(&levels, Level(pl, x->entry));
      if (ok && !x->next) ok = add_to_checking_list(&levels, Level(pl, x->exit));
    }
  if (ok) ok = modify_checknig_list(&levels);
  int chains = 0, marked = 0;
  for (const TraceSection *s = output; s; s = s->next) ++chains;
  // A chain once marked stays so: the levels after the last mark change
  // nothing (a single chain is marked at its first level).
  for (CheckingCell *c = ok ? levels : nullptr; c && marked < chains; c = c->next) {
    TraceSection *best = nullptr;
    double best_z = 0.0;
    for (TraceSection *s = output; s; s = s->next) {
      double z = 0.0;
      if (view_z_of_component(s->chain, c->level, pl.v, pl.w, &z) && (!best || z > best_z)) {
        best = s;
        best_z = z;
      }
    }
    if (best && !best->selected) {
      best->selected = 1;
      ++marked;
    }
  }
  delete_checknig_list(&levels);
  return ok;
}

// Step 10: the selected chains joined in list order.
TraceElement *JoinSelected(const Model *model, TraceSection **output) {
  TraceElement *head = nullptr, *tail = nullptr;
  for (TraceSection *s = *output; s; s = s->next) {
    if (!s->selected || !s->chain) continue;
    LinkAfter(&head, tail, s->chain);
    tail = ChainTail(s->chain);
    s->chain = nullptr;
  }
  destroy_list_of_sections(output);
  for (TraceElement *x = head; x; x = x->next) process_segments_on_edge(model, x);
  return head;
}

}  // namespace

const double (*BCNaturalNodes(int num_nodes))[2] {
  switch (num_nodes) {
    case 3: return node3;
    case 4: return node4;
    case 6: return node6;
    case 9: return node9;
    default: return nullptr;
  }
}

void destroy_list_of_sections(TraceSection **list) {
  if (!list) return;
  TraceSection *s = *list;
  while (s && s->prev) s = s->prev;
  while (s) {
    TraceSection *next = s->next;
    FreeElementList(s->chain);
    std::free(s);
    s = next;
  }
  *list = nullptr;
}

void process_segments_on_edge(const Model *model, TraceElement *x) {
  const Element *el = x ? ModelElement(model, x->elem) : nullptr;
  const double(*table)[2] = el ? BCNaturalNodes(el->nodes) : nullptr;
  if (!table || !el->edges) return;
  const int np = PerimeterCount(el);
  auto find = [&](const double *rs) {
    for (int k = 0; k < np; ++k)
      if (table[k][0] == rs[0] && table[k][1] == rs[1]) return k;
    return -1;
  };
  const int i = find(x->entry_rs), j = find(x->exit_rs);
  if (i < 0 || j < 0 || i == j) return;
  const int diff = std::abs(i - j), lo = i < j ? i : j, hi = i < j ? j : i;
  int side = -1;
  if (np == 3 || np == 4) {
    if (diff == 1) side = lo;
    if (diff == np - 1) side = np - 1;
  } else {
    const int wrap = np - 1;  // 5 for six nodes, 7 for nine
    if (diff == 1 || (diff == 2 && i % 2 == 0)) side = lo / 2;
    if (diff == wrap || (diff == wrap - 1 && i % 2 == 0)) side = hi / 2;
  }
  if (side < 0) return;
  const Edge *e = ModelEdge(model, el->edges[side]);
  if (!e || e->num_elems < 2) return;
  x->neighbour = e->elems[0] == x->elem ? e->elems[1] : e->elems[0];
}

TraceElement *CutMesh(Model *model, const BCPoint *from, const BCPoint *to, TraceSection **components,
                      TraceSection **pieces, int flags, int set, const TraceIndex *index, bool *nomem) {
  *nomem = false;
  if (components) *components = nullptr;
  if (pieces) *pieces = nullptr;
  CutPlane pl;
  if (!model || !from || !to || !model->edges || !MakePlane(from, to, &pl)) return nullptr;
  PointOnEdge *pool = nullptr;
  if (!CutEdges(model, pl, set, index, &pool)) {
    FreePool(pool);
    *nomem = true;
    return nullptr;
  }
  if (!pool) return nullptr;
  DropRepeatedNodes(model, &pool);
  TraceSection *comps = nullptr, *piece_list = nullptr, *output = nullptr;
  bool ok = true;
  {
    // Without an index the pool is scanned from its head for every point.
    PoolTable table;
    bool by_table = false;
    if (index) {
      try {
        by_table = FillPoolTable(pool, &table);
      } catch (const std::bad_alloc &) {
        ok = false;
      }
    }
    ok = ok && BuildComponents(model, &pool, by_table ? &table : nullptr, &comps);
  }
  FreePool(pool);
  ok = ok && BuildPieces(pl, comps, &piece_list);
  ok = ok && BuildOutput(pl, piece_list, &output);
  ok = ok && MarkVisible(pl, output);
  TraceElement *head = nullptr;
  if (ok) head = JoinSelected(model, &output);
  destroy_list_of_sections(&output);
  if (components && (flags & 1)) *components = comps;
  else destroy_list_of_sections(&comps);
  if (pieces && (flags & 2)) *pieces = piece_list;
  else destroy_list_of_sections(&piece_list);
  *nomem = !ok;
  return head;
}

TraceElement *GenericCutting(Model *model, BCPoint *from, BCPoint *to, TraceSection **components,
                             TraceSection **pieces, int flags, int set) {
  bool nomem = false;
  return CutMesh(model, from, to, components, pieces, flags, set, nullptr, &nomem);
}
