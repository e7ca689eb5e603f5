// Header, node block, energy rows and summary lines of the KMO file.
#include <string>

#include "fortfmt.h"
#include "solver_ops.h"
#include "solver_output.h"

namespace {

// Pounds to kilonewtons: 1000 lb gives 4.448 KN. The float literal widened to double keeps its
// single-precision rounding in the product.
constexpr double kKiloNewton = static_cast<double>(0.004448f);

const char *const kNodeTitle =
    "**********node x-on binder   y-on binder    z-on binder     x-on flat      y-on flat      z-on "
    "flat";
const char *const kNewTitle = "      x-new            y-new          z-new    ";
const char *const kElementTitle =
    "**********elem thickness   minor strain   major strain equ-stress      equ-strain       theta  "
    "  eps-x     eps-y   gamma ";

// The flag counts as on when it is exactly 1; other nonzero values leave it off.
bool Udb(const solver_run *run) { return run->user_defined_blank.user_defined_blank_analysis == 1; }

// Counts the element rows for the header, which is written before the rows exist. The one-point
// rule must therefore match the one in elmout: ten type 1 elements and five type 2 elements give
// 45 rows, or 15 with one-point output on.
int ElementRows(const solver_run *run) {
  const solver_geometry_data &g = run->geometry_data;
  int rows = 0;
  for (int e = 1; e <= run->commons.nelem; ++e) {
    const int t = g.ntype(e);
    rows += t == 1 && run->commons.one_point_quads_output == 1 ? 1 : ntype_to_full_output_number(t);
  }
  return rows;
}

// Row 13: the control lines that follow the title of block II.
void ControlLines(solver_run *run, int to) {
  // Copies the control lines straight from the input channel. The rewind moves the read position
  // of that channel, so a caller must not rely on where it stood.
  const int from = run->input_channel;
  char line[SOLVER_RECORD + 1];
  chan_rewind(run, from);
  rdline(run, from, 0, 1, line, 0);
  if (chan_read_record(run, from, line) != 0) return;
  // The count is set by preproc1: one for the 30 values plus one for each continuation line read.
  // A failed read ends the copy early without an error.
  for (int k = 0; k < run->file_io_numbers.counter_of_control_lines; ++k) {
    if (chan_read_record(run, from, line) != 0) return;
    chan_write_record(run, to, line);
  }
}

// One row per node: the label in 8 columns, then six fields of 15, or nine when the user-defined
// blank is on. The reserve covers the longer row of 143 characters.
void NodeRows(solver_run *run, int ch) {
  const solver_finite_elements &f = run->finite_elements;
  for (int n = 1; n <= run->commons.npoin; ++n) {
    std::string row;
    row.reserve(8 + 9 * 15);
    FortAppendI(&row, 8, run->geometry_data.node_label(n));
    for (int k = 1; k <= 3; ++k) FortAppendF(&row, 15, 6, f.nodes_on_binder(k, n));
    // The flat blank has no height of its own here, so its z column is a constant zero.
    for (double v : {f.nodes_on_blank(1, n), f.nodes_on_blank(2, n), 0.0}) FortAppendF(&row, 15, 6, v);
    if (Udb(run))
      for (int k = 1; k <= 3; ++k) FortAppendF(&row, 15, 6, f.nodal_coordinates(k, n));
    chan_write_line(run, ch, row);
  }
}

}  // namespace

// Runs before the element rows, because it ends with their column title. It takes the channel from
// ipost, so SelectChannel must have set that first.
void outcod(solver_run *run, int *status) {
  solver_file_io_numbers &io = run->file_io_numbers;
  const solver_commons &c = run->commons;
  const int ch = io.ipost;
  // Indices 0 to 2 are printed as year, month and day and 4 to 6 as hour, minute and second; index
  // 3 is passed over.
  const int *t = io.val_time1;
  chan_write_free(run, ch, {"comment lines"});
  chan_write_line(run, ch, "");
  chan_write_free(run, ch, {"Vell_3D version number:  ", solver_field_text(io.v3d_version)});
  chan_write_line(run, ch, "");
  chan_write_line(run, ch, " Vell_3D was run on:... " + FortI(2, t[2]) + " - " + FortI(2, t[1]) +
                               " - " + FortI(4, t[0]));
  chan_write_line(run, ch, " starting at: ......... " + FortI(2, t[4]) + " H" + FortI(3, t[5]) +
                               " Min" + FortI(3, t[6]) + " Sec");
  chan_write_line(run, ch, "");
  chan_write_free(run, ch, {*status});
  chan_write_line(run, ch, "************* kmo control lines");
  chan_write_free(run, ch, {"input"});
  // The step is shown under its outside number: a first_step_name of 10 and an istep of 2 print
  // 12.
  chan_write_line(run, ch, FortI8(c.npoin) + FortI8(ElementRows(run)) + FortI8(1) +
                               FortI8(c.first_step_name + c.istep) + FortI8(8) + FortI8(0));
  chan_write_line(run, ch, "*************** kmi control lines");
  ControlLines(run, ch);
  // The extra title must agree with the three extra columns that NodeRows adds.
  const bool udb = Udb(run) && !run->thickmod_build;
  chan_write_line(run, ch, std::string(kNodeTitle) + (udb ? kNewTitle : ""));
  if (!run->thickmod_build) NodeRows(run, ch);
  chan_write_line(run, ch, kElementTitle);
}

// On the last step the caller's punch force is changed in place from pounds to kilonewtons. On
// other steps it is left alone.
void output_energy(solver_run *run, double area, double blank_size, double energy, int step,
                   double *punch_force) {
  const solver_commons &c = run->commons;
  const int ch = run->file_io_numbers.ipost;
  chan_write_line(run, ch, "**********Total Energy & Punch Force********");
  // Written before the conversion below, so the KMO file holds the force in pounds.
  chan_write_line(run, ch, Fort3F20_3(energy, 0.0, *punch_force));
  chan_write_line(run, ch, "***********3d nodal forces");
  chan_write_line(run, ch, "************mapped coord of user defined blank on part");
  const bool last = step == c.nstep;
  // The KMO lines above are written on every call, the summary just on the last step or when each
  // step has its own file.
  if (!last && run->file_io_numbers.kmo_for_each_step != 1) return;
  chan_write_line(run, SOLVER_SUMMARY, "");
  chan_write_line(run, SOLVER_SUMMARY,
                  " The calculated part surface area  is:  " + FortF(13, 4, area) + " sq. in.");
  chan_write_line(run, SOLVER_SUMMARY,
                  " The calculated blank  size  is: .....  " + FortF(13, 4, blank_size) + " sq. in.");
  chan_write_line(run, SOLVER_SUMMARY,
                  " The calculated total energy is: .....  " + FortF(13, 4, energy) + " in.lbs.");
  if (!last) return;
  chan_write_line(run, SOLVER_SUMMARY, "");
  chan_write_line(run, SOLVER_SUMMARY, "--->Estimated Punch Force: " + FortF(10, 3, *punch_force) + " lb");
  *punch_force *= kKiloNewton;
  chan_write_line(run, SOLVER_SUMMARY, "--->Estimated Punch Force: " + FortF(10, 3, *punch_force) + " KN");
  chan_write_line(run, SOLVER_SUMMARY, "");
}

void pstout(solver_run *run, double /*area*/, double /*blank_size*/, double /*energy*/) {
  int status = 0;
  output_of_edge_stresses(run, &status);
}
