#ifndef QEN_BINDER_COVER_H
#define QEN_BINDER_COVER_H
// Where part nodes stand in top view over the binder's mesh: over an
// element of it or over none, and how far from its edge.

#include <vector>

struct Model;

struct NodesOverBinder {
  int found = 0;         // the numbers that name nodes of the part
  int outside = 0;       // of them, over no element of the binder
  double beyond = 0.0;   // the farthest of those from the binder's edge
  double nearest = 0.0;  // where none is outside: the nearest to the edge
};

// Of the part nodes the solver numbers so (its input's order, the model's
// node ids), in top view against the binder's elements (triangles and
// quadrilaterals) and the edges each has alone.
NodesOverBinder WhereNodesStand(const Model *part, const Model *binder, const std::vector<long> &numbers);

#endif
