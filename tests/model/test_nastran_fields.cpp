// Card splitting and coordinate conversion of the NASTRAN reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nastran.h"

namespace {

// These tests feed texts to the reader's functions and compare what comes back, what is counted
// and which messages are stored. The splitting tests put their text in a temporary file behind a
// fresh reader state, and each call for a card goes on where the previous one stopped, so the
// order of calls is part of what is tested. The number tests call the converters directly and need
// no stream. State is shared only within a test, where line number, current line, messages and
// counters carry over from one call to the next.
struct StateOnText {
  NastranState *state = CreateNastranState();
  std::FILE *stream = std::tmpfile();
  explicit StateOnText(const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    // Moves back to the start between writing and reading. Without it the first read would begin
    // behind the text, and C allows no switch from output to input on one stream without a
    // repositioning or a flush.
    std::rewind(stream);
    state->stream = stream;
  }
  ~StateOnText() {
    // The fixture opened the stream, so it closes it. The state still points to it at this time,
    // so destroying the state must not touch the stream again.
    std::fclose(stream);
    DestroyNastranState(state);
  }
  // Reads one card and copies its n fields out of the local array, so the result outlives the
  // call. A count of 0 gives an empty vector, which stands for a comment, a continuation without a
  // card, or the end of the file.
  std::vector<std::string> Card() {
    NasField fields[NAS_MAX_FIELDS];
    int n = Getline(state, fields, NAS_MAX_FIELDS);
    return std::vector<std::string>(fields, fields + n);
  }
};

struct NumberCase {
  const char *text;
  float value;
  // When false, value is 0, the number returned for a rejected text.
  bool accepted;
};

// For example, "-2.5+1" reads as -2.5 times 10 to the power 1, so -25. Texts that C's strtod would
// take, such as "nan", "-inf" and "0x1p3", must be rejected here. So must "-1E+39": a double holds
// it, but it lies beyond the largest float, about 3.4e38.
TEST(CheckNastranNumber, ConvertsOrRejectsFieldTexts) {
  // NASTRAN's implied exponent (a sign alone, after the point too: 15.-4)
  // and the double-precision letter D read as E; a field of one character
  // before the line end is that character's number, one of the line end
  // alone blank. What holds anything else is no number.
  const NumberCase cases[] = {
      {"1.5-3", 0.0015f, true},     {"1.5E-3", 0.0015f, true},   {"1.5e-3", 0.0015f, true},
      {"1.-3", 0.001f, true},       {"-2.5+1", -25.0f, true},    {"        ", 0.0f, true},
      {"3.0\n", 3.0f, true},        {"12\n", 12.0f, true},       {"7.25    ", 7.25f, true},
      {"1.0\r", 1.0f, true},        {"", 0.0f, true},            {"3\n", 3.0f, true},
      {"\n", 0.0f, true},           {"3.0D0", 3.0f, true},       {"1.0D-3", 0.001f, true},
      {"1.0d+2", 100.0f, true},     {" -.5D1 ", -5.0f, true},    {"15.-4", 0.0015f, true},
      {"+7.", 7.0f, true},          {"\t2.5\t", 2.5f, true},     {"1.0x", 0.0f, false},
      {"abc", 0.0f, false},         {"1.0,2", 0.0f, false},      {"1e999", 0.0f, false},
      {"-1E+39", 0.0f, false},      {"1.0D+39", 0.0f, false},    {"nan", 0.0f, false},
      {"-inf", 0.0f, false},        {"-", 0.0f, false},          {".", 0.0f, false},
      {"1.0E", 0.0f, false},        {"1.0D", 0.0f, false},       {"1.0 2.0", 0.0f, false},
      {"1.2.3", 0.0f, false},       {"+-1", 0.0f, false},        {"1e5e3", 0.0f, false},
      {"0x1p3", 0.0f, false},       {"D5", 0.0f, false},
  };
  for (const NumberCase &c : cases) {
    // A new state for each text lets both counters start from 0, so the checks below see this one
    // conversion only.
    NastranState *state = CreateNastranState();
    float v = CheckNastranNumber(c.text, 1, state);
    EXPECT_FLOAT_EQ(v, c.value) << '"' << c.text << '"';
    EXPECT_EQ(state->nan_count, c.accepted ? 0 : 1) << '"' << c.text << '"';
    // A rejection stores two messages, the quoted line and the conversion error. A blank field
    // stores none, as it counts as an accepted 0.
    EXPECT_EQ(state->num_messages, c.accepted ? 0 : 2) << '"' << c.text << '"';
    DestroyNastranState(state);
  }
}

TEST(CheckNastranNumber, RejectionQuotesLineAndField) {
  NastranState *state = CreateNastranState();
  // The first part has 43 characters with its line end, so the whole is 143 long and must be cut.
  // The line end falls inside the 95 characters kept, and removing it leaves the 94 expected
  // below.
  std::string line = "GRID    1               1.0     2.0     3x\n" + std::string(100, 'x');
  std::snprintf(state->line, sizeof state->line, "%s", line.c_str());
  state->line_number = 7;
  // Axis 4 is reported as Z too, just like axis 3.
  const char axes[] = {'X', 'Y', 'Z', 'Z'};
  // Four rejections with two messages each give the 8 asserted next. The assertion is fatal
  // because the loop below indexes the messages up to 7.
  for (int axis = 1; axis <= 4; ++axis) CheckNastranNumber("3x\n", axis, state);
  ASSERT_EQ(state->num_messages, 8);
  // The line is cut at 95 characters, its line end removed.
  std::string quoted = state->messages[0];
  EXPECT_EQ(quoted.size(), 94u);
  EXPECT_EQ(quoted.find('\n'), std::string::npos);
  EXPECT_EQ(quoted.substr(0, 10), "GRID    1 ");
  for (int axis = 1; axis <= 4; ++axis) {
    // Conversion errors sit at the odd slots, 1 for axis 1 up to 7 for axis 4, each after its
    // quoted line. The field was passed as "3x" with a line end, which the message leaves out.
    std::string expected = std::string("Error converting ") + axes[axis - 1] + " coordinate 3x on line 7 ";
    EXPECT_EQ(state->messages[2 * axis - 1], expected);
  }
  EXPECT_EQ(state->nan_count, 4);
  DestroyNastranState(state);
}

TEST(NastranMessages, SlotsAreBoundedAndCountersGoOn) {
  NastranState *state = CreateNastranState();
  // A hundred rejections ask for 200 messages, more than there are slots. The message count stops
  // at the limit while nan_count still counts each rejection.
  for (int i = 0; i < 100; ++i) CheckNastranNumber("zz", 2, state);
  EXPECT_EQ(state->num_messages, NAS_MAX_MESSAGES);
  EXPECT_EQ(state->nan_count, 100);
  NasAddMessage(state, "dropped");
  EXPECT_EQ(state->num_messages, NAS_MAX_MESSAGES);
  DestroyNastranState(state);

  state = CreateNastranState();
  // A text longer than a slot is cut so that its terminating zero still fits.
  NasAddMessage(state, "%s", std::string(300, 'm').c_str());
  EXPECT_EQ(std::strlen(state->messages[0]), NAS_MESSAGE_SIZE - 1u);
  DestroyNastranState(state);
}

// The return code tells how the field was read: 0 for a whole number, 1 for no number, 2 for one
// out of int range, 3 for a number followed by other text. The value is set in each case: 0
// without a number, the nearest int limit when out of range, and the leading 12 for "12.5".
TEST(NasFieldToInt, PrefixConversionWithRange) {
  struct Case {
    const char *text;
    int value;
    int rc;
  } cases[] = {{"12      ", 12, 0},       {"  -7\n", -7, 0},          {"12.5", 12, 3},
               {"        ", 0, 1},        {"abc", 0, 1},              {"2147483647", 2147483647, 0},
               {"2147483648", 2147483647, 2}, {"-99999999999", -2147483647 - 1, 2}};
  for (const Case &c : cases) {
    // Starts at a value no case expects, so the 0 for a blank field shows that the function wrote
    // it.
    int v = -1;
    EXPECT_EQ(NasFieldToInt(c.text, &v), c.rc) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

struct CardCase {
  const char *name;
  std::string text;
  // Expected fields with their blanks and line ends; empty when the text gives no card.
  std::vector<std::string> fields;
};

// Continuation lines keep fixed positions. In free field each line starts at a multiple of ten:
// after nine fields, index 9 is filled with an empty one, the second line starts at 10 and the
// third at 20. In large field the second line starts at index 5, so a first line with four fields
// gets an empty one at index 4.
TEST(Getline, SplitsTheThreeFormats) {
  const CardCase cases[] = {
      {"small field, last field holds the line end",
       "GRID    1               1.0     2.0     3.0\n",
       {"GRID    ", "1       ", "        ", "1.0     ", "2.0     ", "3.0\n"}},
      {"small field line end starts a field", "GRID    1       \n", {"GRID    ", "1       ", "\n"}},
      {"free field keeps blanks, drops newlines", "GRID,7,,1.0, 2.0 ,3.0\n",
       {"GRID", "7", "", "1.0", " 2.0 ", "3.0"}},
      {"free field trailing comma", "GRID,7,,1.0,\n", {"GRID", "7", "", "1.0"}},
      {"large field reads its second line",
       "GRID*   7                               1.0             2.0             *A\n*A      3.0\n",
       {"GRID*   ", "7               ", "                ", "1.0             ", "2.0             ",
        "3.0\n"}},
      {"large field short first line keeps fixed positions",
       "CQUAD4* 9               1               11\n*       13              14\n",
       {"CQUAD4* ", "9               ", "1               ", "11\n", "", "13              ", "14\n"}},
      {"large field comment continuation", "GRID*   7               0\n$ note\n",
       {"GRID*   ", "7               ", "0\n"}},
      {"comment", "$ GRID    1\n", {}},
      {"slash comment", "/GRID    1\n", {}},
      {"blank field 10 does not continue",
       "CQUAD8  1       1       1       2       3       4       5       6               \nGRID\n",
       {"CQUAD8  ", "1       ", "1       ", "1       ", "2       ", "3       ", "4       ", "5       ",
        "6       ", "        "}},
      {"letter before digit does not continue",
       "CQUAD8  1       1       1       2       3       4       5       6       A1      \nGRID\n",
       {"CQUAD8  ", "1       ", "1       ", "1       ", "2       ", "3       ", "4       ", "5       ",
        "6       ", "A1      "}},
      {"digit continues",
       "CQUAD8  1       1       1       2       3       4       5       6        1\n+1      7       8\n",
       {"CQUAD8  ", "1       ", "1       ", "1       ", "2       ", "3       ", "4       ", "5       ",
        "6       ", " 1\n", "+1      ", "7       ", "8\n"}},
      {"blank first field continues a card with a blank field 10",
       "CQUAD8  1       1       1       2       3       4       5       6       \n        7       8\nGRID,9\n",
       {"CQUAD8  ", "1       ", "1       ", "1       ", "2       ", "3       ", "4       ", "5       ",
        "6       ", "\n", "        ", "7       ", "8\n"}},
      {"free-field continuation after fewer than ten fields", "CQUAD8,1,1,1,2,3,4,5,6\n,7,8\n+,9\n",
       {"CQUAD8", "1", "1", "1", "2", "3", "4", "5", "6", "", "", "7", "8", "", "", "", "", "", "", "", "+",
        "9"}},
      {"large field third line",
       "CQUAD8* 1               1               1               2               *A\n"
       "*A      3               4               5               6               *B\n"
       "*B      7               8\nCQUAD4  2\n",
       {"CQUAD8* ", "1               ", "1               ", "1               ", "2               ",
        "3               ", "4               ", "5               ", "6               ", "", "*B      ",
        "7               ", "8\n"}},
      {"large field stops at a card line",
       "CQUAD4* 1               1               1               2\n*       3               4\n"
       "CQUAD4* 2               1               1               2\n",
       {"CQUAD4* ", "1               ", "1               ", "1               ", "2\n", "3               ",
        "4\n"}},
      {"a continuation line starts no card", "*       3               4\nGRID,9\n", {}},
      {"a blank first field starts no card", "        7       8\nGRID,9\n", {}},
      {"carriage return and trailing comma add no field", "GRID,1,,0,0,5,\r\n", {"GRID", "1", "", "0", "0", "5"}},
      {"small field with carriage return", "GRID    1       \r\n", {"GRID    ", "1       ", "\n"}},
      {"continuation at end of file",
       "CTRIA3  1       1       1       2       3       4       5       6       +C",
       {"CTRIA3  ", "1       ", "1       ", "1       ", "2       ", "3       ", "4       ", "5       ",
        "6       ", "+C"}},
  };
  for (const CardCase &c : cases) {
    StateOnText t(c.text);
    // Only the first card is compared. A GRID line behind it in the text shows that the card stops
    // in time, since its fields must not turn up here.
    EXPECT_EQ(t.Card(), c.fields) << c.name;
  }
}

TEST(Getline, CountsLinesAndKeepsCurrentLine) {
  StateOnText t("GRID*   7                               1.0             2.0\n*       3.0\nGRID,8\n");
  t.Card();
  // Physical lines are counted, not cards: this card took two, and the current line holds both of
  // them joined.
  EXPECT_EQ(t.state->line_number, 2);
  EXPECT_STREQ(t.state->line,
               "GRID*   7                               1.0             2.0\n*       3.0\n");
  EXPECT_EQ(t.Card(), (std::vector<std::string>{"GRID", "8"}));
  EXPECT_EQ(t.state->line_number, 3);
  EXPECT_EQ(t.Card(), std::vector<std::string>{});
  // A comment gives an empty card as well, so only the stream's end-of-file flag tells the two
  // apart.
  EXPECT_TRUE(std::feof(t.stream));
}

TEST(Getline, BoundsFieldsLinesAndContinuations) {
  // A free field is kept whole, up to the line's length.
  const std::string digits(450, '1');
  // The line has 480 characters, just within the 499 kept, so the long field is not cut.
  StateOnText longfield("GRID," + digits + ",,1.2345678901234567e-05\n");
  std::vector<std::string> f = longfield.Card();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[1], digits);
  EXPECT_EQ(f[3], "1.2345678901234567e-05");

  // A line of 1200 characters is one line of 499; its rest is dropped with a
  // message and never becomes a card.
  StateOnText longline("$" + std::string(600, 'x') + "GRID,5\nGRID,6\n");
  // GRID,5 begins at character 602, behind the part that is kept. It could only show up if the
  // dropped rest were read as a line of its own.
  EXPECT_EQ(longline.Card(), std::vector<std::string>{});
  EXPECT_EQ(std::strlen(longline.state->line), NAS_LINE_SIZE - 1u);
  ASSERT_EQ(longline.state->num_messages, 1);
  EXPECT_STREQ(longline.state->messages[0], "Line 1 is longer than 499 characters; the rest is dropped.");
  EXPECT_EQ(longline.Card(), (std::vector<std::string>{"GRID", "6"}));
  EXPECT_EQ(longline.state->line_number, 2);

  // 200 fields on one line and 60 continuation lines: 50 fields, and every
  // continuation line is consumed by the card.
  std::string many = "CQUAD4";
  // Each field is a plus sign, so the tenth one asks for a continuation too.
  for (int i = 0; i < 200; ++i) many += ",+";
  many += "\n";
  for (int i = 0; i < 60; ++i) many += "+       1       2       3       4       5       6       7       8       +\n";
  many += "+       1\nGRID,9\n";
  StateOnText lots(many);
  EXPECT_EQ(lots.Card().size(), static_cast<std::size_t>(NAS_MAX_FIELDS));
  // Had the reader stopped at the field limit without consuming the remaining lines, this call
  // would meet one of them instead of GRID,9.
  EXPECT_EQ(lots.Card(), (std::vector<std::string>{"GRID", "9"}));
}

}  // namespace
