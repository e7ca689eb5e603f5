// Load input, blocks XI to XXII: blank-holder force edges of block XII and
// the walk over the blocks between the readers.
#include <cmath>
#include <string>
#include <vector>

#include "fortfmt.h"
#include "solver_bends.h"
#include "solver_ops.h"

namespace {

// Order of the three node numbers of an edge line per element type.
const int kInputMask[3][5] = {{1, 1, 0, 1, 1}, {3, 3, 0, 2, 2}, {2, 2, 0, 3, 3}};

void Record(solver_run *run, int mode) {
  char line[SOLVER_RECORD + 1];
  rdline(run, run->input_channel, run->message_channel, mode, line, 0);
}

// edges counts the lines to read even when active is 0, so it must not be cleared for an unused
// table.
struct EdgeTable {
  int edges, active;
};

// The headers of all tables precede the first edge, which lets the arrays be sized by the longest
// table before any edge is stored. Of the eleven values of a header only the edge count and the
// active mark are kept.
bool ReadHeaders(solver_run *run, int *status, std::vector<EdgeTable> *tables) {
  solver_blankholding_force &h = run->blankholding_force;
  h.number_of_trac = run->commons.ntrac;
  h.max_nods_in_trac = 0;
  for (int k = 1; k <= run->commons.ntrac; ++k) {
    int number = 0, count = 0, i4 = 0, active = 0, i8 = 0, i9 = 0, more = 0;
    double r3 = 0, r5 = 0, r6 = 0, r10 = 0;
    if (chan_read_free(run, run->input_channel, {&number, &count, &r3, &i4, &r5, &r6, &active, &i8, &i9, &r10, &more})) {
      solver_input_error(run, status, "XII", k, "table header cannot be read");
      return false;
    }
    if (count < 0) {
      solver_input_error(run, status, "XII", k, "negative edge count " + std::to_string(count));
      return false;
    }
    // Counts of 4, 9 and 6 give 9; shorter tables leave their last slots unused.
    if (count > h.max_nods_in_trac) h.max_nods_in_trac = count;
    run->boundary_conditions.bhf_table(1, k) = count;
    run->boundary_conditions.bhf_table(2, k) = active;
    tables->push_back({count, active});
  }
  return true;
}

// Each creation runs only if those before it succeeded, and a failure of any of them is reported
// as code 60. The tables are indexed by edge, then by table number.
bool CreateEdgeTables(solver_run *run, int *status) {
  solver_blankholding_force &h = run->blankholding_force;
  const int m = h.max_nods_in_trac, n = run->commons.ntrac;
  int rc = solver_create(run, 60, h.loaded_nodes, {3, m, n});
  if (!rc) rc = solver_create(run, 60, h.loaded_elements, {m, n});
  if (!rc) rc = solver_create(run, 60, h.original_edge_length, {m, n});
  if (!rc) rc = solver_create(run, 60, h.bh_force, {3, 2, m, n});
  if (!rc) return true;
  chan_write_free(run, SOLVER_SUMMARY, {});
  chan_write_free(run, SOLVER_SUMMARY, {"ERROR IN ALLOCATION OF MEMORY"});
  chan_write_free(run, SOLVER_SUMMARY, {" MERROR =", 60});
  chan_write_free(run, SOLVER_SUMMARY, {});
  *status = 60;
  return false;
}

// One edge of a table: its two lines, stored when the table is active.
bool ReadEdge(solver_run *run, int *status, int j, int k, const EdgeTable &t, int record) {
  solver_blankholding_force &h = run->blankholding_force;
  const solver_geometry_data &g = run->geometry_data;
  int line1[4] = {0, 0, 0, 0};
  if (chan_read_free_ints(run, run->input_channel, line1, 4)) {
    solver_input_error(run, status, "XII", record, "edge line cannot be read");
    return false;
  }
  const int e = line1[0];
  // The type is checked before it selects a column of kInputMask; column 3 there is a filler of
  // zeros and would pick the element number as a node.
  if (e < 1 || e > run->commons.nelem || g.ntype(e) < 1 || g.ntype(e) > 5 || g.ntype(e) == 3) {
    solver_input_error(run, status, "XII", record, "element number " + std::to_string(e));
    return false;
  }
  const int type = g.ntype(e), points = points_on_edge(type);
  int nodes[3] = {0, 0, 0};
  for (int p = 0; p < points; ++p) {
    nodes[p] = line1[kInputMask[p][type - 1]];
    if (nodes[p] < 1 || nodes[p] > run->commons.npoin) {
      solver_input_error(run, status, "XII", record, "edge node number " + std::to_string(nodes[p]));
      return false;
    }
  }
  double v[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  solver_free_read rd;
  // The second line holds two values per point; for an edge with two points the third pair stays
  // zero.
  int ios = chan_free_begin(run, run->input_channel, &rd);
  for (int p = 0; p < points && !ios; ++p)
    for (int q = 0; q < 2 && !ios; ++q) ios = chan_free_next(&rd, &v[p][q]);
  if (ios) {
    solver_input_error(run, status, "XII", record + 1, "edge values cannot be read");
    return false;
  }
  // The listing comes before the test for an active table, so edges of inactive tables appear in
  // it too.
  if (run->thickmod_build) {
    const int ch = run->message_channel;
    chan_write_line(run, ch, FortI(5, e) + "      " + FortI(5, nodes[0]) + "        " + FortI(5, nodes[1]) +
                                 std::string(15, ' ') + FortI(5, nodes[2]));
    std::string values;
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 2; ++q) values += FortF(10, 3, v[p][q]);
    chan_write_line(run, ch, values);
  }
  // An inactive table is read and checked like the others, so that the channel reaches the next
  // one, but its loaded_elements entries stay 0.
  if (t.active == 0) return true;
  h.loaded_elements(j, k) = e;
  for (int p = 1; p <= 3; ++p) h.loaded_nodes(p, j, k) = nodes[p - 1];
  const SolverArray<double> &x = run->finite_elements.nodal_coordinates;
  // The last point in use is the far end, so the length is the straight distance between the ends
  // and a middle node plays no part. Ends 3 apart in x and 4 in y give 5.
  const int a = nodes[0], c = nodes[points - 1];
  double len = 0;
  for (int d = 1; d <= 3; ++d) len += (x(d, c) - x(d, a)) * (x(d, c) - x(d, a));
  h.original_edge_length(j, k) = std::sqrt(len);
  // A negative second value at the first point clears that value at all three points: -1, 5, 5
  // becomes 0, 0, 0.
  if (v[0][1] < 0) v[0][1] = v[1][1] = v[2][1] = 0;
  // Only the second value of each pair is stored; the entries with middle index 1 keep the zeros
  // set in epress.
  for (int p = 1; p <= 3; ++p) h.bh_force(p, 2, j, k) = v[p - 1][1];
  return true;
}

}  // namespace

// Headers, creation, zero fill and edges must run in this order: creation needs the largest count,
// and ReadEdge leaves some entries to the fill. Without tables it returns before reading anything.
void epress(solver_run *run, int *status) {
  *status = 0;
  if (run->commons.ntrac <= 0) return;
  std::vector<EdgeTable> tables;
  if (!ReadHeaders(run, status, &tables)) return;
  if (!CreateEdgeTables(run, status)) return;
  solver_blankholding_force &h = run->blankholding_force;
  solver_array_fill(h.loaded_elements, 0);
  solver_array_fill(h.bh_force, 0.0);
  solver_array_fill(h.loaded_nodes, 0);
  if (run->thickmod_build) {
    const int ch = run->message_channel;
    chan_write_line(run, ch, "");
    chan_write_line(run, ch, "     list of loaded edges and applied loads");
    chan_write_line(run, ch, "");
    chan_write_line(run, ch, "");
    chan_write_line(run, ch, " element    node(1)      node(2)          node(3)");
    chan_write_line(run, ch, "");
    chan_write_line(run, ch, "");
  }
  // Record number used in messages: the headers take 1 to ntrac and each edge two more. With two
  // tables the edges start at 3, 5, 7 and run on across the tables.
  int record = run->commons.ntrac + 1;
  for (int k = 1; k <= run->commons.ntrac; ++k)
    for (int j = 1; j <= tables[static_cast<std::size_t>(k - 1)].edges; ++j, record += 2)
      if (!ReadEdge(run, status, j, k, tables[static_cast<std::size_t>(k - 1)], record)) return;
}

// Passes over two blocks and stores nothing from them.
void rdudb(solver_run *run) {
  for (int mode : {0, 1, 0, 1}) Record(run, mode);
}

// Each reader must leave the channel just where the next one starts, so the mode lists between the
// calls are part of the input layout. The first reader to set a nonzero status ends the walk,
// since the position in the input is then no longer known to fit.
void loads_input(solver_run *run, int *status) {
  *status = 0;
  solver_array_fill(run->boundary_conditions.rload, 0.0);
  for (int mode : {0, 1, 0}) Record(run, mode);  // XI, title of XII
  epress(run, status);
  if (*status) return;
  for (int mode : {1, 0, 1, 0, 1}) Record(run, mode);  // XII to XIV
  rdbend(run, status);
  if (*status) return;
  rdbead(run, status);
  if (*status) return;
  // The later blocks are passed only if the input has them: with nblck = 20, XIX and XX are read
  // and rdudb is not called.
  const int nblck = run->commons.nblck;
  if (nblck > 18)
    for (int mode : {0, 1}) Record(run, mode);  // XIX
  if (nblck > 19)
    for (int mode : {0, 1}) Record(run, mode);  // XX
  if (nblck > 20) rdudb(run);
  if (run->thickmod_build) {
    // Only the heading: no load has been formed yet.
    chan_write_line(run, run->message_channel, "");
    chan_write_line(run, run->message_channel, "     total nodal forces for each element ");
  }
}
