/*
 * Runs the solver on small KMI inputs and checks what a caller sees: the returned code, the text
 * of the summary and the files left on disk. Most tests edit a TestKmi, hand it to a SolverCase
 * with its own directory and hooks, call Run and then read the summary. Failures are forced
 * through the hooks, through missing or read-only files and through a file-size limit. The
 * scripted clock and the captured stdout belong to the whole process, so a test that uses them has
 * to release them itself.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "qclock.h"
#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

QenClockReading At(int h, int m, int s) { return {2026, 12, 15, 60, h, m, s, 0}; }

std::string LastLine(const SolverCase &c) {
  std::vector<std::string> l = c.SummaryLines();
  return l.empty() ? std::string() : l.back();
}

std::string WithoutDir(std::string text, const std::string &dir) {
  // The search restarts from the beginning after each replacement, so dir must be neither empty
  // nor part of the word DIR, or the loop would not end.
  for (std::size_t p; (p = text.find(dir)) != std::string::npos;) text.replace(p, dir.size(), "DIR");
  return text;
}

// A run with a user-defined blank, a stage this build does not have.
TestKmi KmiWithUserBlank() {
  TestKmi k = KmiQuad();
  k.control[7] = 1;
  return k;
}

}  // namespace

TEST(VellBridge, TextLengthsAndScratchBase) {
  EXPECT_EQ(1, ConvertStringToArray(std::string(256, 'a').c_str(), nullptr, 256));
  char buf[8] = "abc";
  PadFieldString(buf, 6);
  EXPECT_EQ("abc   ", std::string(buf, 6));

  TempDir dir;
  std::string base = dir.Path("");
  // Four characters go to the extension: with a base of 30 the name gets 221 letters, and 30 + 221
  // + 4 = 255.
  std::string name255 = std::string(255 - base.size() - 4, 'p') + ".kmi";
  WriteKmi(dir.Path(name255), KmiQuad());
  std::string path255 = dir.Path(name255);
  ASSERT_EQ(255u, path255.size());
  std::string kmo = dir.Path("out.kmo");
  // With no directory the scratch files go to the working directory: keep
  // them out of the one the other tests share.
  {
    WorkIn here(dir.dir.string());
    ASSERT_FALSE(here.previous.empty());
    EXPECT_EQ(0, mainForVell3d(path255.c_str(), kmo.c_str(), "", 16384, "v", "job"));
  }
  EXPECT_TRUE(dir.Exists(name255.substr(0, name255.size() - 3) + "sum"));

  // One letter more makes 256. The summary checked for at the end must be absent, so the call has
  // to give up before it opens one.
  std::string path256 = dir.Path("q" + name255);
  EXPECT_EQ(1, mainForVell3d(path256.c_str(), kmo.c_str(), "", 16384, "v", "job"));
  EXPECT_EQ(1, mainForVell3d(path255.c_str(), kmo.c_str(), std::string(200, 'd').c_str(), 16384, "v",
                             std::string(45, 'j').c_str()));
  EXPECT_EQ(1, mainForVell3d(path255.c_str(), kmo.c_str(), "", 16384, std::string(80, 'v').c_str(), "job"));
  EXPECT_FALSE(dir.Exists("q" + name255.substr(0, name255.size() - 3) + "sum"));
}

TEST(VellRun, NumberOfSteps) {
  struct Case {
    int additional;
    int solves;
    std::vector<int> outputs;
  };
  // The number of solves is the control value plus three: -2 gives 1 and 0 gives 3. With -3
  // nothing is solved, yet step 1 is still output.
  const Case cases[] = {{-3, 0, {1}}, {-2, 1, {1}}, {0, 3, {1, 2, 3}}};
  for (const Case &k : cases) {
    TestKmi kmi = KmiQuad();
    kmi.control[25] = k.additional;
    SolverCase c(kmi);
    EXPECT_EQ(0, c.Run()) << c.Summary();
    EXPECT_EQ(k.solves, c.frontal_calls) << k.additional;
    EXPECT_EQ(k.outputs, c.output_steps) << k.additional;
  }
}

TEST(VellRun, ConvergenceRunStopsWhenSettledOrAtFifty) {
  TestKmi kmi = KmiQuad();
  kmi.control[12] = 1;
  SolverCase settled(kmi);
  // The third increment repeats the second, so the run settles there and does not get to 9.0. The
  // settled step is output twice, hence the second 3 in the list.
  settled.increments = {1.0, 0.5, 0.5, 9.0};
  EXPECT_EQ(0, settled.Run());
  EXPECT_EQ(3, settled.frontal_calls);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 3}), settled.output_steps);
  EXPECT_TRUE(Contains(settled.Summary(), " Step  3  displ norm: 1  tolerance: 0.01")) << settled.Summary();

  SolverCase never(kmi);
  never.increments.clear();
  // Sixty growing increments outlast the limit of 50. Even from 49 to 50 the change is about 0.02
  // of the value, above the tolerance of 0.01, so the limit ends the run.
  for (int k = 1; k <= 60; ++k) never.increments.push_back(k);
  EXPECT_EQ(0, never.Run());
  EXPECT_EQ(50, never.frontal_calls);
  EXPECT_EQ(50u, never.output_steps.size());
}

TEST(VellRun, FrictionBlock) {
  TestKmi absent = KmiQuad();
  absent.end_before_block29 = true;
  SolverCase a(absent);
  EXPECT_EQ(0, a.Run());
  EXPECT_TRUE(Contains(a.Summary(), "\nAuto bending is ON with friction coefficient          0.10\n"));

  TestKmi off = KmiQuad();
  off.continuation[4][4] = 2;
  SolverCase o(off);
  EXPECT_EQ(0, o.Run());
  EXPECT_TRUE(Contains(o.Summary(), "\n Auto bending is OFF\n"));

  // An empty block and one without a number end alike, unlike an absent block, which falls back to
  // 0.10 above.
  for (std::vector<std::string> lines : {std::vector<std::string>{}, std::vector<std::string>{"abc"}}) {
    TestKmi bad = KmiQuad();
    bad.Block("XXIX").lines = lines;
    SolverCase b(bad);
    EXPECT_EQ(705, b.Run());
    EXPECT_TRUE(Contains(b.Summary(), " Fatal error: Friction table should not be empty\n"));
    EXPECT_EQ(" merror= 705", LastLine(b));
  }
}

// A user-defined blank without an outline in block XXXII.
TEST(VellRun, ErrorEndAtAMissingOutline) {
  SolverCase c(KmiWithUserBlank());
  testing::internal::CaptureStdout();
  EXPECT_EQ(100, c.Run(false));
  EXPECT_EQ(" Error - Profiles may not be right  100\n", testing::internal::GetCapturedStdout());
  std::vector<std::string> l = c.SummaryLines();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ("    or uncheck UDB analysis button(will be ignored)", l[l.size() - 2]);
  EXPECT_EQ(" merror= 100", l.back());
  EXPECT_EQ(" Vell_3D version number:  test - November 2000", l[0]);
  EXPECT_TRUE(Contains(c.Summary(), "\n Maximum number of nodes:           4\n Maximum number of elements:        1\n"));
  // One element of four nodes with two unknowns each fills a front of 8.
  EXPECT_TRUE(Contains(c.Summary(), "\n Maximum front width:                 8\n"));
}

TEST(VellRun, SuccessEndTimes) {
  // One reading for the start and one for the end; their difference of 65 seconds is printed as 1
  // Min 5 Sec.
  ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
  SolverCase c(KmiQuad());
  EXPECT_EQ(0, c.Run());
  // Emptied before the ASSERT, which may leave the test early.
  ScriptFakeClock({});
  std::vector<std::string> l = c.SummaryLines();
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(" Vell_3D was run on:... 15 - 12 - 2026", l[l.size() - 4]);
  EXPECT_EQ(" starting at: ......... 10 H  0 Min  0 Sec", l[l.size() - 3]);
  EXPECT_EQ(" ending at: ........... 10 H  1 Min  5 Sec", l[l.size() - 2]);
  EXPECT_EQ(" Total Execution Time :  0 H  1 Min  5 Sec", l[l.size() - 1]);
  EXPECT_TRUE(Contains(c.Summary(), " Vell_3D Output File:  " + c.kmo + "\n"));
}

TEST(VellRun, TimeDiffOverMidnight) {
  int start[8] = {2026, 12, 15, 0, 23, 59, 59, 0};
  int end[8] = {2026, 12, 16, 0, 0, 0, 1, 0};
  int seconds = 0;
  time_diff(start, end, &seconds);
  EXPECT_EQ(2, seconds);
  // The difference also overwrites hour, minute and second of end, so a caller must use the end
  // time before this call.
  EXPECT_EQ(0, end[4]);
  EXPECT_EQ(0, end[5]);
  EXPECT_EQ(2, end[6]);
}

TEST(VellRun, ThickmodFormKeepsTheDebugFileOnlyOnFailure) {
  SolverCase ok(KmiQuad(), "qen.kmi");
  EXPECT_EQ(0, ok.Run(true, 1));
  EXPECT_TRUE(ok.dir.Exists("qen.jad"));
  EXPECT_EQ("", ok.dir.Read("qen.jad"));
  EXPECT_FALSE(ok.dir.Exists("qen.dbg"));

  SolverCase failed(KmiWithUserBlank(), "qen.kmi");
  EXPECT_EQ(100, failed.Run(false, 1));
  EXPECT_TRUE(failed.dir.Exists("qen.dbg"));
  EXPECT_TRUE(Contains(failed.dir.Read("qen.dbg"), "other control numbers"));
}

// The larger patch runs between two equal inputs: state it left behind in the process would show
// as a difference between the first and third summaries.
TEST(VellRun, ThreeRunsInOneProcess) {
  SolverCase first(KmiQuad());
  SolverCase patch(KmiGrid(2, 2));
  SolverCase third(KmiQuad());
  EXPECT_EQ(0, first.Run());
  EXPECT_EQ(0, patch.Run());
  EXPECT_EQ(0, third.Run());
  EXPECT_TRUE(Contains(patch.Summary(), "Maximum front width:                10"));
  // The same apart from the directory in the file names.
  EXPECT_EQ(WithoutDir(first.Summary(), first.dir.dir.string()), WithoutDir(third.Summary(), third.dir.dir.string()));
}

TEST(VellRun, EveryAllocationFailureStopsWithItsCode) {
  TestKmi lists = KmiQuad();
  lists.control[5] = 1;        // nvfix
  lists.control[27] = 1;       // ntrac
  lists.continuation[1][3] = 1;  // ndgrp
  lists.Block("VIII").lines = {"1 1 0 -1 1 0", "1 110000 0 0 0 0 0 0 0"};
  for (int code : {70, 71, 72, 73, 76, 77, 78, 79, 701, 702}) {
    SolverCase c(lists);
    c.hooks.fail_allocation = code;
    EXPECT_EQ(code, c.Run()) << code;
    EXPECT_TRUE(Contains(c.Summary(), " error in allocation of memory in main\n error = " + std::to_string(code)))
        << code;
  }
  for (int code : {50, 52, 12, 1234, 231, 706, 707, 708, 709}) {
    SolverCase c(KmiQuad());
    c.hooks.fail_allocation = code;
    EXPECT_EQ(code, c.Run()) << code;
    EXPECT_EQ(" merror= " + std::to_string(code), LastLine(c));
  }
}

TEST(VellRun, MissingOrReadOnlyFiles) {
  TempDir dir;
  std::string kmo = dir.Path("x.kmo");
  EXPECT_NE(0, mainForVell3d(dir.Path("x.kmi").c_str(), kmo.c_str(), "", 16384, "v", "x"));
  EXPECT_TRUE(Contains(dir.Read("x.sum"), " error while attempting to open a file\n file # 10: input file was not found\n"));

  SolverCase ro(KmiQuad());
  ro.dir.Write("part.kmo", "old results\n");
  chmod(ro.kmo.c_str(), 0444);
  EXPECT_EQ(2713, ro.Run());
  EXPECT_TRUE(Contains(ro.Summary(), " Error: output file already exists as READ-ONLY.\n"));
  chmod(ro.kmo.c_str(), 0644);

  TestKmi curved = KmiQuad();
  curved.control[4] = 1;
  SolverCase b(curved);
  // The same case is run repeatedly while its directory gains one file at a time, so each run gets
  // past the previous stop: 30 without the binder input, 31 without the binder result, then the
  // contents of each file in turn.
  EXPECT_EQ(30, b.Run());
  EXPECT_TRUE(Contains(b.Summary(), " Error: Failed to open -binder.kmi file\n"));
  EXPECT_TRUE(Contains(b.Summary(), "part-binder.kmi  exists"));
  b.dir.Write("part-binder.kmi", "");
  EXPECT_EQ(31, b.Run());
  b.dir.Write("part-binder.kmo", "");
  EXPECT_EQ(SOLVER_INPUT_WRONG, b.Run());  // the binder file has no counts
  WriteKmi(b.dir.Path("part-binder.kmi"), KmiQuad());
  EXPECT_EQ(SOLVER_INPUT_WRONG, b.Run());  // the binder result has no node rows
  EXPECT_TRUE(Contains(b.Summary(), "error in binder KMO, record 1"));
}

// A KMO file whose close fails or that cannot be switched to writing.
TEST(VellRun, ResultFileNotWrittenWholeFailsTheRun) {
  // Channel 11 carries the KMO file: pass 0 makes its close fail, pass 1 its switch to writing,
  // and both must end with the same code.
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how);
    SolverCase kmo(KmiQuad());
    if (how == 0) kmo.hooks.fail_close_channel = 11;
    if (how == 1) kmo.hooks.fail_switch_channel = 11;
    EXPECT_EQ(SOLVER_IOS_ERROR, kmo.Run());
    EXPECT_TRUE(Contains(kmo.Summary(), " ERROR: could not write file " + kmo.kmo + "\n")) << kmo.Summary();
    EXPECT_EQ(" merror= " + std::to_string(SOLVER_IOS_ERROR), LastLine(kmo));
  }

  SolverCase summary(KmiQuad());
  // The summary cannot report its own loss, so the message is looked for on the console. The
  // capture ends before the checks, whose failure text would otherwise be swallowed.
  summary.hooks.fail_close_channel = SOLVER_SUMMARY;
  testing::internal::CaptureStdout();
  const int status = summary.Run();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(SOLVER_IOS_ERROR, status);
  EXPECT_TRUE(Contains(console, " ERROR: could not write file " + summary.dir.Path("part.sum") + "\n")) << console;
}

// A disk that fills up under the solver: the file-size limit makes every
// write past it fail with EFBIG.
TEST(VellRun, FileSizeLimitFailsTheRun) {
  SolverCase full(KmiGrid(4, 4));
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  // Flushed first, or the child would inherit the buffered text and could print it a second time.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error the
    // solver can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {2048, 2048};
    setrlimit(RLIMIT_FSIZE, &limit);
    int status = full.Run();
    // The code travels through the pipe because an exit status keeps only 8 bits: 2713 would
    // arrive as 153. _exit skips the destructors and the remaining tests, which belong to the
    // parent.
    if (write(fds[1], &status, sizeof status) != sizeof status) _exit(2);
    _exit(0);
  }
  // While the parent held a write end, read would wait for ever if the child died without writing.
  close(fds[1]);
  int status = 0;
  const bool got = read(fds[0], &status, sizeof status) == sizeof status;
  close(fds[0]);
  int wstatus = 0;
  ASSERT_EQ(pid, waitpid(pid, &wstatus, 0));
  ASSERT_TRUE(got);
  EXPECT_EQ(SOLVER_IOS_ERROR, status);
}
