// One rearrangement of the user-defined blank after a step's solution.
#include <cmath>
#include <vector>

#include "solver_mapping.h"
#include "solver_ops.h"
#include "solver_udb.h"

namespace {

// Edges shorter than kCoincident have no usable direction. kCornerAngle is in radians, 171
// degrees. kFar is the starting distance of the node search, so a node at that distance or beyond
// is not matched.
const double kCoincident = static_cast<double>(0.001f);
const double kCornerAngle = 2.9845128400135934;
const double kFar = 1.0E7;

void Free(solver_run *run, std::initializer_list<solver_out> values) {
  chan_write_free(run, SOLVER_SUMMARY, values);
}

// Stops at the first allocation that fails. Later steps test and increment several of these arrays
// without setting them first, so they rely on entries that start at zero.
bool Create(solver_run *run) {
  solver_user_defined_blank &u = run->user_defined_blank;
  const int np = run->commons.npoin, nb = run->commons.number_of_boundary_nodes;
  const int no = u.number_of_udb_boundary_points;
  const int code = SOLVER_UDB_MEMORY;
  int rc = solver_create(run, code, u.nodes_on_new_blank, {3, np});
  if (!rc) rc = solver_create(run, code, u.nodes_on_new_part, {3, np});
  if (!rc) rc = solver_create(run, code, u.minimum_part_node_flag, {np});
  if (!rc) rc = solver_create(run, code, u.udb_fixed_node_flag, {2, np});
  if (!rc) rc = solver_create(run, code, u.cur_udb_fixed_node_flag, {2, np});
  if (!rc) rc = solver_create(run, code, u.physical_boundary_node_flag, {np});
  if (!rc) rc = solver_create(run, code, u.boundary_node_list_for_udb, {nb});
  if (!rc) rc = solver_create(run, code, u.corner_nodes_flag, {nb});
  if (!rc) rc = solver_create(run, code, u.udb_corner_points_flag, {no});
  if (!rc) rc = solver_create(run, code, u.udb_closest_nodes, {no});
  if (!rc) rc = solver_create(run, code, u.repeated_closest_node, {no});
  return rc == 0;
}

// Angle rule of a corner; false for coincident points.
bool Corner(double ux, double uy, double wx, double wy, int *corner) {
  const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
  if (lu < kCoincident || lw < kCoincident) return false;
  // Rounding can push the cosine just past 1 or -1, where acos gives NaN, hence the clamp. Edges
  // (1,0) and (0,1) meet at 90 degrees and make a corner; (1,0) and (-1,0) make 180 degrees and do
  // not.
  const double c = std::max(-1.0, std::min(1.0, (ux * wx + uy * wy) / (lu * lw)));
  *corner = std::acos(c) <= kCornerAngle ? 1 : 0;
  return true;
}

void Copy(SolverArray<double> &to, const SolverArray<double> &from, int n) {
  for (int d = 1; d <= 3; ++d) to(d, n) = from(d, n);
}

// Steps 3 to 6: starting blank, restraints, minimum part, boundary records.
void Working(solver_run *run) {
  solver_user_defined_blank &u = run->user_defined_blank;
  solver_finite_elements &f = run->finite_elements;
  const solver_geometry_data &g = run->geometry_data;
  const solver_commons &c = run->commons;
  for (int n = 1; n <= c.npoin; ++n) {
    Copy(u.nodes_on_new_blank, f.nodes_on_blank, n);
    Copy(u.nodes_on_new_part, f.nodal_coordinates, n);
  }
  std::vector<char> fixed(static_cast<size_t>(c.npoin) + 1, 0);
  // Restraints are stored in pairs, so node 3 has entries 5 and 6 of iffix. A node listed here
  // counts as fixed for the edge test below, whichever directions it restrains.
  for (int i = 1; i <= c.nvfix; ++i) {
    const int n = g.nofix(i);
    if (n < 1 || n > c.npoin) continue;
    fixed[n] = 1;
    for (int d = 1; d <= 2; ++d) u.udb_fixed_node_flag(d, n) = g.iffix(2 * (n - 1) + d);
  }
  // Runs after the restraints and overrides them. Nodes shared with an element that may be
  // remeshed are fixed as well, which holds the border between the two areas still.
  for (int e = 1; e <= c.nelem; ++e) {
    if (u.minimum_part_element_flag(e) == 1) continue;
    for (int k = 1; k <= g.number_of_nodes(e); ++k) {
      const int n = std::abs(g.lnods(k, e));
      u.udb_fixed_node_flag(1, n) = u.udb_fixed_node_flag(2, n) = 1;
      u.minimum_part_node_flag(n) = 1;
    }
  }
  // Turns the boundary list around, from node number to record number, so each edge finds its
  // records without a search. Zero means the node has no record.
  std::vector<int> record_of(static_cast<size_t>(c.npoin) + 1, 0);
  for (int i = 1; i <= c.number_of_boundary_nodes; ++i) {
    const int n = c.boundary_nodes_list(i);
    if (n >= 1 && n <= c.npoin) record_of[n] = i;
  }
  // Edges are directed: an edge from 7 to 9 sets the next node of 7 and the previous node of 9. A
  // record is complete only once both of its edges have been seen.
  for (int i = 1; i <= c.number_of_free_edges; ++i) {
    const int a = run->autobc.free_edge(i).node1, b = run->autobc.free_edge(i).node2;
    if (a < 1 || a > c.npoin || b < 1 || b > c.npoin) continue;
    // Measured before Snap moves any node, because the boundary sweeps need the spacing of the
    // starting blank.
    const double L = std::hypot(u.nodes_on_new_blank(1, b) - u.nodes_on_new_blank(1, a),
                                u.nodes_on_new_blank(2, b) - u.nodes_on_new_blank(2, a));
    if (record_of[a]) {
      solver_udb_boundary_node &r = u.boundary_node_list_for_udb(record_of[a]);
      r.node = a;
      r.next = b;
      r.length_to_next = L;
    }
    if (record_of[b]) {
      solver_udb_boundary_node &r = u.boundary_node_list_for_udb(record_of[b]);
      r.node = b;
      r.previous = a;
      r.length_to_previous = L;
    }
    // An edge with both ends restrained is not part of the physical boundary. The flag counts
    // physical edges: usually 2 along the boundary, 1 where it meets a restrained edge, and 0
    // elsewhere.
    if (!(fixed[a] && fixed[b])) {
      u.physical_boundary_node_flag(a) += 1;
      u.physical_boundary_node_flag(b) += 1;
    }
  }
}

bool OutlineCorners(solver_run *run, int *status) {
  solver_user_defined_blank &u = run->user_defined_blank;
  const int no = u.number_of_udb_boundary_points;
  const SolverArray<double> &p = u.udb_boundary;
  for (int i = 1; i <= no; ++i) {
    // The outline is a closed ring: with five points, point 1 has neighbours 5 and 2.
    const int a = i == 1 ? no : i - 1, b = i == no ? 1 : i + 1;
    int corner = 0;
    if (!Corner(p(1, b) - p(1, i), p(2, b) - p(2, i), p(1, a) - p(1, i), p(2, a) - p(2, i), &corner)) {
      Free(run, {"ERROR: Coinsident UDB points are detected"});
      Free(run, {"       Point", i, "coinside with point"});
      Free(run, {a, "     or ", b});
      *status = SOLVER_UDB_FAILURE;
      return false;
    }
    u.udb_corner_points_flag(i) = corner;
  }
  return true;
}

bool BoundaryCorners(solver_run *run, int *status) {
  solver_user_defined_blank &u = run->user_defined_blank;
  const SolverArray<double> &x = run->finite_elements.nodes_on_blank;
  // Without outline points nothing is matched to the boundary, so its corners are not needed.
  if (u.number_of_udb_boundary_points == 0) return true;
  for (int i = 1; i <= run->commons.number_of_boundary_nodes; ++i) {
    const solver_udb_boundary_node &r = u.boundary_node_list_for_udb(i);
    if (r.node == 0 || u.physical_boundary_node_flag(r.node) == 0 || r.previous == 0 || r.next == 0) continue;
    int corner = 0;
    if (!Corner(x(1, r.next) - x(1, r.node), x(2, r.next) - x(2, r.node), x(1, r.previous) - x(1, r.node),
                x(2, r.previous) - x(2, r.node), &corner)) {
      Free(run, {"ERROR: Coinsident boundary nodes are detected"});
      Free(run, {"       Use mesh repair to fix the problems"});
      *status = SOLVER_UDB_FAILURE;
      return false;
    }
    // Indexed by boundary record, not by node number; Nearest reads it the same way.
    u.corner_nodes_flag(i) = corner;
  }
  return true;
}

// Distance in plan view between outline point i and node n on the part.
double Distance(const solver_run *run, int i, int n) {
  // Matching uses the part's coordinates, whereas BoundaryCorners judges angles on the blank.
  const SolverArray<double> &p = run->user_defined_blank.udb_boundary;
  const SolverArray<double> &x = run->finite_elements.nodal_coordinates;
  return std::hypot(p(1, i) - x(1, n), p(2, i) - x(2, n));
}

// Nearest physical boundary node (corners only when asked) strictly nearer
// than *best; 0 when none.
int Nearest(const solver_run *run, int i, bool corners_only, double *best) {
  const solver_user_defined_blank &u = run->user_defined_blank;
  int found = 0;
  for (int k = 1; k <= run->commons.number_of_boundary_nodes; ++k) {
    const int n = u.boundary_node_list_for_udb(k).node;
    if (n == 0 || u.physical_boundary_node_flag(n) == 0) continue;
    if (corners_only && u.corner_nodes_flag(k) != 1) continue;
    const double d = Distance(run, i, n);
    // On a tie the earlier record wins. Since *best is carried over by the caller, a repeated
    // search returns a node only if it improves on the last one.
    if (d < *best) {
      *best = d;
      found = n;
    }
  }
  return found;
}

void Assign(solver_run *run) {
  solver_user_defined_blank &u = run->user_defined_blank;
  const int no = u.number_of_udb_boundary_points;
  std::vector<double> dist(static_cast<size_t>(no) + 1, kFar);
  // Corner points first look among corner nodes only. The second pass serves the plain points and
  // those corner points that found no corner node.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 1; i <= no; ++i) {
      if (pass == 0 && u.udb_corner_points_flag(i) != 1) continue;
      if (pass == 1 && u.udb_closest_nodes(i) != 0) continue;
      if (int n = Nearest(run, i, pass == 0, &dist[i])) u.udb_closest_nodes(i) = n;
    }
  // Points sharing a node: a corner beats a plain point, the nearer corner
  // beats the farther one (the later on a tie).
  for (int i = 1; i <= no; ++i)
    for (int j = i + 1; j <= no; ++j) {
      // Two plain points may share a node without either being marked. Snap then lets the earlier
      // one place it, because the node is fixed by the time the later one comes.
      if (u.udb_closest_nodes(i) == 0 || u.udb_closest_nodes(i) != u.udb_closest_nodes(j)) continue;
      const int ci = u.udb_corner_points_flag(i), cj = u.udb_corner_points_flag(j);
      if (ci && !cj) u.repeated_closest_node(j) = 1;
      if (!ci && cj) u.repeated_closest_node(i) = 1;
      if (ci && cj) u.repeated_closest_node(dist[i] < dist[j] ? j : (dist[j] < dist[i] ? i : j)) = 1;
    }
  // Searches again among all physical nodes, starting from the distance already held. Only a
  // corner point can gain here, as its first search was limited to corners; a plain point already
  // has its nearest node, stays marked and is skipped by Snap.
  for (int i = 1; i <= no; ++i) {
    if (u.repeated_closest_node(i) != 1) continue;
    if (int n = Nearest(run, i, false, &dist[i])) {
      u.udb_closest_nodes(i) = n;
      u.repeated_closest_node(i) = 0;
    }
  }
}

void Snap(solver_run *run) {
  solver_user_defined_blank &u = run->user_defined_blank;
  for (int i = 1; i <= u.number_of_udb_boundary_points; ++i) {
    const int n = u.udb_closest_nodes(i);
    if (u.repeated_closest_node(i) == 1 || n == 0) continue;
    int &fx = u.udb_fixed_node_flag(1, n), &fy = u.udb_fixed_node_flag(2, n);
    // A direction is taken from the outline only if its own flag is 0 and the other is 0 or 1; a
    // different value in either flag blocks both. With flags 1 and 0, only y moves.
    const bool free_x = fx == 0 && (fy == 0 || fy == 1), free_y = fy == 0 && (fx == 0 || fx == 1);
    if (free_x) u.nodes_on_new_blank(1, n) = u.udb_boundary(1, i);
    if (free_y) u.nodes_on_new_blank(2, n) = u.udb_boundary(2, i);
    // Fixing the snapped directions makes the node an anchor for the boundary sweeps and keeps
    // later points from moving it.
    if (free_x) fx = 1;
    if (free_y) fy = 1;
  }
}

bool FirstCall(solver_run *run, int *status) {
  solver_user_defined_blank &u = run->user_defined_blank;
  bool defined = false;
  // One element with flag 0 is enough to define the minimum part. Without one the run only warns
  // and goes on.
  for (int e = 1; e <= run->commons.nelem && !defined; ++e) defined = u.minimum_part_element_flag(e) == 0;
  if (!defined) {
    Free(run, {"WARNING: Minimum Part Boundaries are not defined"});
    Free(run, {"Whole part will be made available for remeshing"});
    Free(run, {"If your mesh is not fine enough you might"});
    Free(run, {"experience surface geometry at areas with"});
    Free(run, {"significant curvature"});
  }
  if (!Create(run)) {
    Free(run, {"ERROR: Memory Allocation Failed in UDB main"});
    *status = SOLVER_UDB_MEMORY;
    return false;
  }
  // The order matters: Working fills the records and flags that the corner tests read, Assign
  // needs both sets of corners, Snap needs the assigned nodes, and the boundary sweeps need the
  // snapped nodes as anchors.
  Working(run);
  if (!OutlineCorners(run, status) || !BoundaryCorners(run, status)) return false;
  Assign(run);
  Snap(run);
  rearrange_mesh_in_1d_space(run);
  return true;
}

}  // namespace

void user_defined_blank_routine(solver_run *run, int *status) {
  solver_user_defined_blank &u = run->user_defined_blank;
  solver_finite_elements &f = run->finite_elements;
  const int np = run->commons.npoin;
  *status = 0;
  // The existence of this array tells the first call from later ones, so it must outlive the step.
  // The outline is matched and snapped only once.
  if (!u.udb_fixed_node_flag.exists()) {
    if (!FirstCall(run, status)) return;
  } else {
    for (int n = 1; n <= np; ++n) {
      // Nodes on the physical boundary keep the place the first call gave them, while the others
      // restart from the current blank. Part coordinates are refreshed for every node.
      if (u.physical_boundary_node_flag(n) == 0) Copy(u.nodes_on_new_blank, f.nodes_on_blank, n);
      Copy(u.nodes_on_new_part, f.nodal_coordinates, n);
    }
  }
  // The interior sweeps read this copy, so it must be taken after FirstCall, whose boundary sweeps
  // add fixed nodes.
  for (int n = 1; n <= np; ++n)
    for (int d = 1; d <= 2; ++d) u.cur_udb_fixed_node_flag(d, n) = u.udb_fixed_node_flag(d, n);
  rearrange_mesh_in_2d_space(run);
  // After the last step the new blank is not mapped back to the part, and the status stays 0.
  if (run->commons.istep != run->commons.nstep) mapping_to_part(run, status);
}
