/*
 * Tests the reading of the load blocks: blank-holder edges, bend lines, drawbeads and locked
 * beads. A case writes a small KMI model to a temporary directory, reads it with ReadModel and
 * then calls loads_input, which goes on from where the model ended. Good input is judged by the
 * tables left in the run and often by the record that follows, which shows that the blocks were
 * consumed to their end; bad input by its status and the text in the summary. Where a load depends
 * on a curved binder, a callback puts one into the run between the two steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "solver_bends.h"
#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// A run that has read the model of the file and then its load blocks.
struct LoadCase {
  TempDir dir;
  solver_run *run = nullptr;
  int status = -1;
  std::string next;  // the record after the load blocks
  LoadCase(const TestKmi &k, const std::function<void(solver_run *)> &before = nullptr) {
    static const solver_hooks scripted = {[](solver_run *, int *s, void *) { *s = 0; }, nullptr, nullptr, 0, 0, 0, 0};
    run = ReadModel(WriteKmi(dir.Path("m.kmi"), k), &status, &scripted);
    // If the model itself fails, its status stands and next stays empty, so a case must check the
    // status before it looks at the load tables.
    if (status) return;
    if (before) before(run);
    loads_input(run, &status);
    char line[SOLVER_RECORD + 1];
    rdline(run, run->input_channel, 0, 0, line, 0);
    next = solver_field_text(line);
  }
  // The body runs before the members are destroyed, so the run is gone while its directory still
  // exists.
  ~LoadCase() { destroy_solver_run(run); }
  std::string Summary() {
    // Closes the run's channels to complete the file, so ask for the summary after everything that
    // still reads or writes through them.
    chan_close_all(run);
    return dir.Read("m.sum");
  }
};

TestKmi Grid() {
  TestKmi k = KmiGrid(2, 1);  // nodes (0..2, 0..1), elements 1-2-5-4 and 2-3-6-5
  return k;
}

TestKmi WithEdges(std::vector<std::string> lines, int tables = 1) {
  TestKmi k = Grid();
  k.control[27] = tables;
  k.Block("XII").lines = lines;
  return k;
}

TestKmi WithBlock(const std::string &name, std::vector<std::string> lines) {
  TestKmi k = Grid();
  k.Block(name).lines = lines;
  return k;
}

// One quadratic 9-node element of side 2.
TestKmi Nine() {
  TestKmi k = KmiGrid(1, 1);
  k.nodes.clear();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) k.nodes.push_back({j * 3 + i + 1, double(i), double(j), 0.0});
  // The nodes are numbered row by row, but the element lists them round its edge, corners and
  // midside nodes in turn, with the centre node 5 last.
  k.elements = {{1, 1, 1, 0, 4, {1, 2, 3, 6, 9, 8, 7, 4, 5}}};
  k.continuation[1][0] = 9;
  k.SetCounts();
  return k;
}

const char kHeader[] = "1 1 10 2 0 0 1 1 0 0.0 0";
const char kCurves[] = "block XXVI:  User Defined Stress-Strain Curves";

}  // namespace

TEST(LoadInput, BlankHolderEdges) {
  {
    LoadCase c(WithEdges({"left over"}, 0));  // ntrac 0: the block is passed over
    EXPECT_EQ(0, c.status);
    EXPECT_FALSE(c.run->blankholding_force.loaded_elements.exists());
    EXPECT_EQ(kCurves, c.next);
  }
  {
    // The seventh number of the header is 0 here and 1 in kHeader. The edge records are still read
    // past and bhf_table is still set, but no edge is loaded.
    LoadCase c(WithEdges({"1 1 10 2 0 0 0 1 0 0.0 0", "1 1 -1 2", "0 5 0 6"}));  // inactive
    ASSERT_EQ(0, c.status) << c.Summary();
    EXPECT_EQ(0, c.run->blankholding_force.loaded_elements(1, 1));
    EXPECT_EQ(0.0, c.run->blankholding_force.bh_force(1, 2, 1, 1));
    EXPECT_EQ(1, c.run->boundary_conditions.bhf_table(1, 1));
    EXPECT_EQ(kCurves, c.next);
  }
  {
    // The edge 2-3 of element 2 has no middle node, so node 3 moves up to the second position. Two
    // nodes take two pairs of values, and the 7 is ignored.
    LoadCase c(WithEdges({kHeader, "2 2 0 3", "0 5 0 6 0 7"}));  // e, a, 0, b; six values read as four
    ASSERT_EQ(0, c.status) << c.Summary();
    const solver_blankholding_force &h = c.run->blankholding_force;
    EXPECT_EQ(2, h.loaded_elements(1, 1));
    EXPECT_EQ(2, h.loaded_nodes(1, 1, 1));
    EXPECT_EQ(3, h.loaded_nodes(2, 1, 1));
    EXPECT_EQ(0, h.loaded_nodes(3, 1, 1));
    EXPECT_EQ(1.0, h.original_edge_length(1, 1));
    EXPECT_EQ(5.0, h.bh_force(1, 2, 1, 1));
    EXPECT_EQ(6.0, h.bh_force(2, 2, 1, 1));
    EXPECT_EQ(0.0, h.bh_force(3, 2, 1, 1));
    EXPECT_EQ(0.0, h.bh_force(1, 1, 1, 1));
  }
  {
    LoadCase c(WithEdges({kHeader, "1 1 -1 2", "0 -5 0 6"}));  // a negative first load clears all
    ASSERT_EQ(0, c.status);
    EXPECT_EQ(0.0, c.run->blankholding_force.bh_force(2, 2, 1, 1));
  }
  {
    TestKmi k = Nine();
    k.control[27] = 1;
    k.Block("XII").lines = {kHeader, "1 1 2 3", "0 5 0 5 0 5"};
    LoadCase c(k);
    ASSERT_EQ(0, c.status) << c.Summary();
    // The quadratic edge is as long as its end nodes are apart.
    EXPECT_EQ(2.0, c.run->blankholding_force.original_edge_length(1, 1));
    EXPECT_EQ(2, c.run->blankholding_force.loaded_nodes(2, 1, 1));
    EXPECT_EQ(5.0, c.run->blankholding_force.bh_force(3, 2, 1, 1));
  }
  struct Bad {
    std::vector<std::string> lines;
    const char *what;
  };
  // Records are counted from the block's header, so the edge is record 2 and its values are record
  // 3.
  for (const Bad &b : {Bad{{kHeader, "0 1 -1 2", "0 5 0 5"}, "record 2: element number 0"},
                       Bad{{kHeader, "3 1 -1 2", "0 5 0 5"}, "record 2: element number 3"},
                       Bad{{kHeader, "1 1 -1 99", "0 5 0 5"}, "record 2: edge node number 99"},
                       Bad{{kHeader, "1 1 -1 2", "0 x"}, "record 3: edge values cannot be read"},
                       Bad{{"1 -1 10 2 0 0 1 1 0 0.0 0"}, "record 1: negative edge count -1"}}) {
    LoadCase c(WithEdges(b.lines));
    EXPECT_EQ(20, c.status) << b.what;
    EXPECT_TRUE(Contains(c.Summary(), std::string("error in KMI block XII, ") + b.what)) << b.what;
  }
}

TEST(LoadInput, BendLines) {
  {
    LoadCase c(WithBlock("XV", {"1 2 1", "header", "1 0 -1 0 1 0 1.0 0.1 90", "2 1 -1 -1 1 1 0.5 0.2 90"}));
    ASSERT_EQ(0, c.status) << c.Summary();
    const solver_boundary_conditions &b = c.run->boundary_conditions;
    EXPECT_EQ(0, b.bendline_flag(1));
    EXPECT_EQ(1, b.bendline_flag(2));
    const solver_bendline &r = b.bendline(1);
    EXPECT_EQ(2, r.element);
    EXPECT_DOUBLE_EQ(std::sqrt(0.5), r.direction[0]);
    EXPECT_DOUBLE_EQ(1.0, r.start_part[0]);
    EXPECT_DOUBLE_EQ(2.0, r.end_part[0]);
    EXPECT_DOUBLE_EQ(1.0, r.end_part[1]);
    EXPECT_DOUBLE_EQ(std::sqrt(2.0), r.part_length);
    // Belt friction, e^(mu * angle) - 1: about 0.369 for 0.2 and 90 degrees. The long factor is pi
    // / 180 in single precision.
    EXPECT_DOUBLE_EQ(std::exp(0.2 * 90 * 0.017453299835324287) - 1, r.force_coefficient);
    EXPECT_EQ(1, r.nearest_point[0]);
    EXPECT_EQ(3, r.nearest_point[1]);
    // Normal of the diagonal in the unit cell: (T_y, -T_x) with T = J d.
    EXPECT_NEAR(-0.5 * std::sqrt(0.5), r.normal[0][1], 1e-12);
    EXPECT_NEAR(0.5 * std::sqrt(0.5), r.normal[0][0], 1e-12);
    EXPECT_EQ(kCurves, c.next);
  }
  for (const char *item : {"0 1 -1 0 1 0 1.0 0.1 90", "3 1 -1 0 1 0 1.0 0.1 90"}) {
    LoadCase c(WithBlock("XV", {"0 1 1", item}));
    EXPECT_EQ(69, c.status) << item;
    EXPECT_TRUE(Contains(c.Summary(), " Wrong bendline data\n"));
  }
  {
    LoadCase c(WithBlock("XV", {"0 1 0", "1 1 -1 0 1 0 1.0 0.1 90"}));  // no records expected
    EXPECT_EQ(69, c.status);
  }
  {
    LoadCase c(WithBlock("XV", {"0 2 2", "1 1 -1 0 1 0 5e-5 0.1 90", "2 1 -1 0 1 0 1.0 0.1 90"}));
    EXPECT_EQ(691, c.status);
    EXPECT_EQ(2, c.run->boundary_conditions.bendline_flag(2));  // every item is read
    EXPECT_TRUE(Contains(c.Summary(), " too small bending radius, element  1\n"));
  }
}

TEST(LoadInput, DrawbeadsAndLockedBeads) {
  {
    TestKmi k = WithBlock("XVII", {"0 2 1", "1 0 -1 0 1 0 50 0.02", "2 1 -1 0 1 0 50 0.02"});
    // An item counts as a bead only when flagged 1, so "2 2" does not exceed the announced 1,
    // while two items flagged 1 further down stop with 65.
    k.Block("XVIII").lines = {"1 3 1", "header", "3 1", "4 0", "2 2"};
    LoadCase c(k);
    ASSERT_EQ(0, c.status) << c.Summary();
    const solver_boundary_conditions &b = c.run->boundary_conditions;
    EXPECT_EQ(1, c.run->blankholding_force.drawbead_flag(1));
    EXPECT_EQ(-1, c.run->blankholding_force.drawbead_flag(2));
    EXPECT_EQ(50.0, b.drawbead(1).force_per_length);
    EXPECT_EQ(-0.02, b.drawbead(1).strain_offset);
    EXPECT_EQ(2.0, b.drawbead(1).end_part[0]);
    EXPECT_EQ(3, b.lockedbead(1).node);
    EXPECT_EQ(0.0, b.lockedbead(1).displacement[2]);
    // Each node has two entries: 6 is the second of node 3, which is locked, and 7 the first of
    // node 4, whose flag is 0.
    EXPECT_EQ(1, c.run->geometry_data.iffix(6));
    EXPECT_EQ(0, c.run->geometry_data.iffix(7));
    EXPECT_EQ(kCurves, c.next);
  }
  {
    // With 0 active items announced, even items flagged 1 are skipped here; a bend-line block of
    // that kind stops with 69.
    LoadCase c(WithBlock("XVIII", {"0 2 0", "3 1", "4 1"}));  // items passed over
    EXPECT_EQ(0, c.status);
    EXPECT_FALSE(c.run->boundary_conditions.lockedbead.exists());
    EXPECT_EQ(kCurves, c.next);
  }
  for (const char *item : {"0 1 -1 0 1 0 50 0.02", "3 1 -1 0 1 0 50 0.02"}) {
    LoadCase c(WithBlock("XVII", {"0 1 1", item}));
    EXPECT_EQ(63, c.status);
    EXPECT_TRUE(Contains(c.Summary(), " Wrong drawbead data\n"));
  }
  {
    LoadCase c(WithBlock("XVIII", {"0 2 1", "3 1", "4 1"}));
    EXPECT_EQ(65, c.status);
    EXPECT_TRUE(Contains(c.Summary(), " Wrong LockedBead data\n"));
  }
  {
    LoadCase c(WithBlock("XVIII", {"0 1 1", "7 1"}));
    EXPECT_EQ(20, c.status);
    EXPECT_TRUE(Contains(c.Summary(), "error in KMI block XVIII, record 2: node number 7"));
  }
  // On a binder one unit above the part; node 6 lies off a binder that
  // covers only x <= 1.5.
  auto binder = [](double reach) {
    // The callback runs after binder has returned, so it must hold its own copy of reach.
    return [reach](solver_run *run) {
      solver_curved_binder &b = run->curved_binder;
      b.npoin_binder = 4;
      b.nelem_binder = 1;
      solver_create(run, 16, b.part_binder, {3, 4});
      solver_create(run, 16, b.lnods_binder, {9, 1});
      solver_create(run, 16, b.eltyp_binder, {1});
      solver_create(run, 16, b.elem_label_binder, {1});
      const double xy[4][2] = {{-1, -1}, {reach, -1}, {reach, 2}, {-1, 2}};
      for (int n = 1; n <= 4; ++n) {
        b.part_binder(1, n) = xy[n - 1][0];
        b.part_binder(2, n) = xy[n - 1][1];
        b.part_binder(3, n) = 1;
        b.lnods_binder(n, 1) = n;
      }
      b.eltyp_binder(1) = 1;
    };
  };
  {
    // Node 5 at (1, 1) lies within the binder and gets the gap of 1 as its displacement; node 6 at
    // (2, 1) is beyond a reach of 1.5.
    LoadCase c(WithBlock("XVIII", {"0 1 1", "5 1"}), binder(3));
    ASSERT_EQ(0, c.status) << c.Summary();
    EXPECT_DOUBLE_EQ(1.0, c.run->boundary_conditions.lockedbead(1).displacement[2]);
    EXPECT_DOUBLE_EQ(0.0, c.run->boundary_conditions.lockedbead(1).displacement[0]);
  }
  {
    LoadCase c(WithBlock("XVIII", {"0 1 1", "6 1"}), binder(1.5));
    EXPECT_EQ(66, c.status);
    EXPECT_TRUE(Contains(c.Summary(), " Error: Nodes Outside the Curved Binder\n        Detected in -rdbead-\n"));
  }
}

TEST(LoadInput, BlockCountDecidesTheLastBlockRead) {
  struct Case {
    int nblck;
    const char *next;
  };
  for (Case c : {Case{18, "block XIX - Neutral Surfaces"}, Case{19, "block XX - Tailor Welded Blank Tables"},
                 Case{20, "block XXI"}, Case{21, kCurves}}) {
    TestKmi k = Grid();
    // Reading stops after the block numbered nblck: 18 leaves the heading of block XIX as the next
    // record, and 21 leaves that of block XXVI.
    k.continuation[2][0] = c.nblck;
    LoadCase l(k);
    EXPECT_EQ(0, l.status);
    EXPECT_EQ(c.next, l.next) << c.nblck;
  }
}
