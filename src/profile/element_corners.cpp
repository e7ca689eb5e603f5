// The corner nodes of a shell element.
#include "element_corners.h"

#include "model.h"

int ElementCornerIds(const Model *m, const Element *e, int ids[4]) {
  const bool tri = e->kind == 2 || e->kind == 5, quad = e->kind == 1 || e->kind == 4;
  // Kinds 4 and 5 hold their corners at every other entry: kind 4 needs 8 nodes and reads entries
  // 0, 2, 4 and 6.
  const int step = e->kind == 4 || e->kind == 5 ? 2 : 1, n = tri ? 3 : 4;
  if (!(tri || quad) || !e->conn || e->nodes < n * step) return 0;
  for (int k = 0; k < n; ++k) {
    ids[k] = e->conn[k * step];
    // One bad id rejects the whole element, with ids perhaps partly filled by then.
    if (ids[k] < 1 || ids[k] > m->num_nodes || !ModelNode(m, ids[k])) return 0;
  }
  return n;
}
