// The output checker passes files written by the profile writers and finds
// the faults it is there to find.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../profile/profile_rings.h"
#include "pfgen_check.h"
#include "profile_stage.h"

using namespace rings;

namespace {

std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class CheckerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qen_pfgen_check_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // Two line-arc-line profiles, as the run writes them.
    Group group;
    for (int label : {11, 12}) {
      float y = static_cast<float>(label - 11);
      Profile *p = NewProfile(label, {0, y, 0}, {6, y, -7});
      Append(p, Line({0, y, 0}, {1, y, 0}));
      Append(p, Arc({1, y, 0}, {6, y, -5}, {1, y, -5}, 5.0f));
      Append(p, Line({6, y, -5}, {6, y, -7}));
      p->arc_count = 1;
      group.Add(p);
    }
    ASSERT_EQ(WriteProfilesOut(&group.g, 0.5f, "good.txt"), 0);
    ASSERT_EQ(TestingOutput(&group.g), 0);
    profiles_ = Read("good.txt");
    lines_ = Read("testlin.lin");
  }
  void TearDown() override {
    for (const char *f : {"good.txt", "testlin.lin", "p.txt", "l.lin"}) std::remove(f);
    ASSERT_EQ(chdir(old_), 0);
    rmdir(dir_.c_str());
  }
  pfcheck::Report Check(const std::string &profiles, const std::string &lines) {
    Write("p.txt", profiles);
    Write("l.lin", lines);
    pfcheck::Report report;
    pfcheck::CheckOutputs({"p.txt", "l.lin", "", ""}, &report);
    return report;
  }
  std::string dir_;
  char old_[4096];
  std::string profiles_, lines_;
};

TEST_F(CheckerFiles, PassesTheWritersOutput) {
  pfcheck::Report r = Check(profiles_, lines_);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  EXPECT_EQ(r.profiles, 2);
  EXPECT_EQ(r.line_points, 22);
  EXPECT_EQ(r.offset, 0.5f);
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
      {"broken chain", Replace(profiles_, "1.000000 0.000000 0.000000 6.000000", "1.100000 0.000000 0.000000 6.000000"),
       lines_},
      {"not a %f number", Replace(profiles_, "6.000000 0.000000 -7.000000 \n", "6.0 0.000000 -7.000000 \n"), lines_},
      {"unit axis", Replace(profiles_, "1.000000 0.000000 0.000000 \n0.000000 0.000000 1.000000",
                            "0.900000 0.000000 0.000000 \n0.000000 0.000000 1.000000"),
       lines_},
      {"record numbers", profiles_, Replace(lines_, "LINE      3 ", "LINE      4 ")},
      {"polyline differs from the points", profiles_,
       Replace(lines_, "LINE     23 \n     0.000000000E+00", "LINE     23 \n     0.000000100E+00")},
      {"record line form", profiles_, Replace(lines_, "LINE      1 ", "LINE 1 ")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Check(c.profiles, c.lines).errors.empty());
  }
}

}  // namespace
