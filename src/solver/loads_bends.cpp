// Bend lines (block XV), drawbeads (block XVII) and locked beads (block
// XVIII): one record per element a line crosses, or per locked node.
#include <cmath>
#include <string>

#include "solver_bends.h"
#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_mapping.h"
#include "solver_ops.h"
#include "solver_stiffness.h"

namespace {

// Turns three input tables into records in boundary_conditions. rdbend and rdbead hand their
// element tables to ReadElementTable, which walks the items and calls back with a running record
// number r for each flagged one. The callback stores r in a per-element flag array and fills
// record r, so an element leads to its record. Locked beads go by node instead, and take their
// displacement from the curved binder when there is one. All reads advance one input channel, so
// the order of the calls is the layout of the input. Failures travel as a nonzero *status with a
// false return.
constexpr double kDegree = 0.017453299835324287;  // pi / 180 in single precision
// The float literal widened to double is slightly below 0.0001, so a radius given as exactly
// 0.0001 still passes the test in rdbend.
constexpr double kSmallRadius = static_cast<double>(1.0e-4f);

// The text goes into a local buffer and is dropped; the call matters for moving the channel on.
void Record(solver_run *run, int mode) {
  char line[SOLVER_RECORD + 1];
  rdline(run, run->input_channel, run->message_channel, mode, line, 0);
}

// h lines are skipped after the header, m item lines follow, and active is the number of records
// to create, which may be less than m.
struct TableHeader {
  int h = 0, m = 0, active = 0;
};

bool ReadHeader(solver_run *run, int *status, const char *block, TableHeader *t) {
  if (chan_read_free(run, run->input_channel, {&t->h, &t->m, &t->active})) {
    solver_input_error(run, status, block, 1, "table header cannot be read");
    return false;
  }
  // The counts become loop limits and array sizes, so negative ones are refused before use.
  if (t->h < 0 || t->m < 0 || t->active < 0) {
    solver_input_error(run, status, block, 1, "negative table count");
    return false;
  }
  return true;
}

void SkipLines(solver_run *run, int n) {
  for (int k = 0; k < n; ++k) Record(run, 0);
}

// Part position of the natural point P of element e.
void PartPoint(solver_run *run, int e, const double P[2], double out[3]) {
  solver_element record;
  update_element(run, &record, e);
  double shape[9] = {0}, deriv[18];
  eform(deriv, P[1], P[0], record.node_count, shape);
  solver_mat_point point{};
  update_point_coordinates(&point, record, shape);
  for (int d = 0; d < 3; ++d) out[d] = point.part_position[d];
}

// The meaning of v depends on the table: radius, friction and angle in degrees for a bend line,
// force per length and strain offset for a drawbead.
struct Item {
  int element = 0, flag = 0;
  double P1[2] = {0, 0}, P2[2] = {0, 0};
  double v[3] = {0, 0, 0};
};

// Reads values numbers into v, which has room for three. Once ios is nonzero nothing more is read,
// and entries not reached keep their zeros.
bool ReadItem(solver_run *run, int *status, const char *block, int record, int values, Item *it) {
  solver_free_read rd;
  int ios = chan_free_begin(run, run->input_channel, &rd);
  for (int *p : {&it->element, &it->flag})
    if (!ios) ios = chan_free_next(&rd, p);
  for (double *p : {&it->P1[0], &it->P1[1], &it->P2[0], &it->P2[1]})
    if (!ios) ios = chan_free_next(&rd, p);
  for (int k = 0; k < values && !ios; ++k) ios = chan_free_next(&rd, &it->v[k]);
  if (ios) solver_input_error(run, status, block, record, "item cannot be read");
  return ios == 0;
}

void FillBendline(solver_run *run, int r, const Item &it) {
  solver_bendline &b = run->boundary_conditions.bendline(r);
  b = solver_bendline{};
  b.element = it.element;
  nearest_int_point(run, it.element, it.P1, it.P2, b.nearest_point);
  for (int q = 0; q < 2; ++q) {
    b.start[q] = it.P1[q];
    b.end[q] = it.P2[q];
  }
  const double ds = it.P2[0] - it.P1[0], dt = it.P2[1] - it.P1[1];
  const double L = std::sqrt(ds * ds + dt * dt);
  // A line whose ends coincide keeps the zero direction of the reset instead of dividing by zero.
  // From (0, 0) to (0.3, 0.4), L is 0.5 and the direction (0.6, 0.8).
  if (L != 0) {
    b.direction[0] = ds / L;
    b.direction[1] = dt / L;
  }
  // This call gets the record number and not the item, so the element, ends and direction are
  // stored in the record before it.
  normals_to_bendline(run, r, b.normal);
  PartPoint(run, it.element, it.P1, b.start_part);
  PartPoint(run, it.element, it.P2, b.end_part);
  double len = 0;
  for (int d = 0; d < 3; ++d) {
    b.part_vector[d] = b.end_part[d] - b.start_part[d];
    len += b.part_vector[d] * b.part_vector[d];
  }
  b.part_length = std::sqrt(len);
  b.bend_radius = it.v[0];
  b.friction = it.v[1];
  // Belt friction: exp(friction * angle) - 1 with the angle in radians. Friction 0.1 over 90
  // degrees gives exp(0.157) - 1, about 0.170; zero friction gives 0.
  b.force_coefficient = std::exp(it.v[1] * it.v[2] * kDegree) - 1;
}

void FillDrawbead(solver_run *run, int r, const Item &it) {
  solver_drawbead &d = run->boundary_conditions.drawbead(r);
  d = solver_drawbead{};
  d.element = it.element;
  d.flag_word = it.flag;
  for (int q = 0; q < 2; ++q) {
    d.start[q] = it.P1[q];
    d.end[q] = it.P2[q];
  }
  PartPoint(run, it.element, it.P1, d.start_part);
  PartPoint(run, it.element, it.P2, d.end_part);
  d.force_per_length = it.v[0];
  // The sign is turned on storing: 0.02 in the input becomes -0.02 here.
  d.strain_offset = -it.v[1];
}

// The result is false in every case, so a reader can report, set the code and leave in one return
// statement.
bool Wrong(solver_run *run, int *status, const char *line, int code) {
  chan_write_free(run, SOLVER_SUMMARY, {line});
  *status = code;
  return false;
}

bool HasBinder(const solver_run *run) {
  return run->curved_binder.npoin_binder != 0 && run->curved_binder.nelem_binder != 0;
}

// The binder point over the part position of a locked node, minus it.
bool LockedOnBinder(solver_run *run, int *status, const solver_mesh_index &binder, solver_lockedbead &lb) {
  // Without a binder the displacement stays at the zeros set by LockedBeads, and the node is still
  // locked.
  if (!HasBinder(run)) return true;
  const SolverArray<double> &x = run->finite_elements.nodal_coordinates;
  const double P[3] = {x(1, lb.node), x(2, lb.node), x(3, lb.node)};
  double result[3];
  int found = 0;
  point_mapping_indexed(run, P, binder, result, &found, status);
  // Tested before found: a distorted binder element also leaves found at 0, and its own code would
  // otherwise be replaced by 66.
  if (*status) return false;
  if (!found) {
    chan_write_free(run, SOLVER_SUMMARY, {"Error: Nodes Outside the Curved Binder"});
    chan_write_free(run, SOLVER_SUMMARY, {"       Detected in -rdbead-"});
    *status = 66;
    return false;
  }
  // The node is located by x and y alone, so the height comes from the binder: a node at z = 10
  // under a binder point at z = 12 gets 2 in the third component.
  for (int d = 0; d < 3; ++d) lb.displacement[d] = result[d] - P[d];
  return true;
}

bool LockedBeads(solver_run *run, int *status) {
  solver_boundary_conditions &b = run->boundary_conditions;
  TableHeader t;
  if (!ReadHeader(run, status, "XVIII", &t)) return false;
  b.active_lockedbead_nodes = t.active;
  if (t.active <= 0) return true;
  *status = solver_create(run, 64, b.lockedbead, {t.active});
  if (*status) return false;
  SkipLines(run, t.h);
  // One index over the binder for all locked nodes.
  solver_mesh_index binder{};
  if (HasBinder(run)) {
    const solver_curved_binder &cb = run->curved_binder;
    // The same coordinates serve for searching and for interpolating, so the result is a point on
    // part_binder itself.
    solver_mesh_index_build(&binder, solver_binder_view(run, cb.part_binder, cb.part_binder));
  }
  int r = 0;
  for (int i = 1; i <= t.m; ++i) {
    int v[2] = {0, 0};
    if (chan_read_free_ints(run, run->input_channel, v, 2)) {
      solver_input_error(run, status, "XVIII", 1 + t.h + i, "item cannot be read");
      return false;
    }
    // Only a flag of exactly 1 locks a node, whereas the element tables take any nonzero flag.
    if (v[1] != 1) continue;
    // r counts the locked nodes, i the lines. With active = 2, a third flagged line makes r 3 and
    // ends with code 65 before a record past the end is touched.
    if (++r > t.active) return Wrong(run, status, "Wrong LockedBead data", 65);
    if (v[0] < 1 || v[0] > run->commons.npoin) {
      solver_input_error(run, status, "XVIII", 1 + t.h + i, "node number " + std::to_string(v[0]));
      return false;
    }
    solver_lockedbead &lb = b.lockedbead(r);
    lb = solver_lockedbead{};
    lb.node = v[0];
    if (!LockedOnBinder(run, status, binder, lb)) return false;
    // Two entries per node, counted from 1: node 5 sets entries 9 and 10.
    run->geometry_data.iffix(2 * v[0] - 1) = 1;
    run->geometry_data.iffix(2 * v[0]) = 1;
  }
  return true;
}

bool ElementInRange(const solver_run *run, int e) { return e >= 1 && e <= run->commons.nelem; }

// One element table: header, skipped lines, then each active item with its
// record number handed to on_item.
template <class Rec, class OnItem>
bool ReadElementTable(solver_run *run, int *status, const char *block, int values, int create_code,
                      SolverArray<Rec> &records, int *active, const char *wrong, int wrong_code, OnItem on_item) {
  TableHeader t;
  if (!ReadHeader(run, status, block, &t)) return false;
  *active = t.active;
  // With no active records nothing is created, but the lines are still read to keep the channel in
  // step; a flagged item then fails below, as r = 1 exceeds 0.
  if (t.active > 0) {
    *status = solver_create(run, create_code, records, {t.active});
    if (*status) return false;
  }
  SkipLines(run, t.h);
  int r = 0;
  for (int i = 1; i <= t.m; ++i) {
    Item it;
    if (!ReadItem(run, status, block, 1 + t.h + i, values, &it)) return false;
    if (it.flag == 0) continue;
    // The element range is checked here because both callbacks index their flag array with it at
    // once.
    if (++r > t.active || !ElementInRange(run, it.element)) return Wrong(run, status, wrong, wrong_code);
    on_item(r, it);
  }
  return true;
}

}  // namespace

void rdbend(solver_run *run, int *status) {
  solver_boundary_conditions &b = run->boundary_conditions;
  *status = 0;
  Record(run, 0);
  *status = solver_create(run, 67, b.bendline_flag, {run->commons.nelem});
  if (*status) return;
  solver_array_fill(b.bendline_flag, 0);
  const bool ok = ReadElementTable(run, status, "XV", 3, 68, b.bendline, &b.active_bendline_elements,
                                   "Wrong bendline data", 69, [&](int r, const Item &it) {
                                     // An element crossed by two lines keeps the later record
                                     // number in its flag; both records are filled.
                                     b.bendline_flag(it.element) = r;
                                     FillBendline(run, r, it);
                                     // A small radius does not stop the table, so each such
                                     // element is named in one run; the nonzero status makes
                                     // loads_input stop afterwards.
                                     if (it.v[0] < kSmallRadius) {
                                       chan_write_free(run, SOLVER_SUMMARY,
                                                       {"too small bending radius, element ", it.element});
                                       *status = 691;
                                     }
                                   });
  if (!ok) return;
  Record(run, 1);
}

void rdbead(solver_run *run, int *status) {
  solver_boundary_conditions &b = run->boundary_conditions;
  *status = 0;
  Record(run, 0);
  SolverArray<int> &flags = run->blankholding_force.drawbead_flag;
  *status = solver_create(run, 61, flags, {run->commons.nelem});
  if (*status) return;
  // Elements without a drawbead hold 1 and the others -r, so the sign tells them apart and the
  // magnitude gives the record.
  solver_array_fill(flags, 1);
  const bool ok = ReadElementTable(run, status, "XVII", 2, 62, b.drawbead, &b.active_drawbead_elements,
                                   "Wrong drawbead data", 63, [&](int r, const Item &it) {
                                     flags(it.element) = -r;
                                     FillDrawbead(run, r, it);
                                   });
  if (!ok) return;
  Record(run, 1);
  Record(run, 0);
  if (!LockedBeads(run, status)) return;
  Record(run, 1);
}
