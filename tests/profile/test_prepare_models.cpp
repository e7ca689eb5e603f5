// The first steps of a profile run in a directory of its own: which meshes
// are used, what the console says, and the reader's report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures.h"
#include "model.h"
#include "prepare_models.h"

namespace fs = std::filesystem;

namespace {

const char kStrip[] =
    "GRID    1               0.0     0.0     0.0\n"
    "GRID    2               1.0     0.0     0.0\n"
    "GRID    3               2.0     0.0     0.0\n"
    "GRID    4               0.0     1.0     0.0\n"
    "GRID    5               1.0     1.0     0.0\n"
    "GRID    6               2.0     1.0     0.0\n"
    "CQUAD4  1       1       1       2       5       4\n"
    "CQUAD4  2       1       2       3       6       5\n";

// A std::string, so that the variants below can be built with + and substr. They are initialised
// in the order they are written, so this one has to stay above them.
const std::string kGood = kStrip;
// One element names a node that no GRID card defines: the mesh is not the
// file's.
const std::string kOneDropped = kGood + "CQUAD4  3       1       1       2       99      4\n";
// A problem that leaves the mesh whole: the mesh is used.
const std::string kLongComment = kGood + "$" + std::string(600, '-') + "\n";
// Only node 1 exists, so both elements are lost. The expected report names just node 2 for each,
// the first missing node, though nodes 3 and 4 are absent too.
const std::string kAllDropped = "GRID    1               0.0     0.0     0.0\n"
                                "CQUAD4  1       1       1       2       3       4\n"
                                "CTRIA3  2       1       1       2       3\n";
// Neither card counts as read: the expected report says that zero nodes were found and lists
// cquad4 as an element card not read.
const std::string kLowerCase = "grid    1               0.0     0.0     0.0\n"
                               "cquad4  1       1       1       1       1       1\n";
// The two CQUAD4 cards are still good, but the mesh would lack the third shell, so the whole file
// is refused.
const std::string kQuadR = kGood + "CQUADR  3       1       1       2       5       4\n";
// Unlike the CQUADR above, the CBAR cards cost the mesh nothing: it is used and nothing is said.
const std::string kWithBars = kGood + "CBAR    3       1       1       2\nCBAR    4       1       2       3\n";
// The reason given for refusing this text comes from its second line, where x stands in the X
// coordinate field; the first line is not mentioned in the report.
const std::string kGarbage = "not a mesh at all\nGRID    7               x\n";
// Forms read as something else: a GRID in a coordinate system of its own,
// an INCLUDE, an element id the part's solve cannot carry back (a binder's
// is never read back).
const std::string kFrame = kGood.substr(0, kGood.find("GRID    5")) + "GRID    5       7       1.0     1.0     0.0\n" +
                           kGood.substr(kGood.find("GRID    6"));
// The eight good lines before it do not save the mesh: it may be incomplete without the named
// file, so it is refused.
const std::string kInclude = kGood + "INCLUDE 'more.bdf'\n";
const std::string kGridTwice = kGood + "GRID    5               1.0     1.0     0.5\n";
const std::string kGridAgain = kGood + "GRID,5,,1.0,1.0,0.0\n";
// The card is replaced, not appended, so that GRID 5 appears once and the case tests the number
// form alone: 1.0D0 is 1.0 with a Fortran double precision exponent.
const std::string kDExponent = kGood.substr(0, kGood.find("GRID    5")) + "GRID    5               1.0D0   1.0     0.0\n" +
                               kGood.substr(kGood.find("GRID    6"));
// One more than the limit of 99999999. Its nine digits do not fit an eight-column field, hence the
// free field. The same text is refused as the part and accepted as the binder.
const std::string kWideElementId = kGood + "CQUAD4,100000000,1,1,2,5,4\n";

// What stands at NasReadError.txt before the run: nothing, a file with an old line, or a
// directory, which makes the report impossible to write.
enum Before { NO_REPORT, STALE_REPORT, REPORT_IS_DIRECTORY };

struct RunCase {
  const char *name;
  const char *part;    // text of the part mesh; null: no file
  const char *binder;  // text of the binder mesh; null: no file
  Before before;
  // The expected result of LoadRunModels: 1 when the part is missing or refused, or when a binder
  // that exists is refused; 0 otherwise, also when there is no binder file.
  int rc;
  // Independent of rc: a refused binder gives rc 1 with the part still loaded, while a refused
  // part leaves both unset even beside a good binder.
  bool part_used, binder_used;
  // Compared as a whole, so the order of the messages and the space before a line end count.
  std::string console;
  const char *report;  // the report afterwards; null: none
};

// One run and what it left behind. The destructor body runs before the TempDir base is destroyed,
// so the models are released while the directory object still exists.
struct RunDir : TempDir {
  std::string console;
  // Value-initialised, so the destructor gets defined contents even when Run returns before
  // loading.
  RunModels run{};
  // No case expects -1, so a load that never happened cannot pass for a result.
  int rc = -1;

  // Returns 0 when the directory changes worked, not the result of the load, which goes to rc. The
  // working directory has to change because the mesh names are passed without a path. It belongs
  // to the whole process, so two runs must not overlap in threads.
  int Run() {
    char cwd[4096];
    // The old directory is saved before leaving it. If either call fails, nothing is loaded and
    // the caller's ASSERT stops the test.
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) return -1;
    File out = TextStream("");
    rc = LoadRunModels(out.get(), "QEN_punch_pfg.nas", "QEN_binder_pfg.nas", &run);
    // Read here because the stream is gone once out leaves scope.
    console = ReadAll(out.get());
    // Goes back before the temporary directory is given up, so the next case does not start inside
    // it. A failure here also reaches the caller's ASSERT.
    return chdir(cwd);
  }
  ~RunDir() { DestroyRunModels(&run); }
};

TEST(LoadRunModels, ConsoleAndReportRules) {
  // Used twice: alone when only the binder is faulty, and as the tail of both_report. Its last
  // line is the reason the console repeats after "not used".
  const std::string garbage_report =
      "GRID    7               x\n"
      "Error converting X coordinate x on line 2 \n"
      "Error processing Nastran file.\n"
      "No connectivity information found in file.\n"
      "GRID 7 on line 2 has the X coordinate x, which is not a number\n";
  // The binder's report goes under the part's, the stale one is replaced.
  const std::string both_report =
      "Line 9 is longer than 499 characters; the rest is dropped.\nError processing Nastran file.\n"
      "Reading QEN_binder_pfg.nas:\n" + garbage_report;
  // If the fixture cannot be opened, order2 is empty and the case fails: the console would say "no
  // elements found" instead of naming CQUAD9.
  std::ifstream fixture(DataPath("nastran/quad9_tria6_order2.nas"));
  // The extra parentheses round the first iterator keep this a variable; without them it would
  // declare a function.
  const std::string order2((std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
  // The cases hold bare pointers into strings, so those strings must outlive the table. A c_str()
  // of a temporary written in a row would dangle.
  const RunCase cases[] = {
      {"good part and binder", kGood.c_str(), kGood.c_str(), NO_REPORT, 0, true, true, "", nullptr},
      {"good part, no binder", kGood.c_str(), nullptr, NO_REPORT, 0, true, false, "No binder exists \n", nullptr},
      {"no part", nullptr, kGood.c_str(), NO_REPORT, 1, false, false, "ERROR: did not find part file \n", nullptr},
      {"empty part", "", kGood.c_str(), NO_REPORT, 1, false, false,
       "ERROR: did not use part file \nQEN_punch_pfg.nas not used: no elements found\n", nullptr},
      {"lower-case cards only", kLowerCase.c_str(), kGood.c_str(), NO_REPORT, 1, false, false,
       "problems reading QEN_punch_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use part file \n"
       "QEN_punch_pfg.nas not used: element cards that are not read: cquad4 1; the GRID card on line 1 is in a "
       "form the reader does not read: it reads GRID in capitals, in small, large or free field\n",
       "Error processing Nastran file.\nZero nodes found in file.\nNo connectivity information found in file.\n"
       "Element cards not read: cquad4 1\nthe GRID card on line 1 is in a form the reader does not read: it reads "
       "GRID in capitals, in small, large or free field\n"},
      // A mesh that lost elements to cards the reader does not read is not
      // the part, nor the binder: the run stops, naming the cards.
      {"second-order quadrilaterals in the part", order2.c_str(), kGood.c_str(), NO_REPORT, 1, false, false,
       "problems reading QEN_punch_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use part file \n"
       "QEN_punch_pfg.nas not used: element cards that are not read: CQUAD9 2\n",
       "Error processing Nastran file.\nElement cards not read: CQUAD9 2\n"},
      {"binder with a CQUADR card", kGood.c_str(), kQuadR.c_str(), NO_REPORT, 1, true, false,
       "problems reading QEN_binder_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use binder file \n"
       "QEN_binder_pfg.nas not used: element cards that are not read: CQUADR 1\n",
       "Error processing Nastran file.\nElement cards not read: CQUADR 1\n"},
      {"part GRID in a coordinate system of its own", kFrame.c_str(), kGood.c_str(), NO_REPORT, 1, false, false,
       "problems reading QEN_punch_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use part file \n"
       "QEN_punch_pfg.nas not used: GRID 5 is given in coordinate system 7 (its third field), which the reader does "
       "not read\n",
       "Error processing Nastran file.\n"
       "GRID 5 is given in coordinate system 7 (its third field), which the reader does not read\n"},
      {"binder with an INCLUDE", kGood.c_str(), kInclude.c_str(), NO_REPORT, 1, true, false,
       "problems reading QEN_binder_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use binder file \n"
       "QEN_binder_pfg.nas not used: INCLUDE 'more.bdf' on line 9 names a file the reader does not follow\n",
       "Error processing Nastran file.\nINCLUDE 'more.bdf' on line 9 names a file the reader does not follow\n"},
      {"element id 100000000 in the part", kWideElementId.c_str(), kGood.c_str(), NO_REPORT, 1, false, false,
       "problems reading QEN_punch_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use part file \n"
       "QEN_punch_pfg.nas not used: CQUAD4 100000000 has an id larger than 99999999, the largest the run carries\n",
       "Error processing Nastran file.\n"
       "CQUAD4 100000000 has an id larger than 99999999, the largest the run carries\n"},
      {"element id 100000000 in the binder", kGood.c_str(), kWideElementId.c_str(), NO_REPORT, 0, true, true, "",
       nullptr},
      {"CBAR cards beside the shells", kWithBars.c_str(), kGood.c_str(), NO_REPORT, 0, true, true, "", nullptr},
      {"every part element dropped", kAllDropped.c_str(), kGood.c_str(), NO_REPORT, 1, false, false,
       "problems reading QEN_punch_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use part file \n"
       "QEN_punch_pfg.nas not used: every element was dropped (2 read)\n",
       " In Element: 1, Node: 2 missed in the node list \n"
       " In Element: 2, Node: 2 missed in the node list \n"},
      {"garbage binder", kGood.c_str(), kGarbage.c_str(), NO_REPORT, 1, true, false,
       "problems reading QEN_binder_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use binder file \n"
       "QEN_binder_pfg.nas not used: GRID 7 on line 2 has the X coordinate x, which is not a number\n",
       garbage_report.c_str()},
      // One GRID id at two places: the run does not guess which the
      // elements mean. At one place it is one node, and nothing is said.
      {"part GRID id at two places", kGridTwice.c_str(), kGood.c_str(), NO_REPORT, 1, false, false,
       "problems reading QEN_punch_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use part file \n"
       "QEN_punch_pfg.nas not used: GRID 5 is given at two places, on line 5 (1, 1, 0) and on line 9 (1, 1, 0.5): "
       "give each node one id\n",
       "Node label 5 is defined more than once; the last GRID card is used.\n"
       "GRID 5 is given at two places, on line 5 (1, 1, 0) and on line 9 (1, 1, 0.5): give each node one id\n"},
      {"part GRID id again at its place", kGridAgain.c_str(), kGood.c_str(), NO_REPORT, 0, true, true, "", nullptr},
      {"part coordinate with a D exponent", kDExponent.c_str(), kGood.c_str(), NO_REPORT, 0, true, true, "",
       nullptr},
      {"one part element dropped", kOneDropped.c_str(), kGood.c_str(), NO_REPORT, 1, false, false,
       "problems reading QEN_punch_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use part file \n"
       "QEN_punch_pfg.nas not used: 3 elements read, 1 of them name nodes the file does not have\n",
       " In Element: 3, Node: 99 missed in the node list \n"
       "3 elements read, 1 of them name nodes the file does not have\n"},
      {"both faulty", kLongComment.c_str(), kGarbage.c_str(), STALE_REPORT, 1, true, false,
       "problems reading QEN_punch_pfg.nas: see NasReadError.txt\n"
       "problems reading QEN_binder_pfg.nas: see NasReadError.txt\n"
       "ERROR: did not use binder file \n"
       "QEN_binder_pfg.nas not used: GRID 7 on line 2 has the X coordinate x, which is not a number\n",
       both_report.c_str()},
      {"report path not writable", kLongComment.c_str(), kGood.c_str(), REPORT_IS_DIRECTORY, 0, true, true,
       "problems reading QEN_punch_pfg.nas: could not write NasReadError.txt\n", nullptr},
      {"stale report of an earlier run", kGood.c_str(), kGood.c_str(), STALE_REPORT, 0, true, true, "", nullptr},
  };
  for (const RunCase &c : cases) {
    RunDir t;
    // Null writes no file, while "" writes an empty one. The two give different messages, "did not
    // find" and "did not use".
    if (c.part) t.Write("QEN_punch_pfg.nas", c.part);
    if (c.binder) t.Write("QEN_binder_pfg.nas", c.binder);
    if (c.before == STALE_REPORT) t.Write("NasReadError.txt", "a line of an earlier run\n");
    if (c.before == REPORT_IS_DIRECTORY) fs::create_directory(t.Path("NasReadError.txt"));
    ASSERT_EQ(t.Run(), 0) << c.name;
    EXPECT_EQ(t.rc, c.rc) << c.name;
    EXPECT_EQ(t.console, c.console) << c.name;
    EXPECT_EQ(t.run.part != nullptr, c.part_used) << c.name;
    EXPECT_EQ(t.run.binder != nullptr, c.binder_used) << c.name;
    // The directory must survive the failed write. The checks below are for a report file, so they
    // are skipped.
    if (c.before == REPORT_IS_DIRECTORY) {
      EXPECT_TRUE(fs::is_directory(t.Path("NasReadError.txt"))) << c.name;
      continue;
    }
    // No report is expected as empty text, so Read has to give "" for a file that does not exist.
    const std::string expected = c.report ? c.report : "";
    // Checked apart from the text, since an empty file left behind would read the same as none.
    // With a stale report and two good meshes, this demands that the old file is gone.
    EXPECT_EQ(t.Exists("NasReadError.txt"), !expected.empty()) << c.name;
    EXPECT_EQ(t.Read("NasReadError.txt"), expected) << c.name;
  }
}

// A part file that is there but not used is not said to be missing: a
// link that leads nowhere is a file not found, one that leads round in a
// loop or to a folder is there and not used, and so says the line after.
TEST(LoadRunModels, PartThatIsThereIsNotSaidToBeMissing) {
  // A relative target is resolved from the folder of the link, so the link whose target is its own
  // name loops.
  const struct {
    const char *what, *target, *console;
  } cases[] = {
      {"a link to no file", "nowhere.nas", "ERROR: did not find part file \n"},
      {"a link to itself", "QEN_punch_pfg.nas",
       "ERROR: did not use part file \nQEN_punch_pfg.nas not used: it cannot be opened: Too many levels of symbolic "
       "links\n"},
      {"a link to a folder", "folder",
       "ERROR: did not use part file \nQEN_punch_pfg.nas not used: it is not a regular file\n"},
  };
  for (const auto &c : cases) {
    RunDir t;
    fs::create_directory(t.Path("folder"));
    // The target need not exist when the link is made, which the first case relies on.
    fs::create_symlink(c.target, t.Path("QEN_punch_pfg.nas"));
    // A good binder, so that the failure can come only from the part.
    t.Write("QEN_binder_pfg.nas", kGood);
    ASSERT_EQ(t.Run(), 0) << c.what;
    // The result is 1 in all three cases; only the console tells a missing part from an unusable
    // one.
    EXPECT_EQ(t.rc, 1) << c.what;
    EXPECT_EQ(t.console, c.console) << c.what;
  }
}

TEST(LoadRunModels, UsedMeshesArePreparedAndGrouped) {
  RunDir t;
  t.Write("QEN_punch_pfg.nas", kGood);
  t.Write("QEN_binder_pfg.nas", kGood);
  ASSERT_EQ(t.Run(), 0);
  ASSERT_EQ(t.rc, 0);
  // ASSERT rather than EXPECT, because the lines below dereference both pointers.
  ASSERT_NE(t.run.part, nullptr);
  ASSERT_NE(t.run.binder, nullptr);
  EXPECT_EQ(t.run.part->kind, 3);
  EXPECT_EQ(t.run.binder->kind, 3);
  EXPECT_NE(t.run.part->mesh_status, nullptr);
  EXPECT_NE(t.run.part->mmodel, nullptr);
}

}  // namespace
