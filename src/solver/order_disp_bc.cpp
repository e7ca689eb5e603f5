// The prescribed-displacement table in the form of the frontal element pass:
// one entry per restrained node, ascending, with its two values.
#include <vector>

#include "solver_ops.h"

namespace {

void AllocationFailure(solver_run *run, int status) {
  chan_write_free(run, SOLVER_SUMMARY, {});
  chan_write_free(run, SOLVER_SUMMARY, {"error in allocation of memory in disp_bc"});
  chan_write_free(run, SOLVER_SUMMARY, {"error =", status});
  chan_write_free(run, SOLVER_SUMMARY, {});
}

}  // namespace

// Fills the new node list and value table (2 x size) from iffix, the old
// table and the locked beads; *count is the number of entries.
void sort_disp_bc(solver_run *run, SolverArray<int> &nodes, SolverArray<double> &values, int nvfix,
                  int ndof, int *count) {
  solver_geometry_data &g = run->geometry_data;
  solver_boundary_conditions &b = run->boundary_conditions;
  const int npoin = run->commons.npoin;
  // Maps a node number to its place in the new list. Zero means the node has no entry, and both
  // loops below use that to skip it.
  std::vector<int> entry_of(static_cast<size_t>(npoin) + 1, 0);
  int c = 0;
  for (int n = 1; n <= npoin; ++n) {
    // Tests the first and last degree of freedom of the node. With ndof 2, node 3 looks at entries
    // 5 and 6 of iffix.
    if (g.iffix(ndof * (n - 1) + 1) == 0 && g.iffix(ndof * n) == 0) continue;
    if (c == nodes.size(1)) break;
    nodes(++c) = n;
    entry_of[n] = c;
  }
  *count = c;
  if (c == 0) return;
  for (int i = 1; i <= nvfix; ++i) {
    int v = g.nofix(i);
    if (v < 1 || v > npoin || entry_of[v] == 0) continue;
    double p1 = g.pres_disp(1, i), p2 = g.pres_disp(2, i);
    // Values are added up, so two rows naming the same node give their sum. This needs the value
    // table to be zero on entry.
    if (p1 == 0.0 && p2 == 0.0) continue;
    values(1, entry_of[v]) += p1;
    values(2, entry_of[v]) += p2;
  }
  for (int k = 1; k <= b.active_lockedbead_nodes; ++k) {
    const solver_lockedbead &lb = b.lockedbead(k);
    if (lb.node < 1 || lb.node > npoin || entry_of[lb.node] == 0) continue;
    // A locked bead replaces the sum instead of adding to it, so this loop has to follow the one
    // above. If two beads name the same node, the later one wins.
    values(1, entry_of[lb.node]) = lb.displacement[0];
    values(2, entry_of[lb.node]) = lb.displacement[1];
  }
}

void preproc_disp_bc_for_frt_solver(solver_run *run, int *status) {
  solver_geometry_data &g = run->geometry_data;
  solver_commons &c = run->commons;
  const int ndof = 2;
  *status = 0;
  const int m = c.nvfix + run->boundary_conditions.active_lockedbead_nodes;
  if (m <= 0) return;
  SolverArray<int> nodes{};
  SolverArray<double> values{};
  int rc = solver_create(run, 25, nodes, {m});
  if (!rc) rc = solver_create(run, 26, values, {2, m});
  if (rc) {
    solver_array_release(nodes);
    AllocationFailure(run, rc);
    *status = rc;
    return;
  }
  int count = 0;
  sort_disp_bc(run, nodes, values, c.nvfix, ndof, &count);
  if (count == 0) {
    c.nvfix = 0;
  } else {
    // The old table may go only now, because sort_disp_bc has already read nofix and pres_disp
    // into the work arrays.
    solver_array_release(g.nofix);
    solver_array_release(g.treac);
    solver_array_release(g.pres_disp);
    c.nvfix = count;
    rc = solver_create(run, 27, g.nofix, {count});
    if (!rc) {
      rc = solver_create(run, 28, g.treac, {2, count});
      if (!rc) rc = solver_create(run, 28, g.pres_disp, {5, count});
    }
    if (rc) {
      AllocationFailure(run, rc);
      *status = rc;
    } else {
      // Only rows 1 and 2 of pres_disp are carried over, under new column numbers.
      // create_constr_equ reads rows 3 and 4 by column, so it relies on the table as it stood
      // before this replacement.
      for (int i = 1; i <= count; ++i) {
        g.nofix(i) = nodes(i);
        g.pres_disp(1, i) = values(1, i);
        g.pres_disp(2, i) = values(2, i);
      }
    }
  }
  solver_array_release(nodes);
  solver_array_release(values);
}
