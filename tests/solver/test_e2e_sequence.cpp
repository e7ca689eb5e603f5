// The profile program's three solves in one process (binder, part on the
// binder, part with a prescribed strain on its own result) give the same
// result files as each solve alone in a fresh process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e_shapes.h"
#include "solver_test_util.h"

namespace {

int Solve(const std::string &kmi) {
  const std::string kmo = kmi.substr(0, kmi.size() - 1) + "o";
  const std::string dir = kmi.substr(0, kmi.find_last_of('/') + 1);
  return mainForVell3d(kmi.c_str(), kmo.c_str(), dir.c_str(), 16384, "8.0", "part");
}

const char kSolveVariable[] = "QEN_SOLVE_ALONE";

// The same solve in a fresh process: this program again, running only the
// helper test below. 0 when it solved with status 0.
int SolveAlone(const std::string &kmi) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv(kSolveVariable, kmi.c_str(), 1);
    // A sharded parent must not make the child run no test at all.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    unsetenv("GTEST_SHARD_STATUS_FILE");
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    char filter[] = "--gtest_filter=ProfileSequence.DISABLED_SolveAlone";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char self[] = "/proc/self/exe";
    char *argv[] = {self, filter, disabled, nullptr};
    execv(self, argv);
    _exit(127);
  }
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return -1;
  return WEXITSTATUS(wstatus);
}

}  // namespace

TEST(ProfileSequence, ThreeSolvesInOneProcessMatchEachAlone) {
  TempDir dir;
  const std::string binder = WriteKmi(dir.Path("part-binder.kmi"), CylinderBinder(4, 32, 6));
  const TestKmi on_binder = PartOnBinder(0.8, 8);
  TestKmi strained = on_binder;
  strained.control[22] = 1;
  strained.Block("VI").lines = {"0 0 1 0.05 0 0 \"" + dir.Path("part.kmo") + "\" 0", "0.0 0.0 0.0"};

  // In one process.
  ASSERT_EQ(0, Solve(binder));
  const std::string binder_kmo = dir.Read("part-binder.kmo");
  const std::string part = WriteKmi(dir.Path("part.kmi"), on_binder);
  ASSERT_EQ(0, Solve(part)) << dir.Read("part.sum");
  const std::string part_kmo = dir.Read("part.kmo");
  WriteKmi(part, strained);
  ASSERT_EQ(0, Solve(part)) << dir.Read("part.sum");
  const std::string strained_kmo = dir.Read("part.kmo");
  ASSERT_NE(part_kmo, strained_kmo);

  // Each alone, on the same inputs in the same place; no stale result may
  // stand in for a child's.
  std::remove(dir.Path("part-binder.kmo").c_str());
  ASSERT_EQ(0, SolveAlone(binder));
  EXPECT_EQ(binder_kmo, dir.Read("part-binder.kmo"));
  WriteKmi(part, on_binder);
  std::remove(dir.Path("part.kmo").c_str());
  ASSERT_EQ(0, SolveAlone(part));
  EXPECT_EQ(part_kmo, dir.Read("part.kmo"));
  WriteKmi(part, strained);
  dir.Write("part.kmo", part_kmo);
  ASSERT_EQ(0, SolveAlone(part));
  EXPECT_EQ(strained_kmo, dir.Read("part.kmo"));
}

// Run by SolveAlone in a child process.
TEST(ProfileSequence, DISABLED_SolveAlone) {
  const char *kmi = std::getenv(kSolveVariable);
  ASSERT_NE(nullptr, kmi);
  EXPECT_EQ(0, Solve(kmi));
}
