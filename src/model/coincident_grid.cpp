// The coincident-node test of every node at once. The walk along the sorted
// chain meets every node of the same x value, which on a wall or a sheet in a
// plane x = const is most of the mesh; here the candidates come from columns
// of (y, z) cells and the walk's own comparisons decide.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "meshcheck.h"
#include "model.h"

namespace {

struct GridNode {
  std::int64_t column;
  float x;
  int pos;  // 0-based node position
};

// True when the chain links every node once in ascending x and every
// coordinate is finite: the walk then sees exactly the nodes whose x lies in
// [x0 - tol, x0 + tol].
bool ChainIsSorted(const Model *model) {
  int present = 0;
  for (int i = 0; i < model->num_nodes; i++) {
    const Node *n = model->nodes[i];
    if (!n) continue;
    for (int k = 0; k < 3; k++)
      if (!std::isfinite(n->coord[0][k])) return false;
    present++;
  }
  std::vector<unsigned char> seen(static_cast<std::size_t>(model->num_nodes) + 1, 0);
  int visited = 0;
  float last_x = -INFINITY;
  for (int id = model->first_sorted; id != 0; id = model->nodes[id - 1]->sorted_next) {
    const Node *n = ModelNode(model, id);
    if (!n || seen[id] || n->coord[0][0] < last_x) return false;
    seen[id] = 1;
    last_x = n->coord[0][0];
    visited++;
  }
  return visited == present;
}

// The walk's test of one candidate, given that its x lies in the window.
bool Coincides(const Node *self, const Node *other, float tol) {
  const double dy = std::fabs((double)other->coord[0][1] - (double)self->coord[0][1]);
  const double dz = std::fabs((double)other->coord[0][2] - (double)self->coord[0][2]);
  return dy <= tol && dz <= tol;
}

}  // namespace

int CoincidentNodes(const Model *model, float tol, unsigned char *flags) {
  if (!model || !flags || model->num_nodes < 0 || (model->num_nodes > 0 && !model->nodes)) return 0;
  if (!(tol >= 0.0f) || !std::isfinite(tol) || !ChainIsSorted(model)) return 0;
  const int n = model->num_nodes;
  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  for (int i = 0; i < n; i++) {
    flags[i] = 0;
    const Node *p = model->nodes[i];
    if (!p) continue;
    for (int k = 0; k < 2; k++) {
      lo[k] = std::min(lo[k], (double)p->coord[0][k + 1]);
      hi[k] = std::max(hi[k], (double)p->coord[0][k + 1]);
    }
  }
  const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  // Three tolerances per cell keep every candidate within one cell of the
  // node despite rounding; the lower bound keeps the cell numbers small.
  double h = std::max(3.0 * tol, extent * 1e-7);
  if (!(h > 0.0)) h = 1.0;
  const std::int64_t rows = (std::int64_t)std::floor((hi[1] - lo[1]) / h) + 3;
  auto cell = [&](double v, int k) { return (std::int64_t)std::floor((v - lo[k]) / h) + 1; };
  std::vector<GridNode> sorted;
  sorted.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; i++) {
    const Node *p = model->nodes[i];
    if (!p) continue;
    sorted.push_back({cell(p->coord[0][1], 0) * rows + cell(p->coord[0][2], 1), p->coord[0][0], i});
  }
  std::sort(sorted.begin(), sorted.end(), [](const GridNode &a, const GridNode &b) {
    return a.column != b.column ? a.column < b.column : (a.x != b.x ? a.x < b.x : a.pos < b.pos);
  });
  std::unordered_map<std::int64_t, std::size_t> starts;
  for (std::size_t k = 0; k < sorted.size(); k++)
    if (k == 0 || sorted[k].column != sorted[k - 1].column) starts[sorted[k].column] = k;
  std::size_t begin = 0;
  while (begin < sorted.size()) {
    std::size_t end = begin;
    while (end < sorted.size() && sorted[end].column == sorted[begin].column) end++;
    for (int dy = -1; dy <= 1; dy++) {
      for (int dz = -1; dz <= 1; dz++) {
        auto found = starts.find(sorted[begin].column + dy * rows + dz);
        if (found == starts.end()) continue;
        // Both columns ascend in x, and so does the window: one sweep each.
        std::size_t first = found->second;
        const std::int64_t column = sorted[first].column;
        for (std::size_t k = begin; k < end; k++) {
          const Node *self = model->nodes[sorted[k].pos];
          const float x0 = sorted[k].x;
          const float wlo = x0 - tol, whi = x0 + tol;
          while (first < sorted.size() && sorted[first].column == column && sorted[first].x < wlo) first++;
          if (flags[sorted[k].pos]) continue;
          for (std::size_t j = first; j < sorted.size() && sorted[j].column == column && !(sorted[j].x > whi);
               j++) {
            if (sorted[j].pos == sorted[k].pos) continue;
            if (Coincides(self, model->nodes[sorted[j].pos], tol)) {
              flags[sorted[k].pos] = 1;
              break;
            }
          }
        }
      }
    }
    begin = end;
  }
  return 1;
}
