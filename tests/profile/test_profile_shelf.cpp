// The shelf redesign: placing the shelf of a four-radius shape and walking
// the binder trace for its landing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "design_traces.h"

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
// centres; t is the distance along the shelf from the upper wall at half the
// height to the lower wall. An edge steeper than the wall turns the first
// arc backward: its centre lies above the edge and the wall on its far side.
struct ShelfByHand {
  double shelf, upper, lower, t;
};
ShelfByHand HandShelf(const ProfileShape &s, double hp) {
  const double a = s.wall_limit, b = s.beta, g = s.gamma, sh = s.shelf_slope, l = s.first_straight;
  const double turn = kHalfPi - a - b >= 0.0 ? 1.0 : -1.0;
  const double nu = std::cos(a), nv = std::sin(a);
  const double c1u = l * std::cos(b) - turn * s.r1 * std::sin(b);
  const double c1v = -l * std::sin(b) - turn * s.r1 * std::cos(b);
  const double c2u = s.horizontal + s.r2 * std::sin(g), c2v = -double(s.depth) + s.r2 * std::cos(g);
  const double vs = -(hp - l * std::sin(b)) / 2.0;
  const double u1 = c1u + (turn * s.r1 - nv * (vs - c1v)) / nu;
  const double t = (-s.r2 - (nu * (u1 - c2u) + nv * (vs - c2v))) / (nu * std::cos(sh) - nv * std::sin(sh));
  const double tan_half = std::tan((kHalfPi - a - sh) / 2.0);
  const double t1 = s.r1 * tan_half, t2 = s.r2 * tan_half;
  ShelfByHand h;
  h.t = t;
  h.shelf = t - t1 - t2;
  h.upper = -l * std::sin(b) - (vs - t1 * std::sin(sh));
  h.lower = (vs - t * std::sin(sh) + t2 * std::sin(sh)) + s.depth;
  return h;
}

TEST(ProfileShelf, ShelfFitsBetweenWalls) {
  ProfileShape s = ShelfShape();
  const ShelfByHand h = HandShelf(s, 10.0);
  ASSERT_GT(h.shelf, 0.0);
  EXPECT_EQ(Profile4Slope(&s, 10.0f), 1.0f);
  EXPECT_NEAR(s.shelf_length, h.shelf, 1e-4);
  EXPECT_NEAR(s.upper_depth, h.upper, 1e-4);
  EXPECT_NEAR(s.lower_depth, h.lower, 1e-4);
  EXPECT_EQ(s.bump_angle, 0.0f);
  // The blocks and the shelf make up the whole fall.
  const double fall = 0.5 * std::sin(0.05) + s.upper_depth + s.shelf_length * std::sin(0.1) + s.lower_depth;
  EXPECT_NEAR(fall, 12.0, 1e-4);
}

// A nose-up part's edge (slope 1.397945) is steeper than the wall at the
// limit of 80 degrees, so the first arc turns backward and ends in front of
// the edge. At depth and height 0.75, 2.5177 out, a shelf of 0.032 fits
// there (the forward end would lie 4.03 out, beyond the lower wall); the
// arc then falls below half the height, so only the deeper shape is
// checked to reach its landing.
TEST(ProfileShelf, ShelfBelowABackwardFirstArc) {
  const struct {
    float depth, horizontal;
    double shelf;
    bool reaches;
  } cases[] = {{0.75f, 2.5177f, 0.032, false}, {3.0f, 17.0f, 1.754, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.depth);
    ProfileShape s{};
    s.type = 4;
    s.r1 = s.r2 = 0.5f;
    s.beta = 1.397945f;
    s.wall_limit = s.alpha = float(80 * 0.01745329238474369);
    s.depth = c.depth;
    s.horizontal = c.horizontal;
    const ShelfByHand h = HandShelf(s, c.depth);
    EXPECT_NEAR(h.shelf, c.shelf, 5e-4);
    EXPECT_EQ(Profile4Slope(&s, c.depth), 1.0f);
    EXPECT_NEAR(s.shelf_length, h.shelf, 1e-4);
    EXPECT_NEAR(s.upper_depth, h.upper, 1e-5);
    EXPECT_NEAR(s.lower_depth, h.lower, 1e-5);
    EXPECT_NEAR(s.upper_depth + s.lower_depth, c.depth, 1e-5);
    // The two blocks at the limit and the shelf reach the landing.
    if (c.reaches) {
      EXPECT_NEAR(L2_1(&s) - s.available - s.drawbead, s.horizontal, 1e-3);
    }
  }
}

TEST(ProfileShelf, WallsCrossingOrVerticalGiveNoShelf) {
  ProfileShape crossing = ShelfShape();
  crossing.horizontal = 3.0f;  // the lower wall lies behind the upper one
  ProfileShape vertical = ShelfShape();
  vertical.wall_limit = 0.0f;
  for (ProfileShape *s : {&crossing, &vertical}) {
    const ProfileShape before = *s;
    EXPECT_EQ(Profile4Slope(s, 10.0f), -1.0f);
    EXPECT_EQ(std::memcmp(&before, s, sizeof before), 0);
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
  // No end can be replaced: the search stops after its last midpoint.
  ExactShelf_1(&s, r, a, b, nan, nan, b->length, 10.0f);
  EXPECT_FLOAT_EQ(s.horizontal, (a->x + b->x) / 2.0f);
  EXPECT_FLOAT_EQ(s.depth, 10.0f);
  ExpectSameTrace(r->trace, before);
}

}  // namespace
