/*
 * Feeds small text files to the readers of material, curve and geometry blocks and checks the
 * records they build, the return codes, the messages on stderr and the place where the stream is
 * left. The position matters because the blocks follow each other in one file, and each reader has
 * to hand over at the right line. Other tests cover standalone curve files and the strain and
 * stress conversions between stored and user units. Block and Control own their objects, while the
 * readers work on the raw pointers.
 */
#include <gtest/gtest.h>

#include "fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "kmi_control.h"
#include "material.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Frees the block even when a failed ASSERT returns from the test early.
struct BlockDeleter {
  void operator()(MatPrpBlk *b) const { FreeMaterialBlock(b); }
};
using Block = std::unique_ptr<MatPrpBlk, BlockDeleter>;

struct ControlDeleter {
  void operator()(KMIControl *c) const { DestroyKMIControl(c); }
};
using Control = std::unique_ptr<KMIControl, ControlDeleter>;

// Walks the next links from the head, so the result is what the list really holds, independent of
// the count kept in the control values.
int CountMaterials(const MatPrpBlk *b) {
  int n = 0;
  for (const MatPrp *m = b->head; m; m = m->next) ++n;
  return n;
}

// Gives one material the three lines block V uses, each starting with the id. After the id, the
// first line carries young, poisson, an unchecked value, yield, n, r and K; the second has the
// thickness in fifth place; the third has v3_5 and density in fifth and sixth place.
std::string MaterialLines(int id, float thickness) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "%d 3.0e7 0.3 0.0 30000 0.22 1.6 80000\n"
                "%d 0 0 0 0 %g 0 0\n"
                "%d 0 0 0 0 0.1 0.28 0\n",
                id, id, thickness, id);
  return buf;
}

// Line i holds i and 2i, so a point can be recognised by its values: three lines give 0 0, 1 2 and
// 2 4.
std::string PointLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  return s;
}

}  // namespace

TEST(MaterialBlockV, ReadsRealMaterialsAndDropsTheExtraOne) {
  Block block(gfCreateMatPrpBlk());
  Control ctl(CreateKMIControl());
  ASSERT_TRUE(block && ctl);
  *KMILineValue(ctl.get(), 3) = 3;
  // The control value at 3, set just above, is the number of materials to read, and the text
  // supplies exactly that many.
  File f = TextStream("block V  Material Properties\n" + MaterialLines(1, 0.05f) + MaterialLines(2, 0.04f) +
                      MaterialLines(3, 0.0f) + "*****\nnext\n");
  // The loader takes the address of a pointer, so it gets a plain copy; ctl remains the owner.
  KMIControl *c = ctl.get();
  EXPECT_EQ(LoadMaterialProperties(f.get(), block.get(), &c), 0);
  // Three were announced and read, but the last is taken out of the list and the control value is
  // lowered to 2 to match.
  EXPECT_EQ(*KMILineValue(ctl.get(), 3), 2);
  ASSERT_EQ(CountMaterials(block.get()), 2);
  // Creating records leaves current on the newest one; the loader must set it back to the head.
  EXPECT_EQ(block->current, block->head);
  const MatPrp *m1 = block->head;
  // Block V carries no names, so those given at creation stay.
  EXPECT_STREQ(m1->name, "Hole");
  EXPECT_STREQ(m1->next->name, "mat-2");
  EXPECT_EQ(m1->id, 1);
  EXPECT_EQ(m1->young, 3.0e7f);
  EXPECT_EQ(m1->poisson, 0.3f);
  EXPECT_EQ(m1->yield, 30000.0f);
  EXPECT_EQ(m1->n, 0.22f);
  EXPECT_EQ(m1->r, 1.6f);
  EXPECT_EQ(m1->K, 80000.0f);
  EXPECT_EQ(m1->thickness, 0.05f);
  EXPECT_EQ(m1->v3_5, 0.1f);
  EXPECT_EQ(m1->density, 0.28f);
  EXPECT_EQ(m1->r_extra[0], 1.4f);  // not part of block V
  EXPECT_EQ(m1->next->thickness, 0.04f);
  // The separator has to be consumed as well, or the next reader would meet it instead of its
  // header.
  EXPECT_EQ(NextLine(f.get()), "next\n");
}

TEST(MaterialBlockV, ShortOrCutBlocks) {
  // A separator in place of a data line gives 255, the end of the file gives 1; both set the count
  // to 0 but leave the record already created in the block. A single valid material also ends with
  // count 0, though without an error. A foreign header changes nothing: the count stays 3 and no
  // message appears.
  const struct {
    const char *name;
    std::string text;
    int count_in, rc, count_out;
    bool message;
    int materials;  // records the block holds afterwards
  } cases[] = {
      {"third line a separator", "BLOCK V\n1 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0\n*****\n", 1, 255, 0, true, 1},
      {"file ends early", "BLOCK V\n1 0 0 0 0 0 0 0\n", 1, 1, 0, true, 1},
      {"single material", "BLOCK V\n" + MaterialLines(1, 0.03f), 1, 0, 0, false, 1},  // kept, not dropped
      {"other block", "BLOCK II\n1 2 3\n", 3, 0, 3, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Block block(gfCreateMatPrpBlk());
    File f = TextStream(c.text);
    int count = c.count_in;
    // googletest allows one stderr capture at a time, so each pass has to collect its own before
    // the next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadMaterialBlockV(f.get(), block.get(), &count), c.rc);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count, c.count_out);
    EXPECT_EQ(err, c.message ? "Error Reading Material Block.\n" : "");
    EXPECT_EQ(CountMaterials(block.get()), c.materials);
  }
}

namespace {

// Each curve header starts with the material id and the number of points; the stress-strain header
// also carries a name and a description in quotes. The points follow, one x and y pair per line,
// up to the separator.
const char *kCurveBlocks =
    "block XXVI stress-strain curves\n"
    "1 3 0 0 \"UDSSC\" \"TORVANEX_DATA\"\n"
    "0.0 30000\n0.1 40000\n0.2 45000\n"
    "*****\n"
    "block XXVII forming limit curves\n"
    "1 2\n"
    "-10 30\n10 40\n"
    "*****\n"
    "next\n";

}  // namespace

TEST(MaterialCurves, StressStrainThenFormingLimitRaiseTheSelector) {
  Block block(gfCreateMatPrpBlk());
  ASSERT_NE(CreateMaterial(block.get(), 1), nullptr);
  File f = TextStream(kCurveBlocks);
  int count = 1;
  EXPECT_EQ(ReadSSCBlockXXVI(f.get(), block.get(), &count), 0);
  const MatPrp *m = block->head;
  EXPECT_STREQ(m->name, "UDSSC");
  EXPECT_STREQ(m->description, "TORVANEX_DATA");
  // The selector tells which curves a material has: 2 for stress-strain alone, 1 for forming limit
  // alone, 3 for both.
  EXPECT_EQ(m->curve_selector, 2);
  ASSERT_NE(m->ssc, nullptr);
  // last is the index of the last point, not the number of points: three points give 2.
  EXPECT_EQ(m->ssc->last, 2);
  EXPECT_EQ(m->ssc->pts[2][0], 0.2f);
  EXPECT_EQ(m->ssc->pts[2][1], 45000.0f);
  // ReadSSCBlockXXVI leaves the separator unread. Taking it here puts the stream on the header
  // that ReadFLCBlockXXVII needs.
  EXPECT_EQ(NextLine(f.get()), "*****\n");
  EXPECT_EQ(ReadFLCBlockXXVII(f.get(), block.get(), &count), 0);
  EXPECT_EQ(m->curve_selector, 3);
  ASSERT_NE(m->flc, nullptr);
  EXPECT_EQ(m->flc->last, 1);
  EXPECT_EQ(m->flc->pts[0][0], -10.0f);
  EXPECT_EQ(m->flc->pts[1][1], 40.0f);
}

TEST(MaterialCurves, LoadCurvesPassesBothBlocks) {
  Block block(gfCreateMatPrpBlk());
  Control ctl(CreateKMIControl());
  ASSERT_NE(CreateMaterial(block.get(), 1), nullptr);
  *KMILineValue(ctl.get(), 3) = 1;
  File f = TextStream(kCurveBlocks);
  KMIControl *c = ctl.get();
  // Unlike the single readers, this call takes the material count from the control values and
  // passes both separators, so the stream ends on the line after block XXVII.
  EXPECT_EQ(LoadMaterialCurves(f.get(), block.get(), &c), 0);
  EXPECT_EQ(block->head->curve_selector, 3);
  EXPECT_EQ(NextLine(f.get()), "next\n");
}

TEST(MaterialCurves, HeaderWithoutQuotesKeepsTheTexts) {
  Block block(gfCreateMatPrpBlk());
  ASSERT_NE(CreateMaterial(block.get(), 1), nullptr);
  // The opening quote is never closed, so no text can be cut out; the defaults must survive and
  // the point line must still be read as a point.
  File f = TextStream("BLOCK XXVI\n1 1 \"only-name\n5 6\n*****\n");
  int count = 1;
  ReadSSCBlockXXVI(f.get(), block.get(), &count);
  EXPECT_STREQ(block->head->name, "Hole");
  EXPECT_STREQ(block->head->description, "no description");
  ASSERT_NE(block->head->ssc, nullptr);
  EXPECT_EQ(block->head->ssc->pts[0][1], 6.0f);
}

TEST(MaterialCurves, PointCountsNeverReachBeyondTheCurve) {
  // More points than a curve holds: the curve keeps what fits, the other
  // lines are still its own, and the next material gets its own points.
  {
    Block block(gfCreateMatPrpBlk());
    Control ctl(CreateKMIControl());
    ASSERT_NE(CreateMaterial(block.get(), 1), nullptr);
    ASSERT_NE(CreateMaterial(block.get(), 2), nullptr);
    *KMILineValue(ctl.get(), 3) = 2;
    // Both headers stand before the points, so the points of material 2 begin only after all 1200
    // lines of material 1. If the surplus lines were not read past, the second curve would start
    // with one of them instead of 7 70.
    File f = TextStream("BLOCK XXVI\n1 1200\n2 2\n" + PointLines(1200) + "7 70\n8 80\n*****\nBLOCK XXVII\n1 0\n2 0\n*****\nnext\n");
    KMIControl *c = ctl.get();
    LoadMaterialCurves(f.get(), block.get(), &c);
    const MatPrp *m1 = block->head, *m2 = block->head->next;
    ASSERT_NE(m1->ssc, nullptr);
    ASSERT_NE(m2->ssc, nullptr);
    // A full curve ends at the last valid index, whatever count the header announced.
    EXPECT_EQ(m1->ssc->last, XY_CURVE_POINTS - 1);
    EXPECT_EQ(m1->ssc->pts[999][0], 999.0f);
    EXPECT_EQ(m2->ssc->last, 1);
    EXPECT_EQ(m2->ssc->pts[0][0], 7.0f);
    EXPECT_EQ(m2->ssc->pts[1][1], 80.0f);
    EXPECT_EQ(NextLine(f.get()), "next\n");
  }
  // Fewer lines than announced: the separator takes up a point.
  {
    Block block(gfCreateMatPrpBlk());
    ASSERT_NE(CreateMaterial(block.get(), 1), nullptr);
    File f = TextStream("BLOCK XXVII\n1 3\n1 2\n3 4\n*****\n");
    int count = 1;
    ReadFLCBlockXXVII(f.get(), block.get(), &count);
    ASSERT_NE(block->head->flc, nullptr);
    EXPECT_EQ(block->head->flc->last, 2);
    // Three points are announced but two lines given, so the third comes from the asterisks, which
    // hold no number and yield 0.
    EXPECT_EQ(block->head->flc->pts[2][0], 0.0f);
    EXPECT_EQ(block->head->curve_selector, 1);
  }
}

TEST(CurveFiles, ReadXYfileStopsAtACurveFull) {
  TempDir dir;
  {
    // Space, comma and tab all separate the two values. The line with a single word is skipped
    // without using up an index, so four lines give three points and the last pair lands at index
    // 2.
    std::string path = dir.Write("xy_small.txt", "0.0 1.0\n0.5,2.0\nlonely\n1.0\t3.0\n");
    XYCurve *c = ReadXYfile(path.c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->last, 2);
    EXPECT_EQ(c->pts[1][1], 2.0f);
    EXPECT_EQ(c->pts[2][0], 1.0f);
    // Entries past last are zero, so the skipped line leaves no trace in the curve.
    EXPECT_EQ(c->pts[3][0], 0.0f);
    EXPECT_EQ(c->pts[3][1], 0.0f);
    // The caller owns the returned curve and gives it back with free.
    std::free(c);
  }
  {
    std::string path = dir.Write("xy_full.txt", PointLines(1005));
    XYCurve *c = ReadXYfile(path.c_str());
    ASSERT_NE(c, nullptr);
    // The 1005 lines exceed the curve; reading ends when it is full, and point 999 still holds its
    // own y, 2 * 999 = 1998.
    EXPECT_EQ(c->last, XY_CURVE_POINTS - 1);
    EXPECT_EQ(c->pts[999][1], 1998.0f);
    std::free(c);
  }
  // A file that cannot be opened gives a null curve, but a null file name stops the program.
  EXPECT_EQ(ReadXYfile(dir.Path("no_such_curve.txt").c_str()), nullptr);
  EXPECT_DEATH(ReadXYfile(nullptr), "pfln != NULL");
}

TEST(CurveFiles, PartialTableIsBoundedAndFeedsTheNewReader) {
  Block block(gfCreateMatPrpBlk());
  block->data = QenNew<MatEditData>();
  ASSERT_NE(block->data, nullptr);
  // The three lines mix the separators, and the last number is longer than a table field. With the
  // 120 nines added below, the file offers 126 fields, enough for 63 rows.
  std::string text = "0.1 10\n0.2,20\n0.3\t3012345678901234567890123\n";
  for (int i = 0; i < 120; ++i) text += "9 ";
  TempDir dir;
  std::string path = dir.Write("xy_table.txt", text);
  int rows = 0;
  EXPECT_EQ(ReadPartialXYfile(path.c_str(), block.get(), &rows), 0);
  EXPECT_EQ(rows, MAT_EDIT_ROWS);
  // Row r keeps its x in text[2r] and its y in text[2r + 1], so index 3 is the y of row 1.
  EXPECT_STREQ(block->data->text[3], "20");
  // A field keeps at most 19 characters; the rest of the long number is dropped and does not run
  // into the next field.
  EXPECT_STREQ(block->data->text[5], "3012345678901234567");
  EXPECT_STREQ(block->data->text[99], "9");

  XYCurve *c = ReadXYfileNew(path.c_str(), block.get());
  ASSERT_NE(c, nullptr);
  // The curve holds as many points as the table has rows, so the surplus is cut off here too.
  EXPECT_EQ(c->last, MAT_EDIT_ROWS - 1);
  EXPECT_EQ(c->pts[1][0], 0.2f);
  EXPECT_EQ(c->pts[1][1], 20.0f);
  std::free(c);

  // An odd field count leaves a last row with its x alone.
  std::string odd = dir.Write("odd_table.txt", "1 2\n3 4\n5\n");
  EXPECT_EQ(ReadPartialXYfile(odd.c_str(), block.get(), &rows), 0);
  // Five fields make three rows because the count is rounded up; the x of the last row is at index
  // 4.
  EXPECT_EQ(rows, 3);
  EXPECT_STREQ(block->data->text[4], "5");

  EXPECT_EQ(ReadPartialXYfile(dir.Path("no_such_table.txt").c_str(), block.get(), &rows), 1);
  EXPECT_DEATH(ReadXYfileNew(path.c_str(), nullptr), "pfln != NULL && matblk != NULL");
  EXPECT_EQ(CheckStringForNumbers("strain"), 0);
  // One digit anywhere in the string is enough.
  EXPECT_EQ(CheckStringForNumbers("x1"), 1);
  EXPECT_EQ(CheckStringForNumbers(nullptr), 0);
}

TEST(StrainConversions, EngineeringAndTrueForms) {
  // A value none of these conversions produces, so a refused input can be seen to leave the output
  // untouched.
  float out = -123.0f;
  EXPECT_EQ(ConvertEngToTrueStrain(-1.0f, &out), 1);
  EXPECT_EQ(out, -123.0f);
  EXPECT_EQ(ConvertEngToTrueStrain(-2.0f, &out), 1);  // no logarithm below -1
  EXPECT_EQ(ConvertEngToTrueStrain(0.5f, nullptr), 1);
  EXPECT_EQ(ConvertEngToTrueStrain(0.5f, &out), 0);
  // True strain is ln(1 + e), so 0.5 gives ln 1.5, about 0.405. At e = -1 the logarithm has no
  // finite value, hence the refusals above.
  EXPECT_FLOAT_EQ(out, std::log(1.5f));
  EXPECT_EQ(ConvertTrueStrainToEng(&out, 0.0f), 0);
  EXPECT_EQ(out, 0.0f);
  // The way back is exp(e) - 1: ln 2 gives 2 - 1 = 1.
  EXPECT_EQ(ConvertTrueStrainToEng(&out, std::log(2.0f)), 0);
  EXPECT_FLOAT_EQ(out, 1.0f);
  EXPECT_EQ(ConvertTrueStrainToEng(nullptr, 0.1f), 1);

  // The mode says how the strain is meant. Mode 1 takes it as engineering strain, 100 * (1 + 0.5)
  // = 150; mode 0 as true strain, 100 * exp(0.5), about 164.9; another value such as 7 passes the
  // stress through unchanged.
  const struct {
    int mode;
    float expect;
  } stress[] = {{1, 150.0f}, {0, 100.0f * std::exp(0.5f)}, {7, 100.0f}};
  for (const auto &c : stress) {
    EXPECT_EQ(ConvertEngToTrueStress(100.0f, 0.5f, &out, c.mode), 0);
    EXPECT_FLOAT_EQ(out, c.expect) << c.mode;
  }
  EXPECT_EQ(ConvertEngToTrueStress(100.0f, -1.0f, &out, 0), 1);
  // Here the output comes first, then the strain and the stress: 100 / exp(ln 2) = 50.
  EXPECT_EQ(ConvertTrueToEngStress(&out, std::log(2.0f), 100.0f), 0);
  EXPECT_FLOAT_EQ(out, 50.0f);
}

TEST(StrainConversions, FormingLimitUnitModes) {
  // Stored form: engineering percent. User values of 10 % and 20 % per mode.
  const struct {
    int mode;
    float x, y;
  } cases[] = {
      {0, 0.1f, 0.2f},
      {1, 10.0f, 20.0f},
      {2, std::log(1.1f), std::log(1.2f)},
      {3, 100.0f * std::log(1.1f), 100.0f * std::log(1.2f)},
  };
  Block block(gfCreateMatPrpBlk());
  block->data = QenNew<MatEditData>();
  // Memory from QenNew is released with free, so the default delete of unique_ptr would be wrong
  // here.
  std::unique_ptr<XYCurve, decltype(&std::free)> stored(QenNew<XYCurve>(), &std::free);
  std::unique_ptr<XYCurve, decltype(&std::free)> user(QenNew<XYCurve>(), &std::free);
  std::unique_ptr<XYCurve, decltype(&std::free)> back(QenNew<XYCurve>(), &std::free);
  stored->pts[0][0] = 10.0f;
  stored->pts[0][1] = 20.0f;
  // With last as an index, 0 means one point, not an empty curve.
  stored->last = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    block->data->unit_mode = c.mode;
    ASSERT_EQ(ConvertFLCStrainDBToUser(stored.get(), user.get(), block.get()), 0);
    EXPECT_EQ(user->last, 0);
    EXPECT_NEAR(user->pts[0][0], c.x, 1e-5f);
    EXPECT_NEAR(user->pts[0][1], c.y, 1e-5f);
    // The way back goes to a third curve, so stored remains the same input for each mode and user
    // is filled anew on each pass.
    ASSERT_EQ(ConvertFLCStrainUserToDB(user.get(), back.get(), block.get()), 0);
    EXPECT_NEAR(back->pts[0][0], 10.0f, 1e-4f);
    EXPECT_NEAR(back->pts[0][1], 20.0f, 1e-4f);
  }
  // Modes end at 3; both directions refuse a higher one with 1.
  block->data->unit_mode = 4;
  EXPECT_EQ(ConvertFLCStrainDBToUser(stored.get(), user.get(), block.get()), 1);
  EXPECT_EQ(ConvertFLCStrainUserToDB(user.get(), back.get(), block.get()), 1);
  EXPECT_EQ(ConvertFLCStrainUserToDB(nullptr, back.get(), block.get()), 1);
}

TEST(StrainConversions, TruePercentOverSeveralPoints) {
  // User true percent p is stored as engineering percent 100 (exp(p / 100) - 1).
  const float user_pts[4][2] = {{5.0f, -4.0f}, {10.0f, 15.0f}, {30.0f, 25.0f}, {-2.0f, 40.0f}};
  Block block(gfCreateMatPrpBlk());
  block->data = QenNew<MatEditData>();
  block->data->unit_mode = 3;
  std::unique_ptr<XYCurve, decltype(&std::free)> user(QenNew<XYCurve>(), &std::free);
  std::unique_ptr<XYCurve, decltype(&std::free)> stored(QenNew<XYCurve>(), &std::free);
  std::unique_ptr<XYCurve, decltype(&std::free)> back(QenNew<XYCurve>(), &std::free);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k) user->pts[i][k] = user_pts[i][k];
  user->last = 3;
  ASSERT_EQ(ConvertFLCStrainUserToDB(user.get(), stored.get(), block.get()), 0);
  EXPECT_EQ(stored->last, 3);
  // For example, 10 true percent is stored as 100 * (exp(0.1) - 1), about 10.517, while the source
  // value itself turns into 0.1.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k) {
      const double p = user_pts[i][k];
      EXPECT_NEAR(stored->pts[i][k], 100.0 * (std::exp(p / 100.0) - 1.0), 1e-4) << i << "," << k;
      EXPECT_NEAR(user->pts[i][k], p / 100.0, 1e-7) << i << "," << k;  // the source is left as a fraction
    }
  ASSERT_EQ(ConvertFLCStrainDBToUser(stored.get(), back.get(), block.get()), 0);
  EXPECT_EQ(back->last, 3);
  // Compared with the constant table, since the user curve was rescaled by the first conversion
  // and no longer holds the percent values.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(back->pts[i][k], user_pts[i][k], 1e-4) << i << "," << k;
}

TEST(GeometryTables, CreateLinksAndCounts) {
  Geometry *a = CreateGeometry(nullptr, 0, 1, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->value3, 33000.0f);
  EXPECT_EQ(a->value2, 0.0f);
  EXPECT_EQ(a->value4, 0);
  Geometry *b = CreateGeometry(a, 2, 2, nullptr);   // at the tail
  // The anchor is b, the last record, so the head has to be found from there rather than taken
  // from the argument.
  Geometry *h = CreateGeometry(b, -1, 0, nullptr);  // at the head
  a->value5 = 7.0f;
  Geometry *c = CreateGeometry(a, 1, 5, a);  // after a, copied from a
  ASSERT_TRUE(b && h && c);
  // The copy takes over the values of a but keeps the id passed in, 5, and its own place in the
  // list.
  EXPECT_EQ(c->value5, 7.0f);
  EXPECT_EQ(c->id, 5);
  // Following next from h: 0 at the head, 1, then 5 placed between a and its former successor, and
  // 2 at the tail.
  const int order[] = {0, 1, 5, 2};
  int k = 0;
  for (Geometry *g = h; g; g = g->next) EXPECT_EQ(g->id, order[k++]);
  EXPECT_EQ(k, 4);

  Model *m = CreateModel(nullptr, 0, 0, 0);
  ASSERT_NE(m, nullptr);
  m->geometries = b;  // counted from any record
  EXPECT_EQ(GetNumberOfGeometrys(m), 4);
  EXPECT_EQ(DestroyGeometry(c), 0);
  // Deleting a middle record must join its neighbours, or the count below would walk into freed
  // memory.
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(GetNumberOfGeometrys(m), 3);
  EXPECT_EQ(DestroyGeometry(nullptr), 1);
  DestroyModel(m);  // frees the list
}

TEST(GeometryTables, ReadBlocksVIAndVII) {
  // The control value at 4 is the number of geometry tables; the first two cases below both
  // announce 2.
  Control ctl(CreateKMIControl());
  *KMILineValue(ctl.get(), 4) = 2;
  {
    File f = TextStream("block VI geometry\n1 0.5 31000 4 0.25\n2 0.6 32000 5 0.35\n*****\nBLOCK VII beams\n*****\nnext\n");
    Geometry *list = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGeometryTables(f.get(), &list, ctl.get()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(list, nullptr);
    // The list pointer ends on the record read last, and the earlier one is reached through prev.
    // After the id, a line fills value2 to value5 in order.
    EXPECT_EQ(list->id, 2);
    EXPECT_EQ(list->value3, 32000.0f);
    ASSERT_NE(list->prev, nullptr);
    EXPECT_EQ(list->prev->value2, 0.5f);
    EXPECT_EQ(list->prev->value4, 4);
    EXPECT_EQ(list->prev->value5, 0.25f);
    EXPECT_EQ(NextLine(f.get()), "next\n");
    DestroyGeometryBlocks(list);
  }
  {
    // One table line where two are announced, then block X where block VII is due. Block VI and
    // the missing header both report, and the load returns 255.
    File f = TextStream("BLOCK VI\n1 0.5 31000 4 0.25\n*****\nBLOCK X\n*****\n");
    Geometry *list = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGeometryTables(f.get(), &list, ctl.get()), 255);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error Reading Geometry Tables - Maybe Ran Out.\nError Reading Geometry Block.\n"
              "Bad or Missing Beam Geometry Table Header");
    // The record read before the failure stays in the list, so the caller still has to free it.
    ASSERT_NE(list, nullptr);
    DestroyGeometryBlocks(list);
  }
  {
    // No tables: the empty block VI is passed and block VII is found.
    *KMILineValue(ctl.get(), 4) = 0;
    File f = TextStream("block VI geometry\n*****\nBLOCK VII beams\n*****\nnext\n");
    Geometry *list = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGeometryTables(f.get(), &list, ctl.get()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(NextLine(f.get()), "next\n");
  }
  {
    // Tables announced but another block stands there.
    File f = TextStream("BLOCK XI\n");
    Geometry *list = nullptr;
    testing::internal::CaptureStderr();
    // A wrong header gives 0 like a normal end; the message and the null list are what tell the
    // cases apart.
    EXPECT_EQ(ReadGeometryBlockVI(f.get(), &list, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error Reading Geometry Block.\n");
    EXPECT_EQ(list, nullptr);
  }
}

// A value beyond the float range fails its conversion (0) rather than
// becoming infinite, in every float field of the solver files.
TEST(SolverFileReals, BeyondTheFloatRangeIsAFailedConversion) {
  {
    MatPrp m{};
    // The largest float is about 3.4e38, so 1e39 and -4e40 fail while 3e38 is kept. A failed field
    // must not disturb the ones after it, as poisson shows.
    File f = TextStream("1 1e39 0.3 0 -4e40 0.22 1.6 3e38\n1 0 0 0 0 0.05 0 0\n1 0 0 0 0 0 0.28 0\n");
    ASSERT_EQ(LoadMaterial(&m, f.get()), 0);
    EXPECT_EQ(m.young, 0.0f);
    EXPECT_EQ(m.yield, 0.0f);
    EXPECT_EQ(m.K, 3e38f);
    EXPECT_EQ(m.poisson, 0.3f);
  }
  {
    Block block(gfCreateMatPrpBlk());
    ASSERT_NE(CreateMaterial(block.get(), 1), nullptr);
    // D is the Fortran form of the exponent letter; a reader that stopped at it would return 1
    // instead of 0.
    File f = TextStream("BLOCK XXVII\n1 2\n1e39 5\n-2 1D300\n*****\n");
    int count = 1;
    ReadFLCBlockXXVII(f.get(), block.get(), &count);
    ASSERT_NE(block->head->flc, nullptr);
    EXPECT_EQ(block->head->flc->pts[0][0], 0.0f);
    EXPECT_EQ(block->head->flc->pts[0][1], 5.0f);
    EXPECT_EQ(block->head->flc->pts[1][1], 0.0f);
  }
  {
    Geometry g{};
    File f = TextStream("3 1e39 2.5 4 -1e45\n");
    ASSERT_EQ(LoadGeometry(&g, f.get()), 0);
    EXPECT_EQ(g.value2, 0.0f);
    EXPECT_EQ(g.value3, 2.5f);
    EXPECT_EQ(g.value5, 0.0f);
  }
}
