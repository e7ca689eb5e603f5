// Updates of the line kinds that follow their traced line: feature lines,
// drawbeads, bend lines (segment lists) and lockbeads (node lists).
#include <cstdlib>
#include <initializer_list>

#include "bc.h"
#include "linebc.h"
#include "linebc_internal.h"
#include "model.h"
#include "qalloc.h"
#include "trace.h"
#include "trace_internal.h"

namespace {

// Local node between two local nodes of a 9-node quadrilateral (perimeter
// 0-7, mid-side nodes odd, 8 the centre), or -1.
const int kNine[9][9] = {
    {-1, -1, 1, 8, 8, 8, 7, -1, -1}, {-1, -1, -1, -1, 8, 8, 8, -1, -1}, {1, -1, -1, -1, 3, 8, 8, 8, -1},
    {8, -1, -1, -1, -1, -1, 8, 8, -1}, {8, 8, 3, -1, -1, -1, 5, 8, -1}, {8, 8, 8, -1, -1, -1, -1, -1, -1},
    {7, 8, 8, 8, 5, -1, -1, -1, -1}, {-1, -1, 8, 8, 8, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1, -1}};

// The same for a 6-node triangle (corners 0, 2, 4).
int SixBetween(int a, int b) {
  if ((a == 0 && b == 2) || (a == 2 && b == 0)) return 1;
  if ((a == 2 && b == 4) || (a == 4 && b == 2)) return 3;
  if ((a == 0 && b == 4) || (a == 4 && b == 0)) return 5;
  return -1;
}

template <class T>
void Append(T *&head, T *&tail, T *cell) {
  cell->prev = tail;
  cell->next = nullptr;
  if (tail) tail->next = cell;
  else head = cell;
  tail = cell;
}

}  // namespace

int BCTraceSet(const LineBoundaryCondition *bc) { return bc && bc->trace ? bc->trace->coord_set : 0; }

int CloseNodeElementNaturalCoords(int num_nodes, double r, double s) {
  const double(*nat)[2] = BCNaturalNodes(num_nodes);
  const int n = nat ? num_nodes : 1;
  int best = 0;
  double best_d = 0.0;
  for (int i = 0; i < n; ++i) {
    double d = 1000000.0;
    if (nat) d = (r - nat[i][0]) * (r - nat[i][0]) + (s - nat[i][1]) * (s - nat[i][1]);
    if (i == 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

LineSegment *BCTraceSegments(LineBoundaryCondition *bc, Model *model, bool copy_neighbour) {
  if (!bc || !bc->line || !model) return nullptr;
  TraceElement *chain = DistanceTrace(bc->line, model, 0, BCTraceSet(bc));
  if (!chain) return nullptr;
  LineSegment *head = nullptr, *cur = nullptr;
  for (const TraceElement *p = chain; p; p = p->next) {
    if (!p->element) continue;
    if (!cur || cur->elem != p->elem) {
      LineSegment *seg = QenMake<LineSegment>();
      seg->elem = p->elem;
      Append(head, cur, seg);
    }
    cur->entry_r = p->entry_rs[0];
    cur->entry_s = p->entry_rs[1];
    cur->exit_r = p->exit_rs[0];
    cur->exit_s = p->exit_rs[1];
    if (copy_neighbour) cur->neighbour = p->neighbour;
  }
  // A line closing inside its first element: one segment there.
  if (head && cur != head && cur->elem == head->elem) {
    head->entry_r = cur->entry_r;
    head->entry_s = cur->entry_s;
    cur->prev->next = nullptr;
    std::free(cur);
  }
  FreeElementList(chain);
  return head;
}

void BCAppendNodeCell(BCNodeCell *&head, BCNodeCell *&tail, int node) {
  BCNodeCell *c = QenMake<BCNodeCell>();
  c->node = node;
  Append(head, tail, c);
}

// The node unless it repeats the list's last or last-but-one node.
void BCAppendNewNode(BCNodeCell *&head, BCNodeCell *&tail, int node) {
  if (tail && (tail->node == node || (tail->prev && tail->prev->node == node))) return;
  BCAppendNodeCell(head, tail, node);
}

BCNodeCell *BCNodesFromPieces(const Model *model, const TraceElement *chain) {
  BCNodeCell *head = nullptr, *tail = nullptr;
  for (const TraceElement *p = chain; p; p = p->next) {
    if (!p->element) continue;
    const Element *el = ModelElement(model, p->elem);
    if (!el || !el->conn) continue;
    int a = CloseNodeElementNaturalCoords(el->nodes, p->entry_rs[0], p->entry_rs[1]);
    int b = CloseNodeElementNaturalCoords(el->nodes, p->exit_rs[0], p->exit_rs[1]);
    int m = el->nodes == 9 ? kNine[a][b] : el->nodes == 6 ? SixBetween(a, b) : -1;
    for (int local : {a, m, b})
      if (local >= 0 && local < el->nodes) BCAppendNewNode(head, tail, el->conn[local]);
  }
  return head;
}

BCNodeCell *BCTraceNodes(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !bc->line || !model) return nullptr;
  TraceElement *chain = DistanceTrace(bc->line, model, 1, BCTraceSet(bc));
  if (!chain) return nullptr;
  BCNodeCell *head = BCNodesFromPieces(model, chain);
  FreeElementList(chain);
  return head;
}

void BCUpdateOneFeatureLine(Model *model, LineBoundaryCondition *bc) {
  if (!bc) return;
  switch (bc->kind) {
    case LBC_FEATURE_LINE:
    case LBC_TAILOR_BLANK:
    case LBC_TAILOR_BLANK2:
    case LBC_MINIMUM_PART:
    case LBC_FEATURE_LINE2:
    case LBC_PRESSURE_PAD:
      break;
    default:
      return;
  }
  BCDestroyLineSegmentList(bc->segments);
  bc->segments = BCTraceSegments(bc, model, true);
}

void UpdateDrawbead(LineBoundaryCondition *bc, Model *model) {
  DestroyDrawbeadLines(bc);
  if (bc && bc->drawbead) bc->drawbead->segments = BCTraceSegments(bc, model, false);
}

void UpdateBendline(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !bc->bendline) return;
  BCDestroyLineSegmentList(bc->bendline->segments);
  bc->bendline->segments = BCTraceSegments(bc, model, false);
}

void UpdateLockbead(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !bc->lockbead) return;
  BCDestroyNodeList(bc->lockbead->nodes);
  bc->lockbead->nodes = BCTraceNodes(bc, model);
}
