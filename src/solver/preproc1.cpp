// The control section: blocks I and II of the KMI file.
#include <string>

#include "fortfmt.h"
#include "solver_ops.h"

namespace {

enum { CONTROL_VALUES = 30, MAX_CONTINUATION_LINES = 40, FORMAT_LEVEL_NEEDED = 4 };

// Puts an empty record before the message to set it apart in the summary.
void Note(solver_run *run, const char *text) {
  chan_write_free(run, SOLVER_SUMMARY, {});
  chan_write_free(run, SOLVER_SUMMARY, {text});
}

// Positions count from 0. Values 11, 13 to 20 and 26 are read but not stored, and value 29 is used
// by preproc1 itself to tell whether more lines follow.
void TakeFirstLine(solver_run *run, const int *v) {
  solver_commons &c = run->commons;
  c.npoin = v[0];
  c.nelem = v[1];
  c.nmats = v[2];
  c.ngeos = v[3];
  run->curved_binder.curved_binder_analysis = v[4];
  c.nvfix = v[5];
  c.renew_iterations = v[6];
  run->user_defined_blank.user_defined_blank_analysis = v[7];
  c.check_part_projects_on_binder = v[8];
  c.hydroforming_test_flag = v[9];
  c.advanced_sscurve_iteration = v[10];
  c.runforconvergence = v[12];
  c.ingibitor_of_thining = v[21];
  run->autobc.autobc_analysis = v[22];
  c.one_point_quads_output = v[23];
  c.switch_of_logarithm_strains = v[24];
  c.additional_iterations = v[25];
  c.ntrac = v[27];
  run->file_io_numbers.kmo_for_each_step = v[28];
}

void TakeContinuationLine(solver_run *run, int line, const int *v) {
  solver_commons &c = run->commons;
  switch (line) {
    case 1:
      run->input_format_level = v[0];
      run->control_solver_type = v[1];
      break;
    case 2: c.ndgrp = v[3]; break;
    case 3:
      c.nblck = v[0];
      c.undercut_analysis = v[2];
      break;
    case 5: run->curvature.auto_bend_line_is_active = v[4]; break;
    default: break;
  }
}

void ListContinuationLine(solver_run *run, const int *v) {
  std::string line;
  for (int k = 0; k < 6; ++k) line += FortI(10, v[k]);
  chan_write_line(run, run->message_channel, line);
}

// thickmod's listing of the problem size on its debug file.
void ListProblemSize(solver_run *run) {
  const solver_commons &c = run->commons;
  const int ch = run->message_channel;
  chan_write_line(run, ch, " no. of nodes in the problem        (npoin)  =" + FortI(6, c.npoin));
  chan_write_line(run, ch, " no. of elements in the problem     (nelem)  =" + FortI(6, c.nelem));
  chan_write_line(run, ch, " no. of material sets               (nmats)  =" + FortI(6, c.nmats));
  chan_write_line(run, ch, " no. of fixed-node entries          (nvfix)  =" + FortI(6, c.nvfix));
  chan_write_line(run, ch, " no. of bending lines               (nbendl)  =" + FortI(6, c.ntrac));
}

// The per-step KMO files; the first failed open ends with its code.
int OpenStepFiles(solver_run *run) {
  // The last four characters are cut off as the extension: "part.kmi" gives "partStep1.kmo". A
  // name of four characters or fewer leaves an empty stem.
  std::string kmi = solver_field_text(run->file_io_numbers.abs_partkmi);
  std::string stem = kmi.size() > 4 ? kmi.substr(0, kmi.size() - 4) : std::string();
  int last = run->user_defined_blank.user_defined_blank_analysis == 1 ? 4 : 2;
  for (int k = 1; k <= last; ++k) {
    std::string path = stem + "Step" + std::to_string(k) + ".kmo";
    // Files 1 to 4 take channels 24 to 27, the numbers SelectChannel switches to, so the two must
    // change together.
    int rc = chan_open(run, 23 + k, path, CHAN_UNKNOWN);
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

// Each block must be read in file order, since the records are taken one after another from the
// input channel. Errors in reading return at once, with the values taken so far left in run.
void preproc1(solver_run *run, int *status) {
  solver_commons &c = run->commons;
  solver_file_io_numbers &io = run->file_io_numbers;
  const int in = run->input_channel;
  char line[SOLVER_RECORD + 1];
  chan_rewind(run, in);
  rdline(run, in, run->message_channel, 1, line, 0);
  rdline(run, in, run->message_channel, 0, line, 0);
  int v[CONTROL_VALUES] = {};
  if (chan_read_free_ints(run, in, v, CONTROL_VALUES) != 0) {
    solver_input_error(run, status, "II", 1, "the 30 control values cannot be read");
    return;
  }
  TakeFirstLine(run, v);
  int more = v[29];
  c.iterm27 = 0;
  // The line of 30 values counts as the first control line. ControlLines later copies this many
  // records into the KMO file.
  io.counter_of_control_lines = 1;
  // A block without continuation lines is of the old format.
  run->input_format_level = 0;
  // Has to follow TakeFirstLine, which sets both values.
  if (run->autobc.autobc_analysis == 1) c.renew_iterations = 0;
  // Values from 101 up carry the tube radius in thousandths: 2500 gives a radius of 2.5 and flag
  // 2. Any other nonzero value becomes 1, so later code meets only 0, 1 or 2.
  if (c.hydroforming_test_flag >= 101) {
    c.tube_radius = c.hydroforming_test_flag / 1000.0;
    c.hydroforming_test_flag = 2;
  } else if (c.hydroforming_test_flag != 0) {
    c.hydroforming_test_flag = 1;
  }
  if (c.check_part_projects_on_binder != 0) Note(run, ">>>Part Pojection on Binder is OFF");
  if (c.hydroforming_test_flag == 1) Note(run, ">>>Special Unfolding for Hydroforming is ON");
  if (c.hydroforming_test_flag == 2) Note(run, ">>> Unfolding on Tube for Hydroforming is ON");
  if (c.one_point_quads_output != 0) Note(run, ">>>One Integration Point Output is ON");
  if (c.ingibitor_of_thining != 0) Note(run, ">>>Limiting Condition on Thining is OFF");

  if (run->thickmod_build) ListProblemSize(run);
  int lines = 0;
  // The sixth value of each line announces the next one. The limit ends the loop even if the flag
  // stays at 1.
  while (more == 1 && lines < MAX_CONTINUATION_LINES) {
    if (run->thickmod_build && lines == 0)
      chan_write_line(run, run->message_channel, "other control numbers");
    int cv[6] = {};
    if (chan_read_free_ints(run, in, cv, 6) != 0) {
      solver_input_error(run, status, "II", lines + 2, "a continuation line cannot be read");
      return;
    }
    ++lines;
    ++io.counter_of_control_lines;
    if (run->thickmod_build) ListContinuationLine(run, cv);
    TakeContinuationLine(run, lines, cv);
    more = cv[5];
  }
  // Set after the loop so that it overrides whatever the third continuation line gave.
  if (run->thickmod_build) c.undercut_analysis = 1;
  if (c.undercut_analysis != 0) Note(run, ">>>Advanced Undercut Analysis");
  // Both hydroforming modes exclude automatic bending. The message appears only if it had been
  // asked for, while the flag is cleared either way.
  if (c.hydroforming_test_flag != 0) {
    if (run->curvature.auto_bend_line_is_active != 0) {
      Note(run, ">>>Auto Bending has been turned OFF");
      chan_write_free(run, SOLVER_SUMMARY, {"due to other forming conditions"});
    }
    run->curvature.auto_bend_line_is_active = 0;
  }
  // The level comes from the first continuation line. A file without one keeps level 0 and is
  // refused here with status 711.
  if (run->input_format_level < FORMAT_LEVEL_NEEDED) {
    chan_write_free(run, SOLVER_SUMMARY, {"Please update input file with Korlith, version 5.1.1"});
    *status = 711;
    return;
  }
  rdline(run, in, run->message_channel, 1, line, 0);
  // Fixed nodes need at least one group, so a missing count becomes 1.
  if (c.nvfix > 0 && c.ndgrp == 0) c.ndgrp = 1;
  // Replaces the value taken from the first line: three material sets give 2.
  c.ngeos = c.nmats - 1;
  *status = 0;
  // Left to the end so that files are created only for input that was accepted.
  if (io.kmo_for_each_step == 1) *status = OpenStepFiles(run);
}
