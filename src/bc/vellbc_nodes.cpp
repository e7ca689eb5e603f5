// Choice of the prescribed-strain nodes from the symmetry conditions, and the
// consistency check of the condition.
#include <cmath>
#include <unordered_set>
#include <vector>

#include "bc.h"
#include "model.h"
#include "vellbc.h"

namespace {

// The model may point at any entry of the chain, so this walks back to the head before a caller
// goes forward; null when the model has no conditions.
const LineBoundaryCondition *FirstCondition(const Model *model) {
  const LineBoundaryCondition *bc = model->line_bcs;
  while (bc && bc->prev) bc = bc->prev;
  return bc;
}

// Active displacement condition with its block, or null.
const BCDisplacementData *Displacement(const LineBoundaryCondition *bc) {
  return bc->kind == LBC_DISPLACEMENT && bc->active && bc->displacement ? bc->displacement : nullptr;
}

const BCNodeCell *FirstCell(const BCNodeCell *cell) {
  while (cell && cell->prev) cell = cell->prev;
  return cell;
}

// Starts from the head whichever cell is passed, so the answer doesn't depend on where in the list
// the caller stands.
bool ListHolds(const BCNodeCell *list, int node) {
  for (const BCNodeCell *c = FirstCell(list); c; c = c->next)
    if (c->node == node) return true;
  return false;
}

void AppendNodes(const BCNodeCell *list, std::vector<int> *out) {
  for (const BCNodeCell *c = FirstCell(list); c; c = c->next) out->push_back(c->node);
}

int CountSymmetryConditions(const Model *model, const BCDisplacementData **only) {
  int count = 0;
  for (const LineBoundaryCondition *bc = FirstCondition(model); bc; bc = bc->next) {
    const BCDisplacementData *d = Displacement(bc);
    // Counts only the value 1, while VBChooseNode accepts any non-zero symmetry.
    if (!d || d->symmetry != 1) continue;
    if (count == 0) *only = d;
    ++count;
  }
  return count;
}

// Neighbours of a node along its free edges, as the symmetry-end test takes them.
bool FreeEdgeNeighbours(const Model *model, const Node *n, int node, int out[2]) {
  std::vector<const Edge *> free_edges;
  for (int i = 0; i < n->num_edges; ++i) {
    const Edge *e = ModelEdge(model, n->edges ? n->edges[i] : 0);
    // An edge with a single element lies on the border of the mesh or of a hole.
    if (e && e->num_elems == 1) free_edges.push_back(e);
  }
  if (free_edges.empty()) return false;
  if (free_edges.size() == 1) {
    const Edge *e = free_edges[0];
    // With one free edge the node has two neighbours along it only as its mid node; then they are
    // the edge's two ends.
    if (e->mid != node) return false;
    out[0] = e->low;
    out[1] = e->high;
    return true;
  }
  // When more than two free edges meet here, the first and last in the node's edge order stand for
  // the two sides.
  const Edge *ends[2] = {free_edges.front(), free_edges.back()};
  for (int k = 0; k < 2; ++k) {
    const Edge *e = ends[k];
    // The nearest node along an edge is its mid node where it has one, otherwise the opposite end;
    // 0 if the node is at neither end.
    if (e->mid > 0)
      out[k] = e->mid;
    else
      out[k] = e->low == node ? e->high : (e->high == node ? e->low : 0);
  }
  return true;
}

}  // namespace

// Takes the node whose z lies farthest above the mean z of the free edges' low nodes. With a mean
// of 0 and nodes at z -1, 3 and 5 the third wins; a tie goes to the earlier node. A zero count or
// null list means the whole model, and 1 is returned when no node is found.
int VBFindDeepestNode(const Model *model, const int *nodes, int count) {
  if (!model) return 1;
  double sum = 0.0;
  int free_count = 0;
  for (int i = 1; i <= model->num_edges; ++i) {
    const Edge *e = ModelEdge(model, i);
    if (!e || e->num_elems != 1) continue;
    const Node *low = ModelNode(model, e->low);
    if (!low) continue;
    sum += low->coord[0][2];
    ++free_count;
  }
  const double height = free_count > 0 ? sum / free_count : 0.0;
  const bool from_list = count != 0 && nodes != nullptr;
  const int n = from_list ? count : model->num_nodes;
  int result = 0;
  double best = 0.0;
  for (int i = 0; i < n; ++i) {
    int id = from_list ? nodes[i] : i + 1;
    const Node *node = ModelNode(model, id);
    if (!node) continue;  // solver files may name nodes the mesh lacks
    // The first existing node is the fallback when none rises above the mean height.
    if (result == 0) result = id;
    double rise = node->coord[0][2] - height;
    if (rise > best) {
      best = rise;
      result = id;
    }
  }
  return result > 0 ? result : 1;
}

// Gathers the symmetry nodes restrained in x and in y. If one set is empty the deepest node of the
// other is taken, and if both are, the deepest of the model; if both have nodes, a node in both
// sets is wanted, since it lies on both symmetry lines.
int VBChooseNode(const Model *model, const VellBC *vb) {
  if (!model || !vb) return 1;
  std::vector<int> xs, ys;
  for (const LineBoundaryCondition *bc = FirstCondition(model); bc; bc = bc->next) {
    const BCDisplacementData *d = Displacement(bc);
    if (!d || !d->symmetry || !d->nodes) continue;
    if (d->restraint[0]) AppendNodes(d->nodes, &xs);
    if (d->restraint[1]) AppendNodes(d->nodes, &ys);
  }
  if (xs.empty() && ys.empty()) return VBFindDeepestNode(model, nullptr, 0);
  if (ys.empty()) return VBFindDeepestNode(model, xs.data(), static_cast<int>(xs.size()));
  if (xs.empty()) return VBFindDeepestNode(model, ys.data(), static_cast<int>(ys.size()));
  // The last node of Y that X also holds.
  std::unordered_set<int> in_x(xs.begin(), xs.end());
  // Without a shared node the present reference node is kept.
  int result = vb->ref_node;
  for (int y : ys)
    if (in_x.count(y)) result = y;
  return result;
}

// Returns 1 when the node has two free-edge neighbours that are not both on the list and no other
// active displacement condition holds the node; a missing node or list gives 0.
int VBNodeAtSymmetryEnd(const Model *model, const BCNodeCell *list, int node) {
  if (!model || !list) return 0;
  const Node *n = ModelNode(model, node);
  if (!n) return 0;
  int neighbours[2] = {0, 0};
  if (!FreeEdgeNeighbours(model, n, node, neighbours)) return 0;
  // With both neighbours on the list the node is inside the line, not at its end.
  if (ListHolds(list, neighbours[0]) && ListHolds(list, neighbours[1])) return 0;
  const BCNodeCell *head = FirstCell(list);
  for (const LineBoundaryCondition *bc = FirstCondition(model); bc; bc = bc->next) {
    const BCDisplacementData *d = Displacement(bc);
    // Comparing heads recognises the caller's own list even when it was passed by a middle cell.
    if (!d || !d->nodes || FirstCell(d->nodes) == head) continue;
    if (ListHolds(d->nodes, node)) return 0;
  }
  return 1;
}

void VBCheck(const Model *model, VellBC *vb, int unused) {
  (void)unused;
  if (!model || !vb) return;
  // Must come first: the shear test at the end reads delta_xy, and VBSolveAngle reads the local
  // strains that this call sets.
  VBCalculateDeltaStrains(model, vb);
  const BCDisplacementData *only = nullptr;
  int symmetry = CountSymmetryConditions(model, &only);
  if (symmetry == 1) {
    // With a single symmetry condition a reference node already on its line is respected; with two
    // or more it is chosen anew.
    if (only->nodes && !ListHolds(only->nodes, vb->ref_node)) vb->ref_node = VBChooseNode(model, vb);
  } else if (symmetry >= 2) {
    vb->ref_node = VBChooseNode(model, vb);
  }
  if (vb->ref_node == 0) vb->ref_node = VBChooseNode(model, vb);
  if (!ModelNode(model, vb->target_node)) {
    vb->target_node = VBChooseNode(model, vb);
    VBGetLocalStrains(model, vb);
  }
  // A shear change would break the symmetry, so the requested angle is solved again to bring
  // delta_xy to zero.
  if (symmetry >= 1 && std::fabs(vb->delta_xy) > 1e-6) VBSolveAngle(vb);
}
