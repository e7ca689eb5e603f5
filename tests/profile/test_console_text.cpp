// Input and solver text on the console: control bytes visible, long names
// cut, through the function and through every line of a run that echoes.
#include <gtest/gtest.h>

#include <string>

#include "console_cases.h"
#include "console_text.h"
#include "fixtures.h"
#include "pfgen_run.h"
#include "pfgen_script.h"

namespace {

TEST(ConsoleText, EscapesControlBytesAndCutsLongNames) {
  for (const ConsoleCase &c : ConsoleCases()) EXPECT_EQ(ConsoleText(c.raw), c.shown) << c.what;
  // A cut never splits a character, and counts the bytes of the whole.
  EXPECT_EQ(ConsoleText(std::string(255, 'e') + "\xc3\xa9" + "e"), std::string(255, 'e') + "... (258 bytes)");
  EXPECT_EQ(ConsoleText(std::string(256, 'e')), std::string(256, 'e'));
  EXPECT_EQ(ConsoleText("abcdef", 3), "abc... (6 bytes)");
  EXPECT_EQ(ConsoleText(static_cast<const char *>(nullptr)), "");
}

struct EchoRun : TempDir {
  ScriptedSolver solver;
  std::string out;
  int rc = -1;
  void Run() {
    const SolverSeam seam = solver.Seam();
    InDirectory(dir.string(), [&] {
      out = CaptureStdout([&] {
        rc = MainPMXLibrary("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", "QEN_profile_pfg.txt",
                            &seam);
      });
    });
  }
};

std::string Config(const std::string &work_dir, const std::string &material) {
  return "1\nfirst\nsecond\n" + work_dir + "\n" + material +
         "\n0.5 0.5 1.0 1.0 0.4\n13 2.0 80 1.0 1.5\n2.0 0.01 0.5 3 0\n";
}

// Each text as the working directory of line 4, in the cause line of the
// binder's summary (a NUL there keeps the hint after it on the line) and as
// a value of line 5 that is not a number (shown up to 32 bytes).
TEST(MainPMXLibrary, EchoedTextShownEscapedAndCut) {
  const std::string material = "0.031 0.22 1.6 78000 26000";
  const std::string hint = ": the binder does not cover the part; use a binder that reaches beyond the part on every "
                           "side \n";
  for (const ConsoleCase &c : ConsoleCases()) {
    SCOPED_TRACE(c.what);
    const std::string token = c.is_long ? std::string(32, 'd') + "... (1048576 bytes)" : c.shown;
    // The summary's reader keeps 600 bytes of a cause and marks the cut.
    const std::string cause =
        c.is_long ? "Error: " + std::string(593, 'd') + " ..." : "Error: " + c.shown + " was stopped";
    const struct {
      const char *line;
      std::string work_dir, material, summary;
      int rc;
      std::string expected;
    } lines[] = {
        {"working directory", c.raw + "/", material, "", 2,
         "ERROR: binder solve: could not write the solver input " +
             (c.is_long ? std::string(256, 'd') + "... (1048598 bytes)" : c.shown + "/qenLibPart-binder.kmi") + " \n"},
        {"summary cause", "./", material, "Error: " + c.raw + " was stopped\n merror= 511\n", 2,
         "ERROR: binder solve: the solver returned status 511 (./qenLibPart-binder.sum: " + cause + ")" + hint},
        {"configuration value", "./", c.raw + " 0.22 1.6 78000 26000", "", 1,
         "ERROR: config file is incomplete: value 1 of line 5, \"" + token + "\" on the file's line 5, is not a "
         "number \n"},
    };
    for (const auto &l : lines) {
      if (c.has_nul && l.work_dir != "./") continue;
      EchoRun t;
      t.Write("QEN_punch_pfg.nas", GridNas(4, 4, 0.0f));
      t.Write("QEN_binder_pfg.nas", GridNas(6, 6, 0.0f, -1.0f, -1.0f));
      t.Write("QEN_config_pfg.txt", Config(l.work_dir, l.material));
      if (!l.summary.empty()) {
        t.Write("qenLibPart-binder.sum", l.summary);
        t.solver.fail_solve_at = 1;
        t.solver.solve_code = 511;
      }
      t.Run();
      EXPECT_EQ(t.rc, l.rc) << l.line << "\n" << t.out.substr(0, 2000);
      EXPECT_NE(t.out.find(l.expected), std::string::npos) << l.line << "\n" << t.out.substr(0, 2000);
      EXPECT_TRUE(OnlyPrintable(t.out)) << l.line;
      EXPECT_LT(t.out.size(), 2000u) << l.line;
    }
  }
}

}  // namespace
