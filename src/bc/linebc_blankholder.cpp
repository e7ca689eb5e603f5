// Blank holder: the free-boundary edges between the ends of the line, on the
// side its inner points vote for.
#include <initializer_list>
#include <vector>

#include "bc.h"
#include "linebc.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Rebuilds the blank holder's edge list from the free boundary of the model. UpdateBlankholder
// snaps both ends of the line to boundary nodes of one loop, splits that loop there into a forward
// and a backward chain, and lets the inner points of the line vote for the nearer chain. The edges
// of the winner are copied into the condition's own list. The loops are temporary and are
// destroyed again before the function returns.
double Dist2(const Model *model, int node, const float *p) {
  const Node *n = ModelNode(model, node);
  if (!n) return -1.0;
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    float d = n->coord[0][k] - p[k];
    sum += static_cast<double>(d) * d;
  }
  return sum;
}

BCEdgeCell *LastCell(const BCEdgeLoop *loop) {
  BCEdgeCell *c = loop->first;
  while (c && c->next) c = c->next;
  return c;
}

struct LineEnd {
  const BCEdgeLoop *loop = nullptr;
  BCEdgeCell *after = nullptr;
  BCEdgeCell *before = nullptr;
};

bool HasNode(const BCEdgeCell *c, int node) { return c->edge->low == node || c->edge->high == node; }

// The boundary node nearest the point (strictly nearer replaces), over every
// loop or over one, with the cells after and before it.
LineEnd NearestEnd(const Model *model, const BCEdgeLoop *loops, const BCEdgeLoop *only, const float *p) {
  LineEnd end;
  int best_node = 0;
  BCEdgeCell *best_cell = nullptr;
  double best = 0.0;
  for (const BCEdgeLoop *l = only ? only : loops; l; l = only ? nullptr : l->next)
    for (BCEdgeCell *c = l->first; c; c = c->next)
      for (int node : {c->edge->low, c->edge->high}) {
        double d = Dist2(model, node, p);
        // A negative distance means the model has no such node. On equal distances the first cell
        // met stays.
        if (d < 0.0 || (best_cell && !(d < best))) continue;
        best = d;
        best_node = node;
        best_cell = c;
        end.loop = l;
      }
  if (!best_cell) return end;
  BCEdgeCell *n = best_cell->next ? best_cell->next : end.loop->first;
  // Neighbouring cells share a node. If the next cell also holds it, the node lies between
  // best_cell and the next one; otherwise it lies between the previous cell and best_cell, with
  // the last cell standing before the first.
  if (HasNode(n, best_node)) {
    end.after = n;
    end.before = best_cell;
  } else {
    end.after = best_cell;
    end.before = best_cell->prev ? best_cell->prev : LastCell(end.loop);
  }
  return end;
}

// Cells from start up to, not including, stop, wrapping round the loop.
std::vector<BCEdgeCell *> Chain(const BCEdgeLoop *loop, BCEdgeCell *start, BCEdgeCell *stop, bool forward,
                                bool whole) {
  std::vector<BCEdgeCell *> out;
  BCEdgeCell *last = LastCell(loop);
  BCEdgeCell *c = start;
  do {
    // Take a loop of cells 0 to 4, with one end between 0 and 1 and the other between 3 and 4.
    // Forward runs from 1 to stop at 4 and gives 1, 2, 3; backward runs from 0 to stop at 3 and
    // gives 0, 4. Together they cover the loop once.
    if (!whole && c == stop) break;
    out.push_back(c);
    c = forward ? (c->next ? c->next : loop->first) : (c->prev ? c->prev : last);
  } while (c != start);
  return out;
}

// -1 for a point nearest the forward chain, +1 for the backward one.
int Vote(const Model *model, const std::vector<BCEdgeCell *> &fwd, const std::vector<BCEdgeCell *> &bwd,
         const float *p) {
  int vote = 0;
  double best = 0.0;
  bool found = false;
  // The forward chain comes first and only a strictly smaller distance replaces it, so a point
  // nearest to an end node shared by both chains votes forward.
  for (int side = 0; side < 2; ++side)
    for (const BCEdgeCell *c : side == 0 ? fwd : bwd)
      for (int node : {c->edge->low, c->edge->high}) {
        double d = Dist2(model, node, p);
        if (d < 0.0 || (found && !(d < best))) continue;
        found = true;
        best = d;
        vote = side == 0 ? -1 : 1;
      }
  return vote;
}

}  // namespace

void UpdateBlankholderForce(LineBoundaryCondition *bc, Model *model, int flag) {
  (void)bc;
  (void)model;
  (void)flag;
}

void UpdateBlankholder(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !model || !bc->blankholder) return;
  BCBlankholderData *data = bc->blankholder;
  BCDestroyEdgeList(data->edges);
  // Cleared at once, so the early returns below leave an empty list and no pointer to freed
  // entries.
  data->edges = nullptr;
  if (!bc->line || !bc->line->first) return;
  std::vector<const BCPoint *> points;
  const BCPoint *p = bc->line->first;
  while (p->prev) p = p->prev;
  for (; p; p = p->next) points.push_back(p);
  BCEdgeLoop *loops = BCGenerateAllEdgeLists(model);
  if (!loops) return;
  LineEnd a = NearestEnd(model, loops, nullptr, points.front()->pos);
  if (points.size() == 1 || !a.loop) {
    BCDestroyAllEdgeLists(loops);
    return;
  }
  // The search stays in the loop of the first end, even if another loop passes closer; the chains
  // can only connect nodes of one loop.
  LineEnd b = NearestEnd(model, loops, a.loop, points.back()->pos);
  std::vector<BCEdgeCell *> fwd = Chain(a.loop, a.after, b.after, true, false);
  std::vector<BCEdgeCell *> bwd = Chain(a.loop, a.before, b.before, false, false);
  // Both ends fell on the same node, which leaves both chains empty. Each then takes the whole
  // loop, and since their nodes are the same, the vote goes forward.
  if (fwd.empty() && bwd.empty() && a.after == b.after) {
    fwd = Chain(a.loop, a.after, nullptr, true, true);
    bwd = Chain(a.loop, a.before, nullptr, false, true);
  }
  int votes = 0;
  // A line of two points has no inner point, so its midpoint casts the only vote.
  if (points.size() == 2) {
    float mid[3];
    for (int k = 0; k < 3; ++k) mid[k] = 0.5f * (points[0]->pos[k] + points[1]->pos[k]);
    votes += Vote(model, fwd, bwd, mid);
  } else {
    for (std::size_t i = 1; i + 1 < points.size(); ++i) votes += Vote(model, fwd, bwd, points[i]->pos);
  }
  BCEdgeEntry *tail = nullptr;
  // A tied vote takes the forward chain. The entries hold copies of the node and element numbers,
  // because the cells go away with the loops below.
  for (const BCEdgeCell *c : votes > 0 ? bwd : fwd) {
    BCEdgeEntry *e = QenMake<BCEdgeEntry>();
    const Edge *edge = c->edge;
    e->elem = edge->num_elems > 0 && edge->elems ? edge->elems[0] : 0;
    e->low = edge->low;
    e->mid = edge->mid;
    e->high = edge->high;
    e->prev = tail;
    if (tail) tail->next = e;
    else data->edges = e;
    tail = e;
  }
  UpdateBlankholderForce(bc, model, data->values[2].value > 1e-6 ? 1 : 0);
  BCDestroyAllEdgeLists(loops);
}
