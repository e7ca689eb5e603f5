#ifndef QEN_SOLVER_RUN_H
#define QEN_SOLVER_RUN_H
// State of one solver run, in its twelve data groups. Made fresh for every
// run by the bridge and freed on return, whatever the outcome. Arrays are
// SolverArray (1-based, first index innermost); the comment gives the shape.
// The constant element-type tables are in solver_tables.h.

#include <string>

#include "frontal_state.h"
#include "solver_array.h"
#include "solver_channel.h"
#include "solver_records.h"
#include "solver_tables.h"

enum { SOLVER_TEXT = 256, SOLVER_VERSION_TEXT = 80 };

struct solver_commons {
  int npoin, nelem, nmats, ngeos, nvfix, ntrac, ndgrp, nblck;
  int nevab, ntotv, kfron, istep, nstep, first_step_name, iterm27;
  int additional_iterations, renew_iterations, check_part_projects_on_binder;
  int hydroforming_test_flag;
  double tube_radius;
  int advanced_sscurve_iteration, runforconvergence, ingibitor_of_thining;
  int one_point_quads_output, switch_of_logarithm_strains, undercut_analysis;
  int itype, nood;
  double form[9], deriv[18], cartd[27], bmatl[81], disp_0[18], dmatx[9], stran[3], ptayl[4];
  SolverArray<int> boundary_nodes_list;    // (number_of_boundary_nodes)
  SolverArray<int> flag_on_boundary_node;  // (npoin)
  int number_of_boundary_nodes, number_of_free_edges;
};

struct solver_geometry_data {
  SolverArray<int> node_label;        // (npoin)
  SolverArray<int> lnods;             // (9, nelem)
  SolverArray<int> lnods2;            // (nelem, 9)
  SolverArray<int> ntype;             // (nelem)
  SolverArray<int> number_of_nodes;   // (nelem)
  SolverArray<int> element_label;     // (nelem)
  SolverArray<int> matno;             // (nelem)
  SolverArray<int> ngeon;             // (nelem)
  SolverArray<double> contact_step;   // (nelem)
  SolverArray<double> material_properties;  // (0:nmats, 21)
  SolverArray<int> nconn;             // (npoin)
  SolverArray<int> ndfro;             // (nelem)
  SolverArray<int> ipoint;            // (nelem)
  SolverArray<int> iffix;             // (ntotv)
  SolverArray<int> nofix;             // (nvfix)
  SolverArray<double> pres_disp;      // (5, nvfix)
  SolverArray<double> treac;          // (2, nvfix)
  SolverArray<int> multiply_constrained_node;  // (npoin)
  int number_of_mpc_points;
  SolverArray<double> constrained_equation;    // (number_of_mpc_points, 8)
  SolverArray<int> true_boundary_node;         // (npoin)
  SolverArray<double> estif;          // (nevab, nevab)
  SolverArray<double> eload2;         // (nevab, nelem)
  SolverArray<double> rotatn;         // (nelem)
  SolverArray<double> vegaus;         // (3, 2, 9, nelem)
  SolverArray<double> part_thickness; // (9, nelem)
  SolverArray<double> nodal_normal;   // (3, npoin)
  SolverArray<double> two_nodal_tangents;  // (6, npoin)
  double x_minimum, x_maximum, y_minimum, y_maximum, z_minimum, z_maximum;
};

struct solver_finite_elements {
  SolverArray<double> nodal_coordinates;         // (3, npoin)
  SolverArray<double> nodes_on_blank;            // (3, npoin)
  SolverArray<double> nodes_on_binder;           // (3, npoin)
  SolverArray<double> nodes_on_unfolded_binder;  // (2, npoin)
  SolverArray<double> displacements_correction;  // (2, npoin)
  SolverArray<double> blank_of_previous_solution;  // (3, npoin)
  SolverArray<solver_initial_rotation> initial_rotation;  // (nelem)
  solver_element element;
  double systrn[3][3];
  double theta;
  int preprocessing;
};

struct solver_boundary_conditions {
  SolverArray<double> rload;          // (nevab, nelem)
  SolverArray<double> pad_pressure;   // (9, nelem)
  SolverArray<double> bhf_table;      // (2, ntrac)
  SolverArray<int> fixnode_table;     // (3, ndgrp)
  SolverArray<solver_drawbead> drawbead;      // (active_drawbead_elements)
  SolverArray<solver_lockedbead> lockedbead;  // (active_lockedbead_nodes)
  SolverArray<solver_bendline> bendline;      // (active_bendline_elements)
  SolverArray<int> bendline_flag;     // (nelem)
  int active_drawbead_elements, active_lockedbead_nodes, active_bendline_elements;
  double bend_force[3];  // per edge station of the element in hand, from its points
  SolverArray<double> assembled_3d_load;  // (3, npoin)
};

struct solver_blankholding_force {
  int number_of_trac, max_nods_in_trac;
  SolverArray<int> loaded_elements;          // (max_nods_in_trac, ntrac)
  SolverArray<int> loaded_nodes;             // (3, max_nods_in_trac, ntrac)
  SolverArray<double> original_edge_length;  // (max_nods_in_trac, ntrac)
  SolverArray<double> bh_force;              // (3, 2, max_nods_in_trac, ntrac)
  SolverArray<int> drawbead_flag;            // (nelem)
  solver_bhf_loaded bhf_loaded[2];
  solver_drawbead_loaded drawbead_loaded;
  // (2, nelem): the first two loaded edges of each element in scan order,
  // as (edge - 1) * number_of_trac + table; 0 for none. Built on first use.
  SolverArray<int> loaded_edge_index;
  double inverted_initial_guess_for_disp;
};

struct solver_stress_strain_curve {
  int udssc_material_number;
  SolverArray<int> number_interpolation_points;  // (0:nmats - 1)
  SolverArray<double> eps;                       // (200, nmats - 1)
  SolverArray<double> sigma;                     // (200, nmats - 1)
  double test;
};

struct solver_curvature {
  SolverArray<int> nod_xcon;   // (npoin, 1 + largest nconn)
  SolverArray<int> iside;      // (nelem, 8)
  SolverArray<double> vnorm;   // (3, nelem)
  int auto_bend_line_is_active;
  solver_mat_point mat_point;
};

struct solver_tailored_welded_blank {
  int n_twb, total_mat_list, total_mat_number;
  SolverArray<int> mat_props_table;  // material per integration point per element
};

struct solver_user_defined_blank {
  int user_defined_blank_analysis;
  SolverArray<int> minimum_part_element_flag;  // (nelem)
  SolverArray<double> nodes_on_new_part;       // (3, npoin)
  SolverArray<double> nodes_on_new_blank;      // (3, npoin)
  SolverArray<double> udb_boundary;           // (2, number_of_udb_boundary_points)
  SolverArray<int> boundary_line_table;       // (5, lines of block XXXII)
  int number_of_udb_boundary_points;
  SolverArray<int> udb_closest_nodes;
  SolverArray<int> repeated_closest_node;
  SolverArray<int> udb_corner_points_flag;
  int number_of_corner_points, number_of_corner_nodes;
  SolverArray<int> corner_nodes_flag;
  SolverArray<solver_udb_boundary_node> boundary_node_list_for_udb;  // (number_of_boundary_nodes)
  SolverArray<int> physical_boundary_node_flag;
  SolverArray<int> udb_fixed_node_flag;        // (2, npoin)
  SolverArray<int> cur_udb_fixed_node_flag;    // (2, npoin)
  SolverArray<int> minimum_part_node_flag;     // (npoin)
  SolverArray<double> nodes_on_org_part;       // (3, npoin)
  SolverArray<double> nodes_on_org_blank;      // (3, npoin)
};

struct solver_curved_binder {
  int curved_binder_analysis, npoin_binder, nelem_binder;
  SolverArray<double> part_binder;     // (3, npoin_binder)
  SolverArray<double> blank_binder;    // (3, npoin_binder)
  SolverArray<int> lnods_binder;       // (9, nelem_binder)
  SolverArray<int> eltyp_binder;       // (nelem_binder)
  SolverArray<int> elem_label_binder;  // (nelem_binder)
  SolverArray<int> nodes_outside_reference;  // (npoin)
};

struct solver_autobc {
  int autobc_analysis, ref_node;
  double ex, ey, exy;
  int number_of_sym_lines;
  SolverArray<solver_free_edge> free_edge;  // (number_of_free_edges)
  SolverArray<double> edge_force_vector;    // (2, number_of_boundary_nodes)
};

// Texts are blank-padded fields of their length, terminated after it.
struct solver_file_io_numbers {
  char abs_partkmi[SOLVER_TEXT + 1];
  char abs_partkmo[SOLVER_TEXT + 1];
  char abs_partsum[SOLVER_TEXT + 1];
  char abs_partjad[SOLVER_TEXT + 1];
  char partkmoprevious_for_vellbc[SOLVER_TEXT + 1];
  char v3d_version[SOLVER_VERSION_TEXT + 1];
  int ipost, iipost, ios, counter_of_control_lines, kmo_for_each_step, new_kmo_flag;
  int val_time1[8];   // year, month, day, zone minutes, hour, minute, second, ms
  int nokmo, uvospecial;
  solver_channel channels[SOLVER_CHANNELS];
};

struct solver_run;

// Test seams of a run; a null hooks pointer means the real solver.
struct solver_hooks {
  // Replaces the frontal solve of each step; it sets the status and fills
  // displacements_correction. With it the element checks let the run go on.
  void (*frontal)(solver_run *run, int *status, void *user);
  // Called after every result output (istep tells which); may set the status.
  void (*output)(solver_run *run, int *status, void *user);
  void *user;
  // A creation whose failure code equals this fails (0: none fails).
  int fail_allocation;
  // Closing this written channel fails as a full disk would (0: none).
  int fail_close_channel;
  // Switching this channel from reading to writing fails as on a device that
  // cannot be cut to its position (0: none).
  int fail_switch_channel;
  // The file of this direct channel cannot be made, as in a full folder
  // (0: none).
  int fail_open_channel;
};

// Element provider of the frontal element pass: fills estif and column
// `element` of rload (null: stifrm). With it the element checks let the run
// go on. The tap sees every element's matrix and load after the provider.
struct solver_element_provider {
  void (*element)(solver_run *run, int element, int *status, void *user);
  void *user;
  void (*tap)(solver_run *run, int element, void *user);
  void *tap_user;
};

struct solver_run {
  solver_commons commons;
  solver_geometry_data geometry_data;
  solver_finite_elements finite_elements;
  solver_boundary_conditions boundary_conditions;
  solver_blankholding_force blankholding_force;
  solver_stress_strain_curve stress_strain_curve;
  solver_curvature curvature;
  solver_tailored_welded_blank tailored_welded_blank;
  solver_user_defined_blank user_defined_blank;
  solver_curved_binder curved_binder;
  solver_autobc autobc;
  solver_file_io_numbers file_io_numbers;
  FrontalState frontal;

  // Run options and driver state beside the groups.
  int thickmod_build;   // thickmod's form: channels 13, 30, 32, no reporting
  int input_channel;    // 10, or 30 in thickmod
  int message_channel;  // 12, or 32 in thickmod
  int input_format_level;
  int control_solver_type;
  // Direct-access records kept in memory: the budget in bytes (0: every
  // record goes to its file), the bytes held and the most ever held.
  long long scratch_budget, scratch_memory, scratch_peak;
  // Memory ran out: an array or a working list could not be made.
  int out_of_memory;
  solver_hooks hooks;
  solver_element_provider provider;
};

// A fresh run: every scalar 0, texts blank, no array created, no channel
// open, input channel 10 and message channel 12. Null when memory runs out.
solver_run *create_solver_run(void);
// Closes every channel (keeping its file) and frees every array; accepts
// null. Never changes a run status.
void destroy_solver_run(solver_run *run);
// Frees every array of the run (the end-of-run release).
void solver_release_arrays(solver_run *run);

// The result of a creation: 0, or `code` (1 for code 0) with the run marked
// out of memory when memory was what failed.
inline int solver_created(solver_run *run, int code, int result) {
  if (result == SOLVER_ARRAY_NO_MEMORY) run->out_of_memory = 1;
  return result ? (code ? code : 1) : 0;
}

// Creates one array of the run with lower bounds 1: 0, or `code` when it
// cannot be made (or the seam fails that code, as memory would); 1 for a
// failure with code 0.
template <class T>
int solver_create(solver_run *run, int code, SolverArray<T> &a, std::initializer_list<int> extents) {
  if (code != 0 && run->hooks.fail_allocation == code) {
    solver_array_release(a);
    return solver_created(run, code, SOLVER_ARRAY_NO_MEMORY);
  }
  return solver_created(run, code, solver_array_create(a, extents));
}
template <class T>
int solver_create_bounds(solver_run *run, int code, SolverArray<T> &a,
                         std::initializer_list<SolverBounds> bounds) {
  if (code != 0 && run->hooks.fail_allocation == code) {
    solver_array_release(a);
    return solver_created(run, code, SOLVER_ARRAY_NO_MEMORY);
  }
  return solver_created(run, code, solver_array_create_bounds(a, bounds));
}

// The driver's two allocation lists (lines 1 to 10 and 11 to 14), every
// array zeroed. Return 0 or the status of the last failed line; on a failure
// the allocation lines are written to the summary file.
int solver_allocate_first_list(solver_run *run);
int solver_allocate_second_list(solver_run *run);
// The driver's allocation lines for a failure with the status.
void solver_allocation_failure(solver_run *run, int status);

// Field helpers: copies text into a blank-padded field of n characters;
// trimmed text of a field.
void solver_set_field(char *field, int n, const char *text);
std::string solver_field_text(const char *field);

#endif
