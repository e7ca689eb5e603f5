// Regions bounded by a line: tailor blanks, minimum part and pressure pads.
// The line's pieces in each element give a signed distance; integration
// points and nodes take their side from it, and a flood fill over the edges
// carries the sides to the elements the line does not cross.
#include <cmath>
#include <cstdlib>

#include "bc.h"
#include "linebc.h"
#include "linebc_internal.h"
#include "material.h"
#include "model.h"
#include "qalloc.h"
#include "shape.h"
#include "trace_internal.h"

namespace {

// The top two bits hold the fill state of an element; the other bits of pad_flags are left alone
// throughout.
const unsigned int kPadStateMask = 0xc0000000u;
const unsigned int kPadSettled = 0x40000000u;

const double kG = 0.577350269189626;
const double kH = 0.774596669241483;
const double kA = 0.1012865073235, kB = 0.7974269853531, kC = 0.4701420641051, kD = 0.0597158717898;
const double kThird = 1.0 / 3.0;

const double kE3[1][2] = {{kThird, kThird}};
const double kE4[4][2] = {{-kG, -kG}, {kG, -kG}, {kG, kG}, {-kG, kG}};
const double kE6[7][2] = {{kA, kA}, {kB, kA}, {kA, kB}, {kC, kD}, {kC, kC}, {kD, kC}, {kThird, kThird}};
const double kE9[9][2] = {{-kH, -kH}, {0, -kH}, {kH, -kH}, {kH, 0}, {kH, kH}, {0, kH}, {-kH, kH}, {-kH, 0}, {0, 0}};

struct PointTable {
  const double (*pts)[2];
  int count;
};

// Elements with 4, 6 and 9 nodes have 4, 7 and 9 points, and any other count gets one. The count
// also says how many entries of a cell's inside array are read by WhollyInside.
PointTable IntegrationPoints(int num_nodes) {
  switch (num_nodes) {
    case 4: return {kE4, 4};
    case 6: return {kE6, 7};
    case 9: return {kE9, 9};
    default: return {kE3, 1};
  }
}

bool Settled(const Element *el) { return (el->pad_flags & kPadStateMask) == kPadSettled; }
void Settle(Element *el) { el->pad_flags = (el->pad_flags & ~kPadStateMask) | kPadSettled; }

// The element points at its newest piece and the older ones are reached through prev, which is the
// way domain_function walks.
void AddPiece(Element *el, double r0, double s0, double r1, double s1) {
  if (!el) return;
  BCPadPiece *p = QenMake<BCPadPiece>();
  p->r0 = r0;
  p->s0 = s0;
  p->r1 = r1;
  p->s1 = s1;
  p->prev = el->pad_segments;
  if (el->pad_segments) el->pad_segments->next = p;
  el->pad_segments = p;
}

// Marks live on the shared model, so those of the condition updated before must go first, or its
// sides and distances would mix with the new ones.
void ResetRegionMarks(Model *model) {
  for (int id = 1; id <= model->num_elems; ++id) {
    Element *el = ModelElement(model, id);
    if (!el) continue;
    el->pad_flags &= ~kPadStateMask;
    BCDestroyPadPieces(el->pad_segments);
    el->pad_segments = nullptr;
  }
  for (int id = 1; id <= model->num_nodes; ++id)
    if (Node *n = ModelNode(model, id)) {
      n->pad_distance = 0.0f;
      n->pad_side = 0;
    }
  for (int id = 1; id <= model->num_edges; ++id)
    if (Edge *e = ModelEdge(model, id)) e->pad_mark = 0;
}

// A piece of the segment in its neighbour, through real coordinates.
void AddNeighbourPiece(Model *model, const LineSegment *seg) {
  Element *nb = ModelElement(model, seg->neighbour);
  if (!nb) return;
  double rs[2][2];
  // Natural coordinates hold for one element only. Each end is therefore turned into a real point
  // with the segment's element and back with the neighbour, keeping the order from entry to exit.
  const double ends[2][2] = {{seg->entry_r, seg->entry_s}, {seg->exit_r, seg->exit_s}};
  for (int k = 0; k < 2; ++k) {
    double x = 0, y = 0, z = 0, t = 0;
    GetRealCoordinatesRST(ends[k][0], ends[k][1], 0.0, seg->elem, model, 0, &x, &y, &z);
    GetNaturalCoordinates(x, y, z, seg->neighbour, model, 0, &rs[k][0], &rs[k][1], &t);
  }
  AddPiece(nb, rs[0][0], rs[0][1], rs[1][0], rs[1][1]);
}

// Id 0 passes without a lookup. model->materials must not be null, which the caller checks first.
bool KnownMaterial(const Model *model, int id) {
  if (id == 0) return true;
  for (const MatPrp *m = model->materials->head; m; m = m->next)
    if (m->id == id) return true;
  return false;
}

void MarkEdges(const Model *model, const Element *el, int mark) {
  for (int k = 0; el->edges && k < el->sides; ++k)
    if (Edge *e = ModelEdge(model, el->edges[k])) e->pad_mark = mark;
}

// New cells go in front, so the list ends up in reverse order of creation.
BCElementCell *NewCell(BCElementCell **list, int id) {
  BCElementCell *c = QenMake<BCElementCell>();
  c->elem = id;
  c->next = *list;
  if (*list) (*list)->prev = c;
  *list = c;
  return c;
}

// Passes in id order; a pass that settles nothing ends the fill.
void FloodFill(Model *model, BCElementCell **list) {
  // A pass that goes on has settled at least one element, so as many passes as there are elements
  // suffice. Edges are marked at once, so in a strip 1-2-3-4 sides spread from 1 to 4 in one pass,
  // but from 4 to 1 one element per pass.
  for (int pass = 0; pass < model->num_elems; ++pass) {
    bool unsettled = false, changed = false;
    for (int id = 1; id <= model->num_elems; ++id) {
      Element *el = ModelElement(model, id);
      if (!el || Settled(el)) continue;
      int mark = 0;
      // The first edge with a side decides for the whole element.
      for (int k = 0; el->edges && k < el->sides && mark == 0; ++k)
        if (const Edge *e = ModelEdge(model, el->edges[k])) mark = e->pad_mark == 1 || e->pad_mark == -1 ? e->pad_mark : 0;
      if (mark == 0) {
        unsettled = true;
        continue;
      }
      // Only elements on the inside get a cell, with all points set. Those outside are settled
      // without one and so are missing from the list.
      if (mark == 1)
        if (BCElementCell *c = NewCell(list, id))
          for (unsigned char &f : c->inside) f = 1;
      MarkEdges(model, el, mark);
      Settle(el);
      changed = true;
    }
    // Elements with no path of marked edges to the line stay unsettled and get no cell.
    if (!unsettled || !changed) break;
  }
}

bool WhollyInside(const Model *model, const BCElementCell *c) {
  const Element *el = ModelElement(model, c->elem);
  if (!el) return false;
  PointTable t = IntegrationPoints(el->nodes);
  // One point outside is enough to reject the element, so elements cut through their points are
  // left out.
  for (int i = 0; i < t.count; ++i)
    if (c->inside[i] != 1) return false;
  return true;
}

}  // namespace

// The distance is positive to the left of the piece's direction, and flip changes the sign. For a
// piece from (-1, 0) to (1, 0) the point (0, 0.5) gives 0.5. With no usable piece the result is 0
// and *no_piece stays 1.
double domain_function(const Element *elem, int flip, double r, double s, int *no_piece) {
  int dummy = 0;
  int *flag = no_piece ? no_piece : &dummy;
  *flag = 1;
  if (!elem) return 0.0;
  double result = 0.0;
  double p1r = 0, p1s = 0, t1r = 0, t1s = 0;
  int considered = 0;
  for (const BCPadPiece *p = elem->pad_segments; p && considered < 2; p = p->prev) {
    double dr = p->r1 - p->r0, ds = p->s1 - p->s0;
    double len = std::sqrt(dr * dr + ds * ds);
    // Pieces this short have no reliable direction. They are skipped and do not use up one of the
    // two places.
    if (len <= 0.001) continue;
    double tr = dr / len, ts = ds / len;
    double d = (s - p->s0) * tr - (r - p->r0) * ts;
    if (considered == 0) {
      result = d;
      p1r = p->r0;
      p1s = p->s0;
      t1r = tr;
      t1s = ts;
    } else {
      // With two pieces the bend decides how they combine. If the older one has an end left of the
      // newer, a point must be left of both (minimum), otherwise left of either (maximum). With
      // the newer from (0, 0) to (1, 0) and the older from (0, 1) to (0, 0), the point (-0.5, 0.5)
      // gets 0.5 and -0.5, so -0.5.
      bool left = t1r * (p->s0 - p1s) - t1s * (p->r0 - p1r) > 0.0 || t1r * (p->s1 - p1s) - t1s * (p->r1 - p1r) > 0.0;
      result = left ? std::fmin(result, d) : std::fmax(result, d);
    }
    ++considered;
    *flag = 0;
  }
  return flip ? -result : result;
}

void BCElementListIntegrationPoints(Model *model, Element *elem, BCElementCell **list, int elem_id, int flip) {
  if (!model || !elem || !list) return;
  PointTable t = IntegrationPoints(elem->nodes);
  BCElementCell *cell = nullptr;
  for (int i = 0; i < t.count; ++i) {
    int no_piece = 0;
    double d = domain_function(elem, flip, t.pts[i][0], t.pts[i][1], &no_piece);
    // Whether a piece is usable does not depend on the point, so this can only return at the first
    // one, before a cell exists. The element then stays open for the flood fill.
    if (no_piece) return;
    if (i == 0) cell = NewCell(list, elem_id);
    // A point exactly on the line counts as outside.
    if (cell) cell->inside[i] = d > 0.0 ? 1 : 0;
  }
  const double(*nat)[2] = BCNaturalNodes(elem->nodes);
  if (nat) {
    for (int k = 0; elem->conn && k < elem->nodes; ++k) {
      Node *n = ModelNode(model, elem->conn[k]);
      if (!n) continue;
      int no_piece = 0;
      double d = domain_function(elem, flip, nat[k][0], nat[k][1], &no_piece);
      // A node shared by several cut elements takes its side from the one that sees it farthest
      // from the line. Within 1e-6 of the line the side is left as it was.
      if (n->pad_distance <= std::fabs(d)) {
        n->pad_distance = static_cast<float>(std::fabs(d));
        if (d > 1e-6) n->pad_side = 1;
        else if (d < -1e-6) n->pad_side = -1;
      }
    }
  }
  for (int k = 0; elem->edges && k < elem->sides; ++k) {
    Edge *e = ModelEdge(model, elem->edges[k]);
    if (!e) continue;
    const Node *lo = ModelNode(model, e->low), *hi = ModelNode(model, e->high);
    // Sides are -1, 0 or 1, so the product is -1 only for ends on opposite sides. Ends 1 and 0
    // give the edge mark 1, which the flood fill then carries on.
    int a = lo ? lo->pad_side : 0, b = hi ? hi->pad_side : 0;
    if (a * b == -1) continue;  // the edge crosses the line
    if (a == 1 || b == 1) e->pad_mark = 1;
    else if (a == -1 || b == -1) e->pad_mark = -1;
  }
  // Settling keeps the flood fill from giving a cut element a single side.
  Settle(elem);
}

// The order matters: clear old marks and results, trace the line, hand out its pieces, classify
// the cut elements, fill the rest, then store the result for the kind.
void BCUpdatePressurePad(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !model) return;
  ResetRegionMarks(model);
  int flip = 0;
  LineSegment **block_segments = nullptr;
  switch (bc->kind) {
    case LBC_PRESSURE_PAD:
      if (!bc->pressure_pad) return;
      BCDestroyElementList(bc->pressure_pad->elements);
      bc->pressure_pad->elements = nullptr;
      break;
    case LBC_MINIMUM_PART:
      ResetGeometry(model);
      if (!bc->minimum_part) return;
      block_segments = &bc->minimum_part->segments;
      // Minimum part and tailor blank carry their own choice of side; a pressure pad keeps 0 and
      // so takes the left of the line.
      flip = bc->minimum_part->subtype;
      break;
    case LBC_TAILOR_BLANK:
    case LBC_TAILOR_BLANK2:
      if (!bc->tailor) return;
      block_segments = &bc->tailor->segments;
      flip = bc->tailor->side;
      break;
    default:
      return;
  }
  if (block_segments) {
    // Emptied here because CopyLinesegs leaves the destination alone when there are no segments to
    // copy.
    BCDestroyLineSegmentList(*block_segments);
    *block_segments = nullptr;
  }
  if (bc->tailor && (bc->kind == LBC_TAILOR_BLANK || bc->kind == LBC_TAILOR_BLANK2) &&
      (!model->materials || !KnownMaterial(model, bc->tailor->material)))
    return;
  BCUpdateOneFeatureLine(model, bc);
  for (const LineSegment *seg = bc->segments; seg; seg = seg->next) {
    AddPiece(ModelElement(model, seg->elem), seg->entry_r, seg->entry_s, seg->exit_r, seg->exit_s);
    // A segment with a neighbour counts in both elements, so the neighbour is treated as cut too.
    if (seg->neighbour) AddNeighbourPiece(model, seg);
  }
  BCElementCell *list = nullptr;
  // Runs after all pieces are in place, since an element can receive pieces from more than one
  // segment.
  for (int id = 1; id <= model->num_elems; ++id) {
    Element *el = ModelElement(model, id);
    if (el && el->pad_segments) BCElementListIntegrationPoints(model, el, &list, id, flip);
  }
  // Without a cell there is nothing to store or assign, so the fill is not started.
  if (!list) return;
  FloodFill(model, &list);
  if (bc->kind == LBC_PRESSURE_PAD) {
    // The pad takes over the list, cut elements with their per-point flags included, so it is not
    // destroyed here.
    bc->pressure_pad->elements = list;
    return;
  }
  for (const BCElementCell *c = list; c; c = c->next) {
    // Cut elements keep their material or flag; only those with all points inside are changed.
    if (!WhollyInside(model, c)) continue;
    Element *el = ModelElement(model, c->elem);
    if (bc->kind == LBC_MINIMUM_PART) el->geom_flag = 0;
    else el->material = static_cast<short>(bc->tailor->material);
  }
  // The data block gets its own copy, separate from bc->segments, so each list can be freed
  // without the other.
  CopyLinesegs(block_segments, bc->segments);
  BCDestroyElementList(list);
}
