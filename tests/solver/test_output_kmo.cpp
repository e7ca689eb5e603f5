/*
 * Runs small models through the whole solver and checks the result file and the summary it leaves
 * behind. Each test scripts the clock first, builds a QuadRun, adjusts its files or increments if
 * needed, and only then calls Run. The text is afterwards cut into lines and sections, and
 * compared with a stored file or with fixed columns, so the column widths are part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "qclock.h"
#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// The date is fixed, so output that depends on the clock comes out the same each time; tests
// script two readings, 65 seconds apart.
QenClockReading At(int h, int m, int s) { return {2026, 12, 15, 60, h, m, s, 0}; }

std::string Golden() {
  // Binary mode keeps line ends as stored, since the comparison is byte for byte. If the file
  // cannot be opened, the result is an empty string.
  std::ifstream in(std::string(QEN_TEST_DATA) + "/kmo_solver/one_quad.kmo", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Rows between a title that starts with `title` and the next title.
std::vector<std::string> Section(const std::string &text, const std::string &title) {
  std::vector<std::string> rows;
  bool in = false;
  for (const std::string &l : Lines(text)) {
    // Ten stars mark any title, so the title passed in must begin with them too. The first match
    // wins and the next title ends it: "**********elem" also fits "**********element", and a
    // trailing blank tells them apart.
    if (l.compare(0, 10, "**********") == 0) {
      if (in) break;
      in = l.compare(0, title.size(), title) == 0;
      continue;
    }
    if (in) rows.push_back(l);
  }
  return rows;
}

std::string Row11(const std::string &text) {
  std::vector<std::string> l = Lines(text);
  // Written as i + 2 < size because size - 2 would wrap around for a text of fewer than two lines.
  for (std::size_t i = 0; i + 2 < l.size(); ++i)
    if (l[i] == "************* kmo control lines") return l[i + 2];
  return "";
}

// Takes any model, not just the single quad. The input is in place once this is built, so a test
// can still change it before Run.
struct QuadRun {
  SolverCase c;
  int status = -1;
  explicit QuadRun(const TestKmi &k) : c(k) {}
  std::string Kmo() const { return c.dir.Read("part.kmo"); }
};

}  // namespace

TEST(OutputKmo, OneQuadGoldenFileAndSummary) {
  ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
  QuadRun q(KmiQuad());
  // A longer file left by an earlier run: the rewind cuts its tail.
  q.c.dir.Write("part.kmo", std::string(20000, 'x') + "\n");
  EXPECT_EQ(0, q.c.Run());
  EXPECT_EQ(Golden(), q.Kmo());
  const std::string sum = q.c.Summary();
  // The area is sqrt(1.25) = 1.1180, the slanted quad over a blank of 1. The two forces are one
  // value in two units: 799.567 lb times 4.448 N gives 3.556 KN.
  EXPECT_TRUE(Contains(sum, "\n\n The calculated part surface area  is:         1.1180 sq. in.\n"
                            " The calculated blank  size  is: .....         1.0000 sq. in.\n"
                            " The calculated total energy is: .....       206.0719 in.lbs.\n\n"
                            "--->Estimated Punch Force:    799.567 lb\n"
                            "--->Estimated Punch Force:      3.556 KN\n\n"))
      << sum;
}

TEST(OutputKmo, RepeatInOneProcessGivesTheSameFile) {
  std::string first;
  for (int k = 0; k < 2; ++k) {
    // Scripted anew in each pass so that both runs get the same readings; any difference must then
    // come from state left in the process.
    ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
    QuadRun q(KmiQuad());
    EXPECT_EQ(0, q.c.Run());
    if (k == 0) first = q.Kmo();
    else EXPECT_EQ(first, q.Kmo());
  }
}

TEST(OutputKmo, OnePointOutputWritesTheMeanOnce) {
  ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
  TestKmi k = KmiQuad();
  k.control[23] = 1;
  QuadRun q(k);
  EXPECT_EQ(0, q.c.Run());
  const std::string kmo = q.Kmo();
  // The second number is the count of element rows: 1 here, against 4 in the full output with its
  // four points per quad.
  EXPECT_EQ("       4       1       1       1       8       0", Row11(kmo));
  std::vector<std::string> rows = Section(kmo, "**********elem");
  ASSERT_EQ(1u, rows.size());
  // The last point's row of the full output, whose strains are the mean here.
  EXPECT_EQ(Section(Golden(), "**********elem")[3].substr(0, 98), rows[0].substr(0, 98));
}

TEST(OutputKmo, ZeroSheetThicknessCountsAsOne) {
  ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
  QuadRun q(KmiQuad());
  std::string text = q.c.dir.Read("part.kmi");
  // Both strings have eight characters, so the columns after the thickness do not move. The file
  // has to be changed before Run reads it.
  text.replace(text.find("0.030000"), 8, "0.000000");
  q.c.dir.Write("part.kmi", text);
  EXPECT_EQ(0, q.c.Run());
  std::vector<std::string> rows = Section(q.Kmo(), "**********elem");
  ASSERT_EQ(4u, rows.size());
  // Thickness 1 over the area ratio 1.1180 is 0.8944. The energy grows by 1 / 0.03 in the same
  // way, from 206.0719 to 6869.06.
  EXPECT_EQ("         0.8944", rows[0].substr(8, 15));
  EXPECT_TRUE(Contains(q.c.Summary(), " The calculated total energy is: .....      6869.0644 in.lbs.\n"))
      << q.c.Summary();
}

TEST(OutputKmo, ThicknessProgramFormHasNoNodeElementOrEdgeRows) {
  ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
  QuadRun q(KmiQuad());
  EXPECT_EQ(0, q.c.Run(true, 1));
  const std::string kmo = q.Kmo();
  std::vector<std::string> l = Lines(kmo);
  std::vector<std::string> titles;
  for (const std::string &s : l)
    if (s.compare(0, 10, "**********") == 0) titles.push_back(s.substr(0, 16));
  const std::vector<std::string> expected = {"************* km", "*************** ", "**********node x", "**********elem t", "**********elemen",
                                             "**********Total ", "***********3d no", "************mapp",
                                             "****************"};
  // Stops the test here if titles are missing, since the loop below indexes titles by the length
  // of expected.
  ASSERT_GE(titles.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], titles[i]) << i;
  // Section also returns nothing when a title is absent; the list above has already shown that
  // these titles are there, so empty means no rows.
  EXPECT_TRUE(Section(kmo, "**********node").empty());
  EXPECT_TRUE(Section(kmo, "**********elem ").empty());
  EXPECT_TRUE(Section(kmo, "**********element").empty());
  EXPECT_EQ("             206.072               0.000               0.000",
            Section(kmo, "**********Total")[0]);
}

TEST(OutputKmo, PerStepFilesTakeTheEarlySteps) {
  TestKmi k = KmiQuad();
  k.control[28] = 1;
  k.control[25] = 0;  // three steps
  ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
  QuadRun q(k);
  // Only the second step moves anything. The last file must still show 0.25 at node 101, because
  // displacements add up over the steps.
  q.c.increments = {0.0, 0.25, 0.0};
  EXPECT_EQ(0, q.c.Run());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), q.c.output_steps);
  const std::string s1 = q.c.dir.Read("partStep1.kmo"), s2 = q.c.dir.Read("partStep2.kmo");
  // The fourth number is the step. Steps 1 and 2 get files of their own, and the last step goes to
  // part.kmo.
  EXPECT_EQ("       4       4       1       1       8       0", Row11(s1));
  EXPECT_EQ("       4       4       1       2       8       0", Row11(s2));
  EXPECT_EQ("       4       4       1       3       8       0", Row11(q.Kmo()));
  // Every output step writes its edge rows and summary lines.
  EXPECT_EQ(8u, Section(s1, "**********element").size());
  EXPECT_EQ(8u, Section(s2, "**********element").size());
  const std::vector<std::string> nodes = Section(q.Kmo(), "**********node");
  ASSERT_EQ(4u, nodes.size());
  EXPECT_EQ("     101       0.250000       0.000000       0.000000       0.250000", nodes[0].substr(0, 68));
  std::size_t count = 0;
  const std::string sum = q.c.Summary();
  // Each search starts one past the last hit, so the count is one line for each of the three
  // output steps.
  for (std::size_t p = sum.find("part surface area"); p != std::string::npos;
       p = sum.find("part surface area", p + 1))
    ++count;
  EXPECT_EQ(3u, count);
}

TEST(OutputKmo, FlatConvergenceRunSettlesAtStepOne) {
  TestKmi k = KmiGrid(2, 2);
  k.control[12] = 1;
  ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
  QuadRun q(k);
  EXPECT_EQ(0, q.c.Run()) << q.c.Summary();
  // Step 1 is put out twice and no second step follows.
  EXPECT_EQ((std::vector<int>{1, 1}), q.c.output_steps);
  const std::string kmo = q.Kmo();
  // Nine nodes, and 4 elements times 4 points = 16 element rows. The 16 edge rows come from the 8
  // outer edges at two rows each, as the single quad has 8 rows for its 4 edges.
  EXPECT_EQ("       9      16       1       1       8       0", Row11(kmo));
  EXPECT_EQ(16u, Section(kmo, "**********element").size());
  // The sheet stays flat, so every row must keep the full thickness 0.03 and zero strains; 45
  // characters cover three columns of 15.
  for (const std::string &row : Section(kmo, "**********elem "))
    EXPECT_EQ("         0.0300         0.0000         0.0000", row.substr(8, 45));
  EXPECT_FALSE(Contains(q.c.Summary(), "allocatiion")) << q.c.Summary();
}

TEST(OutputKmo, TwistedElementStopsTheOutputWith712) {
  TestKmi k = KmiQuad();
  // Plain counting order makes two sides of the quad cross, so the determinant changes sign within
  // the element. Its size on the unit blank is a quarter of a Gauss coordinate: 0.25 * 0.57735 =
  // 0.144338.
  k.elements[0].nodes = {1, 2, 3, 4};
  ScriptFakeClock({At(10, 0, 0), At(10, 1, 5)});
  QuadRun q(k);
  EXPECT_EQ(712, q.c.Run());
  const std::string sum = q.c.Summary();
  // This message and the twisting line give the element's position, 1, while the area line gives
  // its label, 7.
  EXPECT_TRUE(Contains(sum, "\n Cannot process element 1 The program will be stopped\n")) << sum;
  EXPECT_TRUE(Contains(sum, " zero or negative area for element number      7\n"
                            "value of the jacobian determinant     -0.144338\n"
                            "     ***********\n     error 26\n"
                            "     twisting or connectivity on el:     1   after step     1\n"
                            " Program Stopped with error in -outfrm-\n"))
      << sum;
}
