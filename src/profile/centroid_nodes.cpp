// The nodes nearest to the centre of a part, for the prescribed-strain
// condition.

#include <cstdlib>
#include <vector>

#include "binder_projection.h"
#include "boundary_curve.h"
#include "geometry3d.h"
#include "meshcheck.h"
#include "model.h"
#include "qalloc.h"

namespace {

bool HasNodes(const Model *model) { return model != nullptr && model->nodes != nullptr && model->num_nodes > 0; }

void MeanNodePosition(const Model *model, float c[3]) {
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < model->num_nodes; ++i)
    for (int k = 0; k < 3; ++k) sum[k] += model->nodes[i]->coord[0][k];
  for (int k = 0; k < 3; ++k) c[k] = float(sum[k] / model->num_nodes);
}

// Strictly smaller wins, so the lowest id wins a tie.
int NearestNodeTopView(const Model *model, const float c[3]) {
  int best = 0;
  float best_r = kNoValue;
  for (int i = 0; i < model->num_nodes; ++i) {
    const float r = DistanceBetweenTopView(c, model->nodes[i]->coord[0]);
    if (best == 0 || r < best_r) {
      best = i + 1;
      best_r = r;
    }
  }
  return best;
}

// The area-weighted mean of the element centres (four corners of a 4-node
// quadrilateral, the first three nodes of any other kind); false when the
// total area is not positive.
bool AreaCentroid(const Model *model, float c[3]) {
  double sum[3] = {0, 0, 0}, total = 0;
  for (int e = 0; e < model->num_elems; ++e) {
    const Element *el = model->elements[e];
    const int n = el->kind == ELEM_QUAD4 ? 4 : 3;
    if (el->conn == nullptr || el->nodes < n) continue;
    double centre[3] = {0, 0, 0};
    bool usable = true;
    for (int k = 0; k < n && usable; ++k) {
      const Node *node = ModelNode(model, el->conn[k]);
      usable = node != nullptr;
      for (int j = 0; usable && j < 3; ++j) centre[j] += node->coord[0][j] / n;
    }
    if (!usable) continue;
    const double area = ElementalArea(model, e);
    total += area;
    for (int j = 0; j < 3; ++j) sum[j] += area * centre[j];
  }
  if (!(total > 0)) return false;
  for (int j = 0; j < 3; ++j) c[j] = float(sum[j] / total);
  return true;
}

// Whether the point lies inside the outer boundary loop; false without a
// closed loop.
bool InsideOuterLoop(Model *model, const float c[3]) {
  Curve *loop = QenMake<Curve>();
  bool inside = false;
  if (GetOutsideEdgeLine(model, loop) >= 3) {
    std::vector<float> xy;
    for (const GeometryPoint *p = loop->first; p != nullptr; p = p->next) {
      xy.push_back(p->x);
      xy.push_back(p->y);
    }
    inside = PointInPolyForFloat(c[0], c[1], xy.data(), int(xy.size() / 2)) == 1;
  }
  DeleteACurve(&loop);
  return inside;
}

}  // namespace

int FindCentroidNodeId(Model *model) {
  if (!HasNodes(model)) return -1;
  float c[3];
  MeanNodePosition(model, c);
  return NearestNodeTopView(model, c);
}

int FindGeometricCentroidNodeId2(Model *model) {
  if (!HasNodes(model)) return -1;
  float c[3];
  if (model->elements == nullptr || !AreaCentroid(model, c) || !InsideOuterLoop(model, c))
    MeanNodePosition(model, c);
  return NearestNodeTopView(model, c);
}
