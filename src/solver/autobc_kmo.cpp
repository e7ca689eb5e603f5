// The blank of a previous result read back from its KMO file, and the
// automatic boundary conditions that put the part's boundary on that blank
// stretched by a requested strain change.
#include <string>
#include <vector>

#include "fortfmt.h"
#include "solver_autobc.h"
#include "solver_mapping.h"
#include "solver_ops.h"

namespace {

// Reads the flat blank of an earlier solve into blank_of_previous_solution and turns it into
// prescribed displacements for the part's boundary. input_kmo has to fill that array before
// create_autobc or new_displacements runs, since both take their targets from it through
// Displacement. Targets are measured from one reference node, which ReferenceShift first carries
// onto the unfolded binder when there is a curved one. Failures go to the summary channel as text
// and to the caller as a status.
enum { kReferenceKmo = 79 };

const char kKmoHeader[] = "************* kmo control lines";

// Strips trailing blanks only; leading ones stay, and a text of nothing but blanks becomes empty.
std::string Trim(const std::string &s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// A reference KMO that cannot serve: 20 with a line naming the file.
void Unusable(solver_run *run, int *status, const std::string &path, const std::string &what) {
  chan_write_free(run, SOLVER_SUMMARY, {"error in reference KMO file " + path + ": " + what});
  *status = SOLVER_INPUT_WRONG;
}

// Gives the channel to read from: the post channel already in use, or channel 79 opened here when
// new_kmo_flag is 1. The caller closes only the latter. The path is filled in either way, because
// the error messages need it.
int OpenReference(solver_run *run, int *status, std::string *path) {
  solver_file_io_numbers &io = run->file_io_numbers;
  if (io.new_kmo_flag != 1) {
    *path = Trim(solver_field_text(io.abs_partkmo));
    return io.ipost;
  }
  *path = Trim(solver_field_text(io.partkmoprevious_for_vellbc));
  const int rc = chan_open(run, kReferenceKmo, *path, CHAN_OLD);
  if (rc) {
    chan_write_free(run, SOLVER_SUMMARY, {});
    chan_write_free(run, SOLVER_SUMMARY, {"error while attempting to open a file"});
    chan_write_free(run, SOLVER_SUMMARY, {*path});
    chan_write_free(run, SOLVER_SUMMARY, {"file #", static_cast<int>(kReferenceKmo), ".  VellBC reference KMO file"});
    *status = rc;
    return 0;
  }
  return kReferenceKmo;
}

// Reads the node block; "" or what is wrong with the file.
std::string ReadBlank(solver_run *run, int ch, int npoin, int *step) {
  char line[SOLVER_RECORD + 1];
  rdline(run, ch, run->message_channel, 1, line, 0);
  if (run->file_io_numbers.ios != 0 || Trim(line) != kKmoHeader) return "no KMO header";
  rdline(run, ch, run->message_channel, 0, line, 0);
  int v[4] = {0, 0, 0, 0};
  if (chan_read_free_ints(run, ch, v, 4)) return "node count cannot be read";
  if (v[0] != npoin) return "node count " + std::to_string(v[0]) + " for " + std::to_string(npoin) + " nodes";
  for (int k = 0; k < 2; ++k) rdline(run, ch, run->message_channel, 1, line, 0);
  SolverArray<double> &b = run->finite_elements.blank_of_previous_solution;
  for (int n = 1; n <= npoin; ++n) {
    // The label is read but not compared: row n is taken as node n. Of the six coordinates the
    // last three are the blank's.
    int label = 0;
    double x[6];
    if (chan_read_free(run, ch, {&label, &x[0], &x[1], &x[2], &x[3], &x[4], &x[5]}))
      return "node row " + std::to_string(n) + " cannot be read";
    b(1, n) = x[3];
    b(2, n) = x[4];
    b(3, n) = x[5];
  }
  *step = v[3];
  return "";
}

}  // namespace

void input_kmo(solver_run *run, int *status, int npoin, int *step) {
  *status = 0;
  SolverArray<double> &b = run->finite_elements.blank_of_previous_solution;
  if (!b.exists()) {
    *status = solver_create(run, 21, b, {3, npoin});
    if (*status) {
      chan_write_free(run, SOLVER_SUMMARY, {" error in memory allocation"});
      return;
    }
  }
  std::string path;
  const int ch = OpenReference(run, status, &path);
  if (*status) return;
  // The post channel may stand anywhere in its file, so reading starts again from the top.
  chan_rewind(run, ch);
  int read_step = *step;
  const std::string wrong = ReadBlank(run, ch, npoin, &read_step);
  if (ch == kReferenceKmo) chan_close(run, ch, CHAN_KEEP);
  if (wrong.empty()) {
    *step = read_step;
    return;
  }
  // A prescribed blank cannot be left unset; renewal just starts afresh.
  if (run->autobc.autobc_analysis == 1)
    Unusable(run, status, path, wrong);
  else
    run->commons.renew_iterations = 0;
}

namespace {

// Status 19 is the one SolverStatusCause explains as a binder that does not cover the part, and it
// looks in the summary for the node numbers written here.
void OutsideBinder(solver_run *run, int *status, int node) {
  chan_write_free(run, SOLVER_SUMMARY, {"Some nodes detected outside the Curved Binder"});
  chan_write_free(run, SOLVER_SUMMARY, {"Please try to extend the curved binder"});
  chan_write_line(run, SOLVER_SUMMARY, FortI(8, node));
  *status = 19;
}

// M - R: the reference node's part position carried onto the unfolded
// binder, minus that position; 0 without a curved binder.
bool ReferenceShift(solver_run *run, int *status, double shift[2]) {
  shift[0] = shift[1] = 0;
  if (run->curved_binder.curved_binder_analysis != 1) return true;
  const solver_curved_binder &cb = run->curved_binder;
  const SolverArray<double> &x = run->finite_elements.nodal_coordinates;
  const int ref = run->autobc.ref_node;
  // Height is left at zero: only the top-view position is mapped. A reference node at x = 10 that
  // lands at 12 gives a shift of 2, which moves the target of every other node by 2.
  const double R[3] = {x(1, ref), x(2, ref), 0};
  double M[3];
  int found = 0;
  point_mapping(run, R, solver_binder_view(run, cb.blank_binder, cb.part_binder), M, &found, status);
  if (*status) return false;
  if (!found) {
    OutsideBinder(run, status, ref);
    return false;
  }
  shift[0] = M[0] - R[0];
  shift[1] = M[1] - R[1];
  return true;
}

// The node's offset from the reference node on the old blank is scaled by one minus the strain
// change, set down from the reference node's part position, and the node's own part position is
// subtracted. With ex = 0.02, exy = 0, bx = 100, the reference at 0, the node at 95 and no shift,
// d[0] is 98 - 95 = 3. The reference node itself stays at zero whatever the shift.
void Displacement(const solver_run *run, int node, const double shift[2], double d[2]) {
  const solver_autobc &a = run->autobc;
  const SolverArray<double> &x = run->finite_elements.nodal_coordinates;
  const SolverArray<double> &B = run->finite_elements.blank_of_previous_solution;
  if (node == a.ref_node) {
    d[0] = d[1] = 0;
    return;
  }
  const int r = a.ref_node;
  const double bx = B(1, node) - B(1, r), by = B(2, node) - B(2, r);
  d[0] = x(1, r) + (1 - a.ex) * bx - a.exy * by - x(1, node) + shift[0];
  d[1] = x(2, r) - a.exy * bx + (1 - a.ey) * by - x(2, node) + shift[1];
}

}  // namespace

// Serves a single node. Without a curved binder the status is left as the caller set it; when the
// shift fails, d is zero and the status tells why.
void new_displacements(solver_run *run, int *status, int node, double d[2]) {
  double shift[2];
  d[0] = d[1] = 0;
  if (!ReferenceShift(run, status, shift)) return;
  Displacement(run, node, shift, d);
}

// Rebuilds the table of prescribed nodes in ascending node order. Everything that can fail comes
// before the old arrays are released, so an error leaves the old conditions in place.
void create_autobc(solver_run *run, int *status) {
  *status = 0;
  solver_geometry_data &g = run->geometry_data;
  const int np = run->commons.npoin;
  // iffix holds two entries per node, x then y: node 3 has entries 5 and 6.
  auto fixed_x = [&](int n) { return g.iffix(2 * n - 1) != 0; };
  auto fixed_y = [&](int n) { return g.iffix(2 * n) != 0; };
  auto sliding = [&](int n) { return g.multiply_constrained_node(n) != 0; };
  auto boundary = [&](int n) { return run->commons.flag_on_boundary_node(n) != 0; };
  auto held = [&](int n) { return fixed_x(n) || fixed_y(n) || sliding(n); };
  // This test must stay the same as the one in the filling loop, or the arrays sized by count no
  // longer fit.
  int count = 0;
  for (int n = 1; n <= np; ++n)
    if (boundary(n) || held(n)) ++count;
  // Old entries by node number: a sliding node may have none.
  std::vector<int> old(static_cast<std::size_t>(np) + 1, 0);
  for (int j = 1; j <= run->commons.nvfix; ++j) {
    const int n = g.nofix(j);
    // When a node is listed twice, its first entry counts.
    if (n >= 1 && n <= np && old[static_cast<std::size_t>(n)] == 0) old[static_cast<std::size_t>(n)] = j;
  }
  double shift[2];
  if (!ReferenceShift(run, status, shift)) return;
  SolverArray<double> values{};
  SolverArray<int> nodes{};
  SolverArray<double> reactions{};
  if (solver_create(run, 214, values, {5, count}) || solver_create(run, 214, nodes, {count}) ||
      solver_create(run, 214, reactions, {2, count})) {
    solver_array_release(values);
    solver_array_release(nodes);
    solver_array_release(reactions);
    chan_write_free(run, SOLVER_SUMMARY, {});
    chan_write_free(run, SOLVER_SUMMARY, {" error in memory allocation"});
    chan_write_free(run, SOLVER_SUMMARY, {" error =", 214});
    chan_write_free(run, SOLVER_SUMMARY, {});
    *status = 214;
    return;
  }
  solver_array_fill(values, 0.0);
  solver_array_fill(reactions, 0.0);
  int k = 0;
  for (int n = 1; n <= np; ++n) {
    if (!boundary(n) && !held(n)) continue;
    nodes(++k) = n;
    if (held(n)) {
      const int j = old[static_cast<std::size_t>(n)];
      if (j > 0)
        for (int r = 1; r <= 5; ++r) values(r, k) = g.pres_disp(r, j);
      // A held node off the true boundary keeps its old values and its old fixity.
      if (g.true_boundary_node(n) == 0) continue;
    }
    double d[2];
    Displacement(run, n, shift, d);
    // A direction already fixed keeps its prescribed value, and only a free one takes the
    // displacement. The flags are set after these tests, as setting them first would make both
    // directions look fixed.
    if (!fixed_x(n)) values(1, k) = d[0];
    if (!fixed_y(n)) values(2, k) = d[1];
    g.iffix(2 * n - 1) = 1;
    g.iffix(2 * n) = 1;
  }
  solver_array_release(g.pres_disp);
  solver_array_release(g.nofix);
  solver_array_release(g.treac);
  // The new arrays now belong to the geometry data, so they are not released here.
  g.pres_disp = values;
  g.nofix = nodes;
  g.treac = reactions;
  run->commons.nvfix = count;
}
