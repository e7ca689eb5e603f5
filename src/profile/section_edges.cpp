// Edges at the part boundary and the in-plane normals that point from an
// edge into its element.

#include <cmath>

#include "matrix.h"
#include "meshstatus.h"
#include "model.h"
#include "profile.h"

namespace {

bool ElementHolds(const Element *el, int node) {
  if (el == nullptr || el->conn == nullptr) return false;
  for (int i = 0; i < el->nodes; ++i)
    if (el->conn[i] == node) return true;
  return false;
}

// The first adjacent element holding the third node (when one is given),
// else the first adjacent element at all; 0 without one.
int AdjacentElement(const Model *model, const Edge *edge, int third_node) {
  int first = 0;
  for (int i = 0; i < edge->num_elems; ++i) {
    const int id = edge->elems[i];
    // A zero slot holds no element, so it is passed over rather than ending the search.
    if (id == 0) continue;
    if (third_node <= 0) return id;
    if (first == 0) first = id;
    if (ElementHolds(ModelElement(model, id), third_node)) return id;
  }
  return first;
}

}  // namespace

// Looks only through the edges listed at node_a and returns the matching edge's id, the number
// ModelEdge takes, or -1 when none joins the two nodes.
int GetEdge_ElemBetween2Nodes2(MeshStatus *ms, int node_a, int node_b, int *element_out, int third_node) {
  // Cleared before any return, so a failed search leaves 0 here.
  if (element_out != nullptr) *element_out = 0;
  const Model *model = ms != nullptr ? ms->model : nullptr;
  const Node *a = model != nullptr ? ModelNode(model, node_a) : nullptr;
  if (a == nullptr || a->edges == nullptr) return -1;
  for (int i = 0; i < a->num_edges; ++i) {
    const Edge *edge = ModelEdge(model, a->edges[i]);
    if (edge == nullptr) continue;
    // The caller's nodes may come in either order.
    if (!((edge->low == node_a && edge->high == node_b) || (edge->low == node_b && edge->high == node_a)))
      continue;
    if (element_out != nullptr && edge->elems != nullptr) *element_out = AdjacentElement(model, edge, third_node);
    return a->edges[i];
  }
  return -1;
}

// Takes a zero-based edge index, hence the + 1 for ModelEdge. The direction runs from the edge's
// low node to its high node.
int GetNormalInPlaneAwayFromEdge(Model *model, int edge_index, int element, float in_plane_normal_out[3],
                                 float edge_direction_out[3]) {
  float *e = in_plane_normal_out, *t = edge_direction_out;
  // An early return for a missing element or node thus leaves a zero normal, while the edge
  // direction stays unwritten.
  e[0] = e[1] = e[2] = 0.0f;
  const Edge *edge = ModelEdge(model, edge_index + 1);
  const Element *el = ModelElement(model, element);
  const Node *low = edge != nullptr ? ModelNode(model, edge->low) : nullptr;
  const Node *high = edge != nullptr ? ModelNode(model, edge->high) : nullptr;
  if (el == nullptr || low == nullptr || high == nullptr) return 1;
  const float *L = low->coord[0], *H = high->coord[0];
  for (int k = 0; k < 3; ++k) t[k] = H[k] - L[k];
  const float length = std::sqrt(DotProduct(t, t));
  // Written as a negated test so that a NaN length counts as short too; a short edge's direction
  // is not divided by its length.
  const bool short_edge = !(length > 1e-6f);
  if (!short_edge)
    for (int k = 0; k < 3; ++k) t[k] /= length;
  // The cross product lies in the element's plane square to the edge, but its sign depends on the
  // element's winding and is settled below.
  CrossProduct(el->normal, t, e);
  // Any node of the element off the edge shows which side the element lies on.
  const Node *r = nullptr;
  for (int i = 0; i < el->nodes && r == nullptr; ++i)
    if (el->conn[i] != edge->low && el->conn[i] != edge->high) r = ModelNode(model, el->conn[i]);
  if (r == nullptr) return 1;
  float inward[3], outward[3];
  for (int k = 0; k < 3; ++k) {
    const float m = 0.5f * (L[k] + H[k]);
    inward[k] = m + e[k];
    outward[k] = m - e[k];
  }
  // For an edge from (0,0,0) to (2,0,0), e = (0,1,0) and r at (1,-1,0), the distances are 0 to
  // outward and 2 to inward, so e turns to (0,-1,0).
  if (DistanceBetween(r->coord[0], outward) < DistanceBetween(r->coord[0], inward))
    for (int k = 0; k < 3; ++k) e[k] = -e[k];
  return short_edge ? 1 : 0;
}

int GetEdgeDirections(Model *model, int node, int other_node, float in_plane_normal_out[3],
                      float edge_direction_out[3]) {
  if (model == nullptr) return -1;
  int element = 0;
  const int id = GetEdge_ElemBetween2Nodes2(model->mesh_status, node, other_node, &element, 0);
  if (id < 0) return -1;
  GetNormalInPlaneAwayFromEdge(model, id - 1, element, in_plane_normal_out, edge_direction_out);
  // Back to the zero-based index, so a found edge never gives a negative result.
  return id - 1;
}
