/*
 * Checks two steps that prepare solver input: turning sliding conditions into constraint
 * equations, and reading the outline of a user-defined blank from block XXXII. OpenRun supplies
 * the open summary and input channels for both. Equations fills its tables in memory and makes the
 * call in its constructor, so a test just inspects the outcome, while the outline tests pass text
 * from Blocks through the reader. Failures show as a status together with the exact summary text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// A run whose summary is open and whose input holds the given text.
struct OpenRun {
  TempDir dir;
  solver_run *run = create_solver_run();
  int status = 0;
  explicit OpenRun(const std::string &input) {
    chan_open(run, SOLVER_SUMMARY, dir.Path("r.sum"), CHAN_UNKNOWN);
    chan_open(run, 10, dir.Write("r.kmi", input), CHAN_OLD);
  }
  ~OpenRun() { destroy_solver_run(run); }
  std::string Summary() {
    chan_close(run, SOLVER_SUMMARY, CHAN_KEEP);
    return dir.Read("r.sum");
  }
};

// --- sliding constraint equations ---

const double kQuarter = static_cast<double>(1.5707963f);

// phi is the sliding direction's angle in radians and p the displacement prescribed along that
// direction.
struct Slide {
  double phi, p;
};

// One node per sliding entry; the table read back as u_slave = c u_master + k.
struct Equations : OpenRun {
  // declared is kept apart from the number of slides so that a test can make the two disagree.
  explicit Equations(const std::vector<Slide> &slides, int declared) : OpenRun("") {
    solver_geometry_data &g = run->geometry_data;
    const int n = static_cast<int>(slides.size());
    solver_array_create(g.multiply_constrained_node, {n + 1});
    solver_array_create(g.pres_disp, {5, n});
    solver_array_create(g.constrained_equation, {declared, 8});
    g.number_of_mpc_points = declared;
    for (int i = 1; i <= n; ++i) {
      // The value is the entry's column in pres_disp, so node 2 points to column 1; node 1 stays
      // at the array's initial value.
      g.multiply_constrained_node(i + 1) = i;  // node 1 has no sliding entry
      g.pres_disp(3, i) = slides[i - 1].p;
      g.pres_disp(4, i) = slides[i - 1].phi;
    }
    create_constr_equ(run, &status, SOLVER_SUMMARY, n + 1);
  }
  // Columns 1 and 2 hold the slave's node and direction, 4 and 5 the master's, 6 the coefficient c
  // and 8 the constant k.
  double Col(int r, int c) { return run->geometry_data.constrained_equation(r, c); }
};

}  // namespace

// The slave is direction 1 while |cos phi| is above 0.7071 and direction 2 otherwise, which keeps
// the divisor large. For phi = 0.78 and p = 1.5, cos is 0.7109 and sin 0.7033, so u1 = -0.989 u2 +
// 2.110.
TEST(ConstraintEquations, EachRowStatesTheSlidingCondition) {
  struct Row {
    double phi, p;
    int slave;
  };
  const double tie = 0.7853982388953477;  // |sin(phi + quarter)| exactly 0.7071067811865476
  // The tie row tests equality with the threshold, which works only if this platform's sin gives
  // exactly this value.
  ASSERT_EQ(0.7071067811865476, std::fabs(std::sin(tie + kQuarter)));
  const std::vector<Row> rows = {{0.0, 0.25, 1}, {kQuarter, -0.4, 2}, {0.78, 1.5, 1},
                                 {tie, 0.3, 2},  {0.79, 0.3, 2},      {2.3, 0.02, 2}, {2.6, -0.1, 1}};
  std::vector<Slide> slides;
  for (const Row &r : rows) slides.push_back({r.phi, r.p});
  Equations e(slides, static_cast<int>(rows.size()));
  ASSERT_EQ(0, e.status);
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    SCOPED_TRACE(r);
    const Row &w = rows[r - 1];
    EXPECT_EQ(r + 1, e.Col(r, 1));
    EXPECT_EQ(w.slave, e.Col(r, 2));
    EXPECT_EQ(1, e.Col(r, 3));
    EXPECT_EQ(r + 1, e.Col(r, 4));
    // 3 - slave swaps directions 1 and 2, since master and slave are the two directions of one
    // node.
    EXPECT_EQ(3 - w.slave, e.Col(r, 5));
    EXPECT_EQ(0, e.Col(r, 7));
    // Any master value gives a displacement along (cos phi, sin phi) of p;
    // the single-precision quarter turn tilts the direction by its rounding.
    for (double master : {0.0, 0.37, -2.0}) {
      const double slave = e.Col(r, 6) * master + e.Col(r, 8);
      const double u1 = w.slave == 1 ? slave : master, u2 = w.slave == 1 ? master : slave;
      const double tilted = w.phi + kQuarter - M_PI / 2;
      EXPECT_NEAR(w.p, u1 * std::cos(tilted) + u2 * std::sin(tilted), 1e-12);
      EXPECT_NEAR(w.p, u1 * std::cos(w.phi) + u2 * std::sin(w.phi), 1e-6);
    }
  }
  // The single-precision quarter turn is about 7.55e-8 short of pi / 2, so the coefficient at phi
  // = 0 is that small number and not zero. At phi = kQuarter the shortfall enters twice, giving
  // 1.51e-7.
  EXPECT_DOUBLE_EQ(7.549789954891896e-08, e.Col(1, 6));
  EXPECT_DOUBLE_EQ(0.25 * 1.0000000000000029, e.Col(1, 8));
  EXPECT_DOUBLE_EQ(-1.509957990978388e-07, e.Col(2, 6));
  EXPECT_NEAR(-0.4, e.Col(2, 8), 1e-14);
}

TEST(ConstraintEquations, CountMismatchStops) {
  // One sliding entry exists, so a declared count is wrong whether it is too high or too low.
  for (int declared : {2, 0}) {
    Equations e({{0.0, 1.0}}, declared);
    EXPECT_EQ(1235, e.status);
    EXPECT_EQ("\n ERROR IN READING MPC\n MERROR = 1235\n\n", e.Summary());
  }
  Equations ok({{0.0, 1.0}}, 1);
  EXPECT_EQ(0, ok.status);
  EXPECT_EQ("", ok.Summary());
}

// --- outline of the user-defined blank ---

namespace {

// Puts the given records between neighbouring blocks, so the reader has to find XXXII past two
// others and stop at its row of asterisks, which is there even for an empty list.
std::string Blocks(const std::vector<std::string> &block32) {
  std::string s = "block XXX: Development Table \n1  1\n0  0\n**********\n";
  s += "block XXXI: Form Design 3D Table \n**********\n";
  s += "block XXXII: Boundary Condition Line Tables \n";
  for (const std::string &l : block32) s += l + "\n";
  return s + "**********\nBLOCK XXXIII: Transformation Matrix \n";
}

const char *kNotEnough =
    " ERROR: Not enough points defining user blank\n"
    "    Review UDB line definition in the B.C. dialog\n"
    "    or uncheck UDB analysis button(will be ignored)\n";

}  // namespace

TEST(UdbOutline, KeepsOutlinePointsInFileOrder) {
  OpenRun r(Blocks({"3  0  0", "1  4  1  0  10", "2  2  0  0  5", "3  2  0  0  10",
                    "1  1  0  0  0  0  0  1", "1  2  10  0  0  0  0  1", "1  3  10  10  0  0  0  1",
                    "1  -4  5  5  0", "2  1  99  99  0  0  0  1", "2  2  98  98  0  0  0  1",
                    "3  1  0  10  0  0  0  1", "3  2  -1  5  0  0  0  1"}));
  read_udb_boundary(r.run, &r.status);
  ASSERT_EQ(0, r.status) << r.Summary();
  const solver_user_defined_blank &u = r.run->user_defined_blank;
  ASSERT_EQ(5, u.number_of_udb_boundary_points);
  const double want[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-1, 5}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(want[i - 1][0], u.udb_boundary(1, i));
    EXPECT_EQ(want[i - 1][1], u.udb_boundary(2, i));
  }
  EXPECT_EQ(2, u.boundary_line_table(1, 2));
  EXPECT_EQ(2, u.boundary_line_table(2, 2));
  EXPECT_EQ(0, u.boundary_line_table(3, 2));
  EXPECT_EQ(5, u.boundary_line_table(5, 2));
  char line[SOLVER_RECORD + 1];
  // The reader must leave the closing asterisks unread, so the next record on the channel is that
  // row.
  rdline(r.run, 10, 9, 0, line, 0);
  EXPECT_EQ(0, std::string(line).rfind("*****", 0)) << line;
}

TEST(UdbOutline, TooFewPointsOrBadCountsStop) {
  // In order: three points over two lines, five points on a line of type 4, an empty block, a line
  // count of zero, a header numbered 2 where one line is declared, and four declared points with
  // two present.
  const std::vector<std::vector<std::string>> cases = {
      {"2  0  0", "1  2  0  0  10", "2  1  0  0  10", "1  1  0  0  0", "1  2  1  0  0", "2  1  1  1  0"},
      {"1  0  0", "1  5  0  0  4", "1 1 0 0 0", "1 2 0 0 0", "1 3 0 0 0", "1 4 0 0 0", "1 5 0 0 0"},
      {},
      {"0  0  0"},
      {"1  0  0", "2  4  0  0  10"},
      {"1  0  0", "1  4  0  0  10", "1  1  0  0  0", "1  2  1  0  0"},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    OpenRun r(Blocks(cases[c]));
    read_udb_boundary(r.run, &r.status);
    EXPECT_EQ(100, r.status);
    EXPECT_EQ(kNotEnough, r.Summary());
  }
}

TEST(UdbOutline, TableThatCannotBeMade) {
  OpenRun r(Blocks({"1  0  0", "1  4  0  0  10"}));
  // The block has no point records, yet the memory message is expected, so the table is made
  // before missing points are noticed. The status is 100 as for too few points; the text tells
  // them apart.
  r.run->hooks.fail_allocation = 100;
  read_udb_boundary(r.run, &r.status);
  EXPECT_EQ(100, r.status);
  EXPECT_EQ(" ERROR: Memory Allocation Failure in read UDB\n", r.Summary());
}
