#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "thickmod_case.h"
#include "thickmod_run.h"

namespace {

const char *const kSolverFiles[] = {"qen.kmi", "qen.kmo", "qen.sum", "qen.jad", "qen.dbg"};

// A solver that leaves its files and the node thicknesses 0.5, 0.6, ... by
// node index, and returns the code.
struct FakeSolver {
  TempDir *dir;
  int code;
  ThickmodSolve seen{};
  bool stale_gone = false;
  bool kmi_written = false;
  std::string kmi = std::string();
  std::string outline = std::string();  // the call's texts live for the call only
  int unit_code = -1;

  static int Solve(const ThickmodSolve *s, void *user) {
    FakeSolver *f = static_cast<FakeSolver *>(user);
    f->seen = *s;
    f->stale_gone = !f->dir->Exists("QEN_blank_est.lin") && !f->dir->Exists("QEN_blank_est_thickness.mod");
    f->kmi = ThickmodCase::Text("qen.kmi");
    f->kmi_written = f->kmi.find("block XXXII") != std::string::npos;
    f->unit_code = s->call.unit_box[0];
    f->outline = s->call.outline_path;
    for (const char *name : {"qen.kmo", "qen.sum", "qen.jad", "qen.dbg", "QEN_blank_est.lin"}) f->dir->Write(name, "x");
    for (int i = 0; i < s->call.node_count; ++i) s->call.node_thicknesses[i] = 0.5 + 0.1 * i;
    return f->code;
  }
  int Run() {
    const ThickmodSolverSeam seam = {Solve, this};
    return qenThicknessAndBlankModuleWith("QEN_blank_est.dyn", "QEN_blank_est.lin", DYNA_CLASS_PUNCH, 1, &seam);
  }
};

}  // namespace

TEST(ThickmodRun, SuccessLeavesOnlyTheOutputs) {
  ThickmodCase c("thickmod/cup_plain");
  c.dir.Write("QEN_blank_est.lin", "stale");
  c.dir.Write("QEN_blank_est_thickness.mod", "stale");
  FakeSolver fake{&c.dir, 0};
  EXPECT_EQ(0, fake.Run());
  EXPECT_TRUE(fake.stale_gone);
  EXPECT_TRUE(fake.kmi_written);
  for (const char *name : kSolverFiles) EXPECT_FALSE(c.dir.Exists(name)) << name;
  // What the solver is given: 13 x 13 punch nodes, 12 x 12 elements.
  const vell_call &call = fake.seen.call;
  EXPECT_STREQ("qen.kmi", call.input_path);
  EXPECT_STREQ("qen.kmo", call.output_path);
  EXPECT_STREQ("", call.directory);
  EXPECT_STREQ("8.0", call.version);
  EXPECT_STREQ("qen.kmi", call.job_name);
  EXPECT_STREQ("QEN_blank_est.lin", call.outline_path);
  EXPECT_EQ(16384, call.memory_size);
  EXPECT_EQ(1, call.thickmod);
  EXPECT_EQ(169, call.node_count);
  EXPECT_TRUE(fake.seen.element_array1 && fake.seen.element_array2);
  // The copy: punch node k is the k-th selected node; blank nodes get 0.
  const std::string copy = c.dir.Read("QEN_blank_est_thickness.mod");
  EXPECT_NE(std::string::npos, copy.find("       1       2      15      14       1       2\n"
                                         "  1.900000000E+00  1.800000000E+00  5.000000000E-01  6.000000000E-01 \n"));
  EXPECT_NE(std::string::npos, copy.find("  0.000000000E+00  0.000000000E+00  0.000000000E+00  0.000000000E+00 \n"));
  EXPECT_EQ("*END \n", copy.substr(copy.size() - 6));
}

TEST(ThickmodRun, FailedSolveKeepsSummaryAndInput) {
  ThickmodCase c("thickmod/cup_plain");
  c.dir.Write("QEN_blank_est_thickness.mod.tmp", "left by a killed run");
  FakeSolver fake{&c.dir, 712};
  testing::internal::CaptureStdout();
  EXPECT_EQ(712, fake.Run());
  EXPECT_EQ(" Failed to run QEN's one_step solver.\n", testing::internal::GetCapturedStdout());
  EXPECT_TRUE(c.dir.Exists("qen.sum"));
  EXPECT_TRUE(c.dir.Exists("qen.kmi"));
  for (const char *name : {"qen.kmo", "qen.jad", "qen.dbg", "QEN_blank_est.lin", "QEN_blank_est_thickness.mod",
                           "QEN_blank_est_thickness.mod.tmp"})
    EXPECT_FALSE(c.dir.Exists(name)) << name;
  // The process keeps the low byte of its status.
  EXPECT_EQ(200, DynaExitStatus(712) & 0xff);
  EXPECT_EQ(255, DynaExitStatus(256) & 0xff);
  EXPECT_EQ(0, DynaExitStatus(0));
}

// What main hands on: the fixed names, the punch, millimetre to inch in the
// solver input and the unit code that turns the solver's inches back into
// millimetres.
TEST(ThickmodRun, ProgramConvertsThePunchFromMillimetre) {
  ThickmodCase c("thickmod/cup_plain");
  FakeSolver fake{&c.dir, 0};
  const ThickmodSolverSeam seam = {FakeSolver::Solve, &fake};
  EXPECT_EQ(0, ThickmodProgramWith(&seam));
  EXPECT_EQ(1, fake.unit_code);
  EXPECT_EQ(169, fake.seen.call.node_count);  // the punch's nodes only
  EXPECT_EQ("QEN_blank_est.lin", fake.outline);
  // Node 1 at x = -64.362374 mm, y = -49.362374 mm.
  EXPECT_NE(std::string::npos, fake.kmi.find("\n1 -2.533952 -1.943401 0.000000\n"));
  EXPECT_TRUE(c.dir.Exists("QEN_blank_est_thickness.mod"));
}
