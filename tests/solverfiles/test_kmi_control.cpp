/*
 * Checks the block II control record from both sides, reading it from text and writing it out of a
 * model. The first tests feed hand-built lines to LoadControl and LoadJMIControl, then look at
 * fields through KMILineValue and KMIContValue, which turn a line and value number into an address
 * in the flat array f. The later ones save a model's record to a temporary file and compare the
 * text, and two of them load it back. Reading after a save needs a rewind and one NextLine to pass
 * the title, because LoadControl starts at the numbers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixtures.h"
#include "kmi_control.h"
#include "textio.h"

namespace {

// Joins count consecutive numbers and the closing flag, which tells whether a continuation line
// follows: Line(10, 5, 1) gives "10 11 12 13 14 1". Consecutive numbers make a value in the wrong
// field easy to spot.
std::string Line(int first, int count, int flag) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::to_string(first + i) + " ";
  return s + std::to_string(flag) + "\n";
}

}  // namespace

TEST(KMIControl, Defaults) {
  KMIControl *c = CreateKMIControl();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(*KMIContValue(c, 1, 4), 19940513);
  EXPECT_EQ(*KMIContValue(c, 3, 1), 19);
  EXPECT_EQ(*KMIContValue(c, 5, 5), 3);
  EXPECT_EQ(*KMILineValue(c, 20), 2);
  EXPECT_EQ(*KMILineValue(c, 22), 1);
  EXPECT_EQ(*KMILineValue(c, 23), 4);
  EXPECT_EQ(c->f[5], 65536);
  EXPECT_EQ(c->f[6], 65536);
  EXPECT_EQ(c->f[8], 65536);
  EXPECT_EQ(c->f[9], 65563);
  // The count covers the fields not named above: six values through the accessors and four raw
  // fields make 10, so one more nonzero default fails here.
  int nonzero = 0;
  for (int v : c->f) nonzero += v != 0;
  EXPECT_EQ(nonzero, 10);
  EXPECT_EQ(DestroyKMIControl(c), 0);
  EXPECT_EQ(DestroyKMIControl(nullptr), 1);
}

// Values 1 to 29 sit at f[14 + v] and continuation values at f[46 + 5 * (k - 1) + v - 1], so (6,
// 4) is 46 + 25 + 3 = 74. Some places break the pattern: value 30, the flag, skips f[44], which
// holds the JMI flag; (6, 5) is at 79 and not 75; and value 6 of a continuation line is the flag
// field f[45] again.
TEST(KMIControl, FieldAddressesFollowTheLayout) {
  KMIControl c{};
  EXPECT_EQ(KMILineValue(&c, 1), &c.f[15]);
  EXPECT_EQ(KMILineValue(&c, 29), &c.f[43]);
  EXPECT_EQ(KMILineValue(&c, 30), &c.f[45]);
  EXPECT_EQ(KMIContValue(&c, 1, 1), &c.f[46]);
  EXPECT_EQ(KMIContValue(&c, 6, 4), &c.f[74]);
  EXPECT_EQ(KMIContValue(&c, 6, 5), &c.f[79]);
  EXPECT_EQ(KMIContValue(&c, 3, 6), &c.f[45]);
}

TEST(KMIControl, LoadSixContinuationLines) {
  std::string text = Line(100, 29, 1);
  for (int k = 1; k <= 6; ++k) text += Line(k * 10, 5, k < 6 ? 1 : 0);
  // Text after the asterisks does not stop the line from being a separator, and it is consumed
  // with it, so the fgets below gets the line that follows.
  text += "************ next block\nnot read\n";
  KMIControl *c = CreateKMIControl();
  File f = TextStream(text);
  EXPECT_EQ(LoadControl(c, f.get()), 0);
  for (int v = 1; v <= 29; ++v) EXPECT_EQ(*KMILineValue(c, v), 99 + v);
  for (int k = 1; k <= 6; ++k)
    for (int v = 1; v <= 5; ++v) EXPECT_EQ(*KMIContValue(c, k, v), k * 10 + v - 1) << k << "," << v;
  EXPECT_EQ(c->f[79], 64);  // C6 value 5
  // The first line and its continuations share one flag field, so it ends up with the flag of the
  // last line read, the 0 of C6.
  EXPECT_EQ(c->f[45], 0);
  char rest[64];
  ASSERT_NE(std::fgets(rest, sizeof rest, f.get()), nullptr);
  EXPECT_STREQ(rest, "not read\n");
  DestroyKMIControl(c);
}

TEST(KMIControl, FlagZeroSkipsToSeparator) {
  // Flag 0 ends the values, but the reader still runs on past the 900 line to the asterisks. The
  // status is therefore 0 and the first continuation line keeps its defaults.
  std::string text = Line(1, 29, 0) + Line(900, 5, 1) + "*****\n";
  KMIControl *c = CreateKMIControl();
  File f = TextStream(text);
  EXPECT_EQ(LoadControl(c, f.get()), 0);
  EXPECT_EQ(*KMIContValue(c, 1, 1), 0);  // continuation not read
  EXPECT_EQ(*KMIContValue(c, 1, 4), 19940513);
  DestroyKMIControl(c);
}

TEST(KMIControl, CommasReadLikeBlanksAndMissingSeparatorIs255) {
  std::string blanks = Line(1, 29, 0);
  std::string commas = blanks;
  for (char &ch : commas)
    if (ch == ' ') ch = ',';
  KMIControl *a = CreateKMIControl();
  KMIControl *b = CreateKMIControl();
  File fa = TextStream(blanks);
  // Only this text has a separator, so the two loads differ in status, 0 against 255, while their
  // fields must be equal.
  File fb = TextStream(commas + "*\n");
  EXPECT_EQ(LoadControl(a, fa.get()), 255);
  EXPECT_EQ(LoadControl(b, fb.get()), 0);
  for (int i = 0; i < KMI_CONTROL_FIELDS; ++i) EXPECT_EQ(a->f[i], b->f[i]);
  // A null record or stream also returns 0, so the status alone does not tell a caller that
  // anything was read.
  EXPECT_EQ(LoadControl(nullptr, fa.get()), 0);
  EXPECT_EQ(LoadControl(a, nullptr), 0);
  DestroyKMIControl(a);
  DestroyKMIControl(b);
}

TEST(KMIControl, ShortContinuationKeepsRemainingFields) {
  // The 4 and 3 go to values 1 and 2, and the other values of the line keep what CreateKMIControl
  // set. The text then ends without a separator, hence the 255.
  std::string text = Line(1, 29, 1) + "4 3\n";
  KMIControl *c = CreateKMIControl();
  File f = TextStream(text);
  EXPECT_EQ(LoadControl(c, f.get()), 255);
  EXPECT_EQ(*KMIContValue(c, 1, 1), 4);
  EXPECT_EQ(*KMIContValue(c, 1, 2), 3);
  EXPECT_EQ(*KMIContValue(c, 1, 4), 19940513);
  DestroyKMIControl(c);
}

TEST(KMIControl, JMIFormMapsItsFifthLine) {
  std::string text = Line(1, 29, 1);
  // The fifth line still carries flag 1 although no sixth follows; the JMI reader goes on to the
  // asterisk and returns 0.
  for (int k = 1; k <= 5; ++k) text += Line(k * 10, 5, 1);
  text += "*\n";
  KMIControl *c = CreateKMIControl();
  File f = TextStream(text);
  EXPECT_EQ(LoadJMIControl(c, f.get()), 0);
  EXPECT_EQ(c->f[44], 1);  // JMI flag
  EXPECT_EQ(*KMIContValue(c, 4, 1), 40);
  EXPECT_EQ(*KMIContValue(c, 5, 5), 54);
  // The fifth line is 50 51 52 53 54. Its first four values overwrite one another in f[79], which
  // leaves 53, and only 54 reaches its usual place.
  EXPECT_EQ(c->f[79], 53);  // values 1-4 all went to field 80
  EXPECT_EQ(*KMIContValue(c, 5, 1), 0);
  DestroyKMIControl(c);

  KMIControl *early = CreateKMIControl();  // no continuation line at all
  File g = TextStream(Line(1, 29, 0) + "*\n");
  EXPECT_EQ(LoadJMIControl(early, g.get()), 0);
  EXPECT_EQ(early->f[44], 1);
  DestroyKMIControl(early);

  // A stream that ends on a text line, without the separator, ends inside
  // the block.
  std::string five = Line(1, 29, 1);
  for (int k = 1; k <= 5; ++k) five += Line(k * 10, 5, 1);
  for (const std::string &cut : {Line(1, 29, 0), five}) {
    KMIControl *ended = CreateKMIControl();
    File h = TextStream(cut);
    EXPECT_EQ(LoadJMIControl(ended, h.get()), 255);
    EXPECT_EQ(ended->f[44], 1);
    EXPECT_EQ(ended->f[15], 1);  // what was read stays
    DestroyKMIControl(ended);
  }
}

#include "bc.h"
#include "kmi_writer.h"
#include "model.h"
#include "result.h"

TEST(KMIBlockII, WrittenLinesReadBackAndWriteAgainUnchanged) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  m->num_nodes = 12;
  m->num_elems = 7;
  *KMILineValue(m->control, 3) = 2;
  *KMILineValue(m->control, 5) = 1;
  *KMILineValue(m->control, 26) = 9;
  *KMIContValue(m->control, 2, 1) = 4711;
  File f(std::tmpfile());
  ASSERT_EQ(SaveKMIBlockII(m, f.get()), 0);
  std::string first = ReadAll(f.get());
  EXPECT_EQ(first.substr(0, first.find('\n') + 1), "block II  Control Line \n");
  EXPECT_EQ(first.substr(first.size() - 25), "************************\n");

  // Read the control lines into a second model's record and write it again.
  Model *copy = CreateModel(nullptr, 0, 0, 0);
  // The writer takes both counts from the model and not from the record, so the copy needs the
  // same 12 and 7 to produce the same text.
  copy->num_nodes = 12;
  copy->num_elems = 7;
  std::rewind(f.get());
  EXPECT_EQ(NextLine(f.get()), "block II  Control Line \n");
  // The third and fourth numbers written are value 3 plus 1 and value 3 itself, here 3 and 2.
  // Reading therefore leaves 3 in value 3, and without the reset below the second text would have
  // 4 and 3 there.
  EXPECT_EQ(LoadControl(copy->control, f.get()), 0);
  *KMILineValue(copy->control, 3) = 2;  // value 3 is written as materials + 1
  SetModelState(copy, STATE_BLOCK2_MODE, 1);  // keep the auto-bend value as read
  File g(std::tmpfile());
  SaveKMIBlockII(copy, g.get());
  EXPECT_EQ(ReadAll(g.get()), first);
  EXPECT_EQ(*KMILineValue(copy->control, 1), 12);
  EXPECT_EQ(*KMILineValue(copy->control, 4), 2);
  EXPECT_EQ(*KMIContValue(copy->control, 1, 1), 4);
  EXPECT_EQ(*KMIContValue(copy->control, 2, 1), 4711);
  EXPECT_EQ(*KMIContValue(copy->control, 5, 5), 7);  // 3 + 4 for block II mode 0
  DestroyModel(m);
  DestroyModel(copy);
}

TEST(KMIBlockII, PartModelForm) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  // For kind 3 the writer replaces held values: value 26 goes out as -2 although 9 is set, and C3
  // value 3 as 0 although 5 is set. The vector counts from 0, so v[25] is value 26.
  m->kind = 3;
  *KMILineValue(m->control, 26) = 9;
  *KMIContValue(m->control, 3, 3) = 5;
  File f(std::tmpfile());
  SaveKMIBlockII(m, f.get());
  std::rewind(f.get());
  NextLine(f.get());
  std::vector<int> v;
  for (const std::string &t : QenTokens(NextLine(f.get()).c_str())) v.push_back(QenToInt(t.c_str()));
  ASSERT_GE(v.size(), 30u);
  EXPECT_EQ(v[25], -2);
  EXPECT_EQ(v[22], 0);  // no prescribed-strain condition
  EXPECT_EQ(v[29], 1);
  // Passes C1 and C2 to reach C3, whose first value goes out as 22 where the record's default is
  // 19.
  for (int k = 0; k < 2; ++k) NextLine(f.get());
  EXPECT_EQ(NextLine(f.get()), "22 0 0 0 1 1 \n");
  // Saving changes the record as well as the file: a new record has 0 here.
  EXPECT_EQ(*KMIContValue(m->control, 1, 5), 2);
  DestroyModel(m);
}

// Value 23 is derived when saving, not copied from its default of 4. The four rows cover each
// combination of active condition and result.
TEST(KMIBlockII, PrescribedStrainStateNeedsConditionAndResult) {
  struct Case {
    bool vellbc, result;
    int value23;
  } cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}};
  for (const Case &k : cases) {
    Model *m = CreateModel(nullptr, 0, 0, 0);
    if (k.vellbc) {
      m->vellbc = CreateVellBC();
      m->vellbc->active = 1;
    }
    if (k.result) m->result = CreateResult();
    File f(std::tmpfile());
    SaveKMIBlockII(m, f.get());
    std::rewind(f.get());
    NextLine(f.get());
    std::vector<std::string> t = QenTokens(NextLine(f.get()).c_str());
    ASSERT_GE(t.size(), 23u);
    EXPECT_EQ(QenToInt(t[22].c_str()), k.value23) << k.vellbc << k.result;
    DestroyModel(m);
  }
}

TEST(KMIBlockII, JMIFormWritesTheRecordsOwnValues) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  m->kind = 3;  // no part substitutions in this form
  m->num_nodes = 12;
  m->num_elems = 7;
  // Values 23, 26, 27 and 29 and C3 value 3 go out as set here, unlike in the KMI form. Still
  // derived are the counts, the pair 3 2 from value 3, the 22 in C3 and 3 + 4 = 7 in C5. This form
  // has five continuation lines, so C5 carries the closing flag 0.
  KMIControl *c = m->control;
  *KMILineValue(c, 3) = 2;
  *KMILineValue(c, 23) = 8;
  *KMILineValue(c, 26) = 9;
  *KMILineValue(c, 27) = 5;
  *KMILineValue(c, 29) = 6;
  *KMIContValue(c, 3, 3) = 5;
  File f(std::tmpfile());
  ASSERT_EQ(SaveJMIBlockII(m, f.get()), 0);
  EXPECT_EQ(ReadAll(f.get()),
            "block II  Control Line \n"
            "12 7 3 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 1 8 0 0 9 5 0 6 1 \n"
            "4 3 3 19940513 2 1 \n"
            "0 0 0 0 0 1 \n"
            "22 0 5 0 1 1 \n"
            "0 0 0 0 0 1 \n"
            "0 0 0 0 7 0 \n"
            "************************\n");
  EXPECT_EQ(SaveJMIBlockII(nullptr, f.get()), 1);
  DestroyModel(m);
}

TEST(KMIBlockII, EveryFieldLandsInItsPlaceAndReadsBack) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  m->num_nodes = 12;
  m->num_elems = 7;
  KMIControl *c = m->control;
  // Each field gets a number that names its place, so 34 in the text can only be C3 value 4.
  // Numbers that do not fit their place come from the writer: 104 103 is value 3 plus 1 and value
  // 3, and values 23, 27 and 29 become 0.
  for (int v = 1; v <= 29; ++v) *KMILineValue(c, v) = 100 + v;
  for (int k = 1; k <= 6; ++k)
    for (int v = 1; v <= 5; ++v) *KMIContValue(c, k, v) = 10 * k + v;
  SetModelState(m, STATE_BLOCK2_MODE, 1);  // the auto-bend value as held
  File f(std::tmpfile());
  ASSERT_EQ(SaveKMIBlockII(m, f.get()), 0);
  EXPECT_EQ(ReadAll(f.get()),
            "block II  Control Line \n"
            "12 7 104 103 105 106 107 108 109 110 111 112 113 114 115 116 117 118 119 120 121 122 0 124 125 126 "
            "0 128 0 1 \n"
            "4 3 3 14 15 1 \n"
            "21 22 23 24 25 1 \n"
            "22 32 33 34 1 1 \n"
            "41 42 43 0 0 1 \n"
            "51 52 53 54 55 1 \n"
            "61 62 63 64 0 0 \n"
            "************************\n");
  // Read back, every field as written.
  std::rewind(f.get());
  NextLine(f.get());
  KMIControl *r = CreateKMIControl();
  EXPECT_EQ(LoadControl(r, f.get()), 0);
  // The tables hold what was written, not what was set, so the third number is 104 and C1 starts
  // with 4 3 3.
  const int line1[] = {12, 7, 104, 103, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
                       116, 117, 118, 119, 120, 121, 122, 0, 124, 125, 126, 0, 128, 0};
  for (int v = 1; v <= 29; ++v) EXPECT_EQ(*KMILineValue(r, v), line1[v - 1]) << v;
  const int cont[6][5] = {{4, 3, 3, 14, 15}, {21, 22, 23, 24, 25}, {22, 32, 33, 34, 1},
                          {41, 42, 43, 0, 0}, {51, 52, 53, 54, 55}, {61, 62, 63, 64, 0}};
  for (int k = 1; k <= 6; ++k)
    for (int v = 1; v <= 5; ++v) EXPECT_EQ(*KMIContValue(r, k, v), cont[k - 1][v - 1]) << k << "," << v;
  DestroyKMIControl(r);
  DestroyModel(m);
}
