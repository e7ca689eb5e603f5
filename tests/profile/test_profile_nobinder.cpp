// The design without binder on hand-made records: the level the profiles
// fall to, the wall angle and draw-bead passes, the shelf and bump shapes,
// and the graded design of a part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "PmxRecord.h"
#include "design_traces.h"
#include "fixtures.h"
#include "model.h"
#include "profile.h"
#include "profile_design.h"
#include "profile_nobinder.h"
#include "profile_quill.h"
#include "profile_shape.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// One block with level edge and landing, no first straight and radii
// summing to s, falling h: for wall angle a the wall is
// L = (h - s (1 - sin a)) / cos a, the developed length L + s (pi/2 - a) and
// the horizontal extent L sin a + s cos a. Balanced when the developed
// length is 1.5 times the extent plus the material in front.
struct LevelBlock {
  double h, s, available;
  double Wall(double a) const { return (h - s * (1.0 - std::sin(a))) / std::cos(a); }
  double Extent(double a) const { return Wall(a) * std::sin(a) + s * std::cos(a); }
  double Developed(double a) const { return Wall(a) + s * (kHalfPi - a); }
  double Balance(double a, double drawbead = 0.0) const {
    return Developed(a) - 1.5 * (Extent(a) + available + drawbead);
  }
  // Falling deeper only helps, and a wall near the horizontal never
  // balances: a wall angle exists from this depth on.
  static double Deepest(double s, double available) { return s * (2.5 - kHalfPi) + 1.5 * available; }
  double Alpha() const {
    double lo = 0.0, hi = kHalfPi - 1e-6;
    for (int i = 0; i < 100; ++i) {
      const double m = 0.5 * (lo + hi);
      (Balance(lo) * Balance(m) <= 0.0 ? hi : lo) = m;
    }
    return lo;
  }
};

// A record whose part point is at height z over the trace that a run
// without binder gives it: level at z 0, from below the part point out to
// ten heights.
HandSection Section(float z, float available, float heading = 0.0f, float limit = 1.3962634f) {
  HandSection sec;
  sec.start[2] = z;
  sec.heading = heading;
  sec.trace = {{0.0f, 0.0f}, {30.0f, 0.0f}};
  sec.blank_u = -available;
  sec.r1 = sec.r2 = 0.5f;
  sec.wall_limit = limit;
  return sec;
}

ProfileDesign *Add(HandDesign *d, const HandSection &sec) {
  ProfileDesign *r = AddHandSection(d, sec);
  EXPECT_NE(r, nullptr);
  return r;
}

// The level and the counters of the wall angle pass.
void ExpectResult(const NoBinderResult &r, float z0, int solved, int unsolved, int within) {
  EXPECT_EQ(r.z0, z0);
  EXPECT_EQ(r.solved, solved);
  EXPECT_EQ(r.unsolved, unsolved);
  EXPECT_EQ(r.within, within);
}

// Coordinate of the point along the profile's section away from its start.
float AlongSection(const Profile *p, const GeometryPoint *g) {
  return (g->x - p->start->x) * p->axis[0] + (g->y - p->start->y) * p->axis[1];
}

TEST(DesignWithoutBinder, ShallowPartBalancesEveryProfileOnTheLowestLevel) {
  // Off_Min is R1 + R2 = 1 for a level edge, so the lowest part point 0.5
  // sets the level -0.5; from there every profile balances within the limit.
  struct Rec {
    float z, available, heading;
  } recs[] = {{2.0f, 0.0f, 0.0f}, {2.0f, -0.5f, 1.0f}, {1.5f, 0.2f, 2.5f}, {0.5f, 0.0f, -2.0f}};
  HandDesign hd;
  for (const Rec &r : recs) Add(&hd, Section(r.z, r.available, r.heading));
  NoBinderResult res{};
  ASSERT_EQ(DesignWithoutBinder(hd.head, hd.first, 100.0f, &res), 0);
  ExpectResult(res, -0.5f, 4, 0, 4);
  const ProfileDesign *rec = hd.head;
  const Profile *p = hd.first;
  for (const Rec &r : recs) {
    ASSERT_TRUE(rec && p);
    const LevelBlock b{r.z + 0.5, 1.0, r.available};
    const double alpha = b.Alpha();
    EXPECT_EQ(rec->shape.state, 1) << r.z;
    EXPECT_EQ(rec->shape.type, 2) << r.z;
    EXPECT_NEAR(rec->shape.alpha, alpha, 1e-3) << r.z;
    EXPECT_FLOAT_EQ(rec->shape.depth, r.z + 0.5f) << r.z;
    ASSERT_NE(p->last_seg, nullptr) << r.z;
    // Four segments and the final straight of length 0; the chain lands on
    // the level where the closed form puts it.
    EXPECT_EQ(p->segment_count, 5) << r.z;
    EXPECT_NEAR(p->last_seg->end->z, res.z0, 1e-4) << r.z;
    const double a = rec->shape.alpha;
    EXPECT_NEAR(AlongSection(p, p->last_seg->end), b.Extent(a), 1e-4) << r.z;
    EXPECT_NEAR(p->size, b.Developed(a), 1e-4) << r.z;
    rec = rec->next;
    p = p->next;
  }
}

TEST(DesignWithoutBinder, LevelIsLoweredUntilTheHeaviestProfileBalances) {
  // Material 2 in front of the second profile needs a fall of
  // 0.93 + 3 = 3.93, below the level -0.5 but above -100.
  HandDesign hd;
  Add(&hd, Section(0.5f, 0.0f));
  Add(&hd, Section(2.0f, 2.0f));
  const double deepest = LevelBlock::Deepest(1.0, 2.0);
  ASSERT_GT(deepest, 2.5);
  EXPECT_NEAR(CalculateOptHeight(hd.head, -0.5f, kLowestBinderLevel), 2.0 - deepest, 1e-3);
  NoBinderResult res{};
  ASSERT_EQ(DesignWithoutBinder(hd.head, hd.first, 100.0f, &res), 0);
  EXPECT_NEAR(res.z0, 2.0 - deepest, 1e-3);
  EXPECT_EQ(hd.head->shape.state, 1);
  EXPECT_FLOAT_EQ(hd.tail->shape.depth, 2.0f - res.z0);
  EXPECT_NEAR(hd.first->last_seg->end->z, res.z0, 1e-4);
}

TEST(DesignWithoutBinder, LevelStaysWhenAProfileNeverBalancesAndEveryRecordGetsADrawBead) {
  // The third profile cannot balance even 102 below its part point; the
  // second balances only beyond its limit of 0.1 and is held there by a
  // draw bead instead of a shelf.
  HandDesign hd;
  ProfileDesign *plain = Add(&hd, Section(0.5f, 0.0f));
  ProfileDesign *steep = Add(&hd, Section(2.0f, 0.0f, 0.0f, 0.1f));
  ProfileDesign *hopeless = Add(&hd, Section(2.0f, 100.0f));
  ASSERT_GT(LevelBlock::Deepest(1.0, 100.0), 102.0);
  const LevelBlock b{2.5, 1.0, 0.0};
  ASSERT_GT(b.Alpha(), 0.1);
  NoBinderResult res{};
  ASSERT_EQ(DesignWithoutBinder(hd.head, hd.first, 100.0f, &res), 0);
  ExpectResult(res, -0.5f, 2, 1, 1);
  EXPECT_EQ(plain->shape.state, 1);
  EXPECT_LT(plain->shape.drawbead, 2e-3f);  // balanced already
  EXPECT_EQ(steep->shape.state, 1);
  EXPECT_EQ(steep->shape.type, 2);
  EXPECT_FLOAT_EQ(steep->shape.alpha, 0.1f);
  EXPECT_NEAR(steep->shape.drawbead, b.Balance(0.1) / 1.5, 1e-3);
  EXPECT_EQ(hopeless->shape.state, -2);
  EXPECT_EQ(hopeless->shape.type, 2);
  EXPECT_FLOAT_EQ(hopeless->shape.alpha, hopeless->shape.wall_limit);
  EXPECT_NE(hd.first->last_seg, nullptr);
  EXPECT_NE(hd.first->next->last_seg, nullptr);
  EXPECT_EQ(hd.last->first_seg, nullptr);
}

TEST(CalculatePremOffset, CountAndRangeAndALevelNeverAboveZero) {
  HandDesign hd;
  int count = -1;
  float lo = -1.0f, hi = -1.0f;
  EXPECT_EQ(CalculatePremOffset(nullptr, &count, &lo, &hi), 0.0f);
  EXPECT_EQ(count, 0);
  Add(&hd, Section(3.0f, 0.0f));
  Add(&hd, Section(1.5f, 0.0f));
  EXPECT_EQ(CalculatePremOffset(hd.head, &count, &lo, &hi), 0.0f);  // 1.5 - 1 lies above 0
  EXPECT_EQ(count, 2);
  EXPECT_EQ(lo, 1.5f);
  EXPECT_EQ(hi, 3.0f);
  // A wall limit below the edge's vertical drops R1 from the fall.
  Add(&hd, Section(0.25f, 0.0f));
  ProfileDesign *edge = Add(&hd, Section(0.25f, 0.0f, 0.0f, 1.6f));
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(CalculatePremOffset(hd.head, &count, &lo, &hi), -0.75f);
  edge->shape.wall_limit = 1.0f;
  edge->part_point[2] = -0.25f;
  EXPECT_EQ(CalculatePremOffset(hd.head, &count, &lo, &hi), -1.25f);
  EXPECT_EQ(lo, -0.25f);
}

TEST(CalculateNumProf, CountsTheProfilesThatBalanceAtALevel) {
  // Material 0.2 in front needs a fall of 0.93 + 0.3 = 1.23.
  HandDesign hd;
  Add(&hd, Section(1.0f, 0.2f));
  Add(&hd, Section(2.0f, 0.2f));
  const double need = LevelBlock::Deepest(1.0, 0.2);
  struct Case {
    float z0;
    int solved, unsolved;
  } cases[] = {{float(2.0 - need) + 0.01f, 0, 2}, {float(2.0 - need) - 0.01f, 1, 1},
               {float(1.0 - need) - 0.01f, 2, 0}, {kLowestBinderLevel, 2, 0}};
  for (const Case &c : cases) {
    int solved = -1, unsolved = -1;
    CalculateNumProf(hd.head, &solved, &unsolved, c.z0);
    EXPECT_EQ(solved, c.solved) << c.z0;
    EXPECT_EQ(unsolved, c.unsolved) << c.z0;
  }
}

// Bisection to 0.001 rad leaves a deep block's chain up to 0.02 off its
// balance (the wall grows 28 per rad at a fall of 20); the pass searches on
// until the balance holds within 0.001, and keeps the 0.001 result where
// that balances already.
TEST(CalculateNumProfAlfa, SteepWallIsSearchedToItsBalance) {
  const struct {
    float h, available;
    bool steep;
  } cases[] = {{20.0f, 0.5f, true}, {20.0f, 3.0f, true}, {3.0f, 0.5f, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "fall " << c.h << ", material " << c.available);
    HandDesign hd;
    ProfileDesign *r = Add(&hd, Section(c.h, c.available));
    CalcDepth(hd.head, 0.0f);
    ProfileShape coarse = r->shape;
    coarse.type = 2;
    coarse.alpha = Insert_Alfa(&coarse);
    const LevelBlock b{c.h, 1.0, c.available};
    EXPECT_EQ(std::fabs(b.Balance(coarse.alpha)) > kBalanceTolerance, c.steep) << b.Balance(coarse.alpha);
    int solved = 0, unsolved = 0, within = 0;
    CalculateNumProfAlfa(hd.head, &solved, &unsolved, &within);
    ASSERT_EQ(r->shape.state, 1);
    EXPECT_NEAR(r->shape.alpha, b.Alpha(), 5e-5);
    EXPECT_LE(std::fabs(b.Balance(r->shape.alpha)), 1e-3 + 1e-5);
    if (!c.steep) {
      EXPECT_EQ(r->shape.alpha, coarse.alpha);
    }
  }
}

// The no-binder wall angle search on level blocks, a row for each of its
// stop rules, the result found on the closed-form balance. The search to
// 0.001 rad keeps its b end where that balances within 0.001 (here by
// 0.00094: a tighter tolerance, or one more halving, which would move the b
// end, gives another angle), else its a end where that does; else it halves
// that bracket on to the first midpoint that balances within 0.001 (here
// by 0.00083, after ends 0.0019 and 0.0091 off: a looser tolerance keeps
// an end); where no angle a float holds balances (a fall of 20 landing
// 0.01 from the horizontal: a float step moves the balance by 0.01), the
// better of the two floats around the balance, the lower in one row and the
// upper in the other (a coarser last step ends further from it).
TEST(BalancedWallAngle, EachStopRuleByItsRow) {
  const double top = float(kShapeSteepestWall);
  enum Rule { kBEnd, kAEnd, kMidpoint, kFloatStep };
  const struct {
    Rule rule;
    double h;
    float available;
    bool lower = false;  // the float below the balance is the better
  } rows[] = {{kBEnd, 1.0, -0.5f},
              {kAEnd, 3.0, -1.65f},
              {kMidpoint, 3.0, -2.5f},
              {kFloatStep, 20.0, -665.0f, true},
              {kFloatStep, 20.0, -664.0f, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << "fall " << row.h << ", material " << row.available);
    const LevelBlock b{row.h, 1.0, row.available};
    const auto f = [&](double a) { return b.Balance(double(float(a))); };
    double lo = 0.0, hi = top;
    while (hi - lo >= 0.001) {
      const double m = 0.5 * (lo + hi);
      (f(hi) * f(m) < 0.0 ? lo : hi) = m;
    }
    const double mid = 0.5 * (lo + hi);
    float expected = -1.0f;
    switch (row.rule) {
      case kBEnd:
        ASSERT_LE(std::fabs(f(hi)), 1e-3);
        ASSERT_GT(std::fabs(f(hi)), 5e-4);
        ASSERT_LT(f(lo) * f(mid), 0.0);  // one more halving moves the b end
        expected = float(hi);
        break;
      case kAEnd:
        ASSERT_GT(std::fabs(f(hi)), 1e-3);
        ASSERT_LE(std::fabs(f(lo)), 1e-3);
        expected = float(lo);
        break;
      case kMidpoint: {
        ASSERT_GT(std::min(std::fabs(f(lo)), std::fabs(f(hi))), 1e-3);
        ASSERT_LE(std::min(std::fabs(f(lo)), std::fabs(f(hi))), 2e-3);
        double a = lo, c = hi, m = 0.5 * (a + c);
        for (int n = 0; n < 60 && std::fabs(f(m)) > 1e-3; ++n, m = 0.5 * (a + c)) (f(c) * f(m) < 0.0 ? a : c) = m;
        ASSERT_GT(std::fabs(f(m)), 5e-4);
        expected = float(m);
        break;
      }
      case kFloatStep: {
        double a = lo, c = hi;
        for (int n = 0; n < 200; ++n) (b.Balance(c) * b.Balance(0.5 * (a + c)) < 0.0 ? a : c) = 0.5 * (a + c);
        float below = float(a);
        if (double(below) > a) below = std::nextafter(below, 0.0f);
        const float above = std::nextafter(below, 2.0f);
        ASSERT_LT(b.Balance(below) * b.Balance(above), 0.0);
        ASSERT_GT(std::fabs(b.Balance(below)), 1e-3);
        ASSERT_GT(std::fabs(b.Balance(above)), 1e-3);
        expected = std::fabs(b.Balance(below)) < std::fabs(b.Balance(above)) ? below : above;
        ASSERT_EQ(expected == below, row.lower);
        break;
      }
    }
    ProfileShape s{};
    s.type = 2;
    s.r1 = s.r2 = 0.5f;
    s.depth = float(row.h);
    s.available = row.available;
    EXPECT_EQ(BalancedWallAngle(&s, 0.0f, float(top)), expected);
  }
}

TEST(CalDrawBAround, EachStateByItsRow) {
  const LevelBlock b{2.5, 1.0, 0.0};
  const float unset = 7.0f;  // horizontal distance before the pass
  struct Case {
    const char *what;
    int state;
    float limit, alpha, available;
    int state_after;
    float alpha_after;
    double drawbead;  // -1: stays 0
    double tolerance;
    bool extent;  // horizontal distance set to the shape's own extent
  } cases[] = {
      {"0: wall at the limit, bisected draw bead", 0, 0.3f, 1.0f, 0.0f, 1, 0.3f, b.Balance(0.3) / 1.5, 1e-3, false},
      {"-2: wall at the limit, the draw bead at once", -2, 0.3f, 1.0f, 0.0f, 1, 0.3f, b.Balance(0.3) / 1.5, 1e-5,
       false},
      {"-2: too much material stays", -2, 0.3f, 1.0f, 10.0f, -2, 0.3f, -1.0, 0.0, false},
      {"2: wall at the limit, its extent", 2, 0.3f, 1.0f, 0.0f, 1, 0.3f, b.Balance(0.3) / 1.5, 1e-3, true},
      {"1: wall kept", 1, 0.3f, 0.2f, 0.0f, 1, 0.2f, b.Balance(0.2) / 1.5, 1e-3, false},
      {"1: no draw bead balances", 1, 1.3f, 1.2f, 0.0f, 1, 1.2f, -1.0, 0.0, false},
      {"3: skipped", 3, 0.3f, 1.0f, 0.0f, 3, 1.0f, -1.0, 0.0, false},
  };
  for (const Case &c : cases) {
    HandDesign hd;
    ProfileDesign *r = Add(&hd, Section(2.5f, 0.0f, 0.0f, c.limit));
    r->shape.type = 2;
    r->shape.depth = 2.5f;
    r->shape.state = c.state;
    r->shape.alpha = c.alpha;
    r->shape.horizontal = unset;
    r->shape.available = c.available;
    CalDrawBAround(hd.head, -1.0f);
    EXPECT_EQ(r->shape.state, c.state_after) << c.what;
    EXPECT_FLOAT_EQ(r->shape.alpha, c.alpha_after) << c.what;
    if (c.drawbead < 0.0)
      EXPECT_EQ(r->shape.drawbead, 0.0f) << c.what;
    else
      EXPECT_NEAR(r->shape.drawbead, c.drawbead, c.tolerance) << c.what;
    EXPECT_NEAR(r->shape.horizontal, c.extent ? b.Extent(0.3) : unset, 1e-4) << c.what;
  }
  // A steep edge: the wall goes on along the edge when that is flatter than
  // the limit.
  HandDesign hd;
  ProfileDesign *r = Add(&hd, Section(2.5f, 0.0f, 0.0f, 1.2f));
  r->edge_slope = r->shape.beta = 0.6f;
  r->shape.state = -2;
  CalDrawBAround(hd.head, 0.0f);
  EXPECT_FLOAT_EQ(r->shape.alpha, float(kHalfPi - 0.6));
}

// A state-2 record falling 2.56 with radii summing to 1025/1024, the walls
// at 0.3 and the material in front chosen so that the shelf balances at
// `shelf`. The search over 0 to 200 x 2.56 = 512 ends after 19 midpoints on
// an odd multiple of 1/1024, so a shelf of 1025/1024 comes out exactly.
ProfileDesign *ShelfRecord(HandDesign *hd, double shelf) {
  const double r = 1025.0 / 2048.0, limit = 0.3, s = 2.0 * r;
  // Two blocks of half the depth: twice one block's lengths plus the shelf,
  // which adds 1 to the developed length and 1.5 to the material.
  const LevelBlock half{1.28, s, 0.0};
  const double no_shelf = 2.0 * half.Developed(limit) - 3.0 * half.Extent(limit);
  HandSection sec = Section(2.56f, 0.0f, 0.0f, float(limit));
  sec.r1 = sec.r2 = float(r);
  ProfileDesign *rec = Add(hd, sec);
  rec->shape.state = 2;
  rec->shape.type = 2;
  rec->shape.depth = 2.56f;
  rec->shape.available = float((no_shelf - 0.5 * shelf) / 1.5);
  rec->shape.bead_factor = 5.0f;
  return rec;
}

TEST(Calculate_4_radii_nobin, ShelfUpToTheTwoRadiiIsKeptLongerOnesGetABump) {
  ASSERT_EQ(200.0f * 2.56f, 512.0f);
  const float radii = 1025.0f / 1024.0f;
  HandDesign hd;
  ProfileDesign *exact = ShelfRecord(&hd, radii);
  ProfileDesign *longer = ShelfRecord(&hd, radii + 2.0 / 1024.0);
  int s = 0, u = 0, w = 0;
  Calculate_4_radii_nobin(hd.head, hd.first, &s, &u, &w);
  EXPECT_EQ(exact->shape.shelf_length, exact->shape.r1 + exact->shape.r2);
  EXPECT_EQ(exact->shape.state, 1);
  EXPECT_EQ(exact->shape.type, 4);
  EXPECT_FLOAT_EQ(exact->shape.upper_depth, 1.28f);
  EXPECT_FLOAT_EQ(exact->shape.lower_depth, 1.28f);
  EXPECT_FLOAT_EQ(exact->shape.alpha, 0.3f);
  EXPECT_EQ(longer->shape.state, 3);
  EXPECT_EQ(longer->shape.type, 2);
  EXPECT_FLOAT_EQ(longer->shape.shelf_length, radii + 2.0f / 1024.0f);
  EXPECT_EQ(s + u + w, 0);

  const float max_shelf = 0.5f;
  longer->shape.gamma = 0.3f;  // the cursor's slope replaces it
  Calculate_6_radii_new_nobin(hd.head, hd.first, &s, &u, &w, max_shelf);
  const ProfileShape &b = longer->shape;
  EXPECT_EQ(b.state, 1);
  EXPECT_EQ(b.type, 6);
  EXPECT_EQ(b.shelf2_length, max_shelf);
  EXPECT_FLOAT_EQ(b.upper_depth, 1.28f);
  EXPECT_FLOAT_EQ(b.lower_depth, 1.28f);
  EXPECT_EQ(b.phi, 0.0f);
  EXPECT_EQ(b.gamma, 0.0f);
  EXPECT_FLOAT_EQ(b.alpha, 0.3f);
  // The bump takes up what the shelf had beyond the largest shelf.
  ASSERT_GT(b.bump_depth, 0.0f);
  ProfileShape copy = b;
  EXPECT_NEAR(InsertBump(&copy, b.bump_depth), radii + 2.0f / 1024.0f - max_shelf, 5e-3);
  EXPECT_EQ(exact->shape.type, 4);  // state 1 is left alone
  // Both emit chains landing 2.56 below the part point.
  ASSERT_EQ(RegisterProfile(hd.head, hd.first), 0);
  for (const Profile *p = hd.first; p; p = p->next) {
    ASSERT_NE(p->last_seg, nullptr);
    EXPECT_NEAR(p->last_seg->end->z, 0.0f, 1e-4);
  }
}

TEST(Calculate_4_radii_nobin, NoShelfBalancesTheBlocksMeetAtABumpAngle) {
  // Material for a shelf of -0.5: even no shelf is too long.
  HandDesign hd;
  ProfileDesign *rec = ShelfRecord(&hd, -0.5);
  int s = 0, u = 0, w = 0;
  Calculate_4_radii_nobin(hd.head, hd.first, &s, &u, &w);
  const ProfileShape &b = rec->shape;
  ASSERT_EQ(b.state, 1);
  EXPECT_EQ(b.type, 4);
  EXPECT_EQ(b.shelf_length, 0.0f);
  EXPECT_GT(b.bump_angle, 0.0f);
  EXPECT_FLOAT_EQ(b.upper_depth, 1.28f);
  EXPECT_NEAR(L1_1(&b) - 1.5 * L2_1(&b), 0.0, 1e-2);
}

TEST(Calculate_2_radii_nobin, OnlyRecordsWithoutLandingAreSolved) {
  const LevelBlock b{2.5, 1.0, 0.0};
  const double alpha = b.Alpha();
  struct Case {
    int state;
    float limit;
    int state_after, type_after;
    double alpha_after;
  } cases[] = {{0, 1.3f, 1, 2, alpha}, {0, 0.1f, 2, 2, alpha}, {1, 1.3f, 1, 0, 0.7}, {2, 1.3f, 2, 0, 0.7}};
  for (const Case &c : cases) {
    HandDesign hd;
    ProfileDesign *r = Add(&hd, Section(2.0f, 0.0f, 0.0f, c.limit));
    r->shape.state = c.state;
    r->shape.alpha = 0.7f;
    int s = 0, u = 0, w = 0;
    Calculate_2_radii_nobin(hd.head, hd.first, &s, &u, &w, -0.5f);
    EXPECT_EQ(r->shape.state, c.state_after) << c.state << " " << c.limit;
    EXPECT_EQ(r->shape.type, c.type_after) << c.state << " " << c.limit;
    EXPECT_NEAR(r->shape.alpha, c.alpha_after, 1e-3) << c.state << " " << c.limit;
    const float horizontal = c.state == 0 && c.state_after == 1 ? float(b.Extent(r->shape.alpha)) : 0.0f;
    EXPECT_NEAR(r->shape.horizontal, horizontal, 1e-4) << c.state << " " << c.limit;
  }
  // Heavy material: nothing balances and the record stays in state 0.
  HandDesign hd;
  ProfileDesign *r = Add(&hd, Section(2.0f, 10.0f));
  int s = 0, u = 0, w = 0;
  Calculate_2_radii_nobin(hd.head, hd.first, &s, &u, &w, -0.5f);
  EXPECT_EQ(r->shape.state, 0);
  EXPECT_FLOAT_EQ(r->shape.depth, 2.5f);
  // A fall of 3 whose wall angle to 0.001 rad leaves the chain 0.009 off
  // its balance: the wall is searched on to it, and the chain ends there.
  const LevelBlock steep{3.0, 1.0, -2.5};
  HandDesign hs;
  ProfileDesign *t = Add(&hs, Section(2.5f, -2.5f, 0.0f, 1.5f));
  ProfileShape coarse = t->shape;
  coarse.type = 2;
  coarse.depth = 3.0f;
  ASSERT_GT(std::fabs(steep.Balance(bisection_1(&coarse, 0.0f, float(kShapeSteepestWall)))), 5e-3);
  Calculate_2_radii_nobin(hs.head, hs.first, &s, &u, &w, -0.5f);
  EXPECT_EQ(t->shape.state, 1);
  EXPECT_LE(std::fabs(steep.Balance(t->shape.alpha)), 1e-3);
  EXPECT_NEAR(t->shape.horizontal, steep.Extent(t->shape.alpha), 1e-4);
}

TEST(DesignWithoutBinder, TheRunsTwoPointTraceGivesTheAvailableLengthAndALevelLanding) {
  // The part point 1.5 high, the blank 0.75 outside it along the section.
  const float heading = 0.6f;
  HandSection sec = Section(1.5f, 0.0f, heading);
  sec.trace.clear();
  Profile *p = MakeHandProfile(sec);
  ASSERT_NE(p, nullptr);
  HandDesign hd;
  InsertProfileInList(nullptr, p, &hd.first, &hd.last);
  ASSERT_EQ(FindProjectedEndPoints(p, 1.5f), 0);
  float blank[3];
  SectionToModel(p, 0.75f, 0.0f, blank);
  blank[2] = 0.4f;
  ASSERT_EQ(full_list_create(&hd.head, &hd.tail, sec.start, blank, 1, p->trace, 0.5f, 0.5f, p, 0.3f), 0);
  ProfileDesign *rec = hd.head;
  ASSERT_NE(rec->trace, nullptr);
  ASSERT_NE(rec->trace->next, nullptr);
  EXPECT_EQ(rec->trace->next->next, nullptr);
  EXPECT_NEAR(rec->available, -0.75f, 1e-6);
  EXPECT_EQ(rec->cursor, rec->trace);
  EXPECT_EQ(rec->cursor->slope, 0.0f);
  rec->shape.state = 3;
  rec->shape.depth = 1.5f;
  rec->shape.shelf_length = 2.0f;
  rec->shape.gamma = 0.2f;
  int s = 0, u = 0, w = 0;
  Calculate_6_radii_new_nobin(hd.head, hd.first, &s, &u, &w, 0.5f);
  EXPECT_EQ(rec->shape.state, 1);
  EXPECT_EQ(rec->shape.gamma, 0.0f);
}

// ---- The design entry on a part without binder ----

// A part of one node per profile, 3 apart in y; each profile leaves its
// node along +x with the trace of a run without binder.
struct Part {
  std::unique_ptr<Model, int (*)(Model *)> model{nullptr, DestroyModel};
  HandDesign profiles;  // the profiles only; the entry makes its own records
  float offset = 0.0f;

  Part(const std::vector<std::array<float, 2>> &z_available) {
    std::vector<std::array<float, 3>> xyz;
    for (std::size_t i = 0; i < z_available.size(); ++i) xyz.push_back({0.0f, 3.0f * float(i), z_available[i][0]});
    model.reset(BuildModel(xyz, {}));
    model->pmx = CreatePmxRecord();
    DesignParameters &dp = model->pmx->dp;
    dp.radius1 = dp.radius2 = 0.5f;
    dp.wall_angle_limit = 80.0f;
    dp.max_shelf_length = 100.0f;
    dp.max_raise = 3.0f;
    for (std::size_t i = 0; i < z_available.size(); ++i) {
      Node *nd = model->nodes[i];
      for (int set : {1, 3}) {
        nd->coord[set][0] = z_available[i][1];
        nd->coord[set][1] = nd->coord[0][1];
        nd->coord[set][2] = 0.0f;
      }
      HandSection sec = Section(nd->coord[0][2], 0.0f);
      sec.start[1] = nd->coord[0][1];
      sec.node_id = int(i) + 1;
      Profile *p = MakeHandProfile(sec);
      EXPECT_NE(p, nullptr);
      InsertProfileInList(profiles.last, p, &profiles.first, &profiles.last);
    }
  }
};

TEST(Interface_Quill, WithoutBinderDesignsOnTheLevelAndGradesTheWallAnglePass) {
  // A blank point at x = -100 puts material 100 in front of the profile,
  // which never balances.
  struct Case {
    const char *what;
    std::vector<std::array<float, 2>> part;
    int code, solved, failed;
  } cases[] = {
      {"all balance", {{2.0f, 0.0f}, {0.5f, 0.0f}}, 1, 2, 0},
      {"one of two never balances", {{2.0f, 0.0f}, {2.0f, -100.0f}}, 3, 1, 1},
      {"none balances", {{2.0f, -100.0f}}, 4, 0, 1},
  };
  for (const Case &c : cases) {
    Part part(c.part);
    QuillReport rep{};
    const int code = DesignProfileGroup(part.model.get(), nullptr, part.profiles.first, part.profiles.last,
                                        &part.offset, &rep);
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(rep.solved, c.solved) << c.what;
    EXPECT_EQ(rep.failed, c.failed) << c.what;
    EXPECT_EQ(rep.accepted, c.failed == 0) << c.what;
    EXPECT_EQ(rep.raise, 0.0) << c.what;
    EXPECT_EQ(rep.height_max - rep.height_min, 0.0f) << c.what;
    EXPECT_EQ(part.offset, 0.0f) << c.what;
    const Profile *p = part.profiles.first;
    for (const auto &za : c.part) {
      EXPECT_EQ(p->last_seg != nullptr, za[1] == 0.0f) << c.what;
      EXPECT_EQ(p->start->z, za[0]) << c.what;  // the part is not raised
      p = p->next;
    }
  }
}

}  // namespace
