// The driver of one solver run: files, input sections, arrays, step loop.
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "console_text.h"
#include "fortfmt.h"
#include "solver_ops.h"
#include "vell.h"

namespace {

// Drives one solver run from opening its files to closing its summary. vell3d fills a Driver that
// the steps share, opens the files and calls RunSteps, which guards Run against exhausted memory.
// Run reads the input sections in file order, allocates arrays in two lists, then lets StepLoop
// solve, move the blank and write output step by step. Failures travel through the shared status,
// while a false return stops the sequence. Closing, messages and the release of thickmod arrays
// happen in vell3d after success and failure alike.
const char kVersionDate[] = "November 2000";

// State shared by the steps of one run. The run, status and call pointers are borrowed from the
// caller and must outlive it; the norms and the converged flag carry over from one step to the
// next.
struct Driver {
  solver_run *run;
  int *status;
  int memory_size;
  int record_length_flag;
  const vell_call *call;
  std::string job, directory, scratch_base, outline;
  // This stays in force when the input ends before the friction block. Widening the float gives
  // about 0.1000000015, not the double 0.1.
  double friction = static_cast<double>(0.1f);
  double tolerance = 0.0, previous_norm = 0.0, current_norm = 0.0;
  bool converged = false;
  char line[SOLVER_RECORD + 1] = {};

  void Free(std::initializer_list<solver_out> v) { chan_write_free(run, SOLVER_SUMMARY, v); }
  void Line(const std::string &text) { chan_write_line(run, SOLVER_SUMMARY, text); }
  void Record(int mode) { rdline(run, run->input_channel, run->message_channel, mode, line, 0); }
  int Ios() const { return run->file_io_numbers.ios; }
};

std::string Hhmmss(const int *v) {
  char buf[16];
  // The remainders hold each part to two digits, so 9, 5, 30 gives "090530", the six characters
  // SolverNamesFit reckons with.
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", v[4] % 100, v[5] % 100, v[6] % 100);
  return buf;
}

void CopyFields(Driver &d, const char *input, const char *job, const char *output, const char *directory,
                const char *version) {
  solver_run *run = d.run;
  solver_file_io_numbers &io = run->file_io_numbers;
  if (run->thickmod_build) {
    io.nokmo = 1;
    io.uvospecial = 1;
  }
  char job_field[SOLVER_TEXT + 1], dir_field[SOLVER_TEXT + 1];
  solver_set_field(job_field, SOLVER_TEXT, "");
  solver_set_field(dir_field, SOLVER_TEXT, "");
  copy_string(input, io.abs_partkmi, SOLVER_TEXT);
  copy_string(job, job_field, SOLVER_TEXT);
  copy_string(output, io.abs_partkmo, SOLVER_TEXT);
  copy_string(directory, dir_field, SOLVER_TEXT);
  copy_string(version, io.v3d_version, SOLVER_VERSION_TEXT);
  // The new text is built apart because it is written back into the field it is read from: "3.1"
  // becomes "3.1 - November 2000".
  std::string v = solver_field_text(io.v3d_version) + " - " + kVersionDate;
  solver_set_field(io.v3d_version, SOLVER_VERSION_TEXT, v.c_str());
  d.job = solver_field_text(job_field);
  d.directory = solver_field_text(dir_field);
}

// Step 7: the binder mesh of a curved-binder run.
bool ReadBinder(Driver &d) {
  solver_run *run = d.run;
  // The counts are cleared before the test so that a run without a curved binder has zero binder
  // nodes and elements.
  run->curved_binder.npoin_binder = 0;
  run->curved_binder.nelem_binder = 0;
  if (run->curved_binder.curved_binder_analysis != 1) return true;
  filop2(run, d.status, run->file_io_numbers.abs_partkmi);
  if (*d.status) return false;
  char line[SOLVER_RECORD + 1];
  rdline(run, 77, 0, 1, line, 0);
  rdline(run, 77, 0, 0, line, 0);
  if (chan_read_free(run, 77, {&run->curved_binder.npoin_binder, &run->curved_binder.nelem_binder})) {
    solver_input_error(run, d.status, "II", 1, "binder counts cannot be read");
  } else {
    read_curved_binder(run, 77, 78, d.status);
  }
  // Both channels are closed after a good or a failed read alike; the result is then taken from
  // status, where either branch leaves its error.
  chan_close(run, 77, CHAN_KEEP);
  chan_close(run, 78, CHAN_KEEP);
  return *d.status == 0;
}

void RunModeLines(Driver &d) {
  solver_run *run = d.run;
  if (run->curved_binder.curved_binder_analysis == 1) d.Free({"Curved binder analysis"});
  if (run->autobc.autobc_analysis == 1) d.Free({"Auto-boundary conditions"});
  if (run->commons.advanced_sscurve_iteration != 0) d.Free({"Advanced", " stress-strain iteration scheme"});
  if (run->commons.switch_of_logarithm_strains != 0) d.Free({"Linear strain", " calculation"});
}

// Steps 13 and 14: welded blank, then the auto-bend friction of block XXIX.
bool WeldedBlankAndFriction(Driver &d) {
  solver_run *run = d.run;
  if (run->tailored_welded_blank.n_twb == 0) {
    // Without welded blanks the section still takes up records, so four are passed over here,
    // stopping at the first read error. One more follows below in either case, and the channel
    // then stands at the friction value.
    const int modes[4] = {0, 1, 0, 1};
    for (int k = 0; k < 4 && d.Ios() == 0; ++k) d.Record(modes[k]);
  } else {
    twb_input(run, d.status);
    if (*d.status) return false;
    d.Record(0);
  }
  d.Record(0);
  // Running out of input here is no error: the run goes on with the default friction. A block that
  // is present but holds no readable number ends the run with 705.
  if (d.Ios() != 0) return true;
  double value = 0.0;
  if (chan_read_free(run, run->input_channel, {&value})) {
    *d.status = 705;
    d.Free({"Fatal error: Friction table should not be empty"});
    if (run->thickmod_build)
      chan_write_free(run, 32, {"Fatal error:  Friction table should not be empty"});
    return false;
  }
  d.friction = value;
  d.Record(1);
  return true;
}

void Output(Driver &d) {
  outfrm(d.run, d.status);
  // The hook runs even when outfrm has set an error, and it gets the same status pointer, so it
  // can see or change that error.
  if (d.run->hooks.output) d.run->hooks.output(d.run, d.status, d.run->hooks.user);
}

void FrontalSolve(Driver &d) {
  solver_run *run = d.run;
  *d.status = 0;
  // A frontal hook replaces the built-in solver entirely; the scratch base and memory size are
  // then not passed on.
  if (run->hooks.frontal)
    run->hooks.frontal(run, d.status, run->hooks.user);
  else
    frt_interface(run, d.status, run->commons.istep, d.scratch_base, d.memory_size, d.record_length_flag);
}

bool CarryOntoBinder(Driver &d) {
  solver_run *run = d.run;
  // Only the curved mapping can fail here. Otherwise a hydroforming flag below 2 copies the blank
  // to the binder, and 2 or more maps the solution on the tube.
  if (run->curved_binder.curved_binder_analysis == 1) {
    mapping_to_curved_binder(run, d.status);
    return *d.status == 0;
  }
  if (run->commons.hydroforming_test_flag < 2)
    copy_blank_to_binder(run);
  else
    map_solution_on_tube(run);
  return true;
}

// Makes the remeshed part and blank the current mesh for the next step. The coordinates are
// replaced first, so the binder positions that follow are worked out after the new mesh is in
// place.
bool TakeOverRemesh(Driver &d) {
  solver_run *run = d.run;
  solver_finite_elements &f = run->finite_elements;
  solver_user_defined_blank &u = run->user_defined_blank;
  const int np = run->commons.npoin;
  for (int n = 1; n <= np; ++n)
    for (int k = 1; k <= 3; ++k) {
      f.nodal_coordinates(k, n) = u.nodes_on_new_part(k, n);
      f.nodes_on_blank(k, n) = u.nodes_on_new_blank(k, n);
    }
  if (run->curved_binder.curved_binder_analysis != 1) {
    copy_blank_to_binder(run);
    for (int n = 1; n <= np; ++n)
      for (int k = 1; k <= 2; ++k) f.nodes_on_unfolded_binder(k, n) = f.nodal_coordinates(k, n);
    return true;
  }
  mapping_to_curved_binder(run, d.status);
  if (*d.status) return false;
  mapping_to_unfolded_binder(run, d.status);
  return *d.status == 0;
}

// One pass of the loop; false ends the run with the status.
bool Step(Driver &d) {
  solver_run *run = d.run;
  solver_commons &c = run->commons;
  solver_finite_elements &f = run->finite_elements;
  const bool udb = run->user_defined_blank.user_defined_blank_analysis == 1;
  // Prescribed displacements act in step 1 only. Each solve yields a correction that is added to
  // the blank, so leaving them set would apply them again in every later step.
  if (c.nvfix != 0 && c.istep > 1)
    for (int i = 1; i <= c.nvfix; ++i)
      for (int k = 1; k <= 3; ++k) run->geometry_data.pres_disp(k, i) = 0.0;
  FrontalSolve(d);
  if (*d.status) return false;
  for (int n = 1; n <= c.npoin; ++n)
    for (int k = 1; k <= 2; ++k) f.nodes_on_blank(k, n) += f.displacements_correction(k, n);
  if (!CarryOntoBinder(d)) return false;
  if (c.runforconvergence != 0) {
    // The norm is the plain sum of squares, without a root: a single node corrected by 3 and 4
    // gives 25.
    d.current_norm = 0.0;
    for (int n = 1; n <= c.npoin; ++n)
      d.current_norm += f.displacements_correction(1, n) * f.displacements_correction(1, n) +
                        f.displacements_correction(2, n) * f.displacements_correction(2, n);
    d.Free({});
    // The step number printed continues an earlier run: step 2 of a run renewed after step 5 shows
    // as 7.
    d.Free({"Step ", c.istep + c.first_step_name, "  displ norm:", d.current_norm, "  tolerance:", d.tolerance});
  }
  // The last step is left out because no further solve would use the new mesh.
  if (udb && c.istep < c.nstep) {
    if (c.istep == 1) d.Line(" User Defined Blank Analysis is ON");
    user_defined_blank_routine(run, d.status);
    if (*d.status) {
      d.Free({"ERROR: User Defined Blank Analysis Failed"});
      return false;
    }
  }
  Output(d);
  if (*d.status) d.Free({"Program Stopped with error in -outfrm-"});
  if (udb && c.istep < c.nstep) {
    // The status from Output is set aside so that TakeOverRemesh starts from 0 and its own failure
    // can be told apart. It is put back afterwards.
    int keep = *d.status;
    *d.status = 0;
    if (!TakeOverRemesh(d)) return false;
    *d.status = keep;
  }
  if (c.runforconvergence != 0) {
    // Convergence means that the norm has stopped changing between steps: with tolerance 0.5,
    // norms of 4.0 and then 3.7 end the loop. Step 1 is compared with 0.
    if (std::fabs(d.current_norm - d.previous_norm) < d.tolerance) {
      d.converged = true;
    } else {
      d.previous_norm = d.current_norm;
      d.current_norm = 0.0;
    }
  }
  return true;
}

bool StepLoop(Driver &d) {
  solver_commons &c = d.run->commons;
  const solver_geometry_data &g = d.run->geometry_data;
  if (c.runforconvergence != 0) {
    // A convergence run replaces the step count worked out in Run by a ceiling of 50. Its
    // tolerance is a hundredth of the shorter side: a 200 by 120 part gives about 1.2.
    c.nstep = 50;
    d.tolerance = static_cast<double>(0.01f) *
                  std::fmin(std::fabs(g.x_maximum - g.x_minimum), std::fabs(g.y_maximum - g.y_minimum));
    d.previous_norm = 0.0;
  }
  // The limit is read once, so a change to nstep during a step does not alter the number of
  // passes. After a full loop istep is one past it; after convergence it is the converged step.
  const int last = c.nstep;
  for (c.istep = 1; c.istep <= last; ++c.istep) {
    if (!Step(d)) return false;
    if (d.converged) break;
  }
  return true;
}

void FinalOutput(Driver &d) {
  solver_run *run = d.run;
  solver_commons &c = run->commons;
  if (c.nstep == 0 || d.converged) {
    // Making nstep equal to istep marks this output as the last step. Convergence at step 7 gives
    // nstep 7; with no steps at all the loop leaves istep at 1, so nstep becomes 1.
    c.nstep = c.istep;
    Output(d);
    chan_close(run, 92, CHAN_DELETE);
  }
  if (*d.status == 4 || *d.status == 7 || *d.status == 8) outcod(run, d.status);
}

void ThickmodEnd(Driver &d) {
  solver_run *run = d.run;
  // Channel 32 is the thickmod message channel. Its file is removed after success and kept after
  // an error so that the messages can be read.
  chan_close(run, 32, *d.status == 0 ? CHAN_DELETE : CHAN_KEEP);
  if (run->file_io_numbers.uvospecial != 1 || !d.call) return;
  double factor = 1.0;
  // Unit code 0 is used when the caller gave no unit box. The resulting factor serves both the
  // thicknesses and the outline, which keeps them in the same units.
  convert_from_dyna_unit(d.call->unit_box ? d.call->unit_box[0] : 0, &factor);
  average_thickness_atnode(run, d.status, d.call->node_labels, d.call->node_thicknesses, d.call->node_count,
                           factor);
  create_blank_outline(run, d.status, d.outline.c_str(), factor, d.call->outline_file);
}

std::string Clock(const char *label, const int *v) {
  return std::string(label) + FortI(2, v[4]) + " H" + FortI(3, v[5]) + " Min" + FortI(3, v[6]) + " Sec";
}

void SuccessEnd(Driver &d) {
  solver_run *run = d.run;
  const int *t = run->file_io_numbers.val_time1;
  // A thickmod run releases its arrays in vell3d instead, on success and failure alike.
  if (!run->thickmod_build) solver_release_arrays(run);
  d.Free({});
  d.Free({"Vell_3D Output File:  ", solver_field_text(run->file_io_numbers.abs_partkmo)});
  d.Line("");
  d.Line(" Vell_3D was run on:... " + FortI(2, t[2]) + " - " + FortI(2, t[1]) + " - " + FortI(4, t[0]));
  d.Line(Clock(" starting at: ......... ", t));
  int end[8];
  solver_take_time(end);
  d.Line(Clock(" ending at: ........... ", end));
  int seconds = 0;
  time_diff(t, end, &seconds);
  d.Line(Clock(" Total Execution Time : ", end));
}

// A result file that was not written whole fails a run that had succeeded.
void CloseResults(Driver &d) {
  std::string path;
  // filcls comes first in the test so that the files are closed even after a failed run. An
  // earlier error code is not replaced.
  if (filcls(d.run, &path) == 0 || *d.status != 0) return;
  *d.status = SOLVER_IOS_ERROR;
  d.Free({"ERROR: could not write file ", path});
}

// Steps 5 to 23; false at the first failure.
bool Run(Driver &d) {
  solver_run *run = d.run;
  solver_commons &c = run->commons;
  *d.status = 0;
  c.npoin = 0;
  preproc1(run, d.status);
  if (*d.status) return false;
  d.Line("");
  d.Line(" Maximum number of nodes:   " + FortI(9, c.npoin));
  d.Line(" Maximum number of elements:" + FortI(9, c.nelem));
  check1(run, d.status, 2, 9);
  if (*d.status) return false;
  if (!ReadBinder(d)) return false;
  chan_rewind(run, run->file_io_numbers.ipost);
  // Two unknowns per node, the x and y corrections: 500 nodes give 1000. The count is set before
  // the first arrays are allocated.
  c.ntotv = 2 * c.npoin;
  c.nevab = 18;
  *d.status = solver_allocate_first_list(run);
  if (*d.status) return false;
  c.first_step_name = 0;
  input_geometry_data(run, d.status);
  if (*d.status) return false;
  RunModeLines(d);
  // Three steps plus the requested extra ones: -1 leaves 2, and anything below -3 is held at 0,
  // which skips the loop.
  c.nstep = c.additional_iterations + 3;
  if (c.nstep < 0) c.nstep = 0;
  c.nevab = 18;
  loads_input(run, d.status);
  if (*d.status) return false;
  int ncurves = 0;
  udssc_input(run, d.status, &ncurves);
  if (*d.status) return false;
  if (!WeldedBlankAndFriction(d)) return false;
  if (run->user_defined_blank.user_defined_blank_analysis == 1) {
    read_udb_boundary(run, d.status);
    if (*d.status) return false;
  }
  // This must follow WeldedBlankAndFriction, which may have replaced the default value.
  run->curvature.mat_point.friction_coefficient = d.friction;
  if (run->curvature.auto_bend_line_is_active % 2 != 0)
    d.Line("Auto bending is ON with friction coefficient " + FortF(13, 2, d.friction));
  else
    d.Free({"Auto bending is OFF"});
  preproc_disp_bc_for_frt_solver(run, d.status);
  if (*d.status) return false;
  if (run->autobc.autobc_analysis == 1) {
    create_autobc(run, d.status);
    if (*d.status) return false;
  }
  *d.status = solver_allocate_second_list(run);
  if (*d.status) return false;
  // A user defined blank gets two more steps, so 0 additional iterations make 5 in all. A
  // convergence run overrides this in StepLoop.
  if (run->user_defined_blank.user_defined_blank_analysis == 1) c.nstep += 2;
  // Step 0 marks the output of a renewed run as the state before any solve.
  c.istep = 0;
  if (c.renew_iterations != 0) Output(d);
  d.Free({});
  if (c.first_step_name != 0) d.Free({"Iterations renewed after step", c.first_step_name});
  if (*d.status) return false;
  if (!StepLoop(d)) return false;
  FinalOutput(d);
  return true;
}

// The run's steps and thickmod's hooks; memory that runs out where no
// numbered array names it ends the run with SOLVER_NO_MEMORY and the
// driver's allocation lines.
void RunSteps(Driver &d) {
  try {
    // ThickmodEnd runs only when Run got to its end, and inside the same guard, so memory running
    // out there is reported in the same way.
    if (Run(d) && d.run->thickmod_build) ThickmodEnd(d);
  } catch (const std::bad_alloc &) {
    // The bridge reads this flag to tell its caller that memory, not input, was the cause.
    d.run->out_of_memory = 1;
    *d.status = SOLVER_NO_MEMORY;
    solver_allocation_failure(d.run, SOLVER_NO_MEMORY);
  }
}

}  // namespace

void vell3d(solver_run *run, int *status, int memory_size, const char *input_path, const char *job_name,
            const char *output_path, const char *directory, const char *version, const char *outline_path,
            int record_length_flag, const vell_call *call) {
  Driver d{run, status, memory_size, record_length_flag, call, {}, {}, {}, {}};
  if (run->thickmod_build && outline_path) d.outline = solver_field_text(outline_path);
  CopyFields(d, input_path, job_name, output_path, directory, version);
  run->file_io_numbers.ipost = 11;
  filop1(run, status);
  if (*status == 0) {
    d.Free({"Vell_3D version number:  ", solver_field_text(run->file_io_numbers.v3d_version)});
    d.Free({"Vell_3D Input File :  ", solver_field_text(run->file_io_numbers.abs_partkmi)});
    solver_take_time(run->file_io_numbers.val_time1);
    // No separator is added, so the directory must end with its own: "/tmp/" and job "door" at
    // 9:05:30 give "/tmp/zz_door_090530".
    d.scratch_base = d.directory + "zz_" + d.job + "_" + Hhmmss(run->file_io_numbers.val_time1);
    RunSteps(d);
  }
  // This precedes the status test because a failed close turns success into an error, which must
  // take the failure branch below.
  CloseResults(d);
  if (*status == 0) {
    SuccessEnd(d);
  } else {
    frontal_remove_scratch(run);
    d.Free({"merror=", *status});
    if (!run->thickmod_build) {
      std::printf("%s\n", free_format_line({"Error - Profiles may not be right ", *status}).c_str());
      std::fflush(stdout);
    }
  }
  // Released only here because ThickmodEnd still works on the run after the last step.
  if (run->thickmod_build) solver_release_arrays(run);
  const std::string summary = run->file_io_numbers.channels[SOLVER_SUMMARY].path;
  // The summary is closed last, since the lines above go to it. A failed close can only be told on
  // the console, and it changes the status only if the run had succeeded.
  if (chan_close(run, SOLVER_SUMMARY, CHAN_KEEP)) {
    std::printf(" ERROR: could not write file %s\n", ConsoleText(summary).c_str());
    std::fflush(stdout);
    if (*status == 0) *status = SOLVER_IOS_ERROR;
  }
}
