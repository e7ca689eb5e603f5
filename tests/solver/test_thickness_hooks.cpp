/*
 * Checks how a solver run hands results to its caller: nodal thicknesses averaged from element
 * values, and the blank's free edges written as a line file. HookRun fills by hand the tables
 * those two calls read; a test then sets free edges or a failure switch, calls the hook, and looks
 * at the status, the caller's arrays and the files in the directory. Status goes in as well as
 * out: a value already nonzero makes both hooks do nothing. The summary is read after the hook
 * call, because reading it closes the channel. The last test takes both results from a whole
 * solve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// A hand-filled run: quadrilateral 1 (nodes 1 2 3 4) with a thickness per
// corner, triangle 2 (nodes 2 5 3) whose first point counts, node 6 in no
// element. Labels 101..106; the summary goes to the directory.
struct HookRun {
  TempDir dir;
  solver_run *run = create_solver_run();
  // Fill values that differ from the expected results, so an entry still at -7 or -1.0 was not
  // written.
  std::vector<int> labels = std::vector<int>(6, -7);
  std::vector<double> thickness = std::vector<double>(6, -1.0);

  HookRun() {
    solver_commons &c = run->commons;
    solver_geometry_data &g = run->geometry_data;
    c.npoin = 6;
    c.nelem = 2;
    chan_open(run, SOLVER_SUMMARY, dir.Path("qen.sum"), CHAN_UNKNOWN);
    solver_array_create(g.ntype, {2});
    solver_array_create(g.lnods, {9, 2});
    solver_array_create(g.part_thickness, {9, 2});
    solver_array_create(g.node_label, {6});
    // No coordinates are set here. The outline test fills nodes 2 and 5 and expects zeros for node
    // 1, so it relies on a new array starting at zero.
    solver_array_create(run->finite_elements.nodes_on_blank, {3, 6});
    g.ntype(1) = 1;
    g.ntype(2) = 2;
    const int quad[4] = {1, 2, 3, 4}, tri[3] = {2, 5, 3};
    const double corner[4] = {0.03, 0.05, 0.06, 0.02};
    for (int j = 1; j <= 4; ++j) {
      // Node 4 is stored as -4, so the averaging has to drop the sign to find the node; its
      // expected value is 0.02 * 25.4 = 0.508 mm.
      g.lnods(j, 1) = j == 4 ? -quad[j - 1] : quad[j - 1];  // a marked last appearance
      g.part_thickness(j, 1) = corner[j - 1];
    }
    for (int j = 1; j <= 3; ++j) {
      g.lnods(j, 2) = tri[j - 1];
      // The 9.0 is a decoy: if the triangle were read corner by corner, node 5 would come out as
      // 228.6 mm instead of 0.03 * 25.4 = 0.762 mm.
      g.part_thickness(j, 2) = j == 1 ? 0.03 : 9.0;
    }
    for (int n = 1; n <= 6; ++n) g.node_label(n) = 100 + n;
  }
  ~HookRun() { destroy_solver_run(run); }

  // Sets the count and the table together so that they agree. Records count from 1, and an empty
  // list gives a count of zero with a zero-length table.
  void FreeEdges(const std::vector<std::pair<int, int>> &edges) {
    run->commons.number_of_free_edges = static_cast<int>(edges.size());
    solver_array_create(run->autobc.free_edge, {static_cast<int>(edges.size())});
    for (std::size_t i = 0; i < edges.size(); ++i) {
      run->autobc.free_edge(static_cast<int>(i) + 1).node1 = edges[i].first;
      run->autobc.free_edge(static_cast<int>(i) + 1).node2 = edges[i].second;
    }
  }
  // The channel is closed first so that the messages are in the file when it is read.
  std::string Summary() {
    chan_close(run, SOLVER_SUMMARY, CHAN_KEEP);
    return dir.Read("qen.sum");
  }
};

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A final newline adds no empty entry, so the line counts below are counts of terminated lines.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

TEST(ThicknessHooks, UnitFactorByCode) {
  const struct {
    int code;
    double factor;
  } cases[] = {{0, 0.0254}, {1, 25.4}, {2, 25.4}, {3, 25.4}, {4, 0.0254}, {5, 0.0254}, {9, 0.0254}};
  // Codes 1 to 3 give millimetres per inch, the other listed codes metres per inch. Starting f at
  // -1.0 exposes a code that sets nothing.
  for (const auto &k : cases) {
    double f = -1.0;
    convert_from_dyna_unit(k.code, &f);
    EXPECT_EQ(k.factor, f) << k.code;
  }
}

TEST(ThicknessHooks, AveragesElementValuesAtTheNodes) {
  HookRun h;
  int status = 0;
  average_thickness_atnode(h.run, &status, h.labels.data(), h.thickness.data(), 6, 25.4);
  ASSERT_EQ(0, status);
  // Node 2: quadrilateral corner 0.05 and the triangle's 0.03, mean 0.04 in.
  const double expected[6] = {0.03 * 25.4, 1.016, (0.06 + 0.03) / 2 * 25.4, 0.02 * 25.4, 0.03 * 25.4, 0.0};
  // Nodes count from 1 and the caller's arrays from 0, so node 3 is entry 2: (0.06 + 0.03) / 2 *
  // 25.4 = 1.143 mm.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(expected[i], h.thickness[i], 1e-12) << i;
  // Node 6 is in no element: its thickness becomes 0.0, yet its label keeps the fill value.
  EXPECT_EQ((std::vector<int>{101, 102, 103, 104, 105, -7}), h.labels);
  // A successful call releases the element thicknesses, so they cannot be read from the run
  // afterwards.
  EXPECT_FALSE(h.run->geometry_data.part_thickness.exists());
}

TEST(ThicknessHooks, FailuresLeaveTheArraysAlone) {
  {
    HookRun h;
    std::vector<int> labels(5, -7);
    std::vector<double> thickness(5, -1.0);
    int status = 0;
    // The caller's length of 5 disagrees with the run's 6 nodes, and the call must fail before it
    // writes an entry.
    average_thickness_atnode(h.run, &status, labels.data(), thickness.data(), 5, 25.4);
    EXPECT_NE(0, status);
    EXPECT_EQ(std::vector<double>(5, -1.0), thickness);
    EXPECT_TRUE(Contains(h.Summary(), "Detected in -average_thickness_atnode-"));
  }
  {
    HookRun h;
    h.run->hooks.fail_allocation = 241;
    int status = 0;
    average_thickness_atnode(h.run, &status, h.labels.data(), h.thickness.data(), 6, 25.4);
    EXPECT_NE(0, status);
    EXPECT_EQ(std::vector<double>(6, -1.0), h.thickness);
    EXPECT_TRUE(Contains(h.Summary(), " ERROR: Memory Allocation Failure\n"
                                      "        Detected in -average_thickness_atnode-\n"));
  }
  {
    HookRun h;
    // An earlier failure passes through both calls unchanged, so a caller can chain them and test
    // the status once at the end.
    int status = 7;
    average_thickness_atnode(h.run, &status, h.labels.data(), h.thickness.data(), 6, 25.4);
    create_blank_outline(h.run, &status, h.dir.Path("b.lin").c_str(), 25.4);
    EXPECT_EQ(7, status);
    EXPECT_EQ(std::vector<double>(6, -1.0), h.thickness);
    EXPECT_FALSE(h.dir.Exists("b.lin"));
  }
}

TEST(ThicknessHooks, OutlineHeaderOnlyWithoutFreeEdges) {
  HookRun h;
  // Having no free edges is not an error: the file is still made, with its two header lines.
  h.FreeEdges({});
  int status = 0;
  create_blank_outline(h.run, &status, h.dir.Path("b.lin").c_str(), 25.4);
  EXPECT_EQ(0, status);
  EXPECT_EQ("TOLV DATA (LARGE FORMAT)\nPART QEN00001:Created by QEN Blank Size and Thickness Module\n",
            h.dir.Read("b.lin"));
}

TEST(ThicknessHooks, OutlineLinesPerFreeEdgeInRecordOrder) {
  HookRun h;
  SolverArray<double> &b = h.run->finite_elements.nodes_on_blank;
  b(1, 2) = 1.0;
  b(2, 2) = -0.5;
  // Nine digits cannot hold this value, so the mantissa rounds up to 1.0 and must be shifted to
  // 0.100000000E+01 rather than printed as 1.000000000E+00.
  b(1, 5) = 0.99999999999 / 25.4;  // rounds up to 1 mm
  h.FreeEdges({{2, 5}, {5, 1}});
  int status = 0;
  create_blank_outline(h.run, &status, h.dir.Path("b.lin").c_str(), 25.4);
  EXPECT_EQ(0, status);
  const std::vector<std::string> l = Lines(h.dir.Read("b.lin"));
  // Two header lines plus three per edge, a LINE record and two end points: 2 + 3 * 2 = 8.
  ASSERT_EQ(8u, l.size());
  EXPECT_EQ("LINE       1", l[2]);
  EXPECT_EQ("     0.254000000E+02    -0.127000000E+02     0.000000000E+00", l[3]);
  EXPECT_EQ("     0.100000000E+01     0.000000000E+00     0.000000000E+00", l[4]);
  EXPECT_EQ("LINE       2", l[5]);
  // Node 5 ends the first edge and starts the second, and it is written both times.
  EXPECT_EQ(l[4], l[6]);
  EXPECT_EQ("     0.000000000E+00     0.000000000E+00     0.000000000E+00", l[7]);
}

TEST(ThicknessHooks, OutlineThatCannotBeOpened) {
  HookRun h;
  h.FreeEdges({});
  int status = 0;
  create_blank_outline(h.run, &status, h.dir.Path("no/such/dir/b.lin").c_str(), 25.4);
  EXPECT_NE(0, status);
  EXPECT_EQ("\n error while attempting to open a file\n file # 37: Blank outline line \n\n"
            " Vell3d was stopped: Please check the summary file\n",
            h.Summary());
}

TEST(ThicknessHooks, OutlineThatCannotBeWrittenWholeIsRemoved) {
  HookRun h;
  h.FreeEdges({{2, 5}});
  // 37 is the file number that the open failure above reports for the outline, so here the writing
  // succeeds and the close fails.
  h.run->hooks.fail_close_channel = 37;
  int status = 0;
  create_blank_outline(h.run, &status, h.dir.Path("b.lin").c_str(), 25.4);
  EXPECT_NE(0, status);
  EXPECT_FALSE(h.dir.Exists("b.lin"));
  EXPECT_FALSE(h.dir.Exists("b.lin.tmp"));
  EXPECT_NE(std::string::npos, h.Summary().find("could not write file " + h.dir.Path("b.lin") + "\n"));
}

// The outline has no name until it is whole and is linked only where
// nothing stands: a folder or an earlier file under the final name stays
// as it is, with no outline, and so does a file under the temporary name,
// which is not the hook's.
TEST(ThicknessHooks, OutlineIsNamedOnlyOverNothing) {
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder" : "an earlier file");
    HookRun h;
    h.FreeEdges({{2, 5}});
    if (folder) {
      std::filesystem::create_directory(h.dir.dir / "b.lin");
      // A file inside the folder shows that its contents survive too, not just the folder's name.
      h.dir.Write("b.lin/keep", "keep");
    } else {
      h.dir.Write("b.lin", "keep");
    }
    int status = 0;
    create_blank_outline(h.run, &status, h.dir.Path("b.lin").c_str(), 25.4);
    EXPECT_NE(0, status);
    EXPECT_FALSE(h.dir.Exists("b.lin.tmp"));
    EXPECT_EQ("keep", h.dir.Read(folder ? "b.lin/keep" : "b.lin"));
    EXPECT_NE(std::string::npos, h.Summary().find("could not write file " + h.dir.Path("b.lin") +
                                                  ": something this run did not write stands under " +
                                                  h.dir.Path("b.lin") + "; it is left as it is"));
  }
  HookRun h;
  h.FreeEdges({{2, 5}});
  // This is far longer than a one-edge outline, so overwriting, appending or truncating would
  // change what is read back below.
  h.dir.Write("b.lin.tmp", std::string(4000, 'x'));
  int status = 0;
  create_blank_outline(h.run, &status, h.dir.Path("b.lin").c_str(), 25.4);
  // An occupied temporary name does not stop the outline, unlike an occupied final name.
  EXPECT_EQ(0, status);
  EXPECT_EQ(5u, Lines(h.dir.Read("b.lin")).size());
  EXPECT_EQ(std::string(4000, 'x'), h.dir.Read("b.lin.tmp"));
}

// The thickmod form of a whole run fills the caller's arrays and writes the
// outline of the square: four free edges. The quadrilateral is tilted so
// that its area is sqrt(1.25) times its flat projection, the blank: at
// constant volume the 0.03 in sheet thins by that ratio.
TEST(ThicknessHooks, RunFillsTheArraysAndTheOutline) {
  SolverCase c(KmiQuad(), "qen.kmi");
  ASSERT_EQ(0, c.Run(true, 1));
  // The labels are not in ascending order, so a thickness must be matched to its label by
  // position.
  EXPECT_EQ((std::vector<int>{101, 102, 104, 103}), c.node_labels);
  // 0.03 / 1.1180 * 25.4 is about 0.6815 mm at each corner.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(0.03 / std::sqrt(1.25) * 25.4, c.node_thicknesses[i], 1e-3) << i;
  EXPECT_EQ(2u + 3u * 4u, Lines(c.dir.Read("blank.lin")).size());
}
