#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fortfmt.h"
#include "textio.h"

TEST(TextLayer, TokensSplitAtTheFourDelimiters) {
  using V = std::vector<std::string>;
  EXPECT_EQ(QenTokens("1, 2 ,,3\t4*5\n"), (V{"1", "2", "3", "4", "5\n"}));
  EXPECT_EQ(QenTokens("  lead"), (V{"lead"}));
  EXPECT_EQ(QenTokens("a b \n"), (V{"a", "b", "\n"}));
  EXPECT_TRUE(QenTokens("").empty());
  EXPECT_TRUE(QenTokens(" ,*\t").empty());
  EXPECT_TRUE(QenTokens(nullptr).empty());
}

TEST(TextLayer, IntegerConversion) {
  struct Case {
    const char *text;
    int value;
  } cases[] = {
      {"42", 42},          {"  -17abc", -17}, {"+5", 5},
      {"x12", 0},          {"", 0},           {"12.9", 12},
      {"99999999999", 2147483647},            {"-99999999999", -2147483647 - 1},
      {"7\n", 7},
  };
  for (const Case &c : cases) EXPECT_EQ(QenToInt(c.text), c.value) << c.text;
  EXPECT_EQ(QenToInt(nullptr), 0);
}

TEST(TextLayer, RealConversion) {
  struct Case {
    const char *text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},        {"1.5E3", true, 1500.0}, {"2.5d-1", true, 0.25}, {"-3D2", true, -300.0},
      {" 4e1\n", true, 40.0},    {"inf", false, 0.0},     {"nan", false, 0.0},    {"1e999", false, 0.0},
      {"abc", false, 0.0},       {"", false, 0.0},        {"0x10", true, 0.0},    {".5", true, 0.5},
      // The letterless exponent of a three-digit D field.
      {"0.100-119", true, 1e-120}, {"-0.250+101", true, -2.5e100}, {"3.-2", true, 0.03}, {"-5", true, -5.0},
  };
  for (const Case &c : cases) {
    double v = -1.0;
    EXPECT_EQ(QenParseReal(c.text, &v), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    EXPECT_DOUBLE_EQ(QenToReal(c.text), c.value) << c.text;
  }
  struct FloatCase {
    const char *text;
    bool ok;
    float value;
  } floats[] = {{"1e38", true, 1e38f}, {"-3.4e38", true, -3.4e38f}, {"1e39", false, 0.0f}, {"-1D40", false, 0.0f},
                {"1e-50", true, 0.0f}};
  for (const FloatCase &c : floats) {
    float v = -1.0f;
    EXPECT_EQ(QenParseFloat(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(QenToFloat(c.text), c.value) << c.text;
  }
  // Every digit counts, however long the number.
  EXPECT_DOUBLE_EQ(QenToReal(("1" + std::string(99, '0') + "\n").c_str()), 1e99);
}

TEST(TextLayer, LinesSeparatorsAndTitles) {
  std::FILE *f = std::tmpfile();
  std::string longline(1500, 'x');
  std::fputs(("first\n*** sep\n" + longline + "\nlast").c_str(), f);
  std::rewind(f);
  char buf[QEN_LINE_SIZE];
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_TEXT);
  EXPECT_STREQ(buf, "first\n");
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_SEPARATOR);
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_TEXT);
  EXPECT_EQ(std::string(buf).size(), 1023u);  // bounded: the rest comes next
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_TEXT);
  EXPECT_EQ(std::string(buf).size(), 478u);
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_TEXT);
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_EOF);
  EXPECT_STREQ(buf, "");
  std::fclose(f);

  EXPECT_TRUE(QenHasTitlePrefix("block V  Material Properties\n", "BLOCK V"));
  EXPECT_TRUE(QenHasTitlePrefix("Block XXVII curves", "BLOCK XXVI"));
  EXPECT_FALSE(QenHasTitlePrefix("blok V", "BLOCK V"));
  EXPECT_FALSE(QenHasTitlePrefix("BLOCK", "BLOCK V"));
}

TEST(TextLayer, SkipToSeparator) {
  std::FILE *f = std::tmpfile();
  std::fputs("a\nb\n*sep\nafter\n", f);
  std::rewind(f);
  EXPECT_EQ(QenSkipToSeparator(f), QEN_LINE_SEPARATOR);
  char buf[QEN_LINE_SIZE];
  QenReadLine(f, buf);
  EXPECT_STREQ(buf, "after\n");
  EXPECT_EQ(QenSkipToSeparator(f), QEN_LINE_EOF);
  std::fclose(f);
}

TEST(FortranFields, FixedWidthForms) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {FortI8(123), "     123"},
      {FortI8(-42), "     -42"},
      {FortI(3, 12345), "***"},
      {FortF15_6(1.5), "       1.500000"},
      {FortF15_6(-0.0000001), "       0.000000"},
      {FortF15_4(-12.34567), "       -12.3457"},
      {FortF(4, 2, 0.5), "0.50"},
      {FortF(3, 2, 0.5), ".50"},
      {FortF(4, 2, 123.0), "****"},
      {FortD11_3(1234.5), "  0.123D+04"},
      {FortD11_3(-0.00098765), " -0.988D-03"},
      {FortD11_3(0.0), "  0.000D+00"},
      {FortD11_3(0.9999), "  0.100D+01"},
      {FortD11_3(1e-120), "  0.100-119"},
      {FortD11_3(1.7976931348623157e308), "  0.180+309"},
      {FortD11_3(-1e308), " -0.100+309"},
      {FortD11_3(4.9e-324), "  0.494-323"},
      {FortF(5, 0, 3.0), "   3."},
      {FortF(5, 0, -2.6), "  -3."},
      {FortD(10, 0, 3.0), "    0.D+01"},
      {FortD(11, 80, 1.0), "***********"},
      {FortF(8, -1, 1.0), "********"},
      {Fort3F20_3(1.0, 0.0, -2.5), "               1.000               0.000              -2.500"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}
