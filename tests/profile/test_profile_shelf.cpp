// The shelf redesign: placing the shelf of a four-radius shape and walking
// the binder trace for its landing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "design_traces.h"
#include "geometry3d.h"
#include "profile_stage.h"

namespace {

const double kHalfPi = 1.5707963705062866;

ProfileShape ShelfShape() {
  ProfileShape s = {};
  s.type = 4;
  s.r1 = 1.0f;
  s.r2 = 1.5f;
  s.first_straight = 0.5f;
  s.beta = 0.05f;
  s.gamma = 0.02f;
  s.shelf_slope = 0.1f;
  s.wall_limit = 0.5f;
  s.alpha = 0.5f;
  s.depth = 12.0f;
  s.horizontal = 15.0f;
  return s;
}

// The shelf from the walls written as lines at distance R from the arc
// centres; t is the distance along the shelf from its corner at the upper
// wall to the lower wall. An edge steeper than the wall turns the first arc
// backward: its centre lies above the edge and the wall on its far side.
// The upper corner is rounded by the upper block's landing arc (R2), the
// lower one by the lower block's first arc (R1). The shelf lies at half the
// height, or lower where the upper wall would be shorter than its corner.
struct ShelfByHand {
  double shelf, upper, lower, t, lower_wall;
};
ShelfByHand HandShelf(const ProfileShape &s, double hp) {
  const double a = s.wall_limit, b = s.beta, g = s.gamma, sh = s.shelf_slope, l = s.first_straight;
  const double turn = kHalfPi - a - b >= 0.0 ? 1.0 : -1.0;
  const double nu = std::cos(a), nv = std::sin(a);  // the walls' normal, away from the part
  const double c1u = l * std::cos(b) - turn * s.r1 * std::sin(b);
  const double c1v = -l * std::sin(b) - turn * s.r1 * std::cos(b);
  const double c2u = s.horizontal + s.r2 * std::sin(g), c2v = -double(s.depth) + s.r2 * std::cos(g);
  const double tan_half = std::fabs(std::tan((kHalfPi - a - sh) / 2.0));
  const double t1 = s.r2 * tan_half, t2 = s.r1 * tan_half;
  const double av = c1v + turn * s.r1 * nv;  // where the upper wall leaves the first arc
  const double vs = std::min(-(hp - l * std::sin(b)) / 2.0, av - t1 * nu);
  const double u1 = c1u + (turn * s.r1 - nv * (vs - c1v)) / nu;
  const double t = (-s.r2 - (nu * (u1 - c2u) + nv * (vs - c2v))) / (nu * std::cos(sh) - nv * std::sin(sh));
  ShelfByHand h;
  h.t = t;
  h.shelf = t - t1 - t2;
  h.upper = -l * std::sin(b) - (vs - t1 * std::sin(sh));
  h.lower = (vs - t * std::sin(sh) + t2 * std::sin(sh)) + s.depth;
  // Down the lower wall from the corner to where the landing arc takes over.
  const double p2v = vs - t * std::sin(sh), bv = c2v - s.r2 * nv;
  h.lower_wall = (p2v - bv) / nu - t2;
  return h;
}

// A falling shelf between radii of 1 and 1.5: the shelf starts one R2
// tangent length past its corner with the upper wall and ends one R1
// tangent length short of the lower one, as the chain rounds them.
TEST(ProfileShelf, ShelfFitsBetweenWalls) {
  ProfileShape s = ShelfShape();
  const ShelfByHand h = HandShelf(s, 10.0);
  ASSERT_GT(h.shelf, 0.0);
  EXPECT_EQ(Profile4Slope(&s, 10.0f), 1.0f);
  EXPECT_NEAR(s.shelf_length, h.shelf, 1e-4);
  EXPECT_NEAR(s.upper_depth, h.upper, 1e-4);
  EXPECT_NEAR(s.lower_depth, h.lower, 1e-4);
  EXPECT_EQ(s.bump_angle, 0.0f);
  // The blocks and the shelf make up the whole fall and reach the landing.
  const double fall = 0.5 * std::sin(0.05) + s.upper_depth + s.shelf_length * std::sin(0.1) + s.lower_depth;
  EXPECT_NEAR(fall, 12.0, 1e-4);
  EXPECT_NEAR(L2_1(&s) - s.available - s.drawbead, s.horizontal, 1e-4);
}

// A nose-up part's edge (slope 1.397945) is steeper than the wall at the
// limit of 80 degrees, so the first arc turns backward and ends in front of
// the edge, 0.406 below it. At depth and height 0.75, 2.5177 out, a shelf
// of 0.032 fits there (the forward end would lie 4.03 out, beyond the lower
// wall), below half the height: the upper block needs 0.4137 with no wall.
// With radii of 0.5 and 1 on a falling shelf the upper corner is rounded by
// the larger; the shelf level takes its tangent, or the upper block comes
// out a junction that misses the landing by 0.022. A shelf falling at 0.3,
// steeper than the walls, turns both corners the other way round.
TEST(ProfileShelf, ShelfBelowABackwardFirstArc) {
  const struct {
    float r1, r2, shelf_slope, depth, horizontal;
    double shelf, upper;
  } cases[] = {{0.5f, 0.5f, 0.0f, 0.75f, 2.5177f, 0.0321, 0.4137},
               {0.5f, 0.5f, 0.0f, 3.0f, 17.0f, 1.754, 1.5},
               {0.5f, 1.0f, 0.05f, 0.75f, 2.6f, 0.1276, 0.4204},
               {0.5f, 0.5f, 0.3f, 3.0f, 12.0f, 4.3200, 1.5093}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.horizontal);
    ProfileShape s{};
    s.type = 4;
    s.r1 = c.r1;
    s.r2 = c.r2;
    s.shelf_slope = c.shelf_slope;
    s.beta = 1.397945f;
    s.wall_limit = s.alpha = float(80 * 0.01745329238474369);
    s.depth = c.depth;
    s.horizontal = c.horizontal;
    const ShelfByHand h = HandShelf(s, c.depth);
    EXPECT_NEAR(h.shelf, c.shelf, 5e-4);
    EXPECT_NEAR(h.upper, c.upper, 5e-4);
    EXPECT_EQ(Profile4Slope(&s, c.depth), 1.0f);
    EXPECT_NEAR(s.shelf_length, h.shelf, 1e-4);
    EXPECT_NEAR(s.upper_depth, h.upper, 1e-5);
    EXPECT_NEAR(s.lower_depth, h.lower, 1e-5);
    EXPECT_NEAR(s.upper_depth + s.shelf_length * std::sin(c.shelf_slope) + s.lower_depth, c.depth, 1e-5);
    // The two blocks at the limit and the shelf reach the landing.
    EXPECT_NEAR(L2_1(&s) - s.available - s.drawbead, s.horizontal, 1e-4);
  }
}

// No shelf fits: where the walls cross or are vertical (-1), and where the
// landing lies too high for a lower wall under the shelf (-2).
TEST(ProfileShelf, NoShelfWhereWallsCrossOrTheLandingLiesTooHigh) {
  ProfileShape crossing = ShelfShape();
  crossing.horizontal = 3.0f;  // the lower wall lies behind the upper one
  ProfileShape vertical = ShelfShape();
  vertical.wall_limit = 0.0f;
  // A backward first arc of radius 1 falls 0.81, below the landing arc's
  // start: a shelf fits between the walls, but no lower wall below it.
  ProfileShape short_wall{};
  short_wall.type = 4;
  short_wall.r1 = 1.0f;
  short_wall.r2 = 0.5f;
  short_wall.shelf_slope = 0.05f;
  short_wall.beta = 1.397945f;
  short_wall.wall_limit = short_wall.alpha = float(80 * 0.01745329238474369);
  short_wall.depth = 0.75f;
  short_wall.horizontal = 2.6f;
  const ShelfByHand h = HandShelf(short_wall, 0.75);
  ASSERT_GT(h.shelf, 0.0);
  ASSERT_LT(h.lower_wall, 0.0);
  const struct {
    ProfileShape *shape;
    float hp, result;
  } cases[] = {{&crossing, 10.0f, -1.0f}, {&vertical, 10.0f, -1.0f}, {&short_wall, 0.75f, -2.0f}};
  for (const auto &c : cases) {
    const ProfileShape before = *c.shape;
    EXPECT_EQ(Profile4Slope(c.shape, c.hp), c.result);
    EXPECT_EQ(std::memcmp(&before, c.shape, sizeof before), 0);
  }
}

TEST(ProfileShelf, BlocksMeetWithoutShelf) {
  ProfileShape s = ShelfShape();
  s.first_straight = 0.0f;
  s.beta = 0.0f;
  s.gamma = 0.0f;
  s.shelf_slope = 0.0f;
  // Place the lower wall so that the shelf is shorter than its tangents.
  s.horizontal = 0.0f;
  const double t0 = HandShelf(s, 10.0).t;
  const double tangents = 2.5 * std::tan((kHalfPi - 0.5) / 2.0);
  s.horizontal = static_cast<float>(0.6 * tangents - t0);
  const ShelfByHand h = HandShelf(s, 10.0);
  ASSERT_GT(h.t, 0.0);
  ASSERT_LT(h.shelf, 0.0);
  EXPECT_EQ(Profile4Slope(&s, 10.0f), 2.0f);
  // The two-radius block at the limit: wall L, horizontal extent u.
  const double a = 0.5;
  const double wall = (12.0 - 2.5 * (1.0 - std::sin(a))) / std::cos(a);
  const double u = wall * std::sin(a) + 2.5 * std::cos(a);
  const double q = 1.0 - std::cos(a) * (s.horizontal - u) / 2.5;
  EXPECT_NEAR(s.bump_angle, (kHalfPi - a) - std::acos(q), 1e-5);
  EXPECT_EQ(s.shelf_length, 0.0f);
  EXPECT_EQ(s.shelf_slope, 0.0f);
  EXPECT_FLOAT_EQ(s.upper_depth, 5.0f);  // half the smaller of depth and height
  EXPECT_FLOAT_EQ(s.lower_depth, 7.0f);
  // Turned by the bump angle the two blocks reach the landing.
  EXPECT_NEAR(L2_1(&s) - s.available - s.drawbead, s.horizontal, 1e-4);
}

// Node 4076 of the generator's depth-4 pan, on a flat binder 0.5 below it
// and 1.034 out: no shelf fits, so the blocks meet at a bump angle. Half the
// height (0.25) is less than the upper block falls with no wall (its
// backward first arc 0.406, its landing arc 0.007), so the upper block takes
// that fall and the lower one the rest; at half the height the chain would
// miss its landing by 0.16.
TEST(ProfileShelf, BlocksMeetBelowABackwardFirstArc) {
  ProfileShape s{};
  s.type = 4;
  s.state = 1;
  s.r1 = s.r2 = 0.5f;
  s.beta = 1.39726937f;
  s.wall_limit = s.alpha = float(80 * 0.01745329238474369);
  s.depth = 0.5f;
  s.horizontal = 1.03414631f;
  s.final_straight = 1.0f;
  EXPECT_EQ(Profile4Slope(&s, 0.5f), 2.0f);
  const double a = s.wall_limit;
  const double fall = 0.5 * (std::sin(a) - std::cos(double(s.beta))) + 0.5 * (std::cos(double(s.bump_angle)) - std::sin(a));
  EXPECT_NEAR(s.bump_angle, 0.03997, 1e-5);
  EXPECT_NEAR(s.upper_depth, fall, 1e-6);
  EXPECT_NEAR(s.upper_depth, 0.413272, 1e-6);
  EXPECT_NEAR(s.lower_depth, 0.5 - fall, 1e-6);
  EXPECT_NEAR(L2_1(&s) - s.available - s.drawbead, s.horizontal, 1e-5);
  // The chain as emitted holds together and lands there.
  HandDesign d;
  ProfileDesign *rec = AddHandSection(&d, HandSection());
  rec->shape = s;
  ASSERT_EQ(RegisterProfile(d.head, d.first), 0);
  d.first->direction[0] = std::cos(s.beta);  // the section falls at the edge slope
  d.first->direction[2] = -std::sin(s.beta);
  d.first->end = CopyGeometryPoint(d.first->last_seg->end);
  EXPECT_TRUE(SoundProfile(d.first));
  const Line_Arc *landing = d.first->last_seg->prev;
  EXPECT_NEAR(landing->end->x, s.horizontal, 1e-5);
  EXPECT_NEAR(landing->end->z, -0.5, 1e-6);
  EXPECT_NEAR(L1_1(&s), 1.247458, 1e-6);  // 2.747458 with the draw bead of 1.5
}

// A part point at the origin over a binder trace under it: z(u) at u = 0,
// 1, ... 40.
HandSection Walk(float rise_per_unit) {
  HandSection s;
  s.r1 = 1.0f;
  s.r2 = 1.0f;
  s.wall_limit = 0.5f;
  for (int i = 0; i <= 40; ++i) s.trace.push_back({float(i), -10.0f + rise_per_unit * i});
  s.blank_u = 2.0f;  // little material ahead of the edge: the walk must go out
  return s;
}

ProfileDesign *SteepRecord(HandDesign *d, const HandSection &hs) {
  ProfileDesign *r = AddHandSection(d, hs);
  r->shape.type = 2;
  r->shape.state = 2;
  r->shape.first_straight = 0.5f;
  r->shape.final_straight = 1.0f;
  r->shape.alpha = 0.8f;
  r->shape.gamma = 0.0f;
  r->shape.depth = 10.0f;
  r->shape.horizontal = 7.0f;
  return r;
}

std::vector<SectionPoint> Copy(const SectionPoint *p) {
  std::vector<SectionPoint> out;
  for (; p != nullptr; p = p->next) out.push_back(*p);
  return out;
}

void ExpectSameTrace(const SectionPoint *p, const std::vector<SectionPoint> &before) {
  for (const SectionPoint &b : before) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, b.x);
    EXPECT_EQ(p->y, b.y);
    EXPECT_EQ(p->z, b.z);
    EXPECT_EQ(p->length, b.length);
    EXPECT_EQ(p->slope, b.slope);
    p = p->next;
  }
  EXPECT_EQ(p, nullptr);
}

TEST(ProfileShelf, WalkLandsBalancedShelfWithoutMovingTheTrace) {
  HandDesign d;
  ProfileDesign *r = SteepRecord(&d, Walk(0.0f));
  const std::vector<SectionPoint> before = Copy(r->trace);
  Calculate_4_radii(d.head, d.first, nullptr, nullptr, nullptr, 1e6f);
  const ProfileShape &s = r->shape;
  ASSERT_EQ(s.state, 1);
  EXPECT_EQ(s.type, 4);
  EXPECT_EQ(s.alpha, 0.5f);
  EXPECT_EQ(s.shelf_slope, 0.0f);
  EXPECT_GT(s.shelf_length, 0.0f);
  EXPECT_NEAR(s.depth, 10.0f, 1e-6);
  // The developed length balances the material: trace length x under the
  // flat binder plus the available length.
  const double x = s.horizontal;
  EXPECT_NEAR(L1_1(&s), 1.5 * (x + s.available), 5e-3);
  EXPECT_NEAR(s.available, -2.0f, 1e-6);
  ExpectSameTrace(r->trace, before);
}

TEST(ProfileShelf, ShelfOfExactlyTheLimitIsAccepted) {
  float shelf = 0.0f;
  {
    HandDesign d;
    ProfileDesign *r = SteepRecord(&d, Walk(0.0f));
    Calculate_4_radii(d.head, d.first, nullptr, nullptr, nullptr, 1e6f);
    ASSERT_EQ(r->shape.state, 1);
    shelf = r->shape.shelf_length;
  }
  HandDesign d1, d2;
  ProfileDesign *at = SteepRecord(&d1, Walk(0.0f));
  ProfileDesign *over = SteepRecord(&d2, Walk(0.0f));
  Calculate_4_radii(d1.head, d1.first, nullptr, nullptr, nullptr, shelf);
  EXPECT_EQ(at->shape.state, 1);
  EXPECT_EQ(at->shape.type, 4);
  EXPECT_EQ(at->shape.shelf_length, shelf);
  Calculate_4_radii(d2.head, d2.first, nullptr, nullptr, nullptr, std::nextafter(shelf, 0.0f));
  // Too long: keeps the two-radius design and carries the shelf to the bump.
  EXPECT_EQ(over->shape.state, 3);
  EXPECT_EQ(over->shape.type, 2);
  EXPECT_EQ(over->shape.alpha, 0.8f);
  EXPECT_EQ(over->shape.shelf_length, shelf);
  EXPECT_EQ(over->shape.upper_depth, at->shape.upper_depth);
  EXPECT_EQ(over->shape.lower_depth, at->shape.lower_depth);
}

TEST(ProfileShelf, RisingBinderGivesLevelShelfAndOtherStatesStay) {
  HandDesign d;
  ProfileDesign *rising = SteepRecord(&d, Walk(0.05f));
  ProfileDesign *done = SteepRecord(&d, Walk(0.0f));
  done->shape.state = 1;
  ProfileDesign *failed = SteepRecord(&d, Walk(0.0f));
  failed->shape.state = 0;
  const ProfileShape kept = done->shape;
  Calculate_4_radii(d.head, d.first, nullptr, nullptr, nullptr, 1e6f);
  ASSERT_LT(rising->trace->next->slope, 0.0f);
  ASSERT_EQ(rising->shape.state, 1);
  EXPECT_EQ(rising->shape.shelf_slope, 0.0f);
  EXPECT_EQ(std::memcmp(&kept, &done->shape, sizeof kept), 0);
  EXPECT_EQ(failed->shape.state, 0);
  EXPECT_EQ(failed->shape.type, 2);
}

// A part point at the origin over the chord from (20, za) to (40, zb), of
// slope g and length C. With the wall at 0.5, radii of 1, a first straight of
// 0.5 along the level edge and a level shelf at half the height of 10, a
// landing at distance X and depth H has
//   upper wall w1 = (5 - 2 (1 - sin a)) / cos a,
//   lower wall w2 = (H - 5 - (1 - sin a) - (cos g - sin a)) / cos a,
//   shelf S = X - (0.5 + 2 cos a + w1 sin a) - (2 cos a + w2 sin a - sin g),
//   length L = 0.5 + w1 + w2 + S + 3 (pi/2 - a) + (pi/2 - a - g),
// all linear along the chord, as is the trace length c = 20 + C t. The
// balance L - 1.5 (c + available) is 0 at t, the lower wall at top.
struct ChordLanding {
  double f0, f1, t, top, x, h, length, c;
};
ChordLanding HandChordLanding(double za, double zb, double available) {
  const double a = 0.5, chord = std::hypot(20.0, zb - za), g = std::asin((za - zb) / chord);
  const double w1 = (5.0 - 2.0 * (1.0 - std::sin(a))) / std::cos(a);
  const double arcs = (1.0 - std::sin(a)) + (std::cos(g) - std::sin(a));
  const auto length = [&](double x, double h) {
    const double w2 = (h - 5.0 - arcs) / std::cos(a);
    const double shelf = x - (0.5 + 2.0 * std::cos(a) + w1 * std::sin(a)) - (2.0 * std::cos(a) + w2 * std::sin(a) - std::sin(g));
    return 0.5 + w1 + w2 + shelf + 3.0 * (kHalfPi - a) + (kHalfPi - a - g);
  };
  const auto at = [&](double t, double *x, double *h) {
    *x = 20.0 + 20.0 * t;
    *h = -za - (zb - za) * t;
  };
  const auto balance = [&](double t) {
    double x, h;
    at(t, &x, &h);
    return length(x, h) - 1.5 * (20.0 + chord * t + available);
  };
  ChordLanding l;
  l.f0 = balance(0.0);
  l.f1 = balance(1.0);
  l.t = l.f0 / (l.f0 - l.f1);
  l.top = (5.0 + arcs + za) / (za - zb);
  at(l.t, &l.x, &l.h);
  l.length = length(l.x, l.h);
  l.c = 20.0 + chord * l.t;
  return l;
}

// The binder 10 below out to 20, then rising to 1 below at 40.
HandSection FlatThenRising(float blank_u) {
  HandSection s = Walk(0.0f);
  s.trace.resize(21);
  s.trace.push_back({40.0f, -1.0f});
  s.blank_u = blank_u;
  return s;
}

// Brackets whose midpoint lies too high for a shelf, the end beyond it
// without a shape (balance NaN). Rising: a balance of 4.009 at the deep end
// falls to 0 at t = 0.2199 (X 24.3971, H 8.0213, L 28.7576), short of the
// top at 0.4497; with 4 more of available length it is still 1.8 there: no
// landing. Falling, the deep end at 40 has -1.638 and the balance is 0 at
// t = 0.7833 (X 35.6654, H 8.0494, L 40.0176), past the top at 0.5503.
TEST(ProfileShelf, ExactShelfComesInFromTheEndWithoutAShape) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float za, zb, available;
    int landed;
    double t;
  } cases[] = {{-10.0f, -1.0f, -5.65f, 1, 0.2199}, {-10.0f, -1.0f, -9.65f, 0, 0.5489}, {-1.0f, -10.0f, -10.5f, 1, 0.7833}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.available);
    const ChordLanding hand = HandChordLanding(c.za, c.zb, c.available);
    const bool rising = c.za < c.zb;
    ASSERT_NEAR(hand.t, c.t, 1e-4);
    ASSERT_EQ(hand.top < 0.5, rising);  // the midpoint too high
    ASSERT_EQ(rising ? hand.t < hand.top : hand.t > hand.top, c.landed == 1);
    HandDesign d;
    ProfileDesign *r = SteepRecord(&d, Walk(0.0f));
    ProfileShape s = r->shape;
    s.type = 4;
    s.alpha = s.wall_limit;
    s.available = c.available;
    const float chord = std::hypot(20.0f, c.zb - c.za);
    s.gamma = std::asin((c.za - c.zb) / chord);
    SectionPoint a{}, b{};
    a.x = 20.0f;
    a.z = c.za;
    b.x = 40.0f;
    b.z = c.zb;
    const float fa = rising ? float(hand.f0) : nan, fb = rising ? nan : float(hand.f1);
    EXPECT_EQ(ExactShelf_1(&s, r, &a, &b, fa, fb, 20.0f + chord, 10.0f), c.landed);
    EXPECT_EQ(a.z, c.za);
    EXPECT_EQ(b.z, c.zb);
    if (!c.landed) continue;
    EXPECT_NEAR(s.horizontal, hand.x, 1e-3);
    EXPECT_NEAR(s.depth, hand.h, 1e-3);
    EXPECT_NEAR(L1_1(&s), hand.length, 2e-3);
    EXPECT_NEAR(L1_1(&s), 1.5 * (hand.c + s.available), 2e-3);
  }
}

// A bracket over the level binder 10 below, from X 6, where the walls cross
// before the shelf level (a balance of +1 from the shape before), to X 22.
// Where a shelf fits (X >= 8.335791) the chain is X + 5.469568 long, as
// the closed form above gives it at H 10, and the balance X + 5.469568 -
// 1.5 (X + available) falls with X. With available -1.686954 it is 0 at X
// 16; with available 2 it is below 0 wherever a shelf fits, and the search
// that ends next to the crossing walls has found no landing.
TEST(ProfileShelf, ExactShelfLandsOnlyWhereItsShapeBalances) {
  const double a = 0.5, w1 = (5.0 - 2.0 * (1.0 - std::sin(a))) / std::cos(a);
  const double w2 = (10.0 - 5.0 - 2.0 * (1.0 - std::sin(a))) / std::cos(a);
  const double ends = (0.5 + 2.0 * std::cos(a) + w1 * std::sin(a)) + (2.0 * std::cos(a) + w2 * std::sin(a));
  const double k0 = 0.5 + w1 + w2 - ends + 4.0 * (kHalfPi - a);
  ASSERT_NEAR(ends, 8.335791, 1e-6);
  ASSERT_NEAR(k0, 5.469568, 1e-6);
  for (const float available : {-1.686954f, 2.0f}) {
    SCOPED_TRACE(available);
    HandDesign d;
    ProfileDesign *r = SteepRecord(&d, Walk(0.0f));
    ProfileShape s = r->shape;
    s.type = 4;
    s.alpha = s.wall_limit;
    s.available = available;
    SectionPoint near{}, far{};
    near.x = 6.0f;
    near.z = -10.0f;
    far.x = 22.0f;
    far.z = -10.0f;
    const float f_far = float(k0 + 22.0 - 1.5 * (22.0 + available));
    const bool balances = available < 0.0f;
    EXPECT_EQ(ExactShelf_1(&s, r, &near, &far, 1.0f, f_far, 22.0f, 10.0f), balances ? 1 : 0);
    if (!balances) continue;
    EXPECT_NEAR(s.horizontal, 16.0, 2e-3);
    EXPECT_NEAR(L1_1(&s), k0 + 16.0, 2e-3);
  }
}

// Out on the flat binder every cursor has a shelf and too much length; the
// cursor on the rising one has no shape, and no balance, so its landing lies
// behind it, where the search finds it, or nowhere.
TEST(ProfileShelf, WalkLandsBehindACursorTooShallowForAShelf) {
  for (const float blank_u : {5.65f, 9.65f}) {
    SCOPED_TRACE(blank_u);
    HandDesign d;
    ProfileDesign *r = SteepRecord(&d, FlatThenRising(blank_u));
    const ChordLanding hand = HandChordLanding(-10.0, -1.0, r->shape.available);
    Calculate_4_radii(d.head, d.first, nullptr, nullptr, nullptr, 1e6f);
    const ProfileShape &s = r->shape;
    if (hand.t > hand.top) {
      EXPECT_EQ(s.state, 2);  // no shelf fits
      continue;
    }
    ASSERT_EQ(s.state, 1);
    EXPECT_EQ(s.type, 4);
    EXPECT_NEAR(s.depth, hand.h, 1e-3);
    EXPECT_NEAR(s.horizontal, hand.x, 1e-3);
    EXPECT_NEAR(L1_1(&s), hand.length, 2e-3);
    EXPECT_NEAR(L1_1(&s), 1.5 * (hand.c + s.available), 2e-3);
  }
}

// The binder 10 below out to 5, then falling at 45 degrees: a shelf at the
// limit 0.3 first fits on the falling chords, its point of no residual on
// their line behind the kink. With an available length of 2.92 the shelf
// balances only there, on that line 0.07 above the level: no shelf lands on
// the binder. With 2.6 it lands on the falling face, where the developed
// length balances 1.5 times the trace, 5 + sqrt 2 (x - 5), and the
// available length.
TEST(ProfileShelf, WalkLandsOnTheTraceWhereItsFirstFitStartsBehindAKink) {
  for (const float blank_u : {-2.92f, -2.6f}) {
    SCOPED_TRACE(blank_u);
    HandSection sec = Walk(0.0f);
    sec.wall_limit = 0.3f;
    sec.trace.resize(6);
    for (int k = 1; k <= 40; ++k) sec.trace.push_back({5.0f + 0.5f * k, -10.0f - 0.5f * k});
    sec.blank_u = blank_u;
    HandDesign d;
    ProfileDesign *r = SteepRecord(&d, sec);
    Calculate_4_radii(d.head, d.first, nullptr, nullptr, nullptr, 1e6f);
    const ProfileShape &s = r->shape;
    if (blank_u < -2.9f) {
      EXPECT_EQ(s.state, 2);  // no shelf fits
      continue;
    }
    ASSERT_EQ(s.state, 1);
    EXPECT_EQ(s.type, 4);
    const double x = s.horizontal;
    EXPECT_GT(x, 5.5);
    EXPECT_NEAR(s.depth, 10.0 + (x - 5.0), 2e-3);
    EXPECT_NEAR(L1_1(&s), 1.5 * (5.0 + std::sqrt(2.0) * (x - 5.0) + s.available), 5e-3);
  }
}

TEST(ProfileShelf, ExactShelfEndsOnNaNWithTheTraceUntouched) {
  HandDesign d;
  ProfileDesign *r = SteepRecord(&d, Walk(0.0f));
  const std::vector<SectionPoint> before = Copy(r->trace);
  ProfileShape s = r->shape;
  s.type = 4;
  s.alpha = s.wall_limit;
  const SectionPoint *a = r->trace->next->next;
  const SectionPoint *b = a->next->next->next;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // No end can be replaced: the search stops after its last midpoint,
  // which has no shelf, so the shape stays the one given.
  ProfileShape mid = s;
  mid.horizontal = (a->x + b->x) / 2.0f;
  mid.depth = 10.0f;
  ASSERT_LE(Profile4Slope(&mid, 10.0f), 0.0f);
  const ProfileShape given = s;
  EXPECT_EQ(ExactShelf_1(&s, r, a, b, nan, nan, b->length, 10.0f), 0);
  EXPECT_EQ(std::memcmp(&s, &given, sizeof s), 0);
  ExpectSameTrace(r->trace, before);
}

}  // namespace
