// Nearest mesh node in the x-y plane: the plain scan in id order, and a grid
// of cells over the nodes' box searched ring by ring with the same winner.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "model.h"
#include "pmx_projection.h"
#include "qalloc.h"

namespace {

// Nothing at or beyond this squared distance is found.
const double kNoBound = 1.0e30;

bool Qualifies(const Node *n) { return n && n->num_elems > 0; }

double SquaredPlanarDistance(const Node *n, float x, float y) {
  double dx = double(n->coord[0][0]) - x, dy = double(n->coord[0][1]) - y;
  return dx * dx + dy * dy;
}

// The best so far by the scan's rule: a smaller distance wins, on a tie the
// node earlier in id order.
struct Nearest {
  Node *node = nullptr;
  int index = 0;
  double d = kNoBound;
};

void Offer(Nearest *best, Node *n, int index, float x, float y) {
  const double d = SquaredPlanarDistance(n, x, y);
  if (d < best->d || (best->node && d == best->d && index < best->index)) {
    best->node = n;
    best->index = index;
    best->d = d;
  }
}

// A node whose position is not finite is never nearest (its distance is not
// below the bound), so the grid leaves it out.
bool InGrid(const Node *n) {
  return Qualifies(n) && std::isfinite(n->coord[0][0]) && std::isfinite(n->coord[0][1]);
}

int CellOf(double v, double origin, double cell, int count) {
  const double t = (v - origin) / cell;
  if (!(t > 0.0)) return 0;
  return t >= count ? count - 1 : static_cast<int>(t);
}

std::size_t CellIndex(const NodeGrid *g, const Node *n) {
  const int i = CellOf(n->coord[0][0], g->x0, g->cell, g->nx);
  const int j = CellOf(n->coord[0][1], g->y0, g->cell, g->ny);
  return static_cast<std::size_t>(j) * g->nx + i;
}

// About one node per cell; neither side gets more cells than there are nodes.
void SizeCells(NodeGrid *g, double w, double h, int count) {
  double cell = std::max(std::sqrt(w * h / count), std::max(w, h) / count);
  if (!(cell > 0.0)) cell = 1.0;
  g->cell = cell;
  g->nx = static_cast<int>(w / cell) + 1;
  g->ny = static_cast<int>(h / cell) + 1;
}

bool FillCells(NodeGrid *g, const Model *model, int count) {
  const std::size_t cells = static_cast<std::size_t>(g->nx) * g->ny;
  g->start = QenMake<int>(cells + 1);
  g->nodes = QenMake<Node *>(count);
  g->ids = QenMake<int>(count);
  if (!g->start || !g->nodes || !g->ids) return false;
  for (int i = 0; i < model->num_nodes; ++i)
    if (InGrid(model->nodes[i])) ++g->start[CellIndex(g, model->nodes[i]) + 1];
  for (std::size_t c = 0; c < cells; ++c) g->start[c + 1] += g->start[c];
  int *fill = QenMake<int>(cells);
  for (int i = 0; i < model->num_nodes; ++i) {
    Node *n = model->nodes[i];
    if (!InGrid(n)) continue;
    const std::size_t c = CellIndex(g, n);
    const int at = g->start[c] + fill[c]++;
    g->nodes[at] = n;
    g->ids[at] = i;
  }
  std::free(fill);
  return true;
}

void OfferCell(const NodeGrid *g, int i, int j, float x, float y, Nearest *best) {
  const std::size_t c = static_cast<std::size_t>(j) * g->nx + i;
  for (int k = g->start[c]; k < g->start[c + 1]; ++k) Offer(best, g->nodes[k], g->ids[k], x, y);
}

// The cells at Chebyshev distance r from (ci, cj) that lie in the grid.
void OfferRing(const NodeGrid *g, int ci, int cj, int r, float x, float y, Nearest *best) {
  const int ilo = std::max(ci - r, 0), ihi = std::min(ci + r, g->nx - 1);
  const int jlo = std::max(cj - r, 0), jhi = std::min(cj + r, g->ny - 1);
  for (int j = jlo; j <= jhi; ++j) {
    if (j == cj - r || j == cj + r) {
      for (int i = ilo; i <= ihi; ++i) OfferCell(g, i, j, x, y, best);
      continue;
    }
    if (ci - r >= 0) OfferCell(g, ci - r, j, x, y, best);
    if (r > 0 && ci + r < g->nx) OfferCell(g, ci + r, j, x, y, best);
  }
}

double Gap(double v, double lo, double hi) { return std::max({0.0, lo - v, v - hi}); }

double SquaredDistanceToBox(double qx, double qy, double xlo, double xhi, double ylo, double yhi) {
  const double gx = Gap(qx, xlo, xhi), gy = Gap(qy, ylo, yhi);
  return gx * gx + gy * gy;
}

// Squared distance from the query to the cells outside the square of rings
// 0..r; negative when the square covers the grid.
double SquaredDistanceBeyond(const NodeGrid *g, int ci, int cj, int r, double qx, double qy) {
  const double c = g->cell, xend = g->x0 + g->nx * c, yend = g->y0 + g->ny * c;
  double d = -1.0;
  auto take = [&d](double v) { d = d < 0.0 ? v : std::min(d, v); };
  if (ci - r > 0) take(SquaredDistanceToBox(qx, qy, g->x0, g->x0 + (ci - r) * c, g->y0, yend));
  if (ci + r < g->nx - 1) take(SquaredDistanceToBox(qx, qy, g->x0 + (ci + r + 1) * c, xend, g->y0, yend));
  if (cj - r > 0) take(SquaredDistanceToBox(qx, qy, g->x0, xend, g->y0, g->y0 + (cj - r) * c));
  if (cj + r < g->ny - 1) take(SquaredDistanceToBox(qx, qy, g->x0, xend, g->y0 + (cj + r + 1) * c, yend));
  return d;
}

// Whether no node beyond the rings can reach the best distance. The margin
// covers the rounding of the cell bounds and of the distances, so a node
// that would tie or win is never skipped.
bool NothingNearerBeyond(double beyond_sq, double slack, double best) {
  const double lower = std::sqrt(beyond_sq) - slack;
  return lower > 0.0 && lower * lower > best * (1.0 + 1.0e-9);
}

}  // namespace

Node *FindClosestNodeOnModel(const Model *model, float x, float y) {
  if (!model || !model->nodes) return nullptr;
  Nearest best;
  for (int i = 0; i < model->num_nodes; ++i)
    if (Qualifies(model->nodes[i])) Offer(&best, model->nodes[i], i, x, y);
  return best.node;
}

NodeGrid *CreateNodeGrid(const Model *model) {
  if (!model || !model->nodes) return nullptr;
  int count = 0;
  double xlo = 0.0, xhi = 0.0, ylo = 0.0, yhi = 0.0;
  for (int i = 0; i < model->num_nodes; ++i) {
    const Node *n = model->nodes[i];
    if (!InGrid(n)) continue;
    const double x = n->coord[0][0], y = n->coord[0][1];
    xlo = count ? std::min(xlo, x) : x;
    xhi = count ? std::max(xhi, x) : x;
    ylo = count ? std::min(ylo, y) : y;
    yhi = count ? std::max(yhi, y) : y;
    ++count;
  }
  NodeGrid *g = QenMake<NodeGrid>();
  g->x0 = xlo;
  g->y0 = ylo;
  if (count > 0) {
    SizeCells(g, xhi - xlo, yhi - ylo, count);
    if (!FillCells(g, model, count)) {
      DestroyNodeGrid(g);
      return nullptr;
    }
  }
  return g;
}

void DestroyNodeGrid(NodeGrid *grid) {
  if (!grid) return;
  std::free(grid->start);
  std::free(grid->nodes);
  std::free(grid->ids);
  std::free(grid);
}

Node *FindClosestNodeInGrid(const NodeGrid *g, float x, float y) {
  if (!g || g->nx <= 0 || g->ny <= 0 || !std::isfinite(x) || !std::isfinite(y)) return nullptr;
  const double qx = x, qy = y;
  const int ci = CellOf(qx, g->x0, g->cell, g->nx), cj = CellOf(qy, g->y0, g->cell, g->ny);
  const double scale = std::fabs(g->x0) + std::fabs(g->y0) + (g->nx + g->ny) * g->cell + std::fabs(qx) + std::fabs(qy);
  const double slack = 1.0e-9 * scale;
  Nearest best;
  for (int r = 0;; ++r) {
    OfferRing(g, ci, cj, r, x, y, &best);
    const double beyond = SquaredDistanceBeyond(g, ci, cj, r, qx, qy);
    if (beyond < 0.0 || NothingNearerBeyond(beyond, slack, best.d)) break;
  }
  return best.node;
}
