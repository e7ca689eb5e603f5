// Hostile NASTRAN input: the reader must neither crash nor leak, and must
// reject what it cannot turn into a sound model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "model.h"
#include "nastran.h"

namespace fs = std::filesystem;

namespace {

// The whole report is returned as one text, because the checks here search for a phrase in it.
// Cases that expect no report compare this text with an empty string.
struct NasDir : TempDir {
  std::string Report() const { return Read("NasReadError.txt"); }
};

const std::string kTriangle =
    "GRID    1               0.0     0.0     0.0\n"
    "GRID    2               1.0     0.0     0.0\n"
    "GRID    3               1.0     1.0     0.0\n"
    "CTRIA3  1       1       1       2       3\n";

// Kept as an array because a string built from a plain pointer would end at the NUL; the case
// passes the length, sizeof less the closing terminator.
const char kNulLine[] = "GRID    1       \0      0.0     0.0     0.0\n";

// One CQUAD4 with thousands of continuation lines, the last of which has no + at its end. Node 4
// and the triangle come after them, so the expected two elements show that reading goes on
// properly behind the long card.
std::string ManyContinuations(int lines) {
  std::string text = "CQUAD4  1       1       1       2       3       4       5       6       +\n";
  for (int i = 0; i < lines; ++i) text += "+       1       2       3       4       5       6       7       8       +\n";
  return text + "+       9\nGRID    4               0.0     1.0     0.0\n" + kTriangle;
}

// The seed is fixed and unsigned arithmetic wraps, so each run gets the same bytes.
std::string Junk() {
  std::string text;
  unsigned state = 12345u;
  for (int i = 0; i < 5000; ++i) {
    state = state * 1103515245u + 12345u;
    text += static_cast<char>((state >> 16) & 0xff);
    // At every 97th step a card name is mixed in, so that some of the bytes get past the name
    // check. Multiples of 97 alternate between even and odd, so the two names take turns.
    if (i % 97 == 0) text += i % 2 ? "GRID*   " : "CQUAD8,";
  }
  return text;
}

struct RobustCase {
  const char *name;
  std::string text;
  bool loads;
  // A negative value leaves the count unchecked.
  int elems;               // when it loads
  // A null pointer leaves the report unchecked, unlike "", which demands that there is none.
  const char *report_has;  // "" for no report
};

TEST(NastranRobustness, HostileInputs) {
  // Loading and reporting are separate results: a label out of range costs its own card and gets a
  // message, while the triangle beside it still loads. The id 2147483647 is likewise named in the
  // report although its element is built, and label 0 is accepted for a node.
  const RobustCase cases[] = {
      {"over-long free field", "GRID,4,,0.0000000000000000000000000001,5.0,0.0\n" + kTriangle, true, 1, ""},
      {"over-long line", "GRID    9               " + std::string(3000, 'x') + "\n" + kTriangle, true, 1,
       "Error converting"},
      {"many continuation lines", ManyContinuations(5000), true, 2, ""},
      {"negative node label",
       "GRID    -5              0.0     0.0     0.0\n" + kTriangle + "CTRIA3  2       1       -5      2       3\n",
       true, 1, "Negative node label -5 on line 1."},
      {"label 2147483647",
       "GRID,2147483647,,0.0,0.0,0.0\nGRID,0,,1.0,0.0,0.0\nGRID,1,,1.0,1.0,0.0\nCTRIA3,1,1,0,1,2147483647\n", true,
       1, "GRID 2147483647 has an id larger than 99999999, the largest the run carries"},
      {"label beyond 32 bits", "GRID,99999999999,,0.0,0.0,0.0\n" + kTriangle, true, 1,
       "Node label out of range on line 1."},
      {"element label beyond 32 bits", kTriangle + "CTRIA3,99999999999,1,1,2,3\n", true, 1,
       "Element label out of range on line 5."},
      {"element node label beyond 32 bits", kTriangle + "CTRIA3,2,1,1,2,99999999999\n", true, 1,
       " In Element: 2, Node: 99999999999 missed in the node list "},
      {"elements without nodes", "GRID    1               0.0     0.0     0.0\nCQUAD4  1\nCTRIA6  2       1\n", true,
       0, "Missing connectivity element 1 on line 2."},
      {"elements and no GRID", "CTRIA3  1       1       1       2       3\n", false, 0, "Zero nodes found in file."},
      {"only a GRID name", "GRID\nGRID*\nCQUAD4\n", true, 0, ""},
      {"large-field card at end of file", kTriangle + "GRID*   4               0", true, 1, ""},
      {"300 free fields", kTriangle + "CQUAD4" + std::string(600, ',') + "\n", true, 1, "Node: 0 missed"},
      {"carriage returns", "GRID,1,,0.0,0.0,0.0\r\nGRID,2,,1.0,0.0,0.0\r\nGRID,3,,1.0,1.0,0.0\r\nCTRIA3,1,1,1,2,3\r\n",
       true, 1, ""},
      // The line ends at the NUL: GRID 1 at the origin, as the next card
      // gives it again.
      {"nul bytes", std::string(kNulLine, sizeof kNulLine - 1) + kTriangle, true, 1, ""},
      {"random bytes", Junk(), true, -1, nullptr},
  };
  for (const RobustCase &c : cases) {
    NasDir t;
    Model *m = LoadNASFile(t.Write("in.nas", c.text).c_str(), nullptr);
    EXPECT_EQ(m != nullptr, c.loads) << c.name;
    if (m && c.elems >= 0) {
      EXPECT_EQ(m->num_elems, c.elems) << c.name;
    }
    if (c.report_has) {
      std::string report = t.Report();
      if (*c.report_has)
        EXPECT_NE(report.find(c.report_has), std::string::npos) << c.name << ": " << report;
      else
        EXPECT_EQ(report, "") << c.name;
    }
    DestroyModel(m);
  }
}

// Every file of the corpus (fixtures and inputs the fuzzer once crashed on)
// goes through the reader.
TEST(NastranRobustness, CorpusFilesLoadWithoutFault) {
  // Counted so that an empty folder, where the loop would check nothing, fails the test.
  int files = 0;
  for (const fs::directory_entry &entry : fs::directory_iterator(DataPath("nastran"))) {
    if (!entry.is_regular_file()) continue;
    NasDir t;
    // The copy keeps the report out of the corpus folder, which is being listed at this moment.
    fs::copy_file(entry.path(), t.dir / "in.nas");
    Model *m = LoadNASFile((t.dir / "in.nas").string().c_str(), nullptr);
    // Refusing a file is a valid outcome, so only models that are returned get checked.
    if (m) {
      for (int i = 0; i < m->num_elems; ++i) {
        ASSERT_NE(m->elements[i], nullptr) << entry.path();
        // A fatal check, because the loop below trusts the node count when it reads conn.
        ASSERT_TRUE(ValidElementShape(m->elements[i]->kind, m->elements[i]->nodes)) << entry.path();
        for (int k = 0; k < m->elements[i]->nodes; ++k) {
          // Connectivity counts from 1, so both 0 and num_nodes + 1 would point outside the node
          // list.
          EXPECT_GE(m->elements[i]->conn[k], 1) << entry.path();
          EXPECT_LE(m->elements[i]->conn[k], m->num_nodes) << entry.path();
        }
      }
    }
    DestroyModel(m);
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
