// Plane cut of a mesh: the plane through two points and the first point's
// view direction cuts every edge it crosses; the cut points are linked into
// components element by element, clipped to the two points, and of stacked
// layers only the one nearest the viewer is kept. Here the plane, the cut
// points and the driver.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bc.h"
#include "model.h"
#include "qalloc.h"
#include "shape.h"
#include "trace.h"
#include "trace_cut_internal.h"
#include "trace_internal.h"
#include "trace_tolerances.h"

namespace {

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

int ConnPosition(const Element *el, int node) {
  for (int i = 0; i < el->nodes; ++i)
    if (el->conn[i] == node) return i;
  return -1;
}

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

}  // namespace

double Dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double LevelShare(const CutPlane &pl) { return kEndLevel * std::sqrt(Dot3(pl.w, pl.w)); }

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

TraceElement *ChainTail(TraceElement *x) {
  while (x && x->next) x = x->next;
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

TraceSection *AppendSection(TraceSection **list, TraceSection **tail) {
  TraceSection *s = QenMake<TraceSection>();
  s->prev = *tail;
  if (*tail) (*tail)->next = s;
  else *list = s;
  *tail = s;
  return s;
}

const double (*BCNaturalNodes(int num_nodes))[2] {
  switch (num_nodes) {
    case 3: return node3;
    case 4: return node4;
    case 6: return node6;
    case 9: return node9;
    default: return nullptr;
  }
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
  TraceSection *comps = nullptr, *piece_list = nullptr;
  bool ok = LinkComponents(model, pl, &pool, index != nullptr, &comps);
  FreePool(pool);
  TraceElement *head = nullptr;
  ok = ok && SelectPieces(model, pl, comps, &piece_list, &head);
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
