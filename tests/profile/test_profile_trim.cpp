// Crossing counts and trimming of profile rings. The crossing search is
// pinned against the plain comparison of every pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "fixtures.h"
#include "model.h"
#include "profile_crossings.h"
#include "profile_rings.h"
#include "profile_stage.h"

using namespace rings;

namespace {

std::vector<int> Crossings(const Group &group) {
  std::vector<int> out;
  for (const Profile *p = group.g.first; p; p = p->next) out.push_back(p->crossings);
  return out;
}

TEST(CheckProfilesInt, CountsOnlyInteriorCrossingsOfValidChords) {
  struct Case {
    const char *what;
    float b[4];  // second chord; the first runs from (0, 0) to (2, 0)
    int crossings;
  };
  const Case cases[] = {
      {"crossing", {1, -1, 1, 1}, 1},
      {"touching at an end", {2, 0, 3, 1}, 0},
      {"ending on the other's end", {0, 1, 0, 0}, 0},
      {"end on the other's interior", {1, 0, 1, 1}, 0},
      {"parallel", {0, 1, 2, 1}, 0},
      {"collinear overlap", {1, 0, 3, 0}, 0},
      {"apart", {3, -1, 3, 1}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Group group;
    group.Add(Chord(1, 0, 0, 2, 0));
    group.Add(Chord(2, c.b[0], c.b[1], c.b[2], c.b[3]));
    int max = -1;
    EXPECT_EQ(CheckProfilesInt(&group.g, &max), c.crossings);
    EXPECT_EQ(max, c.crossings);
    EXPECT_EQ(Crossings(group), std::vector<int>(2, c.crossings));
  }
}

TEST(CheckProfilesInt, ReturnsTheLargestCountAndIgnoresInvalidProfiles) {
  Group group;
  group.Add(Chord(1, 0, 0, 4, 0));
  for (int i = 0; i < 3; ++i) group.Add(Chord(2 + i, 0.5f + i, -1, 0.5f + i, 1));
  Profile *rejected = Chord(9, 3.8f, -1, 3.8f, 1);
  rejected->status = -2;
  rejected->crossings = 7;  // an invalid profile keeps its old count
  group.Add(rejected);
  int max = 0;
  EXPECT_EQ(CheckProfilesInt(&group.g, &max), 3);
  EXPECT_EQ(Crossings(group), (std::vector<int>{3, 1, 1, 1, 7}));
}

// Profiles leaving a noisy ring outwards in noisy directions, so that some
// of them cross; a few are exact copies and a few start on a neighbour's end.
void RandomRing(Group *group, unsigned seed, int n, float spread) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    float a = 6.2831853f * i / n;
    float r = 10.0f + 0.2f * u(rng);
    float x = r * std::cos(a), y = r * std::sin(a);
    float d = a + spread * u(rng), len = 1.0f + 0.5f * u(rng);
    float size = 1.0f + 0.5f * (u(rng) + 1.0f);
    if (i % 17 == 5 && group->g.last) {
      const Line_Arc *s = group->g.last->first_seg;
      group->Add(Chord(i + 1, s->start->x, s->start->y, s->end->x, s->end->y, size));
    } else if (i % 23 == 7 && group->g.last) {
      const Line_Arc *s = group->g.last->first_seg;
      group->Add(Chord(i + 1, s->end->x, s->end->y, x + len * std::cos(d), y + len * std::sin(d), size));
    } else {
      group->Add(Chord(i + 1, x, y, x + len * std::cos(d), y + len * std::sin(d), size));
    }
  }
}

// The search finds the pairs of the plain loop, and there are some.
void ExpectPlainPairs(const Group &group, std::size_t at_least) {
  ChordCrossings tree, plain;
  FindChordCrossings(&group.g, &tree);
  FindChordCrossingsPlain(&group.g, &plain);
  EXPECT_GT(plain.pairs.size(), at_least);
  std::sort(tree.pairs.begin(), tree.pairs.end());
  EXPECT_EQ(tree.pairs, plain.pairs);
}

TEST(CheckProfilesInt, SearchFindsThePairsOfThePlainLoop) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (float spread : {0.3f, 1.5f}) {
      SCOPED_TRACE(seed);
      Group group;
      RandomRing(&group, seed, 200 + 300 * static_cast<int>(seed), spread);
      ExpectPlainPairs(group, 10);
    }
  }
}

// Axis-parallel chords on a lattice, chords of length zero, repeated chords
// and chords through the same point: the cases where bounds only touch.
TEST(CheckProfilesInt, SearchKeepsTouchingAndDegenerateCases) {
  Group group;
  int label = 0;
  for (int i = 0; i < 6; ++i) {
    group.Add(Chord(++label, 0, static_cast<float>(i), 5, static_cast<float>(i)));
    group.Add(Chord(++label, static_cast<float>(i), -0.5f, static_cast<float>(i), 5.5f));
    group.Add(Chord(++label, static_cast<float>(i), static_cast<float>(i), static_cast<float>(i), static_cast<float>(i)));
  }
  for (int i = 0; i < 8; ++i) group.Add(Chord(++label, 2.5f, 2.5f, 2.5f + std::cos(0.4f * i), 2.5f + std::sin(0.4f * i)));
  for (int i = 0; i < 3; ++i) group.Add(Chord(++label, -1, -1, 6, 6));
  group.Add(Chord(++label, 1e6f, 1e6f, 1e6f + 1, 1e6f + 1));
  ExpectPlainPairs(group, 40);
}

// The crossing passes exactly as specified: full walks, full recounts.
int PlainRecount(Group *group) {
  ChordCrossings plain;
  FindChordCrossingsPlain(&group->g, &plain);
  return RecountCrossings(&group->g, plain);
}

void PlainCrossingPasses(Group *group) {
  int m = PlainRecount(group);
  int previous = -1;
  for (int r = 1; m >= 2; ++r) {
    Profile *smallest = nullptr;
    int counted = 0;
    for (Profile *p = group->g.first; p; p = p->next) {
      if (p->status < 2 || p->crossings != m) continue;
      p->status = -2;
      if (!smallest || p->size < smallest->size) smallest = p;
      if (++counted >= 3) smallest->status = 2;
    }
    if (r > 1000 && previous == m && smallest) smallest->status = -2;
    previous = m;
    m = PlainRecount(group);
    if (r > 2000) break;
  }
  for (int r = 1; m == 1; ++r) {
    Profile *largest = nullptr;
    for (Profile *p = group->g.first; p; p = p->next)
      if (p->status >= 2 && p->crossings == 1 && (!largest || p->size > largest->size)) largest = p;
    if (largest) largest->status = -2;
    m = PlainRecount(group);
    if (r > 1000) break;
  }
  for (Profile *p = group->g.first; p;) {
    Profile *next = p->next;
    if (p->status < 2) DeleteProfileInList(p, &group->g.first, &group->g.last);
    p = next;
  }
}

TEST(TrimProfiles, CrossingPassesMatchThePlainPasses) {
  for (unsigned seed = 11; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    Group trimmed, plain;
    RandomRing(&trimmed, seed, 400, seed % 2 ? 1.2f : 3.0f);
    RandomRing(&plain, seed, 400, seed % 2 ? 1.2f : 3.0f);
    TrimProfiles(nullptr, nullptr, &trimmed.g, 0.0f);
    PlainCrossingPasses(&plain);
    EXPECT_LT(plain.Labels().size(), 380u);
    EXPECT_EQ(trimmed.Labels(), plain.Labels());
    EXPECT_EQ(CheckProfilesInt(&trimmed.g, nullptr), 0);
  }
}

TEST(TrimProfiles, RemovesShortProfilesAtAnyTolerance) {
  for (float tolerance : {0.0f, 0.02f}) {
    Group group;
    group.Add(Chord(1, 0, 0, 1, 0, 1.0f));
    group.Add(Chord(2, 0, 1, 1, 1, 0.0005f));
    group.Add(Chord(3, 0, 2, 1, 2, 0.001f));
    TrimProfiles(nullptr, nullptr, &group.g, tolerance);
    EXPECT_EQ(group.Labels(), (std::vector<int>{1, 3}));
  }
}

TEST(TrimProfiles, TwoProfilesCrossingEachOtherLoseTheLonger) {
  for (bool longer_first : {true, false}) {
    Group group;
    group.Add(Chord(1, 0, 0, 2, 0, longer_first ? 3.0f : 2.0f));
    group.Add(Chord(2, 1, -1, 1, 1, longer_first ? 2.0f : 3.0f));
    group.Add(Chord(3, 5, 0, 6, 0, 9.0f));
    TrimProfiles(nullptr, nullptr, &group.g, 0.0f);
    EXPECT_EQ(group.Labels(), (std::vector<int>{longer_first ? 2 : 1, 3}));
  }
}

// Two horizontal and two vertical chords: each crosses two. Of the profiles
// with the most crossings, the smallest seen is kept from the third one on.
TEST(TrimProfiles, ManyCrossingsKeepTheSmallestFromTheThirdOn) {
  struct Case {
    bool interleaved;  // list order H, V, H, V instead of H, H, V, V
    float sizes[4];
    std::vector<int> kept;
  };
  const Case cases[] = {
      {false, {4, 3, 2, 1}, {3, 4}},  // smallest moves on: both later ones kept
      {false, {1, 2, 3, 4}, {1}},     // the first stays the smallest: kept alone
      {false, {2, 2, 2, 2}, {1}},     // a tie keeps the first
      {true, {2, 3, 1, 4}, {3}},      // the smallest of the first two is not kept
  };
  for (const Case &c : cases) {
    Group group;
    const float chords[4][4] = {{0, 0, 3, 0}, {0, 1, 3, 1}, {1, -1, 1, 2}, {2, -1, 2, 2}};
    const int order[2][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}};
    for (int i = 0; i < 4; ++i) {
      const float *k = chords[order[c.interleaved][i]];
      group.Add(Chord(i + 1, k[0], k[1], k[2], k[3], c.sizes[i]));
    }
    TrimProfiles(nullptr, nullptr, &group.g, 0.0f);
    EXPECT_EQ(group.Labels(), c.kept);
  }
}

// Profiles side by side (no crossings), with given arc counts, sizes, labels.
struct RingProfile {
  int label;
  int arcs;
  float size;
};

std::vector<int> TrimRing(const std::vector<RingProfile> &ring, float tolerance) {
  Group group;
  float y = 0.0f;
  for (const RingProfile &r : ring) {
    group.Add(Chord(r.label, 0, y, 1, y, r.size, r.arcs));
    y += 1.0f;
  }
  TrimProfiles(nullptr, nullptr, &group.g, tolerance);
  return group.Labels();
}

struct RingCase {
  const char *what;
  std::vector<RingProfile> ring;
  float tolerance;
  std::vector<int> kept;
};

void CheckRings(const std::vector<RingCase> &cases) {
  for (const RingCase &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TrimRing(c.ring, c.tolerance), c.kept);
  }
}

TEST(TrimProfiles, NeighbourTestOnlyWithAPositiveTolerance) {
  CheckRings({
      {"unlike both, tolerance 0", {{1, 1, 1}, {2, 2, 2}, {3, 1, 3}, {4, 1, 4}}, 0.0f, {1, 2, 3, 4}},
      {"unlike both, tolerance 0.01", {{1, 1, 1}, {2, 2, 2}, {3, 1, 3}, {4, 1, 4}}, 0.01f, {1, 3, 4}},
      {"neighbours are cyclic", {{1, 2, 1}, {2, 1, 2}, {3, 1, 3}, {4, 1, 4}}, 0.01f, {2, 3, 4}},
      // 3 is unlike both of its neighbours although 2 itself goes.
      {"rejected neighbours still count",
       {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 1, 4}, {5, 1, 5}}, 0.01f, {1, 4, 5}},
      // Only a neighbour still valid when p is tested can reject it.
      {"three arcs more than a valid neighbour",
       {{1, 0, 1}, {2, 3, 2}, {3, 3, 3}, {4, 0, 4}}, 0.01f, {2, 4}},
      // 1 goes by its cyclic predecessor 4, then 2 by its successor 3.
      {"three arcs fewer than a valid predecessor",
       {{1, 0, 1}, {2, 0, 2}, {3, 3, 3}, {4, 3, 4}}, 0.01f, {3, 4}},
      {"two arcs more than a valid neighbour",
       {{1, 0, 1}, {2, 2, 2}, {3, 2, 3}, {4, 0, 4}}, 0.01f, {1, 2, 3, 4}},
  });
}

TEST(TrimProfiles, NearDuplicatesWithinTheCappedTolerance) {
  CheckRings({
      {"1.00 then 1.01 at 0.02", {{1, 0, 1.00f}, {2, 0, 1.01f}}, 0.02f, {2}},
      {"1.01 then 1.00 at 0.02", {{1, 0, 1.01f}, {2, 0, 1.00f}}, 0.02f, {1}},
      {"equal sizes keep the first", {{1, 0, 1.00f}, {2, 0, 1.00f}}, 0.02f, {1}},
      {"1.00 then 1.01 at 0.005", {{1, 0, 1.00f}, {2, 0, 1.01f}}, 0.005f, {1, 2}},
      {"0.5 acts as 0.03: 2% apart", {{1, 0, 1.00f}, {2, 0, 1.02f}}, 0.5f, {2}},
      {"0.5 acts as 0.03: 4% apart", {{1, 0, 1.00f}, {2, 0, 1.04f}}, 0.5f, {1, 2}},
      {"a run shrinking within tolerance", {{1, 0, 1.03f}, {2, 0, 1.02f}, {3, 0, 1.01f}, {4, 0, 1.5f}}, 0.02f, {1, 4}},
      // 3 stops the scan of 1, then gives 2 back as its unlike predecessor.
      {"another arc count ends the scan", {{1, 0, 1.02f}, {2, 0, 1.01f}, {3, 1, 1.00f}, {4, 1, 1.5f}}, 0.02f,
       {1, 2, 3, 4}},
      {"a repeated start label ends the scan", {{1, 0, 1.01f}, {2, 0, 1.00f}, {2, 0, 1.00f}}, 0.02f,
       {1, 2, 2}},
  });
}

// A profile that is not sound (here an in-plane axis of length 0.9, or a
// NaN size) takes no part in the trimming: as one never designed it cannot
// remove the sound profile that crosses it (the larger of a crossing pair
// goes) nor the sound profiles after it (a NaN size is within any tolerance
// of every other).
TEST(FinishProfiles, UnsoundProfilesTakeNoPartInTheTrimming) {
  struct Case {
    const char *what;
    float tolerance;
    std::vector<int> kept;
  };
  const Case cases[] = {{"crossing", 0.0f, {1, 3}}, {"near-duplicate", 0.02f, {2, 3}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Group group;
    if (c.tolerance == 0.0f) {
      group.Add(Chord(1, 0, 0, 2, 0, 3.0f));
      Profile *unsound = Chord(2, 1, -1, 1, 1, 2.0f);
      unsound->axis[0] = 0.9f;
      group.Add(unsound);
      group.Add(Chord(3, 5, 0, 6, 0, 9.0f));
    } else {
      group.Add(Chord(1, 0, 0, 1, 0, std::nanf("")));
      group.Add(Chord(2, 0, 1, 1, 1, 1.0f));
      group.Add(Chord(3, 0, 2, 1, 2, 2.0f));
    }
    FinishProfiles(nullptr, nullptr, &group.g, c.tolerance);
    EXPECT_EQ(group.Labels(), c.kept);
  }
}

// The counts of a finished group say where each profile went: designed
// (with a chain), undone as unfit to write or as failing the chain tests of
// the written file (with a line naming it), removed by the trimming; every
// profile taken out is listed with its cause.
TEST(FinishProfiles, ReportsWhereTheProfilesWent) {
  Group group;
  group.Add(Chord(1, 0, 0, 1, 0));
  group.Add(Chord(2, 0, 5, 1, 5, 0.0005f));             // too short
  group.Add(Chord(3, 10, 0, 12, 0, 3.0f));              // crosses 4, the longer
  group.Add(Chord(4, 11, -1, 11, 1, 2.0f));
  Profile *never = NewProfile(5, {0, 9, 0}, {1, 9, 0});  // never designed
  never->cause = kCauseNoLanding;
  group.Add(never);
  group.Add(Chord(6, 0, 20, 1, 20, 2e18f));             // too large to write
  // Sound as designed, but its arc count is not the file's: the chain tests
  // of the written file drop it.
  group.Add(Chord(7, 0, 30, 1, 30, 1.0f, 1));
  ProfileStageReport report{};
  report.sections = 7;  // set by the stage, left alone here
  std::FILE *out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  FinishProfiles(nullptr, nullptr, &group.g, 0.0f, &report, std::numeric_limits<double>::quiet_NaN(), out);
  std::rewind(out);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_STREQ(line,
               "Profile of GRID 7 dropped, its chain fails the file's tests: arc count 1 but 0 arcs \n");
  EXPECT_EQ(std::fgets(line, sizeof line, out), nullptr);
  std::fclose(out);
  EXPECT_EQ(group.Labels(), (std::vector<int>{1, 4}));
  EXPECT_EQ(report.sections, 7);
  EXPECT_EQ(report.designed, 6);
  EXPECT_EQ(report.unsound, 1);
  EXPECT_EQ(report.failed_chain, 1);
  EXPECT_EQ(report.trimmed, 2);
  std::vector<std::pair<int, int>> lost;
  for (const LostProfile &l : report.lost) lost.push_back({l.label, l.cause});
  EXPECT_EQ(lost, (std::vector<std::pair<int, int>>{
                      {2, kCauseShort}, {3, kCauseCrossing}, {5, kCauseNoLanding}, {6, kCauseUnsound}, {7, kCauseChain}}));
}

// Before the trimming each chain gets the tests of the written file: in a
// group of a good chain (GRID 1) and a faulty one (GRID 2) only the faulty
// one is dropped, with one line naming it and its faults.
TEST(FinishProfiles, DropsChainsFailingTheFileTests) {
  // A strip binder over x 0..10, y -1..3, on the plane z = 0.25 x.
  Model *strip = BuildModel({{0, -1, 0}, {5, -1, 1.25f}, {10, -1, 2.5f}, {0, 3, 0}, {5, 3, 1.25f}, {10, 3, 2.5f}},
                            {{ELEM_QUAD4, {1, 2, 5, 4}}, {ELEM_QUAD4, {2, 3, 6, 5}}});
  ASSERT_NE(strip, nullptr);
  const double none = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *what;
    const Model *binder;
    double level;
    std::vector<P3> good, faulty;  // the points of a chain of straights
    const char *faults;
  };
  const Case cases[] = {
      // Landing at x 2, on the binder at 0.5; at the slope 0.25 the end 2
      // further out belongs at 0.5 + 0.25 * 2 = 1.0. At 0.99 it is 0.01 off,
      // ten times the tolerance of 0.001.
      {"end off the binder's slope at the landing", strip, none, {{2, 0, 0.5f}, {4, 0, 1.0f}},
       {{2, 2, 0.5f}, {4, 2, 0.99f}},
       "end at z 0.990000, off the line through the landing at the binder's slope there (0.250000 to 0.250000)"},
      {"end off the level without binder", nullptr, -10.0, {{0, 0, -10}, {2, 0, -10}},
       {{0, 2, -10}, {2, 2, -9.99f}}, "final straight off the level -10.000000"},
      // 0.0009996 above the level lies within 0.001; the file's six decimals
      // carry it as 0.001000, which the checker reads as just beyond.
      {"end off the level as the file carries it", nullptr, 0.0, {{0, 0, 0}, {2, 0, 0}},
       {{0, 2, 0}, {2, 2, 0.0009996f}}, "final straight off the level 0.000000"},
      // A wall leaning back over the part, (-0.25, 0, 1): it turns by
      // 90 + atan(0.25) = 104.036243 degrees from and to the straights along x.
      {"a segment running back towards the part", nullptr, none, {{0, 0, 0}, {2, 0, 0}},
       {{0, 2, 0}, {1, 2, 0}, {0.75f, 2, 1}, {2, 2, 1}},
       "segment 2 runs back towards the part; the tangent turns by 104.036243 degrees from segment 1 to segment 2; "
       "the tangent turns by 104.036243 degrees from segment 2 to segment 3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Group group;
    for (const std::vector<P3> *points : {&c.good, &c.faulty}) {
      Profile *p = NewProfile(points == &c.good ? 1 : 2, points->front(), points->back());
      for (std::size_t i = 1; i < points->size(); ++i) Append(p, Line((*points)[i - 1], (*points)[i]));
      group.Add(p);
    }
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(DropFailingChains(&group.g, c.binder, c.level, out), 1);
    std::rewind(out);
    std::string printed;
    for (int ch; (ch = std::fgetc(out)) != EOF;) printed += static_cast<char>(ch);
    std::fclose(out);
    EXPECT_EQ(printed, std::string("Profile of GRID 2 dropped, its chain fails the file's tests: ") + c.faults + " \n");
    const Profile *good = group.g.first, *faulty = good->next;
    EXPECT_EQ(good->status, 2);
    EXPECT_EQ(good->segment_count, 1);
    EXPECT_NE(good->first_seg, nullptr);
    EXPECT_LT(faulty->status, 2);
    EXPECT_EQ(faulty->cause, kCauseChain);
    EXPECT_EQ(faulty->first_seg, nullptr);
    EXPECT_EQ(faulty->segment_count, 0);
  }
  DestroyModel(strip);
}


// A straight of 1, a quarter arc of radius 1 down into a vertical wall of
// 1, a quarter arc of radius 1 onto the level 3 below, landing 3 out, and
// a final straight: 2 + pi long up to its landing.
void AppendFallingChain(Profile *p) {
  Append(p, Line({0, 0, 0}, {1, 0, 0}));
  Append(p, Arc({1, 0, 0}, {2, 0, -1}, {1, 0, -1}, 1.0f));
  Append(p, Line({2, 0, -1}, {2, 0, -2}));
  Append(p, Arc({2, 0, -2}, {3, 0, -3}, {3, 0, -2}, 1.0f));
  Append(p, Line({3, 0, -3}, {5, 0, -3}));
  p->arc_count = 2;
}

// A chain that its design balanced is dropped when, as emitted, its
// developed length misses 1.5 times the material that feeds it by more
// than 0.01. The chain: a straight of 1, a quarter arc of radius 1 down
// into a vertical wall of 1, a quarter arc of radius 1 onto the level
// 3 below, landing 3 out: 2 + pi long up to its landing. Without binder
// the material is the reach, 3, plus the feed; on a flat binder at the
// level it is the trace from its first point 1 behind the start, 4, plus
// the feed. The feeds that balance are (2 + pi) / 1.5 less those; a feed
// off by 0.072273 makes the balance 5.25, off by -0.108407.
TEST(FinishProfiles, DropsChainsOffTheirMaterialBalance) {
  Model *flat = BuildModel({{-1, -1, -3}, {10, -1, -3}, {-1, 1, -3}, {10, 1, -3}}, {{ELEM_QUAD4, {1, 2, 4, 3}}});
  ASSERT_NE(flat, nullptr);
  const double developed = 2.0 + M_PI;
  struct Case {
    const char *what;
    const Model *binder;
    std::vector<float> trace, faulty_trace;  // x of the trace points, at y 0 and z -3
    double material;                         // the material up to the landing besides the feed
    int design_balanced;
    float faulty_feed;
    const char *faults;  // null: kept
  };
  const Case cases[] = {
      {"without binder", nullptr, {}, {}, 3.0, 1, 0.5f,
       "developed length 5.141593, off its material balance 5.250000 by -0.108407"},
      {"on a binder", flat, {-1, 1, 4, 10}, {-1, 1, 4, 10}, 4.0, 1, -0.5f,
       "developed length 5.141593, off its material balance 5.250000 by -0.108407"},
      {"a trace that ends short of the landing", flat, {-1, 1, 4, 10}, {-1, 1, 2}, 4.0, 1,
       float(developed / 1.5 - 4.0), "its landing lies off its binder trace"},
      // The landing at the trace's end, beyond it by the rounding of floats.
      {"a trace that ends at the landing", flat, {-1, 1, 4, 10}, {-1, 1, 2.999995f}, 4.0, 1,
       float(developed / 1.5 - 4.0), nullptr},
      {"a shape its design does not balance", nullptr, {}, {}, 3.0, 0, 0.5f, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Group group;
    for (int label : {1, 2}) {
      Profile *p = NewProfile(label, {0, 0, 0}, {5, 0, -3});
      AppendFallingChain(p);
      p->balanced = c.design_balanced;
      p->feed = label == 1 ? float(developed / 1.5 - c.material) : c.faulty_feed;
      const std::vector<float> &trace = label == 1 ? c.trace : c.faulty_trace;
      if (!trace.empty()) {
        p->trace = QenNew<Curve>();
        for (float x : trace) DefineDoubleListCurvePoints(p->trace, Pt({x, 0, -3}), &p->trace->num_points);
      }
      group.Add(p);
    }
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(DropFailingChains(&group.g, c.binder, c.binder ? std::nan("") : -3.0, out), c.faults ? 1 : 0);
    std::rewind(out);
    std::string printed;
    for (int ch; (ch = std::fgetc(out)) != EOF;) printed += static_cast<char>(ch);
    std::fclose(out);
    EXPECT_EQ(printed, c.faults ? std::string("Profile of GRID 2 dropped, its chain fails the file's tests: ") +
                                      c.faults + " \n"
                                : std::string());
    EXPECT_EQ(group.g.first->status, 2);
    EXPECT_EQ(group.g.first->next->status, c.faults ? -3 : 2);
  }
  DestroyModel(flat);
  // The tolerance is 0.01 either way: a chain 0.0095 off is kept, one
  // 0.0105 off is dropped.
  for (const double off : {-0.0105, -0.0095, 0.0095, 0.0105}) {
    SCOPED_TRACE(off);
    Group group;
    Profile *p = NewProfile(1, {0, 0, 0}, {5, 0, -3});
    AppendFallingChain(p);
    p->balanced = 1;
    p->feed = float((developed - off) / 1.5 - 3.0);
    group.Add(p);
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(DropFailingChains(&group.g, nullptr, -3.0, out), std::fabs(off) > 0.01 ? 1 : 0);
    std::fclose(out);
  }
}

}  // namespace
