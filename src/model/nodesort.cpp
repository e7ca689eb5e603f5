// The (x, y, z) order of the nodes, kept as a doubly linked chain of node ids
// that the coincident-node test walks.
#include <cstdlib>

#include "connectivity.h"
#include "meshstatus.h"
#include "model.h"
#include "qalloc.h"
#include "qassert.h"

namespace {

// Equal keys count as less than or equal both ways.
bool KeyLessEqual(const Node *a, const Node *b) {
  // The first differing coordinate decides: (1, 2, 9) comes before (1, 3, 0) on y alone. The
  // comparison is exact, so nodes that are merely close count as different.
  for (int c = 0; c < 3; c++)
    if (a->coord[0][c] != b->coord[0][c]) return a->coord[0][c] < b->coord[0][c];
  return true;
}

bool NodeIdLessEqual(const Model *model, int a, int b) {
  return KeyLessEqual(model->nodes[a - 1], model->nodes[b - 1]);
}

// Classic one-based heap sort of a[1..n], n >= 2.
void HeapSortIds(const Model *model, int *a, int n) {
  // While l > 1 the loop builds the heap, starting at n / 2 because later positions have no
  // children. For n = 5 it sifts a[2], then a[1].
  int l = n / 2 + 1, r = n;
  for (;;) {
    int t;
    if (l > 1) {
      t = a[--l];
    } else {
      // The root is the largest id left, so it goes to the end of the shrinking heap and the id it
      // displaces is sifted down from the top.
      t = a[r];
      a[r] = a[1];
      if (--r == 1) {
        a[1] = t;
        return;
      }
    }
    int i = l, j = 2 * l;
    while (j <= r) {
      if (j < r && NodeIdLessEqual(model, a[j], a[j + 1])) j++;
      if (NodeIdLessEqual(model, t, a[j])) {
        a[i] = a[j];
        i = j;
        j = 2 * j;
      } else {
        j = r + 1;
      }
    }
    a[i] = t;
  }
}

// Ids start at 1, which leaves 0 free to mark both ends of the chain.
void LinkChain(Model *model, const int *a, int n) {
  model->first_sorted = a[1];
  model->last_sorted = a[n];
  for (int k = 1; k <= n; k++) {
    Node *node = model->nodes[a[k] - 1];
    node->sorted_prev = k > 1 ? a[k - 1] : 0;
    node->sorted_next = k < n ? a[k + 1] : 0;
  }
}

void UnlinkSorted(Model *model, int id) {
  Node *node = model->nodes[id - 1];
  const int prev = node->sorted_prev, next = node->sorted_next;
  if (model->first_sorted == id) model->first_sorted = next;
  if (model->last_sorted == id) model->last_sorted = prev;
  if (Node *p = ModelNode(model, prev)) p->sorted_next = next;
  if (Node *q = ModelNode(model, next)) q->sorted_prev = prev;
  node->sorted_prev = node->sorted_next = 0;
}

}  // namespace

// Returns 1 when the chain is built. Every failure returns 0 before a link is written, so an
// earlier chain stays as it was.
int SortNodesInModel(Model *model) {
  if (!model) return 0;
  const int n = model->num_nodes;
  if (n > 0 && !model->nodes) return 0;
  for (int i = 0; i < n; i++)
    if (!model->nodes[i]) return 0;
  // No order to build for fewer than two nodes, and the heap sort needs two.
  if (n <= 1) {
    // Here n doubles as the id: 0 for an empty chain, 1 for the only node.
    model->first_sorted = model->last_sorted = n;
    if (n == 1) model->nodes[0]->sorted_prev = model->nodes[0]->sorted_next = 0;
    return 1;
  }
  int *a = QenNew<int>((std::size_t)n + 1);
  if (!a) return 0;
  for (int i = 0; i <= n; i++) a[i] = i;
  HeapSortIds(model, a, n);
  LinkChain(model, a, n);
  std::free(a);
  return 1;
}

// Puts one node in its place by a linear walk, whether it is new or already linked. The rest of
// the chain must be in order.
void SortInsertNode(MeshStatus *ms, int node_id) {
  QEN_ASSERT(ms != NULL);
  Model *model = ms->model;
  QEN_ASSERT(model != NULL);
  QEN_ASSERT(node_id >= 1 && node_id <= model->num_nodes);
  Node *node = model->nodes[node_id - 1];
  if (!node) return;
  // Must come before the walk, or the node could meet itself and be linked to itself.
  UnlinkSorted(model, node_id);
  // The step limit guards against a damaged chain.
  int at = model->first_sorted;
  for (int steps = 0; steps < model->num_nodes; steps++) {
    const Node *walked = ModelNode(model, at);
    // Equal keys are passed, so the node lands after its equals: a 2 put into 1, 2, 3 goes between
    // 2 and 3.
    if (!walked || !KeyLessEqual(walked, node)) break;
    at = walked->sorted_next;
  }
  Node *before = ModelNode(model, at);
  if (before) {
    const int prev = before->sorted_prev;
    node->sorted_prev = prev;
    node->sorted_next = at;
    before->sorted_prev = node_id;
    if (Node *p = ModelNode(model, prev))
      p->sorted_next = node_id;
    else
      model->first_sorted = node_id;
    return;
  }
  Node *last = ModelNode(model, model->last_sorted);
  if (!last) {
    model->first_sorted = model->last_sorted = node_id;
    return;
  }
  // The new last node needs no sorted_next here, since unlinking has set it to 0.
  last->sorted_next = node_id;
  node->sorted_prev = model->last_sorted;
  model->last_sorted = node_id;
}
