// Where part nodes stand in top view over the binder's mesh.
#include "binder_cover.h"

#include <algorithm>
#include <cmath>

#include "binder_surface.h"
#include "model.h"

namespace {

struct Point {
  double x, y;
};

Point TopView(const Model *m, int id) {
  const float *c = ModelNode(m, id)->coord[0];
  return Point{c[0], c[1]};
}

struct Segment {
  Point a, b;
};

double ToSegment(Point p, const Segment &s) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  return std::hypot(p.x - s.a.x - t * dx, p.y - s.a.y - t * dy);
}

// The binder's edge, the mesh edges that only one element has, binned
// in a grid of square cells about their mean length in top view.
class EdgeGrid {
 public:
  explicit EdgeGrid(const Model *binder) {
    double length = 0.0;
    for (int id = 1; id <= binder->num_edges; ++id) {
      const Edge *e = ModelEdge(binder, id);
      if (e && e->num_elems == 1 && ModelNode(binder, e->low) && ModelNode(binder, e->high)) {
        segments_.push_back(Segment{TopView(binder, e->low), TopView(binder, e->high)});
        const Segment &g = segments_.back();
        length += std::hypot(g.b.x - g.a.x, g.b.y - g.a.y);
        lo_ = {std::min({lo_.x, g.a.x, g.b.x}), std::min({lo_.y, g.a.y, g.b.y})};
        hi_ = {std::max({hi_.x, g.a.x, g.b.x}), std::max({hi_.y, g.a.y, g.b.y})};
      }
    }
    if (segments_.empty()) return;
    // Cells about a segment long, no more of them than four a segment.
    const double area = (hi_.x - lo_.x) * (hi_.y - lo_.y);
    size_ = std::max({length / double(segments_.size()), std::sqrt(area / (4.0 * double(segments_.size()))),
                      1e-6 * (1.0 + hi_.x - lo_.x + hi_.y - lo_.y)});
    nx_ = Cells(hi_.x - lo_.x), ny_ = Cells(hi_.y - lo_.y);
    bins_.assign(std::size_t(nx_) * std::size_t(ny_), {});
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      const Segment &g = segments_[i];
      for (long j = Col(std::min(g.a.y, g.b.y), lo_.y, ny_); j <= Col(std::max(g.a.y, g.b.y), lo_.y, ny_); ++j)
        for (long k = Col(std::min(g.a.x, g.b.x), lo_.x, nx_); k <= Col(std::max(g.a.x, g.b.x), lo_.x, nx_); ++k)
          bins_[std::size_t(j * nx_ + k)].push_back(i);
    }
  }
  bool Empty() const { return segments_.empty(); }

  // The least distance from p to the edge: the rings of cells around the
  // one nearest p, outward until no nearer segment can lie further out.
  double Distance(Point p) const {
    const long cx = Col(p.x, lo_.x, nx_), cy = Col(p.y, lo_.y, ny_);
    // How far p lies outside the grid, which the rings do not count.
    const double off = std::hypot(std::max({lo_.x - p.x, p.x - hi_.x, 0.0}), std::max({lo_.y - p.y, p.y - hi_.y, 0.0}));
    double best = 1e300;
    for (long r = 0; r <= std::max(nx_, ny_); ++r) {
      if (best <= std::max(off, double(r - 1) * size_)) break;
      for (long j = cy - r; j <= cy + r; ++j)
        for (long k = cx - r; k <= cx + r; ++k) {
          if (j < 0 || k < 0 || j >= ny_ || k >= nx_ || (std::labs(j - cy) != r && std::labs(k - cx) != r)) continue;
          for (std::size_t i : bins_[std::size_t(j * nx_ + k)]) best = std::min(best, ToSegment(p, segments_[i]));
        }
    }
    return best;
  }

 private:
  long Cells(double span) const { return std::max(1L, long(std::ceil(span / size_))); }
  long Col(double v, double lo, long n) const {
    return std::min(n - 1, std::max(0L, long(std::floor((v - lo) / size_))));
  }

  std::vector<Segment> segments_;
  std::vector<std::vector<std::size_t>> bins_;
  Point lo_{1e300, 1e300}, hi_{-1e300, -1e300};
  double size_ = 1.0;
  long nx_ = 0, ny_ = 0;
};

}  // namespace

NodesOverBinder WhereNodesStand(const Model *part, const Model *binder, const std::vector<long> &numbers) {
  NodesOverBinder w;
  if (!part || !binder || numbers.empty()) return w;
  BinderSurface *surface = CreateBinderSurface(binder);
  const EdgeGrid edge(binder);
  if (!surface || edge.Empty()) {
    DestroyBinderSurface(surface);
    return w;
  }
  double nearest = 1e300;
  // The solver numbers the nodes in the order its input lists them, the
  // model's own order: a number is a node id, whatever the node's label.
  for (long number : numbers) {
    if (number < 1 || number > part->num_nodes || !ModelNode(part, int(number))) continue;
    ++w.found;
    const Point p = TopView(part, int(number));
    double z = 0.0;
    const double d = edge.Distance(p);
    if (BinderHeightUnder(surface, p.x, p.y, &z) != 0) {
      ++w.outside;
      w.beyond = std::max(w.beyond, d);
    }
    nearest = std::min(nearest, d);
  }
  DestroyBinderSurface(surface);
  if (w.found > 0 && w.outside == 0) w.nearest = nearest;
  return w;
}
