// The profile file, the line-geometry file with its sampled arcs, and the
// shift by the part offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "output_files.h"
#include "profile_output.h"
#include "profile_rings.h"
#include "profile_stage.h"

using namespace rings;

namespace {

class OutputDir : public WorkDir {
 protected:
  OutputDir() { Leave("profiles.txt"); }
};

// Line, quarter arc of radius 5 down to the right, line; in the x-z plane.
Profile *LineArcLine(int label, float radius = 5.0f) {
  // The profile's own end points repeat the chain's first and last points: it starts at (0, 0, 0)
  // and ends at (6, 0, -7), two below the end of the arc.
  Profile *p = NewProfile(label, {0, 0, 0}, {6, 0, -7});
  // A unit vector (0.36 + 0.64 = 1) set by hand. It isn't the direction from start to end, so a
  // writer that worked it out from the points would print other numbers.
  p->direction[0] = 0.6f;
  p->direction[2] = -0.8f;
  Append(p, Line({0, 0, 0}, {1, 0, 0}));
  // The centre lies 5 from both ends whatever `radius` is. A caller that passes another value,
  // such as 0.0009, changes the stored radius alone and leaves every point where it was.
  Append(p, Arc({1, 0, 0}, {6, 0, -5}, {1, 0, -5}, radius));
  Append(p, Line({6, 0, -5}, {6, 0, -7}));
  p->arc_count = 1;
  return p;
}

// The text is compared byte for byte, so the space before each line break is part of it.
const char kHeader[] =
    "All the nodes in the original Binder mesh MUST be offset in Z by the offset value \n"
    "positive for upward movement, negative for downward movement \n"
    "for all the nodes, use: Zcoord += z_part_offset \n";

TEST_F(OutputDir, ProfileFileOfALineArcLineProfile) {
  Group group;
  group.Add(LineArcLine(101));
  // The offset is only reported in the header here: with 0.25 the start is still expected at z =
  // 0. Each segment then takes two lines, its end points first, then radius and centre. A straight
  // line has the radius -1 and a zero centre there, the arc 5 and (1, 0, -5).
  ASSERT_EQ(WriteProfilesOut(&group.g, 0.25f, "profiles.txt"), 0);
  EXPECT_EQ(ReadFile("profiles.txt"), std::string(kHeader) +
                                          "Offset value to be used = 0.250000 \n"
                                          "101 1 \n"
                                          "0.000000 0.000000 0.000000 \n"
                                          "6.000000 0.000000 -7.000000 \n"
                                          "0.600000 0.000000 -0.800000 \n"
                                          "1.000000 0.000000 0.000000 \n"
                                          "0.000000 0.000000 1.000000 \n"
                                          "0.000000 -1.000000 0.000000 \n"
                                          "3 \n"
                                          "0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 \n"
                                          "-1.000000 0.000000 0.000000 0.000000 \n"
                                          "1.000000 0.000000 0.000000 6.000000 0.000000 -5.000000 \n"
                                          "5.000000 1.000000 0.000000 -5.000000 \n"
                                          "6.000000 0.000000 -5.000000 6.000000 0.000000 -7.000000 \n"
                                          "-1.000000 0.000000 0.000000 0.000000 \n");
}

TEST_F(OutputDir, ProfileFileWithoutAGroupIsTheHeader) {
  // A null group counts as success, and a negative offset keeps its sign in the header.
  ASSERT_EQ(WriteProfilesOut(nullptr, -1.5f, "profiles.txt"), 0);
  EXPECT_EQ(ReadFile("profiles.txt"), std::string(kHeader) + "Offset value to be used = -1.500000 \n");
}

TEST_F(OutputDir, WritersReportFilesTheyCannotMake) {
  Group group;
  group.Add(LineArcLine(1));
  EXPECT_NE(WriteProfilesOut(&group.g, 0.0f, "no/such/dir/profiles.txt"), 0);
  Geometry_3D empty{};
  EXPECT_NE(WriteTestGeometry(&empty, "no/such/dir/testlin.lin"), 0);
  // /dev/full takes the open but fails the writes.
  EXPECT_NE(WriteProfilesOut(&group.g, 0.0f, "/dev/full"), 0);
  // Output this short can wait in a stream's buffer until it is flushed or closed, so a writer
  // must check that step as well to return nonzero here.
  EXPECT_NE(WriteTestGeometry(&empty, "/dev/full"), 0);
}

// Written as a run's output, either file has no name until its finish,
// which gives it the very text of a direct write.
TEST_F(OutputDir, RunOutputHasNoNameUntilItsFinish) {
  Leave("direct.txt");
  for (const bool line_file : {false, true}) {
    SCOPED_TRACE(line_file ? "line file" : "profile file");
    const std::string name = line_file ? "testlin.lin" : "profiles.txt";
    // Two equal groups, because TestingOutput frees the profiles it is given, and the second write
    // needs its own.
    Group direct, group;
    direct.Add(LineArcLine(1));
    group.Add(LineArcLine(1));
    ASSERT_EQ(line_file ? TestingOutput(&direct.g, "direct.txt") : WriteProfilesOut(&direct.g, 0.5f, "direct.txt"), 0);
    OutputFile made;
    ASSERT_EQ(line_file ? TestingOutput(&group.g, name.c_str(), &made)
                        : WriteProfilesOut(&group.g, 0.5f, name.c_str(), &made),
              0);
    EXPECT_EQ(made.unnamed, 1);
    EXPECT_FALSE(std::ifstream(name).good());
    // Neither the final name nor the temporary one may exist yet, so a run that stops at this
    // point leaves no partial file under either.
    EXPECT_FALSE(std::ifstream(TemporaryOutputName(name)).good());
    ASSERT_EQ(FinishOutput(name, true, &made), OUTPUT_DONE);
    EXPECT_EQ(ReadFile(name), ReadFile("direct.txt"));
    // Removed so that the second pass can't be compared with text left by the first.
    std::remove("direct.txt");
  }
}

TEST_F(OutputDir, TestingOutputFreesTheProfilesWhenTheFileCannotBeMade) {
  Group group;
  group.Add(LineArcLine(1));
  // rmdir takes only an empty directory, hence the assertion. Once it is gone, no file can be made
  // under a relative name.
  ASSERT_EQ(rmdir(dir_.c_str()), 0);  // the working directory is gone
  EXPECT_NE(TestingOutput(&group.g), 0);
  // The list is emptied on failure just as on success, so a caller must not use the profiles after
  // the call, whatever it returns.
  EXPECT_EQ(group.g.first, nullptr);
  EXPECT_EQ(group.g.last, nullptr);
}

TEST_F(OutputDir, LineFileOfStraightProfiles) {
  Group group;
  Profile *a = NewProfile(1, {0, 0, 0}, {1, 0, -2});
  Append(a, Line({0, 0, 0}, {1, 0, 0}));
  Append(a, Line({1, 0, 0}, {1, 0, -2}));
  group.Add(a);
  Profile *b = NewProfile(2, {5, 5, 0}, {6, 5, 0.125f});
  // 0.125 is exact in binary, so its nine printed decimals are exact too.
  Append(b, Line({5, 5, 0}, {6, 5, 0.125f}));
  group.Add(b);
  ASSERT_EQ(TestingOutput(&group.g), 0);
  EXPECT_EQ(group.g.first, nullptr);
  // Each coordinate fills 20 columns: five spaces before a positive number, four before a negative
  // one.
  const char *p0 = "     0.000000000E+00     0.000000000E+00     0.000000000E+00 \n";
  const char *p1 = "     1.000000000E+00     0.000000000E+00     0.000000000E+00 \n";
  const char *p2 = "     1.000000000E+00     0.000000000E+00    -2.000000000E+00 \n";
  const char *p3 = "     5.000000000E+00     5.000000000E+00     0.000000000E+00 \n";
  const char *p4 = "     6.000000000E+00     5.000000000E+00     1.250000000E-01 \n";
  std::string expected = "TOLV DATA (LARGE FORMAT) \nPART GEOMET \n";
  const char *points[] = {p0, p1, p2, p3, p4};
  // The single points of all profiles come first, then one polyline per profile, with the
  // numbering running on: points 1 to 5, polylines 6 and 7. The corner (1, 0, 0), shared by both
  // lines of the first profile, is written once.
  for (int i = 0; i < 5; ++i) expected += "LINE      " + std::to_string(i + 1) + " \n" + points[i];
  expected += std::string("LINE      6 \n") + p0 + p1 + p2;
  expected += std::string("LINE      7 \n") + p3 + p4;
  EXPECT_EQ(ReadFile("testlin.lin"), expected);
}

struct LinRecord {
  int number;
  std::vector<P3> points;
};

// Skips the two heading lines, opens a record at each "LINE" and adds the following points to it.
// A file that can't be opened gives an empty list, so callers check the number of records before
// they index.
std::vector<LinRecord> ReadLin(const std::string &path) {
  std::vector<LinRecord> out;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.rfind("LINE", 0) == 0) {
      out.push_back({std::stoi(line.substr(4)), {}});
      continue;
    }
    P3 p{};
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_EQ(std::sscanf(line.c_str(), "%f %f %f", &p.x, &p.y, &p.z), 3) << line;
    if (!out.empty()) out.back().points.push_back(p);
  }
  return out;
}

float Dist(P3 a, P3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

double Angle(P3 c, P3 a, P3 b) {
  double ax = a.x - c.x, ay = a.y - c.y, az = a.z - c.z, bx = b.x - c.x, by = b.y - c.y, bz = b.z - c.z;
  double cosine = (ax * bx + ay * by + az * bz) /
                  (std::sqrt(ax * ax + ay * ay + az * az) * std::sqrt(bx * bx + by * by + bz * bz));
  // Rounding can take the cosine just past 1, where acos would return NaN, so it is clamped first.
  // The result has no sign and lies between 0 and pi.
  return std::acos(std::max(-1.0, std::min(1.0, cosine)));
}

// Line-arc-line profiles in sections at different headings, arcs turning
// either way: eleven single points, then the polyline of the same points,
// the six interior points on the arc in seven equal angles from its start.
TEST_F(OutputDir, LineFileSamplesArcsInEqualAngles) {
  struct Case {
    float heading;  // section axis angle in top view
    P3 end;     // arc end and centre: x along the axis from the arc start, z
    P3 centre;
  };
  const Case cases[] = {
      {0.0f, {5, 0, -5}, {0, 0, -5}},    // concave, from the top of the circle
      {0.0f, {5, 0, -5}, {5, 0, 0}},     // convex, turning the other way
      {0.9273f, {5, 0, -5}, {0, 0, -5}}, // axis (0.6, 0.8)
      {2.5f, {3, 0, 3}, {3, 0, 0}},      // climbing, radius 3
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.heading);
    const float ax = std::cos(c.heading), ay = std::sin(c.heading);
    // The arc starts one unit along the axis from (1, 0, 0). For the axis (0.6, 0.8) that is (1.6,
    // 0.8, 0).
    auto world = [&](P3 s) { return P3{1 + ax * (1 + s.x), ay * (1 + s.x), s.z}; };  // s.x along the axis
    P3 start = world({0, 0, 0}), end = world(c.end), centre = world(c.centre), before = {1, 0, 0};
    P3 tail = {end.x, end.y, end.z - 2};
    Group group;
    Profile *p = NewProfile(3, before, tail);
    p->axis[0] = ax;
    p->axis[1] = ay;
    Append(p, Line(before, start));
    // The stored radius is 5 in every case, though the last arc measures 3. The checks below take
    // the radius from the centre's distance instead.
    Append(p, Arc(start, end, centre, 5.0f));
    Append(p, Line(end, tail));
    group.Add(p);
    ASSERT_EQ(TestingOutput(&group.g), 0);
    std::vector<LinRecord> recs = ReadLin("testlin.lin");
    ASSERT_EQ(recs.size(), 12u);
    for (int i = 0; i < 11; ++i) {
      EXPECT_EQ(recs[i].number, i + 1);
      ASSERT_EQ(recs[i].points.size(), 1u);
    }
    EXPECT_EQ(recs[11].number, 12);
    ASSERT_EQ(recs[11].points.size(), 11u);
    // Exact equality holds because both records must print the same text for a point.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Dist(recs[11].points[i], recs[i].points[0]), 0.0f);
    const std::vector<P3> &pts = recs[11].points;
    const P3 fixed[] = {before, start, end, end, tail};
    // The arc's end appears twice: at 8 as the last point of the arc, after the samples at 2 to 7,
    // and at 9 as the start of the next line.
    const int at[] = {0, 1, 8, 9, 10};
    for (int i = 0; i < 5; ++i) EXPECT_LT(Dist(pts[at[i]], fixed[i]), 1e-5f) << at[i];
    const float r = Dist(end, centre);
    const double sweep = Angle(centre, start, end);
    for (int k = 1; k <= 6; ++k) {
      const P3 q = pts[1 + k];
      EXPECT_NEAR(Dist(q, centre), r, 2e-5f * r) << k;
      EXPECT_NEAR(Angle(centre, start, q), sweep * k / 7.0, 1e-5) << k;
      // The angle from the start alone can't tell which way the arc was followed. For a quarter
      // arc and k = 1, a point on the wrong side of the start also gives 12.86 degrees, but lies
      // 102.86 from the end instead of 77.14.
      EXPECT_NEAR(Angle(centre, q, end), sweep * (7 - k) / 7.0, 1e-5) << k;
      // In the vertical section plane through the start.
      EXPECT_NEAR((q.x - start.x) * -ay + (q.y - start.y) * ax, 0.0, 1e-5) << k;
    }
  }
}

// Arcs of radius 0.001 or more get their six interior points and their end
// point (eleven points), smaller ones none: only the arc's start and the
// next line's ends.
TEST_F(OutputDir, OnlyArcsOfTheSampledRadiusGetInteriorPoints) {
  const struct {
    float radius;
    std::size_t points;
  } cases[] = {{0.0009f, 4}, {0.001f, 11}, {0.005f, 11}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.radius);
    Group group;
    group.Add(LineArcLine(4, c.radius));
    ASSERT_EQ(TestingOutput(&group.g), 0);
    std::vector<LinRecord> recs = ReadLin("testlin.lin");
    // One record for each single point, plus the polyline through them all.
    ASSERT_EQ(recs.size(), c.points + 1);
    ASSERT_EQ(recs.back().points.size(), c.points);
    const P3 ends[] = {{0, 0, 0}, {1, 0, 0}, {6, 0, -5}, {6, 0, -7}};
    // Counted from the back, the last two places are the ends of the closing line: 2 and 3 of four
    // points, 9 and 10 of eleven.
    const std::size_t at[] = {0, 1, c.points - 2, c.points - 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Dist(recs.back().points[at[i]], ends[i]), 0.0f) << i;
  }
}

TEST(CorrectPartOffset, MovesEveryStoredPointOfEveryGroup) {
  Group first, second;
  first.Add(LineArcLine(1));
  second.Add(LineArcLine(2));
  first.g.next = &second.g;
  CorrectPartOffset(0.75f, &first.g);
  // Unlinked again because `second` is destroyed before `first`, which would otherwise hold a
  // dangling pointer.
  first.g.next = nullptr;
  for (const Group *g : {&first, &second}) {
    const Profile *p = g->g.first;
    EXPECT_EQ(p->start->z, 0.75f);
    // These sums are exact in binary, so the test can ask for equality.
    EXPECT_EQ(p->end->z, -7.0f + 0.75f);
    const float starts[] = {0, 0, -5}, ends[] = {0, -5, -7};
    int i = 0;
    for (const Line_Arc *s = p->first_seg; s; s = s->next, ++i) {
      // Neighbouring segments meet at the same height, and each end must move exactly once: the
      // joint at -5 goes to -4.25 on both sides, where a double shift would give -3.5.
      EXPECT_EQ(s->start->z, starts[i] + 0.75f);
      EXPECT_EQ(s->end->z, ends[i] + 0.75f);
      // Straight lines have no centre to move.
      if (s->centre) {
        EXPECT_EQ(s->centre->z, -5.0f + 0.75f);
      }
    }
    EXPECT_EQ(p->start->x, 0.0f);
    EXPECT_EQ(p->last_seg->end->x, 6.0f);
  }
}

}  // namespace
