#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kmi_control.h"

namespace {

std::FILE *TextStream(const std::string &text) {
  std::FILE *f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  return f;
}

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
  int nonzero = 0;
  for (int v : c->f) nonzero += v != 0;
  EXPECT_EQ(nonzero, 10);
  EXPECT_EQ(DestroyKMIControl(c), 0);
  EXPECT_EQ(DestroyKMIControl(nullptr), 1);
}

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
  text += "************ next block\nnot read\n";
  KMIControl *c = CreateKMIControl();
  std::FILE *f = TextStream(text);
  EXPECT_EQ(LoadControl(c, f), 0);
  for (int v = 1; v <= 29; ++v) EXPECT_EQ(*KMILineValue(c, v), 99 + v);
  for (int k = 1; k <= 6; ++k)
    for (int v = 1; v <= 5; ++v) EXPECT_EQ(*KMIContValue(c, k, v), k * 10 + v - 1) << k << "," << v;
  EXPECT_EQ(c->f[79], 64);  // C6 value 5
  EXPECT_EQ(c->f[45], 0);
  char rest[64];
  ASSERT_NE(std::fgets(rest, sizeof rest, f), nullptr);
  EXPECT_STREQ(rest, "not read\n");
  std::fclose(f);
  DestroyKMIControl(c);
}

TEST(KMIControl, FlagZeroSkipsToSeparator) {
  std::string text = Line(1, 29, 0) + Line(900, 5, 1) + "*****\n";
  KMIControl *c = CreateKMIControl();
  std::FILE *f = TextStream(text);
  EXPECT_EQ(LoadControl(c, f), 0);
  EXPECT_EQ(*KMIContValue(c, 1, 1), 0);  // continuation not read
  EXPECT_EQ(*KMIContValue(c, 1, 4), 19940513);
  std::fclose(f);
  DestroyKMIControl(c);
}

TEST(KMIControl, CommasReadLikeBlanksAndMissingSeparatorIs255) {
  std::string blanks = Line(1, 29, 0);
  std::string commas = blanks;
  for (char &ch : commas)
    if (ch == ' ') ch = ',';
  KMIControl *a = CreateKMIControl();
  KMIControl *b = CreateKMIControl();
  std::FILE *fa = TextStream(blanks);
  std::FILE *fb = TextStream(commas + "*\n");
  EXPECT_EQ(LoadControl(a, fa), 255);
  EXPECT_EQ(LoadControl(b, fb), 0);
  for (int i = 0; i < KMI_CONTROL_FIELDS; ++i) EXPECT_EQ(a->f[i], b->f[i]);
  EXPECT_EQ(LoadControl(nullptr, fa), 0);
  EXPECT_EQ(LoadControl(a, nullptr), 0);
  std::fclose(fa);
  std::fclose(fb);
  DestroyKMIControl(a);
  DestroyKMIControl(b);
}

TEST(KMIControl, ShortContinuationKeepsRemainingFields) {
  std::string text = Line(1, 29, 1) + "4 3\n";
  KMIControl *c = CreateKMIControl();
  std::FILE *f = TextStream(text);
  EXPECT_EQ(LoadControl(c, f), 255);
  EXPECT_EQ(*KMIContValue(c, 1, 1), 4);
  EXPECT_EQ(*KMIContValue(c, 1, 2), 3);
  EXPECT_EQ(*KMIContValue(c, 1, 4), 19940513);
  std::fclose(f);
  DestroyKMIControl(c);
}

TEST(KMIControl, JMIFormMapsItsFifthLine) {
  std::string text = Line(1, 29, 1);
  for (int k = 1; k <= 5; ++k) text += Line(k * 10, 5, 1);
  text += "*\n";
  KMIControl *c = CreateKMIControl();
  std::FILE *f = TextStream(text);
  EXPECT_EQ(LoadJMIControl(c, f), 0);
  EXPECT_EQ(c->f[44], 1);  // JMI flag
  EXPECT_EQ(*KMIContValue(c, 4, 1), 40);
  EXPECT_EQ(*KMIContValue(c, 5, 5), 54);
  EXPECT_EQ(c->f[79], 53);  // values 1-4 all went to field 80
  EXPECT_EQ(*KMIContValue(c, 5, 1), 0);
  std::fclose(f);
  DestroyKMIControl(c);
}
