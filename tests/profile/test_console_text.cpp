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

// Every bound of what passes as a character: the shortest form only (no
// overlong one), no surrogate, nothing past U+10FFFF, no C1 or direction
// control; the character on either side of each bound shows as it is.
TEST(ConsoleText, ShowsOnlyWellFormedCharactersAsTheyAre) {
  const struct {
    const char *what, *raw, *shown;
  } cases[] = {
      {"1F: the last C0 control", "\x1f", "\\x1F"},
      {"20: the space after them", " ", " "},
      {"C0 80: an overlong NUL", "\xc0\x80", "\\xC0\\x80"},
      {"C1 BF: an overlong DEL", "\xc1\xbf", "\\xC1\\xBF"},
      {"C2 80: the first C1 control", "\xc2\x80", "\\xC2\\x80"},
      {"C2 9F: the last C1 control", "\xc2\x9f", "\\xC2\\x9F"},
      {"C2 A0: the first after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
      {"DF BF: U+07FF, the last of two bytes", "\xdf\xbf", "\xdf\xbf"},
      {"C3 C3: a lead byte where a continuation byte belongs", "\xc3\xc3", "\\xC3\\xC3"},
      {"E0 80 80: an overlong NUL", "\xe0\x80\x80", "\\xE0\\x80\\x80"},
      {"E0 9F BF: U+07FF overlong", "\xe0\x9f\xbf", "\\xE0\\x9F\\xBF"},
      {"E0 A0 80: U+0800, the first of three bytes", "\xe0\xa0\x80", "\xe0\xa0\x80"},
      {"ED 9F BF: U+D7FF, before the surrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
      {"ED A0 80: the first surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"ED BF BF: the last surrogate", "\xed\xbf\xbf", "\\xED\\xBF\\xBF"},
      {"EE 80 80: U+E000, after the surrogates", "\xee\x80\x80", "\xee\x80\x80"},
      {"EF 80 80: U+F000, the last lead byte of three", "\xef\x80\x80", "\xef\x80\x80"},
      {"F0 80 80 80: an overlong NUL", "\xf0\x80\x80\x80", "\\xF0\\x80\\x80\\x80"},
      {"F0 8F BF BF: U+FFFF overlong", "\xf0\x8f\xbf\xbf", "\\xF0\\x8F\\xBF\\xBF"},
      {"F0 90 80 80: U+10000, the first of four bytes", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
      {"F4 8F BF BF: U+10FFFF, the last", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"F4 90 80 80: past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"F5 80 80 80: no lead byte", "\xf5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
      {"E2 82: cut short", "\xe2\x82", "\\xE2\\x82"},
      {"E2 82 41: a letter where a continuation byte belongs", "\xe2\x82" "A", "\\xE2\\x82A"},
      {"U+2029 before the embeddings", "\xe2\x80\xa9", "\xe2\x80\xa9"},
      {"U+202A, the first embedding", "\xe2\x80\xaa", "\\xE2\\x80\\xAA"},
      {"U+202E, the last override", "\xe2\x80\xae", "\\xE2\\x80\\xAE"},
      {"U+202F after them", "\xe2\x80\xaf", "\xe2\x80\xaf"},
      {"U+2065 before the isolates", "\xe2\x81\xa5", "\xe2\x81\xa5"},
      {"U+2066, the first isolate", "\xe2\x81\xa6", "\\xE2\\x81\\xA6"},
      {"U+2069, the pop of an isolate", "\xe2\x81\xa9", "\\xE2\\x81\\xA9"},
      {"U+206A after them", "\xe2\x81\xaa", "\xe2\x81\xaa"},
      {"U+200D before the marks", "\xe2\x80\x8d", "\xe2\x80\x8d"},
      {"U+200E, the left-to-right mark", "\xe2\x80\x8e", "\\xE2\\x80\\x8E"},
      {"U+200F, the right-to-left mark", "\xe2\x80\x8f", "\\xE2\\x80\\x8F"},
      {"U+2010 after them", "\xe2\x80\x90", "\xe2\x80\x90"},
      {"U+061B before the Arabic letter mark", "\xd8\x9b", "\xd8\x9b"},
      {"U+061C, the Arabic letter mark", "\xd8\x9c", "\\xD8\\x9C"},
      {"U+061D after it", "\xd8\x9d", "\xd8\x9d"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ConsoleText(std::string("<") + c.raw + ">"), std::string("<") + c.shown + ">") << c.what;
    // The same where the text ends with it.
    EXPECT_EQ(ConsoleText(std::string("<") + c.raw), std::string("<") + c.shown) << c.what;
  }
}

// A text of which only the first bytes were kept shows as the whole text
// does: cut at the same character, with the whole length.
TEST(ConsoleText, KeptFirstBytesShowAsTheWhole) {
  const std::string whole = std::string(255, 'k') + "\xc3\xa9" + std::string(700, 'k');
  const std::string kept = whole.substr(0, kConsoleKept - 1);
  EXPECT_EQ(ConsoleTextOfKept(kept.c_str(), whole.size()), std::string(255, 'k') + "... (957 bytes)");
  EXPECT_EQ(ConsoleTextOfKept("\x1b" "short", 6), "\\x1Bshort");
  EXPECT_EQ(ConsoleTextOfKept(nullptr, 0), "");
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
        // A directory too long for the solver's names is named by its length.
        {"working directory", c.raw + "/", material, "", 2,
         c.is_long ? "ERROR: binder solve: the working directory (line 4 of the configuration), 1048577 bytes, is too "
                     "long for the solver's file names in it (its scratch files' names take 254 bytes at most): use a "
                     "shorter one \n"
                   : "ERROR: binder solve: could not write the solver input " + c.shown +
                         "/qenLibPart-binder.kmi: No such file or directory \n"},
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
