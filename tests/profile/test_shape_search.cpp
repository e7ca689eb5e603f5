// The balancing searches: the shared bisection rules, and each search
// against a root found another way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "profile_design.h"
#include "profile_shape.h"
#include "shape_search.h"

namespace {

const double kHalfPiF = 1.5707963705062866;

// ---- the shared rules, on plain functions ----

struct Probe {
  double root = 0.0;
  std::vector<double> calls;
  bool stop_inside = false;
};

int Linear(double p, void *context, double *value) {
  Probe *probe = static_cast<Probe *>(context);
  probe->calls.push_back(p);
  *value = p - probe->root;
  return probe->stop_inside && probe->calls.size() > 2 ? 1 : 0;
}

TEST(ShapeSearchRules, HandSequence) {
  Probe probe;
  probe.root = 0.3;
  Bisection run;
  ASSERT_EQ(bisect(0.0, 1.0, 1.0, Linear, &probe, &run), 0);
  // 0.5 0.25 0.375 0.3125 0.28125 0.296875 0.3046875 0.30078125
  // 0.298828125 0.2998046875: the width is then 0.0009765625.
  EXPECT_EQ(run.midpoints, 10);
  EXPECT_EQ(run.mid, 0.2998046875);
  EXPECT_EQ(run.a, 0.2998046875);
  EXPECT_EQ(run.b, 0.30078125);
  ASSERT_EQ(probe.calls.size(), 12u);
  EXPECT_EQ(probe.calls[0], 1.0);  // the b end first
  EXPECT_EQ(probe.calls[1], 0.0);
  EXPECT_EQ(run.stopped, 0);
}

TEST(ShapeSearchRules, Brackets) {
  struct Case {
    const char *what;
    double a, b, scale, root;
    int status, midpoints;
    double mid;
  } cases[] = {
      {"same sign", 0, 1, 1, -1, -1, 0, 0.5},
      {"same sign, reversed", 1, 0, 1, 2, -1, 0, 0.5},
      // A zero end brackets, but no midpoint moves an end: the cap.
      {"root at an end", 0, 1, 1, 0, 0, 999, 0.5},
      {"narrower than 0.001", 0, 0.0009, 1, 0.0002, 0, 0, 0.00045},
      {"exactly 0.001", 0, 0.001, 1, 0.0002, 0, 1, 0.0005},
      {"scaled width", 0, 1, 1000, 0.3, 0, 20, -1},
  };
  for (const auto &c : cases) {
    Probe probe;
    probe.root = c.root;
    Bisection run;
    EXPECT_EQ(bisect(c.a, c.b, c.scale, Linear, &probe, &run), c.status) << c.what;
    EXPECT_EQ(run.midpoints, c.midpoints) << c.what;
    EXPECT_EQ(probe.calls.size(), size_t(2 + c.midpoints)) << c.what;
    if (c.mid >= 0) {
      EXPECT_DOUBLE_EQ(run.mid, c.mid) << c.what;
    }
  }
}

TEST(ShapeSearchRules, StopAtMidpoint) {
  Probe probe;
  probe.root = 0.3;
  probe.stop_inside = true;
  Bisection run;
  EXPECT_EQ(bisect(0.0, 1.0, 1.0, Linear, &probe, &run), 0);
  EXPECT_EQ(run.stopped, 1);
  EXPECT_EQ(run.midpoints, 1);
  EXPECT_EQ(run.a, 0.0);
  EXPECT_EQ(run.b, 1.0);
}

// ---- the searches on shapes ----

double Balance(ProfileShape s) { return double(L1_1(&s)) - 1.5 * double(L2_1(&s)); }

// A root of g between a and b (g(a), g(b) of opposite sign), to 1e-9.
template <class G>
double FineRoot(G g, double a, double b) {
  const double ga = g(a);
  for (int i = 0; i < 60; ++i) {
    const double m = (a + b) / 2;
    if ((g(m) > 0) == (ga > 0)) a = m; else b = m;
  }
  return (a + b) / 2;
}

ProfileShape OneBlock() {
  ProfileShape s{};
  s.type = 2;
  s.r1 = 5;
  s.r2 = 5;
  s.beta = 0.2f;
  s.gamma = 0;
  s.first_straight = 2;
  s.available = 10;
  s.depth = 60;
  s.wall_limit = 1.0f;
  s.alpha = 0.3f;
  return s;
}

ProfileShape WithAlpha(ProfileShape s, double a) {
  s.alpha = float(a);
  return s;
}

TEST(ShapeSearch, WallAngleReturnsItsBEnd) {
  const ProfileShape s = OneBlock();
  const ProfileShape before = s;
  const double top = kHalfPiF - 0.2f;
  auto g = [&](double a) { return Balance(WithAlpha(s, a)); };
  ASSERT_GT(g(0), 0);
  ASSERT_LT(g(float(top)), 0);
  const double root = FineRoot(g, 0, float(top));
  const float found = bisection_1(&s, 0, float(top));
  EXPECT_NEAR(found, root, 0.001);
  EXPECT_LT(g(found), 0);  // on the side of the b end
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
  // A bracket narrower than 0.001 gives its b end as it is.
  const float pa = float(root - 0.0004), pb = float(root + 0.0004);
  EXPECT_EQ(bisection_1(&s, pa, pb), pb);
  EXPECT_EQ(bisection_1(&s, pb, pa), pa);
  EXPECT_EQ(bisection_1(&s, 0, float(root - 0.01)), -1.0f);
  // Its wrapper searches up to the steepest wall for the edge slope.
  EXPECT_EQ(Insert_Alfa(&s), bisection_1(&s, 0, float(kHalfPiF - 0.2f)));
  ProfileShape rising = s;
  rising.beta = -0.1f;
  EXPECT_EQ(Insert_Alfa(&rising), bisection_1(&rising, 0, 1.5607963800430298f));
  ProfileShape level = s;
  level.beta = 0.0f;
  EXPECT_EQ(Insert_Alfa(&level), bisection_1(&level, 0, float(kHalfPiF)));
}

TEST(ShapeSearch, DrawBeadFromLinearBalance) {
  // The draw bead enters the material length once: the root is closed form.
  ProfileShape s = OneBlock();
  const double root = Balance(s) / 1.5;
  ASSERT_GT(root, 1);
  ASSERT_LT(root, 99);
  const ProfileShape before = s;
  EXPECT_NEAR(Calc_DB(&s, 0, 100), root, 0.001);
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
  const float pa = float(root - 0.0003), pb = float(root + 0.0004);
  EXPECT_EQ(Calc_DB(&s, pa, pb), float((double(pa) + pb) / 2));  // narrow: midpoint
  EXPECT_EQ(Calc_DB(&s, 0, float(root - 1)), -1.0f);

  // The record's shape, bead factor 0, between 0 and 100.
  ProfileDesign record{};
  record.shape = s;
  record.shape.bead_factor = 0;
  EXPECT_NEAR(CalculateDrawBead(&record), root, 0.001);
  EXPECT_EQ(CalculateDrawBead(&record), Calc_DB(&s, 0, 100));
  EXPECT_EQ(std::memcmp(&record.shape.drawbead, &s.drawbead, sizeof s.drawbead), 0);
  record.shape.depth = 400;  // needs more than 100
  ASSERT_GT(Balance(record.shape) / 1.5, 100);
  EXPECT_EQ(CalculateDrawBead(&record), -1.0f);
  // The bound 100 itself: less available length needs more draw bead.
  const struct {
    double need;
    bool found;
  } bounds[] = {{99.8, true}, {100.2, false}};
  for (const auto &b : bounds) {
    ProfileDesign near{};
    near.shape = s;
    near.shape.available = float(s.available + root - b.need);
    const double need = Balance(near.shape) / 1.5;
    ASSERT_NEAR(need, b.need, 1e-4);
    EXPECT_NEAR(CalculateDrawBead(&near), b.found ? need : -1.0, 0.001) << b.need;
  }
}

ProfileShape ShelfShape() {
  ProfileShape s{};
  s.type = 4;
  s.r1 = 3;
  s.r2 = 3;
  s.beta = 0.1f;
  s.first_straight = 2;
  s.available = 2;
  s.wall_limit = 0.3f;
  s.alpha = 0.3f;
  s.shelf_slope = 0.1f;
  s.upper_depth = 20;
  s.lower_depth = 20;
  s.depth = 42;
  return s;
}

TEST(ShapeSearch, ShelfFromLinearBalance) {
  // The shelf adds s to the developed and s cos(sh) to the material length.
  ProfileShape s = ShelfShape();
  const double f0 = Balance(s);
  const double root = -f0 / (1 - 1.5 * std::cos(double(s.shelf_slope)));
  ASSERT_GT(root, 1);
  const float found = bisection_shelf_1(&s, 0, 200);
  EXPECT_NEAR(found, root, 0.001);
  EXPECT_EQ(s.shelf_length, found);  // worked in place
  const float pa = float(root - 0.0004), pb = float(root + 0.0003);
  EXPECT_EQ(bisection_shelf_1(&s, pa, pb), float((double(pa) + pb) / 2));
  EXPECT_EQ(s.shelf_length, float((double(pa) + pb) / 2));
  EXPECT_EQ(bisection_shelf_1(&s, float(root + 1), 200), -1.0f);
}

TEST(ShapeSearch, BumpAngle) {
  ProfileShape s = ShelfShape();
  s.upper_depth = s.lower_depth = 5;
  s.available = 0;
  const double top = kHalfPiF - 0.3f;
  auto g = [&](double b) {
    ProfileShape t = s;
    t.bump_angle = float(b);
    return Balance(t);
  };
  ASSERT_LT(g(0) * g(float(top)), 0);
  const double root = FineRoot(g, 0, float(top));
  const float found = bisection_3(&s, 0, float(top));
  EXPECT_NEAR(found, root, 0.001);
  EXPECT_EQ(s.bump_angle, found);
  EXPECT_EQ(bisection_3(&s, float(root + 0.01), float(top)), -1.0f);
}

TEST(ShapeSearch, DepthOffsetFromClosedForm) {
  // A vertical wall balances from the depth h at which g(0) = 0.
  const ProfileShape s = OneBlock();
  const double l = s.first_straight, b = s.beta, r = s.r1;
  const double material = l * std::cos(b) + s.available + r * (1 - std::sin(b)) + r;
  const double h = 1.5 * material - l + l * std::sin(b) + r * std::cos(b) + r -
                   r * (kHalfPiF - b) - r * kHalfPiF;
  const double offset = s.depth - h;
  ASSERT_GT(offset, 5);
  ASSERT_LT(offset, 45);
  const ProfileShape before = s;
  EXPECT_NEAR(Calc_Offset(&s, 0, 50), offset, 0.001);
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
  EXPECT_EQ(Calc_Offset(&s, 0, float(offset - 1)), 0.0f);    // both balance
  EXPECT_EQ(Calc_Offset(&s, float(offset + 1), 50), -1.0f);  // neither does
}

// ---- the landing between two trace positions ----

// A straight binder trace rising away from the part: depth and trace length
// linear in the horizontal distance.
struct Trace {
  double x0 = 20, z0 = 40, c0 = 15, k = -0.1;
  float Z(double x) const { return float(z0 + k * (x - x0)); }
  float C(double x) const { return float(c0 + (x - x0) * std::sqrt(1 + k * k)); }
};

ProfileShape Landing() {
  ProfileShape s{};
  s.type = 2;
  s.r1 = 5;
  s.r2 = 5;
  s.beta = 0.2f;
  s.gamma = float(-std::atan(0.1));
  s.first_straight = 2;
  s.drawbead = 1;
  return s;
}

ProfileShape At(ProfileShape s, const Trace &t, double x) {
  s.horizontal = float(x);
  s.depth = t.Z(x);
  s.alpha = angle_alfa(s.r1, s.r2, s.beta, s.gamma, s.horizontal, s.depth, s.first_straight);
  return s;
}

double TraceBalance(const ProfileShape &s, const Trace &t, double x) {
  const ProfileShape p = At(s, t, x);
  return double(L1_1(&p)) - 1.5 * (double(t.C(x)) + p.available + p.drawbead);
}

// The available length puts the balance at x = 31.3.
ProfileShape Balanced(const Trace &t) {
  ProfileShape s = Landing();
  const ProfileShape p = At(s, t, 31.3);
  s.available = float(L1_1(&p) / 1.5 - t.C(31.3) - s.drawbead);
  return s;
}

TEST(ShapeSearch, LandingOnTrace) {
  const Trace t;
  const ProfileShape s = Balanced(t);
  ASSERT_GT(TraceBalance(s, t, 20), 0);
  ASSERT_LT(TraceBalance(s, t, 40), 0);
  const double root = FineRoot([&](double x) { return TraceBalance(s, t, x); }, 20, 40);
  ASSERT_NEAR(root, 31.3, 1e-4);
  ProfileShape a = At(s, t, 20), b = At(s, t, 40);
  const float alpha = bisection_alfa(&a, &b, t.C(20), t.C(40));
  EXPECT_NEAR(a.horizontal, root, 0.001);
  EXPECT_NEAR(a.depth, t.Z(a.horizontal), 1e-4);
  EXPECT_EQ(a.alpha, angle_alfa(a.r1, a.r2, a.beta, a.gamma, a.horizontal, a.depth, a.first_straight));
  EXPECT_NEAR(alpha, At(s, t, root).alpha, 2e-4);
}

TEST(ShapeSearch, LandingAngleAtTheBEnd) {
  // The root lies within the last half-width of B: every midpoint falls
  // short of it, so the b end stays B while A holds the last midpoint.
  const Trace t;
  const ProfileShape s = Balanced(t);
  const double xb = 31.3 + 0.0002, xa = xb - 1.024;
  ProfileShape a = At(s, t, xa), b = At(s, t, xb);
  const float alpha = bisection_alfa(&a, &b, t.C(xa), t.C(xb));
  EXPECT_NEAR(a.horizontal, xb - 0.0005, 1e-5);
  EXPECT_EQ(alpha, angle_alfa(a.r1, a.r2, a.beta, a.gamma, float(xb), a.depth, a.first_straight));
  EXPECT_NE(alpha, a.alpha);
}

TEST(ShapeSearch, LandingOnAFaceSteeperThan45DegreesLiesOnIt) {
  // The landing takes the B end's reach and the depth of the last
  // midpoint, here the A end: on a face rising at 60, 70 or 87 degrees
  // the bracket closes until its rise, not only its run, is within half
  // of 0.001, so the landing lies on the face within that. A bracket run
  // just under 2.048 leaves a last run just under 0.001, a rise of 0.0017
  // at 60 degrees; at 87 a run of 0.1 rises 1.9, on a face that stands
  // at the depth 40 where x is 30.
  const struct {
    double degrees, run, x0;
  } faces[] = {{60.0, 2.047, 20.0}, {70.0, 2.047, 20.0}, {87.0, 0.1, 30.0}};
  for (const auto &[degrees, run, x0] : faces) {
    SCOPED_TRACE(degrees);
    Trace t;
    t.x0 = x0;
    t.k = -std::tan(degrees * M_PI / 180.0);
    ProfileShape s = Landing();
    s.gamma = float(std::atan(t.k));
    const ProfileShape p = At(s, t, 31.3);
    s.available = float(L1_1(&p) / 1.5 - t.C(31.3) - s.drawbead);
    const double xb = 31.3 + 0.0002, xa = xb - run;
    ASSERT_GT(TraceBalance(s, t, xa) * TraceBalance(s, t, 31.3 - 1e-4), 0.0);
    ASSERT_LT(TraceBalance(s, t, xa) * TraceBalance(s, t, xb), 0.0);
    ProfileShape a = At(s, t, xa), b = At(s, t, xb);
    ASSERT_GE(a.alpha, 0.0f);
    ASSERT_GE(b.alpha, 0.0f);
    const float alpha = bisection_alfa(&a, &b, t.C(xa), t.C(xb));
    ASSERT_GE(alpha, 0.0f);
    ProfileShape landing = a;
    landing.alpha = alpha;
    const double reach = L2_1(&landing) - landing.available - landing.drawbead;
    EXPECT_NEAR(reach, xb, 1e-3);
    EXPECT_NEAR(a.depth, t.Z(reach), 0.5e-3);
  }
}

TEST(ShapeSearch, LandingWithoutBracket) {
  const Trace t;
  const ProfileShape s = Balanced(t);
  ProfileShape a = At(s, t, 20), b = At(s, t, 25);
  a.alpha = 0.777f;  // not the landing's: left as given all the same
  const ProfileShape before = a;
  EXPECT_EQ(bisection_alfa(&a, &b, t.C(20), t.C(25)), -1.0f);
  EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
}

TEST(ShapeSearch, LandingMidpointWithoutWall) {
  // Both ends land; a midpoint lies within reach of both arcs (no wall).
  // With R1 = R2 = 5, level edge and landing, the arcs' centres of a block
  // landing at (X, Z) lie (X, Z - 10) apart; a wall lands when that offset
  // is at least S = 10 long, at the wall angle acos(10 / rho) - atan2(Z -
  // 10, X) if that lies between 0 and pi/2. In the offsets the ends lie on
  // the line 9.8 from 0, square to the direction -0.9, which runs within 10
  // of 0 from -1.99 to 1.99 along it: A at -2.2 (wall angle 1.2144), B at
  // 3.8 and 7.8 (0.8432, 0.8739). The first row fails at the first midpoint
  // (0.8); in the second the first midpoint (2.8, 0.8162) lands and becomes
  // the b end, the second (0.3) fails.
  struct Case {
    const char *what;
    float xa, za, xb, zb, ca, cb, available;
    float x_fail, z_fail;
  } cases[] = {
      {"first midpoint", 4.3685f, 0.9559f, 9.0684f, 4.6855f, -1000, 1000, 0, 6.71845f, 2.8207f},
      {"second midpoint", 4.3685f, 0.9559f, 12.2017f, 7.1720f, -1000, 1000, 1000, 6.3268f, 2.5099f},
  };
  for (const auto &c : cases) {
    ProfileShape a{};
    a.type = 2;
    a.r1 = a.r2 = 5;
    a.available = c.available;
    a.horizontal = c.xa;
    a.depth = c.za;
    ProfileShape b = a;
    b.horizontal = c.xb;
    b.depth = c.zb;
    const float at_a = angle_alfa(5, 5, 0, 0, c.xa, c.za, 0);
    EXPECT_NEAR(at_a, 1.2144, 1e-3) << c.what;
    ASSERT_GE(angle_alfa(5, 5, 0, 0, c.xb, c.zb, 0), 0.0f) << c.what;
    ASSERT_EQ(angle_alfa(5, 5, 0, 0, c.x_fail, c.z_fail, 0), -1.0f) << c.what;
    EXPECT_EQ(bisection_alfa(&a, &b, c.ca, c.cb), at_a) << c.what;
    EXPECT_EQ(a.horizontal, c.xa) << c.what;
    EXPECT_EQ(a.depth, c.za) << c.what;
    EXPECT_EQ(a.alpha, at_a) << c.what;
  }
}

}  // namespace
