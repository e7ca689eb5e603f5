/*
 * Checks how a previous solution becomes prescribed boundary displacements. The InputKmo tests
 * feed result texts, good and damaged, through KmoCase, which reads them in its constructor and
 * keeps the status, step and summary. The CreateAutobc tests skip the file: they fill the previous
 * blank and the restraint tables by hand, then call create_autobc or new_displacements and check
 * the new table or the error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "fortfmt.h"
#include "solver_autobc.h"
#include "solver_fixture.h"
#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// The count is written apart from the rows, so a text can claim 4 nodes and hold 3. Without the
// header the control banner is missing but the lines after it stay.
std::string Kmo(int count, const std::vector<std::string> &rows, bool header = true) {
  std::string t = " comment lines\n\n Vell_3D version number:   test\n\n 0\n";
  if (header) t += "************* kmo control lines\n";
  t += " input\n" + FortI(8, count) + "       9       1       4       8       0\n";
  t += "*************** kmi control lines\n    3    1\n";
  t += "**********node x-on binder   y-on binder    z-on binder     x-on flat      y-on flat      z-on flat\n";
  for (const std::string &r : rows) t += r + "\n";
  return t;
}

// Label, position on the binder, position on the flat blank. The binder positions equal the nodes
// of KmoCase's mesh; the flat ones differ, so a reader taking the wrong columns is caught.
const std::vector<std::string> kSeven = {
    "      11       0.000000       0.000000       0.000000       0.100000       0.200000       0.000000",
    "      12       1.000000       0.000000       0.000000       1.100000       0.300000       0.000000",
    "      13       0.000000       1.000000       0.500000       0.400000       1.500000       0.000000"};

// The longer row form: three more columns of 9, a value that must not turn up in the blank.
std::vector<std::string> Ten() {
  std::vector<std::string> rows = kSeven;
  for (std::string &r : rows) r += "       9.000000       9.000000       9.000000";
  return rows;
}

// Status -1 and step 77 are marks: a test can tell from them whether input_kmo wrote a value or
// left it alone.
struct KmoCase {
  TempDir dir;
  SolverRunPtr run;
  int status = -1, step = 77;
  KmoCase(const std::string *text, int autobc) {
    SolverFixture f;
    f.part = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}};
    f.elements = {{2, {1, 2, 3}}};
    run = BuildSolverRun(f);
    chan_open(run.get(), SOLVER_SUMMARY, dir.Path("p.sum"), CHAN_UNKNOWN);
    run->autobc.autobc_analysis = autobc;
    // Exactly one of the two uses of the file is on: prescribing the boundary, or renewing the
    // iterations.
    run->commons.renew_iterations = autobc ? 0 : 1;
    run->file_io_numbers.new_kmo_flag = 1;
    // A null text writes nothing, so the path names a file that does not exist.
    const std::string path = text ? dir.Write("ref.kmo", *text) : dir.Path("ref.kmo");
    solver_set_field(run->file_io_numbers.partkmoprevious_for_vellbc, SOLVER_TEXT, path.c_str());
    input_kmo(run.get(), &status, 3, &step);
  }
  std::string Summary() {
    // The channel is closed before the file is read, so the summary can be taken once, at the end.
    chan_close(run.get(), SOLVER_SUMMARY, CHAN_KEEP);
    return dir.Read("p.sum");
  }
};

}  // namespace

TEST(InputKmo, NodeRowsOfBothForms) {
  for (const std::vector<std::string> &rows : {kSeven, Ten()}) {
    const std::string text = Kmo(3, rows);
    KmoCase c(&text, 1);
    ASSERT_EQ(0, c.status) << c.Summary();
    EXPECT_EQ(4, c.step);
    const SolverArray<double> &b = c.run->finite_elements.blank_of_previous_solution;
    EXPECT_EQ(1.1, b(1, 2));
    EXPECT_EQ(0.3, b(2, 2));
    EXPECT_EQ(1.5, b(2, 3));
    EXPECT_EQ(0.0, b(3, 3));
  }
}

// The same damaged file has two outcomes. A run that prescribes its boundary from it stops with
// status 20 and a message, while a run that only renews iterations goes on with status 0, renewing
// switched off and the step still 77.
TEST(InputKmo, UnusableFiles) {
  struct Case {
    std::string text;
    const char *what;
  };
  const Case cases[] = {{Kmo(3, kSeven, false), "no KMO header"},
                        {Kmo(4, kSeven), "node count 4 for 3 nodes"},
                        {Kmo(3, {kSeven[0], kSeven[1]}), "node row 3 cannot be read"}};
  for (const Case &k : cases) {
    KmoCase prescribed(&k.text, 1);
    EXPECT_EQ(20, prescribed.status) << k.what;
    EXPECT_TRUE(Contains(prescribed.Summary(), std::string("ref.kmo: ") + k.what)) << k.what;
    KmoCase renewed(&k.text, 0);
    EXPECT_EQ(0, renewed.status) << k.what;
    EXPECT_EQ(0, renewed.run->commons.renew_iterations) << k.what;
    EXPECT_EQ(77, renewed.step);
  }
  KmoCase missing(nullptr, 1);
  EXPECT_EQ(2, missing.status);
  // The failed open must not leave an empty file behind.
  EXPECT_FALSE(missing.dir.Exists("ref.kmo"));
  const std::string sum = missing.Summary();
  EXPECT_TRUE(Contains(sum, "\n error while attempting to open a file\n " + missing.dir.Path("ref.kmo") +
                                "\n file # 79.  VellBC reference KMO file\n"))
      << sum;
}

// Every node of a 3 by 2 grid gets an entry, by different routes: free boundary nodes take the
// shrunk blank, node 5 mixes an old x with a new y, node 6 keeps its old entry whole, and node 7
// gets a zero entry and stays free.
TEST(CreateAutobc, BoundaryFixedAndSlidingNodes) {
  SolverFixture f = SolverGridMesh(1, 3, 2);  // nodes 1-4, 5-8, 9-12 row by row
  SolverRunPtr run = BuildSolverRun(f);
  solver_run *r = run.get();
  solver_geometry_data &g = r->geometry_data;
  const int np = r->commons.npoin;
  ASSERT_EQ(12, np);
  std::vector<bool> edge = GridBoundary(f);
  for (SolverArray<int> *a : {&r->commons.flag_on_boundary_node, &g.multiply_constrained_node, &g.true_boundary_node}) {
    solver_array_release(*a);
    ASSERT_EQ(0, solver_array_create(*a, {np}));
  }
  // A boundary node is marked with its own number, an interior one with 0.
  for (int n = 1; n <= np; ++n) r->commons.flag_on_boundary_node(n) = edge[static_cast<std::size_t>(n - 1)] ? n : 0;
  solver_array_release(g.pres_disp);
  solver_array_release(g.nofix);
  ASSERT_EQ(0, solver_array_create(g.pres_disp, {5, 2}));
  ASSERT_EQ(0, solver_array_create(g.nofix, {2}));
  r->commons.nvfix = 2;
  g.nofix(1) = 5;  // on a symmetry line, fixed in x
  g.pres_disp(1, 1) = 0.5;
  // Restraint flags come in pairs, x at 2n - 1 and y at 2n, so 9 is the x of node 5, and 11 and 12
  // are both directions of node 6.
  g.iffix(9) = 1;
  g.true_boundary_node(5) = 1;
  g.nofix(2) = 6;  // interior, fixed both ways
  for (int k = 1; k <= 5; ++k) g.pres_disp(k, 2) = 0.1 * k;
  g.iffix(11) = g.iffix(12) = 1;
  g.multiply_constrained_node(7) = 1;  // sliding without a restraint flag or an old entry
  solver_finite_elements &fe = r->finite_elements;
  ASSERT_EQ(0, solver_array_create(fe.blank_of_previous_solution, {3, np}));
  // The previous blank equals the part, so the displacements of the free boundary come from the
  // shrinkage alone.
  for (int n = 1; n <= np; ++n)
    for (int d = 1; d <= 2; ++d) fe.blank_of_previous_solution(d, n) = fe.nodal_coordinates(d, n);
  // Shrinkage is measured from node 1 at the origin: node 4 at x = 3 moves by -0.1 * 3 = -0.3, and
  // node 12 at y = 2 by -0.05 * 2 = -0.1.
  r->autobc.ref_node = 1;
  r->autobc.ex = 0.1;
  r->autobc.ey = 0.05;
  int status = -1;
  create_autobc(r, &status);
  ASSERT_EQ(0, status);
  ASSERT_EQ(12, r->commons.nvfix);
  std::vector<int> list;
  for (int k = 1; k <= 12; ++k) list.push_back(g.nofix(k));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), list);
  auto entry = [&](int node, int row) { return g.pres_disp(row, node); };  // entry k is node k here
  EXPECT_EQ(0.0, entry(1, 1));
  EXPECT_DOUBLE_EQ(-0.3, entry(4, 1));  // free boundary: on the shrunk blank
  EXPECT_DOUBLE_EQ(0.0, entry(4, 2));
  EXPECT_DOUBLE_EQ(0.5, entry(5, 1));   // its old x kept, the new y taken
  EXPECT_NEAR(-0.05, entry(5, 2), 1e-15);
  for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(0.1 * k, entry(6, k));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(0.0, entry(7, k));
  EXPECT_DOUBLE_EQ(-0.3, entry(12, 1));
  EXPECT_NEAR(-0.1, entry(12, 2), 1e-15);
  // Flag 7 is the x of node 4 and flag 10 the y of node 5, both newly fixed; 13 and 14 belong to
  // the sliding node 7.
  EXPECT_EQ(1, g.iffix(7));
  EXPECT_EQ(1, g.iffix(10));
  EXPECT_EQ(0, g.iffix(13));
  EXPECT_EQ(0, g.iffix(14));
  EXPECT_EQ(0.0, g.treac(2, 12));
  double d[2];
  new_displacements(r, &status, 1, d);
  // The reference node itself does not move.
  EXPECT_EQ(0.0, d[0]);

  // Tables that cannot be made stop the run and leave the old ones.
  r->hooks.fail_allocation = 214;
  // The number set in the hook comes back as the status, while the count and node 5's kept x are
  // still those of the first call.
  create_autobc(r, &status);
  EXPECT_EQ(214, status);
  EXPECT_EQ(12, r->commons.nvfix);
  EXPECT_DOUBLE_EQ(0.5, g.pres_disp(1, 5));
}

TEST(CreateAutobc, ReferenceNodeOffTheCurvedBinder) {
  SolverRunPtr run = BuildSolverRun(SolverGridMesh(1, 1, 1));
  TempDir dir;
  solver_run *r = run.get();
  chan_open(r, SOLVER_SUMMARY, dir.Path("a.sum"), CHAN_UNKNOWN);
  solver_curved_binder &b = r->curved_binder;
  b.curved_binder_analysis = 1;
  b.npoin_binder = 4;
  b.nelem_binder = 1;
  solver_create(r, 16, b.part_binder, {3, 4});
  solver_create(r, 16, b.blank_binder, {3, 4});
  solver_create(r, 16, b.lnods_binder, {9, 1});
  solver_create(r, 16, b.eltyp_binder, {1});
  solver_create(r, 16, b.elem_label_binder, {1});
  // The binder covers 5 to 6 in x and y, well away from the one-cell mesh, so no binder element
  // lies under reference node 2. The status is then 19 and the summary names the node.
  const double xy[4][2] = {{5, 5}, {6, 5}, {6, 6}, {5, 6}};
  for (int n = 1; n <= 4; ++n) {
    b.part_binder(1, n) = b.blank_binder(1, n) = xy[n - 1][0];
    b.part_binder(2, n) = b.blank_binder(2, n) = xy[n - 1][1];
    b.lnods_binder(n, 1) = n;
  }
  b.eltyp_binder(1) = 1;
  solver_create(r, 21, r->finite_elements.blank_of_previous_solution, {3, r->commons.npoin});
  r->autobc.ref_node = 2;
  int status = 0;
  double d[2];
  new_displacements(r, &status, 3, d);
  EXPECT_EQ(19, status);
  chan_close(r, SOLVER_SUMMARY, CHAN_KEEP);
  EXPECT_TRUE(Contains(dir.Read("a.sum"), "extend the curved binder\n       2\n"));
}
