// A top-view grid of a model's edges. A cut with a vertical view is a
// vertical plane, so only edges whose top view lies near the plane's line
// can cross it; the grid hands those out in edge order and the cut tests
// them exactly as it would test every edge.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "model.h"
#include "qalloc.h"
#include "trace.h"
#include "trace_internal.h"

struct TraceIndex {
  const Model *model = nullptr;
  int set = 0;
  int num_edges = 0;
  int num_nodes = 0;
  double x0 = 0.0, y0 = 0.0;  // lower left corner of the grid
  double cell = 1.0;          // side of a square cell
  int nx = 1, ny = 1;
  double scale = 0.0;         // largest coordinate magnitude, for the margins
  std::vector<int> start;     // per cell its first entry in edges; nx * ny + 1
  std::vector<int> edges;     // 0-based edge indices, ascending within a cell
};

namespace {

// Margin against rounding: far above the error of the cell arithmetic and
// of the cut's own plane test, far below any cell.
double Margin(const TraceIndex *ix, double extra) { return 1e-9 * (ix->scale + extra); }

int Cell(double v, double origin, double cell, int count) {
  const double k = std::floor((v - origin) / cell);
  if (!(k >= 0.0)) return 0;
  return k >= count ? count - 1 : static_cast<int>(k);
}

// An edge's ends in top view: its high and its low node.
struct Ends {
  double h[2], l[2];
};

// False for an edge the cut skips.
bool EdgeEnds(const Model *model, int i, int set, Ends *ends) {
  const Edge *e = model->edges[i];
  const float *h = e ? NodeXYZ(model, e->high, set) : nullptr;
  const float *l = e ? NodeXYZ(model, e->low, set) : nullptr;
  if (!h || !l) return false;
  for (int k = 0; k < 2; ++k) {
    ends->h[k] = h[k];
    ends->l[k] = l[k];
  }
  return true;
}

// Extent and cell size: square cells of the given side, or about one cell
// per two edges for 0. False when a coordinate is not finite, which the
// cut's test would not sort out by position.
bool SizeGrid(TraceIndex *ix, const std::vector<Ends> &ends, const std::vector<char> &used, double side) {
  for (int i = 1; i <= ix->num_nodes; ++i) {
    const float *p = NodeXYZ(ix->model, i, ix->set);
    if (p && !(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))) return false;
  }
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  bool any = false;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (!used[i]) continue;
    for (int k = 0; k < 2; ++k) {
      const double a = std::min(ends[i].h[k], ends[i].l[k]), b = std::max(ends[i].h[k], ends[i].l[k]);
      lo[k] = any ? std::min(lo[k], a) : a;
      hi[k] = any ? std::max(hi[k], b) : b;
    }
    any = true;
  }
  ix->x0 = lo[0];
  ix->y0 = lo[1];
  ix->scale = std::max(std::max(std::fabs(lo[0]), std::fabs(hi[0])), std::max(std::fabs(lo[1]), std::fabs(hi[1])));
  const double w = hi[0] - lo[0], h = hi[1] - lo[1];
  const double target = std::max(1.0, 0.5 * ix->num_edges);
  // At most about 4 x target cells along a side, so that a long thin mesh
  // still gets a grid that covers it, and about 4 x target in all, whatever
  // side the caller asks for.
  double cell = std::max({side > 0.0 ? side : std::sqrt(w * h / target), std::sqrt(w * h / (4.0 * target)),
                          std::max(w, h) / (4.0 * target)});
  if (!(cell > 0.0)) cell = 1.0;
  ix->cell = cell;
  ix->nx = static_cast<int>(std::floor(w / cell)) + 1;
  ix->ny = static_cast<int>(std::floor(h / cell)) + 1;
  return true;
}

// Calls f(cell) for every cell that the line q = line(p), p from plo to
// phi, passes within m of; p is x when along_x, else y. Per strip of p the
// band of q that the line covers there.
template <class L, class F>
void StripCells(const TraceIndex *ix, bool along_x, L line, double plo, double phi, double m, F f) {
  const int strips = along_x ? ix->nx : ix->ny, rows = along_x ? ix->ny : ix->nx;
  const double p0 = along_x ? ix->x0 : ix->y0, q0 = along_x ? ix->y0 : ix->x0;
  const double qmax = q0 + rows * ix->cell;
  const int s0 = Cell(plo - m, p0, ix->cell, strips), s1 = Cell(phi + m, p0, ix->cell, strips);
  for (int s = s0; s <= s1; ++s) {
    const double pa = std::max(plo, p0 + s * ix->cell) - m, pb = std::min(phi, p0 + (s + 1) * ix->cell) + m;
    const double qa = line(pa), qb = line(pb);
    const double lo = std::min(qa, qb) - m, hi = std::max(qa, qb) + m;
    if (hi < q0 || lo > qmax) continue;
    const int r0 = Cell(lo, q0, ix->cell, rows), r1 = Cell(hi, q0, ix->cell, rows);
    for (int r = r0; r <= r1; ++r) f(static_cast<std::size_t>(along_x ? r : s) * ix->nx + (along_x ? s : r));
  }
}

// Calls f(cell) for every cell that the edge from h to l passes within the
// margin of: a long edge takes the cells along it, not those of its box.
template <class F>
void EdgeCells(const TraceIndex *ix, const Ends &e, F f) {
  const double *h = e.h, *l = e.l;
  const double dx = l[0] - h[0], dy = l[1] - h[1], m = Margin(ix, 0.0);
  const bool along_x = std::fabs(dx) >= std::fabs(dy);
  const int p = along_x ? 0 : 1, q = 1 - p;
  const double dp = along_x ? dx : dy, dq = along_x ? dy : dx;
  const double slope = dp != 0.0 ? dq / dp : 0.0;
  StripCells(ix, along_x, [&](double v) { return h[q] + (v - h[p]) * slope; }, std::min(h[p], l[p]),
             std::max(h[p], l[p]), m, f);
}

void FillGrid(TraceIndex *ix, const std::vector<Ends> &ends, const std::vector<char> &used) {
  const std::size_t cells = static_cast<std::size_t>(ix->nx) * ix->ny;
  ix->start.assign(cells + 1, 0);
  for (std::size_t e = 0; e < ends.size(); ++e)
    if (used[e]) EdgeCells(ix, ends[e], [&](std::size_t c) { ++ix->start[c + 1]; });
  for (std::size_t c = 0; c < cells; ++c) ix->start[c + 1] += ix->start[c];
  ix->edges.resize(ix->start[cells]);
  std::vector<int> fill(ix->start.begin(), ix->start.end() - 1);
  for (std::size_t e = 0; e < ends.size(); ++e)
    if (used[e]) EdgeCells(ix, ends[e], [&](std::size_t c) { ix->edges[fill[c]++] = static_cast<int>(e); });
}

}  // namespace

TraceIndex *BCCreateTraceIndex(const Model *model, int set) { return CreateTraceIndexSized(model, set, 0.0); }

TraceIndex *CreateTraceIndexSized(const Model *model, int set, double cell) {
  if (!model || !model->edges || model->num_edges < 1 || set < 0 || set > 2) return nullptr;
  TraceIndex *ix = new (std::nothrow) TraceIndex();
  if (!ix) return nullptr;
  ix->model = model;
  ix->set = set;
  ix->num_edges = model->num_edges;
  ix->num_nodes = model->num_nodes;
  try {
    std::vector<Ends> ends(model->num_edges);
    std::vector<char> used(model->num_edges, 0);
    for (int i = 0; i < model->num_edges; ++i) used[i] = EdgeEnds(model, i, set, &ends[i]);
    if (!SizeGrid(ix, ends, used, cell)) {
      delete ix;
      return nullptr;
    }
    FillGrid(ix, ends, used);
  } catch (const std::bad_alloc &) {
    delete ix;
    return nullptr;
  }
  return ix;
}

void BCDestroyTraceIndex(TraceIndex *index) {
  if (!index) return;
  delete index;
}

bool TraceIndexEdgesOnLine(const TraceIndex *ix, const Model *model, int set, const double *n, double c,
                           std::vector<int> *edges) {
  edges->clear();
  if (!ix || ix->model != model || ix->set != set || ix->num_edges != model->num_edges ||
      ix->num_nodes != model->num_nodes)
    return false;
  // Only a plane that holds the vertical is a line in top view.
  if (n[2] != 0.0 || !std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(c)) return false;
  const double len = std::hypot(n[0], n[1]);
  if (!(len > 0.0)) return false;
  const double m = Margin(ix, std::fabs(c) / len) + 1e-12 * ix->cell;
  // Along the axis the line runs closer to: a p + b q + c = 0 with |b| >= |a|.
  const bool along_x = std::fabs(n[1]) >= std::fabs(n[0]);
  const double a = along_x ? n[0] : n[1], b = along_x ? n[1] : n[0];
  const double p0 = along_x ? ix->x0 : ix->y0, p1 = p0 + (along_x ? ix->nx : ix->ny) * ix->cell;
  try {
    StripCells(ix, along_x, [&](double p) { return -(a * p + c) / b; }, p0, p1, m, [&](std::size_t cell) {
      edges->insert(edges->end(), ix->edges.begin() + ix->start[cell], ix->edges.begin() + ix->start[cell + 1]);
    });
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  } catch (const std::bad_alloc &) {
    edges->clear();
    return false;
  }
  return true;
}
