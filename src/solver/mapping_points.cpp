// Point location in plan view: natural coordinates in one element, the
// first element of a mesh holding a point, and the interpolation there.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solver_element.h"
#include "solver_mapping.h"
#include "solver_ops.h"

namespace {

constexpr double kInside = static_cast<double>(1.001f);
constexpr double kSmall = 1.0e-6;
// The solver files carry coordinates to six decimals: a point that far from
// an element's side may lie on it.
constexpr double kRounding = 1.0e-6;

struct Corner {
  double x, y;
};

void Triangle(const double P[3], const Corner c[4], double *r, double *s, int *found, int *status) {
  const double det = (c[2].y - c[0].y) * (c[1].x - c[0].x) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
  if (std::fabs(det) < kSmall) {
    *status = SOLVER_MAPPING_DISTORTED;
    return;
  }
  const double px = P[0] - c[0].x, py = P[1] - c[0].y;
  *r = (px * (c[2].y - c[0].y) - py * (c[2].x - c[0].x)) / det;
  const bool by_x = std::fabs(c[2].y - c[0].y) < std::fabs(c[2].x - c[0].x);
  const double den = by_x ? c[2].x - c[0].x : c[2].y - c[0].y;
  if (den == 0) {
    *status = SOLVER_MAPPING_DISTORTED;
    return;
  }
  *s = by_x ? (px - *r * (c[1].x - c[0].x)) / den : (py - *r * (c[1].y - c[0].y)) / den;
  *found = *r >= 0 && *s >= 0 && *r + *s <= kInside;
}

struct Bilinear {
  double ax, bx, cx, dx, ay, by, cy, dy, X, Y;
  // v for a given u; false when its denominator is too small.
  bool V(double u, double *v) const {
    const double p = u * dx + bx, q = u * dy + by;
    const bool by_x = std::fabs(q) <= std::fabs(p);
    const double den = by_x ? p : q;
    if (std::fabs(den) < kSmall) return false;
    *v = by_x ? (X - u * cx) / p : (Y - u * cy) / q;
    return true;
  }
};

bool Within(double u, double v) { return std::fabs(u) <= kInside && std::fabs(v) <= kInside; }

// The triangle's test takes nothing across its sides 1-2 and 1-3, so a
// point on a side two triangles share, or on a corner, can round outside
// both: within the rounding of those sides, corners included, it is in.
bool NearTriangle(const Corner c[4], double r, double s) {
  const double det = std::fabs((c[2].y - c[0].y) * (c[1].x - c[0].x) - (c[1].y - c[0].y) * (c[2].x - c[0].x));
  const double side12 = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
  const double side13 = std::hypot(c[2].x - c[0].x, c[2].y - c[0].y);
  // r (s) times det is the point's distance from side 1-3 (1-2) times its length.
  return r * det >= -kRounding * side13 && s * det >= -kRounding * side12 && r + s <= kInside;
}

void Quadrilateral(const double P[3], const Corner c[4], double *r, double *s, int *found, int *status) {
  // Signed plan area of the corners (triangles 1-2-3 and 1-3-4).
  const double area = 0.5 * ((c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y) +
                             (c[2].x - c[0].x) * (c[3].y - c[0].y) - (c[3].x - c[0].x) * (c[2].y - c[0].y));
  if (std::fabs(area) < kSmall) {
    *status = SOLVER_MAPPING_DISTORTED;
    return;
  }
  Bilinear m{};
  m.ax = c[0].x + c[1].x + c[2].x + c[3].x;
  m.bx = -c[0].x - c[1].x + c[2].x + c[3].x;
  m.cx = -c[0].x + c[1].x + c[2].x - c[3].x;
  m.dx = c[0].x - c[1].x + c[2].x - c[3].x;
  m.ay = c[0].y + c[1].y + c[2].y + c[3].y;
  m.by = -c[0].y - c[1].y + c[2].y + c[3].y;
  m.cy = -c[0].y + c[1].y + c[2].y - c[3].y;
  m.dy = c[0].y - c[1].y + c[2].y - c[3].y;
  m.X = 4 * P[0] - m.ax;
  m.Y = 4 * P[1] - m.ay;
  const double A = m.dy * m.cx - m.dx * m.cy;
  const double B = m.dx * m.Y - m.cy * m.bx + m.by * m.cx - m.X * m.dy;
  const double C = m.bx * m.Y - m.X * m.by;
  if (std::fabs(A) < kSmall) {
    // A zero B or v denominator depends on the point: it is not in here.
    if (B == 0) return;
    const double u = -C / B;
    double v = 0;
    if (!m.V(u, &v)) return;
    *r = u;
    *s = v;
    *found = Within(u, v);
    return;
  }
  const double disc = B * B - 4 * A * C;
  if (disc < 0) return;
  const double root = std::sqrt(disc);
  const double u[2] = {(-B + root) / (2 * A), (-B - root) / (2 * A)};
  double v[2] = {0, 0};
  bool ok[2];
  for (int k = 0; k < 2; ++k) ok[k] = m.V(u[k], &v[k]);
  for (int k = 0; k < 2; ++k)
    if (ok[k] && Within(u[k], v[k])) {
      *r = u[k];
      *s = v[k];
      *found = 1;
      return;
    }
  const int k = std::fabs(u[0]) < std::fabs(u[1]) ? 0 : 1;
  *r = u[k];
  *s = v[k];
}

int LinearCount(int type) { return type == 4 ? 4 : (type == 5 ? 3 : ntype_to_nodes_number(type)); }

bool KnownType(int type) { return type == 1 || type == 2 || type == 4 || type == 5; }

// Corner node numbers of element e (positions 1..nlin of the corner
// element); false when an entry lies outside the mesh.
bool CornerNodes(const solver_mesh_view &m, int e, int nodes[4], int *nlin) {
  const int type = (*m.types)(e);
  if (!KnownType(type)) return false;
  const int nn = ntype_to_nodes_number(type);
  *nlin = LinearCount(type);
  for (int k = 1; k <= *nlin; ++k) {
    const int entry = nn > *nlin ? 2 * k - 1 : k;
    const int node = std::abs((*m.connectivity)(entry, e));
    if (node < 1 || node > m.n) return false;
    nodes[k - 1] = node;
  }
  return true;
}

// Natural coordinates of the point in element e of the mesh.
void ElementCoordinates(const solver_mesh_view &m, int e, const int nodes[4], int nlin, const double P[3],
                        double *r, double *s, int *found, int *status) {
  const int nn = ntype_to_nodes_number((*m.types)(e));
  double coords[27] = {0};
  for (int k = 1; k <= nlin; ++k) {
    const int pos = nn > nlin ? 2 * k - 1 : k;
    for (int d = 1; d <= 3; ++d) coords[at2(9, pos, d)] = (*m.search)(d, nodes[k - 1]);
  }
  get_natural_coordinates(P, nn, coords, nlin, r, s, found, status);
}

// Whether a triangle that does not hold the point holds it within rounding.
bool NearElement(const solver_mesh_view &m, const int nodes[4], int nlin, double r, double s) {
  if (nlin != 3) return false;
  Corner c[4] = {};
  for (int k = 0; k < 3; ++k) c[k] = {(*m.search)(1, nodes[k]), (*m.search)(2, nodes[k])};
  return NearTriangle(c, r, s);
}

void Interpolate(const solver_mesh_view &m, const int nodes[4], int nlin, double r, double s, double out[3]) {
  double shape[9] = {0}, deriv[18];
  eform(deriv, s, r, nlin, shape);
  for (int d = 0; d < 3; ++d) out[d] = 0;
  for (int k = 0; k < nlin; ++k)
    for (int d = 1; d <= 3; ++d) out[d - 1] += shape[k] * (*m.target)(d, nodes[k]);
}

void Distorted(solver_run *run, int label) {
  chan_write_free(run, SOLVER_SUMMARY, {"ERROR:Failure detected in mapping routines"});
  chan_write_free(run, SOLVER_SUMMARY, {"Elem", label, " is probably distorted"});
}

}  // namespace

void get_natural_coordinates(const double point[3], int nn, const double *coords, int nlin, double *r,
                             double *s, int *found, int *status) {
  *r = *s = 0;
  *found = 0;
  Corner c[4] = {};
  const int corners = nlin < 4 ? nlin : 4;
  for (int k = 1; k <= corners; ++k) {
    const int pos = nn > nlin ? 2 * k - 1 : k;
    c[k - 1] = {coords[at2(9, pos, 1)], coords[at2(9, pos, 2)]};
  }
  if (nlin == 3)
    Triangle(point, c, r, s, found, status);
  else if (nlin == 4)
    Quadrilateral(point, c, r, s, found, status);
}

namespace {

// Where a point lies in an element that holds it.
struct Holder {
  int element = 0;
  int nodes[4] = {0, 0, 0, 0}, nlin = 0;
  double r = 0, s = 0;
};

// Whether element e holds the point: by its own test, or with near only
// within rounding of a triangle's side. *status as the test leaves it.
bool Holds(const solver_mesh_view &mesh, int e, const double point[3], bool near, Holder *h, int *status) {
  if (!CornerNodes(mesh, e, h->nodes, &h->nlin)) return false;
  int in = 0;
  ElementCoordinates(mesh, e, h->nodes, h->nlin, point, &h->r, &h->s, &in, status);
  if (*status || !(near ? NearElement(mesh, h->nodes, h->nlin, h->r, h->s) : in)) return false;
  h->element = e;
  return true;
}

}  // namespace

void point_mapping(solver_run *run, const double point[3], const solver_mesh_view &mesh, double result[3],
                   int *found, int *status) {
  for (int d = 0; d < 3; ++d) result[d] = 0;
  *found = 0;
  // An element without plan area (a binder's face turning straight down)
  // holds no point: it is passed over, and named only when no other
  // element holds the point either. Within rounding of a triangle counts
  // only where no element holds the point itself.
  int degenerate = 0;
  Holder h;
  for (bool near : {false, true})
    for (int e = 1; e <= mesh.ne && !h.element; ++e) {
      int flat = 0;
      if (Holds(mesh, e, point, near, &h, &flat)) break;
      if (flat == SOLVER_MAPPING_DISTORTED && !degenerate) degenerate = e;
    }
  if (h.element) {
    Interpolate(mesh, h.nodes, h.nlin, h.r, h.s, result);
    *found = 1;
    return;
  }
  if (degenerate) {
    *status = SOLVER_MAPPING_DISTORTED;
    Distorted(run, (*mesh.labels)(degenerate));
  }
}

namespace {

// Grid cells of the index: about one element per cell, at most 4 ne cells.
void GridShape(solver_mesh_index *ix, double xmin, double ymin, double xmax, double ymax, int count) {
  const double w = std::max(xmax - xmin, 1e-12), h = std::max(ymax - ymin, 1e-12);
  const double n = std::max(1, count);
  ix->cell = std::max(std::sqrt(w * h / n), std::max(w, h) / 2048);
  ix->nx = std::min(2048, static_cast<int>(w / ix->cell) + 1);
  ix->ny = std::min(2048, static_cast<int>(h / ix->cell) + 1);
  ix->x0 = xmin;
  ix->y0 = ymin;
}

int CellOf(double v, double v0, double cell, int n) {
  const double c = std::floor((v - v0) / cell);
  return c < 0 ? 0 : (c >= n ? n - 1 : static_cast<int>(c));
}

}  // namespace

void solver_mesh_index_build(solver_mesh_index *ix, const solver_mesh_view &mesh) {
  ix->mesh = mesh;
  ix->first_degenerate = mesh.ne + 1;
  ix->box.assign(4 * static_cast<std::size_t>(mesh.ne + 1), 0.0);
  std::vector<int> kept;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  for (int e = 1; e <= mesh.ne; ++e) {
    int nodes[4], nlin = 0;
    if (!CornerNodes(mesh, e, nodes, &nlin)) continue;
    double r = 0, s = 0, b[4];
    int in = 0, status = 0;
    const double P[3] = {(*mesh.search)(1, nodes[0]), (*mesh.search)(2, nodes[0]), 0};
    // Degeneracy is the element's alone: any point finds it.
    ElementCoordinates(mesh, e, nodes, nlin, P, &r, &s, &in, &status);
    if (status) {
      ix->first_degenerate = std::min(ix->first_degenerate, e);
      continue;
    }
    b[0] = b[2] = P[0];
    b[1] = b[3] = P[1];
    for (int k = 1; k < nlin; ++k) {
      const double x = (*mesh.search)(1, nodes[k]), y = (*mesh.search)(2, nodes[k]);
      b[0] = std::min(b[0], x), b[2] = std::max(b[2], x);
      b[1] = std::min(b[1], y), b[3] = std::max(b[3], y);
    }
    // Points up to 1.001 in natural coordinates are accepted: widen by 1 %,
    // and by the rounding that a triangle allows across its sides.
    const double pad = 0.01 * std::max(b[2] - b[0], b[3] - b[1]) + kRounding;
    b[0] -= pad, b[1] -= pad, b[2] += pad, b[3] += pad;
    for (int q = 0; q < 4; ++q) ix->box[4 * static_cast<std::size_t>(e) + q] = b[q];
    if (kept.empty()) xmin = b[0], ymin = b[1], xmax = b[2], ymax = b[3];
    xmin = std::min(xmin, b[0]), ymin = std::min(ymin, b[1]);
    xmax = std::max(xmax, b[2]), ymax = std::max(ymax, b[3]);
    kept.push_back(e);
  }
  GridShape(ix, xmin, ymin, xmax, ymax, static_cast<int>(kept.size()));
  const std::size_t cells = static_cast<std::size_t>(ix->nx) * static_cast<std::size_t>(ix->ny);
  ix->start.assign(cells + 1, 0);
  auto each = [&](auto &&f) {
    for (int e : kept) {
      const double *b = &ix->box[4 * static_cast<std::size_t>(e)];
      const int i0 = CellOf(b[0], ix->x0, ix->cell, ix->nx), i1 = CellOf(b[2], ix->x0, ix->cell, ix->nx);
      const int j0 = CellOf(b[1], ix->y0, ix->cell, ix->ny), j1 = CellOf(b[3], ix->y0, ix->cell, ix->ny);
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) f(static_cast<std::size_t>(j) * static_cast<std::size_t>(ix->nx) + static_cast<std::size_t>(i), e);
    }
  };
  each([&](std::size_t c, int) { ix->start[c + 1] += 1; });
  for (std::size_t c = 1; c <= cells; ++c) ix->start[c] += ix->start[c - 1];
  ix->list.assign(static_cast<std::size_t>(ix->start[cells]), 0);
  std::vector<int> fill(ix->start.begin(), ix->start.end() - 1);
  each([&](std::size_t c, int e) { ix->list[static_cast<std::size_t>(fill[c]++)] = e; });
}

void point_mapping_indexed(solver_run *run, const double point[3], const solver_mesh_index &ix,
                           double result[3], int *found, int *status) {
  for (int d = 0; d < 3; ++d) result[d] = 0;
  *found = 0;
  const solver_mesh_view &mesh = ix.mesh;
  const double px = point[0], py = point[1];
  const bool on_grid = px >= ix.x0 && py >= ix.y0 && px <= ix.x0 + ix.nx * ix.cell && py <= ix.y0 + ix.ny * ix.cell;
  if (on_grid && !ix.list.empty()) {
    const std::size_t c = static_cast<std::size_t>(CellOf(py, ix.y0, ix.cell, ix.ny)) * static_cast<std::size_t>(ix.nx) +
                          static_cast<std::size_t>(CellOf(px, ix.x0, ix.cell, ix.nx));
    Holder h;
    for (bool near : {false, true})
      for (int i = ix.start[c]; i < ix.start[c + 1] && !h.element; ++i) {
        const int e = ix.list[static_cast<std::size_t>(i)];
        const double *b = &ix.box[4 * static_cast<std::size_t>(e)];
        if (px < b[0] || px > b[2] || py < b[1] || py > b[3]) continue;
        Holds(mesh, e, point, near, &h, status);
      }
    if (h.element) {
      Interpolate(mesh, h.nodes, h.nlin, h.r, h.s, result);
      *found = 1;
      return;
    }
  }
  // Held by no element: the search in order names the first degenerate one.
  if (ix.first_degenerate <= mesh.ne) {
    *status = SOLVER_MAPPING_DISTORTED;
    Distorted(run, (*mesh.labels)(ix.first_degenerate));
  }
}

solver_mesh_view solver_binder_view(const solver_run *run, const SolverArray<double> &target,
                                    const SolverArray<double> &search) {
  const solver_curved_binder &b = run->curved_binder;
  return {b.npoin_binder, b.nelem_binder, &target, &search, &b.eltyp_binder, &b.lnods_binder,
          &b.elem_label_binder};
}

namespace {

// Elements of each node of the part mesh, in element order.
struct NodeElements {
  std::vector<int> start, list;
  NodeElements(const solver_run *run) {
    const solver_geometry_data &g = run->geometry_data;
    const int np = run->commons.npoin, ne = run->commons.nelem;
    start.assign(static_cast<std::size_t>(np) + 2, 0);
    auto each = [&](auto &&f) {
      for (int e = 1; e <= ne; ++e) {
        const int type = g.ntype(e);
        if (!KnownType(type)) continue;
        for (int k = 1; k <= ntype_to_nodes_number(type); ++k) {
          const int n = std::abs(g.lnods(k, e));
          if (n >= 1 && n <= np) f(n, e);
        }
      }
    };
    each([&](int n, int) { start[static_cast<std::size_t>(n) + 1] += 1; });
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    list.resize(static_cast<std::size_t>(start.back()));
    std::vector<int> fill(start.begin(), start.end() - 1);
    each([&](int n, int e) { list[static_cast<std::size_t>(fill[static_cast<std::size_t>(n)]++)] = e; });
  }
};

void MappingFailed(solver_run *run) {
  chan_write_free(run, SOLVER_SUMMARY, {"ERROR: point_mapping failed in mapping_to_part"});
  chan_write_free(run, SOLVER_SUMMARY, {"       UDB might be outside the predicted blank"});
}

// Places the point by the shape functions of an element around the nearest
// current blank node, outside that element; false on a degenerate element.
bool Extrapolate(solver_run *run, const solver_mesh_view &m, const NodeElements &ne, const solver_node_grid &grid,
                 const double P[3], double out[3], int *status) {
  const int near = solver_nearest_node(grid, P);
  if (near == 0) return true;
  for (int i = ne.start[static_cast<std::size_t>(near)]; i < ne.start[static_cast<std::size_t>(near) + 1]; ++i) {
    const int e = ne.list[static_cast<std::size_t>(i)];
    int nodes[4], nlin = 0;
    if (!CornerNodes(m, e, nodes, &nlin)) continue;
    double r = 0, s = 0;
    int in = 0;
    ElementCoordinates(m, e, nodes, nlin, P, &r, &s, &in, status);
    if (*status) {
      Distorted(run, (*m.labels)(e));
      return false;
    }
    if (r == 0 && s == 0) continue;
    Interpolate(m, nodes, nlin, r, s, out);
    return true;
  }
  return true;
}

}  // namespace

void mapping_to_part(solver_run *run, int *status) {
  solver_finite_elements &f = run->finite_elements;
  solver_user_defined_blank &u = run->user_defined_blank;
  const solver_geometry_data &g = run->geometry_data;
  const solver_mesh_view mesh{run->commons.npoin, run->commons.nelem, &f.nodal_coordinates, &f.nodes_on_blank,
                              &g.ntype, &g.lnods, &g.element_label};
  NodeElements around(run);
  solver_node_grid blank_nodes;
  solver_node_grid_build(&blank_nodes, f.nodes_on_blank, run->commons.npoin);
  solver_mesh_index index;
  solver_mesh_index_build(&index, mesh);
  for (int i = 1; i <= run->commons.npoin; ++i) {
    if (u.minimum_part_node_flag(i) == 1) continue;
    const double P[3] = {u.nodes_on_new_blank(1, i), u.nodes_on_new_blank(2, i), 0};
    double result[3];
    int found = 0;
    point_mapping_indexed(run, P, index, result, &found, status);
    if (*status) {
      MappingFailed(run);
      return;
    }
    if (!found) {
      double out[3] = {u.nodes_on_new_part(1, i), u.nodes_on_new_part(2, i), u.nodes_on_new_part(3, i)};
      if (!Extrapolate(run, mesh, around, blank_nodes, P, out, status)) {
        MappingFailed(run);
        return;
      }
      for (int d = 1; d <= 3; ++d) u.nodes_on_new_part(d, i) = out[d - 1];
      continue;
    }
    for (int d = 1; d <= 3; ++d) u.nodes_on_new_part(d, i) = result[d - 1];
  }
}
