#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <filesystem>
#include <functional>

#include "console_cases.h"
#include "dyna_test_util.h"
#include "output_files.h"
#include "thickmod_case.h"
#include "thickmod_run.h"
#include "vell.h"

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
  std::string summary = "x";  // what it leaves in qen.sum

  static int Solve(const ThickmodSolve *s, void *user) {
    FakeSolver *f = static_cast<FakeSolver *>(user);
    f->seen = *s;
    f->stale_gone = !f->dir->Exists("QEN_blank_est.lin") && !f->dir->Exists("QEN_blank_est_thickness.mod");
    f->kmi = ThickmodCase::Text("qen.kmi");
    f->kmi_written = f->kmi.find("block XXXII") != std::string::npos;
    f->unit_code = s->call.unit_box[0];
    f->outline = s->call.outline_path;
    for (const char *name : {"qen.kmo", "qen.jad", "qen.dbg"}) f->dir->Write(name, "x");
    // The outline as the solver's hook writes it: a file without a name.
    std::FILE *outline = BeginOutputStream(s->call.outline_path, "w", s->call.outline_file);
    if (outline) {
      std::fputs("x", outline);
      std::fclose(outline);
    }
    f->dir->Write("qen.sum", f->summary);
    for (int i = 0; i < s->call.node_count; ++i) s->call.node_thicknesses[i] = 0.5 + 0.1 * i;
    return f->code;
  }
  int Run() {
    const ThickmodSolverSeam seam = {Solve, this};
    return qenThicknessAndBlankModuleWith("QEN_blank_est.dyn", "QEN_blank_est.lin", DYNA_CLASS_PUNCH, 1, &seam);
  }
};

// An *INCLUDE of the name, its card indented: a byte-order mark before a
// line is read as nothing, so a name that begins with one must not start
// the card.
std::string IncludeOf(const std::string &name) { return "*INCLUDE\n " + name + "\n"; }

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
                                         " 1.900000000E+00 1.800000000E+00 5.000000000E-01 6.000000000E-01\n"));
  EXPECT_NE(std::string::npos, copy.find(" 0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00\n"));
  EXPECT_EQ("*END \n", copy.substr(copy.size() - 6));
}

TEST(ThickmodRun, FailedSolveKeepsSummaryAndInput) {
  ThickmodCase c("thickmod/cup_plain");
  c.dir.Write("QEN_blank_est_thickness.mod.tmp", "left by a killed run");
  FakeSolver fake{&c.dir, 712};
  testing::internal::CaptureStdout();
  EXPECT_EQ(712, fake.Run());
  EXPECT_EQ(" Failed to run QEN's one_step solver.\n The solver stopped with status 712; qen.sum gives no cause.\n",
            testing::internal::GetCapturedStdout());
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

// The line after the solver's failure gives its own cause from qen.sum:
// the paragraph of the last failure message before "merror=", past the
// lines that only point to the summary and the run's set-up lines, its
// blanks squeezed and its messages parted by "; " where no sentence goes
// on; none when the summary holds no failure message.
TEST(ThickmodRun, FailedSolveNamesTheSolversCause) {
  const struct {
    const char *what;
    std::string summary, cause;
  } cases[] = {
      {"zero pivot",
       " Maximum front width:                70\n\n ERROR IN SUB SFRONT - 4 - check \n\n *** ERROR IN FRONT:\n\n"
       " SINGULARITY: THE SOLUTION IS STOPPED IN SFRONT -\n ZERO PIVOT AT ELEMENT    1  VARIABLE =     1\n"
       " merror= 829\n",
       "SINGULARITY: THE SOLUTION IS STOPPED IN SFRONT - ZERO PIVOT AT ELEMENT 1 VARIABLE = 1"},
      {"outline not opened, CRLF",
       "--->Estimated Punch Force:      0.000 KN\r\n\r\n\r\n error while attempting to open a file\r\n"
       " file # 37: Blank outline line \r\n\r\n Vell3d was stopped: Please check the summary file\r\n"
       " merror= 21\r\n",
       "error while attempting to open a file file # 37: Blank outline line"},
      {"the frontal solver's own code line", "\n ERROR IN ALLOCATION OF MEMORY IN SOLVER - TRANSF\n MERROR = 801\n\n"
       " merror= 801",
       "ERROR IN ALLOCATION OF MEMORY IN SOLVER - TRANSF"},
      {"a message without an error word, and its node",
       " Maximum front width: 70\n\nAuto bending is ON with friction coefficient 0.12\n"
       " TWO OR MORE SLIDING DIRECTIONS SPECIFIED AT A NODE     5\n  VELL3D WAS STOPPED\n merror= 123\n",
       "TWO OR MORE SLIDING DIRECTIONS SPECIFIED AT A NODE 5; VELL3D WAS STOPPED"},
      {"the input listed after the message",
       "     error no:  8\n\n     wrong no of materials lists\n\n**********\n\n\n\n listing of data cards after the "
       "error \n\n block II Control Line\n 4 1 1\n merror= 20\n",
       "wrong no of materials lists"},
      {"a failed release after the message",
       "\n User-defined stress-strain curve is not strictly monotonic.      Vell3d was stopped\n"
       " ERROR: DEALLOCATE in -main-\n merror= 40\n",
       "User-defined stress-strain curve is not strictly monotonic. Vell3d was stopped"},
      {"a step's note and counts only",
       " Maximum number of nodes:        1089\n Maximum number of elements:     1024\n Maximum front width: 70\n\n"
       "Auto bending is ON with friction coefficient          0.12\n\n merror= 712\n",
       ""},
      {"node and element counts only",
       "\n Maximum number of nodes:        1089\n Maximum number of elements:     1024\n merror= 52\n", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ThickmodCase run("thickmod/cup_plain");
    FakeSolver fake{&run.dir, 829};
    fake.summary = c.summary;
    testing::internal::CaptureStdout();
    EXPECT_EQ(829, fake.Run());
    const std::string line = c.cause.empty() ? " The solver stopped with status 829; qen.sum gives no cause.\n"
                                             : " Cause (qen.sum): " + c.cause + "\n";
    EXPECT_EQ(" Failed to run QEN's one_step solver.\n" + line, testing::internal::GetCapturedStdout());
  }
}

// Each text of the console table in the cause line of the summary (a NUL
// there keeps the rest of the line) and, where a file name can hold it, as
// the mesh file the deck includes.
TEST(ThickmodRun, EchoedTextShownEscapedAndCut) {
  const std::string head = " Failed to run QEN's one_step solver.\n";
  // The converter's line for an included mesh file of that name, not found.
  const auto include_line = [](const std::string &name) {
    ThickmodCase deck("thickmod");
    std::string text = deck.dir.Read("QEN_blank_est.dyn");
    const std::string mesh = "*INCLUDE\nQEN_blank_est_mesh.mod\n";
    text.replace(text.find(mesh), mesh.size(), IncludeOf(name));
    deck.dir.Write("QEN_blank_est.dyn", text);
    DynaPtr job(CreateDyna());
    SetUnitFactors(job.get(), 1);
    const int rc = MainDyna2QEN("QEN_blank_est.dyn", nullptr, job.get(), DYNA_CLASS_PUNCH);
    EXPECT_EQ(rc, DYNA_MESH_NOT_OPENED);
    testing::internal::CaptureStdout();
    DynaMessage(job.get(), rc);
    return testing::internal::GetCapturedStdout();
  };
  for (const ConsoleCase &c : ConsoleCases()) {
    SCOPED_TRACE(c.what);
    {
      ThickmodCase run("thickmod/cup_plain");
      FakeSolver fake{&run.dir, 829};
      fake.summary = "Error: " + c.raw + " was stopped\n merror= 829\n";
      testing::internal::CaptureStdout();
      EXPECT_EQ(829, fake.Run());
      // The summary's reader keeps 600 bytes of a cause and marks the cut.
      const std::string cause =
          c.is_long ? "Error: " + std::string(593, 'd') + " ..." : "Error: " + c.shown + " was stopped";
      EXPECT_EQ(head + " Cause (qen.sum): " + cause + "\n", testing::internal::GetCapturedStdout());
    }
    if (c.has_nul || c.is_long) continue;
    const std::string out = include_line(c.raw);
    EXPECT_NE(std::string::npos, out.find("NO_DYNA_INPUT_FILE2_OPENED: " + c.shown + ": No such file or directory"))
        << out;
    EXPECT_TRUE(OnlyPrintable(out)) << out;
  }
  // A name longer than the fault keeps is cut with its length.
  EXPECT_EQ(" Failed to transfer from TORVANEX to QEN:\n --- NO_DYNA_INPUT_FILE2_OPENED: " + std::string(256, 'n') +
                "... (300 bytes): File name too long ---\n",
            include_line(std::string(300, 'n')));
}

namespace {

// The small cup with a file of the given name where the layout puts one;
// the converter's lines (warnings and its fault's line) for it.
std::string ConverterLines(const std::function<void(TempDir &, const std::string &)> &layout, const std::string &name) {
  ThickmodCase c("thickmod/cup_plain");
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) std::filesystem::create_directories(c.dir.dir / name.substr(0, slash));
  layout(c.dir, name);
  DynaPtr job(CreateDyna());
  SetUnitFactors(job.get(), 1);
  testing::internal::CaptureStdout();
  const int rc = MainDyna2QEN("QEN_blank_est.dyn", "qen.kmi", job.get(), DYNA_CLASS_PUNCH);
  if (rc != 0) DynaMessage(job.get(), rc);
  return testing::internal::GetCapturedStdout();
}

// The deck's text with `from` made `to`, or the mesh's moved to the name.
void EditDeck(TempDir &d, const std::string &from, const std::string &to) {
  d.Write("QEN_blank_est.dyn", Replaced(d.Read("QEN_blank_est.dyn"), from, to));
}
void MeshUnder(TempDir &d, const std::string &name, const std::string &from = "", const std::string &to = "") {
  const std::string mesh = d.Read("cup_plain_mesh.mod");
  d.Write(name, from.empty() ? mesh : Replaced(mesh, from, to));
  EditDeck(d, "*INCLUDE\ncup_plain_mesh.mod\n", IncludeOf(name));
}
const char kPunchPart[] = "*PART\npunch\n$      pid     secid       mid\n         2         1         1\n";

}  // namespace

// Each converter line that names a file the deck includes, with the file
// under each name of the console table (and one of 250 ESC bytes, one of
// 300 bytes): the warning of a punch *PART without elements, the causes of
// codes 31, 32 and 60, and the fault lines of codes 55, 59, 61 and 65 give
// the line of a file named plain.k with the name as the table shows it:
// escaped, whole up to 256 bytes, then cut with its length. So do the
// deck's words that the lines of codes 64 and 66 quote.
TEST(ThickmodRun, ConverterLinesShowIncludedNamesEscapedAndCut) {
  const std::string node = "       1      -64.362374      -49.362374        0.000000       0       0\n";
  const struct {
    const char *what;
    std::function<void(TempDir &, const std::string &)> layout;
    bool within;  // the name stands within a longer text (a chain of names, a keyword), cut as one
  } layouts[] = {
      {"a punch *PART without elements",
       [](TempDir &d, const std::string &n) {
         EditDeck(d, kPunchPart, kPunchPart + IncludeOf(n));
         d.Write(n, "*PART\nextra\n         9         1         1\n");
       },
       false},
      {"31",
       [](TempDir &d, const std::string &n) {
         MeshUnder(d, n);
         EditDeck(d, "*SET_PART_LIST\n$      sid\n         2\n$     pid1      pid2\n         2\n", "");
         EditDeck(d, "         2         1         1\n", "         7         1         1\n");
       },
       false},
      {"32", [](TempDir &d, const std::string &n) {
         MeshUnder(d, n);
         const std::string mesh = d.Read(n);
         d.Write(n, mesh.substr(0, mesh.find("*NODE")) + mesh.substr(mesh.find("*ELEMENT_SHELL")));
       },
       false},
      {"60", [](TempDir &d, const std::string &n) {
         MeshUnder(d, n);
         EditDeck(d, "$     pid1      pid2\n         2\n", "$     pid1      pid2\n         2         5\n");
       },
       false},
      {"55", [](TempDir &d, const std::string &n) { MeshUnder(d, n, "-64.362374      -49", "-64.3623x4      -49"); },
       false},
      {"59",
       [&](TempDir &d, const std::string &n) {
         EditDeck(d, "*INCLUDE\ncup_plain_mesh.mod\n", "*INCLUDE\ncup_plain_mesh.mod\n" + IncludeOf(n));
         d.Write(n, "*NODE\n" + Replaced(node, "0.000000       0", "5.000000       0"));
       },
       false},
      {"61",
       [](TempDir &d, const std::string &n) {
         MeshUnder(d, n, "*END", "*INCLUDE\nb.k\n*END");
         d.Write("b.k", IncludeOf(n));
       },
       true},
      {"65",
       [](TempDir &d, const std::string &n) {
         EditDeck(d, kPunchPart, kPunchPart + IncludeOf(n));
         d.Write(n, "*PART\nsheet\n         1         1         1\n");
       },
       false},
      // The name as the deck's word: the blank's material keyword (64) and
      // the punch's set keyword (66).
      {"64",
       [](TempDir &d, const std::string &n) {
         EditDeck(d, "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "*MAT_" + n);
       },
       true},
      {"66", [](TempDir &d, const std::string &n) { EditDeck(d, "*SET_PART_LIST\n", "*SET_PART_" + n + "\n"); }, true},
  };
  std::vector<std::pair<std::string, std::string>> names;  // raw, shown
  for (const ConsoleCase &c : ConsoleCases())
    if (!c.has_nul && !c.is_long) names.emplace_back(c.raw + ".k", c.shown + ".k");
  std::string esc, esc_shown;
  for (int k = 0; k < 250; ++k) esc += '\x1b', esc_shown += "\\x1B";
  names.emplace_back(esc + ".k", esc_shown + ".k");
  const std::string path = std::string(150, 'd') + "/" + std::string(147, 'n') + ".k";
  names.emplace_back(path, path.substr(0, 256) + "... (300 bytes)");
  for (const auto &l : layouts) {
    SCOPED_TRACE(l.what);
    const std::string plain = ConverterLines(l.layout, "plain.k");
    ASSERT_NE(plain.find("plain.k"), std::string::npos) << plain;
    for (const auto &n : names) {
      SCOPED_TRACE(n.second);
      if (l.within && n.first.size() > 200) continue;
      const std::string out = ConverterLines(l.layout, n.first);
      EXPECT_EQ(out, Replaced(plain, "plain.k", n.second));
      EXPECT_TRUE(OnlyPrintable(out));
    }
  }
  // A keyword of 305 bytes is cut as a name is.
  const std::string keyword = "*MAT_" + std::string(300, 'm');
  EXPECT_NE(ConverterLines(layouts[8].layout, std::string(300, 'm'))
                .find("material 1, a " + keyword.substr(0, 256) + "... (305 bytes); thickmod reads"),
            std::string::npos);
}

// Through the real solver: a hardening curve that falls stops the solve
// with its message; an element folded over by a node moved across it stops
// it with status 712, whose message goes to the debug file, not the
// summary, and names the solver's number of the element: the line gives
// the deck's id, which in the small cup of 10-column ids is not that
// number (its first folded element, by the corners' turn in x-y, is 67).
TEST(ThickmodRun, SolverCauseOfARealRun) {
  const struct {
    const char *variant, *file, *from, *to;
    int code;
    const char *line;
  } cases[] = {
      {"thickmod", "QEN_blank_est.dyn", "            0.400000          385.000000",
       "            0.400000          300.000000", 40,
       " Cause (qen.sum): User-defined stress-strain curve is not strictly monotonic. Vell3d was stopped\n"},
      {"thickmod", "QEN_blank_est_mesh.mod", "      35      -61.020193      -46.020193",
       "      35      -68.020193      -55.020193", 712,
       " Cause (qen.dbg): zero or negative area for element 2 of part 2\n"},
      {"thickmod", "QEN_blank_est_mesh.mod", "     549       32.000000        0.000000",
       "     549       25.000000       -3.000000", 712,
       " Cause (qen.dbg): zero or negative area for element 500 of part 2\n"},
      {"thickmod/cup_i10", "cup_i10_mesh.mod", "1000000085        0.000000        0.000000",
       "1000000085       25.000000       -3.000000", 712,
       " Cause (qen.dbg): zero or negative area for element 1000000067 of part 2\n"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.line);
    ThickmodCase c(k.variant);
    std::string text = c.dir.Read(k.file);
    ASSERT_NE(std::string::npos, text.find(k.from));
    text.replace(text.find(k.from), std::strlen(k.from), k.to);
    c.dir.Write(k.file, text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(k.code, ThickmodProgram());
    EXPECT_EQ(std::string(" Failed to run QEN's one_step solver.\n") + k.line, testing::internal::GetCapturedStdout());
    EXPECT_FALSE(c.dir.Exists("QEN_blank_est.lin"));
  }
}

// The example's punch with every other element listed the other way round
// unfolds to the example's own outline, byte for byte; the outline's
// temporary file is gone after the run.
TEST(ThickmodRun, ReversedElementsGiveTheConsistentOutline) {
  std::string outline;
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip);
    ThickmodCase c("thickmod");
    c.dir.Write("QEN_blank_est.lin.tmp", "left by a killed run");
    if (flip) {
      std::string mesh, line;
      std::istringstream in(c.dir.Read("QEN_blank_est_mesh.mod"));
      int reversed = 0;
      while (std::getline(in, line)) {
        int e = 0, p = 0, n[4];
        if (line.size() == 48 && std::sscanf(line.c_str(), "%8d%8d%8d%8d%8d%8d", &e, &p, &n[0], &n[1], &n[2], &n[3]) == 6 &&
            p == 2 && e % 2 == 1) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%8d%8d%8d%8d%8d%8d", e, p, n[3], n[2], n[1], n[0]);
          line = buf;
          ++reversed;
        }
        mesh += line + "\n";
      }
      EXPECT_EQ(512, reversed);
      c.dir.Write("QEN_blank_est_mesh.mod", mesh);
    }
    ASSERT_EQ(0, ThickmodProgram());
    EXPECT_FALSE(c.dir.Exists("QEN_blank_est.lin.tmp"));
    const std::string lin = c.dir.Read("QEN_blank_est.lin");
    EXPECT_EQ(2u + 3u * 128u, static_cast<std::size_t>(std::count(lin.begin(), lin.end(), '\n')));
    if (!flip) outline = lin;
    else EXPECT_EQ(outline, lin);
  }
}

namespace {

// A solver that returns its code and writes nothing.
int CodeOnly(const ThickmodSolve *, void *user) { return *static_cast<int *>(user); }

}  // namespace

// A status that is the system's error number for a working file of the
// solver (a folder under its name) ends the run with 1, naming the file,
// not with a number that reads as a converter code; the same number
// without such a file is the solver's own status.
TEST(ThickmodRun, SolverStatusOfASystemErrorIsNoConverterCode) {
  const struct {
    const char *name;
    const char *folder;  // made under this name, or none
    int code, rc;
    std::string line;
  } cases[] = {
      {"a folder under qen.jad", "qen.jad", EISDIR, 1,
       " The solver could not open qen.jad: Is a directory (its status 21 is the system's error number).\n"},
      {"a folder under qen.kmo", "qen.kmo", EISDIR, 1,
       " The solver could not open qen.kmo: Is a directory (its status 21 is the system's error number).\n"},
      {"a folder under the outline's temporary", "QEN_blank_est.lin.tmp", EISDIR, 1,
       " The solver could not open QEN_blank_est.lin.tmp: Is a directory (its status 21 is the system's error "
       "number).\n"},
      {"status 21 without such a file", nullptr, EISDIR, 21,
       " The solver stopped with status 21; qen.sum gives no cause.\n"},
      {"a folder, and another status", "qen.jad", 712, 712,
       " The solver stopped with status 712; qen.sum gives no cause.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ThickmodCase run("thickmod/cup_plain");
    if (c.folder) std::filesystem::create_directory(run.dir.dir / c.folder);
    int code = c.code;
    const ThickmodSolverSeam seam = {CodeOnly, &code};
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.rc, ThickmodProgramWith(&seam));
    EXPECT_EQ(" Failed to run QEN's one_step solver.\n" + c.line, testing::internal::GetCapturedStdout());
  }
  // Through the real solver.
  ThickmodCase run("thickmod/cup_plain");
  std::filesystem::create_directory(run.dir.dir / "qen.jad");
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, ThickmodProgram());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" The solver could not open qen.jad: Is a directory (its status 21 is the system's error "
                     "number).\n"),
            std::string::npos)
      << out;
}

// A blank material's modulus or a punch size that millimetre, tonne,
// second do not give a sheet metal part puts the units in doubt.
TEST(ThickmodRun, UnitsInDoubt) {
  const auto deck = [](const char *youngs) {
    return std::string("$---+----1\n$             BLANK\n*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC\n1 7.85e-9 ") +
           youngs +
           " 0.3 180 0 1.6 100\n*SECTION_SHELL\n1 2 1 5 1 0 0\n1 1 1 1 0\n$---+----1\n$             PUNCH\n*PART\n"
           "p\n2 1 1\n*END\n";
  };
  const auto mesh = [](const char *w) {
    return std::string("*NODE\n1 0 0 0\n2 ") + w + " 0 0\n3 " + w + " 1.5e-1 0\n4 0 1.5e-1 0\n*ELEMENT_SHELL\n1 2 1 2 3 "
           "4\n*END\n";
  };
  const std::string head = "the deck must be in millimetre, tonne, second (mm, t, s): ";
  const std::string modulus = "the blank material's Young's modulus 2.1e+11 lies far outside the 10000 to 1000000 MPa of "
                              "sheet metal";
  const struct {
    const char *youngs, *width;
    std::string doubt;
  } cases[] = {
      {"210000", "200", ""},
      {"70000", "2000", ""},
      {"2.1e11", "200", head + modulus},
      {"210000", "0.2", head + "the punch's size 0.2 lies far outside the 1 to 100000 mm of a sheet metal part"},
      {"2.1e11", "0.2",
       head + modulus + ", and the punch's size 0.2 lies far outside the 1 to 100000 mm of a sheet metal part"},
      {"210000", "2e5", head + "the punch's size 200000 lies far outside the 1 to 100000 mm of a sheet metal part"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.youngs) + " " + c.width);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(deck(c.youngs), mesh(c.width), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(UnitsDoubt(d.get()), c.doubt);
  }
  EXPECT_EQ(UnitsDoubt(nullptr), "");
  // The run says it before the solve and, when the solve fails, as its likely cause.
  for (const int code : {0, 712}) {
    SCOPED_TRACE(code);
    ThickmodCase run("thickmod/cup_plain");
    std::string text = ThickmodCase::Text("QEN_blank_est.dyn");
    text.replace(text.find("  210000.0"), 10, "  2.100E11");
    run.dir.Write("QEN_blank_est.dyn", text);
    FakeSolver fake{&run.dir, code};
    testing::internal::CaptureStdout();
    EXPECT_EQ(code, fake.Run());
    const std::string warning = " WARNING: " + head + modulus + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              code == 0 ? warning
                        : warning + " Failed to run QEN's one_step solver.\n The solver stopped with status 712; qen.sum "
                                    "gives no cause.\n Likely cause: " + head + modulus + "\n");
  }
}
