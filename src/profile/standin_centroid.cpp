// Stand-ins of the centroid nodes: the node nearest, in top view, to the
// mean position of the nodes.
#include "binder_projection.h"
#include "model.h"

namespace {

int NearestToMeanNode(const Model *model) {
  if (!model || model->num_nodes < 1 || !model->nodes) return 0;
  double sx = 0.0, sy = 0.0;
  for (int i = 0; i < model->num_nodes; ++i) {
    sx += model->nodes[i]->coord[0][0];
    sy += model->nodes[i]->coord[0][1];
  }
  const double mx = sx / model->num_nodes, my = sy / model->num_nodes;
  int best = 1;
  double best_d = -1.0;
  for (int i = 0; i < model->num_nodes; ++i) {
    const double dx = model->nodes[i]->coord[0][0] - mx, dy = model->nodes[i]->coord[0][1] - my;
    const double d = dx * dx + dy * dy;
    if (best_d < 0.0 || d < best_d) {
      best_d = d;
      best = i + 1;
    }
  }
  return best;
}

}  // namespace

int FindCentroidNodeId(Model *model) { return NearestToMeanNode(model); }

int FindGeometricCentroidNodeId2(Model *model) { return NearestToMeanNode(model); }
