// What stands under the names of a profile run's working files, and memory
// that runs out: a link is never written through, a FIFO never waited on,
// and a run short of memory ends with its code and a line that says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "fixtures.h"
#include "memory_limit.h"
#include "pfgen_run.h"
#include "pfgen_script.h"

namespace {

const char kConfig[] =
    "1\nfirst\nsecond\n./\n0.031 0.22 1.6 78000 26000\n0.5 0.5 1.0 1.0 0.4\n13 2.0 80 1.0 1.5\n2.0 0.01 0.5 3 0\n";

// A dish on a flat binder; a GRID with a negative id, which no element
// names, so that the reader writes its report.
void WriteInputs(const TempDir &t, int n = 4) {
  t.Write("QEN_punch_pfg.nas", "GRID,-1,,0,0,0\n" + GridNas(n, n, 0.0f, 0.0f, 0.0f, 1.0f));
  t.Write("QEN_binder_pfg.nas", GridNas(2 * n, 2 * n, 0.0f, -n / 2.0f, -n / 2.0f));
  t.Write("QEN_config_pfg.txt", kConfig);
}

// The run in the directory; its console output in *out when given.
int RunPfgen(const TempDir &t, const SolverSeam *seam, std::string *out) {
  int rc = -1;
  auto run = [&] {
    rc = MainPMXLibrary("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", "QEN_profile_pfg.txt", seam);
  };
  InDirectory(t.dir.string(), [&] {
    if (out)
      *out = CaptureStdout(run);
    else
      run();
  });
  return rc;
}

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

}  // namespace

// Every file the run writes in its directory, a link (to a file beside it)
// or a FIFO standing under its name: the run succeeds, the linked file is
// as it was, and the name ends as the run leaves its own file there (the
// solver files removed, the reader's report a file). The alarm ends the
// test should an open wait for the FIFO's other end.
TEST(PfgenWorkingFiles, LinkOrFifoUnderTheNameIsReplaced) {
  const char *names[] = {"qenLibPart-binder.kmi", "qenLibPart-binder.kmo", "qenLibPart-binder.sum",
                         "qenLibPart.kmi",        "qenLibPart.kmo",        "qenLibPart.sum",
                         "NasReadError.txt",      "QEN_profile_pfg.txt.tmp", "testlin.lin.tmp"};
  alarm(300);
  for (const char *name : names)
    for (bool fifo : {false, true}) {
      SCOPED_TRACE(std::string(name) + (fifo ? " FIFO" : " link"));
      TempDir t;
      WriteInputs(t);
      const std::string other = t.Write("other.txt", "not the run's\n");
      const std::string path = t.Path(name);
      ASSERT_EQ(0, fifo ? mkfifo(path.c_str(), 0644) : symlink(other.c_str(), path.c_str()));
      std::string out;
      EXPECT_EQ(0, RunPfgen(t, nullptr, &out)) << out;
      EXPECT_EQ("not the run's\n", t.Read("other.txt"));
      struct stat st;
      const bool there = lstat(path.c_str(), &st) == 0;
      EXPECT_EQ(std::string(name) == "NasReadError.txt", there);
      if (there) {
        EXPECT_TRUE(S_ISREG(st.st_mode));
      }
    }
  alarm(0);
}

// A working directory (line 4) that is a file, is not there or may not be
// written stops the run at the first solver input with the system's reason.
TEST(PfgenWorkingFiles, WorkingDirectoryNotWrittenSaysWhy) {
  const struct {
    const char *dir, *reason;
  } cases[] = {{"a_file/", "Not a directory"},
               {"missing/", "No such file or directory"},
               {"read_only/", "Permission denied"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dir);
    TempDir t;
    WriteInputs(t);
    std::string config = kConfig;
    config.replace(config.find("./"), 2, c.dir);
    t.Write("QEN_config_pfg.txt", config);
    t.Write("a_file", "not a folder\n");
    ASSERT_EQ(0, mkdir(t.Path("read_only").c_str(), 0555));
    // A process that may write any folder (root) writes this one too.
    if (std::string(c.dir) == "read_only/" && access(t.Path("read_only").c_str(), W_OK) == 0) continue;
    std::string out;
    EXPECT_EQ(2, RunPfgen(t, nullptr, &out));
    EXPECT_TRUE(Has(out, std::string("ERROR: binder solve: could not write the solver input ") + c.dir +
                             "qenLibPart-binder.kmi: " + c.reason + " \n"))
        << out;
  }
}

// A FIFO under an input's name is never opened: the part's and the
// configuration's end the run with code 1, the binder's runs it without.
TEST(PfgenWorkingFiles, InputThatIsAFifoIsNotRead) {
  const struct {
    const char *name;
    int rc;
    const char *line;
  } cases[] = {
      {"QEN_punch_pfg.nas", 1, "QEN_punch_pfg.nas not used: it is not a regular file\n"},
      {"QEN_binder_pfg.nas", 1, "QEN_binder_pfg.nas not used: it is not a regular file\n"},
      {"QEN_config_pfg.txt", 1, "ERROR: "},
  };
  alarm(300);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    WriteInputs(t);
    unlink(t.Path(c.name).c_str());
    ASSERT_EQ(0, mkfifo(t.Path(c.name).c_str(), 0644));
    std::string out;
    EXPECT_EQ(c.rc, RunPfgen(t, nullptr, &out)) << out;
    EXPECT_TRUE(Has(out, c.line)) << out;
  }
  alarm(0);
}

// A solve that ran out of memory is named so: the binder's ends the run
// with 2, the part's with 10.
TEST(PfgenMemory, SolverOutOfMemoryNamesTheSolve) {
  const struct {
    int fail_at, rc;
    const char *line;
  } cases[] = {{1, 2, "ERROR: binder solve: out of memory in the solver, status 828 \n"},
               {2, 10, "ERROR: part solve: out of memory in the solver, status 828 \n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fail_at);
    TempDir t;
    WriteInputs(t);
    ScriptedSolver solver;
    solver.fail_solve_at = c.fail_at;
    solver.solve_code = 828;
    solver.solve_out_of_memory = 1;
    const SolverSeam seam = solver.Seam();
    std::string out;
    EXPECT_EQ(c.rc, RunPfgen(t, &seam, &out));
    EXPECT_TRUE(Has(out, c.line)) << out;
  }
}

// Memory limits from a little to enough for the whole run, on the program
// itself: each run ends with success, or with its code for memory (10, the
// binder's 2) and an "out of memory" line as its last before the closing
// line, the console's earlier lines printed before it; never an abort. The
// limits reach the reading and the binder solve, or without a binder the
// part solves.
TEST(PfgenMemory, MemoryLimitEndsWithTheCodeAndALine) {
  if (!kMemoryLimitWorks) GTEST_SKIP() << "a sanitized build cannot run under a memory limit";
  const std::string closing = "profile generation is complete but something is wrong \n";
  for (bool binder : {true, false}) {
    SCOPED_TRACE(binder ? "binder" : "no binder");
    std::set<std::string> stages;
    bool succeeded = false;
    for (long long kb = 4096; kb <= 131072 && !succeeded; kb += 1024) {
      SCOPED_TRACE(kb);
      TempDir t;
      WriteInputs(t, 32);
      if (!binder) unlink(t.Path("QEN_binder_pfg.nas").c_str());
      const LimitedRun r = RunWithMemoryLimit(QEN_PFGEN, t.dir.string(), kb << 10);
      if (r.rc == 127 && Has(r.err, "error while loading shared libraries")) continue;
      ASSERT_EQ(0, r.signal) << r.out << r.err;
      EXPECT_EQ("", r.err);
      succeeded = r.rc == 0;
      if (succeeded) break;
      EXPECT_TRUE(r.rc == 10 || r.rc == 2) << r.rc << "\n" << r.out;
      const std::size_t at = r.out.rfind("ERROR: ");
      ASSERT_NE(std::string::npos, at) << r.out;
      const std::string last = r.out.substr(at);
      EXPECT_EQ(last.find('\n') + 1 + closing.size(), last.size()) << r.out;
      EXPECT_TRUE(Has(last, "out of memory")) << r.out;
      if (Has(last, "reading")) stages.insert("reading");
      if (Has(last, "binder solve")) stages.insert("binder solve");
      if (Has(last, "part solve")) {
        stages.insert("part solve");
        EXPECT_TRUE(Has(r.out, "Profile generation in progress \n")) << r.out;
        EXPECT_EQ(10, r.rc);
      }
    }
    EXPECT_TRUE(succeeded);
    const std::set<std::string> expected = {"reading", binder ? "binder solve" : "part solve"};
    EXPECT_EQ(expected, stages);
  }
}

#ifdef QEN_FAIL_ALLOC
// One allocation that fails anywhere in a run of the example, from the
// reading to the last file: the run ends with its code for memory (10, the
// binder's 2) and an "out of memory" line, or, where the program has
// another way that needs no memory, writes the very files of a run without
// the failure. Never a result that differs, nor another code.
TEST(PfgenMemory, OneFailedAllocationEndsWithTheCodeOrChangesNothing) {
  const auto copy = [](const TempDir &t) {
    for (const char *name : {"QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt"}) {
      File f(std::fopen((std::string(QEN_EXAMPLES) + "/pfgen/" + name).c_str(), "rb"));
      ASSERT_TRUE(f) << name;
      t.Write(name, ReadAll(f.get()));
    }
  };
  const std::string preload = std::string("LD_PRELOAD=") + QEN_FAIL_ALLOC;
  TempDir ref;
  copy(ref);
  const LimitedRun whole = RunWithEnvironment(QEN_PFGEN, ref.dir.string(), 0,
                                              {preload, "FAIL_COUNT=" + ref.Path("count")});
  ASSERT_EQ(0, whole.rc) << whole.out << whole.err;
  const long long count = std::stoll(ref.Read("count"));
  const std::string profiles = ref.Read("QEN_profile_pfg.txt"), lines = ref.Read("testlin.lin");
  // Over the whole run, and closer over its last fifth: the profile stage
  // and the files.
  std::vector<long long> at;
  for (int k = 1; k < 24; ++k) at.push_back(count * k / 24 + k);
  for (int k = 0; k < 24; ++k) at.push_back(count - count / 5 + count / 5 * k / 24 + 7 * k);
  for (const long long n : at) {
    SCOPED_TRACE(n);
    TempDir t;
    copy(t);
    const LimitedRun r = RunWithEnvironment(QEN_PFGEN, t.dir.string(), 0, {preload, "FAIL_AT=" + std::to_string(n)});
    ASSERT_EQ(0, r.signal) << r.out << r.err;
    if (r.rc == 0) {
      EXPECT_EQ(profiles, t.Read("QEN_profile_pfg.txt"));
      EXPECT_EQ(lines, t.Read("testlin.lin"));
      continue;
    }
    EXPECT_TRUE(r.rc == 10 || r.rc == 2) << r.rc << "\n" << r.out;
    const std::size_t last = r.out.rfind("ERROR: ");
    ASSERT_NE(std::string::npos, last) << r.out;
    EXPECT_TRUE(Has(r.out.substr(last), "out of memory")) << r.out;
    EXPECT_FALSE(t.Exists("testlin.lin"));
  }
}
#endif
