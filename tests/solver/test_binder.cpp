/*
 * Checks the curved binder from its files up to whole solves. BinderRun opens a binder's mesh and
 * result as channels and reads them into a run; the mapping test then places three nodes by hand
 * and sends them through both mappings. The last test goes through SolverCase instead, where
 * WriteBinder must put the binder files into the case's directory before Run.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "fortfmt.h"
#include "solver_mapping.h"
#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// The count line says 4 nodes whatever rows are given. The count used for reading comes from the
// mesh file, so larger grids work with this text and a shorter list of rows runs out early.
std::string BinderKmo(const std::vector<std::string> &rows) {
  std::string t = " comment lines\n\n Vell_3D version number:   test\n\n 0\n";
  t += "************* kmo control lines\n input\n       4       1       1       3       8       0\n";
  t += "*************** kmi control lines\n    4    1\n";
  t += "**********node x-on binder   y-on binder    z-on binder     x-on flat      y-on flat      z-on flat\n";
  for (const std::string &r : rows) t += r + "\n";
  return t;
}

// A run holding the binder of the two files as the driver reads it.
struct BinderRun {
  TempDir dir;
  solver_run *run = create_solver_run();
  int status = 0;
  BinderRun(const TestKmi &binder, const std::string &kmo_text) {
    chan_open(run, SOLVER_SUMMARY, dir.Path("b.sum"), CHAN_UNKNOWN);
    chan_open(run, 77, WriteKmi(dir.Path("b.kmi"), binder), CHAN_OLD);
    chan_open(run, 78, dir.Write("b.kmo", kmo_text), CHAN_OLD);
    // Moves the mesh file on to its control values. The node and element counts must be in the run
    // before read_curved_binder is called, as they are not passed to it.
    char line[SOLVER_RECORD + 1];
    rdline(run, 77, 0, 1, line, 0);
    rdline(run, 77, 0, 0, line, 0);
    chan_read_free(run, 77, {&run->curved_binder.npoin_binder, &run->curved_binder.nelem_binder});
    read_curved_binder(run, 77, 78, &status);
  }
  // This body runs before the members are destroyed, so the run is released while its directory
  // still exists.
  ~BinderRun() { destroy_solver_run(run); }
  std::string Summary() {
    chan_close(run, SOLVER_SUMMARY, CHAN_KEEP);
    return dir.Read("b.sum");
  }
};

// The unit square of KmiQuad stretched to 1.1 by 1.2. These first three columns become
// blank_binder; the flat columns are zero, so a mix-up would show.
const std::vector<std::string> kRows = {"     101       0.000000       0.000000       0.000000       0.000000       0.000000       0.000000",
                                        "     102       1.100000       0.000000       0.000000       0.000000       0.000000       0.000000",
                                        "     103       0.000000       1.200000       0.000000       0.000000       0.000000       0.000000",
                                        "     104       1.100000       1.200000       0.000000       0.000000       0.000000       0.000000"};

}  // namespace

TEST(CurvedBinder, ReadsBothMeshesOfAQuad) {
  BinderRun b(KmiQuad(), BinderKmo(kRows));
  ASSERT_EQ(0, b.status) << b.Summary();
  const solver_curved_binder &c = b.run->curved_binder;
  EXPECT_EQ(4, c.npoin_binder);
  EXPECT_EQ(1, c.nelem_binder);
  EXPECT_EQ(0.5, c.part_binder(3, 3));  // KmiQuad's third node
  EXPECT_EQ(1.2, c.blank_binder(2, 3));
  EXPECT_EQ(1, c.eltyp_binder(1));
  EXPECT_EQ(7, c.elem_label_binder(1));
  // Nodes are numbered row by row but an element goes round its corners, so the third corner is
  // node 4.
  EXPECT_EQ(4, c.lnods_binder(3, 1));
}

// Each case spoils one thing in a good pair of files. A zero count is refused with 17 before any
// array is made; a node index past the 4 nodes, an element type of 3 and a missing third row each
// give 20.
TEST(CurvedBinder, BadCountsAndIndexes) {
  TestKmi empty = KmiQuad();
  empty.control[0] = 0;
  BinderRun zero(empty, BinderKmo(kRows));
  EXPECT_EQ(17, zero.status);
  EXPECT_FALSE(zero.run->curved_binder.part_binder.exists());
  EXPECT_EQ(" Unacceptable No. of Nodes or Elements on Binder\n Check the Binder Files if they are Empty\n",
            zero.Summary());

  TestKmi bad_node = KmiQuad();
  bad_node.elements[0].nodes[2] = 5;
  BinderRun node(bad_node, BinderKmo(kRows));
  EXPECT_EQ(20, node.status);
  EXPECT_TRUE(Contains(node.Summary(), "binder node number 5"));

  TestKmi bad_type = KmiQuad();
  bad_type.elements[0].type = 3;
  BinderRun type(bad_type, BinderKmo(kRows));
  EXPECT_EQ(20, type.status);

  BinderRun short_kmo(KmiQuad(), BinderKmo({kRows[0], kRows[1]}));
  EXPECT_EQ(20, short_kmo.status);
  EXPECT_TRUE(Contains(short_kmo.Summary(), "error in binder KMO, record 3"));
}

// The two mappings run in opposite directions over the same element: blank to formed binder
// divides by 1.1 and 1.2, part to unfolded binder multiplies by them.
TEST(CurvedBinder, BlankOntoBinderAndPartOntoUnfoldedBinder) {
  BinderRun b(KmiQuad(), BinderKmo(kRows));
  ASSERT_EQ(0, b.status);
  solver_run *run = b.run;
  run->commons.npoin = 3;
  solver_finite_elements &f = run->finite_elements;
  for (SolverArray<double> *a : {&f.nodes_on_blank, &f.nodes_on_binder, &f.nodal_coordinates})
    ASSERT_EQ(0, solver_array_create(*a, {3, 3}));
  ASSERT_EQ(0, solver_array_create(f.nodes_on_unfolded_binder, {2, 3}));
  ASSERT_EQ(0, solver_array_create(run->curved_binder.nodes_outside_reference, {3}));
  // The first point is the middle of the stretched square and maps to (0.5, 0.5); the other two
  // lie outside it.
  const double blank[3][2] = {{0.55, 0.6}, {5, 5}, {-1, 0}};
  for (int i = 1; i <= 3; ++i) {
    f.nodes_on_blank(1, i) = blank[i - 1][0];
    f.nodes_on_blank(2, i) = blank[i - 1][1];
    // A mark in z: node 2 finds no element, so its 9 must survive the mapping.
    f.nodes_on_binder(3, i) = 9;
    f.nodal_coordinates(1, i) = blank[i - 1][0] / 1.1;
    f.nodal_coordinates(2, i) = blank[i - 1][1] / 1.2;
  }
  int status = 0;
  mapping_to_curved_binder(run, &status);
  EXPECT_EQ(19, status);
  EXPECT_DOUBLE_EQ(0.5, f.nodes_on_binder(1, 1));
  EXPECT_DOUBLE_EQ(0.5, f.nodes_on_binder(2, 1));
  EXPECT_EQ(9.0, f.nodes_on_binder(3, 2));
  // A missed node is recorded under its own index.
  EXPECT_EQ(2, run->curved_binder.nodes_outside_reference(2));

  status = 0;
  // Clears the marks of the first pass, so that those found after the second belong to it.
  solver_array_fill(run->curved_binder.nodes_outside_reference, 0);
  // Node 2 now lies inside the part square and maps to (0.9 * 1.1, 0.1 * 1.2) = (0.99, 0.12). Node
  // 3 is still outside, so the second list in the summary names it alone.
  f.nodal_coordinates(1, 2) = 0.9;
  f.nodal_coordinates(2, 2) = 0.1;
  mapping_to_unfolded_binder(run, &status);
  EXPECT_EQ(191, status);
  EXPECT_NEAR(0.99, f.nodes_on_unfolded_binder(1, 2), 1e-12);
  EXPECT_NEAR(0.12, f.nodes_on_unfolded_binder(2, 2), 1e-12);
  EXPECT_EQ(" Some nodes detected outside the Curved Binder\n Please try to extend the curved binder\n"
            "       2\n       3\n Nodes detected outside the Curved Binder\n ========================================\n"
            "       3\n",
            b.Summary());
}

namespace {

// A flat binder grid of nx by nx unit cells from (x0, x0), formed and
// unfolded alike.
void WriteBinder(SolverCase &c, int nx, double x0) {
  // The nodes are shifted in place, so the mesh file and the result rows hold the same x and y.
  TestKmi b = KmiGrid(nx, nx);
  std::vector<std::string> rows;
  for (KmiNode &n : b.nodes) {
    n.x += x0;
    n.y += x0;
    rows.push_back(FortI(8, n.label) + FortF(15, 6, n.x) + FortF(15, 6, n.y) + FortF(15, 6, 0.0) +
                   FortF(15, 6, n.x) + FortF(15, 6, n.y) + FortF(15, 6, 0.0));
  }
  WriteKmi(c.dir.Path("part-binder.kmi"), b);
  c.dir.Write("part-binder.kmo", BinderKmo(rows));
}

}  // namespace

TEST(CurvedBinder, RunsOnTheBinderThroughTheDriver) {
  TestKmi part = KmiQuad();  // the unit square
  part.control[4] = 1;
  SolverCase covered(part);
  // Covers -1 to 2 in both directions, with room round the unit square.
  WriteBinder(covered, 3, -1);
  EXPECT_EQ(0, covered.Run()) << covered.Summary();

  SolverCase short_part(part);
  // Covers only 0.5 to 1.5, so part nodes at 0 have no binder below them and the run stops at the
  // projection of the part, with 511.
  WriteBinder(short_part, 1, 0.5);
  EXPECT_EQ(511, short_part.Run());
  EXPECT_TRUE(Contains(short_part.Summary(), " Nodes detected outside the Curved Binder\n"));
  EXPECT_TRUE(Contains(short_part.Summary(),
                       " Failure in projecting Part onto Binder\n The Binder is too small to cover the Part\n"));

  // The blank moves one unit in x per step: its right nodes leave the binder.
  SolverCase short_blank(part);
  // Covers -0.5 to 1.5, so the part itself fits. A shift of 1 takes the right nodes 2 and 4 from x
  // = 1 to 2, past the edge, while the left ones stop at 1; the failure is therefore the blank's,
  // with 19.
  WriteBinder(short_blank, 2, -0.5);
  short_blank.increments = {1.0};
  EXPECT_EQ(19, short_blank.Run());
  EXPECT_TRUE(Contains(short_blank.Summary(), "Please try to extend the curved binder\n       2\n       4\n"))
      << short_blank.Summary();
}
