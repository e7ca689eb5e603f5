#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dyna_fixture.h"
#include "dyna_test_util.h"
#include "fixtures.h"
#include "output_files.h"
#include "qalloc.h"
#include "solver_test_util.h"
#include "thickmod_case.h"
#include "thickmod_run.h"

namespace {

// Selected nodes 11-15 carry 1.1 to 1.5; nodes 16-18 are the other tool's.
const std::vector<double> kThickness = {1.1, 1.2, 1.3, 1.4, 1.5};

struct Copied {
  int rc;
  std::string text;
};

std::string CrLf(const std::string &text) { return Replaced(text, "\n", "\r\n"); }

Copied CopyOf(const std::string &mesh, const std::vector<double> &thickness = kThickness) {
  Dyna *d = MakeDyna(SmallSpec());
  File in = TextStream(mesh);
  File out(std::tmpfile());
  const std::vector<int> labels(5, 0);
  Copied c;
  c.rc = GenerateThicknessOutputFile(labels.data(), thickness.data(), 5, in.get(), out.get(), d);
  c.text = ReadAll(out.get());
  DestroyDyna(d);
  return c;
}

const std::string kCreated =
    "$   Created by QEN Blank Size and Thickness Module \n*ELEMENT_SHELL_THICKNESS \n";
const std::string kColumns =
    "$          THIC1           THIC2           THIC3           THIC4             PSI \n";
const std::string kComment = "$    eid     pid      n1      n2      n3      n4\n";
const std::string kQuad = "      21       2      11      12      13      14\n";
// Each value in its 16-column field under the column line, a blank before it.
const std::string kQuadT = " 1.100000000E+00 1.200000000E+00 1.300000000E+00 1.400000000E+00\n";
const std::string kTri = "      22       2      12      15      13      13\n";
const std::string kTriT = " 1.200000000E+00 1.500000000E+00 1.300000000E+00 1.300000000E+00\n";
const std::string kOther = "      23       1      16      17      12      18\n";
const std::string kOtherT = " 0.000000000E+00 0.000000000E+00 1.200000000E+00 0.000000000E+00\n";
const std::string kOldCard = "       1.000000       1.000000       1.000000       1.000000      30.000000\n";
// The quadrilateral and an old card in the long format's 20-column fields;
// read by 16 columns, the card's fifth field would be blank.
const std::string kQuadLong =
    "                  21                   2                  11                  12                  13                  14\n";
const std::string kOldCardLong =
    "                 1.0                 1.0                 1.0                 1.0                 30.\n";
// The copy of a long block stays long: its keyword keeps the mark and its
// thickness card the 20-column fields.
const std::string kCreatedLong =
    "$   Created by QEN Blank Size and Thickness Module \n*ELEMENT_SHELL_THICKNESS +\n";
const std::string kQuadTLong =
    "     1.100000000E+00     1.200000000E+00     1.300000000E+00     1.400000000E+00";

// A thickness card with the old card's fifth field, as written, in its own
// field.
std::string WithAngle(const std::string &card, const std::string &angle) {
  return card.substr(0, card.size() - 1) + std::string(16 - angle.size(), ' ') + angle + "\n";
}

}  // namespace

TEST(ThicknessCopy, ElementBlocksGetTheNodalThicknesses) {
  const std::string nodes = "*KEYWORD\n*NODE\n      11       0.0       0.0       0.0\n";
  const struct {
    const char *what;
    std::string mesh, copy;
  } cases[] = {
      {"plain", nodes + "*ELEMENT_SHELL\n" + kComment + kQuad + "*END\n",
       nodes + kCreated + kComment + kColumns + kQuad + kQuadT},
      {"thickness block, angle kept", "*ELEMENT_SHELL_THICKNESS\n" + kQuad + kOldCard + "*END\n",
       kCreated + kQuad + WithAngle(kQuadT, "30.000000")},
      {"plain after a thickness block",
       "*ELEMENT_SHELL_THICKNESS\n" + kQuad + "$ card\n" + kOldCard + "*ELEMENT_SHELL\n" + kComment + kTri,
       kCreated + kQuad + "$ card\n" + WithAngle(kQuadT, "30.000000") + kCreated + kComment +
           kColumns + kTri + kTriT},
      {"beta block, two cards", "*ELEMENT_SHELL_BETA\n" + kTri + kOldCard,
       kCreated + kTri + WithAngle(kTriT, "30.000000")},
      {"five integers are a triangle", "*ELEMENT_SHELL\n      22       2      12      15      13\n",
       kCreated + "      22       2      12      15      13\n" + kTriT},
      {"another part: shared node only", "*ELEMENT_SHELL\n" + kOther, kCreated + kOther + kOtherT},
      {"comment mid-block", "*ELEMENT_SHELL\n" + kQuad + "$ next\n" + kTri + "*NODE\n",
       kCreated + kQuad + kQuadT + "$ next\n" + kColumns + kTri + kTriT + "*NODE\n"},
      {"no end", "*ELEMENT_SHELL\n" + kQuad, kCreated + kQuad + kQuadT},
      {"text after the end is left out", "*ELEMENT_SHELL\n" + kQuad + "*END\n*NODE\n", kCreated + kQuad + kQuadT},
      // Element lines as the mesh reader takes them: commas, blanks, blank lines.
      {"commas and a blank line", "*ELEMENT_SHELL\n21,2,11,12,13,14\n\n22, 2, 12, 15, 13\n",
       kCreated + "21,2,11,12,13,14\n" + kQuadT + "\n22, 2, 12, 15, 13\n" + kTriT},
      {"free fields", "*ELEMENT_SHELL\n  21 2 11 12 13 14\n", kCreated + "  21 2 11 12 13 14\n" + kQuadT},
      {"missing nodes read as the mesh reader reads them", "*ELEMENT_SHELL\n      21       2      11      12\n",
       kCreated + "      21       2      11      12\n" +
           " 1.100000000E+00 1.200000000E+00 0.000000000E+00 0.000000000E+00\n"},
      {"comment in a thickness block: no column line", "*ELEMENT_SHELL_THICKNESS\n$ eid\n" + kQuad + kOldCard,
       kCreated + "$ eid\n" + kQuad + WithAngle(kQuadT, "30.000000")},
      // Blank thickness fields are fields: the angle is the fifth.
      {"comma card with a blank thickness", "*ELEMENT_SHELL_THICKNESS\n" + kQuad + "1.0,,1.0,1.0,30.0\n",
       kCreated + kQuad + WithAngle(kQuadT, "30.0")},
      {"beta card with only the angle", "*ELEMENT_SHELL_BETA\n" + kTri + std::string(64, ' ') + "          -30.E0\n",
       kCreated + kTri + WithAngle(kTriT, "-30.E0")},
      {"thickness block without its last card", "*ELEMENT_SHELL_THICKNESS\n" + kQuad + "*NODE\n",
       kCreated + kQuad + kQuadT + "*NODE\n"},
      {"a long line is read whole", "*ELEMENT_SHELL\n21,2,11,12,13," + std::string(250, ' ') + "14\n",
       kCreated + "21,2,11,12,13," + std::string(250, ' ') + "14\n" + kQuadT},
      {"long element lines", "*ELEMENT_SHELL +\n" + kQuadLong, kCreatedLong + kQuadLong + kQuadTLong + "\n"},
      {"a long old card's angle", "*ELEMENT_SHELL_THICKNESS +\n" + kQuadLong + kOldCardLong,
       kCreatedLong + kQuadLong + kQuadTLong + "                 30.\n"},
      {"a shortened keyword has no second cards", "*ELEMENT_SHELL_THICK\n" + kQuad + kTri,
       kCreated + kQuad + kQuadT + kTri + kTriT},
      // Lines are copied as they are.
      {"comments before the old card stay", "*ELEMENT_SHELL_THICKNESS\n" + kQuad + "$ t1 t2\n$ t3\n" + kOldCard,
       kCreated + kQuad + "$ t1 t2\n$ t3\n" + WithAngle(kQuadT, "30.000000")},
      {"CRLF stays CRLF", CrLf("*NODE\n$ n\n*ELEMENT_SHELL_THICKNESS\n" + kQuad + "$ t\n" + kOldCard + "*END\n"),
       CrLf("*NODE\n$ n\n" + kCreated + kQuad + "$ t\n" + WithAngle(kQuadT, "30.000000"))},
      // Blank lines before an old card stay, as the mesh reader passes
      // over them; so do those of CR CR LF line ends (a line, then an
      // empty one).
      {"blank lines before the old card", "*ELEMENT_SHELL_THICKNESS\n" + kQuad + "\n  \n" + kOldCard + kTri + kOldCard,
       kCreated + kQuad + "\n  \n" + WithAngle(kQuadT, "30.000000") + kTri + WithAngle(kTriT, "30.000000")},
      {"CR CR LF", Replaced("*ELEMENT_SHELL_THICKNESS\n" + kQuad + kOldCard + kTri + kOldCard, "\n", "\r\r\n"),
       "$   Created by QEN Blank Size and Thickness Module \r" +
           Replaced("*ELEMENT_SHELL_THICKNESS \n" + kQuad + WithAngle(kQuadT, "30.000000") + kTri +
                        WithAngle(kTriT, "30.000000"),
                    "\n", "\r\r\n")},
      // A blank line in a card's place where no card follows stood for the
      // card: the thickness card takes its place. A card not given at all
      // is written after its element line, an offset card not given before
      // the next element line as a blank one.
      {"blank lines for the cards", "*ELEMENT_SHELL_THICKNESS\n" + kQuad + "\n$ c\n\n" + kTri + "\n",
       kCreated + kQuad + kQuadT + "$ c\n\n" + kTri + kTriT},
      {"cards not given", "*ELEMENT_SHELL_THICKNESS_OFFSET\n" + kQuad + kTri,
       "$   Created by QEN Blank Size and Thickness Module \n*ELEMENT_SHELL_THICKNESS_OFFSET \n" + kQuad + kQuadT +
           "\n" + kTri + kTriT},
      {"a last line without its end gets the file's", CrLf("$ a\n*ELEMENT_SHELL\n") + kQuad.substr(0, kQuad.size() - 1),
       CrLf("$ a\n" + kCreated + kQuad + kQuadT)},
  };
  for (const auto &c : cases) {
    const Copied got = CopyOf(c.mesh);
    EXPECT_EQ(0, got.rc) << c.what;
    EXPECT_EQ(c.copy, got.text) << c.what;
  }
}

// The copy is made to be read back: a reader of fixed fields (16 columns,
// 20 in the long format) and one that splits at blanks read the same
// numbers, the values as computed to nine decimals, fewer where a sign or a
// three-digit exponent needs the room, and the old card's fifth field.
TEST(ThicknessCopy, CardsReadBackByFieldsAndByBlanks) {
  const std::vector<double> t = {1.0020675924, -1.0020675924, 1.5e100, -2.5e-100, 0.0};
  const struct {
    const char *keyword, *element, *card;
    double fifth;
  } forms[] = {
      {"*ELEMENT_SHELL_THICKNESS", "      21       2      11      12      13      14", "1.0,1.0,1.0,1.0,-12.3456789012345678",
       -12.3456789012345678},
      {"*ELEMENT_SHELL_BETA +", kQuadLong.c_str(), "1.0,1.0,1.0,1.0,30.5", 30.5},
      {"*ELEMENT_SHELL", "      21       2      11      12      13      14", nullptr, 0.0},
  };
  for (const auto &f : forms) {
    SCOPED_TRACE(f.keyword);
    std::string mesh = std::string(f.keyword) + "\n" + f.element + "\n";
    if (f.card) mesh += std::string(f.card) + "\n";
    const Copied got = CopyOf(mesh, t);
    ASSERT_EQ(0, got.rc);
    const std::vector<std::vector<double>> cards = CopyCards(got.text);
    ASSERT_EQ(1u, cards.size()) << got.text;
    ASSERT_EQ(f.card ? 5u : 4u, cards[0].size()) << got.text;
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(t[k], cards[0][k], 1e-8 * std::fabs(t[k])) << got.text;
    if (f.card) {
      EXPECT_NEAR(f.fifth, cards[0][4], 1e-8 * std::fabs(f.fifth)) << got.text;
    }
  }
}

TEST(ThicknessCopy, UnreadableElementLines) {
  const char *meshes[] = {"*ELEMENT_SHELL\n      21       2      1x      12      13      14\n",
                          "*ELEMENT_SHELL\n21,2,11,,nan,14\n"};
  for (const char *m : meshes) EXPECT_EQ(3, CopyOf(m).rc) << m;
}

TEST(ThicknessCopy, MeshReadErrorIsNoWholeCopy) {
  Dyna *d = MakeDyna(SmallSpec());
  File in(std::fopen("/dev/null", "w"));  // reading a write-only stream fails
  ASSERT_TRUE(in);
  File out(std::tmpfile());
  EXPECT_EQ(1, GenerateThicknessOutputFile(nullptr, kThickness.data(), 5, in.get(), out.get(), d));
  DestroyDyna(d);
}

// The small job in a fresh working directory, its mesh file "mesh.k".
struct CopyDir {
  TempDir dir;
  WorkIn in{dir.dir.string()};
  Dyna *d;
  CopyDir() {
    DynaSpec s = SmallSpec();
    s.include = "mesh.k";
    d = MakeDyna(s);
  }
  ~CopyDir() { DestroyDyna(d); }
  CopyDir(const CopyDir &) = delete;
  CopyDir &operator=(const CopyDir &) = delete;
};

TEST(ThicknessCopy, FileNamesAndTheClosingLine) {
  CopyDir c;
  TempDir &dir = c.dir;
  Dyna *d = c.d;
  const std::vector<int> labels(5, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, UpdateOutputFile("a.dyn", labels.data(), kThickness.data(), 5, nullptr, nullptr, 3, d));
  EXPECT_EQ(" Failed to write the thickness file a_thickness.mod: mesh.k: No such file or directory\n",
            testing::internal::GetCapturedStdout());
  dir.Write("mesh.k", "*ELEMENT_SHELL\n" + kQuad);
  EXPECT_EQ(0, UpdateOutputFile("a.dyn", labels.data(), kThickness.data(), 5, nullptr, nullptr, 3, d));
  EXPECT_EQ(kCreated + kQuad + kQuadT + "*END \n", dir.Read("a_thickness.mod"));
  EXPECT_EQ(1, UpdateOutputFile("abc", labels.data(), kThickness.data(), 5, nullptr, nullptr, 3, d));
  EXPECT_EQ(1, UpdateOutputFile("a.dyn", labels.data(), kThickness.data(), 5, nullptr, nullptr, 3, nullptr));
  dir.Write("bad.k", "*ELEMENT_SHELL\n      21      2x\n");
  std::free(d->files->records[0].name);
  d->files->records[0].name = QenStrDup("bad.k");
  testing::internal::CaptureStdout();
  EXPECT_EQ(3, UpdateOutputFile("b.dyn", labels.data(), kThickness.data(), 5, nullptr, nullptr, 3, d));
  testing::internal::GetCapturedStdout();
}

// A copy that cannot be written whole leaves no file under either name and
// says why.
TEST(ThicknessCopy, FailedWriteLeavesNoCutCopy) {
  CopyDir c;
  TempDir &dir = c.dir;
  Dyna *d = c.d;
  std::string mesh;
  for (int k = 0; k < 4000; ++k) mesh += "*ELEMENT_SHELL\n" + kQuad;
  dir.Write("mesh.k", mesh);
  testing::internal::CaptureStdout();
  int rc = 0;
  {
    FileSizeLimit limit(4096);
    rc = UpdateOutputFile("a.dyn", nullptr, kThickness.data(), 5, nullptr, nullptr, 3, d);
  }
  EXPECT_EQ(1, rc);
  EXPECT_EQ(" Failed to write the thickness file a_thickness.mod: File too large\n",
            testing::internal::GetCapturedStdout());
  EXPECT_FALSE(dir.Exists("a_thickness.mod"));
  EXPECT_FALSE(dir.Exists("a_thickness.mod.tmp"));
  // An unreadable element line: the same, naming the line.
  dir.Write("mesh.k", "*NODE\n*ELEMENT_SHELL\n" + kQuad + "      22       2      1x\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(3, UpdateOutputFile("a.dyn", nullptr, kThickness.data(), 5, nullptr, nullptr, 3, d));
  EXPECT_EQ(" Failed to write the thickness file a_thickness.mod: element line 4 of mesh.k cannot be read\n",
            testing::internal::GetCapturedStdout());
  EXPECT_FALSE(dir.Exists("a_thickness.mod"));
  EXPECT_FALSE(dir.Exists("a_thickness.mod.tmp"));
}

// A copy cut at its close (what is buffered does not fit) or not named (a
// directory stands under the final name) leaves no temporary file and says
// why; the closing line ends as the mesh's lines do.
TEST(ThicknessCopy, FailedCloseOrRenameLeavesNoCopy) {
  CopyDir c;
  c.dir.Write("mesh.k", CrLf("*ELEMENT_SHELL\n" + kQuad));
  testing::internal::CaptureStdout();
  int rc = 0;
  {
    FileSizeLimit limit(100);
    rc = UpdateOutputFile("a.dyn", nullptr, kThickness.data(), 5, nullptr, nullptr, 3, c.d);
  }
  EXPECT_EQ(1, rc);
  EXPECT_EQ(" Failed to write the thickness file a_thickness.mod: File too large\n",
            testing::internal::GetCapturedStdout());
  EXPECT_FALSE(c.dir.Exists("a_thickness.mod"));
  EXPECT_FALSE(c.dir.Exists("a_thickness.mod.tmp"));
  std::filesystem::create_directory(c.dir.dir / "a_thickness.mod");
  c.dir.Write("a_thickness.mod/keep", "keep");
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, UpdateOutputFile("a.dyn", nullptr, kThickness.data(), 5, nullptr, nullptr, 3, c.d));
  EXPECT_EQ(" Failed to write the thickness file a_thickness.mod: something this run did not write stands under "
            "a_thickness.mod; it is left as it is\n",
            testing::internal::GetCapturedStdout());
  EXPECT_FALSE(c.dir.Exists("a_thickness.mod.tmp"));
  EXPECT_EQ("keep", c.dir.Read("a_thickness.mod/keep"));
  std::filesystem::remove_all(c.dir.dir / "a_thickness.mod");
  EXPECT_EQ(0, UpdateOutputFile("a.dyn", nullptr, kThickness.data(), 5, nullptr, nullptr, 3, c.d));
  EXPECT_EQ(CrLf(kCreated + kQuad + kQuadT + "*END \n"), c.dir.Read("a_thickness.mod"));
}

// A link standing at the temporary name is never written through, nor
// removed: the copy has no name until whole and leaves it; where the
// temporary name is used (a file system without unnamed files), the copy
// is not made over it (the run clears the name at its start).
TEST(ThicknessCopy, LinkAtTheTemporaryNameIsNotFollowed) {
  for (const int named : {0, 1}) {
    SCOPED_TRACE(named);
    CopyDir c;
    c.dir.Write("mesh.k", "*ELEMENT_SHELL\n" + kQuad);
    c.dir.Write("other", "keep");
    std::filesystem::create_symlink(c.dir.dir / "other", c.dir.dir / "a_thickness.mod.tmp");
    const OutputSeam seam = {named, nullptr, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(named, UpdateOutputFile("a.dyn", nullptr, kThickness.data(), 5, nullptr, nullptr, 3, c.d, &seam));
    EXPECT_EQ(named ? " Failed to write the thickness file a_thickness.mod: something this run did not write stands "
                      "under a_thickness.mod.tmp; it is left as it is\n"
                    : "",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ("keep", c.dir.Read("other"));
    EXPECT_EQ(named ? "" : kCreated + kQuad + kQuadT + "*END \n", c.dir.Read("a_thickness.mod"));
    EXPECT_TRUE(std::filesystem::is_symlink(c.dir.dir / "a_thickness.mod.tmp"));
  }
}
