// Nearest node in plan view through a bucket grid, with the tie rule of a
// scan in node order.
#include <algorithm>
#include <cmath>

#include "solver_mapping.h"

namespace {

// Finds the node closest to a point in x and y. The build step sorts the nodes into square cells,
// and the query searches rings of cells outward from the point's cell until no closer node can
// follow. Equal distances go to the lowest node number, as in the plain scan that takes over for
// coordinates that are not finite. The grid keeps a pointer to the coordinates, so they must
// outlive it and stay unchanged between build and query.
double Distance2(const SolverArray<double> &xy, int n, const double P[3]) {
  const double dx = xy(1, n) - P[0], dy = xy(2, n) - P[1];
  return dx * dx + dy * dy;
}

int ScanNearest(const solver_node_grid &g, const double P[3]) {
  int best = 0;
  double best_d = 0;
  for (int n = 1; n <= g.np; ++n) {
    const double d = Distance2(*g.xy, n, P);
    if (best == 0 || d < best_d) {
      best = n;
      best_d = d;
    }
  }
  return best;
}

// Clamps while still in double, as converting a value out of int range is undefined. With v0 = 0,
// cell 2 and n = 3, v = 7.5 gives 3 and is put in cell 2.
int Cell(double v, double v0, double cell, int n) {
  const double c = std::floor((v - v0) / cell);
  return c < 0 ? 0 : (c >= n ? n - 1 : static_cast<int>(c));
}

}  // namespace

void solver_node_grid_build(solver_node_grid *g, const SolverArray<double> &xy, int np) {
  *g = solver_node_grid{&xy, np, false, 0, 0, 1, 1, 1, {}, {}};
  if (np <= 0) return;
  double xmin = xy(1, 1), xmax = xmin, ymin = xy(2, 1), ymax = ymin;
  for (int n = 1; n <= np; ++n) {
    const double x = xy(1, n), y = xy(2, n);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      g->scan = true;
      return;
    }
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  const double w = xmax - xmin, h = ymax - ymin;
  // Aims at about one node per cell; the second term keeps nodes on a line from giving size 0. For
  // 100 nodes, a 10 by 10 square gives 1 and a line of length 10 gives 0.1.
  double cell = std::sqrt(std::max(w * h, std::max(w, h) * std::max(w, h) / np) / np);
  if (!(cell > 0) || !std::isfinite(cell)) cell = 1.0;
  g->x0 = xmin;
  g->y0 = ymin;
  g->cell = cell;
  // Past the cap the cell size stays as it is, and Cell gathers the nodes beyond in the last
  // column.
  g->nx = std::min(2048, static_cast<int>(w / cell) + 1);
  g->ny = std::min(2048, static_cast<int>(h / cell) + 1);
  const std::size_t cells = static_cast<std::size_t>(g->nx) * static_cast<std::size_t>(g->ny);
  auto bucket = [&](int n) {
    return static_cast<std::size_t>(Cell(xy(2, n), g->y0, cell, g->ny)) * static_cast<std::size_t>(g->nx) +
           static_cast<std::size_t>(Cell(xy(1, n), g->x0, cell, g->nx));
  };
  g->start.assign(cells + 1, 0);
  // Counts go one slot up so that the running sum yields start offsets: counts 2, 0, 3 become 0,
  // 2, 2, 5.
  for (int n = 1; n <= np; ++n) g->start[bucket(n) + 1] += 1;
  for (std::size_t c = 1; c <= cells; ++c) g->start[c] += g->start[c - 1];
  g->list.resize(static_cast<std::size_t>(np));
  std::vector<int> fill(g->start.begin(), g->start.end() - 1);
  for (int n = 1; n <= np; ++n) g->list[static_cast<std::size_t>(fill[bucket(n)]++)] = n;
}

int solver_nearest_node(const solver_node_grid &g, const double P[3]) {
  if (g.np <= 0) return 0;
  if (g.scan || !std::isfinite(P[0]) || !std::isfinite(P[1])) return ScanNearest(g, P);
  const int ci = Cell(P[0], g.x0, g.cell, g.nx), cj = Cell(P[1], g.y0, g.cell, g.ny);
  int best = 0;
  double best_d = 0;
  auto visit = [&](int i, int j) {
    if (i < 0 || j < 0 || i >= g.nx || j >= g.ny) return;
    const std::size_t c = static_cast<std::size_t>(j) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(i);
    for (int k = g.start[c]; k < g.start[c + 1]; ++k) {
      const int n = g.list[static_cast<std::size_t>(k)];
      const double d = Distance2(*g.xy, n, P);
      // Cells are not visited in node order, so the lower number has to be chosen explicitly on a
      // tie.
      if (best == 0 || d < best_d || (d == best_d && n < best)) {
        best = n;
        best_d = d;
      }
    }
  };
  const int rings = std::max(g.nx, g.ny);
  for (int r = 0; r <= rings; ++r) {
    // Ring r holds the cells r steps away; every node beyond it lies at
    // least r - 1 cells away from the point (one cell of slack for rounding).
    if (best != 0 && r >= 2) {
      const double reach = (r - 1) * g.cell;
      // Strictly greater, so a node at exactly the best distance can still win by its number. With
      // r = 3 and cell 2 the search ends once best_d is below 16.
      if (reach * reach > best_d) break;
    }
    for (int i = ci - r; i <= ci + r; ++i) {
      visit(i, cj - r);
      if (r > 0) visit(i, cj + r);
    }
    // The corners belong to the two rows above, so the columns leave them out.
    for (int j = cj - r + 1; j <= cj + r - 1; ++j) {
      visit(ci - r, j);
      visit(ci + r, j);
    }
  }
  return best;
}
