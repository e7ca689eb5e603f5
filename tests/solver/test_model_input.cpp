/*
 * Checks how the solver reads a model file: test models are altered in memory, written to a
 * temporary directory, read, and then compared with the tables of the resulting run. Most tests go
 * through ReadCase, which needs the read to end and the channels to close before the summary text
 * is looked at. The later SolverFiles tests create a run themselves and call the file-name and
 * line-reading routines directly. Vectors of the test model are indexed from 0, while the solver's
 * tables are indexed from 1.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// Owns the run it reads and destroys it when it leaves scope, so references such as the geometry
// table taken from m.run hold only while the case lives. The status starts at -1, which lets a
// test tell a read that never set it from one that ended with 0.
struct ReadCase {
  TempDir dir;
  solver_run *run = nullptr;
  int status = -1;
  explicit ReadCase(const TestKmi &k, const solver_hooks *hooks = nullptr) {
    // Static, so the table outlives the constructor and a run may go on pointing to it.
    static const solver_hooks scripted = {[](solver_run *, int *s, void *) { *s = 0; }, nullptr, nullptr, 0, 0, 0, 0};
    run = ReadModel(WriteKmi(dir.Path("m.kmi"), k), &status, hooks ? hooks : &scripted);
    // The channels are closed here because Summary reads m.sum back from disk while the run still
    // exists.
    chan_close_all(run);
  }
  ~ReadCase() { destroy_solver_run(run); }
  std::string Summary() const { return dir.Read("m.sum"); }
};

// nvfix must match the number of restraint rows in lines; the first line is the header of the
// block and does not count. One row too many ends the read with an error, as the case "extra block
// VIII line" shows.
TestKmi WithFixedNodes(std::vector<std::string> lines, int nvfix, int ndgrp = 1) {
  TestKmi k = KmiQuad();
  k.control[5] = nvfix;
  k.continuation[1][3] = ndgrp;
  k.Block("VIII").lines = lines;
  return k;
}

}  // namespace

TEST(ControlSection, NormalisedFlagsAndContinuationLines) {
  struct Case {
    int hydro, flag;
    double radius;
  };
  // One control number carries both the flag and the radius: 0 gives flag 0, 100 gives flag 1
  // without a radius, and 101 gives flag 2 with radius 101 / 1000 = 0.101. Either nonzero value
  // also turns the automatic bend line off, from 7 to 0.
  for (Case c : {Case{0, 0, 0.0}, Case{100, 1, 0.0}, Case{101, 2, 0.101}}) {
    TestKmi k = KmiQuad();
    k.control[9] = c.hydro;
    ReadCase m(k, nullptr);
    EXPECT_EQ(c.flag, m.run->commons.hydroforming_test_flag);
    EXPECT_DOUBLE_EQ(c.radius, m.run->commons.tube_radius);
    EXPECT_EQ(c.hydro ? 0 : 7, m.run->curvature.auto_bend_line_is_active);
  }
  TestKmi renew = KmiQuad();
  renew.control[22] = 1;
  renew.control[6] = 1;
  ReadCase r(renew, nullptr);
  EXPECT_EQ(0, r.run->commons.renew_iterations);
  EXPECT_EQ(1, r.run->autobc.autobc_analysis);

  TestKmi many = KmiQuad();
  // Adds 39 lines to the two or more that the model already has, so there are over 40 continuation
  // lines. The counter still ends at 41, the control line plus 40, and the nodes after the surplus
  // lines must be found all the same.
  for (int k = 6; k < 45; ++k) many.continuation.push_back({k, 0, 0, 0, 0, 1});
  for (auto &c : many.continuation) c[5] = 1;
  ReadCase m45(many, nullptr);
  EXPECT_EQ(41, m45.run->file_io_numbers.counter_of_control_lines);
  EXPECT_EQ(4, m45.run->commons.npoin);
  EXPECT_EQ(1, m45.run->geometry_data.node_label.exists());

  TestKmi two = KmiQuad();
  two.continuation.resize(2);
  // A 0 in the last column ends the continuation lines, where a 1 announces another. The counter
  // is then 3: the control line and two continuations.
  two.continuation[1][5] = 0;
  ReadCase m2(two, nullptr);
  EXPECT_EQ(3, m2.run->file_io_numbers.counter_of_control_lines);
  EXPECT_EQ(0, m2.run->commons.nblck);

  // Two ways to look outdated: 0 drops the continuation lines altogether, and -1 gives the first
  // of them the wrong leading number. Both must stop with 711.
  for (int lines : {0, -1}) {
    TestKmi old = KmiQuad();
    if (lines == 0) {
      old.control[29] = 0;
      old.continuation.clear();
    } else {
      old.continuation[0][0] = 3;
    }
    ReadCase m(old, nullptr);
    EXPECT_EQ(711, m.status);
    EXPECT_TRUE(Contains(m.Summary(), " Please update input file with Korlith, version 5.1.1\n"));
  }
}

TEST(ModelInput, NodesBlankAndScale) {
  ReadCase m(KmiQuad());
  ASSERT_EQ(0, m.status) << m.Summary();
  solver_run *r = m.run;
  EXPECT_EQ(104, r->geometry_data.node_label(3));
  EXPECT_EQ(0.0, r->geometry_data.x_minimum);
  EXPECT_EQ(1.0, r->geometry_data.y_maximum);
  EXPECT_EQ(0.5, r->geometry_data.z_maximum);
  EXPECT_EQ(0.5, r->finite_elements.nodal_coordinates(3, 4));
  EXPECT_EQ(0.0, r->finite_elements.nodes_on_blank(3, 4));
  EXPECT_EQ(1.0, r->finite_elements.nodes_on_binder(2, 4));
  // The part rises 0.5 over a run of 1, so its slant is sqrt(1.25) = 1.1180, and h is the excess
  // 0.1180 times 3.1415, about 0.3708. The constant has to stay a float widened to double: the
  // double 3.1415 differs by more than EXPECT_DOUBLE_EQ allows.
  double h = (std::sqrt(1.25) - 1.0) * static_cast<double>(3.1415f);
  EXPECT_DOUBLE_EQ(0.5 / h, r->blankholding_force.inverted_initial_guess_for_disp);
  EXPECT_EQ(7, r->geometry_data.element_label(1));
  EXPECT_EQ(4, r->geometry_data.lnods(3, 1));
  EXPECT_EQ(1, r->geometry_data.nconn(4));
  EXPECT_EQ(33000.0, r->geometry_data.material_properties(1, 4));
  EXPECT_EQ(0.03, r->geometry_data.material_properties(1, 12));
  EXPECT_EQ(35000.0, r->geometry_data.material_properties(2, 4));
  EXPECT_EQ(1, r->commons.ngeos);

  // Without any rise h would be zero and the quotient undefined, so the expected guess is 1.
  TestKmi flat = KmiGrid(2, 1);
  ReadCase f(flat);
  EXPECT_EQ(1.0, f.run->blankholding_force.inverted_initial_guess_for_disp);
}

TEST(ModelInput, StrainConditionLineMayRunPastTheRecord) {
  TestKmi k = KmiQuad();
  k.control[22] = 1;
  // The path has 9 + 280 + 4 = 293 characters. The field keeps the first 256, and the 1 after the
  // closing quote must still be read, which new_kmo_flag shows.
  std::string path = "/results/" + std::string(280, 'r') + ".kmo";
  k.Block("VI").lines = {"1 2 3 0.1 0.2 0.3 \"" + path + "\" 1", "0.0 0.0 0.0"};
  ReadCase m(k);
  // The element checks then open the reference result, which does not exist.
  EXPECT_EQ(ENOENT, m.status) << m.Summary();
  EXPECT_EQ(3, m.run->autobc.ref_node);
  EXPECT_EQ(0.2, m.run->autobc.ey);
  EXPECT_EQ(1, m.run->file_io_numbers.new_kmo_flag);
  EXPECT_EQ(path.substr(0, 256), solver_field_text(m.run->file_io_numbers.partkmoprevious_for_vellbc));

  // The third number is the reference node, and 9 lies beyond the four nodes of the model.
  k.Block("VI").lines = {"1 2 9 0.1 0.2 0.3 \"\" 1"};
  ReadCase bad(k);
  EXPECT_EQ(SOLVER_INPUT_WRONG, bad.status);
}

TEST(ModelInput, RestraintCodes) {
  ReadCase m(WithFixedNodes({"1 3 0 -1 1 0", "1 110000 0.5 0.25 0 0 0 0 0", "2 100000 0 0 0 0 0 0 0",
                          "3 010000 0 0 0 0 0 0 0"},
                         3));
  ASSERT_EQ(0, m.status) << m.Summary();
  const solver_geometry_data &g = m.run->geometry_data;
  // Two flags for each node, x then y, taken from the first two digits of its code: 110000 gives 1
  // 1, 100000 gives 1 0 and 010000 gives 0 1. Node 4 has no row and stays free.
  const int expected[8] = {1, 1, 1, 0, 0, 1, 0, 0};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(expected[k - 1], g.iffix(k)) << k;
  EXPECT_EQ(3, g.nofix(3));
  EXPECT_EQ(0.25, g.pres_disp(2, 1));
  // Integer division, so table values of 3, 4 and 5 all pass.
  EXPECT_EQ(1, m.run->boundary_conditions.fixnode_table(1, 1) / 3);

  // With 0 as the fifth header number the rows take a shorter form; they are read past without
  // restraining any node.
  ReadCase skipped(WithFixedNodes({"1 2 0 -1 0 0", "1 2 0.0 0.0", "2 7 0.0 0.0"}, 2));
  ASSERT_EQ(0, skipped.status) << skipped.Summary();
  EXPECT_EQ(0, skipped.run->geometry_data.nofix(1));
  EXPECT_EQ(0, skipped.run->geometry_data.iffix(1));

  // An 8 as the third header number selects sliding rows. Node 2 has two of them, and a node may
  // slide in one direction only, hence 123; the same row alone is accepted and stored as one
  // constraint.
  ReadCase sliding(WithFixedNodes({"1 2 8 -1 1 0", "2 0 1.5 0 0 0 0 0.7 0", "2 0 1 0 0 0 0 0 0"}, 2));
  EXPECT_EQ(123, sliding.status);
  EXPECT_TRUE(Contains(sliding.Summary(), "TWO OR MORE SLIDING DIRECTIONS SPECIFIED AT A NODE     2\n  VELL3D WAS STOPPED\n"));
  ReadCase one(WithFixedNodes({"1 1 8 -1 1 0", "2 0 1.5 0 0 0 0 0.7 0"}, 1));
  ASSERT_EQ(0, one.status) << one.Summary();
  EXPECT_EQ(1, one.run->geometry_data.number_of_mpc_points);
  EXPECT_EQ(2, one.run->geometry_data.constrained_equation(1, 1));
  EXPECT_EQ(0.7, one.run->geometry_data.pres_disp(4, 1));
}

TEST(ModelInput, PadsOnlyUnderAPadTitle) {
  TestKmi k = KmiQuad();
  // Of the pressures 5.0, 2.0 and 9.0 only 2.0 may reach the nodes. Its row marks nodes 1 to 3, so
  // node 4 stays at zero; the 9.0 row marks node 4 as well but has 0 as its second number.
  k.Block("IX").lines = {"-1 1", "1 2 5.0 1 1", "1 1 2.0 1 1 1 0 0 0 0 0 0", "1 0 9.0 1 1 1 1 0 0 0 0 0"};
  ReadCase m(k);
  ASSERT_EQ(0, m.status) << m.Summary();
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(2.0, m.run->boundary_conditions.pad_pressure(p, 1));
  EXPECT_EQ(0.0, m.run->boundary_conditions.pad_pressure(4, 1));

  k.Block("IX").title = "block IX General Constraint Equations";
  // These lines cannot be parsed as pad data, so status 0 proves that they were skipped by title.
  k.Block("IX").lines = {"anything", "at all"};
  ReadCase skipped(k);
  EXPECT_EQ(0, skipped.status);
  EXPECT_EQ(0.0, skipped.run->boundary_conditions.pad_pressure(1, 1));
}

TEST(ModelInput, FrontOfAGridRowByRow) {
  ReadCase m(KmiGrid(2, 2));
  ASSERT_EQ(0, m.status);
  // Change of the front in unknowns, two per node, stored by element but added up in elimination
  // order 1, 3, 4, 2: 8, then 8 + 2 = 10, 10 + 0 = 10 and 10 - 2 = 8. The peak of 10 is kfron.
  const int expected[4] = {8, -2, 2, 0};
  for (int e = 1; e <= 4; ++e) EXPECT_EQ(expected[e - 1], m.run->geometry_data.ndfro(e));
  EXPECT_EQ(10, m.run->commons.kfron);
  std::vector<int> order;
  for (int k = 1; k <= 4; ++k) order.push_back(m.run->geometry_data.ipoint(k));
  EXPECT_EQ((std::vector<int>{1, 3, 4, 2}), order);
}

TEST(ModelInput, BadFilesGiveStatus20) {
  struct Case {
    const char *name;
    TestKmi kmi;
    const char *line;
  };
  std::vector<Case> cases;
  // Takes the model by value, so k can be reset and altered for the next case without touching
  // those already stored.
  auto add = [&](const char *name, TestKmi k, const char *line) { cases.push_back({name, k, line}); };
  TestKmi k = KmiQuad();
  k.elements[0].nodes[2] = 99;
  add("node 99", k, "block IV, record 1: node number 99");
  k = KmiQuad();
  k.elements[0].type = 3;
  add("type 3", k, "element type 3");
  k = KmiQuad();
  k.elements[0].material = 0;
  add("material 0", k, "material 0");
  k = KmiQuad();
  k.elements[0].material = 2;
  add("material past nmats - 1", k, "material 2");
  add("restraint 200000", WithFixedNodes({"1 1 0 -1 1 0", "1 200000 0 0 0 0 0 0 0"}, 1), "restraint code 200000");
  add("extra block VIII line", WithFixedNodes({"1 2 0 -1 1 0", "1 100000 0 0 0 0 0 0 0", "2 100000 0 0 0 0 0 0 0"}, 1),
      "entry beyond nvfix");
  k = KmiQuad();
  k.control[1] = -1;
  add("negative nelem", k, "negative count nelem");
  k = KmiQuad();
  k.Block("IX").lines = {"-1 -2"};
  add("negative pads", k, "number of pads -2");
  k = KmiQuad();
  // The control line still promises four nodes, so with three node records and nothing behind them
  // the read fails at record 4 of block III.
  k.nodes.pop_back();
  k.elements.clear();
  k.blocks.resize(1);
  add("early end", k, "block III, record 4");
  k = KmiQuad();
  // The model refers to nodes by position, but the message prints the label, so position 1 appears
  // as 101.
  k.elements[0].nodes[3] = 1;
  add("repeated node", k, "repeated node number       101 in element:     1");
  for (Case &c : cases) {
    ReadCase m(c.kmi);
    EXPECT_EQ(SOLVER_INPUT_WRONG, m.status) << c.name << "\n" << m.Summary();
    EXPECT_TRUE(Contains(m.Summary(), c.line)) << c.name << "\n" << m.Summary();
  }
}

TEST(ModelInput, CheckOneListsItsErrors) {
  // Two faults in one model: both messages must appear, so checking may not stop at the first.
  TestKmi k = KmiQuad();
  k.control[0] = 0;
  k.control[2] = 1;
  ReadCase m(k);
  EXPECT_EQ(SOLVER_INPUT_WRONG, m.status);
  EXPECT_TRUE(Contains(m.Summary(), "     error no:  1\n\n\n     zero or illegal number of nodes\n\n**********\n\n"));
  EXPECT_TRUE(Contains(m.Summary(), "     wrong no of materials lists\n"));
}

TEST(SolverFiles, NamesFromShortPaths) {
  char old[4096];
  ASSERT_NE(nullptr, getcwd(old, sizeof old));
  TempDir dir;
  ASSERT_EQ(0, chdir(dir.dir.c_str()));
  dir.Write("-binder.kmi", "");
  solver_run *run = create_solver_run();
  int status = 0;
  // All four characters of the name are cut off, leaving just "-binder" and the extension. The
  // .kmi file alone gives 31; once the .kmo file exists too, the status is 0.
  filop2(run, &status, "a.km");
  EXPECT_EQ(31, status);
  dir.Write("-binder.kmo", "");
  filop2(run, &status, "a.km");
  EXPECT_EQ(0, status);
  // The last three characters are replaced, so "abcd" becomes "asum" and "ajad". Both names are
  // set even though the call ends with an error.
  solver_set_field(run->file_io_numbers.abs_partkmi, SOLVER_TEXT, "abcd");
  run->file_io_numbers.ipost = 11;
  filop1(run, &status);
  EXPECT_EQ("asum", solver_field_text(run->file_io_numbers.abs_partsum));
  EXPECT_EQ("ajad", solver_field_text(run->file_io_numbers.abs_partjad));
  EXPECT_NE(0, status);
  destroy_solver_run(run);
  // The working directory belongs to the whole process, so later tests would inherit this one.
  ASSERT_EQ(0, chdir(old));
}

TEST(SolverFiles, CopyStringAndSkipToTheEnd) {
  // Eight characters and the terminator. A blank source leaves the target alone, and a source that
  // fills all eight loses its last character to a blank.
  char dest[9] = "keep    ";
  copy_string("        ", dest, 8);
  EXPECT_STREQ("keep    ", dest);
  copy_string("abc     ", dest, 8);
  EXPECT_STREQ("abc     ", dest);
  copy_string("abcdefgh", dest, 8);
  EXPECT_STREQ("abcdefg ", dest);

  TempDir dir;
  solver_run *run = create_solver_run();
  ASSERT_EQ(0, chan_open(run, SOLVER_SUMMARY, dir.Path("s.sum"), CHAN_UNKNOWN));
  ASSERT_EQ(0, chan_open(run, 10, dir.Write("t.kmi", "title\nno separator\n"), CHAN_OLD));
  char line[SOLVER_RECORD + 1];
  rdline(run, 10, SOLVER_MESSAGES, 1, line, 0);
  EXPECT_EQ(SOLVER_IOS_EOF, run->file_io_numbers.ios);
  // Destroyed before the summary is read, so that its text has reached the disk.
  destroy_solver_run(run);
  EXPECT_TRUE(Contains(dir.Read("s.sum"), " The format of this file may not be up to date\n"
                                          " Please load it through the Graphic Interface to update it.\n"));
}

TEST(ModelInput, TubeUnrollingReturnsOntoTheTube) {
  TestKmi k = KmiQuad();
  k.control[9] = 1000;  // tube of radius 1
  k.nodes = {{1, 0, 1, 0}, {2, 1, 0, -1}, {3, 0, -1, 0}, {4, 1, 0, 1}};
  ReadCase m(k);
  ASSERT_EQ(0, m.status) << m.Summary();
  const solver_finite_elements &f = m.run->finite_elements;
  const double pi = static_cast<double>(3.1415925f), half = static_cast<double>(1.5707963f);
  // Arc length from the +y axis, positive towards -z, at radius 1: node 2 at z = -1 lies at pi / 2
  // and node 4 at z = 1 at -pi / 2. Node 3, opposite the start, could be pi or -pi and must come
  // out positive.
  const double blank_y[4] = {0.0, half, pi, -half};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(blank_y[n - 1], f.nodes_on_blank(2, n)) << n;
    EXPECT_EQ(f.nodal_coordinates(1, n), f.nodes_on_binder(1, n));
    EXPECT_NEAR(f.nodal_coordinates(2, n), f.nodes_on_binder(2, n), 1e-6) << n;
    EXPECT_NEAR(f.nodal_coordinates(3, n), f.nodes_on_binder(3, n), 1e-6) << n;
  }
}

TEST(ModelInput, UserDefinedBlankTakesTheElementFlags) {
  TestKmi k = KmiGrid(2, 1);
  k.control[7] = 1;
  k.elements[1].flag = 0;
  ReadCase m(k);
  ASSERT_EQ(0, m.status) << m.Summary();
  EXPECT_EQ(1, m.run->user_defined_blank.minimum_part_element_flag(1));
  EXPECT_EQ(0, m.run->user_defined_blank.minimum_part_element_flag(2));

  k.elements[1].type = 5;
  // Six nodes make the second element quadratic, which is refused with its own status 100.
  k.elements[1].nodes = {2, 3, 6, 5, 5, 2};
  ReadCase quadratic(k);
  EXPECT_EQ(100, quadratic.status);
  EXPECT_TRUE(Contains(quadratic.Summary(), " ERROR: Quadratic Elements are not supported\n"));
}
