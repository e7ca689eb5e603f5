// Where a final straight can lie on a binder trace: the chords that keep
// their landings, those that lose them, and where a chord's landings end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level_design.h"
#include "profile_design.h"
#include "profile_quill.h"
#include "profile_shape.h"
#include "trace_tolerances.h"

namespace {

struct UZ {
  double u, z;
};

// A trace along x from the origin, its points at (u, 0, z), slopes and
// lengths as the design records have them, the vertical faces marked.
struct Trace {
  SectionPoint *head = nullptr, *tail = nullptr;
  explicit Trace(const std::vector<UZ> &points, float straight = 1.0f) {
    for (const UZ &p : points) {
      const float q[3] = {float(p.u), 0.0f, float(p.z)};
      projection_to_section(&head, &tail, q);
    }
    list_slopes(head, tail);
    list_lengths(head, tail);
    const float origin[3] = {0, 0, 0}, axis[3] = {1, 0, 0};
    MarkUnlandableSegments(head, origin, axis, straight);
    KeepLandingsWhereStraightsLie(head, origin, axis, straight);
  }
  ~Trace() { free_section_points(head); }
  // The stretches landings may lie on, as (from, to) along the section.
  std::vector<UZ> Landable() const {
    std::vector<UZ> out;
    for (const SectionPoint *p = head; p && p->next; p = p->next) {
      if (p->unlandable) continue;
      if (!out.empty() && std::fabs(out.back().z - p->x) < 1e-6) {
        out.back().z = p->next->x;
      } else {
        out.push_back({p->x, p->next->x});
      }
    }
    return out;
  }
};

// A level at 0 to u0, then a fillet of radius r turning down to the
// vertical in n chords, then a face to z = -drop (none at 0: the trace
// ends at the fillet's foot, as where a section leaves a binder's outline).
std::vector<UZ> Fillet(double u0, double r, int n, double drop) {
  std::vector<UZ> t;
  for (double u = 0.0; u < u0 - 1e-9; u += 0.3) t.push_back({u, 0.0});
  for (int k = 0; k <= n; ++k) {
    const double a = 0.5 * M_PI * k / n;
    t.push_back({u0 + r * std::sin(a), -r * (1.0 - std::cos(a))});
  }
  if (drop > 0.0) t.push_back({u0 + r, -drop});
  return t;
}

// The standoff the design keeps to, below the file's by what a plane
// quadrilateral may lie off its trace.
const double kStandoff = kStraightOffBinder - kWarpedGap;

TEST(StraightRoom, LandingsEndWhereTheStraightLeavesAFillet) {
  // By hand: a level straight reaches 1 beyond its landing; a circle of
  // radius r falls t^2 / 2r below it t beyond the fillet's start, the
  // standoff s at t = sqrt(s (2r - s)). On the chords of the circle the
  // level line's gap grows linearly between the vertices, which lie on the
  // circle: a little less reach. The chords of the fillet lose their
  // landings: a straight along one leaves the fillet at once.
  for (double r : {0.5, 1.0, 1.5}) {
    SCOPED_TRACE(r);
    const int chords = int(std::ceil(0.5 * M_PI * r / 0.15));
    const Trace t(Fillet(3.0, r, chords, 2.5));
    const std::vector<UZ> landable = t.Landable();
    ASSERT_FALSE(landable.empty());
    EXPECT_EQ(landable.front().u, 0.0);
    // Beyond, at most the foot of the last chord, nearly vertical, whose
    // straight runs down within the standoff of the face.
    for (std::size_t i = 1; i < landable.size(); ++i) EXPECT_GT(landable[i].u, 3.0 + 0.99 * r) << i;
    const double circle = 3.0 + std::sqrt(kStandoff * (2.0 * r - kStandoff)) - 1.0;
    EXPECT_LE(landable.front().z, circle + 1e-6);
    EXPECT_GT(landable.front().z, circle - 0.02);
    // A trace that ends at the fillet's foot, as where a section leaves the
    // binder's outline, turns down into the face there all the same.
    const std::vector<UZ> foot = Trace(Fillet(3.0, r, chords, 0.0)).Landable();
    ASSERT_EQ(foot.size(), landable.size());
    for (std::size_t i = 0; i < foot.size(); ++i) {
      EXPECT_NEAR(foot[i].u, landable[i].u, 1e-6) << i;
      EXPECT_NEAR(foot[i].z, landable[i].z, 1e-6) << i;
    }
  }
}

TEST(StraightRoom, LandingsEndWhereTheStraightMeetsAStepOrAKink) {
  const double run80 = 0.2 / std::tan(80.0 * M_PI / 180.0);
  const struct Case {
    const char *what;
    std::vector<UZ> trace;
    std::vector<UZ> landable;  // by hand
  } cases[] = {
      // A step 0.5 at 3, down or up: the straight reaches the step's edge
      // and no further (the level beyond stands 0.5 off); the level beyond
      // lands again.
      {"step down", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, -0.5}, {4, -0.5}, {6, -0.5}}, {{0, 2}, {3, 6}}},
      {"step up", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0.5}, {4, 0.5}, {6, 0.5}}, {{0, 2}, {3, 6}}},
      // A skirt rising at 60 degrees from 2: the straight before its foot
      // runs into it the standoff deep standoff / tan 60 beyond the foot;
      // on the skirt's plane it lies on it.
      {"skirt", {{0, 0}, {1, 0}, {2, 0}, {2.5, 0.866}, {3, 1.732}}, {{0, 2 + kStandoff / 1.732 - 1}, {2, 3}}},
      // A flange falling at 60 degrees from 2 to its free edge: before it
      // as before the skirt; on its plane a straight lies on it, and
      // beyond its edge overhangs along that plane.
      {"flange to its free edge", {{0, 0}, {1, 0}, {2, 0}, {2.5, -0.866}, {3, -1.732}}, {{0, 2 + kStandoff / 1.732 - 1}, {2, 3}}},
      // An edge turning down at 80 degrees by 0.2, then a face: before the
      // kink as before the skirt; the steep chord's straight falls beside
      // the face, so it lands nowhere.
      {"kink at 80 degrees",
       {{0, 0}, {1, 0}, {2, 0}, {3 - run80, 0}, {3, -0.2}, {3, -2.5}},
       {{0, 3 - run80 + run80 * kStandoff / 0.2 - 1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<UZ> landable = Trace(c.trace).Landable();
    ASSERT_EQ(landable.size(), c.landable.size());
    for (std::size_t i = 0; i < landable.size(); ++i) {
      EXPECT_NEAR(landable[i].u, c.landable[i].u, 1e-5) << i;
      EXPECT_NEAR(landable[i].z, c.landable[i].z, 1e-5) << i;
    }
  }
}

TEST(StraightRoom, SharpEdgesAndGentleCurvesKeepEveryLanding) {
  // A straight beyond a sharp edge overhangs it, over no binder. On a crown
  // of radius 40 in chords of 1 in, a 1 in straight along one ends L (L + h)
  // / 2R = 0.025 off it, within the standoff.
  std::vector<UZ> crown;
  for (int k = 0; k <= 5; ++k) crown.push_back({double(k), -(40.0 - std::sqrt(1600.0 - k * k))});
  const struct Case {
    const char *what;
    std::vector<UZ> trace;
    double end;
  } cases[] = {
      {"edge straight down", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, -1}, {3, -2.5}}, 3.0},
      {"level to its end", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 3.0},
      {"crown R 40 in 1 in chords", crown, 5.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<UZ> landable = Trace(c.trace).Landable();
    ASSERT_EQ(landable.size(), 1u);
    EXPECT_EQ(landable.front().u, 0.0);
    EXPECT_NEAR(landable.front().z, c.end, 1e-6);
  }
  // A point given twice down the face (where a section runs along a
  // vertical element edge) lies on the face too: the landings end at the
  // fold.
  const Trace twice({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, -1}, {3, -1}, {3, -2.5}});
  ASSERT_NE(LandingEnd(twice.head), nullptr);
  EXPECT_EQ(LandingEnd(twice.head)->z, 0.0f);
}

TEST(StraightRoom, ASplitChordKeepsItsLineLengthAndSlope) {
  // The chord from 0 to 2.5 before a step at 3 lands up to 2, the rest of
  // it on a point of its own.
  const Trace t({{0, 0}, {2.5, 0.5}, {3, 0.6}, {3, 0}, {4, 0}});
  const SectionPoint *split = t.head->next;
  ASSERT_TRUE(split);
  EXPECT_FALSE(t.head->unlandable);
  EXPECT_TRUE(split->unlandable);
  // The step's edge lies 0.6 up at 3, the chord's line 0.6 up there too; a
  // straight 1 long along it reaches 1 / sqrt(1.04) in top view.
  const double x = 3.0 - 1.0 / std::sqrt(1.04);
  EXPECT_NEAR(split->x, x, 1e-5);
  EXPECT_NEAR(split->z, 0.2 * x, 1e-5);
  EXPECT_NEAR(split->length, x * std::sqrt(1.04), 1e-5);
  EXPECT_EQ(split->slope, t.head->slope);
  EXPECT_EQ(split->next->x, 2.5f);
}

// The record of a hand section for the level landing `g`, its final
// straight 1 long, its trace marked where no straight lies.
ProfileDesign *AddMarkedSection(HandDesign *hd, const HandSection &sec, const level::LevelLanding &g) {
  ProfileDesign *r = AddHandSection(hd, sec);
  if (!r) return nullptr;
  r->shape.first_straight = float(g.l);
  r->shape.final_straight = 1.0f;
  MarkUnlandableSegments(r->trace, r->part_point, hd->first->axis, 1.0f);
  KeepLandingsWhereStraightsLie(r->trace, r->part_point, hd->first->axis, 1.0f);
  return r;
}

// A level landing solved by hand lands X out; with a step 0.5 up a little
// beyond it, within its final straight's reach, the balance changes sign
// on the stretch no straight lies on, and beyond the step the chain stays
// shorter than its material: no landing, and a failure the raise goes on
// to move. The step 2 beyond lets it land where it did.
TEST(StraightRoom, ABalanceBeforeAStepIsNamedApart) {
  const level::LevelLanding g{3.0, 0.5, 0.5, 0.5, 0.0, 0.0};
  const double x = g.X(g.Alpha());
  for (double step : {0.4, 2.0}) {
    SCOPED_TRACE(step);
    HandDesign hd;
    HandSection sec = level::LevelSection(g, x + step);
    for (double u = x + step; u < x + step + 3.0; u += 0.5) sec.trace.push_back({float(u), float(-g.h + 0.5)});
    ProfileDesign *r = AddMarkedSection(&hd, sec, g);
    ASSERT_NE(r, nullptr);
    const level::Counters n = level::Land(hd.head);
    if (step < 1.0) {
      EXPECT_TRUE(BalancesOnlyWhereNoStraightLies(r));
      EXPECT_EQ(n.solved, 0);
      EXPECT_EQ(n.failed, 1);
      EXPECT_EQ(r->shape.state, 0);
    } else {
      EXPECT_FALSE(BalancesOnlyWhereNoStraightLies(r));
      EXPECT_EQ(n.solved, 1);
      EXPECT_NEAR(r->shape.horizontal, x, 2e-3);
    }
  }
}

// The same landing with the level ending 0.4 short of X: where the trace
// goes on down a face standing there, or through a fillet of radius 1
// turning down from 0.2 short of X, the chain is longer than its material
// where its landings end and balances only on the rest of its trace, where
// no straight lies; a raise, which lengthens it at every landing, moves
// that balance further on. Where the level just ends, it would land beyond
// the binder's edge. Either way the binder carried on level from the end
// of the landings balances it at X.
TEST(StraightRoom, ABalanceBeyondTheLandingsIsNamedApart) {
  const level::LevelLanding g{3.0, 0.5, 0.5, 0.5, 0.0, 0.0};
  const double x = g.X(g.Alpha());
  enum Rest { kFace, kFillet, kNone };
  for (Rest rest : {kFace, kFillet, kNone}) {
    SCOPED_TRACE(int(rest));
    HandDesign hd;
    HandSection sec = level::LevelSection(g, rest == kFillet ? x - 0.2 : x - 0.4);
    const float u0 = sec.trace.back().u, z0 = sec.trace.back().z;
    if (rest == kFace)
      for (int k = 1; k <= 5; ++k) sec.trace.push_back({u0, z0 - 0.5f * float(k)});
    if (rest == kFillet)
      for (int k = 1; k <= 12; ++k) {
        const double a = 0.5 * M_PI * k / 12;
        sec.trace.push_back({float(u0 + std::sin(a)), float(z0 - (1.0 - std::cos(a)))});
      }
    ProfileDesign *r = AddMarkedSection(&hd, sec, g);
    ASSERT_NE(r, nullptr);
    const double end = LandingEnd(r->trace)->x;
    const level::Counters n = level::Land(hd.head);
    EXPECT_EQ(n.solved, 0);
    EXPECT_EQ(r->shape.state, 0);
    EXPECT_EQ(BalancesOnlyBeyondLandings(r), rest != kNone);
    EXPECT_EQ(BalancesOnlyWhereNoStraightLies(r), rest != kNone);
    double reach = 0.0;
    ASSERT_EQ(ReachBeyondTrace(r, &reach), 0);
    EXPECT_NEAR(end + reach, x, 2e-3);
  }
}

}  // namespace
