// The configuration file: where each of the twenty numbers goes, the texts,
// and the files that end early or are written differently.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "PmxRecord.h"
#include "fixtures.h"
#include "pfgen_run.h"

namespace {

struct Config {
  int rc = -1;
  DesignParameters dp{};
  RunMaterial material{};
  std::string first, second, work_dir;
  int line1 = -1;
  std::string problem;
};

Config ReadText(const std::string &text) {
  TempDir t;
  Config c;
  c.rc = ReadConfigParameters(t.Write("config.txt", text), &c.dp, &c.material, &c.first, &c.second, &c.work_dir,
                              &c.line1, &c.problem);
  return c;
}

const char kTexts[] = "3\nfirst text\nsecond text\nwork/\n";
const char kNumbers[] = "1 2 3 4 5\n6 7 8 9 10\n11.7 12 13 14 15\n16 17 18 19.9 20.9\n";

// Word by word through the raw block, so the layout is checked too.
struct Word {
  bool integer;
  double value;
};
const Word kExpected[22] = {
    {false, 8},  {false, 10}, {false, 18}, {false, 9},  {false, 6},  {false, 7},  {false, 0},  {false, 0},
    {false, 0},  {false, 0},  {false, 0},  {false, 0},  {false, 0},  {true, 11},  {false, 12}, {false, 13},
    {false, 14}, {false, 15}, {true, 19},  {true, 20},  {false, 16}, {false, 17}};

void ExpectMapping(const Config &c, const std::string &what) {
  ASSERT_EQ(c.rc, 0) << what;
  const float material[5] = {c.material.thickness, c.material.n, c.material.r, c.material.K, c.material.yield};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(material[i], static_cast<float>(i + 1)) << what << " material " << i;
  unsigned char raw[sizeof(DesignParameters)];
  std::memcpy(raw, &c.dp, sizeof raw);
  for (int w = 0; w < 22; ++w) {
    if (kExpected[w].integer) {
      std::int32_t v;
      std::memcpy(&v, raw + 4 * w, 4);
      EXPECT_EQ(v, static_cast<std::int32_t>(kExpected[w].value)) << what << " word " << w;
    } else {
      float v;
      std::memcpy(&v, raw + 4 * w, 4);
      EXPECT_EQ(v, static_cast<float>(kExpected[w].value)) << what << " word " << w;
    }
  }
}

TEST(ReadConfigParameters, EveryNumberLandsInItsWord) {
  const Config c = ReadText(std::string(kTexts) + kNumbers);
  ExpectMapping(c, "eight lines");
  EXPECT_EQ(c.line1, 3);
  EXPECT_EQ(c.first, "first text");
  EXPECT_EQ(c.second, "second text");
  EXPECT_EQ(c.work_dir, "work/");
  // The named fields agree with the word numbers.
  EXPECT_EQ(c.dp.vell_node, 11);
  EXPECT_EQ(c.dp.positioning, 19);
  EXPECT_EQ(c.dp.word19, 20);
  EXPECT_EQ(c.dp.trim_tolerance, 17.0f);
}

TEST(ReadConfigParameters, NumbersMayStandOnAnyNumberOfLines) {
  ExpectMapping(ReadText(std::string(kTexts) + "1 2 3 4 5 6 7\n8 9 10 11.7 12 13 14\n15 16 17 18 19.9 20.9\n"),
                "three lines");
  ExpectMapping(ReadText(std::string(kTexts) +
                         "1 2 3\n4 5 6 7\n8\n9 10 11.7 12\n 13\t14 15 16\n17 18 19.9 20.9 and more\n"),
                "six lines");
}

TEST(ReadConfigParameters, Texts) {
  // Blank lines and blanks before the first text go; the others keep theirs.
  Config c = ReadText(std::string("7  \n\n   \n   first one\n  second\n  dir/ \n") + kNumbers);
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(c.line1, 7);
  EXPECT_EQ(c.first, "first one");
  EXPECT_EQ(c.second, "  second");
  EXPECT_EQ(c.work_dir, "  dir/ ");
  // An empty third line is the second text, not skipped.
  c = ReadText(std::string("1\nfirst\n\n./\n") + kNumbers);
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(c.second, "");
  EXPECT_EQ(c.work_dir, "./");
  // A long line is read whole.
  const std::string long_text(1100, 'x');
  c = ReadText("1\n" + long_text + "\nsecond\n./\n" + kNumbers);
  ExpectMapping(c, "long first text");
  EXPECT_EQ(c.first, long_text);
  EXPECT_EQ(c.second, "second");
}

// A UTF-8 byte-order mark before line 1, as an editor saves it, reads as
// nothing: the integer of line 1 (here 3) and all that follows read as in
// the file without it (taken into the token, the mark would make line 1 no
// whole number).
TEST(ReadConfigParameters, ByteOrderMarkBeforeLine1ReadsAsAbsent) {
  for (const std::string &eol : {std::string("\n"), std::string("\r\n")}) {
    std::string text = std::string(kTexts) + kNumbers, lines;
    for (char ch : text) lines += ch == '\n' ? eol : std::string(1, ch);
    const Config plain = ReadText(lines), marked = ReadText("\xEF\xBB\xBF" + lines);
    ExpectMapping(marked, "with a mark");
    EXPECT_EQ(marked.line1, 3);
    EXPECT_EQ(marked.line1, plain.line1);
    EXPECT_EQ(marked.first, plain.first);
    EXPECT_EQ(marked.second, plain.second);
    EXPECT_EQ(marked.work_dir, plain.work_dir);
    EXPECT_EQ(std::memcmp(&marked.dp, &plain.dp, sizeof plain.dp), 0);
  }
}

TEST(ReadConfigParameters, CrlfFileReadsAsItsLfForm) {
  std::string text = std::string(kTexts) + kNumbers, crlf;
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const Config c = ReadText(crlf);
  ExpectMapping(c, "CRLF");
  EXPECT_EQ(c.first, "first text");
  EXPECT_EQ(c.second, "second text");
  EXPECT_EQ(c.work_dir, "work/");
}

// Each names the line of the layout and the value that is missing, not a
// number (line 1: not a whole number) or beyond what a float holds; an
// empty title shifts the later lines, and the message says why.
TEST(ReadConfigParameters, IncompleteFiles) {
  const struct {
    const char *name;
    std::string text;
    const char *problem;
  } cases[] = {
      {"empty", "", "the file ends before line 2, the first text"},
      {"ends after the first text", "1\nfirst\n", "the file ends before line 3, the second text"},
      {"ends after the texts", kTexts, "the file ends before value 1 of line 5"},
      {"nineteen numbers", std::string(kTexts) + "1 2 3 4 5\n6 7 8 9 10\n11 12 13 14 15\n16 17 18 19\n",
       "the file ends before value 5 of line 8"},
      {"a word among the numbers", std::string(kTexts) + "1 2 3 4 5\n6 seven 8 9 10\n11 12 13 14 15\n16 17 18 19 20\n",
       "value 2 of line 6, \"seven\" on the file's line 6, is not a number"},
      {"a number with a tail", std::string(kTexts) + "1 2 3 4 5\n6 7,5 8 9 10\n11 12 13 14 15\n16 17 18 19 20\n",
       "value 2 of line 6, \"7,5\" on the file's line 6, is not a number"},
      {"an infinite number", std::string(kTexts) + "1 2 3 4 5\n6 7 8 9 10\n11 12 13 inf 15\n16 17 18 19 20\n",
       "value 4 of line 7, \"inf\" on the file's line 7, is not a number"},
      {"numbers on fewer lines, one short", std::string(kTexts) + "1 2 3 4 5 6 7 8 9 10\n11 12 13 14 15 16 17 18 19\n",
       "the file ends before value 5 of line 8"},
      {"empty title", std::string("1\n\nsecond\n./\n") + kNumbers,
       "the file ends before value 1 of line 8 (blank lines after line 1 are skipped)"},
      {"line 1 a real", std::string("1.0\nfirst\nsecond\n./\n") + kNumbers,
       "line 1, \"1.0\" on the file's line 1, is not a whole number"},
      {"line 1 with an exponent", std::string("\n1e30\nfirst\nsecond\n./\n") + kNumbers,
       "line 1, \"1e30\" on the file's line 2, is not a whole number"},
      {"line 1 not a number", std::string("nan\nfirst\nsecond\n./\n") + kNumbers,
       "line 1, \"nan\" on the file's line 1, is not a whole number"},
      // The folder's name would end at the NUL: the run would write elsewhere.
      {"a NUL in the working directory", std::string("1\nfirst\nsecond\nwork\0/dir/\n", 26) + kNumbers,
       "the working directory on the file's line 4, \"work\\x00/dir/\", holds a NUL byte, which no folder name can"},
      {"beyond a float", std::string(kTexts) + "1e39 2 3 4 5\n6 7 8 9 10\n11 12 13 14 15\n16 17 18 19 20\n",
       "value 1 of line 5, \"1e39\" on the file's line 5, is out of range: a float holds 0 and magnitudes from "
       "1.4e-45 to 3.4e38"},
      {"below a float", std::string(kTexts) + "1 2 3 4 5\n6 7 8 9 10\n11 12 13 14 15\n16 17 -1e-50 19 20\n",
       "value 3 of line 8, \"-1e-50\" on the file's line 8, is out of range: a float holds 0 and magnitudes from "
       "1.4e-45 to 3.4e38"},
  };
  for (const auto &c : cases) {
    const Config r = ReadText(c.text);
    EXPECT_EQ(r.rc, 2) << c.name;
    EXPECT_EQ(r.problem, c.problem) << c.name;
  }
}

TEST(ReadConfigParameters, MissingFileStoresNothing) {
  TempDir t;
  Config c;
  c.dp.max_raise = 5.0f;
  c.first = "kept";
  EXPECT_EQ(ReadConfigParameters(t.Path("absent.txt"), &c.dp, &c.material, &c.first, &c.second, &c.work_dir,
                                 &c.line1),
            1);
  EXPECT_EQ(c.dp.max_raise, 5.0f);
  EXPECT_EQ(c.first, "kept");
  EXPECT_EQ(c.line1, -1);
  // A directory cannot be read as a file.
  EXPECT_EQ(ReadConfigParameters(t.dir.string(), &c.dp, &c.material, &c.first, &c.second, &c.work_dir, &c.line1),
            1);
}

TEST(ReadConfigParameters, SignedAndLargeNumbers) {
  const Config c =
      ReadText(std::string(kTexts) + "+1 2 3 4 5\n6 7 8 9 10\n-12.9 -0.5 13 1e1 15\n16 17 18 3e9 -3e9\n");
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(c.material.thickness, 1.0f);
  EXPECT_EQ(c.dp.vell_node, -12);  // towards zero
  EXPECT_EQ(c.dp.vell_strain, -0.5f);
  EXPECT_EQ(c.dp.bead_value, 10.0f);
  EXPECT_EQ(c.dp.positioning, 2147483647);  // beyond the integer range: its end
  EXPECT_EQ(c.dp.word19, -2147483647 - 1);
}

TEST(ReadLine, LineEndsAndTheEnd) {
  File f = TextStream("a\r\nb\n\nc\rd");
  std::string line = "before";
  const char *expected[] = {"a", "b", "", "c\rd"};
  for (const char *e : expected) {
    ASSERT_EQ(ReadLine(f.get(), &line), 0);
    EXPECT_EQ(line, e);
  }
  EXPECT_EQ(ReadLine(f.get(), &line), 1);
  EXPECT_EQ(line, "c\rd");
}

}  // namespace
