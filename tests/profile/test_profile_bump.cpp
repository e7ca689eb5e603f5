// The bump redesign: the bump that absorbs an excess shelf, the start of the
// lower block and the landing of the six-radius shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "design_traces.h"
#include "geometry3d.h"
#include "profile_stage.h"

namespace {

const double kHalfPi = 1.5707963705062866;

ProfileShape BumpShape() {
  ProfileShape s = {};
  s.type = 6;
  s.r1 = 1.0f;
  s.r2 = 1.5f;
  s.alpha = 0.5f;
  s.wall_limit = 0.5f;
  s.upper_depth = 5.0f;
  s.bead_factor = 2.0f;
  return s;
}

TEST(ProfileBump, BumpLengthByHand) {
  struct Case {
    float sh, d;
  } cases[] = {{0.0f, 4.0f}, {0.1f, 4.0f}, {0.1f, 0.5f}};
  for (const Case &c : cases) {
    ProfileShape s = BumpShape();
    s.shelf_slope = c.sh;
    const double a = 0.5, sum = 2.5, rise = a - double(c.sh);
    // The bump block stands at the wall angle less the shelf slope.
    double wall = (c.d - sum * (1.0 - std::sin(rise))) / std::cos(rise);
    double turn = kHalfPi - rise;
    if (wall < 0.0) {  // the arcs meet
      wall = 0.0;
      turn = kHalfPi - std::asin((sum - c.d) / sum);
    }
    const double expected = wall + sum * turn + wall * std::sin(a) + c.d / std::cos(a + c.sh);
    EXPECT_NEAR(InsertBump(&s, c.d), expected, 1e-5) << c.sh << " " << c.d;
    EXPECT_NEAR(s.shelf_length, wall * std::sin(a), 1e-6) << c.sh << " " << c.d;
  }
}

TEST(ProfileBump, BumpDepthAbsorbsTheExcess) {
  ProfileShape s = BumpShape();
  s.shelf_slope = 0.1f;
  const float d = Calculate_Bump(&s, 9.0f);
  ASSERT_GT(d, 0.0f);
  ASSERT_LT(d, 10.0f);
  ProfileShape check = BumpShape();
  check.shelf_slope = 0.1f;
  EXPECT_NEAR(InsertBump(&check, d), 9.0f, 2e-3);
  EXPECT_NEAR(s.shelf_length, check.shelf_length, 1e-3);
}

TEST(ProfileBump, NoBracketOrNarrowBracket) {
  // A bead factor of 0 leaves no room for a bump: nothing changes.
  ProfileShape none = BumpShape();
  none.bead_factor = 0.0f;
  none.shelf_length = 7.0f;
  const ProfileShape before = none;
  EXPECT_EQ(Calculate_Bump(&none, 9.0f), -1.0f);
  EXPECT_EQ(std::memcmp(&before, &none, sizeof before), 0);
  // An excess no bump within the bound can take.
  ProfileShape far = BumpShape();
  EXPECT_EQ(Calculate_Bump(&far, 1000.0f), -1.0f);
  // A bracket narrower than the tolerance gives its midpoint.
  ProfileShape narrow = BumpShape();
  narrow.upper_depth = 2e-4f;  // bracket 0 .. 4e-4
  ProfileShape mid = narrow;
  const float excess = InsertBump(&mid, 2e-4f);
  EXPECT_FLOAT_EQ(Calculate_Bump(&narrow, excess), 2e-4f);
}

TEST(ProfileBump, LowerBlockStartByHand) {
  ProfileShape s = BumpShape();
  s.shelf2_length = 1.25f;
  s.shelf_length = 0.75f;
  s.bump_depth = 3.0f;
  float u = 0.0f, v = 0.0f;
  CalculateLocationXY(&s, &u, &v);
  // Level shelves and no first straight: the upper block falls by its depth
  // and the bump rises by its own.
  const double a = 0.5, sum = 2.5;
  const double wall1 = (5.0 - sum * (1.0 - std::sin(a))) / std::cos(a);
  const double wall2 = (3.0 - sum * (1.0 - std::sin(a))) / std::cos(a);
  EXPECT_NEAR(v, -5.0 + 3.0, 1e-5);
  EXPECT_NEAR(u, 2.0 * sum * std::cos(a) + (wall1 + wall2) * std::sin(a) + 1.25 + 0.75, 1e-5);
  EXPECT_EQ(s.alpha, 0.5f);  // the shape is not changed
}

// The start of the lower block is where the chain of the upper block, the
// shelves and the bump gets to: with a first arc turning forward, and with
// the backward one of a nose-up edge (node 4075 of the generator's depth-4
// pan, which put the lower block 0.81 too high). There the upper block falls
// 0.406 on its first arc (the depth of 0.25 leaves it no wall) and 0.0076 on
// its second, and the bump of 0.003 rises that much.
TEST(ProfileBump, LowerBlockStartIsWhereTheChainGetsTo) {
  ProfileShape forward = BumpShape();
  forward.first_straight = 0.4f;
  forward.beta = 0.2f;
  forward.shelf_slope = 0.15f;
  forward.shelf2_length = 1.25f;
  forward.shelf_length = 0.75f;
  forward.bump_depth = 3.0f;
  forward.lower_depth = 4.0f;
  forward.depth = 10.0f;
  ProfileShape backward = BumpShape();
  backward.r1 = backward.r2 = 0.5f;
  backward.beta = 1.39725113f;
  backward.alpha = backward.wall_limit = 1.39626336f;
  backward.upper_depth = 0.25f;
  backward.bump_depth = 0.00305175781f;
  backward.bead_factor = 5.0f;
  backward.lower_depth = 0.1f;
  backward.depth = 0.5f;
  const double a = backward.wall_limit, h = backward.bump_depth;
  const double fall = 0.5 * (std::sin(a) - std::cos(double(backward.beta))) + 0.5 * (1.0 - std::sin(a));
  // The bump's arcs meet at phi with sin(phi) = 1 - h, each running 0.5 cos(phi) out.
  const double out = 0.5 * (std::sin(double(backward.beta)) - std::cos(a)) + 0.5 * std::cos(a) +
                     std::sqrt(1.0 - (1.0 - h) * (1.0 - h));
  const struct {
    const char *what;
    ProfileShape shape;
    double u, v;  // by hand, where known
    bool by_hand;
  } cases[] = {{"forward first arc", forward, 0, 0, false},
               {"backward first arc", backward, out, h - fall, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ProfileShape s = c.shape;
    s.state = 1;
    float u = 0.0f, v = 0.0f;
    CalculateLocationXY(&s, &u, &v);
    if (c.by_hand) {
      EXPECT_NEAR(u, c.u, 1e-5);
      EXPECT_NEAR(v, c.v, 1e-5);
      EXPECT_NEAR(v, -0.4106, 1e-4);
    }
    HandDesign d;
    ProfileDesign *rec = AddHandSection(&d, HandSection());
    rec->shape = s;
    ASSERT_EQ(RegisterProfile(d.head, d.first), 0);
    // Straight, arc, wall, arc, shelf, bump arc, wall, arc, shelf.
    const Line_Arc *seg = d.first->first_seg;
    for (int i = 0; i < 8; ++i) seg = seg->next;
    ASSERT_EQ(seg->centre, nullptr);
    EXPECT_NEAR(seg->end->x, u, 1e-5);
    EXPECT_NEAR(seg->end->z, v, 1e-5);
  }
}

// A record redesigned with a shelf too long for the limit, over a binder
// falling at a constant slope, z = -6 - 0.1 u, or bending down from it, or
// turning at u = 15 to fall at 2.5, steeper than the walls at 0.5 from the
// vertical.
struct LongShelf {
  float z0 = -6.0f, fall = 0.1f, bend = 0.0f;
  float kink = 1e30f, after = 0.0f;
  float limit = 0.5f;
  float Binder(float u) const {
    if (u <= kink) return z0 - fall * u - bend * u * u;
    return Binder(kink) - after * (u - kink);
  }
};

ProfileDesign *LongShelfRecord(HandDesign *d, int points, const LongShelf &ls = LongShelf()) {
  HandSection hs;
  hs.r1 = 1.0f;
  hs.r2 = 1.5f;
  hs.wall_limit = ls.limit;
  for (int i = 0; i < points; ++i) hs.trace.push_back({float(i), ls.Binder(float(i))});
  ProfileDesign *r = AddHandSection(d, hs);
  ProfileShape &s = r->shape;
  s.type = 2;
  s.state = 3;
  s.first_straight = 0.5f;
  s.final_straight = 1.0f;
  s.bead_factor = 2.0f;
  s.shelf_slope = 0.1f;
  s.shelf_length = 12.0f;
  s.upper_depth = 4.0f;
  s.lower_depth = 3.0f;
  return r;
}

// The trace length from u = 0 to u along the chords between the whole-number
// points.
double TraceLengthTo(const LongShelf &ls, double u) {
  double length = 0.0;
  for (int i = 0; double(i) < u; ++i) {
    const double step = std::min(1.0, u - i);
    const double fall = ls.Binder(float(i + 1)) - ls.Binder(float(i));
    length += step * std::hypot(1.0, fall);
  }
  return length;
}

// The developed length of a chain up to its final straight: straights and
// the radius times the angle of each arc.
double DevelopedToLanding(const Profile *p) {
  double total = 0.0;
  for (const Line_Arc *s = p->first_seg; s && s != p->last_seg; s = s->next) {
    const double au = s->start->x, av = s->start->z, bu = s->end->x, bv = s->end->z;
    if (!s->centre) {
      total += std::hypot(bu - au, bv - av);
      continue;
    }
    const double cu = s->centre->x, cv = s->centre->z;
    const double turn = std::atan2((au - cu) * (bv - cv) - (av - cv) * (bu - cu),
                                   (au - cu) * (bu - cu) + (av - cv) * (bv - cv));
    total += s->radius * std::fabs(turn);
  }
  return total;
}

// The landing lies on the trace between the two points that the line of
// the lower block's landings passes, also where the trace bends (a line
// through the later point at its own slope would miss it by 0.01) and at
// the point where the binder turns to fall steeper than the wall, which the
// lines of neither chord meet on their own chord. The shelf before the bump
// keeps the largest length, 2, and the bump is as deep as the chain needs
// to be 1.5 times the trace up to its landing (no available length or draw
// bead here).
TEST(ProfileBump, SixRadiusShapeLandsOnTheTrace) {
  LongShelf bent, kinked;
  bent.bend = 0.01f;
  kinked.kink = 15.0f;
  kinked.after = 2.5f;
  for (const LongShelf &ls : {LongShelf(), bent, kinked}) {
    SCOPED_TRACE(testing::Message() << ls.bend << " " << ls.after);
    HandDesign d;
    ProfileDesign *r = LongShelfRecord(&d, 41, ls);
    Calculate_6_radii_new(d.head, d.first, nullptr, nullptr, nullptr, 2.0f);
    const ProfileShape &s = r->shape;
    ASSERT_EQ(s.state, 1);
    EXPECT_EQ(s.type, 6);
    EXPECT_EQ(s.alpha, ls.limit);
    EXPECT_GT(s.bump_depth, 0.0f);
    EXPECT_EQ(s.shelf2_length, 2.0f);
    ASSERT_EQ(RegisterProfile(d.head, d.first), 0);
    const Line_Arc *arc = d.first->last_seg->prev;
    const float u = arc->end->x, z = arc->end->z;
    EXPECT_NEAR(DevelopedToLanding(d.first), 1.5 * TraceLengthTo(ls, u), 1e-3);
    const float below = std::floor(u);
    const float on_trace = ls.Binder(below) + (u - below) * (ls.Binder(below + 1.0f) - ls.Binder(below));
    EXPECT_NEAR(z, on_trace, 2e-5);
    EXPECT_NEAR(z, -s.depth, 1e-5);
    d.first->end = CopyGeometryPoint(d.first->last_seg->end);
    EXPECT_TRUE(SoundProfile(d.first));
    // Turning down onto the steeper part, the landing arc has its centre below.
    // The landing arc turns down only where the binder falls steeper than the wall.
    EXPECT_EQ(arc->centre->z < z, M_PI / 2 - s.alpha - s.gamma < 0.0);
    if (ls.after > 0.0f) {
      // Neither chord meets its own line of landings: the landing is their
      // common point, at a slope between theirs.
      EXPECT_NEAR(u, ls.kink, 1e-4);
      EXPECT_GT(s.gamma, std::atan(ls.fall));
      EXPECT_LT(s.gamma, std::atan(ls.after));
    } else if (ls.bend == 0.0f) {
      EXPECT_NEAR(s.gamma, std::atan(ls.fall), 1e-6);
    }
  }
}

// A bead factor that bounds the bump far below the depth the chain needs
// to balance (a bump no deeper than 0.04): the deepest bump lands, off its
// balance, and the record keeps waiting.
TEST(ProfileBump, NoBumpThatBalancesKeepsTheRecordWaiting) {
  HandDesign d;
  ProfileDesign *r = LongShelfRecord(&d, 41);
  r->shape.bead_factor = 0.01f;
  Calculate_6_radii_new(d.head, d.first, nullptr, nullptr, nullptr, 2.0f);
  EXPECT_EQ(r->shape.state, 3);
  EXPECT_EQ(r->shape.type, 2);
}

TEST(ProfileBump, ShortTraceKeepsTheRecordWaiting) {
  HandDesign d;
  ProfileDesign *r = LongShelfRecord(&d, 6);
  const ProfileShape before = r->shape;
  Calculate_6_radii_new(d.head, d.first, nullptr, nullptr, nullptr, 2.0f);
  EXPECT_EQ(r->shape.state, 3);
  EXPECT_EQ(std::memcmp(&before, &r->shape, sizeof before), 0);
}

TEST(ProfileBump, ZeroWallLimitLeavesRecordsAsTheyAre) {
  // A vertical wall limit has no wall line to land on or shelf to place.
  HandDesign d;
  ProfileDesign *bump = LongShelfRecord(&d, 41);
  bump->shape.wall_limit = 0.0f;
  ProfileDesign *shelf = LongShelfRecord(&d, 41);
  shelf->shape.wall_limit = 0.0f;
  shelf->shape.state = 2;
  const ProfileShape before = shelf->shape;
  Calculate_6_radii_new(d.head, d.first, nullptr, nullptr, nullptr, 2.0f);
  Calculate_4_radii(d.head, d.first, nullptr, nullptr, nullptr, 2.0f);
  EXPECT_EQ(bump->shape.state, 3);
  EXPECT_EQ(bump->shape.type, 2);
  EXPECT_EQ(std::memcmp(&before, &shelf->shape, sizeof before), 0);
}

}  // namespace
