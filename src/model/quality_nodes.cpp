// Node and connectivity tests of the mesh check: free, coincident and repeated
// nodes and duplicate elements.

#include <cmath>

#include "meshcheck.h"
#include "model.h"
#include "qassert.h"
#include "topology.h"

namespace {

bool ConnContains(const Element *el, int node_id) {
  for (int i = 0; i < el->nodes; i++)
    if (el->conn[i] == node_id) return true;
  return false;
}

// One step of a walk along the sorted chain. Returns 1 when the visited node
// is coincident, 0 when it is not, -1 when the walk has stopped.
int WalkStep(const Model *model, const Node *self, int *id, int dir, float tol) {
  // The chain is ordered by x, so once x leaves the window of tol around self nothing further on
  // can match and the walk may stop. The caller's id is moved on before the y and z test, so a
  // miss resumes at the next node.
  const Node *node = ModelNode(model, *id);
  if (!node) return -1;
  const float x0 = self->coord[0][0];
  const float x = node->coord[0][0];
  if (dir < 0 ? x < x0 - tol : x > x0 + tol) return -1;
  *id = dir < 0 ? node->sorted_prev : node->sorted_next;
  if (node == self) return 0;
  const double dy = std::fabs((double)node->coord[0][1] - (double)self->coord[0][1]);
  const double dz = std::fabs((double)node->coord[0][2] - (double)self->coord[0][2]);
  // Each axis is compared separately, so the region is a box: an offset of 0.9 tol on all three
  // axes counts as coincident although the distance is about 1.56 tol.
  return dy <= tol && dz <= tol ? 1 : 0;
}

}  // namespace

// Gate for the measures that index nodes directly through the connectivity. It takes a 0-based
// index; repeated node ids pass, as DuplicateNode looks for those.
int ElementNodesUsable(const Model *model, int elem_id) {
  if (!model || !model->nodes) return 0;
  const Element *el = ModelElement(model, elem_id + 1);
  if (!el || !el->conn || !ValidElementShape(el->kind, el->nodes)) return 0;
  for (int i = 0; i < el->nodes; i++)
    if (!ModelNode(model, el->conn[i])) return 0;
  return 1;
}

// Relies on the element counts set by NodeToElementConnectivity. A missing node is not reported as
// free.
int IsFreeNode(const Model *model, int node_id) {
  QEN_ASSERT(model);
  QEN_ASSERT(node_id < model->num_nodes);
  const Node *node = ModelNode(model, node_id + 1);
  return node && node->num_elems == 0 ? 1 : 0;
}

int IsCoincidentNode(const Model *model, int node_id, float tol) {
  const Node *self = model ? ModelNode(model, node_id + 1) : nullptr;
  if (!self) return 0;
  int down = self->sorted_prev;
  int up = self->sorted_next;
  bool down_open = true;
  bool up_open = true;
  // A sound chain visits each node once; the bound keeps a damaged one finite.
  for (int steps = 0; (down_open || up_open) && steps < model->num_nodes; steps++) {
    if (down_open) {
      const int r = WalkStep(model, self, &down, -1, tol);
      if (r == 1) return 1;
      down_open = r == 0;
    }
    if (up_open) {
      const int r = WalkStep(model, self, &up, 1, tol);
      if (r == 1) return 1;
      up_open = r == 0;
    }
  }
  return 0;
}

// Compares node ids, not positions; two different nodes at the same place are IsCoincidentNode's
// concern.
int DuplicateNode(const Model *model, int elem_id) {
  QEN_ASSERT(model);
  QEN_ASSERT(elem_id >= 0 && elem_id < model->num_elems);
  const Element *el = ModelElement(model, elem_id + 1);
  if (!el || !el->conn) return 0;
  for (int i = 0; i < el->nodes; i++)
    for (int j = i + 1; j < el->nodes; j++)
      if (el->conn[i] == el->conn[j]) return 1;
  return 0;
}

// An element sharing three corners must appear in the list of at least one of them, so searching
// the corners' element lists is enough. Those lists must be built first. The result is a 1-based
// element id, or 0 for none.
int DuplicateElement(const Model *model, int elem_id) {
  QEN_ASSERT(model);
  QEN_ASSERT(elem_id >= 0 && elem_id < model->num_elems);
  if (!ElementNodesUsable(model, elem_id)) return 0;
  const Element *el = model->elements[elem_id];
  const int sides = ElementSides(el->kind);
  for (int c = 0; c < sides; c++) {
    const Node *corner = ModelNode(model, el->conn[corners[el->kind][c]]);
    if (!corner->elems) continue;
    for (int k = 0; k < corner->num_elems; k++) {
      const int other_id = corner->elems[k];
      const Element *other = ModelElement(model, other_id);
      if (other_id == elem_id + 1 || !other || !other->conn) continue;
      int shared = 0;
      for (int j = 0; j < sides; j++)
        if (ConnContains(other, el->conn[corners[el->kind][j]])) shared++;
      // Three shared corners suffice for quads too: quad 1-2-3-4 matches a triangle 1-2-3.
      if (shared >= 3) return other_id;
    }
  }
  return 0;
}
