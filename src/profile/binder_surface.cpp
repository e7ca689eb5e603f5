// Top-view lookup of a binder surface: the height under a point and the
// slopes of its section there.
#include "binder_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "model.h"

namespace {

// Slack of the containment test in natural coordinates: a point on a
// shared edge or on the binder's outline still finds its element.
constexpr double kEdgeSlack = 1e-4;
constexpr int kMaxCellsPerSide = 2048;

// Floats, as the model holds them: half the memory of doubles.
struct Facet {
  int n;  // 3 or 4 corners
  QuadFold fold;  // a linear quadrilateral taken as two triangles, else kQuadPlane
  float x[4], y[4], z[4];
  float lo[2], hi[2];
};

}  // namespace

struct BinderSurface {
  std::vector<Facet> facets;
  double x0 = 0.0, y0 = 0.0, cell = 1.0;
  int nx = 1, ny = 1;
  std::vector<int> first;  // facets of cell c: items[first[c]] .. items[first[c + 1] - 1]
  std::vector<int> items;
};

namespace {

// The corners of an element of kind 1, 2, 4 or 5; false for anything else.
bool MakeFacet(const Model *m, const Element *e, Facet *f) {
  const bool tri = e->kind == 2 || e->kind == 5;
  const bool quad = e->kind == 1 || e->kind == 4;
  const int step = e->kind == 4 || e->kind == 5 ? 2 : 1;
  if (!(tri || quad) || !e->conn) return false;
  f->n = tri ? 3 : 4;
  if (e->nodes < f->n * step) return false;
  for (int k = 0; k < f->n; ++k) {
    const int id = e->conn[k * step];
    if (id < 1 || id > m->num_nodes) return false;
    const Node *node = ModelNode(m, id);
    if (!node) return false;
    f->x[k] = node->coord[0][0];
    f->y[k] = node->coord[0][1];
    f->z[k] = node->coord[0][2];
  }
  // The trace follows the triangles of linear quadrilaterals alone.
  f->fold = e->kind == 1 ? QuadFoldOf(f->x, f->y, f->z) : kQuadPlane;
  f->lo[0] = *std::min_element(f->x, f->x + f->n);
  f->hi[0] = *std::max_element(f->x, f->x + f->n);
  f->lo[1] = *std::min_element(f->y, f->y + f->n);
  f->hi[1] = *std::max_element(f->y, f->y + f->n);
  const float slack = static_cast<float>(kEdgeSlack) * std::max(f->hi[0] - f->lo[0], f->hi[1] - f->lo[1]);
  for (int k = 0; k < 2; ++k) {
    f->lo[k] -= slack;
    f->hi[k] += slack;
  }
  return true;
}

// The height under (px, py) of the triangle of the corners k; false
// outside it.
bool CornerTriangleHeight(const float *x, const float *y, const float *z, const int k[3], double px, double py,
                          double *h) {
  const double x0 = x[k[0]], x1 = x[k[1]], x2 = x[k[2]], y0 = y[k[0]], y1 = y[k[1]], y2 = y[k[2]];
  const double d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
  if (std::fabs(d) < 1e-300) return false;
  const double l0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / d;
  const double l1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / d;
  const double l2 = 1.0 - l0 - l1;
  if (l0 < -kEdgeSlack || l1 < -kEdgeSlack || l2 < -kEdgeSlack) return false;
  *h = l0 * z[k[0]] + l1 * z[k[1]] + l2 * z[k[2]];
  return true;
}

bool TriangleHeight(const Facet &f, double px, double py, double *z) {
  const int k[3] = {0, 1, 2};
  return CornerTriangleHeight(f.x, f.y, f.z, k, px, py, z);
}

// Bilinear map of the corners (r, s) = (-1, -1), (1, -1), (1, 1), (-1, 1),
// inverted in top view by Newton's method.
bool QuadHeight(const Facet &f, double px, double py, double *z) {
  const double cr[4] = {-1, 1, 1, -1}, cs[4] = {-1, -1, 1, 1};
  double r = 0.0, s = 0.0, w[4] = {};
  for (int it = 0; it < 30; ++it) {
    double fx = -px, fy = -py, xr = 0, xs = 0, yr = 0, ys = 0;
    for (int k = 0; k < 4; ++k) {
      w[k] = 0.25 * (1 + cr[k] * r) * (1 + cs[k] * s);
      const double wr = 0.25 * cr[k] * (1 + cs[k] * s), ws = 0.25 * cs[k] * (1 + cr[k] * r);
      fx += w[k] * f.x[k];
      fy += w[k] * f.y[k];
      xr += wr * f.x[k];
      xs += ws * f.x[k];
      yr += wr * f.y[k];
      ys += ws * f.y[k];
    }
    const double det = xr * ys - xs * yr;
    if (std::fabs(det) < 1e-300) return false;
    const double dr = (ys * fx - xs * fy) / det, ds = (xr * fy - yr * fx) / det;
    r -= dr;
    s -= ds;
    if (std::fabs(dr) + std::fabs(ds) < 1e-13) break;
    if (std::fabs(r) > 10.0 || std::fabs(s) > 10.0) return false;  // far outside: diverging
  }
  if (std::fabs(r) > 1.0 + kEdgeSlack || std::fabs(s) > 1.0 + kEdgeSlack) return false;
  *z = 0.0;
  for (int k = 0; k < 4; ++k) *z += 0.25 * (1 + cr[k] * r) * (1 + cs[k] * s) * f.z[k];
  return true;
}

int CellAt(const BinderSurface &b, double v, double origin, int n) {
  const double c = std::floor((v - origin) / b.cell);
  return static_cast<int>(std::min(std::max(c, 0.0), n - 1.0));
}

void BuildCells(BinderSurface *b) {
  double lo[2] = {b->facets[0].lo[0], b->facets[0].lo[1]}, hi[2] = {b->facets[0].hi[0], b->facets[0].hi[1]};
  double area = 0.0;
  for (const Facet &f : b->facets) {
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min<double>(lo[k], f.lo[k]);
      hi[k] = std::max<double>(hi[k], f.hi[k]);
    }
    area += (double(f.hi[0]) - f.lo[0]) * (double(f.hi[1]) - f.lo[1]);
  }
  // About one element per cell.
  b->cell = std::max(std::sqrt(area / b->facets.size()), 1e-6 * std::max(hi[0] - lo[0], hi[1] - lo[1]));
  if (!(b->cell > 0.0)) b->cell = 1.0;
  b->x0 = lo[0];
  b->y0 = lo[1];
  b->nx = static_cast<int>(std::min<double>(kMaxCellsPerSide, std::floor((hi[0] - lo[0]) / b->cell) + 1));
  b->ny = static_cast<int>(std::min<double>(kMaxCellsPerSide, std::floor((hi[1] - lo[1]) / b->cell) + 1));
  b->cell = std::max({b->cell, (hi[0] - lo[0]) / b->nx, (hi[1] - lo[1]) / b->ny});
  std::vector<int> &count = b->first;
  count.assign(static_cast<std::size_t>(b->nx) * b->ny + 1, 0);
  auto each_cell = [&](const Facet &f, auto visit) {
    const int i0 = CellAt(*b, f.lo[0], b->x0, b->nx), i1 = CellAt(*b, f.hi[0], b->x0, b->nx);
    const int j0 = CellAt(*b, f.lo[1], b->y0, b->ny), j1 = CellAt(*b, f.hi[1], b->y0, b->ny);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) visit(static_cast<std::size_t>(j) * b->nx + i);
  };
  // Count per cell, sum up to each cell's end, then fill every cell from
  // its end down, which leaves count[c] at the cell's start.
  for (const Facet &f : b->facets) each_cell(f, [&](std::size_t c) { ++count[c]; });
  for (std::size_t c = 1; c + 1 < count.size(); ++c) count[c] += count[c - 1];
  count.back() = count[count.size() - 2];
  b->items.resize(count.back());
  for (std::size_t k = b->facets.size(); k-- > 0;)
    each_cell(b->facets[k], [&](std::size_t c) { b->items[--count[c]] = static_cast<int>(k); });
}

}  // namespace

bool FoldedQuadHeight(const float x[4], const float y[4], const float z[4], QuadFold fold, double px, double py,
                      double *z_out) {
  int tri[2][3];
  QuadTriangles(fold, tri);
  return CornerTriangleHeight(x, y, z, tri[0], px, py, z_out) || CornerTriangleHeight(x, y, z, tri[1], px, py, z_out);
}

BinderSurface *CreateBinderSurface(const Model *binder, bool *no_memory) {
  if (no_memory) *no_memory = false;
  if (!binder) return nullptr;
  try {
    std::unique_ptr<BinderSurface> b(new BinderSurface);
    b->facets.reserve(binder->num_elems > 0 ? binder->num_elems : 0);
    for (int e = 1; e <= binder->num_elems; ++e) {
      const Element *el = ModelElement(binder, e);
      Facet f{};
      if (el && MakeFacet(binder, el, &f)) b->facets.push_back(f);
    }
    if (b->facets.empty()) return nullptr;
    BuildCells(b.get());
    return b.release();
  } catch (const std::bad_alloc &) {
    if (no_memory) *no_memory = true;
    return nullptr;
  }
}

void DestroyBinderSurface(BinderSurface *surface) { delete surface; }

namespace {

// The facet under (x, y) with its height there, or null.
const Facet *FacetUnder(const BinderSurface *b, double x, double y, double *z) {
  const double right = b->x0 + b->nx * b->cell, top = b->y0 + b->ny * b->cell;
  if (x < b->x0 || y < b->y0 || x > right || y > top) return nullptr;
  const std::size_t c = static_cast<std::size_t>(CellAt(*b, y, b->y0, b->ny)) * b->nx + CellAt(*b, x, b->x0, b->nx);
  for (int k = b->first[c]; k < b->first[c + 1]; ++k) {
    const Facet &f = b->facets[b->items[k]];
    if (x < f.lo[0] || x > f.hi[0] || y < f.lo[1] || y > f.hi[1]) continue;
    const bool on = f.n == 3 ? TriangleHeight(f, x, y, z)
                    : f.fold != kQuadPlane ? FoldedQuadHeight(f.x, f.y, f.z, f.fold, x, y, z)
                                           : QuadHeight(f, x, y, z);
    if (on) return &f;
  }
  return nullptr;
}

// The stretch of the line (x, y) + t (ux, uy), t from t0 to t1, in top view.
struct Window {
  double x, y, ux, uy, t0, t1;
};

// The facets in the cells the window passes, each once.
std::vector<int> FacetsAlong(const BinderSurface &b, const Window &w) {
  const double xa = w.x + w.t0 * w.ux, xb = w.x + w.t1 * w.ux, ya = w.y + w.t0 * w.uy, yb = w.y + w.t1 * w.uy;
  const int i0 = CellAt(b, std::min(xa, xb), b.x0, b.nx), i1 = CellAt(b, std::max(xa, xb), b.x0, b.nx);
  const int j0 = CellAt(b, std::min(ya, yb), b.y0, b.ny), j1 = CellAt(b, std::max(ya, yb), b.y0, b.ny);
  std::vector<int> found;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const std::size_t c = static_cast<std::size_t>(j) * b.nx + i;
      found.insert(found.end(), b.items.begin() + b.first[c], b.items.begin() + b.first[c + 1]);
    }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// The slope along the window of the triangle of the facet's corners k,
// where the window crosses its top view or runs along its edge over more
// than a point; false
// where it does not or the triangle has no top view.
bool TriangleSlopeAlong(const Facet &f, const int k[3], const Window &w, double *slope) {
  const double x0 = f.x[k[0]], x1 = f.x[k[1]], x2 = f.x[k[2]], y0 = f.y[k[0]], y1 = f.y[k[1]], y2 = f.y[k[2]];
  const double d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
  if (std::fabs(d) < 1e-300) return false;
  // Each area coordinate along the window: a + b t.
  const double a0 = ((y1 - y2) * (w.x - x2) + (x2 - x1) * (w.y - y2)) / d;
  const double a1 = ((y2 - y0) * (w.x - x2) + (x0 - x2) * (w.y - y2)) / d;
  const double b0 = ((y1 - y2) * w.ux + (x2 - x1) * w.uy) / d, b1 = ((y2 - y0) * w.ux + (x0 - x2) * w.uy) / d;
  // A little slack keeps a window that runs along an edge in the
  // triangles on both sides of it, which rounding would leave out.
  const double slack = 1e-9;
  const double a[3] = {a0 + slack, a1 + slack, 1.0 - a0 - a1 + slack}, b[3] = {b0, b1, -b0 - b1};
  double t0 = w.t0, t1 = w.t1;
  for (int i = 0; i < 3; ++i) {
    if (b[i] > 0.0) t0 = std::max(t0, -a[i] / b[i]);
    else if (b[i] < 0.0) t1 = std::min(t1, -a[i] / b[i]);
    else if (a[i] < 0.0) return false;
  }
  if (!(t1 - t0 > 1e-6 * (w.t1 - w.t0))) return false;
  *slope = b[0] * f.z[k[0]] + b[1] * f.z[k[1]] + b[2] * f.z[k[2]];
  return true;
}

}  // namespace

int BinderHeightUnder(const BinderSurface *b, double x, double y, double *z) {
  if (!b || !z) return 1;
  return FacetUnder(b, x, y, z) ? 0 : 1;
}

int BinderSlopesAlong(const BinderSurface *b, double x, double y, double ux, double uy, double *lo,
                      double *hi) {
  double z = 0.0;
  const Facet *f = b ? FacetUnder(b, x, y, &z) : nullptr;
  if (!f || !lo || !hi) return 1;
  const double size = std::max(f->hi[0] - f->lo[0], f->hi[1] - f->lo[1]);
  if (!(size > 0.0)) return 1;
  // A section may cross the element along its diagonal, with the point at
  // either end of the crossing: every triangle the line crosses within
  // one and a half sizes of the element gives its slope, the short ones
  // where the line passes near a node too.
  const Window w{x, y, ux, uy, -1.5 * size, 1.5 * size};
  bool any = false;
  for (int k : FacetsAlong(*b, w)) {
    const Facet &g = b->facets[k];
    int triangles[2][3];
    QuadTriangles(g.fold, triangles);
    for (int t = 0; t < (g.n == 4 ? 2 : 1); ++t) {
      double s = 0.0;
      if (!TriangleSlopeAlong(g, triangles[t], w, &s)) continue;
      *lo = any ? std::min(*lo, s) : s;
      *hi = any ? std::max(*hi, s) : s;
      any = true;
    }
  }
  return any ? 0 : 1;
}
