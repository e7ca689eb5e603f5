// Count checks before the arrays, and the connectivity and front checks.
#include <climits>
#include <string>

#include "fortfmt.h"
#include "solver_ops.h"

namespace {

// Tests the model's counts before arrays are sized from them, then examines element connectivity
// and computes the largest width of the solver front. check4 needs the elements, their processing
// order and the fixed nodes in place, and leaves the width in kfron, where check_front_width turns
// an excess into a status. Findings are written to the summary, and check4 also returns them in
// error_flags, indexed by error number.
enum { ERROR_FLAGS = 24 };

void Lines(solver_run *run, std::initializer_list<const char *> lines) {
  for (const char *l : lines) chan_write_line(run, SOLVER_SUMMARY, l);
}

void ErrorNumber(solver_run *run, int error) {
  chan_write_line(run, SOLVER_SUMMARY, "     error no:" + FortI(3, error));
  Lines(run, {"", ""});
}

void Stars(solver_run *run) { Lines(run, {"**********", ""}); }

void FrontTooLarge(solver_run *run, int kfron) {
  Lines(run, {"     error: 21", "", ""});
  chan_write_line(run, SOLVER_SUMMARY, "     too large front width" + FortI(5, kfron));
  Lines(run, {""});
  Stars(run);
}

// A count that must not be negative, and the entries of the largest array
// it sizes, which must fit a 32-bit index.
struct CountCheck {
  const char *name;
  int value;
  long long per_entry;
};

bool CountsFit(solver_run *run) {
  const solver_commons &c = run->commons;
  const CountCheck checks[] = {
      {"npoin", c.npoin, 3}, {"nelem", c.nelem, 54}, {"nmats", c.nmats, 21},
      {"nvfix", c.nvfix, 5}, {"ntrac", c.ntrac, 2},  {"ndgrp", c.ndgrp, 3},
  };
  bool ok = true;
  // The loop runs through the whole list, so one run reports all bad counts. The product is formed
  // in 64 bits because it may itself exceed the 32-bit limit; with 54 entries per element, nelem
  // may reach 39768214.
  for (const CountCheck &k : checks) {
    if (k.value < 0) {
      chan_write_free(run, SOLVER_SUMMARY, {std::string("error: negative count ") + k.name + " =", k.value});
      ok = false;
    } else if ((static_cast<long long>(k.value) + 1) * k.per_entry > INT_MAX) {
      chan_write_free(run, SOLVER_SUMMARY,
                      {std::string("error: arrays too large for count ") + k.name + " =", k.value});
      ok = false;
    }
  }
  return ok;
}

}  // namespace

// Writes the message and sets the status but does not stop anything, so a caller has to return by
// itself. Record 0 is used where the message belongs to the block as a whole.
void solver_input_error(solver_run *run, int *status, const char *block, int record,
                        const std::string &what) {
  chan_write_free(run, SOLVER_SUMMARY,
                  {std::string("error in KMI block ") + block + ", record", record, ": " + what});
  *status = SOLVER_INPUT_WRONG;
}

void check1(solver_run *run, int *status, int dof_per_node, int nodes_per_element) {
  const solver_commons &c = run->commons;
  struct Test {
    int error;
    bool failed;
    const char *line;
  };
  const Test tests[] = {
      {1, c.npoin < 1, "     zero or illegal number of nodes"},
      {6, nodes_per_element < 2 || nodes_per_element > 9, "     wrong no of nodes per element"},
      {7, dof_per_node < 2 || dof_per_node > 6, "     wrong no of degrees of freedom per element"},
      {8, c.nmats < 2, "     wrong no of materials lists"},
  };
  // Failures are collected instead of stopping at the first, so that the listing by echo comes
  // once, after all diagnoses.
  bool any = false;
  for (const Test &t : tests) {
    if (!t.failed) continue;
    any = true;
    ErrorNumber(run, t.error);
    Lines(run, {t.line, ""});
    Stars(run);
    if (run->thickmod_build) {
      chan_write_line(run, run->message_channel, "");
      chan_write_line(run, run->message_channel, "");
      chan_write_line(run, run->message_channel, " diagnosis by check1, error" + FortI(3, t.error));
    }
  }
  if (any) {
    echo(run);
    *status = SOLVER_INPUT_WRONG;
    return;
  }
  // Reached only when the basic tests pass. The status is not written on success, so the caller
  // must set it beforehand.
  if (!CountsFit(run)) *status = SOLVER_INPUT_WRONG;
}

namespace {

void CheckFront(solver_run *run, int *status, int *error_flags, SolverArray<int> &last_position,
                SolverArray<int> &order_list) {
  solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  const int npoin = c.npoin, nelem = c.nelem;

  int repeated = 0;
  for (int e = 1; e <= nelem; ++e) {
    int type = g.ntype(e);
    // Elements of type 0 are left out here and from the processing order below.
    if (type == 0) continue;
    int nn = g.number_of_nodes(e);
    // Each pair of positions is compared once, so a node that occurs three times in an element is
    // counted as three repeats.
    for (int a = 1; a <= nn; ++a)
      for (int b = a + 1; b <= nn; ++b) {
        if (g.lnods(a, e) != g.lnods(b, e)) continue;
        if (repeated++ == 0) Lines(run, {"     error: 17", "", ""});
        chan_write_line(run, SOLVER_SUMMARY, "     repeated node number " +
                                                 FortI(9, g.node_label(g.lnods(a, e))) +
                                                 " in element:" + FortI(6, e));
        Lines(run, {""});
      }
  }
  if (repeated) error_flags[17] = repeated;

  // Each node enters the front with the element that first holds it and
  // leaves it before the element after the one that last holds it.
  int count = 0;
  // Packs the elements that take part into consecutive positions, so count can be smaller than
  // nelem.
  for (int k = 1; k <= nelem; ++k)
    if (g.ntype(g.ipoint(k)) != 0) order_list(++count) = g.ipoint(k);
  for (int k = 1; k <= count; ++k) {
    int e = order_list(k);
    for (int a = 1; a <= g.number_of_nodes(e); ++a) {
      int n = g.lnods(a, e);
      // ndfro holds the net change in front width at an element, two unknowns per node. A position
      // of 0 marks the node's first appearance; overwriting it on later ones leaves the last
      // position.
      if (last_position(n) == 0) g.ndfro(e) += 2;
      last_position(n) = k;
    }
  }
  int free_nodes = 0;
  for (int n = 1; n <= npoin; ++n) {
    int k = last_position(n);
    if (k == 0)
      ++free_nodes;
    else if (k < count)
      g.ndfro(order_list(k + 1)) -= 2;
  }
  for (int i = 1; i <= c.nvfix; ++i) {
    int n = g.nofix(i);
    // Entries with node 0 are passed over; ReadFixedLine does not set nofix for sliding
    // constraints.
    if (n != 0 && last_position(n) == 0)
      chan_write_free(run, SOLVER_SUMMARY,
                      {"warning: prescribed displacement on ", "free node ", g.node_label(n), " is ignored"});
  }
  if (free_nodes) {
    chan_write_free(run, SOLVER_SUMMARY, {});
    chan_write_free(run, SOLVER_SUMMARY, {"there are ", free_nodes, " free nodes in ", "this mesh"});
    chan_write_free(run, SOLVER_SUMMARY, {"these nodes can be automatically removed using"});
    chan_write_free(run, SOLVER_SUMMARY, {"mesh editing capabilities in the Graphic ", "User Interface"});
    chan_write_free(run, SOLVER_SUMMARY, {});
    // A user-defined blank cannot go on with free nodes: status 100 ends the check before the
    // front width is computed.
    if (run->user_defined_blank.user_defined_blank_analysis == 1) {
      *status = 100;
      return;
    }
  }
  if (repeated) Stars(run);

  int width = 0, widest_element = 0;
  c.kfron = 0;
  for (int k = 1; k <= count; ++k) {
    int e = order_list(k);
    // The running sum of the changes is the width while element e is in the front, and its maximum
    // becomes kfron.
    width += g.ndfro(e);
    if (width > c.kfron) {
      c.kfron = width;
      widest_element = e;
    }
  }
  if (c.kfron > SOLVER_MAX_FRONT) {
    error_flags[21] = c.kfron;
    FrontTooLarge(run, c.kfron);
  }
  if (run->thickmod_build) {
    chan_write_free(run, run->message_channel, {"ele with max kfron :", widest_element});
    chan_write_free(run, run->message_channel, {"mx kfron:", c.kfron});
    chan_write_line(run, run->message_channel, "");
    chan_write_line(run, run->message_channel, "maximum frontwidth encountered =" + FortI(5, c.kfron));
  }
  bool any = false;
  for (int k = 13; k <= ERROR_FLAGS; ++k) {
    if (!error_flags[k]) continue;
    any = true;
    if (run->thickmod_build) {
      chan_write_line(run, run->message_channel, "");
      chan_write_line(run, run->message_channel, "");
      chan_write_line(run, run->message_channel, " diagnosis by check4, error" + FortI(3, k) + "      associated number" +
                                                     FortI(5, error_flags[k]));
    }
  }
  // The status becomes 0 even when flags are set; the caller judges flag 17, and check_front_width
  // judges the width.
  if (any) echo(run);
  *status = 0;
}

}  // namespace

void check4(solver_run *run, int *status, int *error_flags) {
  solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  const int npoin = c.npoin, nelem = c.nelem;
  // Per node the order position of its last appearance (0 = never seen),
  // and the elements in processing order.
  SolverArray<int> last_position = {};
  SolverArray<int> order = {};
  // If the first creation fails, the second is skipped, so the releases below also apply to an
  // array still in its {} state.
  if (solver_create(run, 231, last_position, {npoin}) || solver_create(run, 231, order, {nelem})) {
    solver_array_release(last_position);
    solver_array_release(order);
    chan_write_free(run, SOLVER_SUMMARY, {});
    chan_write_free(run, SOLVER_SUMMARY, {"error in memory allocation in check4"});
    chan_write_free(run, SOLVER_SUMMARY, {});
    *status = 231;
    return;
  }
  // CheckFront only adds to and subtracts from ndfro, so values from an earlier pass must be
  // cleared first.
  solver_array_fill(g.ndfro, 0);
  CheckFront(run, status, error_flags, last_position, order);
  solver_array_release(last_position);
  solver_array_release(order);
}

void check_front_width(solver_run *run, int *status) {
  solver_commons &c = run->commons;
  chan_write_line(run, SOLVER_SUMMARY, " Maximum front width:         " + FortI(9, c.kfron));
  chan_write_line(run, SOLVER_SUMMARY, "");
  if (c.kfron > SOLVER_MAX_FRONT) {
    FrontTooLarge(run, c.kfron);
    // An earlier failure keeps its own code; 55 is set only when there was none.
    if (*status == 0) *status = 55;
  }
}
