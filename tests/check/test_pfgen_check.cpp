// The output checker passes files written by the profile writers and finds
// the faults it is there to find.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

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

const float kSqrt2 = 1.41421356f;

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
  void WriteRun(float level12) {
    Group group;
    Profile *p = NewProfile(11, {0, 0, 0}, {7, 0, -10});
    Append(p, Line({0, 0, 0}, {0, 0, -5}));
    Append(p, Arc({0, 0, -5}, {5, 0, -10}, {5, 0, -5}, 5.0f));
    Append(p, Line({5, 0, -10}, {7, 0, -10}));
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
// edge counted, a landing beyond it or off its height failed.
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
      {"binder higher", {-1, 6, 8}, {-10.5f, -10.4f, -10.4f}, 0, "profile 11: landing at z -10.000000", 2, 0},
      // The straights run on at the slope where they land, level, while the
      // binder rises from x 6: the end of profile 11 stands 0.5 under it.
      {"binder rising beyond the landing", {-1, 6, 8}, {-10.5f, -10.5f, -9.5f}, 0, nullptr, 0, 0},
      // Both land on a binder that climbs 0.25 per unit of x; their level
      // straights leave it.
      {"level straights on a sloped binder", {-1, 6, 8}, {-12.0f, -10.25f, -9.75f}, 0.5f,
       "profile 11: end at z -10.000000, off the line through the landing at the binder's slope there (0.250000 to "
       "0.250000)",
       2, 0},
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

}  // namespace
