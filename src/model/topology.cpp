// Node-element lists, element centres and facet normals.
#include "topology.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <vector>

#include "kmi_control.h"
#include "matrix.h"
#include "model.h"
#include "qalloc.h"

// Rows are indexed by element kind and give the connectivity positions of the corners. The first
// corner is repeated after the last, so side c runs from entry c to entry c + 1 without a wrap.
const int corners[6][5] = {
    {0, 0, 0, 0, 0}, {0, 1, 2, 3, 0}, {0, 1, 2, 0, 0},
    {0, 0, 0, 0, 0}, {0, 2, 4, 6, 0}, {0, 2, 4, 0, 0},
};

// Kinds other than the two quads all give 3, so the kind has to be validated separately.
int ElementSides(int kind) { return (kind == ELEM_QUAD4 || kind == ELEM_QUAD9) ? 4 : 3; }

bool IsQuadraticKind(int kind) { return kind == ELEM_QUAD9 || kind == ELEM_TRIA6; }

bool ConnectivityInRange(const Model *model, const Element *el) {
  for (int j = 0; j < el->nodes; ++j)
    if (el->conn[j] < 1 || el->conn[j] > model->num_nodes || !model->nodes[el->conn[j] - 1]) return false;
  return true;
}

static void ClearNodeElementLists(Model *model) {
  for (int i = 0; i < model->num_nodes; ++i) {
    Node *n = model->nodes[i];
    if (!n) continue;
    std::free(n->elems);
    n->elems = nullptr;
    // The count must return to zero because NodeToElementConnectivity uses it as the write
    // position when refilling.
    n->num_elems = 0;
  }
}

// Counts the uses of each node, then allocates each list at its exact size and fills it. An
// element naming a node twice is listed twice until FixNodeProblems runs. Returns 0 on a failed
// allocation, which can leave some lists filled; EdgeFormationStriped then clears them.
int NodeToElementConnectivity(Model *model) {
  const int nn = model->num_nodes;
  // Without nodes there is no node 1 to send bad entries to.
  if (nn < 1 || !model->nodes) return 1;
  ClearNodeElementLists(model);
  std::vector<int> counts(static_cast<std::size_t>(nn) + 1, 0);
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (!el) continue;
    for (int j = 0; j < el->nodes; ++j) {
      // This rewrites the element's connectivity for good. Both passes index by these ids, so the
      // repair has to come before the counting.
      if (el->conn[j] < 1 || el->conn[j] > nn) el->conn[j] = 1;
      ++counts[el->conn[j]];
    }
  }
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (!el) continue;
    for (int j = 0; j < el->nodes; ++j) {
      Node *n = model->nodes[el->conn[j] - 1];
      if (!n) continue;
      if (!n->elems) {
        n->elems = QenNew<int>(static_cast<std::size_t>(counts[el->conn[j]]));
        if (!n->elems) return 0;
      }
      n->elems[n->num_elems++] = e + 1;
    }
  }
  return 1;
}

// Takes a 1-based id. The output is zeroed first, so an element that cannot be measured yields the
// origin.
void GetCenterCoord(const Model *model, int elem_id, float *out) {
  out[0] = out[1] = out[2] = 0.0f;
  if (elem_id < 1 || elem_id > model->num_elems) return;
  const Element *el = model->elements[elem_id - 1];
  if (!el || el->nodes == 0 || !ConnectivityInRange(model, el)) return;
  // A nine-node quad uses its own centre node; other elements use the mean of all their nodes,
  // mid-side ones included.
  if (el->kind == ELEM_QUAD9 && el->nodes >= 9) {
    const Node *c = model->nodes[el->conn[8] - 1];
    for (int k = 0; k < 3; ++k) out[k] = c->coord[0][k];
    return;
  }
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int j = 0; j < el->nodes; ++j) {
    const Node *n = model->nodes[el->conn[j] - 1];
    for (int k = 0; k < 3; ++k) sum[k] += n->coord[0][k];
  }
  for (int k = 0; k < 3; ++k) out[k] = sum[k] / el->nodes;
}

void ElementCenterPosition(Model *model) {
  if (!model || !model->elements || !model->nodes) return;
  for (int e = 0; e < model->num_elems; ++e)
    if (model->elements[e]) GetCenterCoord(model, e + 1, model->elements[e]->center);
}

static void Diff(const float *p, const float *q, float *out) {
  for (int k = 0; k < 3; ++k) out[k] = p[k] - q[k];
}

// Triangles cross two successive sides, quads their diagonals, so all four corners of a warped
// quad have a say. Skipped elements keep their former normal.
void ElementNormalFormation(Model *model) {
  if (!model || !model->elements || !model->nodes) return;
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (!el || !ValidElementShape(el->kind, el->nodes) || !ConnectivityInRange(model, el)) continue;
    auto P = [&](int pos) { return model->nodes[el->conn[pos] - 1]->coord[0]; };
    float a[3], b[3], n[3];
    if (el->kind == ELEM_TRIA3 || el->kind == ELEM_TRIA6) {
      int s = el->kind == ELEM_TRIA6 ? 2 : 1;
      Diff(P(s), P(0), a);
      Diff(P(2 * s), P(s), b);
    } else {
      // The step skips mid-side nodes. Unit square corners (0,0), (1,0), (1,1), (0,1) give
      // diagonals (1,1) and (-1,1), whose cross product points along +z.
      int s = el->kind == ELEM_QUAD9 ? 2 : 1;
      Diff(P(2 * s), P(0), a);
      Diff(P(3 * s), P(s), b);
    }
    // Unit-length inputs keep the size of the cross product independent of the element's size.
    Normalization(a);
    Normalization(b);
    CrossProd(a, b, n);
    Normalization(n);
    for (int k = 0; k < 3; ++k) el->normal[k] = n[k];
  }
}

// Stores on each edge the sum of its elements' materials, so an edge between materials 2 and 3
// gets 5. The edge's element ids are used unchecked and must be valid.
int UpdateEdgeMatProp(Model *model) {
  if (!model || !model->edges) return 0;
  for (int i = 0; i < model->num_edges; ++i) {
    Edge *edge = model->edges[i];
    if (!edge) continue;
    short sum = 0;
    for (int j = 0; j < edge->num_elems; ++j) {
      const Element *el = model->elements[edge->elems[j] - 1];
      if (el) sum = static_cast<short>(sum + el->material);
    }
    edge->mat_sum = sum;
  }
  return model->num_edges;
}

// Up to this length the pairwise scan is cheaper than sorting.
const int kShortList = 16;

static void StripShortList(int *ids, int *count) {
  int kept = 0;
  for (int i = 0; i < *count; ++i) {
    int v = ids[i];
    if (v == 0) continue;
    bool seen = false;
    for (int j = 0; j < kept && !seen; ++j) seen = ids[j] == v;
    // kept never exceeds i, so writing in place cannot overwrite an unread entry: 5, 0, 5, 7
    // becomes 5, 7.
    if (!seen) ids[kept++] = v;
  }
  *count = kept;
}

// Both paths keep the order of first occurrence, so the list length does not affect the result.
// The array is not shrunk, just its count.
void StripZerosAndDuplicates(int *ids, int *count) {
  if (!ids || !count || *count <= 0) return;
  const int n = *count;
  if (n <= kShortList) {
    StripShortList(ids, count);
    return;
  }
  // Mark the first occurrence of every non-zero value: sorting positions by
  // value brings each value's occurrences together, first one first.
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [ids](int a, int b) { return ids[a] != ids[b] ? ids[a] < ids[b] : a < b; });
  std::vector<unsigned char> keep(static_cast<std::size_t>(n), 0);
  // With 7, 0, 3, 7 the sorted positions are 1, 2, 0, 3; positions 2 and 0 are marked, and the
  // last loop restores the original order as 7, 3.
  for (int k = 0; k < n; ++k)
    if (ids[order[k]] != 0 && (k == 0 || ids[order[k - 1]] != ids[order[k]])) keep[order[k]] = 1;
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (keep[i]) ids[kept++] = ids[i];
  *count = kept;
}

void FixNodeProblems(Model *model) {
  if (!model || !model->nodes) return;
  for (int i = 0; i < model->num_nodes; ++i) {
    Node *n = model->nodes[i];
    if (!n) continue;
    StripZerosAndDuplicates(n->edges, &n->num_edges);
    StripZerosAndDuplicates(n->elems, &n->num_elems);
  }
}

static void MeasureEdges(Model *model) {
  // Without edges these start values are stored as they are, leaving longest below shortest.
  float longest = -FLT_MAX, shortest = FLT_MAX;
  for (int i = 0; i < model->num_edges; ++i) {
    const Edge *e = model->edges[i];
    float d = DistanceBetween(model->nodes[e->low - 1]->coord[0], model->nodes[e->high - 1]->coord[0]);
    if (d > longest) longest = d;
    if (d < shortest) shortest = d;
  }
  model->longest_edge = longest;
  model->shortest_edge = shortest;
}

// Leaves no half-built lists behind after an allocation failure.
static void DropTopology(Model *model) {
  ClearNodeElementLists(model);
  DropEdgeTable(model);
}

// Rebuilds lists and edges, measures the edges and cleans the node lists last, since duplicates
// can arise in the build. Returns 1 on success and 0 when an allocation or the edge build fails.
int EdgeFormationStriped(Model *model) {
  int ok = 1;
  if (model->elements && model->nodes) {
    // The && keeps the edge build from running after the node lists have failed.
    ok = NodeToElementConnectivity(model) && CreateEdgeStructure(model);
    if (ok) MeasureEdges(model);
    else DropTopology(model);
  }
  if (model->cut_sections) DestroyCutSection(model->cut_sections);
  // Cleared so that a later run does not destroy the same sections again.
  model->cut_sections = nullptr;
  if (!model->aux) {
    model->aux = QenNew<ModelAux>();
    if (model->aux) model->aux->flag[0] = model->aux->flag[1] = 1;
    else ok = 0;
  }
  // Set after a failed build too, so success has to be read from the return value.
  model->topology_built = 1;
  if (model->control) *KMILineValue(model->control, 1) = model->num_nodes;
  FixNodeProblems(model);
  return ok;
}

int EdgeFormation(Model *model) { return EdgeFormationStriped(model); }
