#ifndef QEN_SOLVER_OPS_H
#define QEN_SOLVER_OPS_H
// Operations of a solver run. Each takes the run and its status by pointer,
// sets 0 or a numbered code and writes its messages to the summary file.

#include <string>

#include "solver_run.h"

struct OutputFile;

enum {
  SOLVER_INPUT_WRONG = 20,  // control data or model input wrong
  SOLVER_NO_MEMORY = 74,    // memory ran out beyond the arrays of a numbered list
  SOLVER_MAX_FRONT = 9999
};

// --- files, records and small helpers ---
void filop1(solver_run *run, int *status);
void filop2(solver_run *run, int *status, const char *input_path);
// Closes the input, the KMO file and the other result files. 0, or
// SOLVER_IOS_ERROR with the path of the first result file that could not be
// written whole.
int filcls(solver_run *run, std::string *failed_path);
void filcl3(solver_run *run);
void copy_string(const char *source, char *destination, int n);
// Reads one record (mode 0) or up to and including a separator (mode 1)
// into line (char[81]); sets file_io_numbers.ios.
void rdline(solver_run *run, int channel, int message_channel, int mode, char *line, int echo);
// True when the first ten characters are '*'.
bool solver_is_separator(const char *line);
void echo(solver_run *run);
void dumpbc(solver_run *run, int from_channel, int to_channel);
void time_diff(const int *start, int *end, int *seconds);
// The date and time now as eight integers (the form of val_time1).
void solver_take_time(int *v);
// Progress report of thickmod's frontal solver, called for every element.
void dscrn(solver_run *run, int count);

// --- control section and model input ---
void preproc1(solver_run *run, int *status);
// Count checks before any array; status 20 with its lines on a failure.
void check1(solver_run *run, int *status, int dof_per_node, int nodes_per_element);
void input_geometry_data(solver_run *run, int *status);
// error_flags holds 25 ints, entry k for error k (1..24), cleared by the caller.
void check4(solver_run *run, int *status, int *error_flags);
// The "Maximum front width" line; 55 when the front exceeds 9999.
void check_front_width(solver_run *run, int *status);
void read_nodes_on_blank(solver_run *run, int *status);
void create_initial_guess(solver_run *run);
void map_solution_on_tube(solver_run *run);
// The flat binder: nodes_on_binder takes nodes_on_blank.
void copy_blank_to_binder(solver_run *run);
// Status 20 and the line naming block, record and value.
void solver_input_error(solver_run *run, int *status, const char *block, int record,
                        const std::string &what);

// --- stages of the run ---
void read_curved_binder(solver_run *run, int binder_kmi, int binder_kmo, int *status);
void mapping_to_unfolded_binder(solver_run *run, int *status);
void mapping_to_curved_binder(solver_run *run, int *status);
void input_kmo(solver_run *run, int *status, int npoin, int *first_step_name);
// Element order: fills ipoint; returns its status and the largest fronts of
// the input order and of its own.
void optim1(solver_run *run, int *status, int *input_front, int *new_front);
// Sliding nodes' constraint equations; 1235 and its lines on the message channel
// when their count differs from number_of_mpc_points.
void create_constr_equ(solver_run *run, int *status, int message_channel, int npoin);
void check3(solver_run *run, int *status);
// Stiffness estif and load column `element` of rload of one element.
void stifrm(solver_run *run, int element, int *status);
void loads_input(solver_run *run, int *status);
void udssc_input(solver_run *run, int *status, int *ncurves);
void twb_input(solver_run *run, int *status);
void read_udb_boundary(solver_run *run, int *status);
void user_defined_blank_routine(solver_run *run, int *status);
void preproc_disp_bc_for_frt_solver(solver_run *run, int *status);
void create_autobc(solver_run *run, int *status);
void frt_interface(solver_run *run, int *status, int istep, const std::string &scratch_base,
                   int memory_size, int record_length_flag);
// Closes and deletes every scratch file of the frontal solver still open.
void frontal_remove_scratch(solver_run *run);
void outfrm(solver_run *run, int *status);
void outcod(solver_run *run, int *status);
// thickmod's hooks after the last step. The node arrays hold node_count
// entries; fewer than npoin is a failure, and nothing is written past them.
void convert_from_dyna_unit(int unit_code, double *factor);
void average_thickness_atnode(solver_run *run, int *status, int *node_labels,
                              double *node_thicknesses, int node_count, double factor);
// The outline file, without a name until it is whole. held (may be null)
// keeps it unnamed for the caller to name (FinishOutput); without it the
// outline is named here.
void create_blank_outline(solver_run *run, int *status, const char *outline_path, double factor,
                          OutputFile *held = nullptr);

#endif
