// The solves of a profile run on small flat parts: the result codes of one
// solve and of the two-pass solve, and the prescribed strain the second
// solve's input carries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "model.h"
#include "nastran.h"
#include "pfgen_run.h"
#include "pfgen_script.h"
#include "prepare_models.h"
#include "solver_cause.h"
#include "solver_summary.h"

namespace fs = std::filesystem;

namespace {

// Drives the solve functions on a small grid part with a scripted solver handed in through a
// SolverSeam, and checks their result codes, cause texts and the input text each recorded call
// carried. SolvePart writes and prepares the model in a temporary directory; a test then sets the
// ScriptedSolver's fields, takes its seam, makes the call and reads the solver's calls. The last
// three tests solve nothing: they write a summary, part.sum, and check what SolverStatusCause and
// SolverSummaryNumbers draw from it.
const RunMaterial kMaterial = {0.031f, 0.22f, 1.6f, 78000.0f, 26000.0f};

// A 4 x 4 grid part read and prepared as the run does, its input registered
// as dir/sub + name. The centroid node is 13.
struct SolvePart : TempDir {
  // Owned by the fixture and released in its destructor, so a test may change the model but must
  // not destroy it.
  Model *model = nullptr;
  // Names are appended to it directly, which is why the separator is kept. It leaves out sub,
  // which a test adds itself where it needs it.
  std::string work;  // the working directory, with its separator

  // The input is registered as work + sub + name by joining text, so a sub that is not empty has
  // to end in a separator.
  explicit SolvePart(const std::string &name = "part.kmi", const std::string &sub = "",
                     const RunMaterial &m = kMaterial) {
    work = dir.string() + "/";
    if (!sub.empty()) fs::create_directories(dir / sub);
    model = LoadNASFile(Write("part.nas", GridNas(4, 4)).c_str(), nullptr);
    // Both prepare calls return 0 for success, and the || stops at the first failure, so no step
    // runs on a model that the step before it did not deliver.
    if (!model || PrepareRunModel(model) != 0 || PrepareSolverInput(model, m, work + sub, name.c_str()) != 0) {
      // The ASSERT macros cannot be used in a constructor, so this only records the failure and
      // the test's body still runs.
      ADD_FAILURE() << "part not prepared";
    }
  }
  ~SolvePart() { DestroyPrepared(model); }
  // Walks the linked list and adds 1 for each record whose type matches; an empty list gives 0.
  int Records(int type) const {
    int n = 0;
    for (const FileName *f = model->files; f; f = f->next) n += f->type == type;
    return n;
  }
};

// Each failing row breaks one precondition and keeps the others good, so its code and cause come
// from that one alone. Rows without an output path also require that the solver was not called at
// all.
TEST(SolveLibraryModel, ResultCodesAndNames) {
  struct Case {
    const char *name;
    const char *input;     // registered name; null: none registered
    float thickness;
    bool first_text;
    int solver_code;
    // 0 is a solve that ended well, 1 no input name, 2 a wrong extension, 3 a failed check or a
    // failed solve.
    int rc;
    const char *output;    // output path passed to the solver, below the directory; null: no solve
    const char *cause;     // "@" stands for the directory
  };
  // The extension is matched in either case, and only its last letter changes, keeping its own
  // case: X.KMI gives X.KMO and x.kmI gives x.kmO.
  const Case cases[] = {
      {"no input record", nullptr, 0.031f, true, 0, 1, nullptr, "no solver input name registered"},
      {"not a solver input", "x.txt", 0.031f, true, 0, 2, nullptr, "the solver input @x.txt does not end in kmi"},
      {"upper-case extension", "DIR/X.KMI", 0.031f, true, 0, 0, "DIR/X.KMO", ""},
      {"mixed-case extension", "x.kmI", 0.031f, true, 0, 0, "x.kmO", ""},
      {"zero thickness", "part.kmi", 0.0f, true, 0, 3, nullptr, "material check failed, sheet thickness 0"},
      {"negative thickness", "part.kmi", -0.5f, true, 0, 3, nullptr, "material check failed, sheet thickness -0.5"},
      {"no first text", "part.kmi", 0.031f, false, 0, 3, nullptr, "no first text"},
      {"solver fails", "part.kmi", 0.031f, true, 7, 3, "part.kmo", "the solver returned status 7"},
  };
  for (const Case &c : cases) {
    RunMaterial m = kMaterial;
    m.thickness = c.thickness;
    // Preparing the part needs some name, so the row without an input record starts with one,
    // which is dropped again below.
    const std::string input = c.input ? c.input : "part.kmi";
    // For DIR/X.KMI the slash is at 3, so sub is "DIR/" and the name passed on is X.KMI. Without a
    // slash sub is empty and the whole input is the name.
    const std::string sub = input.find('/') != std::string::npos ? input.substr(0, input.find('/') + 1) : "";
    SolvePart t(input.substr(sub.size()), sub, m);
    if (!c.input) {
      DestroyFileNameList(t.model->files);
      // The fixture's destructor still destroys the model, which must not keep a pointer to the
      // list just destroyed.
      t.model->files = nullptr;
    }
    ScriptedSolver s;
    s.real = false;
    // Solves are counted from 1, so 0 lets them all succeed.
    s.fail_solve_at = c.solver_code ? 1 : 0;
    s.solve_code = c.solver_code;
    const SolverSeam seam = s.Seam();
    // The old text shows that a solve that ends well empties the cause and does not merely leave
    // it alone.
    std::string cause = "stale";
    EXPECT_EQ(SolveLibraryModel(t.model, c.first_text ? "first" : nullptr, t.work, &seam, &cause), c.rc) << c.name;
    std::string expected = c.cause;
    if (expected.find('@') != std::string::npos) expected.replace(expected.find('@'), 1, t.work);
    EXPECT_EQ(cause, expected) << c.name;
    // An ASSERT, because the first call is read below and must exist.
    ASSERT_EQ(s.calls.size(), c.output ? 1u : 0u) << c.name;
    if (!c.output) continue;
    const SolveCall &call = s.calls[0];
    EXPECT_EQ(call.input, t.work + input) << c.name;
    EXPECT_EQ(call.output, t.work + c.output) << c.name;
    // The directory is the one given to SolveLibraryModel, without the input's own folder, and the
    // job is the bare file name: DIR/X.KMI is solved as job X.KMI in t.work.
    EXPECT_EQ(call.directory, t.work) << c.name;
    EXPECT_EQ(call.job, input.substr(sub.size())) << c.name;
    EXPECT_NE(call.kmi.find("Block VI"), std::string::npos) << c.name << ": input written before the solve";
  }
}

// The solver's scratch files are named directory + "zz_" + job + "_" +
// hhmmss + a number in 254 bytes: a working directory one byte longer than
// that leaves is refused before anything is written, by name.
TEST(SolveLibraryModel, WorkingDirectoryTooLongForTheSolversNamesIsNamed) {
  for (const int over : {0, 1}) {
    // Made only to measure how long a temporary directory's path is; the length of the second one
    // is checked below.
    SolvePart probe;
    // With part.kmi the fixed pieces take 3 + 8 + 1 + 6 = 18 bytes, which leaves 236 for the
    // directory.
    const std::size_t room = 254 - (3 + std::string("part.kmi").size() + 1 + 6);
    // The 1 taken off makes room for the closing slash, so t.work + sub comes to exactly 236
    // bytes, or 237 when over is 1.
    const std::string sub = std::string(room - probe.work.size() + over - 1, 'd') + "/";
    SolvePart t("part.kmi", sub);
    const std::string work = t.work + sub;
    ASSERT_EQ(work.size(), room + over);
    ScriptedSolver s;
    s.real = false;
    const SolverSeam seam = s.Seam();
    std::string cause;
    EXPECT_EQ(SolveLibraryModel(t.model, "first", work, &seam, &cause), over ? 3 : 0) << over;
    EXPECT_EQ(s.calls.size(), over ? 0u : 1u) << over;
    // A missing input file shows that the refusal came before the write, not just before the
    // solve.
    EXPECT_EQ(fs::exists(work + "part.kmi"), over == 0) << over;
    if (over) {
      EXPECT_EQ(cause, "the working directory (line 4 of the configuration), " + std::to_string(work.size()) +
                           " bytes, is too long for the solver's file names in it (its scratch files' names take 254 "
                           "bytes at most): use a shorter one");
    }
  }
}

// The first solve adds an output record to the model. The second must not add another, nor take
// the output for its input.
TEST(SolveLibraryModel, RepeatedSolveKeepsOneOutputRecord) {
  SolvePart t;
  ScriptedSolver s;
  s.real = false;
  const SolverSeam seam = s.Seam();
  ASSERT_EQ(SolveLibraryModel(t.model, "first", t.work, &seam), 0);
  ASSERT_EQ(SolveLibraryModel(t.model, "first", t.work, &seam), 0);
  // The state is set, not counted up: two plain solves leave 1, while the two-pass VellBCOnModel
  // leaves 2.
  EXPECT_EQ(GetModelState(t.model, STATE_RESULTS), 1);
  EXPECT_EQ(t.Records(FILE_KMO), 1);
  EXPECT_EQ(t.Records(FILE_KMI), 1);
  ASSERT_EQ(s.calls.size(), 2u);
  EXPECT_EQ(s.calls[1].job, "part.kmi");
}

// VellBCOnModel solves and loads twice, and each counter picks the pass that goes wrong. In either
// pass a failed solve gives 1, and a failed load or an unreadable output gives 4.
TEST(VellBCOnModel, ResultCodes) {
  const struct {
    const char *name;
    int fail_solve_at, garbage_kmo_at, fail_load_at;
    int rc;
    const char *cause;  // the results file follows a cause ending in "from "
  } cases[] = {
      {"both solved and loaded", 0, 0, 0, 0, ""},
      {"first solve fails", 1, 0, 0, 1, "the solver returned status 7"},
      {"second solve fails", 2, 0, 0, 1, "the solver returned status 7"},
      {"first load fails", 0, 0, 1, 4, "could not load the results from "},
      {"second load fails", 0, 0, 2, 4, "could not load the results from "},
      {"first output unreadable", 0, 1, 0, 4, "could not load the results from "},
      {"second output unreadable", 0, 2, 0, 4, "could not load the results from "},
  };
  for (const auto &c : cases) {
    SolvePart t;
    ScriptedSolver s;
    // The status is left at the script's default, which the rows expect to be 7.
    s.fail_solve_at = c.fail_solve_at;
    s.garbage_kmo_at = c.garbage_kmo_at;
    s.fail_load_at = c.fail_load_at;
    const SolverSeam seam = s.Seam();
    // In order: mode, target node, reference node, major and minor strain. Both nodes are the
    // centroid.
    const VellBCRequest request = {2, 13, 13, 2.0f, 2.0f};
    std::string cause;
    EXPECT_EQ(VellBCOnModel(t.model, "first", t.work, &request, &seam, &cause), c.rc) << c.name;
    std::string expected = c.cause;
    // The test for an empty text comes first because back() on an empty string is undefined.
    if (!expected.empty() && expected.back() == ' ') expected += t.work + "part.kmo";
    EXPECT_EQ(cause, expected) << c.name;
    if (c.rc == 0) {
      EXPECT_EQ(GetModelState(t.model, STATE_RESULTS), 2) << c.name;
    }
  }
}

// Tokens of a blank-separated line.
std::vector<std::string> Tokens(const std::string &line) {
  // Extraction splits at any white space and knows nothing of quotes, so a quoted path with a
  // blank in it would count as several tokens. The count of eight checked below relies on a
  // temporary directory without blanks.
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(VellBCOnModel, RequestSetsTheNodesAndStrainsOfTheSecondSolve) {
  // The grid has 5 x 5 = 25 nodes, so 13 is the middle one and 26 the first number out of range.
  const int centroid = 13;
  const VellBCRequest given = {2, 5, 7, 3.0f, 4.0f};
  // One node out of range sends both to the centroid, as do modes 0 and 9, while the strains are
  // kept. A negative strain is taken by its size, -1 as 1.
  const struct {
    const char *name;
    // False passes a null request and leaves the row's own request unused; the strains are then 1
    // and 1.
    bool has_request;
    VellBCRequest request;
    int target, ref;
    double major, minor;
  } cases[] = {
      {"nodes as given", true, given, 5, 7, 3.0, 4.0},
      {"node 0 and a node above the count", true, {2, 0, 26, 3.0f, 4.0f}, centroid, centroid, 3.0, 4.0},
      {"a node above the count and node 0", true, {2, 26, 0, 3.0f, 4.0f}, centroid, centroid, 3.0, 4.0},
      {"negative major strain", true, {2, 5, 7, -1.0f, 4.0f}, 5, 7, 1.0, 4.0},
      {"negative minor strain", true, {2, 5, 7, 3.0f, -1.0f}, 5, 7, 3.0, 1.0},
      {"mode 0", true, {0, 5, 7, 3.0f, 4.0f}, centroid, centroid, 3.0, 4.0},
      {"unknown mode as 0", true, {9, 5, 7, 3.0f, 4.0f}, centroid, centroid, 3.0, 4.0},
      {"no request", false, given, centroid, centroid, 1.0, 1.0},
  };
  for (const auto &c : cases) {
    SolvePart t;
    ScriptedSolver s;
    const SolverSeam seam = s.Seam();
    ASSERT_EQ(VellBCOnModel(t.model, "first", t.work, c.has_request ? &c.request : nullptr, &seam), 0) << c.name;
    const VellBC *vb = t.model->vellbc;
    ASSERT_NE(vb, nullptr) << c.name;
    EXPECT_EQ(vb->active, 1) << c.name;
    EXPECT_EQ(vb->target_node, c.target) << c.name;
    EXPECT_EQ(vb->ref_node, c.ref) << c.name;
    EXPECT_EQ(vb->req_major, c.major) << c.name;
    EXPECT_EQ(vb->req_minor, c.minor) << c.name;
    ASSERT_EQ(s.calls.size(), 2u) << c.name;
    // The first input carries no condition; the second names the nodes and
    // its own output, the first solve's result, as the reference.
    EXPECT_EQ(Tokens(BlockVILine(s.calls[0].kmi))[0], "0") << c.name;
    const std::vector<std::string> vi = Tokens(BlockVILine(s.calls[1].kmi));
    // An ASSERT, because tokens up to index 7 are read below.
    ASSERT_EQ(vi.size(), 8u) << c.name << ": " << BlockVILine(s.calls[1].kmi);
    EXPECT_EQ(vi[0], "1") << c.name;
    EXPECT_EQ(std::atoi(vi[1].c_str()), c.target) << c.name;
    EXPECT_EQ(std::atoi(vi[2].c_str()), c.ref) << c.name;
    // The path is written in quotes, and they are part of the token.
    EXPECT_EQ(vi[6], "\"" + t.work + "part.kmo\"") << c.name;
    EXPECT_EQ(vi[7], "0") << c.name;
    EXPECT_EQ(s.calls[1].output, t.work + "part.kmo") << c.name;
  }
}

}  // namespace

// The cause a failed solve's summary gives, in the run's own words: its
// last paragraph before "merror=", without the set-up lines, rules and node
// lists, and what a user changes where the run's input can mend it.
TEST(SolverStatusCause, SummaryMessagesAndWhatToChange) {
  // Set-up lines that must not turn up in a cause: a summary with nothing else in it gives an
  // empty one.
  const std::string header =
      " Vell_3D version number:  8.0 - November 2000\n Vell_3D Input File :  ./part.kmi\n\n"
      " Maximum number of nodes:        4193\n Maximum number of elements:     4116\n";
  // Follows the parenthesis that closes the quoted summary, hence the leading colon.
  const std::string binder =
      ": the binder does not cover the part; use a binder that reaches beyond the part on every side";
  const std::string long_line = "error " + std::string(74, 'x');
  std::string long_summary;
  // Each line is 81 characters or more, so the cause is cut at 600: seven lines with their blanks
  // take 7 x 82 = 574, and 26 characters of the eighth remain before the dots.
  for (int i = 0; i < 20; ++i) long_summary += " " + long_line + std::to_string(i) + "\n";
  // In these rows a line that starts in lower case, or follows a full stop, is joined to the one
  // before with a blank, and other lines with a semicolon. So "file" and "file # 11" run together,
  // while "./part.kmo" starts a new piece. Listed nodes become a count after the message above
  // them, and a repeated message is given once.
  const struct {
    const char *name;
    int status;
    std::string summary;  // empty: no summary file
    std::string cause;    // after the summary's name
  } cases[] = {
      {"binder too small", 511,
       header + " Nodes detected outside the Curved Binder\n ========================================\n    4048\n"
                "    4049\n    4050\n Failure in projecting Part onto Binder\n The Binder is too small to cover the "
                "Part\n merror= 511\n",
       "Nodes detected outside the Curved Binder, 3 nodes listed; Failure in projecting Part onto Binder; The "
       "Binder is too small to cover the Part)" + binder},
      {"blank beyond the binder", 19,
       header + "\n Curved binder analysis\nAuto bending is ON with friction coefficient          0.15\n\n"
                " Some nodes detected outside the Curved Binder\n Please try to extend the curved binder\n    3326\n"
                "    3327\n merror= 19\n",
       "Some nodes detected outside the Curved Binder; Please try to extend the curved binder, 2 nodes listed): "
       "the binder does not cover the part as the solve unfolds it onto the binder; use a binder that reaches "
       "further beyond the part on every side"},
      {"read-only output", 2713,
       "\n Error: output file already exists as READ-ONLY.\n Please rename the file or change file properties.\n"
       " RIRUZIDI3V was stopped.\n\n merror= 2713\n",
       "Error: output file already exists as READ-ONLY. Please rename the file or change file properties. "
       "RIRUZIDI3V was stopped.): DIR/part.kmo, left by an earlier run, is read-only; remove it or make it writable"},
      {"output a folder, CRLF", 21,
       "\r\n error while attempting to open a file\r\n file # 11\r\n ./part.kmo: Is a directory\r\n\r\n merror= 21\r\n",
       "error while attempting to open a file file # 11; ./part.kmo: Is a directory)"},
      {"a message given twice goes on over two lines", 20,
       header + " The format of this file may not be up to date\n However, if it persists, please send the\n"
                " filename.kmi file to us\n The format of this file may not be up to date\n"
                " error in KMI block II, record 1\n merror= 20\n",
       "The format of this file may not be up to date; However, if it persists, please send the filename.kmi file "
       "to us error in KMI block II, record 1)"},
      {"longer than a console line", 20, long_summary + " merror= 20\n",
       (long_line + "0 " + long_line + "1 " + long_line + "2 " + long_line + "3 " + long_line + "4 " + long_line +
        "5 " + long_line + "6 " + long_line + "7")
               .substr(0, 600) +
           " ...)"},
      {"set-up lines only", 20, header + "\n merror= 20\n", ""},
      {"a summary of a solve that ended well", 511, header + "\n The calculated blank  size  is:  502.6\n", ""},
      {"no summary", 511, "", ""},
  };
  for (const auto &c : cases) {
    TempDir t;
    const std::string dir = t.dir.string();
    // An empty text writes no file, so that row tests a summary that cannot be found.
    if (!c.summary.empty()) t.Write("part.sum", c.summary);
    // Neither path names the summary: it is looked for as part.sum beside the input and output.
    const std::string cause = SolverStatusCause(c.status, dir + "/part.kmi", dir + "/part.kmo");
    std::string expected = c.cause.empty() ? "" : " (" + dir + "/part.sum: " + c.cause;
    // Only the three letters are replaced, so the slash stays. The search starts again from the
    // front and ends as long as the directory put in does not itself contain "DIR/".
    for (std::size_t at; (at = expected.find("DIR/")) != std::string::npos;) expected.replace(at, 3, dir);
    EXPECT_EQ(cause, expected) << c.name;
  }
}

// Where the nodes a binder failure lists stand over a 6 x 6 binder from
// (0, 0): part nodes 1 (1.5, 1.5) and 9 (3.5, 3.5) stand over it, 1.5 and
// 2.5 inside its edge; moved 3 further in x, node 9 stands 0.5 beyond it.
// Only status 19, the blank as the solve unfolds it, asks for a binder that
// reaches further beyond nodes that stand over it; 191 and 511 test the
// part itself in top view, which no further reach changes.
TEST(SolverStatusCause, WhereTheListedNodesStandOverTheBinder) {
  // Used for every row, so its closing 511 also stands beside statuses 191 and 19: the advice
  // follows the status passed in, not the number in the text.
  const std::string summary =
      " Nodes detected outside the Curved Binder\n ====\n    1\n    9\n Failure in projecting Part onto Binder\n"
      " merror= 511\n";
  const std::string over = "the 2 nodes listed stand over the binder, the nearest 1.5 inside its edge in top view";
  const struct {
    int status;
    float x0;  // the part's first node
    std::string change;
  } cases[] = {
      {511, 1.5f, over + ", yet the solve's test found them over no element of its mesh; a binder that reaches "
                         "further does not change that"},
      {191, 1.5f, over + ", yet the solve's test found them over no element of its mesh; a binder that reaches "
                         "further does not change that"},
      {19, 1.5f, over + ", but the solve needs a binder under the part as it unfolds it onto the binder, and that "
                        "carries them beyond its edge; use a binder that reaches further beyond them"},
      {511, 4.5f, "1 of the 2 nodes listed stands over no binder, up to 0.5 beyond its edge in top view: the solve "
                  "needs a binder under the whole part, and under it as it unfolds; use a binder under the whole "
                  "part that reaches beyond it on every side"},
  };
  for (const auto &c : cases) {
    TempDir t;
    t.Write("part.sum", summary);
    GridShape at;
    at.x0 = c.x0, at.y0 = 1.5f;
    // 2 x 2 elements have 3 x 3 nodes, so nodes 1 and 9 are opposite corners.
    Model *part = BuildGrid(2, 2, 1.0f, at);
    Model *binder = BuildGrid(6, 6, 1.0f);
    const std::string dir = t.dir.string();
    // With both models given, the advice can say where the listed nodes stand; without them, as in
    // the test above, status 511 gets the general wording.
    const std::string cause = SolverStatusCause(c.status, dir + "/part.kmi", dir + "/part.kmo", part, binder);
    const std::size_t at_change = cause.find("): ");
    // Compares only the advice after the quoted summary. If the separator is missing the whole
    // cause is compared, so a failure shows the full text.
    EXPECT_EQ(at_change == std::string::npos ? cause : cause.substr(at_change + 3), c.change) << c.status;
    // The test owns both grids. The check above is an EXPECT, so a mismatch still reaches these
    // two lines.
    DestroyModel(binder);
    DestroyModel(part);
  }
}

// The numbers a failure message lists under it, in the summary's order:
// those of its last paragraph, none before its first message or where the
// summary gives no cause.
TEST(SolverSummaryNumbers, TheNodesTheLastFailureLists) {
  // A line may hold several numbers, and neither a rule of equals signs nor a carriage return ends
  // the list. Without the closing merror line the result is empty, even though a message and a
  // number are there.
  const struct {
    const char *name;
    std::string summary;
    std::vector<long> numbers;
  } cases[] = {
      {"one a line",
       " Nodes detected outside the Curved Binder\n ======\n    4048\n    4049\n Failure in projecting\n merror= 511\n",
       {4048, 4049}},
      {"several a line, CRLF",
       "\r\n Some nodes detected outside the Curved Binder\r\n  12 13\r\n 14\r\n merror= 19\r\n", {12, 13, 14}},
      {"an earlier paragraph's", " error one\n 7\n\n error two\n 8\n merror= 19\n", {8}},
      {"before the message", " 5\n error\n merror= 19\n", {}},
      {"no closing line", " error\n 5\n", {}},
  };
  for (const auto &c : cases) {
    TempDir t;
    t.Write("part.sum", c.summary);
    // Takes the path of the summary itself, unlike SolverStatusCause, which works it out from the
    // solver's files.
    EXPECT_EQ(SolverSummaryNumbers((t.dir / "part.sum").string()), c.numbers) << c.name;
  }
}
