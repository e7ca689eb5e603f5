// Sweeps of the user-defined blank: the boundary along its chords, the
// interior towards the mean of its element neighbours.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver_udb.h"

namespace {

// The float literal is rounded to single precision before it is widened, so the tolerance is about
// 9.9999997E-6.
const double kBoundaryTolerance = static_cast<double>(1.0E-5f);
enum { kBoundarySweeps = 5000, kInteriorSweeps = 1000 };

bool BothFixed(const SolverArray<int> &flags, int n) { return flags(1, n) == 1 && flags(2, n) == 1; }

}  // namespace

// Moves each free boundary node onto the chord between its two neighbours, in place, so later
// nodes in a sweep see the new positions. Fixed nodes act as anchors. Reaching the sweep cap is
// not reported.
void rearrange_mesh_in_1d_space(solver_run *run) {
  solver_user_defined_blank &u = run->user_defined_blank;
  const int count = run->commons.number_of_boundary_nodes;
  SolverArray<double> &x = u.nodes_on_new_blank;
  for (int sweep = 1; sweep <= kBoundarySweeps; ++sweep) {
    bool converged = true;
    for (int i = 1; i <= count; ++i) {
      const solver_udb_boundary_node &r = u.boundary_node_list_for_udb(i);
      const int n = r.node;
      if (n == 0 || r.previous == 0 || r.next == 0 || BothFixed(u.udb_fixed_node_flag, n)) continue;
      const double total = r.length_to_previous + r.length_to_next;
      if (total == 0.0) continue;  // no ratio to keep: the node stays
      // The lengths are those of the starting blank and are not updated, so the original spacing
      // ratio is kept. With lengths 1 and 3, t is 0.25, and neighbours at 0 and 8 put the node at
      // 2.
      const double t = r.length_to_previous / total;
      double moved = 0.0;
      for (int d = 1; d <= 2; ++d) {
        if (u.udb_fixed_node_flag(d, n) == 1) continue;
        const double v = x(d, r.previous) + (x(d, r.next) - x(d, r.previous)) * t;
        moved += (v - x(d, n)) * (v - x(d, n));
        x(d, n) = v;
      }
      if (std::sqrt(moved) >= kBoundaryTolerance) converged = false;
    }
    if (converged) break;
  }
  // Nodes with two or more physical edges are fixed only now; fixed earlier, the sweeps above
  // would have skipped them. The interior sweeps then leave them in place.
  for (int i = 1; i <= count; ++i) {
    const int n = u.boundary_node_list_for_udb(i).node;
    if (n == 0) continue;
    const int f = u.physical_boundary_node_flag(n);
    if (f != 0 && f != 1) u.udb_fixed_node_flag(1, n) = u.udb_fixed_node_flag(2, n) = 1;
  }
}

// Collects the shifts of a whole sweep before applying them, so the result does not hang on node
// numbering as an in-place update would.
void rearrange_mesh_in_2d_space(solver_run *run) {
  solver_user_defined_blank &u = run->user_defined_blank;
  const solver_geometry_data &g = run->geometry_data;
  const int npoin = run->commons.npoin, nelem = run->commons.nelem;
  SolverArray<double> &x = u.nodes_on_new_blank;
  const SolverArray<int> &fix = u.cur_udb_fixed_node_flag;
  std::vector<double> shift(2 * static_cast<size_t>(npoin) + 2), weight(static_cast<size_t>(npoin) + 1);
  double smallest = 0.0, largest = 0.0;
  for (int sweep = 1; sweep <= kInteriorSweeps; ++sweep) {
    std::fill(shift.begin(), shift.end(), 0.0);
    std::fill(weight.begin(), weight.end(), 0.0);
    for (int e = 1; e <= nelem; ++e) {
      if (u.minimum_part_element_flag(e) == 0) continue;
      const int nn = g.number_of_nodes(e);
      for (int k = 1; k <= nn; ++k) {
        const int n = std::abs(g.lnods(k, e));
        if (BothFixed(fix, n)) continue;
        const int p = std::abs(g.lnods(k == 1 ? nn : k - 1, e)), q = std::abs(g.lnods(k == nn ? 1 : k + 1, e));
        const double a[2] = {x(1, q) - x(1, n), x(2, q) - x(2, n)}, b[2] = {x(1, p) - x(1, n), x(2, p) - x(2, n)};
        const double la = std::hypot(a[0], a[1]), lb = std::hypot(b[0], b[1]);
        if (sweep == 1) {
          smallest = std::min(la, lb);
          largest = std::max(la, lb);
        } else {
          smallest = std::min({smallest, la, lb});
          largest = std::max({largest, la, lb});
        }
        if (la + lb == 0.0) continue;
        // Each edge is weighted by the other's length, so the longer one does not dominate. Edges
        // (4,0) and (0,2) give (2x4, 4x2)/6, about (1.33, 1.33); the weight of 2 then halves this
        // for a node with one element.
        for (int d = 1; d <= 2; ++d)
          if (fix(d, n) == 0) shift[2 * n + d - 1] += (lb * a[d - 1] + la * b[d - 1]) / (la + lb);
        weight[n] += 2.0;
      }
    }
    // The limit is one percent of the mean of the two lengths: 2 and 10 give 0.06. Shifts below it
    // are still applied.
    const double limit = 0.01 * 0.5 * (smallest + largest);
    bool moved = false;
    for (int n = 1; n <= npoin; ++n) {
      if (weight[n] == 0.0) continue;
      for (int d = 1; d <= 2; ++d) {
        if (fix(d, n) != 0) continue;
        const double s = shift[2 * n + d - 1] / weight[n];
        if (std::fabs(s) > limit) moved = true;
        x(d, n) += s;
      }
    }
    if (!moved) break;
  }
}
