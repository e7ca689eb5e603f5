// Element areas, the characteristic length of a mesh and the area ratio of an
// element against its neighbours.

#include <cfloat>
#include <cmath>

#include "matrix.h"
#include "meshcheck.h"
#include "meshstatus.h"
#include "model.h"
#include "qassert.h"
#include "topology.h"

namespace {

const Node *ConnNode(const Model *model, const Element *el, int pos) {
  // Connectivity entries are 1-based node ids. Nothing is checked here, so ElementNodesUsable must
  // have accepted the element first.
  return model->nodes[el->conn[pos] - 1];
}

float TriArea(const Model *model, const Element *el, int a, int b, int c) {
  return Area3(ConnNode(model, el, a), ConnNode(model, el, b), ConnNode(model, el, c));
}

float Quad9Area(const Model *model, const Element *el) {
  float area = 0.0f;
  // Fan of eight triangles around the centre node at position 8; the modulo closes the ring, so k
  // = 7 takes positions 7, 0 and 8.
  for (int k = 0; k < 8; k++) area += TriArea(model, el, k, (k + 1) % 8, 8);
  return area;
}

// Corner-to-corner length that stands for the element's size.
float ReferenceLength(const Model *model, const Element *el) {
  // The quads are measured along the diagonal 0-2 (0-4 with mid-side nodes), the triangles along
  // their first side.
  int a = 0, b;
  switch (el->kind) {
    case ELEM_QUAD4: b = 2; break;
    case ELEM_TRIA3: b = 1; break;
    case ELEM_QUAD9: b = 4; break;
    case ELEM_TRIA6: b = 2; break;
    default: return 0.0f;
  }
  return DistanceBetween(ConnNode(model, el, a)->coord[0], ConnNode(model, el, b)->coord[0]);
}

// The first element of the edge other than id, or 0.
int NeighbourAcross(const Model *model, int edge_id, int id) {
  if (!model->edges || edge_id < 1 || edge_id > model->num_edges) return 0;
  const Edge *edge = model->edges[edge_id - 1];
  if (!edge || !edge->elems || edge->num_elems < 1) return 0;
  const int pos = FindPosOfNotIndex(id, edge->elems, edge->num_elems);
  return pos < 0 ? 0 : edge->elems[pos];
}

}  // namespace

// Sums p x q, q x r and r x p, which equals (q - p) x (r - p), and halves its length. Corners
// (0,0,0), (1,0,0), (0,1,0) give n = (0,0,1) and 0.5. The result carries no sign, so a reversed
// triangle adds to a sum instead of cancelling.
float Area3(const Node *a, const Node *b, const Node *c) {
  const float *p = a->coord[0];
  const float *q = b->coord[0];
  const float *r = c->coord[0];
  float n[3];
  for (int i = 0; i < 3; i++) {
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    n[i] = (p[j] * q[k] - p[k] * q[j]) + (q[j] * r[k] - q[k] * r[j]) + (r[j] * p[k] - r[k] * p[j]);
  }
  const float len = (float)std::sqrt((double)(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
  return 0.5f * len;
}

float ElementalArea(const Model *model, int elem_id) {
  QEN_ASSERT(model);
  QEN_ASSERT(elem_id >= 0 && elem_id < model->num_elems);
  if (!ElementNodesUsable(model, elem_id)) return 0.0f;
  const Element *el = model->elements[elem_id];
  switch (el->kind) {
    case ELEM_QUAD4: return TriArea(model, el, 0, 1, 2) + TriArea(model, el, 0, 2, 3);
    case ELEM_TRIA3: return TriArea(model, el, 0, 1, 2);
    case ELEM_QUAD9: return Quad9Area(model, el);
    // Three corner triangles plus the middle one between the mid-side nodes, so displaced mid-side
    // nodes count in the area.
    case ELEM_TRIA6:
      return TriArea(model, el, 0, 1, 5) + TriArea(model, el, 1, 2, 3) + TriArea(model, el, 3, 4, 5) +
             TriArea(model, el, 1, 3, 5);
    default: return 0.0f;
  }
}

// The sum runs over elements but the divisor is the node count: a single QUAD4 unit square gives
// 1.414 / 4 = 0.354. CoincidenceTolerance takes one percent of this.
float CharacteristicLength(const Model *model) {
  QEN_ASSERT(model);
  if (model->num_nodes <= 0) return 0.0f;
  float sum = 0.0f;
  for (int e = 0; e < model->num_elems; e++)
    if (ElementNodesUsable(model, e)) sum += ReferenceLength(model, model->elements[e]);
  return sum / (float)model->num_nodes;
}

float CoincidenceTolerance(const Model *model) { return (float)(CharacteristicLength(model) / 100.0); }

// Here id is 1-based, while ElementalArea takes a 0-based index, hence the - 1 in the calls. If no
// neighbour is found the result stays -FLT_MAX, which CheckIllShaped's lower-limit test counts as
// small.
float MaximumAreaRatio(MeshStatus *ms, int id) {
  const Model *model = ms ? ms->model : nullptr;
  const Element *el = model ? ModelElement(model, id) : nullptr;
  if (!el) return 1.0f;
  const float area = ElementalArea(model, id - 1);
  float best = -FLT_MAX;
  // The edge array holds one id per side of the kind.
  const int sides = el->sides < ElementSides(el->kind) ? el->sides : ElementSides(el->kind);
  for (int s = 0; el->edges && s < sides; s++) {
    const int other = NeighbourAcross(model, el->edges[s], id);
    if (!ModelElement(model, other)) continue;
    const float other_area = ElementalArea(model, other - 1);
    // Ends the search before a division by zero; ElementalArea also reports 0 for a neighbour with
    // unusable nodes.
    if (other_area == 0.0f) return 100000.0f;
    const float ratio = area / other_area;
    // Area 1 beside areas 4 and 10 gives 0.25 and 0.1, so 0.25 is kept: the result is low when the
    // element is small against all measured neighbours.
    if (ratio > best) best = ratio;
  }
  return best;
}
