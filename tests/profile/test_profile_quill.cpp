// The two-radius landing, the raise loops of the design entry and its
// quality code, on hand-made records, traces and parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "PmxRecord.h"
#include "design_traces.h"
#include "level_design.h"
#include "fixtures.h"
#include "model.h"
#include "profile.h"
#include "profile_design.h"
#include "profile_quill.h"
#include "profile_shape.h"
#include "shape_walk.h"

namespace {

using namespace level;

// Lands the list of one record, which lands within the wall limit.
void ExpectLandsWithin(ProfileDesign *first) {
  const Counters n = Land(first);
  EXPECT_EQ(n.solved, 1);
  EXPECT_EQ(n.within, 1);
  EXPECT_EQ(n.failed, 0);
  EXPECT_EQ(first->shape.state, 1);
}

TEST(Calculate_2_radii, LandsOnALevelTraceWhereTheLengthsBalance) {
  const LevelLanding g{3.0, 0.5, 0.5, 0.5, 0.3, 0.2};
  const double alpha = g.Alpha();
  ASSERT_GT(alpha, 0.1);
  struct Case {
    float limit;
    int state, within;
  } cases[] = {{float(alpha) + 0.01f, 1, 1}, {float(alpha) - 0.01f, 2, 0}};
  for (const Case &c : cases) {
    HandDesign hd;
    ASSERT_NE(AddLevel(&hd, g, 10.0, c.limit), nullptr);
    ASSERT_FLOAT_EQ(hd.head->shape.available, 0.3f);
    const Counters n = Land(hd.head);
    EXPECT_EQ(n.solved, 1);
    EXPECT_EQ(n.failed, 0);
    EXPECT_EQ(n.within, c.within);
    const ProfileShape &s = hd.head->shape;
    EXPECT_EQ(s.state, c.state);
    EXPECT_EQ(s.type, 2);
    EXPECT_NEAR(s.alpha, alpha, 1e-3);
    EXPECT_NEAR(s.horizontal, g.X(alpha), 2e-3);
    EXPECT_FLOAT_EQ(s.depth, 3.0f);
    EXPECT_FLOAT_EQ(s.gamma, 0.0f);
    // On this trace the length fed equals the landing's distance.
    EXPECT_NEAR(L1_1(&s) - 1.5f * (s.horizontal + s.available + s.drawbead), 0.0f, 5e-3);
  }
}

TEST(Calculate_2_radii, LandsWithTheSlopeOfAFallingTrace) {
  // A binder falling away by 1 in 10: every trace segment has that slope.
  const LevelLanding g{3.0, 0.5, 0.5, 0.5, 0.0, 0.0};
  HandSection sec = LevelSection(g, 10.0);
  for (TraceUZ &t : sec.trace) t.z -= 0.1f * t.u;
  HandDesign hd;
  ProfileDesign *r = AddHandSection(&hd, sec);
  ASSERT_NE(r, nullptr);
  r->shape.first_straight = 0.5f;
  EXPECT_EQ(Land(hd.head).solved, 1);
  EXPECT_NEAR(r->shape.gamma, std::atan(0.1), 1e-5);
  EXPECT_GT(r->shape.depth, 3.0f);
}

// The record of the shallow dish over the double crown (R1 = R2 = 0.5, edge
// slope 0.35886, available -0.43646, no draw bead) on its trace, falling at
// 0.21829 from 0.4871 below the part point: every landing lies above the
// depth of both arcs. The chain emitted for the landing ends on the trace.
TEST(Calculate_2_radii, ChainOfALandingAboveTheArcsEndsOnTheTrace) {
  const double fall = std::tan(0.21829);
  HandSection sec;
  for (int k = 0; k <= 16; ++k) sec.trace.push_back({0.25f * float(k), float(-0.4871 - fall * 0.25 * k)});
  sec.r1 = sec.r2 = 0.5f;
  sec.blank_u = 0.43646f;
  sec.wall_limit = 1.5f;
  HandDesign hd;
  ProfileDesign *r = AddHandSection(&hd, sec);
  ASSERT_NE(r, nullptr);
  r->edge_slope = r->shape.beta = 0.35886f;
  EXPECT_EQ(Land(hd.head).within, 1);
  ASSERT_EQ(RegisterProfile(hd.head, hd.first), 0);
  ASSERT_EQ(hd.first->segment_count, 5);
  const GeometryPoint *landing = hd.first->last_seg->start;
  EXPECT_GT(landing->x, 1.0f);
  EXPECT_NEAR(landing->z, -0.4871 - fall * landing->x, 1e-4);
}

TEST(Calculate_2_radii, RecordsWithoutRoomOrBalance) {
  const LevelLanding g{3.0, 0.5, 0.5, 0.5, 0.3, 0.2};
  // A trace ending before a vertical wall fits (1.5 out), and one of a
  // single point: counted nowhere, the shape as it was.
  for (double reach : {1.0, 0.0}) {
    HandDesign hd;
    ProfileShape *s = AddLevel(&hd, g, reach);
    ASSERT_NE(s, nullptr);
    s->state = 2;
    s->alpha = 0.7f;
    const Counters n = Land(hd.head);
    EXPECT_EQ(n.solved + n.failed + n.within, 0) << reach;
    EXPECT_EQ(s->state, 2) << reach;
    EXPECT_EQ(s->alpha, 0.7f) << reach;
    EXPECT_EQ(s->type, 0) << reach;
  }
  // The only fit is at the last point and the shape at the zero-room point
  // (1.5 out) balances like the one there: counted nowhere, as it was.
  {
    ASSERT_GT(g.X(g.Alpha()), 1.6);
    HandSection sec = LevelSection(g, 0.0);
    sec.trace.push_back({1.6f, float(-g.h)});
    HandDesign hd;
    ProfileDesign *r = AddHandSection(&hd, sec);
    ASSERT_NE(r, nullptr);
    r->shape.first_straight = float(g.l);
    r->shape.drawbead = float(g.drawbead);
    r->shape.state = 2;
    r->shape.alpha = 0.7f;
    const Counters n = Land(hd.head);
    EXPECT_EQ(n.solved + n.failed + n.within, 0);
    EXPECT_EQ(r->shape.state, 2);
    EXPECT_EQ(r->shape.alpha, 0.7f);
  }
  // Too much material in front of the part: the profile never balances.
  LevelLanding heavy = g;
  heavy.available = 10.0;
  ASSERT_LT(heavy.Alpha(), 0.0);
  HandDesign hd;
  ProfileShape *s = AddLevel(&hd, heavy, 10.0);
  ASSERT_NE(s, nullptr);
  s->state = 2;
  const Counters n = Land(hd.head);
  EXPECT_EQ(n.failed, 1);
  EXPECT_EQ(n.solved, 0);
  EXPECT_EQ(s->state, 0);
}

// The farthest landing of a block one unit below a steep edge (slope 1.2)
// with R1 = 2 and R2 = 0.5 on a level binder, walked for every wall angle:
// the arcs alone take depth d(a), a wall of the rest adds (1 - d) tan a.
double FarthestLanding() {
  double reach = -1.0;
  for (double a = 0.0; a < kHalfPi; a += 1e-4) {
    Walk w(Falling(1.2));
    w.ArcTo(2.0, FallingWall(a));
    w.ArcTo(0.5, Falling(0.0));
    if (w.Depth() <= 1.0) reach = std::max(reach, w.u + (1.0 - w.Depth()) * std::tan(a));
  }
  return reach;
}

// The level section of the steep edge below: R1 = 2, R2 = 0.5, a wall-angle
// limit of 1, points `spacing` apart from below the edge.
HandSection SteepEdgeSection(int points, float spacing, float available) {
  HandSection sec;
  for (int i = 0; i < points; ++i) sec.trace.push_back({spacing * float(i), -1.0f});
  sec.r1 = 2.0f;
  sec.r2 = 0.5f;
  sec.wall_limit = 1.0f;
  sec.blank_u = -available;
  return sec;
}

TEST(Calculate_2_radii, NoLandingWithoutAWallAngle) {
  // No wall lands beyond the first points: the walk must not balance across
  // the points where no wall lands, nor keep a landing without a wall angle.
  // On the long trace (out to 19.75) it runs out at a later fit; on the
  // short one its first fit is the last point, and a record left designed
  // by an earlier pass must not keep that design. Walls land from 0.626 to
  // 0.998 out; with available length -0.05 the chain there is longer than
  // its material by 0.055 at the least (by hand), so no landing balances
  // where a wall lands.
  ASSERT_LT(FarthestLanding(), 1.0);
  struct Case {
    int points;
    float spacing;
    int earlier_state;
  } cases[] = {{80, 0.25f, 0}, {2, 5.0f, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.points);
    HandDesign hd;
    ProfileDesign *r = AddHandSection(&hd, SteepEdgeSection(c.points, c.spacing, -0.05f));
    ASSERT_NE(r, nullptr);
    r->edge_slope = r->shape.beta = 1.2f;
    r->shape.state = c.earlier_state;
    r->shape.type = c.earlier_state ? 2 : 0;
    r->shape.alpha = c.earlier_state ? 0.5f : 0.0f;
    const Counters n = Land(hd.head);
    EXPECT_EQ(n.solved, 0);
    EXPECT_EQ(n.within, 0);
    EXPECT_EQ(n.failed, 1);
    EXPECT_EQ(r->shape.state, 0);
    EXPECT_EQ(RegisterProfile(hd.head, hd.first), 0);
    EXPECT_EQ(hd.first->first_seg, nullptr);
  }
}

TEST(Calculate_2_radii, LandsBeforeItsWallRunsOut) {
  // The same traces without available length: the chain balances 0.9709
  // out, at the wall angle 0.7961 (by hand, from the wall angle acos(s /
  // rho) - atan2(p, q) of the block whose first arc turns up off the edge),
  // just short of 0.998, beyond which no wall lands. The walk's chord there
  // runs from a point with a wall (0.75 on the long trace, the first fit on
  // the short one) to one without (1.0, 5.0): the search goes on to the
  // last point of the chord with a wall and lands between.
  for (int points : {80, 2}) {
    SCOPED_TRACE(points);
    HandDesign hd;
    ProfileDesign *r = AddHandSection(&hd, SteepEdgeSection(points, points == 2 ? 5.0f : 0.25f, 0.0f));
    ASSERT_NE(r, nullptr);
    r->edge_slope = r->shape.beta = 1.2f;
    ExpectLandsWithin(hd.head);
    const ProfileShape &s = r->shape;
    EXPECT_NEAR(s.horizontal, 0.970897, 1e-3);
    EXPECT_NEAR(s.alpha, 0.796091, 4e-3);
    // The chain ends at its landing.
    EXPECT_NEAR(L2_1(&s) - s.available - s.drawbead, s.horizontal, 2e-3);
  }
}

// The kept wall of the shape at the fraction u of the chord from q to p,
// its trace length to *c; alpha -1 where the landing test keeps none.
ProfileShape KeptOnChord(const ProfileDesign *d, const SectionPoint *q, const SectionPoint *p, double u,
                         double *c) {
  const float from[3] = {q->x, q->y, q->z}, to[3] = {p->x, p->y, p->z};
  const double x0 = dist_xy(d->part_point, from), x1 = dist_xy(d->part_point, to);
  const double z0 = d->part_point[2] - q->z, z1 = d->part_point[2] - p->z;
  ProfileShape s = d->shape;
  s.type = 2;
  s.gamma = q->slope;
  s.horizontal = float(x0 + (x1 - x0) * u);
  s.depth = float(z0 + (z1 - z0) * u);
  s.alpha = angle_alfa(s.r1, s.r2, d->edge_slope, s.gamma, s.horizontal, s.depth, s.first_straight);
  *c = q->length + (double(p->length) - q->length) * u;
  return s;
}

// The landing on the chord from q to p searched point by point: its kept
// walls sampled 1e-4 apart in the horizontal, and the first neighbours whose
// balances differ in sign narrowed by bisection on that balance. Its shape,
// alpha -1 when there is none.
ProfileShape KeptLandingOnChord(const ProfileDesign *d, const SectionPoint *q, const SectionPoint *p) {
  auto balance = [&](double u, double *f) {
    double c = 0.0;
    const ProfileShape s = KeptOnChord(d, q, p, u, &c);
    if (s.alpha >= 0.0f) *f = MaterialBalance(&s, c);
    return s.alpha >= 0.0f;
  };
  ProfileShape none = d->shape;
  none.alpha = -1.0f;
  const int n = int(std::ceil(std::fabs(double(p->x) - q->x) / 1e-4));
  double f_prev = 0.0;
  bool kept_prev = false;
  for (int k = 0; k <= n; ++k) {
    double f = 0.0;
    const bool kept = balance(double(k) / n, &f);
    if (kept && kept_prev && f * f_prev < 0.0) {
      double lo = double(k - 1) / n, hi = double(k) / n, f_lo = f_prev, c = 0.0;
      for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        double f_mid = 0.0;
        if (!balance(mid, &f_mid)) return none;
        (f_mid * f_lo > 0.0 ? lo : hi) = mid;
        if (f_mid * f_lo > 0.0) f_lo = f_mid;
      }
      return KeptOnChord(d, q, p, lo, &c);
    }
    kept_prev = kept;
    f_prev = f;
  }
  return none;
}

TEST(Calculate_2_radii, LandsWhereTheLandingTestRefusesTheChordsEnds) {
  // Traces that fall over their first chord and rise over the second. On
  // the rising chord the landing test refuses the roots at both ends and
  // at others beside the landing, and a stretch of it has no root at all;
  // the walls the test keeps balance once, after that stretch in the first
  // case, before it in the second. The walk of kept walls reads the chord as
  // without a landing; the walk of roots brackets the landing across the
  // stretch.
  struct Case {
    const char *what;
    float r1, r2, edge_slope, blank_u;
    std::vector<TraceUZ> trace;
    double near;  // roughly where the walls balance
  } cases[] = {
      {"after the stretch", 1.0f, 1.0f, 0.5f, 0.6f, {{0.0f, -2.0f}, {1.0f, -3.5f}, {6.5f, 1.25f}}, 2.2},
      {"before the stretch", 1.0f, 0.5f, 1.0f, 2.4f, {{0.0f, 1.0f}, {1.0f, -1.5f}, {4.0f, 2.5f}}, 1.62},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    HandSection sec;
    sec.trace = k.trace;
    sec.r1 = k.r1;
    sec.r2 = k.r2;
    sec.blank_u = k.blank_u;
    sec.wall_limit = 1.5f;
    HandDesign hd;
    ProfileDesign *r = AddHandSection(&hd, sec);
    ASSERT_NE(r, nullptr);
    r->edge_slope = r->shape.beta = k.edge_slope;
    const SectionPoint *q = r->trace->next, *p = q->next;
    ASSERT_TRUE(p && !p->next);
    for (const double u : {0.0, 1.0}) {
      double c = 0.0;
      const ProfileShape end = KeptOnChord(r, q, p, u, &c);
      ASSERT_LT(end.alpha, 0.0f) << u;
      ASSERT_GE(GeometricWallAngle(k.r1, k.r2, k.edge_slope, end.gamma, end.horizontal, end.depth, 0.0f), 0.0f)
          << u;
    }
    const ProfileShape landing = KeptLandingOnChord(r, q, p);
    ASSERT_NEAR(landing.horizontal, k.near, 0.01);
    ExpectLandsWithin(hd.head);
    const ProfileShape &s = r->shape;
    EXPECT_FLOAT_EQ(s.gamma, q->slope);
    EXPECT_NEAR(s.horizontal, landing.horizontal, 1e-3);
    // On the chord: the depth changes with the horizontal as the chord's.
    const double rise = (double(p->z) - q->z) / (double(p->x) - q->x);
    EXPECT_NEAR(s.depth, landing.depth - rise * (s.horizontal - landing.horizontal), 1e-4);
    EXPECT_NEAR(s.alpha, landing.alpha, 3e-3);
  }
}

// GRID 4090 of the generator's pan over a binder tilted 5 degrees, with the
// die radius R2 = 2 (R1 = 0.5), in the first attempt: its section runs
// level along the binder 0.961872 below the edge, which falls at 1.396323,
// with available length -1.968114 and draw bead 1.5. The search stored the
// wall angle 0.0262 at 2.0379 out: the root of a forward block whose wall
// closed on the depth is -1.06, so the chain met its arcs and missed its
// landing. The wall that lands there turns the first arc up (1.1497), and
// with it the chain balances 2.03235 out at 1.14743, within the limit of 80
// degrees (by hand, from p, q, s of that block and its developed length).
TEST(Calculate_2_radii, TracedRecordLandsWithAWall) {
  HandSection sec;
  for (float u : {0.0f, 0.2898f, 1.2536f, 2.2174f, 3.1811f, 4.1449f, 5.1087f, 6.072401f, 7.0362f, 8.0f})
    sec.trace.push_back({u, -0.961872f});
  sec.r1 = 0.5f;
  sec.r2 = 2.0f;
  sec.wall_limit = 1.3962634f;
  sec.blank_u = 1.968114f;
  HandDesign hd;
  ProfileDesign *r = AddHandSection(&hd, sec);
  ASSERT_NE(r, nullptr);
  r->edge_slope = r->shape.beta = 1.396323f;
  r->shape.drawbead = 1.5f;
  ASSERT_NEAR(r->shape.available, -1.968114f, 1e-6);
  const Counters n = Land(hd.head);
  EXPECT_EQ(n.solved, 1);
  EXPECT_EQ(n.within, 1);
  const ProfileShape &s = r->shape;
  EXPECT_EQ(s.state, 1);
  EXPECT_NEAR(s.horizontal, 2.032350, 1e-3);
  EXPECT_NEAR(s.alpha, 1.147428, 1e-3);
  EXPECT_NEAR(L2_1(&s) - s.available - s.drawbead, s.horizontal, 1e-3);
  EXPECT_NEAR(L1_1(&s) - 1.5 * (s.horizontal + s.available + s.drawbead), 0.0, 5e-3);
}

TEST(Calculate_2_radii, NoLandingWhereTheBisectionFindsNoBracket) {
  // A level trace that falls by 0.3 from 2.25 out. At 2.25, with the slope
  // of the fall, the lengths have balanced since 2.0; the bisection between
  // the two reads both with the slope at 2.0, level, and there the landing
  // lies beyond 2.25: no bracket, so no landing, and none later either.
  const LevelLanding g{3.0, 0.5, 0.5, 0.5, 0.3, 0.2};
  ASSERT_GT(g.X(g.Alpha()), 2.25);
  HandSection sec = LevelSection(g, 2.0);
  sec.trace.push_back({2.25f, -3.0f});
  sec.trace.push_back({2.75f, -3.3f});
  sec.trace.push_back({3.25f, -3.3f});
  HandDesign hd;
  ProfileDesign *r = AddHandSection(&hd, sec);
  ASSERT_NE(r, nullptr);
  r->shape.first_straight = float(g.l);
  r->shape.drawbead = float(g.drawbead);
  const Counters n = Land(hd.head);
  EXPECT_EQ(n.solved, 0);
  EXPECT_EQ(n.within, 0);
  EXPECT_EQ(n.failed, 1);
  EXPECT_EQ(r->shape.state, 0);
  EXPECT_EQ(r->shape.alpha, 0.0f);
}

TEST(Calculate_2_radii, FirstFitStartsAtTheZeroRoomPointOfAFallingTrace) {
  // Level edge (beta 0), no first straight, R1 = R2 = 0.5, a binder falling
  // 1 in 5 from 2 below the edge. A vertical wall first fits where the trace
  // lies x_Q = R1 + R2 (1 - sin g) out, g = atan 0.2; there it is
  // L = h_Q - R1 - R2 cos g long and the shape's developed length is
  // L + R1 pi/2 + R2 (pi/2 - g). The available length makes that length
  // exceed the material fed (1.5 (c_Q + available)) by 0.015: the landing
  // lies just beyond Q, short of where Q would be without the sin g term.
  // It lands on the falling chord with that chord's slope, also where the
  // trace runs on level beyond the first fit's cursor at 5.
  const double g = std::atan(0.2), r = 0.5;
  const double x_q = r + r * (1.0 - std::sin(g)), h_q = 2.0 + 0.2 * x_q;
  const double c_q = x_q / std::cos(g);
  const double developed = (h_q - r - r * std::cos(g)) + r * kHalfPi + r * (kHalfPi - g);
  const double available = (developed - 0.015) / 1.5 - c_q;
  for (bool level_beyond : {false, true}) {
    SCOPED_TRACE(level_beyond ? "level beyond 5" : "falling to its end");
    HandSection sec;
    sec.trace = {{0.0f, -2.0f}, {5.0f, -3.0f}};
    if (level_beyond) sec.trace.push_back({10.0f, -3.0f});
    sec.r1 = sec.r2 = float(r);
    sec.blank_u = float(-available);
    HandDesign hd;
    ProfileDesign *rec = AddHandSection(&hd, sec);
    ASSERT_NE(rec, nullptr);
    const Counters n = Land(hd.head);
    EXPECT_EQ(n.solved, 1);
    EXPECT_EQ(rec->shape.state, 1);
    EXPECT_GT(rec->shape.horizontal, x_q);
    EXPECT_LT(rec->shape.horizontal, x_q + 0.03);
    EXPECT_NEAR(rec->shape.gamma, g, 1e-5);
  }
}

// A one-block shape from a level edge (no first straight) landing with the
// slope g: for wall angle a from the vertical the wall is
// L = (H - R1 (1 - sin a) - R2 (cos g - sin a)) / cos a, the landing lies
// X = R1 cos a + L sin a + R2 (cos a - sin g) out and the developed length
// is R1 (pi/2 - a) + L + R2 (pi/2 - a - g).
struct SlopedLanding {
  double r, g;
  double Wall(double a, double h) const {
    return (h - r * (1.0 - std::sin(a)) - r * (std::cos(g) - std::sin(a))) / std::cos(a);
  }
  double X(double a, double h) const { return r * std::cos(a) + Wall(a, h) * std::sin(a) + r * (std::cos(a) - std::sin(g)); }
  double Developed(double a, double h) const { return r * (kHalfPi - a) + Wall(a, h) + r * (kHalfPi - a - g); }
  // The developed length of the shape landing x out, h deep.
  double DevelopedAt(double x, double h) const {
    double lo = 0.0, hi = kHalfPi - g;
    for (int i = 0; i < 100; ++i) (X(0.5 * (lo + hi), h) < x ? lo : hi) = 0.5 * (lo + hi);
    return Developed(lo, h);
  }
};

TEST(Calculate_2_radii, LandsOnTheTraceWhereTheFirstFitStartsBehindAKink) {
  // A trace level 2 below the edge out to the kink at 0.9, falling at 30
  // degrees beyond; R1 = R2 = 0.5. The level has no room (the shape needs
  // R1 + R2 = 1 out), the falling chord from x_Q = R1 + R2 (1 - sin 30) =
  // 0.75 on: behind the kink, on the chord's line 0.087 above the level.
  const double g = kHalfPi / 3.0, t = std::tan(g), kink = 0.9;
  const SlopedLanding shape{0.5, g};
  const double x_q = 0.75, h_q = 2.0 - (kink - x_q) * t;
  // On the falling chord x out: its depth and the trace's length there.
  const auto depth = [&](double x) { return 2.0 + (x - kink) * t; };
  const auto length = [&](double x) { return kink + (x - kink) / std::cos(g); };
  const auto balance = [&](double x, double available) {
    return shape.DevelopedAt(x, depth(x)) - 1.5 * (length(x) + available);
  };
  struct Case {
    const char *what;
    double available;
    bool lands;
    double x;  // where it lands
  } cases[] = {
      // The vertical wall at Q 0.015 longer than 1.5 times the material the
      // chord's line carried back feeds: its balance falls through zero
      // 0.013 past Q, 0.079 above the level, and is -0.148 at the kink and
      // below beyond it (by hand): no landing lies on the binder.
      {"balanced behind the kink alone", (shape.Developed(0.0, h_q) - 0.015) / 1.5 - length(x_q), false, 0.0},
      {"balanced on the falling chord", shape.DevelopedAt(1.5, depth(1.5)) / 1.5 - length(1.5), true, 1.5},
  };
  ASSERT_LT(balance(kink, cases[0].available), -0.1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HandSection sec;
    sec.trace = {{0.0f, -2.0f}, {float(kink), -2.0f}, {5.0f, float(-depth(5.0))}};
    sec.r1 = sec.r2 = 0.5f;
    sec.blank_u = float(-c.available);
    HandDesign hd;
    ProfileDesign *rec = AddHandSection(&hd, sec);
    ASSERT_NE(rec, nullptr);
    const Counters n = Land(hd.head);
    EXPECT_EQ(n.solved, c.lands ? 1 : 0);
    EXPECT_EQ(n.failed, c.lands ? 0 : 1);
    if (!c.lands) continue;
    const ProfileShape &s = rec->shape;
    EXPECT_NEAR(s.horizontal, c.x, 2e-3);
    EXPECT_NEAR(s.gamma, g, 1e-5);
    EXPECT_NEAR(s.depth, depth(s.horizontal), 1e-4);  // on the trace
    EXPECT_NEAR(balance(s.horizontal, c.available), 0.0, 5e-3);
  }
}

TEST(Calculate_2_radii, CountsOverAListOfRecords) {
  const LevelLanding g{3.0, 0.5, 0.5, 0.5, 0.0, 0.0};
  LevelLanding heavy = g;
  heavy.available = 10.0;
  HandDesign hd;
  ProfileShape *a = AddLevel(&hd, g, 10.0), *b = AddLevel(&hd, heavy, 10.0), *c = AddLevel(&hd, g, 1.0),
               *d = AddLevel(&hd, g, 10.0, 0.1f);
  ASSERT_TRUE(a && b && c && d);
  const Counters n = Land(hd.head);
  EXPECT_EQ(n.solved, 2);
  EXPECT_EQ(n.failed, 1);
  EXPECT_EQ(n.within, 1);
  EXPECT_EQ(a->state, 1);
  EXPECT_EQ(b->state, 0);
  EXPECT_EQ(c->state, 0);
  EXPECT_EQ(d->state, 2);
}

// GRID 4057 of the generator's pan over a cylinder of radius 40 rising from
// the rim (`--binder-radius 40`), raised twice: its edge falls at 1.391223,
// R1 = R2 = 0.5, available length -2.5887, draw bead 1.5, over a binder
// that rises beyond the rim. The walls the landing test keeps come to the
// horizontal on the third chord with the chain still longer than 1.5 times
// its material, and no kept wall balances anywhere. Beyond, the landing
// lies higher than a block with a horizontal wall reaches: it falls
// z_h = R1 (1 - cos beta) - R2 (1 - cos g) below the edge (its first arc
// turning up off the edge, the second up onto the chord at slope g), so
// only a wall rising past the horizontal lands there, beyond a limit of 89
// degrees and of 90 alike; the shelf redesign takes it up at either.
TEST(LandSteepWhereRootsJump, WallsThatReachTheHorizontalLandBeyondEveryLimitUpTo90) {
  HandSection sec;
  sec.trace = {{0.0f, -1.0069f}, {1.2198f, -0.7817f}, {2.1884f, -0.5779f},
               {3.1570f, -0.3490f}, {4.1256f, -0.0943f}, {5.0942f, 0.1866f}};
  sec.r1 = sec.r2 = 0.5f;
  sec.blank_u = 2.5887f;
  const float beta = 1.391223f;
  const double degree = 0.01745329238474369;
  // Above 90 degrees the limit holds every wall.
  const struct {
    float limit;
    bool beyond;
  } limits[] = {{float(89 * degree), true}, {float(90 * degree), true}, {1.6f, false}};
  for (const auto &l : limits) {
    SCOPED_TRACE(l.limit);
    sec.wall_limit = l.limit;
    HandDesign hd;
    ProfileDesign *r = AddHandSection(&hd, sec);
    ASSERT_NE(r, nullptr);
    r->edge_slope = r->shape.beta = beta;
    r->shape.drawbead = 1.5f;
    // Every kept wall, sampled 1e-4 apart wherever the shape has room, is
    // longer than its material; the last on the third chord is within 1e-3
    // of the horizontal, and that chord passes from below z_h to above it.
    double steepest = 0.0;
    for (const SectionPoint *q = r->trace, *p = q->next; p; q = p, p = p->next) {
      const int n = int(std::ceil((double(p->x) - q->x) / 1e-4));
      for (int k = 0; k <= n; ++k) {
        double c = 0.0;
        const ProfileShape s = KeptOnChord(r, q, p, double(k) / n, &c);
        const double room = s.horizontal - (0.5 * (1.0 - std::sin(beta)) + 0.5 * (1.0 - std::sin(s.gamma)));
        if (room < 0.0 || s.alpha < 0.0f) continue;
        ASSERT_GT(MaterialBalance(&s, c), 0.0) << s.horizontal;
        if (q == r->trace->next->next) steepest = std::max(steepest, double(s.alpha));
      }
    }
    EXPECT_GT(steepest, kHalfPi - 1e-3);
    const SectionPoint *q = r->trace->next->next, *p = q->next;
    const double z_h = 0.5 * (1.0 - std::cos(beta)) - 0.5 * (1.0 - std::cos(double(q->slope)));
    ASSERT_GT(-q->z, z_h);
    ASSERT_LT(-p->z, z_h);
    const Counters n = Land(hd.head);
    EXPECT_EQ(n.solved, 0);
    EXPECT_EQ(n.failed, 1);
    EXPECT_EQ(r->shape.state, 0);
    Counters steep = n;
    LandSteepWhereRootsJump(hd.head, &steep.solved, &steep.failed, &steep.within);
    EXPECT_EQ(steep.solved, l.beyond ? 1 : 0);
    EXPECT_EQ(steep.failed, l.beyond ? 0 : 1);
    EXPECT_EQ(steep.within, 0);
    EXPECT_EQ(r->shape.state, l.beyond ? 2 : 0);
  }
}

TEST(Interface_Quill, RaisesInQuarterRadiusStepsUpToTheLargestRaise) {
  // Too short for the 10 of material in front of it, the profile lands only
  // some 13 higher: nothing lands within word 0, and the part rises by steps
  // of (0.5 + 0.5) / 4 from the raise 0.5 while it stays within word 0, in
  // both attempts.
  struct Case {
    float max_raise;
    int steps;
  } cases[] = {{1.6f, 4}, {1.75f, 5}, {1.74f, 4}, {0.5f, 0}, {0.2f, 0}};
  for (const Case &c : cases) {
    Group g({{2.0, 10.0, 10.0}, {2.0, 10.0, 10.0}}, Values(c.max_raise));
    EXPECT_EQ(g.Design(), 4) << c.max_raise;
    EXPECT_FLOAT_EQ(g.Rise(), 0.25f * c.steps) << c.max_raise;
    EXPECT_FLOAT_EQ(g.part->nodes[1]->coord[0][2], g.part->nodes[0]->coord[0][2]);
    EXPECT_FLOAT_EQ(g.offset, -g.Rise()) << c.max_raise;
    EXPECT_FLOAT_EQ(g.first->start->z - Group::kZ, g.Rise()) << c.max_raise;
    EXPECT_EQ(g.first->first_seg, nullptr);
  }
}

// The raise goes on only while a raise can still land a profile: not for
// a shape with room nowhere on its trace (the room does not change with the
// height), nor for a fall deeper than 1.5 times all the material its trace
// feeds (10 of trace: 15), which one step takes a fall of 14.9 beyond, in
// either attempt; a profile short of its material is raised, without bound,
// until it lands.
TEST(Interface_Quill, StopsRaisingWhereNoRaiseLands) {
  struct Case {
    const char *what;
    ProfileSpec spec;
    bool stopped;
    float rise;  // -1: some height that lands
  } cases[] = {
      {"no room", {2.0, 1.0}, true, 0.0f},
      {"falls 15.5 over a trace of 10", {15.5, 10.0}, true, 0.0f},
      {"falls 14.9 over a trace of 10", {14.9, 10.0}, true, 0.25f},
      {"short of 10 of material", {2.0, 10.0, 10.0}, false, -1.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Group g({c.spec}, Values(1e30f));
    QuillReport r{};
    DesignProfileGroup(g.part.get(), g.binder.get(), g.first, g.last, &g.offset, &r);
    EXPECT_EQ(r.raise_stopped, c.stopped);
    if (c.rise >= 0.0f) {
      EXPECT_FLOAT_EQ(g.Rise(), c.rise);
      EXPECT_EQ(g.first->first_seg, nullptr);
      EXPECT_EQ(r.solved, 0);
    } else {
      EXPECT_GT(Segments(g.first), 0);
      EXPECT_EQ(r.solved, 1);
    }
  }
}

TEST(Interface_Quill, OneStepLandsAShallowProfile) {
  // At height 1.05 the shape cannot balance; 1.30 can (see LevelLanding).
  ASSERT_LT((LevelLanding{1.05, 0.5, 0.5, 0.5, 0, 0}.Alpha()), 0.0);
  ASSERT_GT((LevelLanding{1.30, 0.5, 0.5, 0.5, 0, 0}.Alpha()), 0.0);
  Group g({{1.05, 10.0}}, Values(3.0f));
  EXPECT_EQ(g.Design(), 1);
  EXPECT_FLOAT_EQ(g.Rise(), 0.25f);
  EXPECT_FLOAT_EQ(g.offset, -0.25f);
  EXPECT_GT(Segments(g.first), 0);
}

TEST(Interface_Quill, RaisesWhileOneFailsAndTakesBackAStepThatLosesALanding) {
  // The first profile lands just inside a trace of reach 2.25 (at 2.16); a
  // step up moves its landing to 2.38, off the trace. The second never
  // balances, so the loop wants to go on raising: with the long trace all
  // the way to word 0 (2.5 above the raise 0.5), with the short one not at
  // all, in both attempts.
  const LevelLanding near{2.0, 0.5, 0.5, 0.5, 0, 0}, raised{2.25, 0.5, 0.5, 0.5, 0, 0};
  ASSERT_LT(near.X(near.Alpha()), 2.25);
  ASSERT_GT(raised.X(raised.Alpha()), 2.25);
  for (double reach : {2.25, 10.0}) {
    Group g({{2.0, reach}, {2.0, 10.0, 10.0}}, Values(3.0f));
    EXPECT_EQ(g.Design(), 3) << reach;  // one of two failed
    const float rise = reach < 3.0 ? 0.0f : 2.5f;
    EXPECT_FLOAT_EQ(g.Rise(), rise) << reach;
    EXPECT_FLOAT_EQ(g.offset, -rise) << reach;
    EXPECT_GT(Segments(g.first), 0) << reach;
    EXPECT_EQ(Segments(g.last), 0) << reach;
  }
}

TEST(Interface_Quill, SecondAttemptDropsTheDrawBeadAndStartsFromTheFirstHeight) {
  // With a draw bead of 10 the profile cannot balance at any height up to
  // word 0; without it, it lands at once, so the part ends where it began.
  DesignParameters dp = Values(3.0f);
  dp.drawbead_distance = 10.0f;
  Group g({{2.0, 10.0}}, dp);
  EXPECT_EQ(g.Design(), 0);  // not accepted, but nothing fails at the end
  EXPECT_FLOAT_EQ(g.Rise(), 0.0f);
  EXPECT_FLOAT_EQ(g.offset, 0.0f);
  EXPECT_GT(Segments(g.first), 0);
}

TEST(Interface_Quill, ZeroRadiiActAsTheSmallestRadius) {
  // The first trace point is level with the part point: the height range
  // starts at 0 < R1, so the part first rises by R1 = 1e-4, then by 198
  // steps of 5e-5 up to 0.01, the next one passing word 0. A radius left at
  // 0 would end at 0.010025, both at 0.
  Group g({{0.0, 10.0, 10.0}}, Values(0.01003f, 0.0f, 0.0f));
  g.Design();
  EXPECT_NEAR(g.Rise(), 0.01f, 3e-6f);
  EXPECT_FLOAT_EQ(g.offset, -g.Rise());
}

// The points of a profile's chain in order, start and end of each segment.
std::vector<float> ChainPoints(const Profile *p) {
  std::vector<float> v;
  for (const Line_Arc *s = p->first_seg; s; s = s->next)
    for (const GeometryPoint *g : {s->start, s->end}) v.insert(v.end(), {g->x, g->y, g->z});
  return v;
}

// The design over a level binder 3 beyond the part points whose edge then
// goes on as `tail` (u along the section, z below the level), every
// profile's chain as it ends.
std::vector<std::vector<float>> DesignOverTail(const std::vector<ProfileSpec> &specs,
                                               const std::vector<TraceUZ> &tail) {
  DesignParameters dp = Values(0.5f);
  dp.third_line_offset = 1.0f;  // the final straight
  Group g(specs, dp);
  std::size_t i = 0;
  for (Profile *p = g.first; p; p = p->next, ++i)
    for (const TraceUZ &t : tail) EXPECT_TRUE(AppendTracePoint(p, t.u, Group::kZ - float(specs[i].h) + t.z));
  g.Design();
  std::vector<std::vector<float>> chains;
  for (const Profile *p = g.first; p; p = p->next) chains.push_back(ChainPoints(p));
  return chains;
}

// A chain lands only where its final straight can lie on the binder:
// never on a face that stands vertical, where the binder's height under
// the landing is the level's and the straight would stand vertical. Over a
// level binder whose edge turns 2 straight down every profile is the one
// that the level binder of the same reach designs, the nearer ones landing
// on the level and the others left without a landing. Over one that steps
// 0.5 down to a lower level they land on either level and never on the
// step; over one that turns down at 60 degrees, whose face a straight can
// follow, some land on the face. Over both, the level's landing 2.60 out,
// whose 1 in straight would pass the edge at 3 and stand off the binder
// beyond it, is none.
TEST(Interface_Quill, LandsOnlyWhereAFinalStraightCanLieOnTheBinder) {
  // Heights above the level: the first two land on it (1.74 and 2.60 out,
  // by hand), the others beyond its edge (3.48, 4.81).
  const LevelLanding near{2.5, 0.5, 0.5, 0.5, 0, 0}, far{3.5, 0.5, 0.5, 0.5, 0, 0};
  ASSERT_LT(near.X(near.Alpha()), 3.0);
  ASSERT_GT(far.X(far.Alpha()), 3.0);
  const std::vector<ProfileSpec> specs{{1.5, 3.0}, {2.5, 3.0}, {3.5, 3.0}, {5.0, 3.0}};
  const std::vector<std::vector<float>> level = DesignOverTail(specs, {});
  ASSERT_GT(level[0].size(), 0u);
  ASSERT_GT(level[1].size(), 0u);
  EXPECT_EQ(level[2].size(), 0u);
  EXPECT_EQ(level[3].size(), 0u);
  EXPECT_EQ(DesignOverTail(specs, {{3.0f, -0.5f}, {3.0f, -1.0f}, {3.0f, -1.5f}, {3.0f, -2.0f}}), level);
  // Turning back under the level as far as 2.2, it leaves no landing over
  // itself either (the height under a point there is the level's or the
  // face's): the second profile, which the level lands 2.60 out, has none.
  std::vector<std::vector<float>> under = level;
  under[1].clear();
  EXPECT_EQ(DesignOverTail(specs, {{2.9f, -0.5f}, {2.2f, -1.0f}}), under);
  const float cot60 = 0.57735f;
  const struct {
    const char *what;
    std::vector<TraceUZ> tail;
    float step_u, step_z;  // the face: from (step_u, 0) down to step_z
    std::vector<float> levels;  // where a landing may lie, below the level
  } faces[] = {
      {"step", {{3.0f, -0.5f}, {4.0f, -0.5f}, {5.0f, -0.5f}, {6.0f, -0.5f}, {7.0f, -0.5f}}, 3.0f, -0.5f,
       {0.0f, -0.5f}},
      {"60 degrees", {{3.0f + 0.5f * cot60, -0.5f}, {3.0f + cot60, -1.0f}, {3.0f + 2.0f * cot60, -2.0f}}, 3.0f,
       -2.0f, {}},
  };
  for (const auto &f : faces) {
    SCOPED_TRACE(f.what);
    const std::vector<std::vector<float>> chains = DesignOverTail(specs, f.tail);
    int on_face = 0;
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (i == 0) {
        EXPECT_EQ(chains[i], level[i]);  // it lands on the level before the edge
      }
      if (i == 1) {
        EXPECT_TRUE(chains[i].empty());
      }
      if (chains[i].empty()) continue;
      // The final straight's start, as a height below the level.
      const float landing = chains[i][chains[i].size() - 4] - (Group::kZ - float(specs[i].h));
      const bool on_a_level = std::any_of(f.levels.begin(), f.levels.end(),
                                          [&](float z) { return std::fabs(landing - z) < 1e-3f; });
      if (!f.levels.empty()) {
        EXPECT_TRUE(on_a_level) << i << " lands at " << landing;
      }
      if (landing < -1e-3f && landing > f.step_z + 1e-3f) ++on_face;
    }
    if (f.levels.empty()) {
      EXPECT_GT(on_face, 0);
    }
  }
}

TEST(Interface_Quill, EmptyListDesignsNothing) {
  Group empty({}, Values(3.0f));
  EXPECT_EQ(empty.Design(), 0);
  EXPECT_EQ(empty.offset, 0.0f);
}

// Nine profiles like the first and one like the second.
std::vector<ProfileSpec> Ten(const ProfileSpec &nine, const ProfileSpec &one) {
  std::vector<ProfileSpec> specs(9, nine);
  specs.push_back(one);
  return specs;
}

TEST(Interface_Quill, QualityCodeOfEndToEndGroups) {
  // shallow: no balance at 1.05 above the trace, one at 1.30 (see
  // OneStepLandsAShallowProfile).
  const ProfileSpec lands{2.0, 10.0}, fails{2.0, 10.0, 10.0}, high{3.5, 10.0}, shallow{1.05, 10.0};
  struct Case {
    const char *what;
    std::vector<ProfileSpec> specs;
    float max_raise;
    int code;
  } cases[] = {
      {"all land", {lands, lands}, 3.0f, 1},
      {"all land, range 1.5 above the raise 0.5", {lands, high}, 3.0f, 6},
      {"one of five fails", {lands, lands, lands, lands, fails}, 3.0f, 0},
      {"one of two fails", {lands, fails}, 3.0f, 3},
      // From 10 records on n / 10 would let one failure pass: n / 100 does
      // not, so the second attempt runs and the code is that of a group not
      // accepted; one that lands a step up is raised there and accepted.
      {"one of ten fails", Ten(lands, fails), 3.0f, 0},
      {"one of ten lands one step up", Ten(lands, shallow), 3.0f, 6},
      {"none lands", {fails}, 3.0f, 4},
      {"one of five fails, range above the raise", {lands, high, lands, lands, fails}, 1.0f, 5},
  };
  for (const Case &c : cases) {
    Group g(c.specs, Values(c.max_raise));
    EXPECT_EQ(g.Design(), c.code) << c.what;
  }
}

TEST(QualityCode, RulesInOrder) {
  struct Case {
    bool accepted;
    int n, solved, failed;
    double raise;
    float range;
    int code;
  } cases[] = {
      {true, 10, 10, 0, 0.5, 0.5f, 1},  {true, 10, 10, 0, 0.5, 0.6f, 6}, {false, 10, 9, 1, 0.5, 0.0f, 0},
      {false, 10, 7, 2, 0.5, 0.0f, 0},  {false, 10, 7, 3, 0.5, 0.0f, 3}, {false, 10, 0, 3, 0.5, 0.0f, 4},
      {false, 10, 1, 9, 0.5, 0.0f, 3},  {false, 10, 0, 0, 0.5, 0.0f, 4}, {false, 10, 0, 9, 0.5, 1.0f, 5},
      {false, 10, 9, 1, 0.4, 0.5f, 5},  {false, 0, 0, 0, 0.0, 0.0f, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(QualityCode(c.accepted, c.n, c.solved, c.failed, c.raise, c.range), c.code)
        << c.accepted << " " << c.n << " " << c.solved << " " << c.failed << " " << c.raise << " " << c.range;
}

}  // namespace
