// Model input: blocks III to X of the KMI file.
#include <cmath>
#include <string>

#include "fortfmt.h"
#include "solver_ops.h"

namespace {

// Reads nodes, elements, materials, strain condition, fixed nodes and pad pressures in the order
// in which their blocks stand in the input, and stores them in the run's shared tables.
// input_geometry_data drives the sequence, and a reader that fails sets the status and returns
// false, which ends it. Later steps use what earlier ones stored: the displacement scale needs the
// node extents, the material lists need the count of welded elements, and pad items need the
// element types. The connectivity and front checks come last, once the elements, their order and
// the fixed nodes are known.
enum { PROPERTIES = 21, MAX_ERROR_FLAGS = 25 };

// Carries the run, the caller's status and the input channel through the readers. The line buffer
// is shared: after NextBlock it holds the new block's title, which ReadPads examines.
struct Input {
  solver_run *run;
  int *status;
  int in;
  char line[SOLVER_RECORD + 1];

  void Record(int mode) { rdline(run, in, run->message_channel, mode, line, 0); }
  // Ends the block and reads the next block's title.
  void NextBlock() {
    Record(1);
    Record(0);
  }
  // Returns false in all cases, so a reader can report an error and leave in one return statement.
  bool Fail(const char *block, int record, const std::string &what) {
    solver_input_error(run, status, block, record, what);
    return false;
  }
};

std::string Value(const char *name, long v) { return std::string(name) + " " + std::to_string(v); }

// A real truncated to an integer, kept inside the integer range.
int TruncInt(double v) {
  // The negated comparison catches NaN along with values that are too low, and v != v then
  // separates NaN, which gives 0. Converting a real outside the int range is undefined in C++,
  // hence the limits. For example, -3.9 gives -3 and 1e12 gives 2147483647.
  if (!(v > -2147483648.0)) return v != v ? 0 : -2147483647 - 1;
  if (v >= 2147483647.0) return 2147483647;
  return static_cast<int>(v);
}

bool NodeInRange(const solver_run *run, int n) { return n >= 1 && n <= run->commons.npoin; }

bool CreateNodeArrays(Input &io) {
  solver_run *run = io.run;
  solver_finite_elements &f = run->finite_elements;
  int np = run->commons.npoin;
  int rc = solver_create(run, 50, f.displacements_correction, {2, np});
  // After the first failure the remaining creations are skipped, and its code becomes the status.
  if (!rc) rc = solver_create(run, 50, f.nodes_on_blank, {3, np});
  if (!rc) rc = solver_create(run, 50, f.nodes_on_binder, {3, np});
  if (!rc) rc = solver_create(run, 50, f.nodes_on_unfolded_binder, {2, np});
  if (!rc) rc = solver_create(run, 50, f.nodal_coordinates, {3, np});
  if (!rc) return true;
  chan_write_free(run, SOLVER_SUMMARY, {});
  chan_write_free(run, SOLVER_SUMMARY, {"error in allocation of memory in routine - input"});
  chan_write_free(run, SOLVER_SUMMARY, {"merror =", rc});
  chan_write_free(run, SOLVER_SUMMARY, {});
  *io.status = rc;
  return false;
}

bool ReadNodes(Input &io) {
  solver_run *run = io.run;
  solver_geometry_data &g = run->geometry_data;
  solver_finite_elements &f = run->finite_elements;
  io.Record(0);
  for (int n = 1; n <= run->commons.npoin; ++n) {
    int label = 0;
    double x = 0, y = 0, z = 0;
    if (chan_read_free(run, io.in, {&label, &x, &y, &z}))
      return io.Fail("III", n, "node line cannot be read");
    // The label is kept for messages only; nodes are addressed by their position n in the block,
    // and element lines use these positions too.
    g.node_label(n) = label;
    f.nodal_coordinates(1, n) = x;
    f.nodal_coordinates(2, n) = y;
    f.nodal_coordinates(3, n) = z;
    // The first node sets both ends of each range, so no extents from an earlier model remain.
    if (n == 1) {
      g.x_minimum = g.x_maximum = x;
      g.y_minimum = g.y_maximum = y;
      g.z_minimum = g.z_maximum = z;
    }
    g.x_minimum = std::fmin(g.x_minimum, x);
    g.x_maximum = std::fmax(g.x_maximum, x);
    g.y_minimum = std::fmin(g.y_minimum, y);
    g.y_maximum = std::fmax(g.y_maximum, y);
    g.z_minimum = std::fmin(g.z_minimum, z);
    g.z_maximum = std::fmax(g.z_maximum, z);
  }
  return true;
}

bool InitialBlank(Input &io) {
  solver_run *run = io.run;
  solver_commons &c = run->commons;
  solver_finite_elements &f = run->finite_elements;
  // Three starts are possible: a previous result when iterations are renewed, the part flattened
  // to z = 0 when the hydroforming flag is below 2, and otherwise the part unrolled from a tube.
  if (c.renew_iterations != 0) {
    read_nodes_on_blank(run, io.status);
    if (*io.status) return false;
  } else if (c.hydroforming_test_flag < 2) {
    for (int n = 1; n <= c.npoin; ++n) {
      f.nodes_on_blank(1, n) = f.nodal_coordinates(1, n);
      f.nodes_on_blank(2, n) = f.nodal_coordinates(2, n);
      f.nodes_on_blank(3, n) = 0.0;
    }
    copy_blank_to_binder(run);
  } else {
    create_initial_guess(run);
    // Works from the blank that create_initial_guess has just written, so the two calls cannot be
    // swapped.
    map_solution_on_tube(run);
  }
  for (int n = 1; n <= c.npoin; ++n)
    for (int d = 1; d <= 2; ++d) f.nodes_on_unfolded_binder(d, n) = f.nodal_coordinates(d, n);
  return true;
}

bool ProjectOnBinder(Input &io) {
  solver_run *run = io.run;
  if (run->curved_binder.curved_binder_analysis != 1) return true;
  int rc = solver_create(run, 181, run->curved_binder.nodes_outside_reference, {run->commons.npoin});
  if (rc) {
    *io.status = rc;
    return false;
  }
  // A nonzero flag skips the projection, and the step then succeeds with just the array created.
  if (run->commons.check_part_projects_on_binder == 0) {
    mapping_to_unfolded_binder(run, io.status);
    // Whatever code the mapping returned, the status handed on is 511.
    if (*io.status) {
      chan_write_free(run, SOLVER_SUMMARY, {"Failure in projecting Part onto Binder"});
      chan_write_free(run, SOLVER_SUMMARY, {"The Binder is too small to cover the Part"});
      *io.status = 511;
      return false;
    }
  }
  return true;
}

void InitialDisplacementScale(solver_run *run) {
  const solver_geometry_data &g = run->geometry_data;
  double d = std::fmax(g.x_maximum - g.x_minimum, g.y_maximum - g.y_minimum);
  double dz = g.z_maximum - g.z_minimum;
  // This is the length by which the part's diagonal exceeds its larger side in plan, times pi.
  // With d = 400 and dz = 300 the excess is 100, h is about 314.15 and the stored value about
  // 0.0016. A flat part gives h = 0, and the value 1.0 avoids the division.
  double h = (std::sqrt(d * d + dz * dz) - d) * static_cast<double>(3.1415f);
  run->blankholding_force.inverted_initial_guess_for_disp = h == 0.0 ? 1.0 : 0.5 / h;
}

void ListElement(solver_run *run, int e) {
  const solver_geometry_data &g = run->geometry_data;
  std::string l = FortI(6, g.element_label(e)) + FortI(3, g.matno(e)) + FortI(3, g.ngeon(e)) +
                  FortI(3, g.number_of_nodes(e)) + FortI(3, g.ntype(e));
  for (int k = 1; k <= 9; ++k) l += FortI(6, g.lnods(k, e));
  chan_write_line(run, run->message_channel, l);
}

bool ReadElement(Input &io, int e) {
  solver_run *run = io.run;
  solver_geometry_data &g = run->geometry_data;
  const int nmats = run->commons.nmats;
  solver_free_read rd;
  int label = 0, material = 0, udb_flag = 0, contact = 0, type = 0;
  // Read item by item, because the element type on the line decides how many node numbers follow.
  int ios = chan_free_begin(run, io.in, &rd);
  for (int *v : {&label, &material, &udb_flag, &contact, &type})
    if (!ios) ios = chan_free_next(&rd, v);
  if (ios) return io.Fail("IV", e, "element line cannot be read");
  if (type != 1 && type != 2 && type != 4 && type != 5) return io.Fail("IV", e, Value("element type", type));
  // Negative numbers pass on purpose: they mark an element whose points take their materials from
  // the welded-blank table. Zero and numbers above nmats - 1 are refused.
  if (material == 0 || material > nmats - 1) return io.Fail("IV", e, Value("material", material));
  int nodes = ntype_to_nodes_number(type);
  for (int k = 1; k <= nodes; ++k) {
    int n = 0;
    if (chan_free_next(&rd, &n)) return io.Fail("IV", e, "element line cannot be read");
    if (!NodeInRange(run, n)) return io.Fail("IV", e, Value("node number", n));
    g.lnods(k, e) = n;
    // Counts how many element places refer to the node; ReadElements clears the counts before the
    // first element.
    g.nconn(n) += 1;
  }
  if (run->user_defined_blank.user_defined_blank_analysis == 1) {
    if (type > 2) {
      chan_write_free(run, SOLVER_SUMMARY, {"ERROR: Quadratic Elements are not supported"});
      chan_write_free(run, SOLVER_SUMMARY, {"       by the User Defined Blank Analysis"});
      *io.status = 100;
      return false;
    }
    run->user_defined_blank.minimum_part_element_flag(e) = udb_flag;
  }
  g.matno(e) = material;
  // twb_input later compares this total with the count in its own block.
  if (material < 0) run->tailored_welded_blank.n_twb += 1;
  // Caps the number at ngeos: material 5 with ngeos = 3 is stored as 3.
  g.ngeon(e) = material > run->commons.ngeos ? run->commons.ngeos : material;
  // The input holds thousandths, so 250 becomes 0.25.
  g.contact_step(e) = contact / 1000.0;
  g.ntype(e) = type;
  g.number_of_nodes(e) = nodes;
  g.element_label(e) = label;
  if (run->thickmod_build) ListElement(run, e);
  return true;
}

bool ReadElements(Input &io) {
  solver_run *run = io.run;
  solver_geometry_data &g = run->geometry_data;
  const int nelem = run->commons.nelem;
  io.NextBlock();
  // The flag list has no code of its own; without it the run cannot go on,
  // so its failure takes the element arrays' code.
  int rc = 0;
  if (run->user_defined_blank.user_defined_blank_analysis == 1) {
    rc = solver_create(run, 52, run->user_defined_blank.minimum_part_element_flag, {nelem});
    // The flags start at 1, and ReadElement then replaces them with those on the element lines.
    solver_array_fill(run->user_defined_blank.minimum_part_element_flag, 1);
  }
  if (!rc) rc = solver_create(run, 52, g.ntype, {nelem});
  if (!rc) rc = solver_create(run, 52, g.ngeon, {nelem});
  if (!rc) rc = solver_create(run, 52, g.element_label, {nelem});
  if (rc) {
    *io.status = rc;
    return false;
  }
  // ReadElement only increments these counts, so they must start from 0.
  solver_array_fill(g.nconn, 0);
  for (int e = 1; e <= nelem + run->commons.iterm27; ++e)
    if (!ReadElement(io, e)) return false;
  return true;
}

void ElementOrder(solver_run *run) {
  solver_geometry_data &g = run->geometry_data;
  int rc = 0, input_front = 0, new_front = 0;
  optim1(run, &rc, &input_front, &new_front);
  // The order left by optim1 is kept if its front is no wider than that of the input order. A
  // failure, or a front growing from 60 to 72, restores the input order.
  if (rc != 0 || input_front < new_front)
    for (int e = 1; e <= run->commons.nelem; ++e) g.ipoint(e) = e;
}

bool ReadMaterials(Input &io) {
  solver_run *run = io.run;
  const int nmats = run->commons.nmats;
  io.NextBlock();
  for (int k = 1; k <= nmats; ++k) {
    int m = 0, ignored = 0;
    double v[PROPERTIES] = {};
    // A material takes three lines, so the second one starts at record 4.
    int record = 3 * (k - 1) + 1;
    if (chan_read_free(run, io.in, {&m, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]}))
      return io.Fail("V", record, "material line cannot be read");
    // The number on the line, not the position k, chooses the row of the property table; if a
    // number occurs twice, the later one overwrites the earlier.
    if (m < 0 || m > nmats) return io.Fail("V", record, Value("material number", m));
    for (int line = 1; line <= 2; ++line) {
      // Each line carries seven values: the first filled v[0] to v[6], and these two fill v[7] to
      // v[13] and v[14] to v[20].
      double *w = &v[7 * line];
      if (chan_read_free(run, io.in, {&ignored, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6]}))
        return io.Fail("V", record + line, "material line cannot be read");
    }
    for (int col = 1; col <= PROPERTIES; ++col)
      run->geometry_data.material_properties(m, col) = v[col - 1];
  }
  // n_twb is final only after the elements have been read, so this depends on ReadElements having
  // run.
  if (run->tailored_welded_blank.n_twb != 0) {
    run->tailored_welded_blank.total_mat_list = nmats;
    run->tailored_welded_blank.total_mat_number = PROPERTIES;
  }
  return true;
}

bool ReadStrainCondition(Input &io) {
  solver_run *run = io.run;
  io.NextBlock();
  // Without this analysis the block's data stay unread; the mode 1 record at the start of
  // ReadFixedNodes moves past them.
  if (run->autobc.autobc_analysis != 1) return true;
  double ignored1 = 0, ignored2 = 0;
  solver_autobc &a = run->autobc;
  solver_file_io_numbers &f = run->file_io_numbers;
  // The path may be longer than a record: this read takes the whole line.
  if (chan_read_free(run, io.in,
                     {&ignored1, &ignored2, &a.ref_node, &a.ex, &a.ey, &a.exy,
                      solver_item(f.partkmoprevious_for_vellbc, SOLVER_TEXT), &f.new_kmo_flag}))
    return io.Fail("VI", 1, "strain condition line cannot be read");
  if (!NodeInRange(run, a.ref_node)) return io.Fail("VI", 1, Value("ref_node", a.ref_node));
  return true;
}

struct GroupHeader {
  int lines, entity, kind;
};

bool ReadGroupHeaders(Input &io) {
  solver_run *run = io.run;
  solver_boundary_conditions &b = run->boundary_conditions;
  for (int grp = 1; grp <= run->commons.ndgrp; ++grp) {
    int number = 0, lines = 0, kind = 0, code = 0, entity = 0, more = 0;
    if (chan_read_free(run, io.in, {&number, &lines, &kind, &code, &entity, &more}))
      return io.Fail("VIII", grp, "group header cannot be read");
    if (lines < 0) return io.Fail("VIII", grp, Value("line count", lines));
    if (run->thickmod_build)
      chan_write_free(run, run->message_channel, {number, lines, kind, code, entity, more});
    // The table's rows are line count, entity and kind, which is not the order on the header line;
    // ReadFixedNodes reads them back by these row numbers.
    b.fixnode_table(1, grp) = lines;
    b.fixnode_table(2, grp) = entity;
    b.fixnode_table(3, grp) = kind;
    // Counted here so that ReadFixedNodes can clear exy once all groups have been read.
    if (code < -9999 && entity == 1) run->autobc.number_of_sym_lines += 1;
  }
  return true;
}

// Restraint code: its two leading digits (of six) fix x and y.
bool DecodeRestraint(solver_run *run, int n, int code) {
  if (code < 0 || code >= 1000000) return false;
  // Keeps the two leading digits and drops the other four: 100000 gives 10 and fixes x, 10000
  // gives 1 and fixes y, 110000 gives 11 and fixes both. A code of 0 is valid and fixes neither.
  int c = code / 10000;
  if (c != 0 && c != 1 && c != 10 && c != 11) return false;
  int p = 10;
  for (int d = 1; d <= 2; ++d) {
    if (c >= p) {
      // Two places per node, x before y: node 5 uses places 9 and 10.
      run->geometry_data.iffix(2 * (n - 1) + d) = 1;
      c -= p;
    }
    p /= 10;
  }
  return true;
}

bool ReadFixedLine(Input &io, int record, int kind, int *entry) {
  solver_run *run = io.run;
  solver_geometry_data &g = run->geometry_data;
  int n = 0, code = 0;
  double r[7] = {};
  if (chan_read_free(run, io.in, {&n, &code, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6]}))
    return io.Fail("VIII", record, "fixed-node line cannot be read");
  if (!NodeInRange(run, n)) return io.Fail("VIII", record, Value("node number", n));
  // The entry number runs on across groups and is the column in pres_disp, so it must be checked
  // against nvfix before anything is stored under it.
  int i = ++*entry;
  if (i > run->commons.nvfix) return io.Fail("VIII", record, Value("entry beyond nvfix, node", n));
  if (run->autobc.autobc_analysis == 1) g.true_boundary_node(n) = TruncInt(r[6]);
  // Kinds below 6 prescribe displacements along x and y. Other kinds describe a sliding direction
  // and go on to the constraint part below.
  if (kind < 6) {
    if (!DecodeRestraint(run, n, code)) return io.Fail("VIII", record, Value("restraint code", code));
    g.pres_disp(1, i) = r[0];
    g.pres_disp(2, i) = r[1];
    g.nofix(i) = n;
    return true;
  }
  // A nonzero value is the entry that already constrains this node, so a second sliding direction
  // stops the run with status 123.
  if (g.multiply_constrained_node(n) != 0) {
    chan_write_line(run, SOLVER_SUMMARY, "TWO OR MORE SLIDING DIRECTIONS SPECIFIED AT A NODE" + FortI(6, n));
    chan_write_line(run, SOLVER_SUMMARY, "  VELL3D WAS STOPPED");
    *io.status = 123;
    return false;
  }
  // This count later sets the size of constrained_equation and decides whether create_constr_equ
  // is called.
  g.number_of_mpc_points += 1;
  g.multiply_constrained_node(n) = i;
  g.pres_disp(5, i) = 1.0;
  g.pres_disp(3, i) = r[0];
  g.pres_disp(4, i) = r[5];
  return true;
}

bool ReadFixedNodes(Input &io) {
  solver_run *run = io.run;
  solver_geometry_data &g = run->geometry_data;
  const int np = run->commons.npoin;
  io.Record(1);  // end of VI
  io.Record(0);  // title of VII
  io.NextBlock();
  int rc = solver_create(run, 12, g.multiply_constrained_node, {np});
  if (!rc) rc = solver_create(run, 12, g.true_boundary_node, {np});
  if (rc) {
    *io.status = rc;
    return false;
  }
  // Both counters are only incremented by the readers below and so must start from 0.
  run->autobc.number_of_sym_lines = 0;
  g.number_of_mpc_points = 0;
  if (!ReadGroupHeaders(io)) return false;
  // Records are numbered through the headers first: with two groups, the first node line is record
  // 3.
  int record = run->commons.ndgrp, entry = 0;
  for (int grp = 1; grp <= run->commons.ndgrp; ++grp) {
    const int lines = run->boundary_conditions.fixnode_table(1, grp);
    const int entity = run->boundary_conditions.fixnode_table(2, grp);
    const int kind = run->boundary_conditions.fixnode_table(3, grp);
    for (int l = 1; l <= lines; ++l) {
      ++record;
      // Lines of a group with entity 0 are read just to move past them, and they do not use up an
      // entry number.
      if (entity == 0) {
        int a = 0, b = 0;
        double x = 0, y = 0;
        if (chan_read_free(run, io.in, {&a, &b, &x, &y}))
          return io.Fail("VIII", record, "fixed-node line cannot be read");
      } else if (!ReadFixedLine(io, record, kind, &entry)) {
        return false;
      }
    }
  }
  // Created only now, because the number of sliding constraints is known after the last group.
  rc = solver_create(run, 1234, g.constrained_equation, {g.number_of_mpc_points, 8});
  if (rc) {
    *io.status = rc;
    return false;
  }
  if (g.number_of_mpc_points > 0) {
    create_constr_equ(run, io.status, 9, np);
    if (*io.status) return false;
  }
  // Replaces the exy read with the strain condition, so this must come after ReadStrainCondition.
  if (run->autobc.number_of_sym_lines > 0) run->autobc.exy = 0.0;
  return true;
}

bool ReadPadItems(Input &io, int *record, int items) {
  solver_run *run = io.run;
  for (int it = 1; it <= items; ++it) {
    ++*record;
    int e = 0, flag = 0, f[9] = {};
    double p = 0;
    if (chan_read_free(run, io.in, {&e, &flag, &p, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8]}))
      return io.Fail("IX", *record, "pad item cannot be read");
    if (e < 1 || e > run->commons.nelem) return io.Fail("IX", *record, Value("element number", e));
    // The line has been consumed by now, so a zero flag drops its values without disturbing the
    // items that follow.
    if (flag == 0) continue;
    int points = ntype_to_number_of_gauss_points(run->geometry_data.ntype(e));
    // The pressure is scaled by a factor per integration point: p = 2.5 with factors 1 and 0.5
    // gives 2.5 and 1.25. Values are assigned, not added, so a later item for the same element
    // replaces them.
    for (int k = 1; k <= points; ++k) run->boundary_conditions.pad_pressure(k, e) = f[k - 1] * p;
  }
  return true;
}

bool ReadPads(Input &io) {
  solver_run *run = io.run;
  io.NextBlock();
  // Column 10 of the title tells whether pad data follow; without a 'P' there the block counts as
  // read successfully.
  if (io.line[9] != 'P') return true;
  int ignored = 0, pads = 0, record = 1;
  if (chan_read_free(run, io.in, {&ignored, &pads})) return io.Fail("IX", record, "pad header cannot be read");
  if (pads < 0) return io.Fail("IX", record, Value("number of pads", pads));
  for (int pad = 1; pad <= pads; ++pad) {
    int number = 0, items = 0, line = 0, flag = 0;
    double pressure = 0;
    ++record;
    if (chan_read_free(run, io.in, {&number, &items, &pressure, &line, &flag}))
      return io.Fail("IX", record, "pad line cannot be read");
    if (items < 0) return io.Fail("IX", record, Value("item count", items));
    if (!ReadPadItems(io, &record, items)) return false;
  }
  return true;
}

}  // namespace

void input_geometry_data(solver_run *run, int *status) {
  Input io{run, status, run->input_channel, {}};
  // Indexed by error number; 25 entries cover index 24, the last one that check4 scans.
  int error_flags[MAX_ERROR_FLAGS] = {};
  *status = 0;
  // ReadElement only adds to this count, so it is cleared before any element is read.
  run->tailored_welded_blank.n_twb = 0;
  // The chain stops at the first reader that returns false, with the status already set. The blank
  // comes after the nodes because it is built from their coordinates.
  if (!CreateNodeArrays(io) || !ReadNodes(io) || !InitialBlank(io) || !ProjectOnBinder(io)) return;
  InitialDisplacementScale(run);
  if (!ReadElements(io)) return;
  // Needs the complete connectivity, and must come before check4, which follows the order in
  // ipoint.
  ElementOrder(run);
  if (!ReadMaterials(io) || !ReadStrainCondition(io) || !ReadFixedNodes(io) || !ReadPads(io)) return;
  io.NextBlock();  // end of IX, title of X
  io.Record(1);    // end of X
  check4(run, status, error_flags);
  if (*status) return;
  check_front_width(run, status);
  // The listing after a repeated node has read the input to its end.
  if (*status == 0 && error_flags[17]) *status = SOLVER_INPUT_WRONG;
  // check3 runs only after the connectivity and front checks have left the status at 0.
  if (*status == 0) check3(run, status);
}
