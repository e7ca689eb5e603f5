// What stands under the names of a thickmod run's working files, and memory
// that runs out: a link is never written through, a FIFO never waited on,
// and a run short of memory ends with its code and a line that says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "memory_limit.h"
#include "output_plant.h"
#include "thickmod_case.h"
#include "thickmod_run.h"

namespace {

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The example's mesh file with an n by n plate of part 9 beside it: the
// readers hold its records, the solve takes the punch's alone.
void AddPlate(const TempDir &dir, int n) {
  std::string mesh = dir.Read("QEN_blank_est_mesh.mod");
  mesh.resize(mesh.rfind("*END"));
  char line[96];
  mesh += "*NODE\n";
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      std::snprintf(line, sizeof line, "%8d%16.6f%16.6f%16.6f%8d%8d\n", 200001 + j * (n + 1) + i, 500.0 + i,
                    500.0 + j, 0.0, 0, 0);
      mesh += line;
    }
  mesh += "*ELEMENT_SHELL\n";
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = 200001 + j * (n + 1) + i;
      std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d\n", 200001 + j * n + i, 9, a, a + 1, a + n + 2, a + n + 1);
      mesh += line;
    }
  dir.Write("QEN_blank_est_mesh.mod", mesh + "*END\n");
}

}  // namespace

// Every file the run writes beside the deck, a link (to a file beside it)
// or a FIFO standing under its name: the run succeeds, the linked file is as
// it was, and the name is gone (the solver's files removed, the temporary
// ones renamed). The alarm ends the test should an open wait for the FIFO's
// other end.
TEST(ThickmodWorkingFiles, LinkOrFifoUnderTheNameIsReplaced) {
  const char *names[] = {"qen.kmi", "qen.kmo", "qen.sum", "qen.jad", "qen.dbg", "QEN_blank_est.lin.tmp",
                         "QEN_blank_est_thickness.mod.tmp"};
  alarm(300);
  for (const char *name : names)
    for (bool fifo : {false, true}) {
      SCOPED_TRACE(std::string(name) + (fifo ? " FIFO" : " link"));
      ThickmodCase c("thickmod/cup_plain");
      const std::string other = c.dir.Write("other.txt", "not the run's\n");
      const std::string path = c.dir.Path(name);
      ASSERT_EQ(0, fifo ? mkfifo(path.c_str(), 0644) : symlink(other.c_str(), path.c_str()));
      EXPECT_EQ(0, ThickmodProgram());
      EXPECT_EQ("not the run's\n", c.dir.Read("other.txt"));
      struct stat st;
      EXPECT_NE(0, lstat(path.c_str(), &st));
      EXPECT_TRUE(c.dir.Exists("QEN_blank_est.lin"));
      EXPECT_TRUE(c.dir.Exists("QEN_blank_est_thickness.mod"));
    }
  alarm(0);
}

// A file put under an output's temporary name as the run checks it, or
// under its final name as the run links it, by each output (the outline,
// named once the solve succeeded, then the thickness copy), on a file
// system with unnamed files and on one without (the temporary name and
// the rename): the file put there stays as it is, and the run either
// writes its outputs regardless (the unnamed file never had the temporary
// name) or ends with 1 and a line naming the output and the file in the
// way. No temporary of the run's stays.
TEST(ThickmodWorkingFiles, FilesPutUnderTheOutputNamesStay) {
  const struct {
    const char *output, *line;
  } outputs[] = {{"QEN_blank_est.lin", " Failed to write the outline QEN_blank_est.lin: "},
                 {"QEN_blank_est_thickness.mod", " Failed to write the thickness file QEN_blank_est_thickness.mod: "}};
  for (const auto &o : outputs)
    for (const bool temporary : {true, false})
      for (const int named : {0, 1})
        for (const bool after_check : {false, true}) {
          const std::string at = std::string(o.output) + (temporary ? ".tmp" : "");
          SCOPED_TRACE(at + (named ? ", named" : ", unnamed") + (after_check ? ", after the check" : ""));
          ThickmodCase c("thickmod/cup_plain");
          OutputPlant plant{at, o.output, &c.dir, after_check};
          const OutputSeam outputs = plant.Seam(named);
          ThickmodSolverSeam seam{nullptr, nullptr};
          seam.outputs = &outputs;
          testing::internal::CaptureStdout();
          const int rc = ThickmodProgramWith(&seam);
          const std::string out = testing::internal::GetCapturedStdout();
          EXPECT_EQ("another process's\n", c.dir.Read(at));
          const bool written = temporary && !named;
          EXPECT_EQ(written ? 0 : 1, rc) << out;
          EXPECT_EQ(written ? "" : o.line + std::string("something this run did not write stands under ") + at +
                                       "; it is left as it is\n",
                    out);
          const bool outline = written || o.output != std::string("QEN_blank_est.lin");
          if (at != "QEN_blank_est.lin") {
            EXPECT_EQ(outline, Has(c.dir.Read("QEN_blank_est.lin"), "TOLV DATA"));
          }
          if (at != "QEN_blank_est_thickness.mod") {
            EXPECT_EQ(written, c.dir.Exists("QEN_blank_est_thickness.mod"));
          }
          for (const char *name : {"QEN_blank_est.lin.tmp", "QEN_blank_est_thickness.mod.tmp"}) {
            if (at != name) {
              EXPECT_FALSE(c.dir.Exists(name)) << name;
            }
          }
        }
}

// Files another process puts under the outline's names while the solve
// runs stay when the solve fails, the unnamed outline's and the named
// temporary's alike: the outline of a failed solve never had a name.
TEST(ThickmodWorkingFiles, FailedSolveLeavesFilesPutUnderTheOutlineNames) {
  for (const int named : {0, 1}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    ThickmodCase c("thickmod/cup_plain");
    const OutputSeam outputs = {named, nullptr, nullptr};
    ThickmodSolverSeam seam = {[](const ThickmodSolve *s, void *) {
                                 // The outline as the hook writes it, then the other process.
                                 std::FILE *f =
                                     BeginOutputStream(s->call.outline_path, "w", s->call.outline_file);
                                 for (const char *name : {"QEN_blank_est.lin", "QEN_blank_est.lin.tmp"}) {
                                   unlink(name);
                                   std::FILE *p = std::fopen(name, "w");
                                   if (!p) continue;
                                   std::fputs("another process's\n", p);
                                   std::fclose(p);
                                 }
                                 if (f) std::fclose(f);
                                 return 146;
                               },
                               nullptr};
    seam.outputs = &outputs;
    testing::internal::CaptureStdout();
    EXPECT_EQ(146, ThickmodProgramWith(&seam));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("another process's\n", c.dir.Read("QEN_blank_est.lin"));
    EXPECT_EQ("another process's\n", c.dir.Read("QEN_blank_est.lin.tmp"));
  }
}

// A solve that ran out of memory says so in one line, with the solver's
// code, and ends with the code of memory.
TEST(ThickmodMemory, SolverOutOfMemoryNamesTheSolve) {
  ThickmodCase c("thickmod/cup_plain");
  const ThickmodSolverSeam seam = {[](const ThickmodSolve *s, void *) {
                                     *s->out_of_memory = 1;
                                     return 828;
                                   },
                                   nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, qenThicknessAndBlankModuleWith("QEN_blank_est.dyn", "QEN_blank_est.lin", DYNA_CLASS_PUNCH, 1, &seam));
  EXPECT_EQ(" Out of memory in the solve (the solver's status 828).\n", testing::internal::GetCapturedStdout());
  EXPECT_TRUE(c.dir.Exists("qen.kmi"));
}

// Memory limits from a little to enough for the whole run, on the program
// itself: each run ends with success, or with a line that names memory as
// its only output and the code of the stage (1 before the run starts and
// in the solve, 21 for the converter's tables); never an abort. The limits
// reach the conversion and the solve.
TEST(ThickmodMemory, MemoryLimitEndsWithTheCodeAndALine) {
  if (!kMemoryLimitWorks) GTEST_SKIP() << "a sanitized build cannot run under a memory limit";
  ThickmodCase c("thickmod");
  AddPlate(c.dir, 150);
  std::set<std::string> stages;
  bool succeeded = false;
  for (long long kb = 4096; kb <= 131072 && !succeeded; kb += 512) {
    SCOPED_TRACE(kb);
    const LimitedRun r = RunWithMemoryLimit(QEN_THICKMOD, c.dir.dir.string(), kb << 10);
    if (r.rc == 127 && Has(r.err, "error while loading shared libraries")) continue;
    ASSERT_EQ(0, r.signal) << r.out << r.err;
    EXPECT_EQ("", r.err);
    succeeded = r.rc == 0;
    if (succeeded) break;
    const std::string head = " Out of memory in the solve (the solver's status ";
    if (r.rc == 21) {
      EXPECT_EQ(" Failed to transfer from TORVANEX to QEN:\n --- NO_MEMORY_FOR_DYNA_STRUCTURE ---\n", r.out);
      stages.insert("conversion");
    } else if (r.out.rfind(head, 0) == 0) {
      EXPECT_EQ(1, r.rc) << r.out;
      EXPECT_EQ(r.out.find('\n') + 1, r.out.size()) << r.out;
      stages.insert("solve");
    } else {
      EXPECT_EQ(1, r.rc) << r.out;
      EXPECT_EQ(" Out of memory before the run starts.\n", r.out);
    }
  }
  EXPECT_TRUE(succeeded);
  EXPECT_EQ((std::set<std::string>{"conversion", "solve"}), stages);
}

#ifdef QEN_FAIL_ALLOC
// Memory that stays exhausted from one allocation on, anywhere in a run of
// the small cup, from the start to the thickness copy: the run ends with
// the code of its stage and one line naming memory and the stage, which
// needs no memory to print, and leaves no temporary and no thickness copy.
TEST(ThickmodMemory, ExhaustedMemoryEndsWithItsLineAndNoTemporary) {
  const std::string preload = std::string("LD_PRELOAD=") + QEN_FAIL_ALLOC;
  long long count = 0;
  {
    ThickmodCase ref("thickmod/cup_plain");
    const LimitedRun whole =
        RunWithEnvironment(QEN_THICKMOD, ref.dir.dir.string(), 0, {preload, "FAIL_COUNT=" + ref.dir.Path("count")});
    ASSERT_EQ(0, whole.rc) << whole.out << whole.err;
    count = std::stoll(ref.dir.Read("count"));
  }
  // Over the whole run, and closer over its last tenth: the thickness copy.
  std::vector<long long> at = {1, 2, 3};
  for (int k = 1; k < 16; ++k) at.push_back(count * k / 16);
  for (int k = 0; k <= 12; ++k) at.push_back(count - count / 10 + count / 10 * k / 12);
  const std::string converter = " Failed to transfer from TORVANEX to QEN:\n --- NO_MEMORY_FOR_DYNA_STRUCTURE ---\n";
  std::set<std::string> lines;
  for (const long long n : at) {
    SCOPED_TRACE(n);
    ThickmodCase t("thickmod/cup_plain");
    const LimitedRun r = RunWithEnvironment(QEN_THICKMOD, t.dir.dir.string(), 0, {preload, "FAIL_FROM=" + std::to_string(n)});
    ASSERT_EQ(0, r.signal) << r.out << r.err;
    EXPECT_FALSE(t.dir.Exists("QEN_blank_est_thickness.mod.tmp"));
    EXPECT_FALSE(t.dir.Exists("QEN_blank_est_thickness.mod"));
    EXPECT_FALSE(t.dir.Exists("QEN_blank_est.lin.tmp"));
    if (r.rc == 21) {
      EXPECT_EQ(converter, r.out);
      continue;
    }
    EXPECT_EQ(1, r.rc) << r.out;
    const std::size_t last = r.out.rfind('\n', r.out.size() - 2);
    const std::string line = r.out.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_EQ(0u, line.find(" Out of memory ")) << r.out;
    lines.insert(line.substr(0, line.find(" (")));
  }
  // Each stage's line, none the bare one of the program's last resort.
  EXPECT_EQ((std::set<std::string>{" Out of memory before the run starts.\n", " Out of memory for the job record.\n",
                                   " Out of memory in the solve", " Out of memory writing the thickness copy.\n"}),
            lines);
}
#endif
