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
  EdgeDistance *table = nullptr;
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

struct Box {
  double lo[2], hi[2];
};

// The edge's top-view box, false for an edge the cut skips.
bool EdgeBox(const Model *model, int i, int set, Box *b) {
  const Edge *e = model->edges[i];
  const float *h = e ? NodeXYZ(model, e->high, set) : nullptr;
  const float *l = e ? NodeXYZ(model, e->low, set) : nullptr;
  if (!h || !l) return false;
  for (int k = 0; k < 2; ++k) {
    b->lo[k] = std::min(h[k], l[k]);
    b->hi[k] = std::max(h[k], l[k]);
  }
  return true;
}

// Extent and cell size: square cells of the given side, or about one cell
// per two edges for 0. False when a coordinate is not finite, which the
// cut's test would not sort out by position.
bool SizeGrid(TraceIndex *ix, const std::vector<Box> &boxes, const std::vector<char> &used, double side) {
  for (int i = 1; i <= ix->num_nodes; ++i) {
    const float *p = NodeXYZ(ix->model, i, ix->set);
    if (p && !(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))) return false;
  }
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  bool any = false;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (!used[i]) continue;
    for (int k = 0; k < 2; ++k) {
      lo[k] = any ? std::min(lo[k], boxes[i].lo[k]) : boxes[i].lo[k];
      hi[k] = any ? std::max(hi[k], boxes[i].hi[k]) : boxes[i].hi[k];
    }
    any = true;
  }
  ix->x0 = lo[0];
  ix->y0 = lo[1];
  ix->scale = std::max(std::max(std::fabs(lo[0]), std::fabs(hi[0])), std::max(std::fabs(lo[1]), std::fabs(hi[1])));
  const double w = hi[0] - lo[0], h = hi[1] - lo[1];
  const double target = std::max(1.0, 0.5 * ix->num_edges);
  // At most about 4 x target cells along a side, so that a long thin mesh
  // still gets a grid that covers it.
  double cell = std::max(side > 0.0 ? side : std::sqrt(w * h / target), std::max(w, h) / (4.0 * target));
  if (!(cell > 0.0)) cell = 1.0;
  ix->cell = cell;
  ix->nx = static_cast<int>(std::floor(w / cell)) + 1;
  ix->ny = static_cast<int>(std::floor(h / cell)) + 1;
  return true;
}

// Cells of a box widened by the margin.
void BoxCells(const TraceIndex *ix, const Box &b, int *i0, int *i1, int *j0, int *j1) {
  const double m = Margin(ix, 0.0);
  *i0 = Cell(b.lo[0] - m, ix->x0, ix->cell, ix->nx);
  *i1 = Cell(b.hi[0] + m, ix->x0, ix->cell, ix->nx);
  *j0 = Cell(b.lo[1] - m, ix->y0, ix->cell, ix->ny);
  *j1 = Cell(b.hi[1] + m, ix->y0, ix->cell, ix->ny);
}

// Calls f(cell) for every cell of edge e's widened box.
template <class F>
void ForEachCell(const TraceIndex *ix, const Box &b, F f) {
  int i0, i1, j0, j1;
  BoxCells(ix, b, &i0, &i1, &j0, &j1);
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) f(static_cast<std::size_t>(j) * ix->nx + i);
}

void FillGrid(TraceIndex *ix, const std::vector<Box> &boxes, const std::vector<char> &used) {
  const std::size_t cells = static_cast<std::size_t>(ix->nx) * ix->ny;
  ix->start.assign(cells + 1, 0);
  for (std::size_t e = 0; e < boxes.size(); ++e)
    if (used[e]) ForEachCell(ix, boxes[e], [&](std::size_t c) { ++ix->start[c + 1]; });
  for (std::size_t c = 0; c < cells; ++c) ix->start[c + 1] += ix->start[c];
  ix->edges.resize(ix->start[cells]);
  std::vector<int> fill(ix->start.begin(), ix->start.end() - 1);
  for (std::size_t e = 0; e < boxes.size(); ++e)
    if (used[e]) ForEachCell(ix, boxes[e], [&](std::size_t c) { ix->edges[fill[c]++] = static_cast<int>(e); });
}

void AddCell(const TraceIndex *ix, int i, int j, std::vector<int> *out) {
  const std::size_t c = static_cast<std::size_t>(j) * ix->nx + i;
  out->insert(out->end(), ix->edges.begin() + ix->start[c], ix->edges.begin() + ix->start[c + 1]);
}

// The cells along a*p + b*q + c = 0, stepping along p (the axis the line
// runs closer to; |b| >= |a|): per strip of p the band of q the line covers.
void WalkStrips(const TraceIndex *ix, bool along_x, double a, double b, double c, double m,
                std::vector<int> *out) {
  const int strips = along_x ? ix->nx : ix->ny, rows = along_x ? ix->ny : ix->nx;
  const double p0 = along_x ? ix->x0 : ix->y0, q0 = along_x ? ix->y0 : ix->x0;
  const double qmax = q0 + rows * ix->cell;
  for (int s = 0; s < strips; ++s) {
    const double pa = p0 + s * ix->cell - m, pb = p0 + (s + 1) * ix->cell + m;
    const double qa = -(a * pa + c) / b, qb = -(a * pb + c) / b;
    const double lo = std::min(qa, qb) - m, hi = std::max(qa, qb) + m;
    if (hi < q0 || lo > qmax) continue;
    const int r0 = Cell(lo, q0, ix->cell, rows), r1 = Cell(hi, q0, ix->cell, rows);
    for (int r = r0; r <= r1; ++r) AddCell(ix, along_x ? s : r, along_x ? r : s, out);
  }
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
    std::vector<Box> boxes(model->num_edges);
    std::vector<char> used(model->num_edges, 0);
    for (int i = 0; i < model->num_edges; ++i) used[i] = EdgeBox(model, i, set, &boxes[i]);
    if (!SizeGrid(ix, boxes, used, cell)) {
      delete ix;
      return nullptr;
    }
    FillGrid(ix, boxes, used);
  } catch (const std::bad_alloc &) {
    delete ix;
    return nullptr;
  }
  ix->table = QenNew<EdgeDistance>(model->num_edges);
  if (!ix->table) {
    delete ix;
    return nullptr;
  }
  return ix;
}

void BCDestroyTraceIndex(TraceIndex *index) {
  if (!index) return;
  std::free(index->table);
  delete index;
}

EdgeDistance *TraceIndexTable(TraceIndex *index, const Model *model, int set) {
  if (!index || index->model != model || index->set != set || index->num_edges != model->num_edges) return nullptr;
  return index->table;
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
  try {
    if (std::fabs(n[1]) >= std::fabs(n[0])) WalkStrips(ix, true, n[0], n[1], c, m, edges);
    else WalkStrips(ix, false, n[1], n[0], c, m, edges);
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  } catch (const std::bad_alloc &) {
    edges->clear();
    return false;
  }
  return true;
}
