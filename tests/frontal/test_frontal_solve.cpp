// The frontal solve against the assembled system solved independently.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "frontal.h"
#include "frontal_fixture.h"
#include "qclock.h"

namespace {

struct SolveCase {
  const char *name;
  FrontalMesh mesh;
  std::vector<FrontalFix> fixes;
  FrontalOrder order;
};

std::vector<SolveCase> Cases() {
  std::vector<FrontalFix> corner = {{1, 1, 1, 0.0, 0.0}};
  std::vector<FrontalFix> edge = {{1, 1, 1, 0.5, -0.25}, {2, 1, 0, 0.125, 0.0}, {3, 0, 1, 0.0, 0.75}};
  return {
      {"one quad free", GridQuads(1, 1), {}, ORDER_INPUT},
      {"quads optim1", GridQuads(4, 3), corner, ORDER_OPTIM1},
      {"quads random", GridQuads(4, 3), edge, ORDER_RANDOM},
      {"quads9 optim1", GridQuads9(3, 2), edge, ORDER_OPTIM1},
      {"triangles input", GridTriangles(3, 3), edge, ORDER_INPUT},
      {"triangles6 optim1", GridTriangles6(2, 2), edge, ORDER_OPTIM1},
      {"mixed two pieces", Join(GridQuads(3, 2), GridTriangles(2, 2)), edge, ORDER_OPTIM1},
      {"strip prescribed", GridQuads(12, 1), {{1, 1, 1, 1.0, 2.0}, {14, 1, 1, -1.0, 0.5}}, ORDER_OPTIM1},
      // A prescribed zero must still clear its front position for the next variable there.
      {"zero fix reused position", GridQuads(2, 2), {{2, 1, 1, 0.0, 0.0}, {9, 1, 0, 0.25, 0.0}}, ORDER_INPUT},
      {"zero fixes optim1", GridQuads(4, 3), {{2, 1, 1, 0.0, 0.0}, {7, 0, 1, 0.0, 0.0}, {20, 1, 1, 0.5, 0.0}}, ORDER_OPTIM1},
  };
}

TEST(FrontalSolve, MatchesAssembledSystem) {
  for (const SolveCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    FrontalRun fr;
    BuildFrontalRun(&fr, c.mesh, c.fixes, c.order, SyntheticElements(c.mesh, 7));
    ASSERT_EQ(0, fr.Solve()) << fr.Summary();
    std::vector<double> ref = ReferenceSolve(c.mesh, c.fixes, fr.elements);
    std::vector<double> u = fr.Correction();
    EXPECT_LT(RelativeError(u, ref), 1e-10);
    for (const FrontalFix &x : c.fixes) {
      if (x.fx) {
        EXPECT_EQ(ref[2 * (x.node - 1)], u[2 * (x.node - 1)]);
      }
      if (x.fy) {
        EXPECT_EQ(ref[2 * x.node - 1], u[2 * x.node - 1]);
      }
    }
  }
}

}  // namespace

namespace {

struct Pivot {
  int element, variable;
  double value;
};

void TapPivot(void *user, int element, int variable, double pivot) {
  static_cast<std::vector<Pivot> *>(user)->push_back({element, variable, pivot});
}

// Node-interleaved dof of element variable j (degree by degree).
int DofOf(const FrontalMesh &m, int element, int j) {
  const int n = static_cast<int>(m.conn[element - 1].size());
  return 2 * (m.conn[element - 1][(j - 1) % n] - 1) + (j - 1) / n;
}

bool FileLeft(const TempDir &dir) {
  for (const auto &entry : std::filesystem::directory_iterator(dir.dir))
    if (entry.path().filename().string().rfind("zz_test_", 0) == 0) return true;
  return false;
}

}  // namespace

TEST(FrontalSolve, SmallBufferSplitsTheFrontAndAgrees) {
  struct Case {
    const char *name;
    FrontalMesh mesh;
    std::vector<FrontalFix> fixes;
  };
  const Case cases[] = {
      {"grid", GridQuads(30, 30), {{1, 1, 1, 0.25, 0.5}, {31, 0, 1, 0.0, -1.0}}},
      {"two pieces", Join(GridQuads(24, 24), GridQuads9(10, 10)), {{1, 1, 1, 0.25, 0.5}, {700, 1, 1, 1.0, 0.0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ElementData el = SyntheticElements(c.mesh, 3);
    FrontalRun whole, split, words;
    BuildFrontalRun(&whole, c.mesh, c.fixes, ORDER_OPTIM1, el);
    BuildFrontalRun(&split, c.mesh, c.fixes, ORDER_OPTIM1, el);
    BuildFrontalRun(&words, c.mesh, c.fixes, ORDER_OPTIM1, el);
    ASSERT_EQ(0, whole.Solve());
    EXPECT_EQ(0, whole.run->frontal.bytes_file11);
    ASSERT_EQ(0, split.Solve(1, 171 + 4 * 512 + 100)) << split.Summary();
    EXPECT_GT(split.run->frontal.bytes_file11, 0);
    EXPECT_GT(split.run->frontal.nvabz, split.run->frontal.lrsbuf);  // reduced values spilled
    ASSERT_EQ(0, words.Solve(1, 0, 1));
    EXPECT_LT(RelativeError(split.Correction(), whole.Correction()), 1e-12);
    EXPECT_EQ(whole.Correction(), words.Correction());
    EXPECT_LT(RelativeError(whole.Correction(), ReferenceSolve(c.mesh, c.fixes, el)), 1e-10);
    EXPECT_FALSE(FileLeft(whole.dir));
    EXPECT_FALSE(FileLeft(split.dir));
  }
}

namespace {

void ExpectSameSolveInGroupsAndMemory(const FrontalMesh &mesh) {
  SCOPED_TRACE(mesh.types.size());
  const std::vector<FrontalFix> fixes = {{1, 1, 1, 0.25, 0.5}, {20, 0, 1, 0.0, -1.0}, {300, 1, 1, 1.0, 0.0}};
  const ElementData el = SyntheticElements(mesh, 4);
  struct Case {
    int group;
    long long budget;
    int lbuf;
  };
  const Case cases[] = {{2, SOLVER_SCRATCH_BUDGET, 0}, {7, 96 * 1024, 0}, {FRONTAL_GROUP, SOLVER_SCRATCH_BUDGET, 0},
                        {5, 0, 171 + 4 * 512 + 100}, {FRONTAL_GROUP, 40 * 1024, 171 + 4 * 512 + 100}};
  for (int lbuf : {0, 171 + 4 * 512 + 100}) {
    FrontalRun today;
    BuildFrontalRun(&today, mesh, fixes, ORDER_OPTIM1, el);
    today.run->frontal.group = 1;
    today.run->scratch_budget = 0;
    std::vector<Pivot> ref;
    today.run->frontal.pivot_tap = TapPivot;
    today.run->frontal.pivot_user = &ref;
    ASSERT_EQ(0, today.Solve(1, lbuf)) << today.Summary();
    for (const Case &c : cases) {
      if (c.lbuf != lbuf) continue;
      SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.budget) + " " + std::to_string(lbuf));
      FrontalRun fr;
      BuildFrontalRun(&fr, mesh, fixes, ORDER_OPTIM1, el);
      fr.run->frontal.group = c.group;
      fr.run->scratch_budget = c.budget;
      std::vector<Pivot> got;
      fr.run->frontal.pivot_tap = TapPivot;
      fr.run->frontal.pivot_user = &got;
      ASSERT_EQ(0, fr.Solve(1, lbuf)) << fr.Summary();
      ASSERT_EQ(ref.size(), got.size());
      for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(ref[i].value, got[i].value) << i;
      EXPECT_EQ(today.Correction(), fr.Correction());
      EXPECT_EQ(today.run->frontal.bytes_file10, fr.run->frontal.bytes_file10);
      EXPECT_EQ(lbuf != 0, fr.run->frontal.bytes_file11 > 0);
      EXPECT_FALSE(FileLeft(fr.dir));
      EXPECT_EQ(0, fr.run->scratch_memory);
    }
  }
}

}  // namespace

// Pivots eliminated in groups and records kept in memory (all of them, or
// up to a small budget) give the pivots and the solution of one pivot at a
// time with every record on disk, to the last bit; so does a split front.
// A mesh of 4-node quadrilaterals keeps its element records in short slots.
TEST(FrontalSolve, GroupsAndMemoryRecordsGiveTheSameSolve) {
  for (const FrontalMesh &mesh : {Join(GridQuads(36, 36), GridQuads9(5, 5)), GridQuads(30, 30)})
    ExpectSameSolveInGroupsAndMemory(mesh);
}

TEST(FrontalSolve, PivotsAreThoseOfADenseFactorInEliminationOrder) {
  const FrontalMesh mesh = Join(GridQuads(3, 2), GridTriangles6(1, 1));
  const std::vector<FrontalFix> fixes = {{2, 1, 1, 0.5, 0.25}, {5, 1, 0, -0.5, 0.0}};
  FrontalRun fr;
  BuildFrontalRun(&fr, mesh, fixes, ORDER_OPTIM1, SyntheticElements(mesh, 11));
  std::vector<Pivot> pivots;
  fr.run->frontal.pivot_tap = TapPivot;
  fr.run->frontal.pivot_user = &pivots;
  ASSERT_EQ(0, fr.Solve());
  std::vector<int> order;
  for (const Pivot &p : pivots) order.push_back(DofOf(mesh, p.element, p.variable));
  std::vector<double> dense = DensePivots(mesh, fixes, fr.elements, order);
  ASSERT_EQ(dense.size(), pivots.size());
  for (size_t i = 0; i < dense.size(); ++i) EXPECT_NEAR(dense[i], pivots[i].value, 1e-10 * std::fabs(dense[i]));
}

TEST(FrontalSolve, ZeroAndNegativePivots) {
  const FrontalMesh mesh = GridQuads(1, 1);
  struct Case {
    double diagonal;
    int status;
    const char *line;
  };
  const Case cases[] = {{1.0E-21, 829, " ZERO PIVOT AT ELEMENT    1  VARIABLE =     1"},
                        {-1.0, 830, " NEGATIVE PIVOT (     -0.100E+01) AT ELEMENT    1"},
                        {std::nan(""), 830, " NEGATIVE PIVOT ("}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    ElementData el = SyntheticElements(mesh, 1);
    for (double &v : el.k[0]) v = 0.0;
    for (int i = 0; i < 8; ++i) el.k[0][i * 8 + i] = c.diagonal;
    FrontalRun fr;
    BuildFrontalRun(&fr, mesh, {}, ORDER_INPUT, el);
    solver_array_fill(fr.run->finite_elements.displacements_correction, 7.0);
    EXPECT_EQ(c.status, fr.Solve());
    EXPECT_NE(std::string::npos, fr.Summary().find(c.line)) << fr.Summary();
    // No back-substitution: the correction is untouched.
    EXPECT_EQ(7.0, fr.run->finite_elements.displacements_correction(1, 1));
  }
}

TEST(FrontalSolve, FailedTransferGives839) {
  const FrontalMesh mesh = GridQuads(3, 3);
  for (int channel : {CH_STIFFNESS, CH_PREFRONT, CH_EQUATIONS, CH_RESULTS}) {
    SCOPED_TRACE(channel);
    FrontalRun fr;
    BuildFrontalRun(&fr, mesh, {}, ORDER_OPTIM1, SyntheticElements(mesh, 2));
    fr.run->frontal.fail_channel = channel;
    EXPECT_EQ(FRONTAL_TRANSFER, fr.Solve());
    EXPECT_NE(std::string::npos, fr.Summary().find("SCRATCH FILE CHANNEL " + std::to_string(channel)));
    EXPECT_FALSE(FileLeft(fr.dir));
  }
}

// The first of three steps solved, every record on disk.
void SolveFirstOfThreeSteps(FrontalRun *fr, const FrontalMesh &mesh) {
  BuildFrontalRun(fr, mesh, {{1, 1, 1, 0.0, 0.0}}, ORDER_OPTIM1, SyntheticElements(mesh, 2));
  fr->run->scratch_budget = 0;
  fr->run->commons.nstep = 3;
  ASSERT_EQ(0, fr->Solve(1));
}

TEST(FrontalSolve, FailedLaterStepRemovesThePrefrontFile) {
  FrontalRun fr;
  SolveFirstOfThreeSteps(&fr, GridQuads(3, 2));
  ASSERT_TRUE(chan_is_open(fr.run, CH_PREFRONT));
  fr.run->frontal.fail_channel = CH_EQUATIONS;
  EXPECT_EQ(FRONTAL_TRANSFER, fr.Solve(2));
  EXPECT_FALSE(chan_is_open(fr.run, CH_PREFRONT));
  EXPECT_FALSE(FileLeft(fr.dir));
}

// A run killed in its second step, with the prefront's records and those of
// files 2 and 3 on disk, leaves no scratch file in the folder.
TEST(FrontalSolve, KilledSolveLeavesNoScratchFile) {
  FrontalRun fr;
  SolveFirstOfThreeSteps(&fr, GridQuads(6, 4));
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    fr.run->provider.tap = [](solver_run *, int element, void *) {
      if (element == 12) raise(SIGKILL);
    };
    fr.Solve(2);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_FALSE(FileLeft(fr.dir));
}

// The prefront file stays open between steps; with the default budget the
// element records and the equation stream stay in memory, no file of them
// is made, and the partition stream takes no memory. Whatever the budget,
// no scratch file has a name in the folder.
TEST(FrontalSolve, PrefrontFileLivesFromFirstToLastStep) {
  const FrontalMesh mesh = GridQuads(4, 2);
  const std::vector<FrontalFix> fixes = {{1, 1, 1, 0.0, 0.0}};
  for (long long budget : {0LL, SOLVER_SCRATCH_BUDGET}) {
    SCOPED_TRACE(budget);
    FrontalRun fr;
    BuildFrontalRun(&fr, mesh, fixes, ORDER_OPTIM1, SyntheticElements(mesh, 5));
    fr.run->scratch_budget = budget;
    fr.run->commons.nstep = 3;
    const std::vector<double> ref = ReferenceSolve(mesh, fixes, fr.elements);
    for (int step = 1; step <= 3; ++step) {
      SCOPED_TRACE(step);
      ASSERT_EQ(0, fr.Solve(step));
      EXPECT_LT(RelativeError(fr.Correction(), ref), 1e-10);
      EXPECT_EQ(step < 3, chan_is_open(fr.run, CH_PREFRONT));
      EXPECT_FALSE(FileLeft(fr.dir));
    }
    EXPECT_FALSE(FileLeft(fr.dir));
    EXPECT_EQ(0, fr.run->scratch_memory);
    // Per quadrilateral: the stiffness's 36 and the load's 8 reals of their
    // slots, prefront 20 integers, solution 18 reals; then the equation stream.
    EXPECT_GT(fr.run->frontal.bytes_file10, 0);
    EXPECT_EQ(budget == 0 ? 0 : 8 * (8 * 36 + 8 * 8 + 4 * 20 + 8 * 18) + fr.run->frontal.bytes_file10,
              fr.run->scratch_peak);
  }
}

TEST(FrontalSolve, MissingDirectoryGives813) {
  const FrontalMesh mesh = GridQuads(1, 1);
  FrontalRun fr;
  BuildFrontalRun(&fr, mesh, {}, ORDER_INPUT, SyntheticElements(mesh, 1));
  fr.base = fr.dir.Path("missing/zz_");
  EXPECT_EQ(813, fr.Solve());
  EXPECT_NE(std::string::npos, fr.Summary().find(" FILE #  813")) << fr.Summary();
}

TEST(FrontalSolve, AllocationFailuresGiveTheirCodes) {
  const FrontalMesh mesh = GridQuads(2, 1);
  for (int code : {807, 808, 809, 824, 825, 826, 827, 828, 840, 841, 846, 848, 900, 913}) {
    SCOPED_TRACE(code);
    FrontalRun fr;
    BuildFrontalRun(&fr, mesh, {{1, 1, 1, 0.0, 0.0}}, ORDER_INPUT, SyntheticElements(mesh, 1));
    fr.run->hooks.fail_allocation = code;
    EXPECT_EQ(code, fr.Solve());
    EXPECT_EQ(0, fr.run->frontal.live_bytes);
  }
}

TEST(FrontalSolve, BufferPartitionAndWidthLimits) {
  {
    const FrontalMesh mesh = GridQuads(3, 2);
    FrontalRun fr;
    BuildFrontalRun(&fr, mesh, {}, ORDER_OPTIM1, SyntheticElements(mesh, 1));
    EXPECT_EQ(FRONTAL_BUFFER, fr.Solve(1, 1500));
    EXPECT_NE(std::string::npos, fr.Summary().find(" NOT ENOUGH BUFFER SPACE ;NEEDED: 1707 AVAIL.: 1500"))
        << fr.Summary();
  }
  {
    // A front of over 300 variables in areas of two blocks: more than 50 partitions.
    const FrontalMesh mesh = GridQuads(160, 2);
    FrontalRun fr;
    BuildFrontalRun(&fr, mesh, {}, ORDER_INPUT, SyntheticElements(mesh, 1));
    EXPECT_EQ(FRONTAL_PARTITIONS_EXCEEDED, fr.Solve(1, 171 + 4 * 512 + 10));
    EXPECT_NE(std::string::npos, fr.Summary().find(" MAX NUMBER OF PARTITIONS   50 EXCEEDED"));
  }
  const FrontalMesh mesh = GridQuads(4, 4);
  FrontalRun fr;
  BuildFrontalRun(&fr, mesh, {}, ORDER_INPUT, SyntheticElements(mesh, 1));
  fr.run->commons.nstep = 2;
  ASSERT_EQ(0, fr.Solve(1));
  fr.run->commons.kfron = 6;  // the prefront of step 1 holds wider fronts
  EXPECT_EQ(FRONTAL_WIDTH, fr.Solve(2));
  EXPECT_NE(std::string::npos, fr.Summary().find("EXCEEDS ALLOWABLE (    6)"));
}

TEST(FrontalSolve, EliminationFilesThatCannotBeOpenedGiveTheirCodes) {
  const FrontalMesh mesh = GridQuads(2, 2);
  // Budget 0 opens the files at once, and so does any budget for the
  // partition stream. A budget too small for one record defers the open of
  // the equation and solution files to their first record, with the same code.
  struct Case {
    long long budget;
    int file, channel, code;
  };
  for (const Case &c : {Case{0, 10, CH_EQUATIONS, 820}, Case{0, 11, CH_PARTITIONS, 821},
                        Case{0, 12, CH_RESULTS, 822}, Case{1, 10, CH_EQUATIONS, 820},
                        Case{1, 11, CH_PARTITIONS, 821}, Case{1, 12, CH_RESULTS, 822}}) {
    const int file = c.file;
    SCOPED_TRACE(file);
    SCOPED_TRACE(c.budget);
    FrontalRun fr;
    BuildFrontalRun(&fr, mesh, {{1, 1, 1, 0.0, 0.0}}, ORDER_INPUT, SyntheticElements(mesh, 3));
    fr.run->scratch_budget = c.budget;
    // The file cannot be made, the others can.
    fr.run->hooks.fail_open_channel = c.channel;
    EXPECT_EQ(c.code, fr.Solve());
    if (c.code) {
      EXPECT_NE(std::string::npos, fr.Summary().find(" ERROR WHILE ATTEMPTING TO OPEN A FILE\n FILE #  " +
                                                     std::to_string(c.code)))
          << fr.Summary();
    }
    EXPECT_EQ(std::string::npos, fr.Summary().find("SCRATCH FILE CHANNEL")) << fr.Summary();
    EXPECT_EQ(0, fr.run->frontal.live_bytes);
    EXPECT_FALSE(FileLeft(fr.dir));
  }
}

TEST(FrontalSolve, BufferSpaceBoundIsExact) {
  // Nine-node records of two dofs: the element area holds 18 x 19 / 2 = 171
  // reals. The widest front of the 3 x 2 grid (10 dofs, 55 reals) takes one
  // block of 512 and the equation area two blocks: 171 + 512 + 1024 = 1707
  // reals hold the whole front. One real less splits the buffer into the same
  // areas, which then no longer fit.
  const FrontalMesh mesh = GridQuads(3, 2);
  const std::vector<FrontalFix> fixes = {{1, 1, 1, 0.0, 0.0}};
  FrontalRun fits;
  BuildFrontalRun(&fits, mesh, fixes, ORDER_OPTIM1, SyntheticElements(mesh, 1));
  ASSERT_EQ(10, fits.run->commons.kfron);
  ASSERT_EQ(0, fits.Solve(1, 1707)) << fits.Summary();
  EXPECT_LT(RelativeError(fits.Correction(), ReferenceSolve(mesh, fixes, fits.elements)), 1e-10);
  FrontalRun short_one;
  BuildFrontalRun(&short_one, mesh, fixes, ORDER_OPTIM1, SyntheticElements(mesh, 1));
  EXPECT_EQ(FRONTAL_BUFFER, short_one.Solve(1, 1706));
  EXPECT_NE(std::string::npos, short_one.Summary().find(" NOT ENOUGH BUFFER SPACE ;NEEDED: 1707 AVAIL.: 1706"))
      << short_one.Summary();
  EXPECT_FALSE(FileLeft(short_one.dir));
}

// thickmod's solve reports every 200th element on its status file with the
// time since the run began; only with status reporting on, which the
// program itself never sets.
TEST(FrontalSolve, ThickmodReportsEvery200ElementsOnlyWithStatusReporting) {
  const FrontalMesh mesh = GridQuads(21, 20);  // 420 elements
  const std::vector<FrontalFix> fixes = {{1, 1, 1, 0.0, 0.0}};
  const ElementData el = SyntheticElements(mesh, 2);
  const struct {
    const char *what;
    int thickmod, nokmo;
    std::string status;
  } cases[] = {
      {"thickmod, reporting on", 1, 0, " elements processed 200  seconds 65\n elements processed 400  seconds 3723\n"},
      {"thickmod as it runs", 1, 1, ""},
      {"pfgen", 0, 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FrontalRun fr;
    BuildFrontalRun(&fr, mesh, fixes, ORDER_OPTIM1, el);
    fr.run->thickmod_build = c.thickmod;
    fr.run->file_io_numbers.nokmo = c.nokmo;
    const int start[8] = {2026, 12, 15, 60, 10, 0, 0, 0};
    std::copy(start, start + 8, fr.run->file_io_numbers.val_time1);
    ScriptFakeClock({{2026, 12, 15, 60, 10, 1, 5, 0}, {2026, 12, 15, 60, 11, 2, 3, 0}});
    ASSERT_EQ(0, chan_open(fr.run, 13, fr.dir.Path("status.jad"), CHAN_UNKNOWN));
    ASSERT_EQ(0, fr.Solve()) << fr.Summary();
    ScriptFakeClock({});
    EXPECT_EQ(0, chan_close(fr.run, 13, CHAN_KEEP));
    EXPECT_EQ(c.status, fr.dir.Read("status.jad"));
  }
}
