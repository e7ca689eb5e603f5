// The output checker passes files written by the profile writers and finds
// the faults it is there to find.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../profile/profile_rings.h"
#include "pfgen_check.h"
#include "profile_stage.h"

using namespace rings;

namespace {

void Write(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A strip of two quadrilaterals over y -1..3, its node columns at the given
// x with the given z, the whole tilted by dz/dy = tilt.
std::string StripBinder(const float (&x)[3], const float (&z)[3], float tilt = 0.0f) {
  std::string nas = "BEGIN BULK\n";
  char line[96];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      const float y = j ? 3.0f : -1.0f;
      std::snprintf(line, sizeof line, "GRID    %8d        %8.3f%8.3f%8.3f\n", 3 * j + i + 1, x[i], y, z[i] + tilt * y);
      nas += line;
    }
  for (int e = 1; e <= 2; ++e) {
    std::snprintf(line, sizeof line, "CQUAD4  %8d       1%8d%8d%8d%8d\n", e, e, e + 1, e + 4, e + 3);
    nas += line;
  }
  return nas + "ENDDATA\n";
}

// A binder of rows of quadrilaterals: node columns at the given x with the
// given z, node rows at the given y; four decimals in the file.
std::string GridBinder(const std::vector<float> &x, const std::vector<float> &z, const std::vector<float> &y) {
  std::string nas = "BEGIN BULK\n";
  char line[96];
  const int nx = static_cast<int>(x.size());
  for (std::size_t j = 0; j < y.size(); ++j)
    for (int i = 0; i < nx; ++i) {
      std::snprintf(line, sizeof line, "GRID    %8d        %8.4f%8.4f%8.4f\n", int(j) * nx + i + 1, x[i], y[j], z[i]);
      nas += line;
    }
  int e = 0;
  for (int j = 0; j + 1 < int(y.size()); ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      const int a = j * nx + i + 1;
      std::snprintf(line, sizeof line, "CQUAD4  %8d       1%8d%8d%8d%8d\n", ++e, a, a + 1, a + 1 + nx, a + nx);
      nas += line;
    }
  return nas + "ENDDATA\n";
}

class CheckerFiles : public WorkDir {
 protected:
  void SetUp() override {
    WorkDir::SetUp();
    for (const char *f : {"good.txt", "p.txt", "l.lin", "binder.nas"}) Leave(f);
    WriteRun(-10.0f);
    profiles_ = ReadFile("good.txt");
    lines_ = ReadFile("testlin.lin");
  }
  // As the run writes them, offset 0.5: profile 11 falls 5, turns a
  // quarter circle of radius 5 and runs out 2 on the level -10; profile 12
  // climbs over a bump of radius 0.5 (two quarter circles up, two over the
  // top), falls to the level and turns onto it through a quarter circle,
  // landing at x 3 and running out 2. Both turn only in their arcs.
  // Profile 11's final straight may end elsewhere.
  void WriteRun(float level12, P3 end11 = {7, 0, -10}) {
    Group group;
    Profile *p = NewProfile(11, {0, 0, 0}, end11);
    Append(p, Line({0, 0, 0}, {0, 0, -5}));
    Append(p, Arc({0, 0, -5}, {5, 0, -10}, {5, 0, -5}, 5.0f));
    Append(p, Line({5, 0, -10}, end11));
    p->arc_count = 1;
    group.Add(p);
    p = NewProfile(12, {0, 1, 0}, {5, 1, level12});
    Append(p, Line({0, 1, 0}, {1, 1, 0}));
    Append(p, Arc({1, 1, 0}, {1.5f, 1, 0.5f}, {1, 1, 0.5f}, 0.5f));
    Append(p, Line({1.5f, 1, 0.5f}, {1.5f, 1, 0.5f}));
    Append(p, Arc({1.5f, 1, 0.5f}, {2, 1, 1}, {2, 1, 0.5f}, 0.5f));
    Append(p, Line({2, 1, 1}, {2, 1, 1}));
    Append(p, Arc({2, 1, 1}, {2.5f, 1, 0.5f}, {2, 1, 0.5f}, 0.5f));
    Append(p, Line({2.5f, 1, 0.5f}, {2.5f, 1, level12 + 0.5f}));
    Append(p, Arc({2.5f, 1, level12 + 0.5f}, {3, 1, level12}, {3, 1, level12 + 0.5f}, 0.5f));
    Append(p, Line({3, 1, level12}, {5, 1, level12}));
    p->arc_count = 4;
    group.Add(p);
    ASSERT_EQ(WriteProfilesOut(&group.g, 0.5f, "good.txt"), 0);
    ASSERT_EQ(TestingOutput(&group.g), 0);
  }
  pfcheck::Report Check(const std::string &profiles, const std::string &lines, const std::string &binder = "") {
    Write("p.txt", profiles);
    Write("l.lin", lines);
    if (!binder.empty()) Write("binder.nas", binder);
    pfcheck::Report report;
    pfcheck::CheckOutputs({"p.txt", "l.lin", "", binder.empty() ? "" : "binder.nas"}, &report);
    return report;
  }
  std::string profiles_, lines_;
};

bool HasError(const pfcheck::Report &r, const std::string &what) {
  for (const std::string &e : r.errors)
    if (e.find(what) != std::string::npos) return true;
  return false;
}

// The errors that name the text, in order.
std::vector<std::string> ErrorsWith(const pfcheck::Report &r, const std::string &what) {
  std::vector<std::string> found;
  for (const std::string &e : r.errors)
    if (e.find(what) != std::string::npos) found.push_back(e.substr(e.find("profile 1")));
  return found;
}

TEST_F(CheckerFiles, PassesTheWritersOutputAndMeasuresIt) {
  pfcheck::Report r = Check(profiles_, lines_);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  EXPECT_EQ(r.profiles, 2);
  EXPECT_EQ(r.line_points, 11 + 38);  // an arc adds its six samples and its end
  EXPECT_EQ(r.offset, 0.5f);
  EXPECT_NEAR(r.shortest, 5 + 2.5 * M_PI + 2, 1e-5);
  EXPECT_NEAR(r.longest, 1 + M_PI + 10 + 2, 1e-5);
  EXPECT_NEAR(r.largest_rise, 1.0, 1e-5);  // the top of profile 12's bump
  EXPECT_EQ(r.largest_rise_label, 12);
  EXPECT_FALSE(r.on_binder);
  EXPECT_NEAR(r.level, -10.0, 1e-6);
  EXPECT_EQ(r.arcs_off_circle, 0);
}

// An arc's ends may miss its circle by 1e-4 (1 + radius), as pfgen keeps
// them, and the file's rounding: 6.1e-4 for profile 11's radius 5, 1.6e-4
// for profile 12's 0.5. Beyond that the first such profile fails the file,
// with the count.
TEST_F(CheckerFiles, FailsArcsWhoseEndsAreOffTheirCircles) {
  const std::string arc11 = "5.000000 5.000000 0.000000 -5.000000", arc12 = "0.500000 1.000000 1.000000 0.500000";
  const struct {
    const char *what;
    std::string profiles;
    int off;
    const char *error;  // nullptr: passes
  } cases[] = {
      {"radius 5 read as 5.0005", Replace(profiles_, arc11, "5.000500 5.000000 0.000000 -5.000000"), 0, nullptr},
      {"radius 5 read as 5.0007", Replace(profiles_, arc11, "5.000700 5.000000 0.000000 -5.000000"), 1,
       "profile 11: an arc whose ends are off its circle, the first of 1 such profiles"},
      {"radius 0.5 read as 0.5001", Replace(profiles_, arc12, "0.500100 1.000000 1.000000 0.500000"), 0, nullptr},
      {"radius 0.5 read as 0.5002", Replace(profiles_, arc12, "0.500200 1.000000 1.000000 0.500000"), 1,
       "profile 12: an arc whose ends"},
      {"both", Replace(Replace(profiles_, arc11, "4.000000 5.000000 0.000000 -5.000000"), arc12,
                       "0.600000 1.000000 1.000000 0.500000"),
       2, "profile 11: an arc whose ends are off its circle, the first of 2 such profiles"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const pfcheck::Report r = Check(c.profiles, lines_);
    EXPECT_EQ(r.arcs_off_circle, c.off);
    ASSERT_EQ(r.errors.size(), c.error ? 1u : 0u) << (r.errors.empty() ? "" : r.errors.front());
    if (c.error) {
      EXPECT_TRUE(HasError(r, c.error)) << r.errors.front();
    }
  }
}

TEST_F(CheckerFiles, FindsTheFaults) {
  struct Case {
    const char *what;
    std::string profiles, lines;
  };
  const std::string straight = "-1.000000 0.000000 0.000000 0.000000 \n";
  const Case cases[] = {
      {"missing trailing blank", Replace(profiles_, "11 1 \n", "11 1\n"), lines_},
      {"wrong arc count", Replace(profiles_, "11 1 \n", "11 2 \n"), lines_},
      {"arc first", Replace(profiles_, straight, "5.000000 1.000000 0.000000 -5.000000 \n"), lines_},
      {"broken chain", Replace(profiles_, "0.000000 0.000000 -5.000000 5.000000", "0.100000 0.000000 -5.000000 5.000000"),
       lines_},
      {"not a %f number", Replace(profiles_, "7.000000 0.000000 -10.000000 \n", "7.0 0.000000 -10.000000 \n"), lines_},
      {"unit axis", Replace(profiles_, "1.000000 0.000000 0.000000 \n0.000000 0.000000 1.000000",
                            "0.900000 0.000000 0.000000 \n0.000000 0.000000 1.000000"),
       lines_},
      {"no profile", profiles_.substr(0, profiles_.find("11 1 \n")), lines_.substr(0, lines_.find("LINE"))},
      {"record numbers", profiles_, Replace(lines_, "LINE      3 ", "LINE      4 ")},
      {"polyline differs from the points", profiles_,
       Replace(lines_, "LINE     50 \n     0.000000000E+00", "LINE     50 \n     0.000000100E+00")},
      {"record line form", profiles_, Replace(lines_, "LINE      1 ", "LINE 1 ")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Check(c.profiles, c.lines).errors.empty());
  }
  // Without binder every final straight lies on one level.
  WriteRun(-9.0f);
  const pfcheck::Report r = Check(ReadFile("good.txt"), ReadFile("testlin.lin"));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(HasError(r, "profile 12: final straight off the level -10.000000")) << r.errors.front();
}

// Landings (x 5 and 3) and ends (x 7 and 5) against a binder strip: a
// landing on it at its own height plus the offset 0.5 and the end on the
// line through the landing at the binder's slope there; an end beyond its
// edge counted, a landing beyond it or off its height failed, and so is a
// straight that stands further off the binder than 0.045 anywhere over it.
TEST_F(CheckerFiles, LandsOnTheBinderUnderTheFinalStraight) {
  struct Case {
    const char *what;
    float x[3], z[3], tilt;
    const char *error;  // nullptr: passes
    std::size_t errors;
    int overhangs;
  };
  const Case cases[] = {
      {"flat under both", {-1, 6, 8}, {-10.5f, -10.5f, -10.5f}, 0, nullptr, 0, 0},
      {"profile 11 runs past the edge", {-1, 4, 6}, {-10.5f, -10.5f, -10.5f}, 0, nullptr, 0, 1},
      {"profile 11 lands beyond the edge", {-1, 2, 4}, {-10.5f, -10.5f, -10.5f}, 0, "profile 11: lands outside", 1, 2},
      // Both land below it and run into it, profile 11 by 0.1 at its end.
      {"binder higher", {-1, 6, 8}, {-10.5f, -10.4f, -10.4f}, 0, "profile 11: landing at z -10.000000", 4, 0},
      {"binder higher", {-1, 6, 8}, {-10.5f, -10.4f, -10.4f}, 0,
       "profile 11: final straight stands 0.100000 into the binder 1.000000 along it", 4, 0},
      // The straights run on at the slope where they land, level, while the
      // binder rises from x 6: the end of profile 11 stands 0.5 under it,
      // further into it than a straight may.
      {"binder rising beyond the landing", {-1, 6, 8}, {-10.5f, -10.5f, -9.5f}, 0,
       "profile 11: final straight stands 0.500000 into the binder 2.000000 along it", 1, 0},
      // The binder falls away beyond x 6 under profile 11's straight, its
      // end 0.04 above it (within the 0.045 a straight may stand off it, as
      // over a crown of radius 40), or 0.05 (as past a fillet's start).
      {"binder falling 0.04 under the end", {-1, 6, 8}, {-10.5f, -10.5f, -10.58f}, 0, nullptr, 0, 0},
      {"binder falling 0.05 under the end", {-1, 6, 8}, {-10.5f, -10.5f, -10.6f}, 0,
       "profile 11: final straight stands 0.050000 above the binder 2.000000 along it", 1, 0},
      // Both land on a binder that climbs 0.25 per unit of x; their level
      // straights leave it, and run into it 0.5 by their ends.
      {"level straights on a sloped binder", {-1, 6, 8}, {-12.0f, -10.25f, -9.75f}, 0.5f,
       "profile 11: end at z -10.000000, off the line through the landing at the binder's slope there (0.250000 to "
       "0.250000)",
       4, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const pfcheck::Report r = Check(profiles_, lines_, StripBinder(c.x, c.z, c.tilt));
    EXPECT_TRUE(r.on_binder);
    EXPECT_EQ(r.overhangs, c.overhangs);
    ASSERT_EQ(r.errors.size(), c.errors) << (r.errors.empty() ? "" : r.errors.front());
    if (c.error) {
      EXPECT_TRUE(HasError(r, c.error)) << r.errors.front();
    }
  }
  const pfcheck::Report r = Check(profiles_, lines_, "BEGIN BULK\nENDDATA\n");
  EXPECT_TRUE(HasError(r, "binder.nas:0: binder mesh without elements"));
}

// The part behind profiles 11 and 12: a strip of two quadrilaterals, its
// nodes 11 to 16, then the nodes and elements given.
std::string StripPart(const std::vector<std::pair<int, std::array<float, 2>>> &more_nodes = {},
                      const std::string &more_elements = "") {
  std::vector<std::pair<int, std::array<float, 2>>> nodes = {
      {11, {0, 0}}, {12, {0, 1}}, {13, {-1, 0}}, {14, {-1, 1}}, {15, {-2, 0}}, {16, {-2, 1}}};
  nodes.insert(nodes.end(), more_nodes.begin(), more_nodes.end());
  std::string nas = "BEGIN BULK\n";
  char line[96];
  for (const auto &n : nodes) {
    std::snprintf(line, sizeof line, "GRID    %8d        %8.3f%8.3f%8.3f\n", n.first, n.second[0], n.second[1], 0.0f);
    nas += line;
  }
  return nas + "CQUAD4         1       1      13      11      12      14\n"
               "CQUAD4         2       1      15      13      14      16\n" +
         more_elements + "ENDDATA\n";
}

// With the part mesh the checker names the outer-boundary nodes that start
// no profile: here the four of the strip behind the two profiles' nodes 11
// and 12.
TEST_F(CheckerFiles, ListsTheBoundaryNodesWithoutAProfile) {
  Leave("part.nas");
  Write("part.nas", StripPart());
  Write("p.txt", profiles_);
  Write("l.lin", lines_);
  pfcheck::Report r;
  EXPECT_TRUE(pfcheck::CheckOutputs({"p.txt", "l.lin", "part.nas", ""}, &r)) << r.errors.front();
  EXPECT_EQ(r.boundary_nodes, 6);
  EXPECT_EQ(r.without_profile, (std::vector<int>{13, 14, 15, 16}));
}

// A part of several loops: the strip behind profiles 11 and 12 is the
// longest, two small triangles apart from it are not the outer boundary. A
// profile that starts at a triangle's node fails the file, as pfgen takes
// its sections on the longest loop alone.
TEST_F(CheckerFiles, TakesTheLongestLoopOfSeveralAsTheBoundary) {
  Leave("part.nas");
  Write("part.nas", StripPart({{21, {5, 0}}, {22, {5.5f, 0}}, {23, {5, 0.5f}}, {31, {8, 0}}, {32, {8.4f, 0}},
                               {33, {8, 0.4f}}},
                              "CTRIA3         3       1      21      22      23\n"
                              "CTRIA3         4       1      31      32      33\n"));
  Write("l.lin", lines_);
  Write("p.txt", profiles_);
  pfcheck::Report r;
  EXPECT_TRUE(pfcheck::CheckOutputs({"p.txt", "l.lin", "part.nas", ""}, &r)) << r.errors.front();
  EXPECT_EQ(r.boundary_nodes, 6);
  EXPECT_EQ(r.without_profile, (std::vector<int>{13, 14, 15, 16}));
  // Profile 12 named by node 21 of a small loop.
  Write("p.txt", Replace(profiles_, "\n12 ", "\n21 "));
  pfcheck::Report off;
  EXPECT_FALSE(pfcheck::CheckOutputs({"p.txt", "l.lin", "part.nas", ""}, &off));
  EXPECT_TRUE(HasError(off, "label 21 is no outer-boundary node"));
  EXPECT_EQ(off.without_profile, (std::vector<int>{12, 13, 14, 15, 16}));
}

// A chain goes outward and turns only in its arcs: a straight that runs
// back towards the part or a joint where the tangent turns by more than
// 0.01 rad (0.57 degrees) fails, whatever else holds.
TEST_F(CheckerFiles, FailsAChainThatRunsBackOrTurnsAtAJoint) {
  const std::string first11 = "0.000000 0.000000 0.000000 0.000000 0.000000 -5.000000";
  const std::string last11 = "5.000000 0.000000 -10.000000 7.000000 0.000000 -10.000000";
  const struct {
    const char *what;
    std::string profiles;
    std::vector<std::string> errors;
  } cases[] = {
      // The other quarter circle through the same ends, about (0, 0, -10).
      {"the arc turning the other way", Replace(profiles_, "5.000000 5.000000 0.000000 -5.000000",
                                                "5.000000 0.000000 0.000000 -10.000000"),
       {"profile 11: the tangent turns by 90.000000 degrees from segment 1 to segment 2",
        "profile 11: the tangent turns by 90.000000 degrees from segment 2 to segment 3"}},
      {"the final straight running back",
       Replace(profiles_, last11, "5.000000 0.000000 -10.000000 3.000000 0.000000 -10.000000"),
       {"profile 11: segment 3 runs back towards the part",
        "profile 11: the tangent turns by 180.000000 degrees from segment 2 to segment 3"}},
      // The first straight leaning back by atan(0.04 / 5), 0.46 degrees, then
      // by atan(0.06 / 5), 0.6875.
      {"a turn within the tolerance", Replace(profiles_, first11, "0.040000" + first11.substr(8)), {}},
      {"a turn beyond it", Replace(profiles_, first11, "0.060000" + first11.substr(8)),
       {"profile 11: segment 1 runs back towards the part",
        "profile 11: the tangent turns by 0.687516 degrees from segment 1 to segment 2"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const pfcheck::Report r = Check(c.profiles, lines_);
    std::vector<std::string> found = ErrorsWith(r, "runs back");
    for (const std::string &e : ErrorsWith(r, "tangent")) found.push_back(e);
    EXPECT_EQ(found, c.errors);
  }
}

// The end of the final straight on the binder's slope at the landing: off
// it by up to the tolerance 0.001 it passes, by twice or ten times it fails;
// a vertical final straight fails; an element however thin along the
// straight gives its slope, while a landing on the binder's corner whose
// straight touches the binder there alone has no slope to sample and holds
// the end to nothing; a step of the binder just beyond the end does not
// widen the slopes the landing allows.
TEST_F(CheckerFiles, HoldsTheEndToTheSlopeAtTheLanding) {
  const std::vector<float> rows = {-1.0f, 0.5f, 2.0f};
  // A plane rising at s from profile 11's landing at x 5, where it lies at
  // -10.5 (-10 less the offset).
  auto sloped = [&](float s) {
    return GridBinder({-1, 3, 5, 9}, {-10.5f - 6 * s, -10.5f - 2 * s, -10.5f, -10.5f + 4 * s}, rows);
  };
  // Elements 1 long, level to x 7.2, then a step of 1 by 7.4.
  const std::string stepped =
      GridBinder({1, 2, 3, 4, 5, 6, 7, 7.2f, 7.4f, 8},
                 {-10.5f, -10.5f, -10.5f, -10.5f, -10.5f, -10.5f, -10.5f, -10.5f, -9.5f, -9.5f}, {-0.5f, 0.5f, 1.5f});
  const std::string thin = GridBinder({4.99f, 5.01f}, {-10.5f, -10.5f}, {-10.0f, 10.0f});
  // Its corner at the landing, the straight leaving it there along (1, 1).
  const std::string corner = GridBinder({3, 5}, {-10.5f, -10.5f}, {0.0f, 2.0f});
  const struct {
    const char *what;
    std::string binder;
    P3 end11;
    std::vector<std::string> errors;  // of profile 11
  } cases[] = {
      {"level straights, slope 0.0004: off by 0.8 of the tolerance", sloped(0.0004f), {7, 0, -10}, {}},
      {"slope 0.001: off by twice the tolerance", sloped(0.001f), {7, 0, -10},
       {"profile 11: end at z -10.000000, off the line through the landing at the binder's slope there (0.001000 to "
        "0.001000)"}},
      {"slope 0.005: off by ten times the tolerance", sloped(0.005f), {7, 0, -10},
       {"profile 11: end at z -10.000000, off the line through the landing at the binder's slope there (0.005000 to "
        "0.005000)"}},
      {"a vertical final straight", sloped(0.0f), {5, 0, -12},
       {"profile 11: final straight stands vertical", "profile 11: final straight stands 2.000000 into the binder 2.000000 along it"}},
      {"a thin level element under the landing", thin, {7, 0, -9},
       {"profile 11: end at z -9.000000, off the line through the landing at the binder's slope there (0.000000 to "
        "0.000000)"}},
      {"no slope to sample at the landing", corner, {7, 2, -9}, {}},
      {"a level end before a step", stepped, {7, 0, -10}, {}},
      {"a rising end before a step", stepped, {7, 0, -9.8f},
       {"profile 11: end at z -9.800000, off the line through the landing at the binder's slope there (0.000000 to "
        "0.000000)",
        "profile 11: final straight stands 0.200000 above the binder 2.009975 along it"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    WriteRun(-10.0f, c.end11);
    const pfcheck::Report r = Check(ReadFile("good.txt"), ReadFile("testlin.lin"), c.binder);
    std::vector<std::string> found;
    for (const std::string &e : ErrorsWith(r, "profile 11: ")) found.push_back(e);
    // Joints and directions hold; the final straight alone is in question.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const std::string &e) { return e.find("tangent") != std::string::npos; }),
                found.end());
    EXPECT_EQ(found, c.errors);
  }
}

}  // namespace
