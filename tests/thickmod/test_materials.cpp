// The section and material each part of the blank and the punch takes, and
// the refusal, by name, of one the converter cannot use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dyna_test_util.h"

namespace {

// Builds small decks out of keyword text, reads each with one fixed mesh and checks either the
// refusal printed or the material, sheet and yield stress that come out. Each builder returns
// whole lines ending in a newline, so a deck is their plain concatenation, and the header lines,
// though they begin with "$", decide which tool the keywords after them belong to. Faults of
// parts, sections and materials stop ReadDeckAndMesh itself; hardening curve faults and the
// thickness warning appear only in WriteKmi, which needs a record that was read with code 0.
std::string Block(const char *word) { return "$---+----1----+----2\n$             " + std::string(word) + "\n"; }

// A read material of the id with yield stress 100 x id, hardening curve 100.
std::string Mat37(int id) {
  // The yield tells the materials apart: a part with 300 took material 3. The last field names the
  // curve of kCurve, so a deck that is to be written without a fault needs that curve too.
  return "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC\n" + std::to_string(id) + " 7.85e-9 210000 0.3 " +
         std::to_string(100 * id) + " 0 1.6 100\n";
}

// The thickness is passed as text and repeated for the four corners, so the sheet has one
// thickness throughout.
std::string Section(int id, const char *t) {
  return "*SECTION_SHELL\n" + std::to_string(id) + " 2\n" + t + " " + t + " " + t + " " + t + "\n";
}

// The card's order is part, section, material: Part(2, 7, 1) asks for section 7 and material 1.
// Nothing checks that they exist, which lets the cases name ids that are absent.
std::string Part(int id, int section, int material) {
  return "*PART\npart\n" + std::to_string(id) + " " + std::to_string(section) + " " + std::to_string(material) + "\n";
}

// Three points at rising strains, which is what the writer demands of a curve; the id is the one
// Mat37 names.
const char kCurve[] = "*DEFINE_CURVE\n100\n0 180\n0.1 290\n0.5 400\n";

// The blank's part 1 of section 1 and material 1, read.
const std::string kBlank = Block("BLANK") + Part(1, 1, 1) + Mat37(1) + Section(1, "1.0");

// One upward quadrilateral of the punch's part 2.
const std::string kMesh = Lines({"*NODE", "1 0 0 0", "2 1 0 0", "3 1 1 0", "4 0 1 0", "*ELEMENT_SHELL",
                                 "1 2 1 2 3 4", "*END"});

// Takes the record as well as the code, because the ids and keywords in the text come from what
// was read. Only one stdout capture can be active at a time, so this must not be called between
// the start and end of another.
std::string MessageOf(const Dyna *d, int rc) {
  testing::internal::CaptureStdout();
  DynaMessage(d, rc);
  return testing::internal::GetCapturedStdout();
}

// Opens the expected text of a refusal; " --- ", the case's line and " ---" follow it.
const char kHead[] = " Failed to transfer from TORVANEX to QEN:\n";
// Stands after the case's line only for DYNA_MATERIAL_NOT_READ, where a material exists but is of
// another type.
const char kRead[] = "; thickmod reads *MAT_037 (*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC) only";

// Writes the solver input of a read record; the writer's code, what it
// printed and the file.
int WriteKmi(Dyna *d, std::string *printed, std::string *kmi) {
  // The factors come before the write, since the file holds converted values: a sheet of 1.2 mm is
  // expected as 0.047244 inch.
  SetUnitFactors(d, 1);
  // A temporary file is open for both writing and reading and disappears when closed, so the test
  // leaves nothing behind.
  std::FILE *f = std::tmpfile();
  // The capture spans the writer alone, so a warning found in the captured text was printed by the
  // write and not by the read.
  testing::internal::CaptureStdout();
  const int rc = WriteKmiFile(d, f, "deck.dyn", "qen.kmi");
  *printed = testing::internal::GetCapturedStdout();
  // A stream that was written must be repositioned before it is read; this also returns to the
  // first byte.
  std::rewind(f);
  kmi->clear();
  // The character is held as an int so that a byte of value 255 is not mistaken for EOF.
  for (int ch; (ch = std::getc(f)) != EOF;) kmi->push_back(static_cast<char>(ch));
  std::fclose(f);
  return rc;
}

}  // namespace

TEST(DynaMaterials, PartsThatCannotBeUsedAreRefusedByName) {
  // Has the same id 1 as Mat37(1), so a part that names material 1 does find a keyword, only not
  // one of the type that is read.
  const std::string mat24 = "*MAT_PIECEWISE_LINEAR_PLASTICITY\n1 7.85e-9 210000 0.3 200\n";
  const struct {
    const char *what;
    std::string deck;
    int rc;
    std::string line;
  } cases[] = {
      {"the blank's material not read, a punch material read",
       Block("BLANK") + Part(1, 1, 1) + mat24 + Section(1, "1.0") + Block("PUNCH") + Part(2, 1, 1) + Mat37(3),
       DYNA_MATERIAL_NOT_READ, "MATERIAL_NOT_READ: blank part 1 has material 1, a *MAT_PIECEWISE_LINEAR_PLASTICITY"},
      {"the blank's block material not read, no blank part",
       Block("PUNCH") + Mat37(3) + Part(2, 1, 3) + Block("BLANK") + mat24 + Section(1, "1.0"), DYNA_MATERIAL_NOT_READ,
       "MATERIAL_NOT_READ: the BLANK block's material 1 is a *MAT_PIECEWISE_LINEAR_PLASTICITY"},
      {"a punch material not read, with a title",
       kBlank + Block("PUNCH") + Part(2, 1, 5) + "*MAT_3-PARAMETER_BARLAT_TITLE\nbarlat\n5 7.85e-9 210000 0.3\n",
       DYNA_MATERIAL_NOT_READ, "MATERIAL_NOT_READ: part 2 has material 5, a *MAT_3-PARAMETER_BARLAT_TITLE"},
      {"a punch material no keyword has", kBlank + Block("PUNCH") + Part(2, 1, 9), DYNA_NO_SECTION_OR_MATERIAL,
       "NO_SECTION_OR_MATERIAL: part 2 has material 9, which no *MAT keyword of the BLANK or PUNCH block defines"},
      {"a material of the die's block",
       kBlank + Block("PUNCH") + Part(2, 1, 8) + Block("DIE") + Mat37(8), DYNA_NO_SECTION_OR_MATERIAL,
       "NO_SECTION_OR_MATERIAL: part 2 has material 8, which no *MAT keyword of the BLANK or PUNCH block defines"},
      {"a punch section no keyword has", kBlank + Block("PUNCH") + Part(2, 7, 1), DYNA_NO_SECTION_OR_MATERIAL,
       "NO_SECTION_OR_MATERIAL: part 2 has section 7, which no *SECTION_SHELL of the BLANK or PUNCH block defines"},
      {"a blank section no keyword has",
       Block("BLANK") + Part(1, 4, 1) + Mat37(1) + Section(1, "1.0") + Block("PUNCH") + Part(2, 1, 1),
       DYNA_NO_SECTION_OR_MATERIAL,
       "NO_SECTION_OR_MATERIAL: blank part 1 has section 4, which no *SECTION_SHELL of the BLANK or PUNCH block "
       "defines"},
      {"a rigid punch with no blank material",
       Block("BLANK") + Section(1, "1.0") + Block("PUNCH") + Part(2, 1, 2) + "*MAT_RIGID\n2 7.8e-9 200000 0.28\n" +
           Mat37(3),
       DYNA_NO_SECTION_OR_MATERIAL,
       "NO_SECTION_OR_MATERIAL: part 2 has material 2, a *MAT_RIGID (a rigid tool's), which takes the blank's "
       "material, and the BLANK block gives none"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    // The curve and the end keyword close each deck here, so the cases hold only what differs. The
    // code starts at -1, which no case expects.
    DynaPtr d = ReadDeckAndMesh(c.deck + kCurve + "*END\n", kMesh, &rc);
    ASSERT_EQ(c.rc, rc);
    const std::string tail = c.rc == DYNA_MATERIAL_NOT_READ ? kRead : "";
    // The parentheses make a std::string first; two character arrays cannot be added. The first
    // case gives the head, " --- MATERIAL_NOT_READ: blank part 1 has material 1, ...", the tail of
    // kRead and " ---".
    EXPECT_EQ(kHead + (" --- " + c.line) + tail + " ---\n", MessageOf(d.get(), rc));
  }
}

// A rigid tool's material stands for the blank's, wherever the blank's
// block stands and whatever material is read first; a punch part that
// names a read material keeps it.
TEST(DynaMaterials, RigidToolPartsTakeTheBlanksMaterial) {
  const struct {
    const char *what;
    std::string deck;
    // In the first case material 3 is read before the blank's, so 300 here would mean that the
    // first material read was taken instead of the blank's 100. In the third, 500 shows that order
    // in the block counts and not the lowest id, as material 5 stands before 1.
    int yield;  // of the material part 2 takes
  } cases[] = {
      {"*MAT_RIGID, the punch's block first",
       Block("PUNCH") + Mat37(3) + Part(2, 2, 2) + "*MAT_RIGID\n2 7.8e-9 200000 0.28\n" + Section(2, "1.0") + kBlank,
       100},
      {"*MAT_020 with a title", kBlank + Block("PUNCH") + Part(2, 1, 4) + "*MAT_020_TITLE\ntool\n4 7.8e-9\n", 100},
      {"without a blank part, the block's first material",
       Block("BLANK") + Mat37(5) + Mat37(1) + Section(1, "1.0") + Block("PUNCH") + Part(2, 1, 2) + "*mat_rigid\n2\n",
       500},
      {"a read material of its own", kBlank + Block("PUNCH") + Part(2, 1, 3) + Mat37(3), 300},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(c.deck + kCurve + "*END\n", kMesh, &rc);
    ASSERT_EQ(0, rc) << d->fault.text;
    ASSERT_NE(nullptr, d->part_list->parts[0].material);
    // Index 0 is the punch's part 2 even in decks where the blank's part 1 comes first.
    EXPECT_EQ(c.yield, d->part_list->parts[0].material->yield);
  }
}

// Of a blank of several parts the first part's section is the sheet; a
// section of another thickness is named in a warning.
TEST(DynaMaterials, BlankOfTwoThicknessesIsWarnedOf) {
  // Section 3 is left out, as each case adds it with its own thickness. The punch's part uses
  // section 3 as well.
  const std::string blank = Block("BLANK") + Part(1, 1, 1) + Part(3, 3, 1) + Mat37(1) + Section(1, "1.2");
  const struct {
    const char *what;
    // An empty warning means that nothing at all may be printed. The second case has two section
    // ids but 1.2 in both, so it is the thickness that is compared and not the id.
    std::string deck, warning;
  } cases[] = {
      {"two thicknesses", blank + Section(3, "1.5"),
       " Warning: the blank has sections of two thicknesses, 1.2 (part 1, section 1) and 1.5 (part 3, section 3); "
       "the sheet is 1.2\n"},
      {"two sections of one thickness", blank + Section(3, "1.2"), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(c.deck + Block("PUNCH") + Part(2, 3, 1) + kCurve + "*END\n", kMesh, &rc);
    ASSERT_EQ(0, rc) << d->fault.text;
    std::string printed, kmi;
    ASSERT_EQ(0, WriteKmi(d.get(), &printed, &kmi));
    EXPECT_EQ(c.warning, printed);
    // Block V's sheet: 1.2 mm in inch.
    EXPECT_NE(std::string::npos, kmi.find("\n0 0.000000 0.000000 0.000000 0.000000 0.047244 0.000000 0.000000\n"));
  }
}

// Each deck reads with code 0 and fails only when written, so a curve's faults are tested on a
// record that is otherwise complete.
TEST(DynaMaterials, HardeningCurveFaultsAreNamed) {
  const struct {
    const char *what;
    const char *hlcid, *curve;
    // The id -100 is not taken as 100, although that curve exists. In the last case the strains
    // 0.1 and 0.1000001 do rise, but both would be written as 0.100000, so the writer refuses them
    // like equal ones.
    std::string line;
  } cases[] = {
      {"no curve id", "0", "", "material 1 names no hardening curve (hlcid 0)"},
      {"a negative id", "-100", "*DEFINE_CURVE\n100\n0 180\n0.1 290\n",
       "material 1's hardening curve -100 is not defined: no *DEFINE_CURVE has that id"},
      {"an id not defined", "7", "", "material 1's hardening curve 7 is not defined: no *DEFINE_CURVE has that id"},
      // Past the range of ids only a whole number is out of range (69).
      {"an id past the range, no whole number", "4294967296.5", "",
       "material 1's hardening curve 4.29497e+09 is not defined: no *DEFINE_CURVE has that id"},
      {"one point", "100", "*DEFINE_CURVE\n100\n0 180\n", "material 1's hardening curve 100 has one point; it needs "
                                                          "two or more"},
      {"no point", "100", "*DEFINE_CURVE\n100\n", "material 1's hardening curve 100 has no points; it needs two or "
                                                  "more"},
      {"equal strains", "100", "*DEFINE_CURVE\n100\n0 180\n0.1 290\n0.1 335\n",
       "material 1's hardening curve 100: point 3 (0.1, 335) does not lie at a higher strain than point 2 (0.1, 290)"},
      {"a repeated point", "100", "*DEFINE_CURVE\n100\n0 180\n0 180\n0.1 290\n",
       "material 1's hardening curve 100: point 2 (0, 180) does not lie at a higher strain than point 1 (0, 180)"},
      {"a falling strain", "100", "*DEFINE_CURVE\n100\n0 180\n0.2 290\n0.1 335\n",
       "material 1's hardening curve 100: point 3 (0.1, 335) does not lie at a higher strain than point 2 (0.2, 290)"},
      {"strains one in six decimals", "100", "*DEFINE_CURVE\n100\n0 180\n0.1 290\n0.1000001 335\n",
       "material 1's hardening curve 100: point 3 (0.1000001, 335) does not lie at a higher strain than point 2 "
       "(0.1, 290) once offset, scaled and written with six decimals"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The curve stands after the material that names it and in the punch's block, so it is looked
    // up only once the whole deck is read.
    const std::string deck = Block("BLANK") + Part(1, 1, 1) + "*MAT_037\n1 7.85e-9 210000 0.3 180 0 1.6 " + c.hlcid +
                             "\n" + Section(1, "1.0") + Block("PUNCH") + Part(2, 1, 1) + c.curve + "*END\n";
    int rc = -1;
    DynaPtr d = ReadDeckAndMesh(deck, kMesh, &rc);
    ASSERT_EQ(0, rc) << d->fault.text;
    std::string printed, kmi;
    ASSERT_EQ(DYNA_NO_HARDENING_CURVE, WriteKmi(d.get(), &printed, &kmi));
    EXPECT_EQ(kHead + (" --- NO_HARDENING_CURVE: " + c.line) + " ---\n", MessageOf(d.get(), DYNA_NO_HARDENING_CURVE));
  }
}

// Without a part of the punch the mesh takes the blank's material, not the
// first read: yield 100 MPa, 14503.263234 psi (1e6 / 6895 psi per MPa).
TEST(DynaMaterials, DeckWithoutPunchPartsTakesTheBlanksMaterial) {
  // Neither block has a *PART, and the punch's material 3 is read first. Had it been taken, its
  // 300 MPa would appear as 43509.789703 psi.
  const std::string deck = Block("PUNCH") + Mat37(3) + Block("BLANK") + Mat37(1) + Section(1, "1.0") + kCurve + "*END\n";
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(deck, kMesh, &rc);
  ASSERT_EQ(0, rc) << d->fault.text;
  std::string printed, kmi;
  ASSERT_EQ(0, WriteKmi(d.get(), &printed, &kmi));
  // Poisson's ratio 0.3 and the anisotropy 1.6 have no unit and are written as read; only the
  // yield stress between them is converted.
  EXPECT_NE(std::string::npos, kmi.find(" 0.300000 0.000000 14503.263234 0.000000 1.600000 0.000000\n"));
}
