// Boundary nodes and free edges of the part, and the in-plane normals of the
// free edges on the flat blank.
#include <cmath>
#include <vector>

#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_output.h"
#include "solver_stiffness.h"

namespace {

// Only reports the code. The caller has already stored it in its status and returns straight after
// this call.
void MemoryFailure(solver_run *run, int code) {
  chan_write_line(run, SOLVER_SUMMARY, "");
  chan_write_free(run, SOLVER_SUMMARY, {"error in memory allocation"});
  chan_write_free(run, SOLVER_SUMMARY, {"error =", code});
  chan_write_line(run, SOLVER_SUMMARY, "");
}

// Distance in perimeter positions between the two ends of an edge: 1 for an edge with two points,
// 2 for one with three, where the middle point is passed over.
int EdgeStep(int type) { return points_on_edge(type) - 1; }

// Calls visit(e, k, k2) for every free side k of every element that starts
// a free edge; k2 is the position of its far end.
template <class Visit>
void ForEachFreeEdge(const solver_run *run, int nelem, Visit visit) {
  for (int e = 1; e <= nelem; ++e) {
    const int T = run->geometry_data.ntype(e);
    const int P = solver_perimeter(T);
    if (P == 0) continue;
    const int step = EdgeStep(T);
    // The far end of the last side wraps to position 1. With P = 8 and step 2, k takes 1, 3, 5 and
    // 7, and for k = 7 the sum 9 exceeds 8, so k2 is 1.
    for (int k = 1; k <= P; k += step)
      if (run->curvature.iside(e, k) == 0) visit(e, k, k + step > P ? 1 : k + step);
  }
}

// Largest edge index of a node's list other than self.
struct Last2 {
  // Edge indices start at 1, so 0 means no edge. Two values are enough because Other has to leave
  // out at most one index: after Add(3) and Add(7), Other(7) gives 3 and Other(3) gives 7.
  int first = 0, second = 0;
  void Add(int i) {
    if (i > first) {
      second = first;
      first = i;
    } else if (i > second) {
      second = i;
    }
  }
  int Other(int self) const { return first != self ? first : second; }
};

void LinkEnds(solver_run *run) {
  SolverArray<solver_free_edge> &fe = run->autobc.free_edge;
  const int n = run->commons.number_of_free_edges, np = run->commons.npoin;
  // One pass files each edge under its start node and its end node, which avoids comparing every
  // pair of edges. Slot 0 is unused because node numbers start at 1.
  std::vector<Last2> by_first(static_cast<std::size_t>(np) + 1), by_second(by_first.size());
  for (int i = 1; i <= n; ++i) {
    by_first[fe(i).node1].Add(i);
    by_second[fe(i).node2].Add(i);
  }
  // The pairwise rule leaves the largest match of the other end.
  for (int i = 1; i <= n; ++i) {
    // The neighbour at end 1 is an edge that ends where this one starts, and at end 2 one that
    // starts where this one ends. An end with no such edge gets 0.
    fe(i).neighbour1 = by_second[fe(i).node1].Other(i);
    fe(i).neighbour2 = by_first[fe(i).node2].Other(i);
  }
}

}  // namespace

void find_boundary_nodes(solver_run *run, int *status, int nelem) {
  solver_commons &c = run->commons;
  const solver_geometry_data &g = run->geometry_data;
  *status = solver_create(run, SOLVER_BOUNDARY_FLAGS, c.flag_on_boundary_node, {c.npoin});
  if (*status) return MemoryFailure(run, *status);
  // The count stays 0 until the edge array exists, so a failed allocation does not leave a count
  // without edges behind it.
  c.number_of_free_edges = 0;
  for (int e = 1; e <= nelem; ++e)
    for (int k = 1; k <= solver_perimeter(g.ntype(e)); ++k)
      if (run->curvature.iside(e, k) == 0) c.flag_on_boundary_node(std::abs(g.lnods(k, e))) = 1;
  int count = 0;
  // The first pass only counts, so the array can be created at its exact size. The second pass
  // must visit the same edges in the same order, which sharing ForEachFreeEdge ensures.
  ForEachFreeEdge(run, nelem, [&](int, int, int) { ++count; });
  *status = solver_create(run, SOLVER_FREE_EDGES, run->autobc.free_edge, {count});
  if (*status) return MemoryFailure(run, *status);
  c.number_of_free_edges = count;
  int i = 0;
  ForEachFreeEdge(run, nelem, [&](int e, int k, int k2) {
    solver_free_edge &r = run->autobc.free_edge(++i);
    const int T = g.ntype(e);
    r = solver_free_edge{};
    r.element = e;
    // Connectivity entries may be negative, so the magnitude is the node number.
    r.node1 = std::abs(g.lnods(k, e));
    r.node2 = std::abs(g.lnods(k2, e));
    r.local1 = k;
    r.local2 = k2;
    for (int q = 1; q <= 2; ++q) {
      r.natural1[q - 1] = shape_function(q, k, T);
      r.natural2[q - 1] = shape_function(q, k2, T);
    }
    nearest_int_point(run, e, r.natural1, r.natural2, r.nearest_point);
  });
  LinkEnds(run);
  int b = 0;
  for (int n = 1; n <= c.npoin; ++n) b += c.flag_on_boundary_node(n) != 0;
  c.number_of_boundary_nodes = b;
  *status = solver_create(run, SOLVER_BOUNDARY_LIST, c.boundary_nodes_list, {b});
  if (*status) return MemoryFailure(run, *status);
  b = 0;
  for (int n = 1; n <= c.npoin; ++n) {
    if (c.flag_on_boundary_node(n) == 0) continue;
    c.boundary_nodes_list(++b) = n;
    // The flag changes meaning here, from a plain 1 to the node's position in boundary_nodes_list.
    // If nodes 2, 5 and 9 are flagged, the list is 2, 5, 9 and their flags become 1, 2, 3;
    // interior nodes stay 0. The edge stresses use this value to find a node's force.
    c.flag_on_boundary_node(n) = b;
  }
}

void normals_to_edge(solver_run *run, solver_free_edge *edge) {
  solver_commons &c = run->commons;
  const solver_geometry_data &g = run->geometry_data;
  const solver_finite_elements &f = run->finite_elements;
  const int e = edge->element, T = g.ntype(e), nnode = g.number_of_nodes(e);
  // Clearing first means that a row whose tangent has no length, or that has no Gauss point, reads
  // as (0, 0) and not as an old normal.
  for (auto &n : edge->normal) n[0] = n[1] = 0;
  double d[2] = {edge->natural2[0] - edge->natural1[0], edge->natural2[1] - edge->natural1[1]};
  const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  d[0] = dl > 0 ? d[0] / dl : 0;
  d[1] = dl > 0 ? d[1] / dl : 0;
  c.itype = T;
  for (int l = 1; l <= ntype_to_gauss_along_line(T); ++l) {
    double P[2], deriv[18], shape[9];
    gauss_points_on_line(run, l, edge->natural1, edge->natural2, P);
    eform(deriv, P[1], P[0], nnode, shape);
    double J[2][2] = {{0, 0}, {0, 0}};
    for (int k = 1; k <= nnode; ++k) {
      const int node = std::abs(g.lnods(k, e));
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) J[i][j] += deriv[at2(2, i + 1, k)] * f.nodes_on_blank(j + 1, node);
    }
    // The unit direction d along the edge in natural coordinates is carried by the Jacobian into
    // the tangent on the blank. Row i of J holds the derivatives of x and y along natural
    // direction i.
    const double t[2] = {J[0][0] * d[0] + J[1][0] * d[1], J[0][1] * d[0] + J[1][1] * d[1]};
    const double tl = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    // The normal is the tangent turned clockwise by a right angle. For J = {{2, 0}, {0, 1}} and d
    // = (1, 0), the tangent is (2, 0) and the normal (0, -1), which points outward when the
    // element's nodes run counterclockwise.
    if (tl > 0) {
      edge->normal[l - 1][0] = t[1] / tl;
      edge->normal[l - 1][1] = -t[0] / tl;
    }
  }
}

void normals_to_blank_edge(solver_run *run) {
  for (int i = 1; i <= run->commons.number_of_free_edges; ++i)
    normals_to_edge(run, &run->autobc.free_edge(i));
}
