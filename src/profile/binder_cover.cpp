// Where part nodes stand in top view over the binder's mesh.
#include "binder_cover.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "model.h"

namespace {

// The corner ids of an element of kind 1, 2, 4 or 5 in perimeter order;
// none for anything else or a node out of range.
int CornerIds(const Model *m, const Element *e, int ids[4]) {
  const bool tri = e->kind == 2 || e->kind == 5, quad = e->kind == 1 || e->kind == 4;
  const int step = e->kind == 4 || e->kind == 5 ? 2 : 1, n = tri ? 3 : 4;
  if (!(tri || quad) || !e->conn || e->nodes < n * step) return 0;
  for (int k = 0; k < n; ++k) {
    ids[k] = e->conn[k * step];
    if (ids[k] < 1 || ids[k] > m->num_nodes || !ModelNode(m, ids[k])) return 0;
  }
  return n;
}

struct Point {
  double x, y;
};

Point TopView(const Model *m, int id) {
  const float *c = ModelNode(m, id)->coord[0];
  return Point{c[0], c[1]};
}

// Twice the signed area of a, b, c.
double Cross(Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Inside or on a polygon of corners in order, of either turn; a polygon of
// no area holds nothing.
bool Holds(const Point *corners, int n, Point p) {
  bool pos = false, neg = false;
  double area = 0.0;
  for (int k = 0; k < n; ++k) {
    const double c = Cross(corners[k], corners[(k + 1) % n], p);
    pos = pos || c > 0.0;
    neg = neg || c < 0.0;
    area += Cross(corners[0], corners[k], corners[(k + 1) % n]);
  }
  if (std::fabs(area) < 1e-12) return false;
  if (!(pos && neg)) return true;
  // A quadrilateral that is not convex: either of its two triangles.
  if (n == 4) {
    const Point a[3] = {corners[0], corners[1], corners[2]}, b[3] = {corners[0], corners[2], corners[3]};
    const Point c[3] = {corners[1], corners[2], corners[3]}, d[3] = {corners[1], corners[3], corners[0]};
    return Holds(a, 3, p) || Holds(b, 3, p) || Holds(c, 3, p) || Holds(d, 3, p);
  }
  return false;
}

double ToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

}  // namespace

NodesOverBinder WhereNodesStand(const Model *part, const Model *binder, const std::vector<long> &labels) {
  NodesOverBinder w;
  if (!part || !binder || labels.empty()) return w;
  std::unordered_map<long, int> by_label;
  for (int id = 1; id <= part->num_nodes; ++id)
    if (const Node *n = ModelNode(part, id)) by_label.emplace(n->label, id);
  // The binder's elements in top view, and the edges only one of them has.
  struct Cell {
    int n;
    Point corner[4];
  };
  std::vector<Cell> cells;
  std::map<std::pair<int, int>, int> sides;
  for (int id = 1; id <= binder->num_elems; ++id) {
    const Element *e = ModelElement(binder, id);
    int ids[4];
    const int n = e ? CornerIds(binder, e, ids) : 0;
    if (n == 0) continue;
    Cell cell{n, {}};
    for (int k = 0; k < n; ++k) {
      cell.corner[k] = TopView(binder, ids[k]);
      const int a = ids[k], b = ids[(k + 1) % n];
      ++sides[std::minmax(a, b)];
    }
    cells.push_back(cell);
  }
  std::vector<std::pair<Point, Point>> edge;
  for (const auto &s : sides)
    if (s.second == 1) edge.emplace_back(TopView(binder, s.first.first), TopView(binder, s.first.second));
  if (cells.empty() || edge.empty()) return w;
  double nearest = 1e30;
  for (long label : labels) {
    const auto at = by_label.find(label);
    if (at == by_label.end()) continue;
    ++w.found;
    const Point p = TopView(part, at->second);
    bool over = false;
    for (const Cell &c : cells)
      if ((over = Holds(c.corner, c.n, p))) break;
    double d = 1e30;
    for (const auto &s : edge) d = std::min(d, ToSegment(p, s.first, s.second));
    if (!over) {
      ++w.outside;
      w.beyond = std::max(w.beyond, d);
    }
    nearest = std::min(nearest, d);
  }
  if (w.found > 0 && w.outside == 0) w.nearest = nearest;
  return w;
}
