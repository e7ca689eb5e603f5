// Displacement conditions: node lists with prescribed vectors, and symmetry
// lines along the free boundary.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bc.h"
#include "linebc.h"
#include "linebc_internal.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Magnitudes no larger than this count as zero: FixedVectors and AngleVectors then use 0.25, and
// EdgeNormalVectors keeps the unscaled normal.
const double kTiny = 1e-6;

// Node nearest to the point in coordinate set 0; the first of equals wins.
// Lines hold few user points, so a scan per point is enough.
int NearestNode(const Model *model, const float *p) {
  // Node ids start at 1, so 0 means that no node has been found yet, and it is also the result for
  // a model without nodes.
  int best = 0;
  double best_d = 0.0;
  for (int id = 1; id <= model->num_nodes; ++id) {
    const Node *n = ModelNode(model, id);
    if (!n) continue;
    // The squared distance is enough, since it is only compared with other squared distances.
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += (static_cast<double>(n->coord[0][k]) - p[k]) * (n->coord[0][k] - p[k]);
    if (best == 0 || d < best_d) {
      best = id;
      best_d = d;
    }
  }
  return best;
}

// Needs a non-null bc->line, which UpdateDisplacement checks before the call. The caller owns the
// returned list, and it is null when no node was found.
BCNodeCell *NodesNearPoints(const LineBoundaryCondition *bc, const Model *model) {
  BCNodeCell *head = nullptr, *tail = nullptr;
  const BCPoint *p = bc->line->first;
  while (p && p->prev) p = p->prev;
  for (const BCPoint *first = p; p; p = p->next) {
    // Automatic points are passed over, except the first point of the line, which counts whatever
    // its flag.
    if (p != first && (p->flag & BCPOINT_AUTO)) continue;
    int node = NearestNode(model, p->pos);
    // Neighbouring points may share a nearest node. Nearest nodes 5, 5, 8, 5 give the list 5, 8,
    // as a repeat of the last or last-but-one node is dropped.
    if (node > 0) BCAppendNewNode(head, tail, node);
  }
  return head;
}

// The first two free edges of a node, in the node's order.
int FreeEdgesOf(const Model *model, const Node *n, Edge *out[2]) {
  // An edge with exactly one element is free. The search stops at two, so further free edges of a
  // branching node are not looked at.
  int count = 0;
  for (int i = 0; i < n->num_edges && count < 2; ++i) {
    Edge *e = ModelEdge(model, n->edges ? n->edges[i] : 0);
    if (e && e->num_elems == 1) out[count++] = e;
  }
  return count;
}

// Edge-normal vectors; a node with fewer than two free edges leaves the list.
void EdgeNormalVectors(const Model *model, BCNodeCell *&list, double magnitude, int set) {
  BCNodeCell *c = list;
  while (c) {
    // The successor is read first because the cell may be freed below.
    BCNodeCell *next = c->next;
    const Node *n = ModelNode(model, c->node);
    Edge *edges[2] = {nullptr, nullptr};
    if (!n || FreeEdgesOf(model, n, edges) < 2) {
      if (c->prev) c->prev->next = c->next;
      if (c->next) c->next->prev = c->prev;
      // The list head is a reference to the caller's pointer, so it has to move on when the first
      // cell goes, or the caller would hold freed memory.
      if (list == c) list = c->next;
      std::free(c);
    } else {
      BCGetEdgeNormal(model, edges, c, set);
      if (std::fabs(magnitude) > kTiny) {
        // Only the two in-plane components are scaled, the same two that BCGetEdgeNormal writes. A
        // negative magnitude turns the vector round.
        const float m = BCFloatOf(magnitude);
        c->vec[0] *= m;
        c->vec[1] *= m;
      }
    }
    c = next;
  }
}

void FixedVectors(BCNodeCell *list, const BCDisplacementData *d) {
  float v[3];
  for (int k = 0; k < 3; ++k) {
    double value = d->values[k].value;
    // A free direction gets 0, and a restrained one its value or 0.25 when that value is about
    // zero. Restraints 1, 0, 1 with values 0, 5, 2 give the vector 0.25, 0, 2.
    v[k] = d->restraint[k] == 0 ? 0.0f : BCFloatOf(std::fabs(value) > kTiny ? value : 0.25);
  }
  for (BCNodeCell *c = list; c; c = c->next)
    for (int k = 0; k < 3; ++k) c->vec[k] = v[k];
}

void AngleVectors(BCNodeCell *list, const BCDirectionData *dir) {
  // The angle goes straight to cos and sin, so it is in radians. Angle 0 with magnitude 0 gives
  // the vector 0.25, 0, 0.
  double m = std::fabs(dir->angle_magnitude.value) > kTiny ? dir->angle_magnitude.value : 0.25;
  for (BCNodeCell *c = list; c; c = c->next) {
    c->vec[0] = BCFloatOf(std::cos(dir->angle.value) * m);
    c->vec[1] = BCFloatOf(std::sin(dir->angle.value) * m);
    c->vec[2] = 0.0f;
  }
}

// A chosen free edge with the element it came from. The element is kept because the next corner
// element uses it as its reference.
struct FreeEdgeEntry {
  int elem;
  const Edge *edge;
};

// Free edges of an element in side order.
std::vector<const Edge *> FreeEdgesOfElement(const Model *model, const Element *el) {
  std::vector<const Edge *> out;
  for (int k = 0; el->edges && k < el->sides; ++k) {
    const Edge *e = ModelEdge(model, el->edges[k]);
    if (e && e->num_elems == 1) out.push_back(e);
  }
  return out;
}

// Compares end nodes only, in either direction; mid nodes play no part.
bool SharesEnd(const Edge *a, const Edge *b) {
  return a->low == b->low || a->low == b->high || a->high == b->low || a->high == b->high;
}

bool Touches(const Edge *e, int elem) {
  for (int i = 0; i < e->num_elems; ++i)
    if (e->elems && e->elems[i] == elem) return true;
  return false;
}

// A corner element: the free edge next to the inner edge shared with ref.
const Edge *CornerEdge(const Model *model, const Element *el, const std::vector<const Edge *> &free_edges,
                       int ref) {
  // Needs exactly two free edges in the vector. In a quad with two adjacent free sides, each inner
  // side meets one of them, so the neighbour across that side selects the edge. In a triangle the
  // single inner side meets both, and the first free edge wins.
  for (int k = 0; el->edges && k < el->sides; ++k) {
    const Edge *e = ModelEdge(model, el->edges[k]);
    if (!e || e == free_edges[0] || e == free_edges[1] || !Touches(e, ref)) continue;
    if (SharesEnd(e, free_edges[0])) return free_edges[0];
    if (SharesEnd(e, free_edges[1])) return free_edges[1];
  }
  return nullptr;
}

std::vector<FreeEdgeEntry> SymmetryEdges(const Model *model, const std::vector<const LineSegment *> &segs) {
  std::vector<FreeEdgeEntry> entries;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const Element *el = ModelElement(model, segs[i]->elem);
    if (!el) continue;
    std::vector<const Edge *> free_edges = FreeEdgesOfElement(model, el);
    // An element with one free edge gives that edge and one with two is resolved as a corner. With
    // none, or more than two, it adds nothing.
    if (free_edges.size() == 1) {
      entries.push_back({segs[i]->elem, free_edges[0]});
    } else if (free_edges.size() == 2) {
      // The references are tried in this order: the element of the last accepted edge, the next
      // segment's element, the previous one's. The same edge may be entered more than once;
      // BCSymmetryNodeOrder later drops the repeated nodes.
      std::vector<int> refs;
      if (!entries.empty()) refs.push_back(entries.back().elem);
      if (i + 1 < segs.size()) refs.push_back(segs[i + 1]->elem);
      if (i > 0) refs.push_back(segs[i - 1]->elem);
      for (int ref : refs)
        if (const Edge *e = CornerEdge(model, el, free_edges, ref)) entries.push_back({segs[i]->elem, e});
    }
  }
  return entries;
}

}  // namespace

// Joins the low, mid, high triples of successive edges into one node list. A value is dropped if
// it equals the list's end now, or the end before either of the last two values. The window of
// three catches an edge that runs backwards: 1, 5, 2, 3, 6, 2 gives 1, 5, 2, 3, 6, the final 2
// having been the end before 3 came.
std::vector<int> BCSymmetryNodeOrder(const std::vector<int> &values) {
  std::vector<int> list;
  bool have1 = false, have2 = false;  // list ends when the two values before came up
  int end1 = 0, end2 = 0;
  for (int v : values) {
    // Entries of -1 are skipped before the remembered ends shift, so they do not use up the
    // window.
    if (v == -1) continue;
    bool have0 = !list.empty();
    int end0 = have0 ? list.back() : 0;
    bool repeat = (have0 && v == end0) || (have1 && v == end1) || (have2 && v == end2);
    have2 = have1;
    end2 = end1;
    have1 = have0;
    end1 = end0;
    if (!repeat) list.push_back(v);
  }
  return list;
}

void UpdateSymmetry(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !model || !bc->displacement) return;
  BCDisplacementData *d = bc->displacement;
  // The old list goes before the check for a line, so a condition that lost its line keeps no
  // outdated nodes. The null also gives the appends below an empty head.
  BCDestroyNodeList(d->nodes);
  d->nodes = nullptr;
  if (!bc->line) return;
  LineSegment *segments = BCTraceSegments(bc, model, false);
  std::vector<const LineSegment *> segs;
  for (const LineSegment *s = segments; s; s = s->next) segs.push_back(s);
  std::vector<int> values;
  for (const FreeEdgeEntry &e : SymmetryEdges(model, segs)) {
    values.push_back(e.edge->low);
    values.push_back(e.edge->mid);
    values.push_back(e.edge->high);
  }
  BCNodeCell *tail = nullptr;
  for (int node : BCSymmetryNodeOrder(values)) BCAppendNodeCell(d->nodes, tail, node);
  // The traced segments belong to this function. They are released last because segs points into
  // them.
  BCDestroyLineSegmentList(segments);
}

void UpdateDisplacement(LineBoundaryCondition *bc, Model *model) {
  // Both data blocks are required for either kind, since both node lists are cleared below.
  if (!bc || !model || !bc->displacement || !bc->direction) return;
  BCDisplacementData *d = bc->displacement;
  BCDirectionData *dir = bc->direction;
  if (d->symmetry) {
    UpdateSymmetry(bc, model);
    return;
  }
  BCDestroyNodeList(d->nodes);
  BCDestroyNodeList(dir->nodes);
  // Clearing both lists means that a condition whose kind was changed keeps no list from its
  // former kind.
  d->nodes = dir->nodes = nullptr;
  if (!bc->line) return;
  BCNodeCell *list = d->point_mode ? NodesNearPoints(bc, model) : BCTraceNodes(bc, model);
  // The normals must come from the coordinate set in which the nodes were found: set 0 for nearest
  // nodes, otherwise the set of the trace.
  const int set = d->point_mode ? 0 : BCTraceSet(bc);
  if (bc->kind == LBC_DISPLACEMENT) {
    if (d->edge_normal_mode == 0) {
      FixedVectors(list, d);
    } else {
      // Edge-normal vectors have x and y parts, so both directions are switched to restrained. The
      // third restraint stays as it was.
      d->restraint[0] = d->restraint[1] = 1;
      EdgeNormalVectors(model, list, dir->normal_magnitude.value, set);
    }
    d->nodes = list;
  } else if (bc->kind == LBC_DIRECTED_DISPLACEMENT) {
    if (dir->mode == 0)
      AngleVectors(list, dir);
    else
      EdgeNormalVectors(model, list, dir->normal_magnitude.value, set);
    dir->nodes = list;
  } else {
    // No other kind has a place for the list, so it is freed here instead of leaking.
    BCDestroyNodeList(list);
  }
}
