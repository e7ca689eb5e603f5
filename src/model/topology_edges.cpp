// The table of unique edges.
#include <cstdlib>

#include "matrix.h"
#include "model.h"
#include "qalloc.h"
#include "topology.h"

namespace {

// Gathers the sides of a model's elements into one table, in which elements that share a side
// share its entry. CreateEdgeStructure drops the old table and takes the elements in turn; each
// side is looked up among the edges of its lower-numbered node and added only when absent. Ids of
// nodes, elements and edges count from 1, so 0 can mean no edge.
int FindEdge(const Model *model, int low, int mid, int high, bool quadratic) {
  const Node *n = model->nodes[low - 1];
  for (int i = 0; i < n->num_edges; ++i) {
    const Edge *e = model->edges[n->edges[i] - 1];
    if (e->low == low && e->high == high && (!quadratic || e->mid == mid)) return n->edges[i];
  }
  return 0;
}

// New edge id, or 0 when memory ran out.
int NewEdge(Model *model, int low, int mid, int high) {
  Edge *e = QenNew<Edge>();
  if (!e) return 0;
  e->low = low;
  e->mid = mid;
  e->high = high;
  model->edges[model->num_edges] = e;
  // The count goes up before the node lists grow, so when an append fails DropEdgeTable still
  // passes this edge to DestroyEdges.
  int id = ++model->num_edges;
  if (!AppendIndex(id, &model->nodes[low - 1]->edges, &model->nodes[low - 1]->num_edges)) return 0;
  if (!AppendIndex(id, &model->nodes[high - 1]->edges, &model->nodes[high - 1]->num_edges)) return 0;
  if (mid > 0 && !AppendIndex(id, &model->nodes[mid - 1]->edges, &model->nodes[mid - 1]->num_edges)) return 0;
  return id;
}

bool AddElementEdges(Model *model, int e) {
  Element *el = model->elements[e - 1];
  if (!ValidElementShape(el->kind, el->nodes) || !ConnectivityInRange(model, el)) {
    el->sides = 0;  // unknown shapes take no part in the topology
    return true;
  }
  const int sides = ElementSides(el->kind);
  const bool quadratic = IsQuadraticKind(el->kind);
  el->edges = QenNew<int>(static_cast<std::size_t>(sides));
  if (!el->edges) return false;
  el->sides = static_cast<unsigned char>(sides);
  for (int i = 0; i < sides; ++i) {
    int a = el->conn[corners[el->kind][i]];
    int b = el->conn[corners[el->kind][i + 1]];
    // A quadratic element's middle node follows its corner in conn; the -1 of other kinds keeps
    // NewEdge from linking a middle node.
    int m = quadratic ? el->conn[corners[el->kind][i] + 1] : -1;
    // A side collapsed onto one node (a repeated corner) is no edge.
    if (a == b) {
      el->edges[i] = 0;
      continue;
    }
    // Sorted ends let neighbours that run the side in opposite directions meet: 7 to 3 and 3 to 7
    // both give low 3, high 7.
    int low = a < b ? a : b;
    int high = a < b ? b : a;
    int id = FindEdge(model, low, m, high, quadratic);
    if (!id) id = NewEdge(model, low, m, high);
    if (!id) return false;
    el->edges[i] = id;
    Edge *edge = model->edges[id - 1];
    if (!AppendIndex(e, &edge->elems, &edge->num_elems)) return false;
  }
  return true;
}

}  // namespace

void DropEdgeTable(Model *model) {
  DestroyEdges(model->edges, model->num_edges);
  std::free(model->edges);
  model->edges = nullptr;
  model->num_edges = 0;
  for (int i = 0; model->nodes && i < model->num_nodes; ++i) {
    Node *n = model->nodes[i];
    if (!n) continue;
    std::free(n->edges);
    n->edges = nullptr;
    n->num_edges = 0;
  }
  for (int e = 0; model->elements && e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (!el) continue;
    std::free(el->edges);
    el->edges = nullptr;
  }
}

int CreateEdgeStructure(Model *model) {
  // The node edge lists hold ids of the old table: both go together.
  DropEdgeTable(model);
  // NewEdge appends without growing the table, so it is sized up front for four unshared sides per
  // element: 10 elements get 40 slots.
  model->edges = QenNew<Edge *>(4 * static_cast<std::size_t>(model->num_elems > 0 ? model->num_elems : 1));
  if (!model->edges) return 0;
  for (int e = 1; e <= model->num_elems; ++e) {
    if (!model->elements[e - 1]) continue;
    if (!AddElementEdges(model, e)) return 0;
  }
  Edge **shrunk = QenResize(model->edges, static_cast<std::size_t>(model->num_edges));
  if (shrunk) model->edges = shrunk;
  return 1;
}
