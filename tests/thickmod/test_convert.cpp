// Converter entry: steps, codes, messages and unit factors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dyna_test_util.h"
#include "fixtures.h"

namespace {

// Runs the conversion in a directory that holds the fixture deck and mesh.
struct ConvertDir {
  // Declared before the saved path and destroyed after it; the destructor's body has by then moved
  // the process out of this folder.
  TempDir tmp;
  std::filesystem::path old = std::filesystem::current_path();
  ConvertDir() {
    for (const char *f : {"punch_deck.dyn", "punch_mesh.k"}) {
      std::filesystem::copy_file(DataPath(std::string("thickmod/") + f), tmp.dir / f);
    }
    // The current directory belongs to the whole process, so from here on bare file names in a
    // test mean files of this folder, until the destructor goes back.
    std::filesystem::current_path(tmp.dir);
  }
  ~ConvertDir() { std::filesystem::current_path(old); }
};

// Read in binary so that the bytes reach the edited copies unchanged. A file that does not open
// gives an empty string, not a failure.
std::string ThickmodText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs one conversion on a fresh record and returns its code. The output is captured only around
// Message, which gets the code and not the record, so the lines compared here carry no file name
// or reason.
int Convert(const char *deck, const char *kmi, std::string *out) {
  DynaPtr d(CreateDyna());
  SetUnitFactors(d.get(), 1);
  const int rc = MainDyna2QEN(deck, kmi, d.get(), DYNA_CLASS_PUNCH);
  testing::internal::CaptureStdout();
  Message(rc);
  *out = testing::internal::GetCapturedStdout();
  return rc;
}

// Codes 11 to 15 follow the order of the steps: deck name, deck opened, mesh name, mesh opened,
// output written. The first four cases stop before the output, so they need no name for it.
TEST(DynaConvert, StepsAndTheirCodes) {
  ConvertDir dir;
  dir.tmp.Write("no_include.dyn", "*KEYWORD\n*END\n");
  dir.tmp.Write("no_mesh.dyn", "*INCLUDE\nabsent.k\n*END\n");
  const std::string head = " Failed to transfer from TORVANEX to QEN:\n";
  struct Case {
    const char *deck, *kmi;
    int rc;
    const char *line;
  } cases[] = {
      {"", nullptr, 11, " --- NO_DYNA_INPUT_FILE1 ---\n"},
      {"absent.dyn", nullptr, 12, " --- NO_DYNA_INPUT_FILE1_OPENED ---\n"},
      {"no_include.dyn", nullptr, 13, " --- NO_DYNA_INPUT_FILE2 ---\n"},
      {"no_mesh.dyn", nullptr, 14, " --- NO_DYNA_INPUT_FILE2_OPENED ---\n"},
      {"punch_deck.dyn", "no/such/dir/qen.kmi", 15, " --- NO_KMI_OUTPUT_FILE_OPENED ---\n"},
      {"punch_deck.dyn", "/dev/full", 15, " --- NO_KMI_OUTPUT_FILE_OPENED ---\n"},  // writes fail
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.deck);
    std::string out;
    EXPECT_EQ(Convert(c.deck, c.kmi, &out), c.rc);
    EXPECT_EQ(out, head + c.line);
  }
  std::string out;
  // The good run comes after the refused ones in the same folder: it prints nothing and leaves its
  // output file.
  EXPECT_EQ(Convert("punch_deck.dyn", "qen.kmi", &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(dir.tmp.Exists("qen.kmi"));
}

// The solver input that cannot be made: not opened, or opened and not
// written whole.
TEST(DynaConvert, SolverInputFaultsSayWhich) {
  // Unlike Message, DynaMessage gets the record too, so its line can add the path and the system's
  // reason kept there by the conversion.
  ConvertDir dir;
  const struct {
    const char *kmi, *line;
  } cases[] = {
      {"no/such/dir/qen.kmi", " --- NO_KMI_OUTPUT_FILE_OPENED: no/such/dir/qen.kmi: No such file or directory ---\n"},
      {"qen.kmi", " --- NO_KMI_OUTPUT_FILE_OPENED: could not write qen.kmi: File too large ---\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kmi);
    DynaPtr d(CreateDyna());
    SetUnitFactors(d.get(), 1);
    int rc = 0;
    {
      // With at most 512 bytes to a file, qen.kmi opens but cannot be written whole. The block
      // ends the limit before the output is captured, which needs a file of its own.
      FileSizeLimit limit(512);
      rc = MainDyna2QEN("punch_deck.dyn", c.kmi, d.get(), DYNA_CLASS_PUNCH);
    }
    EXPECT_EQ(DYNA_KMI_NOT_OPENED, rc);
    EXPECT_FALSE(dir.tmp.Exists(c.kmi));  // not left cut
    testing::internal::CaptureStdout();
    DynaMessage(d.get(), rc);
    EXPECT_EQ(std::string(" Failed to transfer from TORVANEX to QEN:\n") + c.line, testing::internal::GetCapturedStdout());
  }
}

// A deck that cannot be read is named with the system's reason, or with
// what stands under its name.
TEST(DynaConvert, DeckNotOpenedSaysWhy) {
  ConvertDir dir;
  // On Linux a directory can be opened for reading, so a successful open alone would not tell it
  // from a deck.
  std::filesystem::create_directory(dir.tmp.dir / "folder.dyn");
  const struct {
    const char *deck, *line;
  } cases[] = {
      {"absent.dyn", " --- NO_DYNA_INPUT_FILE1_OPENED: absent.dyn: No such file or directory ---\n"},
      {"folder.dyn", " --- NO_DYNA_INPUT_FILE1_OPENED: folder.dyn is a directory, not a regular file ---\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.deck);
    DynaPtr d(CreateDyna());
    SetUnitFactors(d.get(), 1);
    EXPECT_EQ(MainDyna2QEN(c.deck, "qen.kmi", d.get(), DYNA_CLASS_PUNCH), DYNA_DECK_NOT_OPENED);
    testing::internal::CaptureStdout();
    DynaMessage(d.get(), DYNA_DECK_NOT_OPENED);
    EXPECT_EQ(std::string(" Failed to transfer from TORVANEX to QEN:\n") + c.line, testing::internal::GetCapturedStdout());
  }
}

TEST(DynaConvert, MessagesOfTheNewCodes) {
  // MessageText gives the line without the heading that Message prints before it.
  EXPECT_STREQ(MessageText(33), " --- ELEMENT_NODE_NOT_FOUND ---\n");
  EXPECT_STREQ(MessageText(52), " --- NO_SECTION_OR_MATERIAL ---\n");
  EXPECT_STREQ(MessageText(21), " --- NO_MEMORY_FOR_DYNA_STRUCTURE ---\n");
  EXPECT_STREQ(MessageText(65), " --- BLANK_PART_IN_PUNCH ---\n");
  EXPECT_STREQ(MessageText(66), " --- PART_SET_NOT_READ ---\n");
  EXPECT_STREQ(MessageText(67), " --- LONG_FORMAT ---\n");
  // A code without a text gives null, and Message then prints nothing, not even the heading; the
  // same holds for 0, which is success.
  EXPECT_EQ(MessageText(100), nullptr);
  testing::internal::CaptureStdout();
  Message(100);
  Message(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The messages of codes 54 and 55 name what stopped the conversion: the
// field with its file and line, or the value.
TEST(DynaConvert, MessagesNameTheFieldOrTheValue) {
  ConvertDir dir;
  // The fixtures are read once and each case edits copies of them, so no change carries over to
  // the next case.
  const std::string deck = ThickmodText(DataPath("thickmod/punch_deck.dyn"));
  const std::string mesh = ThickmodText(DataPath("thickmod/punch_mesh.k"));
  const std::string head = " Failed to transfer from TORVANEX to QEN:\n";
  struct Case {
    // Only the first match of the old text is replaced. Fixed columns matter: "  210000.0" and "
    // 207x00.0" are both 10 characters, so the fields after them stay in place. In the density
    // case the id 1 ends the first field and "-7.9000E-9" fills the next one.
    std::string from, to;
    bool inMesh;
    int rc;
    const char *line;
  } cases[] = {
      {"  210000.0", "  207x00.0", false, 55, " --- NOT_A_NUMBER: \"207x00.0\" in bad.dyn line 7 ---\n"},
      {"  210000.0", "    &young", false, 55,
       " --- NOT_A_NUMBER: \"&young\" in bad.dyn line 7; *PARAMETER values are not substituted ---\n"},
      {"  210000.0", "   -&young", false, 55,
       " --- NOT_A_NUMBER: \"-&young\" in bad.dyn line 7; *PARAMETER values are not substituted ---\n"},
      {"             2.0             0.0             0.0", "             2.0             nan             0.0",
       true, 55, " --- NOT_A_NUMBER: \"nan\" in bad_mesh.k line 7 ---\n"},
      {"       1.6       5.0", "    -1.593       5.0", false, 54,
       " --- WRONG_MATERIAL_VALUE: R of material 1 is -1.593 (must be finite and above 0) ---\n"},
      {"     200.0     500.0", "    -200.0     500.0", false, 54,
       " --- WRONG_MATERIAL_VALUE: yield stress of material 1 is -200 (must be finite and above 0) ---\n"},
      {"       1.0       1.0       1.0       1.0       0.0\n$---", "       0.0       0.0       0.0       1.0       0.0\n$---",
       false, 54, " --- WRONG_MATERIAL_VALUE: thickness of section 1 is 0 (must be finite and above 0) ---\n"},
      {"       1.6       5.0", "       1.6       0.0", false, 53,
       " --- NO_HARDENING_CURVE: material 1 names no hardening curve (hlcid 0) ---\n"},
      {"      15       1       3      10       6       6", "      15       1       3      99       6       6", true, 33,
       " --- ELEMENT_NODE_NOT_FOUND: element 15 of part 1 names node 99, which no *NODE of the files read (bad.dyn, "
       "bad_mesh.k) gives ---\n"},
      {"  210000.0       0.3", "  210000.0       0.5", false, 54,
       " --- WRONG_MATERIAL_VALUE: Poisson's ratio of material 1 is 0.5 (must lie between -1 and 0.5) ---\n"},
      {"         17.90000E-9", "         1-7.9000E-9", false, 54,
       " --- WRONG_MATERIAL_VALUE: density of material 1 is -7.9e-09 (must be finite and not negative) ---\n"},
      {"*SET_PART_LIST\n        10\n         1\n*PART\npunch\n         1         1         1\n",
       "*PART\npunch\n         1         1         1\n*SET_PART_LIST\n        10\n         1\n", false, 41,
       " --- PART_SET_AFTER_PART: the punch's *SET_PART_LIST follows its *PART on line 16; put the set first"
       " (bad.dyn line 19) ---\n"},
      {"       5             1.0             1.0             0.0",
       "       5             1.0             1.0             0.0\n       5             1.0             1.5             0.0",
       true, 59,
       " --- NODE_ID_TWICE: bad_mesh.k: node 5 on line 9 (1, 1, 0) and line 10 (1, 1.5, 0);"
       " give each node one id ---\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    std::string d = deck, m = mesh;
    std::string &text = c.inMesh ? m : d;
    const std::size_t at = text.find(c.from);
    // Should a fixture change so that the text is no longer found, the test stops here and does
    // not convert an unedited deck.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    // The deck is pointed at the edited mesh, whose name the messages then show; 12 is the length
    // of "punch_mesh.k". The edit of the case comes first, and this one stays within its line, so
    // line numbers do not move.
    const std::size_t inc = d.find("punch_mesh.k");
    d.replace(inc, 12, "bad_mesh.k");
    dir.tmp.Write("bad.dyn", d);
    dir.tmp.Write("bad_mesh.k", m);
    DynaPtr job(CreateDyna());
    SetUnitFactors(job.get(), 1);
    const int rc = MainDyna2QEN("bad.dyn", "qen.kmi", job.get(), DYNA_CLASS_PUNCH);
    EXPECT_EQ(rc, c.rc);
    // A refusal leaves no solver input, whole or cut.
    EXPECT_FALSE(dir.tmp.Exists("qen.kmi"));
    testing::internal::CaptureStdout();
    DynaMessage(job.get(), rc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), head + c.line);
    // The process ends with the code.
    DynaPtr again(CreateDyna());
    // The exit happens in a child process, so the test goes on after it. A new record is used
    // because the one above already holds a failed run. The empty pattern accepts whatever is
    // written to the error stream.
    EXPECT_EXIT(mainForDyna2QEN("bad.dyn", DYNA_CLASS_PUNCH, 1, "qen.kmi", again.get()),
                testing::ExitedWithCode(c.rc), "");
  }
  testing::internal::CaptureStdout();
  // Without a record there is no detail to show, so the plain text of the code is printed under
  // the heading.
  DynaMessage(nullptr, 55);
  DynaMessage(nullptr, 12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            head + " --- NOT_A_NUMBER ---\n" + head + " --- NO_DYNA_INPUT_FILE1_OPENED ---\n");
}

// An include that cannot be read says which file it tried and why, and a
// deck whose files hold no mesh says which files it read.
TEST(DynaConvert, IncludeFaultsSayWhich) {
  ConvertDir dir;
  const std::string head = " Failed to transfer from TORVANEX to QEN:\n";
  std::filesystem::create_directory(dir.tmp.dir / "meshes");
  // No process writes to this pipe, so a plain blocking open for reading would hang the test, not
  // fail it.
  ASSERT_EQ(mkfifo((dir.tmp.dir / "pipe.k").c_str(), 0600), 0);
  dir.tmp.Write("notes.txt", "*KEYWORD\n$ no mesh here\n*END\n");
  dir.tmp.Write("a.k", "*KEYWORD\n*INCLUDE\nb.k\n*END\n");
  dir.tmp.Write("b.k", "$ back again\n*INCLUDE\n./a.k\n*END\n");
  // With the "$" the line is one character longer than the cap. It is refused although it is only
  // a comment.
  dir.tmp.Write("long.k", "*KEYWORD\n$" + std::string(DYNA_LINE_CAP, 'x') + "\n*END\n");
  // A chain of includes of files each of its own name: inc.dyn, n1.k, ... n70.k.
  for (int k = 1; k <= 70; ++k)
    dir.tmp.Write("n" + std::to_string(k) + ".k", "*INCLUDE\nn" + std::to_string(k + 1) + ".k\n");
  const std::string mesh = "punch_mesh.k\n";
  // Each text becomes the cards after *INCLUDE in inc.dyn. In the long chain inc.dyn is file 1 and
  // n1.k file 2, so n63.k is file 64 and n64.k would be file 65, one past the limit. Cards ending
  // in " +" join: "punch_ +" and "mesh.k" give punch_mesh.k, while a second "punch_ +" with no
  // card after it gives punch_punch_. A blank card is passed over if a name follows, and is a
  // fault only if none does.
  struct Case {
    std::string include;
    int rc;
    const char *line;
  } cases[] = {
      {"absent.k\n", 14, " --- NO_DYNA_INPUT_FILE2_OPENED: absent.k: No such file or directory ---\n"},
      {"  \n", 14, " --- NO_DYNA_INPUT_FILE2_OPENED: inc.dyn: the *INCLUDE on line 66 names no file ---\n"},
      {"  \n\n", 14, " --- NO_DYNA_INPUT_FILE2_OPENED: inc.dyn: the *INCLUDE on line 66 names no file ---\n"},
      {"  \n" + mesh, 0, ""},
      {"inc.dyn\n", 13,
       " --- NO_DYNA_INPUT_FILE2: inc.dyn names no mesh file and holds no *NODE or *ELEMENT_SHELL keyword ---\n"},
      {"notes.txt\n", 13,
       " --- NO_DYNA_INPUT_FILE2: no file read (inc.dyn, notes.txt) holds a *NODE or *ELEMENT_SHELL keyword ---\n"},
      {"meshes\n", 58, " --- INCLUDE_NOT_A_MESH: meshes is a directory, not a regular file ---\n"},
      // Neither opened for a blocking read nor read without end.
      {"pipe.k\n", 58, " --- INCLUDE_NOT_A_MESH: pipe.k is a FIFO, not a regular file ---\n"},
      {"/dev/zero\n", 58, " --- INCLUDE_NOT_A_MESH: /dev/zero is a character device, not a regular file ---\n"},
      {mesh + "*INCLUDE\nlong.k\n", 63, " --- LINE_TOO_LONG: long.k line 2 is longer than 1048576 characters ---\n"},
      {mesh + "*INCLUDE\na.k\n", 61,
       " --- INCLUDE_CYCLE: b.k line 2 includes ./a.k, which is being read (inc.dyn > a.k > b.k > ./a.k) ---\n"},
      {"n1.k\n", 61,
       " --- INCLUDE_CYCLE: n63.k line 1 includes n64.k, which would be file 65 of one chain of includes (64 at"
       " most) ---\n"},
      {"punch_ +\npunch_ +\n", 14, " --- NO_DYNA_INPUT_FILE2_OPENED: punch_punch_: No such file or directory ---\n"},
      {"punch_ +\nmesh.k\n", 0, ""},
  };
  // A deck that holds its mesh may name itself.
  const std::string cards = ThickmodText("punch_deck.dyn");
  const std::string before = cards.substr(0, cards.find("*INCLUDE"));
  // A deck naming itself is not refused as a cycle: here it holds the nodes and elements and
  // converts, while inc.dyn naming itself below fails with 13 only because it has no mesh.
  dir.tmp.Write("whole.dyn", before + "*INCLUDE\nwhole.dyn\n" + ThickmodText("punch_mesh.k"));
  DynaPtr whole(CreateDyna());
  EXPECT_EQ(MainDyna2QEN("whole.dyn", nullptr, whole.get(), DYNA_CLASS_PUNCH), 0);
  EXPECT_EQ(whole->element_table->selected_count, 5);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.include);
    // The *END card also ends the list of names, so a last card with " +" has nothing to join.
    dir.tmp.Write("inc.dyn", before + "*INCLUDE\n" + c.include + "*END\n");
    DynaPtr job(CreateDyna());
    SetUnitFactors(job.get(), 1);
    const int rc = MainDyna2QEN("inc.dyn", nullptr, job.get(), DYNA_CLASS_PUNCH);
    EXPECT_EQ(rc, c.rc);
    testing::internal::CaptureStdout();
    DynaMessage(job.get(), rc);
    // A case that converts has to print nothing; the heading belongs to refusals only.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), rc ? head + c.line : std::string());
  }
}

// Only the offsets of *INCLUDE_TRANSFORM would place its file: it is not
// read as a plain include.
TEST(DynaConvert, IncludeTransformIsRefused) {
  ConvertDir dir;
  std::string deck = ThickmodText("punch_deck.dyn");
  // The search includes the line end, so a longer keyword that starts with *INCLUDE cannot match,
  // and 9 counts that line end. The file name card below stays as it was, and the mesh is there to
  // be read: the refusal comes from the keyword alone.
  deck.replace(deck.find("*INCLUDE\n"), 9, "*INCLUDE_TRANSFORM\n");
  dir.tmp.Write("moved.dyn", deck);
  DynaPtr job(CreateDyna());
  EXPECT_EQ(MainDyna2QEN("moved.dyn", nullptr, job.get(), DYNA_CLASS_PUNCH), DYNA_INCLUDE_TRANSFORM);
  testing::internal::CaptureStdout();
  DynaMessage(job.get(), DYNA_INCLUDE_TRANSFORM);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Failed to transfer from TORVANEX to QEN:\n --- INCLUDE_TRANSFORM: moved.dyn line 66: *INCLUDE_TRANSFORM"
            " punch_mesh.k is not read: its offsets and transformation would not be applied ---\n");
}

// A deck that is no regular file is not opened for a blocking read.
TEST(DynaConvert, DeckThatIsAFifo) {
  ConvertDir dir;
  // The pipe has no writer, so the conversion must find out what kind of file this is before a
  // blocking open; otherwise the test would never return.
  ASSERT_EQ(mkfifo((dir.tmp.dir / "pipe.dyn").c_str(), 0600), 0);
  DynaPtr job(CreateDyna());
  EXPECT_EQ(MainDyna2QEN("pipe.dyn", nullptr, job.get(), DYNA_CLASS_PUNCH), DYNA_DECK_NOT_OPENED);
  testing::internal::CaptureStdout();
  DynaMessage(job.get(), DYNA_DECK_NOT_OPENED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Failed to transfer from TORVANEX to QEN:\n"
                                                    " --- NO_DYNA_INPUT_FILE1_OPENED: pipe.dyn is a FIFO, not a"
                                                    " regular file ---\n");
}

TEST(DynaConvert, ExitStatusAndEntry) {
  EXPECT_EQ(DynaExitStatus(0), 0);
  EXPECT_EQ(DynaExitStatus(41), 41);
  // A process status keeps only the low byte, and that of 256 or 512 is 0, which a caller would
  // take for success. Such codes become 255; 257 needs no change, as its low byte is not 0.
  EXPECT_EQ(DynaExitStatus(256), 255);
  EXPECT_EQ(DynaExitStatus(512), 255);
  EXPECT_EQ(DynaExitStatus(257), 257);  // the process keeps its low byte, 1
  DynaPtr d(CreateDyna());
  // This run ends in a child process, so the record here is untouched and can serve for the good
  // run below. That run returns 0 to its caller and does not exit.
  EXPECT_EXIT(mainForDyna2QEN("absent.dyn", DYNA_CLASS_PUNCH, 1, nullptr, d.get()), testing::ExitedWithCode(12), "");
  ConvertDir dir;
  EXPECT_EQ(mainForDyna2QEN("punch_deck.dyn", DYNA_CLASS_PUNCH, 2, nullptr, d.get()), 0);
  // The third argument is the unit code: 2 gives the time factor 0.001, as in the table of the
  // next test.
  EXPECT_DOUBLE_EQ(d->time_factor, 0.001);
}

TEST(DynaConvert, UnitFactors) {
  // Code 0 stands for no listed system and gives the same factors as code 4, all 1.0.
  struct Case {
    int code;
    double length, mass, time;
  } cases[] = {{1, 0.001, 1000.0, 1.0}, {2, 0.001, 0.001, 0.001}, {3, 0.001, 1.0, 0.001},
               {4, 1.0, 1.0, 1.0},      {0, 1.0, 1.0, 1.0}};
  for (const Case &c : cases) {
    DynaPtr d(CreateDyna());
    SetUnitFactors(d.get(), c.code);
    // Compared exactly, so the factors have to be the same doubles as the literals above, not
    // products close to them.
    EXPECT_EQ(d->length_factor, c.length);
    EXPECT_EQ(d->mass_factor, c.mass);
    EXPECT_EQ(d->time_factor, c.time);
  }
}

TEST(DynaConvert, DestroyAcceptsNull) { EXPECT_EQ(DestroyDyna(nullptr), 0); }

}  // namespace
