/*
 * Pins down how text is cut into lines and tokens, how tokens become numbers, and how numbers are
 * printed in fixed-width Fortran fields. Tables give the expected outcome for chosen inputs. The
 * reader of real numbers is also compared bit for bit with a reference built on strtod, over
 * picked tokens and 18000 generated ones, some of them printed by FortD so that writer and reader
 * meet. The line tests read one stream call after call, so their checks depend on their order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fortfmt.h"
#include "textio.h"

TEST(TextLayer, TokensSplitAtTheFourDelimiters) {
  using V = std::vector<std::string>;
  // Blank, comma, tab and asterisk separate, and a run of them counts as one, so there are no
  // empty tokens. The line end is not a delimiter: it stays on the last token, or stands as a
  // token of its own after a blank.
  EXPECT_EQ(QenTokens("1, 2 ,,3\t4*5\n"), (V{"1", "2", "3", "4", "5\n"}));
  EXPECT_EQ(QenTokens("  lead"), (V{"lead"}));
  EXPECT_EQ(QenTokens("a b \n"), (V{"a", "b", "\n"}));
  EXPECT_TRUE(QenTokens("").empty());
  EXPECT_TRUE(QenTokens(" ,*\t").empty());
  EXPECT_TRUE(QenTokens(nullptr).empty());
  // Reused from line to line: a shorter line leaves no tokens of the longer.
  V reused;
  QenTokensInto("1 22 333 4444", &reused);
  QenTokensInto("a,bb", &reused);
  EXPECT_EQ(reused, (V{"a", "bb"}));
  // With the third argument true the line end is dropped from the last token.
  QenTokensInto("x y z\n", &reused, true);
  EXPECT_EQ(reused, (V{"x", "y", "z"}));
  // A null line still empties the vector, so tokens of the line before cannot be taken for new
  // ones.
  QenTokensInto(nullptr, &reused);
  EXPECT_TRUE(reused.empty());
}

// A byte-order mark at the start goes; bytes that only begin like one, or
// stand later, are read as they are.
TEST(TextLayer, ByteOrderMarkIsPassedOver) {
  const struct {
    std::string text;
    bool mark;
    std::string rest;
  } cases[] = {{"\xEF\xBB\xBFGRID", true, "GRID"}, {"\xEF\xBB\xBF", true, ""},
               {"GRID\xEF\xBB\xBF", false, "GRID\xEF\xBB\xBF"}, {"\xEF\xBBGRID", false, "\xEF\xBBGRID"},
               {"\xEFGRID", false, "\xEFGRID"}, {"\xEF\xBB", false, "\xEF\xBB"}};
  for (const auto &c : cases) {
    std::string text = c.text;
    // fmemopen takes a pointer to non-const memory, hence the copy of the text. The size is
    // passed, so the stream ends after the last byte of the string.
    std::FILE *f = fmemopen(&text[0], text.size(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(QenSkipByteOrderMark(f), c.mark) << c.text;
    // What is left in the stream shows whether bytes read while looking for the mark were given
    // back. The text of just two mark bytes is the hard case, as the stream ends in the middle of
    // the comparison.
    std::string rest;
    for (int ch; (ch = std::getc(f)) != EOF;) rest.push_back(static_cast<char>(ch));
    EXPECT_EQ(rest, c.rest) << c.text;
    std::fclose(f);
  }
}

TEST(TextLayer, IntegerConversion) {
  // Reading stops at the first character that does not belong to the integer, so "12.9" gives 12
  // and text without a number gives 0. Values out of range stop at the limits of int. The lowest
  // one is written as -2147483647 - 1 because 2147483648 does not fit an int.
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
  // A sign directly after a digit or a point starts an exponent: "0.100-119" is 0.1 * 10^-119 =
  // 1e-120 and "3.-2" is 0.03, while the sign of "-5" is just a sign. "0x10" is accepted as 0,
  // since reading ends at the x.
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
      // Twenty significant digits, 2^64 + 5: past what 64 bits of digits hold,
      // the nearest double is 2^64.
      {"18446744073709551621", true, 18446744073709551616.0}, {"1844674407370955162.1e1", true, 18446744073709551616.0},
  };
  for (const Case &c : cases) {
    // Starts at a value that no case expects, so a failed conversion must really write 0.
    double v = -1.0;
    EXPECT_EQ(QenParseReal(c.text, &v), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    EXPECT_DOUBLE_EQ(QenToReal(c.text), c.value) << c.text;
  }
  // A value too large for float fails and gives 0, even where a double could hold it. One too
  // small, such as 1e-50, is accepted and becomes 0.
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

namespace {

// The former conversion, built on strtod alone, as the reference.
bool StrtodParseReal(const char *text, double *out) {
  // Set before any check, so each failing return leaves 0 behind.
  if (out) *out = 0.0;
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  // Gathers digits, signs, points and exponent letters and stops at anything else. Therefore "inf"
  // and "nan" leave nothing to convert, and "0x10" leaves "0".
  std::string num;
  for (const char *p = text; *p; ++p) {
    char c = *p;
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.') {
      num += c;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      // strtod does not know the Fortran letter D, so all four exponent letters become e.
      num += 'e';
    } else {
      break;
    }
  }
  if (num.empty()) return false;
  if (num.find('e') == std::string::npos) {
    // Puts in the missing exponent letter, turning "0.100-119" into "0.100e-119". The search
    // starts at 1 to pass over a leading sign, and in "+-5" no digit or point stands before the
    // second sign, so nothing is inserted and strtod refuses it.
    for (std::size_t i = 1; i < num.size(); ++i) {
      const char before = num[i - 1];
      if ((num[i] == '+' || num[i] == '-') && (std::isdigit(static_cast<unsigned char>(before)) || before == '.')) {
        num.insert(i, 1, 'e');
        break;
      }
    }
  }
  char *end = nullptr;
  double v = std::strtod(num.c_str(), &end);
  // Overflow gives infinity and counts as failure. Underflow gives zero or a tiny value and counts
  // as success. Characters left over after a number, as in "1.5.5", do no harm.
  if (end == num.c_str() || !std::isfinite(v)) return false;
  if (out) *out = v;
  return true;
}

// The longest texts asked for here are %.6f values near 1e30, about 40 characters, so 128 bytes
// hold them.
std::string Printed(const char *format, double v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

// Every token the readers meet converts as strtod converted it: the same
// result and the same bits, signed zeros included.
TEST(TextLayer, RealConversionAsStrtod) {
  std::vector<std::string> tokens = {
      "", " ", "+", "-", ".", "+.", "-.", "+.5", "-.5", "+-5", "-+5", "++5", "--5", "1.", "1.e5", "1.E+05", ".e5",
      "e5", "D5", "1e", "1e+", "1e-", "1d", "5D", "5d-", "1.5abc", "1.5.5", "1-", "1+", ".-5", "-.-5", "+1-2",
      "0.100-119", "-0.250+101", "3.-2", "-5", "+0", "-0", "-0.0e0", "-0.000D+00", "0x1p3", "0x10", "inf", "-inf",
      "nan", "1e400", "-1e400", "1e-400", "-1e-400", "4.9e-324", "2.4e-324", "2.5e-324", "-2.5e-324",
      "2.2250738585072011e-308", "1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315808e308",
      "1.7976931348623159e308", "1e0000000000000000005", "1e-99999999999", "0e99999", "00001", "\t-3",
      "  +7.25d0", "0.500+309", "0.100-323", "0.5-323", "123\n", "-7.5\r\n", "12,5", "1 2",
      "1" + std::string(70, '0'), "0." + std::string(80, '3'), "-" + std::string(63, '9') + "e-10",
      "+" + std::string(62, '1'), std::string(64, '7'), "9007199254740993", "9007199254740993.0000000001",
      "0.1000000000000000055511151231257827021181583404541015625", "2.47032822920623272e-324",
      // The edges of the short exact form: 2^53 and beyond, 10^22 and beyond.
      "9007199254740992", "9007199254740992e-22", "9007199254740993e0", "1e22", "1e23", "-1e-22", "1e-23",
      "1234567890123456789", "12345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001",
      "000000000000000000000000001.5", "1.5e00000000000000000001", "1e1001", "0e1001", "-0e-5", "1.2.3e4",
      "1e5e3", "1e5.3", "1e-5-3", "1e+-5", "7.e-0"};
  // A fixed seed repeats the same random bits on each run, so a token that fails can be met again.
  std::mt19937_64 rng(1994);
  std::uniform_real_distribution<double> decade(-30.0, 30.0);
  for (int k = 0; k < 3000; ++k) {
    std::uint64_t bits = rng();
    double any;
    // Random bits taken as a double also reach subnormal numbers, infinities and NaN, which the
    // power of ten below cannot give.
    std::memcpy(&any, &bits, sizeof any);
    const double v = (k % 2 ? -1 : 1) * std::pow(10.0, decade(rng));
    tokens.push_back(Printed("%.17g", any));
    tokens.push_back(Printed("%.17g", v));
    tokens.push_back(Printed("%.6f", v));
    tokens.push_back(Printed("%+.9E", v));
    std::string d = FortD(16, 9, v);
    // FortD fills its field with blanks on the left. They are cut off so that the token looks like
    // one from QenTokens.
    tokens.push_back(d.substr(d.find_first_not_of(' ')));
    std::string e = Printed("%.4e", v);
    e[e.find('e')] = k % 3 ? 'D' : 'd';
    // Every fifth token gets letters behind the number, which must end the conversion without
    // making it fail.
    tokens.push_back(e + (k % 5 ? "" : "xyz"));
  }
  for (const std::string &t : tokens) {
    // The two start values differ, so an output that either function leaves unwritten shows up as
    // a mismatch.
    double want = -1.0, got = -2.0;
    const bool want_ok = StrtodParseReal(t.c_str(), &want);
    const bool got_ok = QenParseReal(t.c_str(), &got);
    EXPECT_EQ(got_ok, want_ok) << "'" << t << "'";
    // Compares bytes because == holds 0.0 and -0.0 for equal.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "'" << t << "': " << got << " vs " << want;
  }
  EXPECT_TRUE(QenParseReal("2.5", nullptr));
  EXPECT_FALSE(QenParseReal("x", nullptr));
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
  // The buffer takes 1023 characters and the closing zero. Of the 1500 x, 477 remain for the next
  // call, and with the line end that makes 478.
  EXPECT_EQ(std::string(buf).size(), 1023u);  // bounded: the rest comes next
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_TEXT);
  EXPECT_EQ(std::string(buf).size(), 478u);
  // A last line without a line end still counts as text; the end of the file is reported by the
  // call after it.
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_TEXT);
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(QenReadLine(f, buf), QEN_LINE_EOF);
  EXPECT_STREQ(buf, "");
  std::fclose(f);

  // The comparison ignores case and looks at the beginning alone. "Block XXVII" therefore also
  // matches "BLOCK XXVI", so code that tells such titles apart has to ask for the longer one
  // first.
  EXPECT_TRUE(QenHasTitlePrefix("block V  Material Properties\n", "BLOCK V"));
  EXPECT_TRUE(QenHasTitlePrefix("Block XXVII curves", "BLOCK XXVI"));
  EXPECT_FALSE(QenHasTitlePrefix("blok V", "BLOCK V"));
  EXPECT_FALSE(QenHasTitlePrefix("BLOCK", "BLOCK V"));
}

TEST(TextLayer, SkipToSeparator) {
  std::FILE *f = std::tmpfile();
  std::fputs("a\nb\n*sep\nafter\n", f);
  std::rewind(f);
  // One asterisk at the start of a line is enough for a separator. The separator itself is
  // consumed, so the next read gives the line behind it.
  EXPECT_EQ(QenSkipToSeparator(f), QEN_LINE_SEPARATOR);
  char buf[QEN_LINE_SIZE];
  QenReadLine(f, buf);
  EXPECT_STREQ(buf, "after\n");
  EXPECT_EQ(QenSkipToSeparator(f), QEN_LINE_EOF);
  std::fclose(f);
}

TEST(FortranFields, FixedWidthForms) {
  // A number too wide for its field becomes asterisks, but F first gives up the zero before the
  // point: 0.5 in width 3 is ".50". D keeps its mantissa below 1, so 0.9999 rounds up to
  // 0.100D+01, and an exponent of three digits takes the place of the letter. A negative value
  // that rounds to zero in an F field loses its sign.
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
