// The hint searches on hand-made records over level traces, whose landings
// are solved by hand: each value a hint names, followed, lands the records
// it names.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "design_traces.h"
#include "level_design.h"
#include "profile_quill.h"
#include "profile_raise.h"
#include "profile_shape.h"
#include "profile_stage.h"

namespace {

using namespace level;

// The horizontal distance of the level landing of `g` whose wall angle
// balances, or -1 when none does.
double LandingX(const LevelLanding &g) {
  const double a = g.Alpha();
  return a < 0.0 ? -1.0 : g.X(a);
}

// No raise lands a record whose every trace point lies deeper below the
// part point than 1.5 times all the material the trace feeds (its length,
// the available length and the draw bead), or whose shape finds no room on
// its trace.
TEST(LandingOutOfReach, FallDeeperThanAllTheMaterialItsTraceFeeds) {
  const struct {
    double h, reach, available, bead;
    bool out;
  } cases[] = {
      {15.5, 10.0, 0.0, 0.0, true},   {14.9, 10.0, 0.0, 0.0, false}, {15.5, 10.0, 1.0, 0.0, false},
      {15.5, 10.0, 0.0, 1.0, false},  {16.6, 10.0, 0.5, 0.5, true},  {16.4, 10.0, 0.5, 0.5, false},
      {2.0, 1.0, 0.0, 0.0, true},  // room for the shape at no point
  };
  for (const auto &c : cases) {
    HandDesign hd;
    ASSERT_NE(AddLevel(&hd, LevelLanding{c.h, 0.5, 0.5, 0.5, c.available, c.bead}, c.reach), nullptr);
    EXPECT_EQ(LandingOutOfReach(hd.head), c.out) << c.h << " " << c.available << " " << c.bead;
  }
}

// The section of a level trace `reach` long, its last chord then rising by
// `rise` over 0.5 more, and the same trace carried `beyond` further along
// that chord.
HandSection RisingEnd(const LevelLanding &g, double reach, double rise, double beyond) {
  HandSection sec = LevelSection(g, reach);
  const double chord = std::sqrt(0.25 + rise * rise);
  sec.trace.push_back({float(reach + 0.5), float(-g.h + rise)});
  if (beyond > 0.0)
    sec.trace.push_back({float(reach + 0.5 * (1.0 + beyond / chord)), float(-g.h + rise * (1.0 + beyond / chord))});
  return sec;
}

ProfileDesign *Add(HandDesign *hd, const LevelLanding &g, const HandSection &sec) {
  ProfileDesign *r = AddHandSection(hd, sec);
  if (r) {
    r->shape.first_straight = float(g.l);
    r->shape.drawbead = float(g.drawbead);
  }
  return r;
}

// How far the binder must reach beyond the trace for a record longer than
// its material there: on a level trace the hand-solved landing less the
// trace's reach; on a trace whose last chord rises, where the balance on
// that chord's line changes sign between two of the search's doubling
// steps (2.048 and 4.096) and the shape has no wall at the second. Either
// way the trace carried that far lands the record, and one 0.01 short does
// not. A record shorter than its material has none.
TEST(ReachBeyondTrace, TheTraceCarriedThatFarLandsTheRecord) {
  const LevelLanding level{5.0, 0.5, 0.5, 0.5, 0.3, 0.2};
  const LevelLanding rising{1.5, 0.25, 0.25, 0.5, -3.0, 0.0};
  const double x = LandingX(level);
  ASSERT_GT(x, 2.5);
  const struct {
    const char *what;
    LevelLanding g;
    double reach, rise, expected;  // expected < 0: any
  } cases[] = {
      {"level", level, x - 1.5, 0.0, 1.0},
      {"rising", rising, 5.5, 0.25, -1.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HandDesign hd;
    ProfileDesign *r = Add(&hd, c.g, RisingEnd(c.g, c.reach, c.rise, 0.0));
    ASSERT_NE(r, nullptr);
    double beyond = -1.0;
    ASSERT_EQ(ReachBeyondTrace(r, &beyond), 0);
    if (c.expected >= 0.0) {
      EXPECT_NEAR(beyond, c.expected, 2e-3);
    } else {
      EXPECT_GT(beyond, 2.048);
      EXPECT_LT(beyond, 4.096);
    }
    for (double carried : {beyond, beyond - 0.01}) {
      HandDesign further;
      ProfileDesign *f = Add(&further, c.g, RisingEnd(c.g, c.reach, c.rise, carried));
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(Land(f).solved, carried == beyond ? 1 : 0) << carried;
    }
  }
  LevelLanding heavy = level;
  heavy.available = 10.0;
  HandDesign hd;
  ProfileDesign *r = Add(&hd, heavy, RisingEnd(heavy, 5.0, 0.0, 0.0));
  double beyond = -1.0;
  EXPECT_EQ(ReachBeyondTrace(r, &beyond), 1);
}

// A section across a crown of radius 20 whose top lies 6 behind the part
// point, falling away from it along a circle, sampled every 0.5 out to
// `reach` (and at it).
HandSection CrownSection(const LevelLanding &g, double reach) {
  const double r = 20.0, x0 = 6.0;
  const auto fall = [&](double u) { return r - std::sqrt(r * r - (x0 + u) * (x0 + u)); };
  HandSection sec = LevelSection(g, 0.0);
  sec.trace.clear();
  for (float u : TraceXs(reach)) sec.trace.push_back({u, float(-g.h - (fall(u) - fall(0.0)))});
  return sec;
}

// Where the trace falls away along a circle, as a section across a crown
// does, the binder carried on beyond it bends on: the trace carried on
// along the same circle as far as the reach found lands the record, and
// one 0.01 shorter does not.
TEST(ReachBeyondTrace, OnACrownTheBinderCarriedOnBendsOn) {
  const LevelLanding g{3.0, 0.5, 0.5, 0.5, 0.3, 0.2};
  HandDesign hd;
  ProfileDesign *r = Add(&hd, g, CrownSection(g, 1.5));
  ASSERT_NE(r, nullptr);
  const double reach = TopViewReach(r);
  ASSERT_GT(reach, 0.5);
  // As the hint prints it, rounded up to 0.01.
  for (double carried : {HintUp(reach), reach - 0.01}) {
    HandDesign further;
    ProfileDesign *f = Add(&further, g, CrownSection(g, 1.5 + carried));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Land(f).solved, carried > reach ? 1 : 0) << carried;
  }
}

// The design of a group of level profiles with its report.
QuillReport Design(Group *g) {
  QuillReport r{};
  DesignProfileGroup(g->part.get(), g->binder.get(), g->first, g->last, &g->offset, &r);
  return r;
}

// A record left without a landing at the largest raise that the next raise
// step lands, and the one after does not: the step is named, and the
// largest raise the re-run design shows to land it, followed, lands it.
TEST(DesignProfileGroup, NamesTheRaiseNotTriedThatLands) {
  // 1.05 below its part point it cannot balance, 1.30 below it lands short
  // of the trace's end, 1.55 below beyond it (a first straight of 0.4 puts
  // the first fit between the trace points 1 and 1.5).
  const auto x = [](double h) { return LandingX({h, 0.5, 0.5, 0.4, 0.0, 0.0}); };
  ASSERT_LT(x(1.05), 0.0);
  ASSERT_GT(x(1.30), 1.5);
  ASSERT_GT(x(1.55), x(1.30) + 0.1);
  const ProfileSpec spec{1.05, 0.5 * (x(1.30) + x(1.55))};
  DesignParameters dp = Values(0.5f);
  dp.punch_line_offset = 0.4f;
  Group g({spec}, dp);
  const QuillReport r = Design(&g);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(g.first->first_seg, nullptr);
  EXPECT_EQ(g.first->cause, kCauseRaiseNotTried);
  const RaiseEnd &e = r.raise_end;
  EXPECT_EQ(e.stop, kRaiseAtLargest);
  EXPECT_EQ(e.raisable, 1);
  EXPECT_DOUBLE_EQ(e.lands_at, 0.75);
  EXPECT_EQ(e.mover, kMoveLargestRaise);
  EXPECT_DOUBLE_EQ(e.mover_value, 0.75);
  dp.max_raise = float(e.mover_value);
  Group followed({spec}, dp);
  Design(&followed);
  EXPECT_GT(Segments(followed.first), 0);
}

// Where the first attempt's only failure is longer than its material at the
// end of its trace, the draw bead that balances it there is tried in a
// re-run: alone it lands, and the design followed with it lands it; beside
// a profile that lands with the configured bead and is shorter than its
// material with that one, the re-run leaves that other without a landing,
// as the design followed with it does (the attempt with the draw bead is
// then refused, and the first lands in neither).
TEST(DesignProfileGroup, DrawBeadTriedInTheReRun) {
  const double h = 6.0, l = 0.5, s = 1.0, bead = 1.5;
  const LevelLanding a{h, 0.5, 0.5, l, 0.0, bead};
  const double reach = LandingX(a) - 0.5;
  ASSERT_GT(reach, 1.6);
  // The wall angle landing at the end of that trace, and the bead that
  // balances it there.
  double lo = 0.0, hi = a.Alpha();
  for (int i = 0; i < 100; ++i) (a.X(0.5 * (lo + hi)) < reach ? lo : hi) = 0.5 * (lo + hi);
  const double needed = bead + a.Balance(lo) / 1.5;
  ASSERT_GT(needed, bead + 0.05);
  // The other lands at the zero-room point while its balance there is
  // positive: with the configured bead, not with the needed one.
  const double target = 0.75 * (needed - bead);
  const double available = (l + h - s + s * kHalfPi - target) / 1.5 - l - s - bead;
  const LevelLanding b{h, 0.5, 0.5, l, available, bead};
  ASSERT_GT(b.Balance(0.0), 0.0);
  ASSERT_LT((LevelLanding{h, 0.5, 0.5, l, available, needed}.Balance(0.0)), 0.0);
  DesignParameters dp = Values(0.5f);
  dp.drawbead_distance = float(bead);
  for (bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "alone" : "beside the other");
    std::vector<ProfileSpec> specs{{h, reach}};
    if (!alone) specs.push_back({h, 10.0, available});
    Group g(specs, dp);
    const EndBalance e = Design(&g).with_bead;
    EXPECT_EQ(e.longer, 1);
    EXPECT_NEAR(e.bead, needed, 0.011);
    EXPECT_EQ(e.bead_lands, alone);
    DesignParameters with = dp;
    with.drawbead_distance = float(e.bead);
    Group followed(specs, with);
    const QuillReport f = Design(&followed);
    EXPECT_EQ(Segments(followed.first) > 0, alone);
    EXPECT_EQ(f.failed_with_bead, e.bead_left);
    EXPECT_EQ(e.bead_left, alone ? 0 : 1);
  }
}

// Records without room at the ends of their traces: the largest radius 1
// (and radius 2) that lands each within the wall-angle limit, solved by
// hand, and of those the smallest is the one named, whichever record needs
// it (radius 2 lands them up to values above radius 1).
TEST(DesignProfileGroup, RadiiThatLandTheRecordsWithoutRoom) {
  const double r1 = 0.8, r2 = 1.6, available = 0.3;
  const double limit = 80.0 * kShapeDegree;
  // The largest radius that lands the level record within `reach` and the
  // limit, by bisection on the hand-solved landing.
  const auto largest = [&](double reach, bool first) {
    const auto lands = [&](double r) {
      const LevelLanding g{3.0, first ? r : r1, first ? r2 : r, 0.5, available, 0.0};
      const double a = g.Alpha();
      return a >= 0.0 && a <= limit && g.X(a) <= reach;
    };
    double lo = kShapeMinRadius, hi = first ? r1 : r2;
    if (!lands(lo)) return -1.0;
    for (int i = 0; i < 60; ++i) (lands(0.5 * (lo + hi)) ? lo : hi) = 0.5 * (lo + hi);
    return lo;
  };
  const double nearer = 2.8, further = 2.85;
  ASSERT_LT(further, 0.5 + r1 + r2);  // no room at the ends
  ASSERT_GT(largest(further, true), largest(nearer, true) + 0.05);
  ASSERT_GT(largest(nearer, false), r1 + 0.1);
  ASSERT_GT(largest(further, false), largest(nearer, false) + 0.05);
  for (bool nearer_first : {true, false}) {
    std::vector<ProfileSpec> specs{{3.0, nearer, available}, {3.0, further, available}};
    if (!nearer_first) std::swap(specs[0], specs[1]);
    Group g(specs, Values(0.5f, float(r1), float(r2)));
    const EndBalance e = Design(&g).with_bead;
    EXPECT_EQ(e.no_room, 2);
    EXPECT_NEAR(e.room_r1, largest(nearer, true), 3e-3) << nearer_first;
    EXPECT_NEAR(e.room_r2, largest(nearer, false), 3e-3) << nearer_first;
  }
}

}  // namespace
