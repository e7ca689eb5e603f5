// The curved binder: its formed mesh from the binder's KMI file, its
// unfolded nodes from the binder's KMO file, and the mappings of the part
// and the blank through them.
#include <string>

#include "fortfmt.h"
#include "solver_mapping.h"
#include "solver_ops.h"

namespace {

void Lines(solver_run *run, std::initializer_list<const char *> lines) {
  for (const char *l : lines) chan_write_free(run, SOLVER_SUMMARY, {l});
}

// Reports the failure and sets SOLVER_INPUT_WRONG in one step, so the caller only has to return.
// The record is the 1-based node row that ReadNodes handed back, not a line number of the file.
void ResultError(solver_run *run, int *status, int record, const std::string &what) {
  chan_write_free(run, SOLVER_SUMMARY, {"error in binder KMO, record", record, ": " + what});
  *status = SOLVER_INPUT_WRONG;
}

// Each allocation runs only while rc is still 0, so the first failure skips the rest and ends in
// the message block with status 16. The node and element counts must be set beforehand, because
// they fix the array sizes.
bool CreateBinder(solver_run *run, int *status) {
  solver_curved_binder &b = run->curved_binder;
  int rc = solver_create(run, 16, b.part_binder, {3, b.npoin_binder});
  if (!rc) rc = solver_create(run, 16, b.blank_binder, {3, b.npoin_binder});
  if (!rc) rc = solver_create(run, 16, b.lnods_binder, {9, b.nelem_binder});
  if (!rc) rc = solver_create(run, 16, b.eltyp_binder, {b.nelem_binder});
  if (!rc) rc = solver_create(run, 16, b.elem_label_binder, {b.nelem_binder});
  if (!rc) return true;
  chan_write_free(run, SOLVER_SUMMARY, {});
  Lines(run, {"Error: Memory Allocation Failure", "       Detected in -binder_analysis-"});
  *status = 16;
  return false;
}

// label, x, y, z per node into rows of `to`; false on a failed read.
bool ReadNodes(solver_run *run, int unit, SolverArray<double> &to, int *bad_record) {
  // Nodes are numbered by their position in the file; the label is read only to step past it and
  // is then dropped. Row i of the KMI and row i of the KMO must therefore describe the same node,
  // because the mappings pair the two arrays by index.
  for (int i = 1; i <= run->curved_binder.npoin_binder; ++i) {
    int label = 0;
    if (chan_read_free(run, unit, {&label, &to(1, i), &to(2, i), &to(3, i)})) {
      *bad_record = i;
      return false;
    }
  }
  return true;
}

bool ReadElements(solver_run *run, int unit, int *status) {
  solver_curved_binder &b = run->curved_binder;
  for (int e = 1; e <= b.nelem_binder; ++e) {
    // One free read stays open for the whole element: five integers come first, and the node
    // numbers are then taken from the same read further down.
    solver_free_read rd;
    int label = 0, material = 0, flag = 0, contact = 0, type = 0;
    int ios = chan_free_begin(run, unit, &rd);
    for (int *v : {&label, &material, &flag, &contact, &type})
      if (!ios) ios = chan_free_next(&rd, v);
    if (ios) {
      solver_input_error(run, status, "IV", e, "binder element line cannot be read");
      return false;
    }
    // The type is checked before it is used, since it decides how many node numbers are read next
    // and lnods_binder has room for nine per element.
    if (type != 1 && type != 2 && type != 4 && type != 5) {
      solver_input_error(run, status, "IV", e, "binder element type " + std::to_string(type));
      return false;
    }
    b.elem_label_binder(e) = label;
    b.eltyp_binder(e) = type;
    for (int k = 1; k <= ntype_to_nodes_number(type); ++k) {
      int n = 0;
      if (chan_free_next(&rd, &n)) {
        solver_input_error(run, status, "IV", e, "binder element line cannot be read");
        return false;
      }
      // A node number may carry a minus sign, so the range test uses its magnitude while the
      // signed value is stored. With 100 nodes, -12 is accepted and kept as -12, and 0 or 101 is
      // rejected. Code that indexes with lnods_binder has to take the absolute value first.
      if (std::abs(n) < 1 || std::abs(n) > b.npoin_binder) {
        solver_input_error(run, status, "IV", e, "binder node number " + std::to_string(n));
        return false;
      }
      b.lnods_binder(k, e) = n;
    }
  }
  return true;
}

void NodeList(solver_run *run) {
  const SolverArray<int> &out = run->curved_binder.nodes_outside_reference;
  // An entry is either 0 or the node's own number, so printing the entry prints the node, in
  // ascending order.
  for (int n = 1; n <= run->commons.npoin; ++n)
    if (out(n) != 0) chan_write_line(run, SOLVER_SUMMARY, FortI(8, out(n)));
}

bool AnyOutside(const solver_run *run) {
  const SolverArray<int> &out = run->curved_binder.nodes_outside_reference;
  for (int n = 1; n <= run->commons.npoin; ++n)
    if (out(n) != 0) return true;
  return false;
}

}  // namespace

// The order of the reads mirrors the layout of the files: the KMI gives nodes and then elements,
// the KMO gives only nodes. The text put in `line` is not used; those calls just move the unit to
// the next block, so adding or dropping one shifts everything read after it.
void read_curved_binder(solver_run *run, int binder_kmi, int binder_kmo, int *status) {
  solver_curved_binder &b = run->curved_binder;
  // Empty counts are refused before any array is created with them.
  if (b.npoin_binder < 1 || b.nelem_binder < 1) {
    Lines(run, {"Unacceptable No. of Nodes or Elements on Binder", "Check the Binder Files if they are Empty"});
    *status = 17;
    return;
  }
  if (!CreateBinder(run, status)) return;
  char line[SOLVER_RECORD + 1];
  rdline(run, binder_kmi, 0, 1, line, 0);
  rdline(run, binder_kmi, 0, 0, line, 0);
  int bad = 0;
  if (!ReadNodes(run, binder_kmi, b.part_binder, &bad)) {
    solver_input_error(run, status, "III", bad, "binder node line cannot be read");
    return;
  }
  rdline(run, binder_kmi, 0, 0, line, 0);
  rdline(run, binder_kmi, 0, 0, line, 0);
  if (!ReadElements(run, binder_kmi, status)) return;
  for (int k = 0; k < 3; ++k) rdline(run, binder_kmo, 0, 1, line, 0);
  if (!ReadNodes(run, binder_kmo, b.blank_binder, &bad)) ResultError(run, status, bad, "node row cannot be read");
}

namespace {

// Maps x, y of `from` for every part node through the binder mesh; found
// nodes get `dims` values of the result in `to`, the others are marked in
// nodes_outside_reference. False when point_mapping fails.
bool MapNodes(solver_run *run, int *status, const solver_mesh_view &mesh, const SolverArray<double> &from,
              SolverArray<double> &to, int dims) {
  // Marks are only set here and not cleared, so marks already in the array still count when
  // AnyOutside looks at it.
  SolverArray<int> &out = run->curved_binder.nodes_outside_reference;
  solver_mesh_index index;
  // The index is built once and reused for every node of this call; it belongs to this mesh view
  // and must not outlive it.
  solver_mesh_index_build(&index, mesh);
  for (int i = 1; i <= run->commons.npoin; ++i) {
    // The lookup is done in plan view: only x and y of the node count, and z is passed as 0.
    const double P[3] = {from(1, i), from(2, i), 0};
    double result[3];
    int found = 0;
    point_mapping_indexed(run, P, index, result, &found, status);
    if (*status) return false;
    // For a node that is not found, its column of `to` keeps the old values, so callers must check
    // the marks before they rely on the result.
    if (found)
      for (int d = 1; d <= dims; ++d) to(d, i) = result[d - 1];
    else
      out(i) = i;
  }
  return true;
}

}  // namespace

void mapping_to_curved_binder(solver_run *run, int *status) {
  solver_finite_elements &f = run->finite_elements;
  const solver_curved_binder &b = run->curved_binder;
  solver_array_fill(run->curved_binder.nodes_outside_reference, 0);
  // The blank nodes are located in the unfolded binder and carried to the formed one, hence three
  // result values. The reverse mapping swaps the two node arrays in the view.
  if (!MapNodes(run, status, solver_binder_view(run, b.part_binder, b.blank_binder), f.nodes_on_blank,
                f.nodes_on_binder, 3)) {
    Lines(run, {"ERROR: Failure in point_mapping", "       detected during mapping to curved binder"});
    return;
  }
  if (!AnyOutside(run)) return;
  Lines(run, {"Some nodes detected outside the Curved Binder", "Please try to extend the curved binder"});
  NodeList(run);
  *status = 19;
}

void mapping_to_unfolded_binder(solver_run *run, int *status) {
  solver_finite_elements &f = run->finite_elements;
  const solver_curved_binder &b = run->curved_binder;
  // The part nodes are located by x and y on the formed binder and carried to its unfolded shape.
  // The target is flat, so only two values are kept.
  if (!MapNodes(run, status, solver_binder_view(run, b.blank_binder, b.part_binder), f.nodal_coordinates,
                f.nodes_on_unfolded_binder, 2)) {
    Lines(run, {"ERROR:Failure in point_mapping", "      detected during mapping to unfolded binder"});
    return;
  }
  if (!AnyOutside(run)) return;
  Lines(run, {"Nodes detected outside the Curved Binder", "========================================"});
  NodeList(run);
  *status = 191;
}
