// Creation, release and the driver's allocation lists of a solver run.
#include "solver_run.h"

#include <cstring>
#include <new>

namespace {

// Visits every array of the run once.
template <class F>
void ForEachArray(solver_run *r, F f) {
  // The release of a run relies on this list alone, so an array added to the run has to be added
  // here as well. The arrays differ in element type, so f must accept each of them.
  solver_commons &c = r->commons;
  f(c.boundary_nodes_list);
  f(c.flag_on_boundary_node);
  solver_geometry_data &g = r->geometry_data;
  f(g.node_label); f(g.lnods); f(g.lnods2); f(g.ntype); f(g.number_of_nodes);
  f(g.element_label); f(g.matno); f(g.ngeon); f(g.contact_step); f(g.material_properties);
  f(g.nconn); f(g.ndfro); f(g.ipoint); f(g.iffix); f(g.nofix); f(g.pres_disp); f(g.treac);
  f(g.multiply_constrained_node); f(g.constrained_equation); f(g.true_boundary_node);
  f(g.estif); f(g.eload2); f(g.rotatn); f(g.vegaus); f(g.part_thickness);
  f(g.nodal_normal); f(g.two_nodal_tangents);
  solver_finite_elements &fe = r->finite_elements;
  f(fe.nodal_coordinates); f(fe.nodes_on_blank); f(fe.nodes_on_binder);
  f(fe.nodes_on_unfolded_binder); f(fe.displacements_correction);
  f(fe.blank_of_previous_solution); f(fe.initial_rotation);
  solver_boundary_conditions &b = r->boundary_conditions;
  f(b.rload); f(b.pad_pressure); f(b.bhf_table); f(b.fixnode_table); f(b.drawbead);
  f(b.lockedbead); f(b.bendline); f(b.bendline_flag); f(b.assembled_3d_load);
  solver_blankholding_force &h = r->blankholding_force;
  f(h.loaded_elements); f(h.loaded_nodes); f(h.original_edge_length); f(h.bh_force);
  f(h.drawbead_flag); f(h.loaded_edge_index);
  solver_stress_strain_curve &s = r->stress_strain_curve;
  f(s.number_interpolation_points); f(s.eps); f(s.sigma);
  solver_curvature &cv = r->curvature;
  f(cv.nod_xcon); f(cv.iside); f(cv.vnorm);
  f(r->tailored_welded_blank.mat_props_table);
  solver_user_defined_blank &u = r->user_defined_blank;
  f(u.minimum_part_element_flag); f(u.nodes_on_new_part); f(u.nodes_on_new_blank);
  f(u.udb_boundary); f(u.boundary_line_table); f(u.udb_closest_nodes);
  f(u.repeated_closest_node); f(u.udb_corner_points_flag); f(u.corner_nodes_flag);
  f(u.boundary_node_list_for_udb); f(u.physical_boundary_node_flag);
  f(u.udb_fixed_node_flag); f(u.cur_udb_fixed_node_flag); f(u.minimum_part_node_flag);
  f(u.nodes_on_org_part); f(u.nodes_on_org_blank);
  solver_curved_binder &cb = r->curved_binder;
  f(cb.part_binder); f(cb.blank_binder); f(cb.lnods_binder); f(cb.eltyp_binder);
  f(cb.elem_label_binder); f(cb.nodes_outside_reference);
  f(r->autobc.free_edge); f(r->autobc.edge_force_vector);
}

struct Releaser {
  template <class T>
  void operator()(SolverArray<T> &a) const {
    // The call operator is a template because one visit of ForEachArray passes arrays of several
    // element types.
    solver_array_release(a);
  }
};

// A later failed line overwrites an earlier code, as the schedule says.
void Keep(int *status, int code) {
  // If the creates under 70 and 72 both fail, status ends as 72; a later success passes 0 and does
  // not clear it.
  if (code) *status = code;
}

}  // namespace

// Returns null when there is no memory for the run. The caller owns the result and gives it back
// through destroy_solver_run.
solver_run *create_solver_run(void) {
  solver_run *run = new (std::nothrow) solver_run();
  if (!run) return nullptr;
  solver_file_io_numbers &io = run->file_io_numbers;
  // An empty text fills the field with blanks and a terminator, so solver_field_text reads each
  // unset path as empty.
  solver_set_field(io.abs_partkmi, SOLVER_TEXT, "");
  solver_set_field(io.abs_partkmo, SOLVER_TEXT, "");
  solver_set_field(io.abs_partsum, SOLVER_TEXT, "");
  solver_set_field(io.abs_partjad, SOLVER_TEXT, "");
  solver_set_field(io.partkmoprevious_for_vellbc, SOLVER_TEXT, "");
  solver_set_field(io.v3d_version, SOLVER_VERSION_TEXT, "");
  run->input_channel = 10;
  run->message_channel = SOLVER_MESSAGES;
  run->frontal.group = FRONTAL_GROUP;
  run->scratch_budget = SOLVER_SCRATCH_BUDGET;
  return run;
}

// Frees the arrays but keeps the run itself and its channels; a null run is ignored.
void solver_release_arrays(solver_run *run) {
  if (run) ForEachArray(run, Releaser());
}

void destroy_solver_run(solver_run *run) {
  if (!run) return;
  // The channels are reached through the run, so they are closed while it still exists.
  chan_close_all(run);
  solver_release_arrays(run);
  delete run;
}

// The counts in commons must be final before this call, as they fix the array sizes. A failure
// does not stop the list: the remaining arrays are still tried, the code kept last is reported
// once and returned, and what was created stays until the run's arrays are released.
int solver_allocate_first_list(solver_run *run) {
  const solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  solver_boundary_conditions &b = run->boundary_conditions;
  int status = 0;
  int ne = c.nelem;
  // The bitwise or, unlike ||, runs every create of the line, and creates that return the same
  // code combine to that code.
  Keep(&status, solver_create(run, 70, g.matno, {ne}) | solver_create(run, 70, g.contact_step, {ne}) |
                    solver_create(run, 70, b.pad_pressure, {9, ne}) |
                    solver_create(run, 70, g.lnods, {9, ne}));
  // The first index starts at 0, so nmats = 3 gives the four rows 0 to 3; the properties run from
  // 1 to 21.
  Keep(&status, solver_create_bounds(run, 71, g.material_properties, {{0, c.nmats}, {1, 21}}));
  // One load column per element: the stiffness routines add to column ielem, with entries 2a - 1
  // and 2a for local node a.
  Keep(&status, solver_create(run, 72, b.rload, {c.nevab, ne}));
  Keep(&status, solver_create(run, 73, g.node_label, {c.npoin}) |
                    solver_create(run, 73, g.iffix, {c.ntotv}));
  // Without entries the table is not created at all, so code that uses it must depend on the same
  // count or ask whether it exists.
  if (c.ntrac > 0) Keep(&status, solver_create(run, 76, b.bhf_table, {2, c.ntrac}));
  if (c.ndgrp > 0) Keep(&status, solver_create(run, 77, b.fixnode_table, {3, c.ndgrp}));
  Keep(&status, solver_create(run, 78, g.ndfro, {ne}) | solver_create(run, 78, g.nconn, {c.npoin}));
  Keep(&status, solver_create(run, 79, g.number_of_nodes, {ne}) |
                    solver_create(run, 79, g.ipoint, {ne}));
  // These three arrays have one column or entry per fixed node and are left out when nvfix is 0.
  if (c.nvfix != 0) {
    Keep(&status, solver_create(run, 701, g.nofix, {c.nvfix}));
    Keep(&status, solver_create(run, 702, g.treac, {2, c.nvfix}) |
                      solver_create(run, 702, g.pres_disp, {5, c.nvfix}));
  }
  if (status) solver_allocation_failure(run, status);
  return status;
}

// Uses the same counts as the first list, so they must not change between the two calls.
int solver_allocate_second_list(solver_run *run) {
  const solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  int status = 0;
  int ne = c.nelem;
  // estif holds the matrix of a single element; stifrm9 clears it at the start of each one. eload2
  // has a column per element instead.
  Keep(&status, solver_create(run, 706, g.estif, {c.nevab, c.nevab}) |
                    solver_create(run, 706, g.eload2, {c.nevab, ne}));
  Keep(&status, solver_create(run, 707, g.rotatn, {ne}));
  // The second index selects one of two strain sets for each of up to nine points: rfiles reads
  // set 1, add_to_matrix stores the bending pre-strain in set 2.
  Keep(&status, solver_create(run, 708, g.vegaus, {3, 2, 9, ne}));
  // The element comes first here, the reverse of lnods, which is 9 by ne.
  Keep(&status, solver_create(run, 709, g.lnods2, {ne, 9}));
  if (status) solver_allocation_failure(run, status);
  return status;
}

// Only writes the message and changes no state, so the caller still has to act on the returned
// code. The summary channel should be open by then.
void solver_allocation_failure(solver_run *run, int status) {
  chan_write_free(run, SOLVER_SUMMARY, {});
  chan_write_free(run, SOLVER_SUMMARY, {"error in allocation of memory in main"});
  chan_write_free(run, SOLVER_SUMMARY, {"error =", status});
  chan_write_free(run, SOLVER_SUMMARY, {});
}

// field needs n + 1 bytes, and text must not lie inside it because memcpy does not allow overlap.
// Longer text is cut to n characters, null counts as empty. With n = 5, "abc" is stored as "abc"
// and two blanks.
void solver_set_field(char *field, int n, const char *text) {
  std::size_t len = text ? std::strlen(text) : 0;
  if (len > static_cast<std::size_t>(n)) len = static_cast<std::size_t>(n);
  if (len) std::memcpy(field, text, len);
  std::memset(field + len, ' ', static_cast<std::size_t>(n) - len);
  field[n] = '\0';
}

// Undoes the padding of solver_set_field. Leading and inner blanks stay, but blanks that ended the
// original text cannot be told from padding and go too. An all-blank or null field gives an empty
// string.
std::string solver_field_text(const char *field) {
  std::string s(field ? field : "");
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}
