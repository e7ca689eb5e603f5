// The two-radius block: its wall length and arcs, the variants on their
// private copies, and the wall angle that lands a block at a point.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <random>

#include "profile_shape.h"
#include "shape_arc.h"
#include "shape_walk.h"

namespace {

const double kHalfPiF = 1.5707963705062866;  // pi/2 in single precision

struct LineCase {
  const char *what;
  float r1, r2, beta, gamma, alpha, h;
  double wall, alpha_out, theta1, theta2, phi;
};

TEST(ShapeBlock, WallLengthAndArcs) {
  const double sin3 = std::sin(0.3f), cos3 = std::cos(0.3f);
  const double fwd_phi = std::asin(0.4);
  // Equal radii, backward first arc, no room: the arcs meet at alpha.
  const double back_theta1 = kHalfPiF - 0.6f - 1.2f, back_theta2 = kHalfPiF - 0.6f;
  const double back_wall = (10.0 - 4.0 + 4.0 * std::cos(1.2f)) / std::cos(0.6f);
  // First arc on the edge of turning (pi/2 - beta - alpha = 0): forward.
  const float edge_alpha = static_cast<float>(kHalfPiF - 0.5);
  const double edge_phi = std::asin((3.0 * std::cos(0.5) + 5.0 - 0.3f) / 8.0);
  // Down through R1 = 5 to 1.3 from the vertical, on down through R2 = 2 to 0.4.
  const float steep_h = float(5 * (1 - std::sin(1.3)) + 2 * (std::sin(1.3) - std::cos(0.4f)));
  const LineCase cases[] = {
      {"vertical wall", 5, 5, 0, 0, 0, 30, 20, 0, kHalfPiF, kHalfPiF, 0},
      {"forward wall", 5, 5, 0, 0, 0.3f, 30, (30 - 10 + 10 * sin3) / cos3, 0.3f, kHalfPiF - 0.3f,
       kHalfPiF - 0.3f, 0},
      {"forward no room", 5, 5, 0, 0, 0.3f, 6, 0, 0, kHalfPiF - fwd_phi, kHalfPiF - fwd_phi, fwd_phi},
      {"backward wall", 4, 4, 1.2f, 0, 0.6f, 10, back_wall, 0.6f, back_theta1, back_theta2, 0},
      {"backward no room R1 = R2", 4, 4, 1.2f, 0, 0.6f, 1, 0, 0, back_theta1, back_theta2, 0.6f},
      {"turning edge no room", 3, 5, 0.5f, 0, edge_alpha, 0.3f, 0, 0, kHalfPiF - edge_phi - 0.5f,
       kHalfPiF - edge_phi, edge_phi},
      {"no room, limited sine", 1, 1, 0, 0, 0.2f, -5, 0, 0, 0, 0, kHalfPiF},
      // A landing steeper than the wall asked for (1.2 beyond pi/2 - 0.4):
      // the second arc turns down, the two meet at 1.3.
      {"landing steeper than the wall, no room", 5, 2, 0, 0.4f, 1.2f, steep_h, 0, 0, kHalfPiF - 1.3,
       kHalfPiF - 1.3 - 0.4f, 1.3},
  };
  for (const auto &c : cases) {
    ProfileShape s = BlockShape(c.r1, c.r2, c.beta, c.gamma, c.alpha, c.h);
    const float wall = line1(&s);
    EXPECT_NEAR(wall, c.wall, 1e-5) << c.what;
    EXPECT_NEAR(s.alpha, c.alpha_out, 1e-7) << c.what;
    EXPECT_NEAR(s.theta1, c.theta1, 1e-6) << c.what;
    EXPECT_NEAR(s.theta2, c.theta2, 1e-6) << c.what;
    EXPECT_NEAR(s.phi, c.phi, 1e-6) << c.what;
  }
}

// The drop of a solved block walked along its arcs and wall.
double SolvedDrop(const ProfileShape &s, float wall) {
  Walk w(Falling(s.beta));
  w.Arc(s.r1, -double(s.theta1));
  w.Straight(wall);
  w.Arc(s.r2, s.theta2);
  EXPECT_NEAR(w.dir, Falling(s.gamma), 1e-5);
  return w.Depth();
}

// Random blocks built by walking them; line1 must find the same wall and
// its arcs and wall must close on the depth.
TEST(ShapeBlock, ClosureOverRandomBlocks) {
  std::mt19937 rng(2026);
  auto uni = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  for (int k = 0; k < 600; ++k) {
    // Forward / backward, with a wall / without; 4 and 5: forward /
    // backward with a wall onto a landing that falls steeper than it, so
    // that the second arc turns down.
    const int kind = k % 6;
    const float r1 = float(uni(1, 10)), r2 = float(uni(1, 10));
    float gamma = float(uni(-0.2, 0.05));
    float beta, alpha, wall = 0, w;
    if (kind < 2 || kind == 4) {
      beta = float(uni(-0.3, 0.6));
      w = float(uni(0.0, kHalfPiF - std::max(0.0f, beta) - 0.05));  // a falling wall
    } else {
      beta = float(uni(0.6, 1.3));
      w = float(uni(kHalfPiF - beta + 0.05, kHalfPiF - 0.1));
    }
    if (kind >= 4) {
      gamma = float(kHalfPiF - w + uni(0.02, 0.3));
      wall = float(uni(0.5, 50));
      alpha = w;
    } else if (kind % 2 == 0) {
      wall = float(uni(0.5, 50));
      alpha = w;
    } else if (kind == 1) {
      alpha = float(uni(0.0, w - 0.01));  // flatter junction than the wall asked for
    } else {
      // Backward junction: below alpha when R1 > R2, above it when R1 < R2.
      if (std::fabs(r1 - r2) < 0.5f) continue;
      const double lo = kHalfPiF - beta, hi = kHalfPiF - 0.1;
      if (r1 > r2) {
        w = float(uni(lo + 0.02, hi));
        alpha = float(uni(w + 0.005, kHalfPiF - 0.05));
      } else {
        alpha = float(uni(lo + 0.01, hi - 0.02));
        w = float(uni(alpha + 0.005, hi));
      }
    }
    Walk geo(Falling(beta));
    geo.ArcTo(r1, FallingWall(w));
    geo.Straight(wall);
    geo.ArcTo(r2, Falling(gamma));
    ProfileShape s = BlockShape(r1, r2, beta, gamma, alpha, float(geo.Depth()));
    const float got = line1(&s);
    const double tol = 2e-5 * (1 + std::fabs(geo.Depth()));
    EXPECT_NEAR(got, wall, 5 * tol) << "case " << k;
    EXPECT_NEAR(double(s.alpha) + s.phi, w, 1e-3) << "case " << k;
    EXPECT_NEAR(SolvedDrop(s, got), s.depth, tol) << "case " << k;
    if (kind % 2 && kind < 4) {
      EXPECT_EQ(s.alpha, 0.0f) << "case " << k;
    }
    if (kind >= 4) {
      EXPECT_LT(s.theta2, 0.0f) << "case " << k;
    }
  }
}

// Every variant equals line1 on a shape built with its own inputs, and
// writes back no field beyond its outputs.
struct VariantCase {
  const char *what;
  float (*variant)(ProfileShape *);
  void (*inputs)(ProfileShape *);  // the block line1 must see
};

ProfileShape RichShape() {
  ProfileShape s{};
  s.type = 6;
  s.start_label = 17;
  s.state = 3;
  s.r1 = 3;
  s.r2 = 4;
  s.available = 5;
  s.upper_depth = 20;
  s.lower_depth = 15;
  s.depth = 40;
  s.horizontal = 33;
  s.alpha = 0.45f;
  s.gamma = 0.05f;
  s.beta = 0.1f;
  s.theta1 = -9;
  s.theta2 = -9;
  s.phi = -9;
  s.bump_angle = 0.03f;
  s.shelf_slope = 0.12f;
  s.shelf_length = 6;
  s.bump_depth = 9;
  s.shelf2_length = 4;
  s.drawbead = 2;
  s.first_straight = 2.5f;
  s.wall_limit = 0.5f;
  s.final_straight = 7;
  s.bead_factor = 5;
  return s;
}

TEST(ShapeBlock, VariantsSolveTheirOwnBlock) {
  const VariantCase cases[] = {
      {"line1_0", line1_0,
       [](ProfileShape *s) { s->depth = static_cast<float>(40 - 2.5 * std::sin(0.1f)); }},
      {"line1_1", line1_1,
       [](ProfileShape *s) {
         s->depth = 20;
         s->gamma = 0.15f;
         s->alpha = 0.5f;
       }},
      {"line1_2", line1_2,
       [](ProfileShape *s) {
         s->depth = 15;
         s->beta = 0.15f;
         s->alpha = 0.5f;
       }},
      {"line1_3", line1_3,
       [](ProfileShape *s) {
         s->depth = 9;
         s->alpha = 0.5f - 0.12f;
         s->beta = 0;
         s->gamma = 0;
       }},
      {"line1_4", line1_4,
       [](ProfileShape *s) {
         s->depth = static_cast<float>(9 / std::cos(0.12f) + 15);
         s->beta = 0.12f;
         s->alpha = 0.5f;
       }},
  };
  for (const auto &c : cases) {
    ProfileShape shape = RichShape(), block = RichShape();
    c.inputs(&block);
    const float want = line1(&block);
    ProfileShape expect = RichShape();
    expect.theta1 = block.theta1;
    expect.theta2 = block.theta2;
    expect.phi = block.phi;
    if (c.variant != line1_3) expect.alpha = block.alpha;
    EXPECT_GT(want, 0.0f) << c.what;
    EXPECT_FLOAT_EQ(c.variant(&shape), want) << c.what;
    EXPECT_EQ(std::memcmp(&shape, &expect, sizeof shape), 0) << c.what;
  }
}

TEST(ShapeBlock, BumpBlockKeepsWallAngleUnlessWallVanished) {
  ProfileShape s = RichShape();
  s.bump_depth = 0.5f;  // too low for both arcs
  EXPECT_EQ(line1_3(&s), 0.0f);
  EXPECT_EQ(s.alpha, 0.0f);
  ProfileShape t = RichShape();
  t.bump_depth = 30;
  EXPECT_GT(line1_3(&t), 0.0f);
  EXPECT_EQ(t.alpha, 0.45f);
}

// The landing point of a walked block gives back its wall angle.
struct LandCase {
  const char *what;
  float r1, r2, beta, gamma, alpha, wall, l;
};

TEST(ShapeBlock, WallAngleRoundTrip) {
  const LandCase cases[] = {
      {"forward", 5, 5, 0.2f, 0.05f, 0.35f, 30, 2},
      {"forward, steep edge", 3, 8, 0.9f, -0.1f, 0.4f, 25, 0},
      {"forward, vertical wall", 4, 6, 0.1f, 0, 0.0f, 20, 1},
      {"forward, rising edge", 6, 4, -0.3f, 0.1f, 1.0f, 40, 3},
      {"backward", 4, 6, 1.2f, 0.05f, 0.8f, 30, 2},
      {"backward, equal radii", 5, 5, 1.0f, 0, 0.9f, 20, 0},
      {"backward, larger R1", 8, 3, 1.3f, 0.1f, 0.7f, 35, 1},
      // A forward block of wall angle 0.18 lands there too; the trial
      // without R1 (0.38, above pi/2 - 1.3) keeps the backward one.
      {"backward, steep edge, a forward block lands too", 4, 6, 1.3f, 0, 0.5f, 2, 1},
      // The trial (0.12) uses R2: without it the wall to the landing
      // stands beyond pi/2 - 1.15 and the backward block (0.16) is taken.
      {"forward, steep edge, nearly vertical wall", 5, 6, 1.15f, 0, 0.05f, 2.5f, 1},
      // The binder falls steeper than the wall: the last arc turns down. (The
      // wall that turns it up comes out at 1.3949 and 1.2949, beyond pi/2 -
      // gamma, where that arc would have to turn down.)
      {"backward, landing steeper than the wall", 0.5f, 0.5f, 1.397945f, 0.25f, 1.3962634f, 2, 0},
      {"backward, landing steeper than the wall, other radii", 1, 0.5f, 1.3f, 0.4f, 1.3f, 1.5f, 0.5f},
      // Landing above the depth of both arcs (0.92 against 0.99): the
      // quadratic's first root, 0.377, is the mirrored wall's.
      {"forward, landing above the arcs' depth", 0.5f, 0.5f, 0.1f, 0.18f, 0.5006f, 0.469f, 0},
  };
  for (const auto &c : cases) {
    Walk geo(Falling(c.beta));
    geo.Straight(c.l);
    geo.ArcTo(c.r1, FallingWall(c.alpha));
    geo.Straight(c.wall);
    geo.ArcTo(c.r2, Falling(c.gamma));
    const float x = float(geo.u), z = float(geo.Depth());
    EXPECT_NEAR(angle_alfa(c.r1, c.r2, c.beta, c.gamma, x, z, c.l), c.alpha, 3e-4) << c.what;
    if (kHalfPiF - c.alpha - c.gamma < 0) continue;  // neither quadratic turns the last arc down
    const bool forward = kHalfPiF - c.beta - c.alpha >= 0;
    const float direct = forward ? cal_alfa(c.r1, c.r2, c.beta, c.gamma, x, z, c.l)
                                 : cal_alfa_neg(c.r1, c.r2, c.beta, c.gamma, x, z, c.l);
    EXPECT_NEAR(direct, c.alpha, 3e-4) << c.what;
  }
}

// A landing on the shallow dish over the double crown, as the landing search
// found it: R1 = R2 = 0.5, edge slope 0.35886, landing slope 0.21829, X
// 1.17250, Z 0.74717. By hand P = Z - R1 cos(beta) - R2 cos(gamma) =
// -0.209114, Q = X + R1 sin(beta) + R2 sin(gamma) = 1.456384, S = 1; the
// wall tangent to both arc circles meets Q cos(a) - P sin(a) = S, so a =
// acos(S / |(Q, P)|) - atan2(P, Q) = 0.823495 + 0.142609 = 0.966104. The
// quadratic's other root, 0.823495 - 0.142609 = 0.680885, is the mirrored
// wall's: its block, solved for the depth, ends at 0.83368, where the
// landing was emitted 0.07 below the binder.
TEST(ShapeBlock, WallAngleOfALandingAboveTheArcs) {
  const float x = 1.17250f, z = 0.74717f, beta = 0.35886f, gamma = 0.21829f;
  const float alpha = angle_alfa(0.5f, 0.5f, beta, gamma, x, z, 0.0f);
  EXPECT_NEAR(alpha, 0.966104, 2e-5);
  // The block at that angle ends on the landing.
  const ProfileShape s = BlockShape(0.5f, 0.5f, beta, gamma, alpha, z);
  EXPECT_NEAR(L2_1(&s), x, 1e-4);
}

// A landing on a binder skirt rising at 87 degrees beyond a flat of 1 in,
// as the landing search stored it: R1 = R2 = 0.5, edge 1.39632297,
// landing slope -1.51843643 (tan 19.08), X 1.02011108, Z 0.116256393. The
// single-precision root lets the block end up to 7e-4 along the section
// off the point, which the face multiplies by 19 in height: the chain
// ended 0.0105 below the binder. A miss of 2e-5 along the section is
// 4e-4 in height there.
TEST(ShapeBlock, WallAngleOfALandingOnASteepFace) {
  const float x = 1.02011108f, z = 0.116256393f, beta = 1.39632297f, gamma = -1.51843643f;
  const float alpha = angle_alfa(0.5f, 0.5f, beta, gamma, x, z, 0.0f);
  ASSERT_GE(alpha, 0.0f);
  const ProfileShape s = BlockShape(0.5f, 0.5f, beta, gamma, alpha, z);
  EXPECT_NEAR(L2_1(&s), x, 2e-5);
}

// A landing of the dense pan on a 40 in cylinder (GRID 29396): R1 = R2 =
// 0.5, a nose-up edge at 1.36497259, a level binder, X 2.52352, Z 0.500368.
// The trial without R1 takes the first arc forward, and that quadratic's
// root, 1.26646, lies beyond pi/2 - beta, where line1 turns the arc
// backward: its chain ended at 0.816. With the arc backward, P = Z + R1
// cos(beta) - R2 = 0.102403 and Q = X - R1 sin(beta) = 2.034040, S = R1 -
// R2 = 0: the wall meets Q cos(a) = P sin(a), a = atan2(Q, P) = 1.520491,
// which turns the arc backward too, with a wall of P / cos(a) = 2.0364.
TEST(ShapeBlock, WallAngleWhoseArcsTurnAsLine1TurnsThem) {
  const float x = 2.52352f, z = 0.500368f, beta = 1.36497259f;
  const double p = z + 0.5 * std::cos(double(beta)) - 0.5, q = x - 0.5 * std::sin(double(beta));
  const float alpha = angle_alfa(0.5f, 0.5f, beta, 0.0f, x, z, 0.0f);
  EXPECT_NEAR(alpha, std::atan2(q, p), 1e-5);
  ProfileShape s = BlockShape(0.5f, 0.5f, beta, 0.0f, alpha, z);
  EXPECT_NEAR(L2_1(&s), x, 1e-4);
  EXPECT_NEAR(line1(&s), p / std::cos(std::atan2(q, p)), 1e-3);
}

TEST(ShapeBlock, WallAngleWithoutLanding) {
  // Landing inside the reach of both arcs: negative discriminant.
  EXPECT_EQ(cal_alfa(5, 5, 0, 0, 1, 9, 0), -1.0f);
  EXPECT_EQ(cal_alfa_neg(3, 5, 0, 0, 0.5f, 2.5f, 0), -1.0f);
  // Landing on the centre line of both arcs: a = 0.
  EXPECT_EQ(cal_alfa(5, 5, 0, 0, 0, 10, 0), -1.0f);
  EXPECT_EQ(cal_alfa_neg(5, 2, 0, 0, 0, -3, 0), -1.0f);
  // A double root beyond 1 is limited to a vertical wall, which lands no
  // block here: arcs of R1 + R2 = 10 need 10 out, the point lies 1 out, and
  // the block at 0 closed on the depth ends 9 short of it.
  EXPECT_EQ(cal_alfa(5, 5, 0, 0, 1, 10, 0), -1.0f);
  // 10 out the double root is 1 itself: a vertical wall of length 0.
  EXPECT_EQ(cal_alfa(5, 5, 0, 0, 10, 10, 0), 0.0f);
}

// Landing points the landing search stored on the generator's pan over a
// binder tilted 5 degrees, with the die radius R2 = 2 (R1 = 0.5, no first
// straight). At each the quadratic's first root at or below pi/2 lands no
// block: the arcs' centres lie (q, -p) apart, and that root is the one of
// the wall at -a leaning back over the part (q cos a + p sin a = s), whose
// wall closed on the depth, (p + s sin a) / cos a, is shorter than zero. The
// wall angle is the next root, acos(s / rho) - atan2(p, q), whose wall lands.
// Values by hand from p, q, s of each block.
struct TracedLanding {
  const char *what;
  float r1, beta, gamma, x, z;
  bool backward;        // the first arc turns up off the steep edge
  double leaning;       // the first root: the wall leaning back's
  double leaning_wall;  // its wall closed on the depth
  double alpha, wall;   // the root that lands and its wall
};

TEST(ShapeBlock, WallAngleOfATracedLandingHasAWall) {
  const TracedLanding cases[] = {
      // GRID 4073 in the second attempt: the search stored 0.19 there, line1
      // gave it a wall of -1.2 and met its arcs, and the chain ended 1.47
      // short of the landing. p = -1.46158, q = 1.80916, s = 1.5.
      {"GRID 4073, backward block", 0.5f, 1.39745f, -0.05135f, 2.40432f, 0.44954f, true, 0.190320, -1.19948,
       1.549375, 1.777437},
      // GRID 4090 in the first attempt, the trial without R1 that picks the
      // first arc's turn: its first root, 0.035, kept the first arc forward;
      // the root that lands, 0.978, lies beyond pi/2 - beta = 0.1745, so the
      // first arc turns up. p = -1.03813, q = 2.03791, s = 2.
      {"GRID 4090, trial without R1", 0.0f, 1.396323f, 0.0f, 2.03791f, 0.961872f, false, 0.035302, -0.96814,
       0.977593, 1.109408},
      // The block of GRID 4090 with the forward first arc the old trial left:
      // its first root, 0.026, was the angle stored. Its next root lies
      // beyond pi/2 - beta, where a forward first arc turns the wrong way:
      // not the block that lands. p = -1.12492, q = 2.53032.
      {"GRID 4090, forward block", 0.5f, 1.396323f, 0.0f, 2.03791f, 0.961872f, false, 0.026184, -1.05983,
       0.862855, 1.190784},
      // The block of GRID 4090 as it lands, its first arc turning up.
      {"GRID 4090, backward block", 0.5f, 1.396323f, 0.0f, 2.03791f, 0.961872f, true, 0.046118, -0.88312,
       1.149668, 1.021571},
  };
  for (const TracedLanding &c : cases) {
    SCOPED_TRACE(c.what);
    // line1 closes the block of the first root on the depth with a wall
    // shorter than zero, so it meets the arcs in a junction instead.
    ProfileShape leaning = BlockShape(c.r1, 2.0f, c.beta, c.gamma, float(c.leaning), c.z);
    if (c.r1 > 0.0f) {
      EXPECT_EQ(line1(&leaning), 0.0f);
      EXPECT_GT(leaning.phi, 0.0f);
    }
    const float alpha = c.backward ? cal_alfa_neg(c.r1, 2.0f, c.beta, c.gamma, c.x, c.z, 0.0f)
                                   : cal_alfa(c.r1, 2.0f, c.beta, c.gamma, c.x, c.z, 0.0f);
    EXPECT_NEAR(alpha, c.alpha, 2e-5);
    if (!c.backward && c.r1 > 0.0f) continue;
    // The block at that angle, walked with its wall, ends on the point.
    Walk geo(Falling(c.beta));
    geo.ArcTo(c.r1, FallingWall(c.alpha));
    geo.Straight(c.wall);
    geo.ArcTo(2.0, Falling(c.gamma));
    EXPECT_NEAR(geo.u, c.x, 1e-4);
    EXPECT_NEAR(geo.Depth(), c.z, 1e-4);
    if (c.r1 > 0.0f) {
      EXPECT_NEAR(angle_alfa(c.r1, 2.0f, c.beta, c.gamma, c.x, c.z, 0.0f), c.alpha, 2e-5);
      ProfileShape landed = BlockShape(c.r1, 2.0f, c.beta, c.gamma, alpha, c.z);
      EXPECT_NEAR(line1(&landed), c.wall, 1e-4);
      EXPECT_NEAR(L2_1(&landed), c.x, 1e-4);  // the chain ends at its landing
    }
  }
}

// The wall angle of landings where a first guess misleads, each checked
// by walking the block it gives (arc R1, wall, arc R2) onto the point:
// - a trial without the first arc lands nowhere, so reads as a forward
//   first arc, while the edge at 0.5 below the horizontal turns backward
//   into the wall at 1.2 that a walk with a wall of 0.05 made the point
//   with (pi/2 - 0.5 - 1.2 < 0): only the other turn lands;
// - a landing of the shallow dish over R 40 both ways, where the depth
//   nearly equals the two arcs' drop: the discriminant is within rounding
//   of 0, but its double root misses the point by more than the rounding,
//   and the real root 1.114124 with its wall of 2.03 lands.
TEST(ShapeBlock, WallAngleWhereTheFirstGuessMisleads) {
  const struct {
    const char *what;
    float r1, r2, beta, gamma, x, z, alpha, wall;
  } cases[] = {
      {"the other first-arc turn", 1.0f, 2.0f, 0.5f, 0.0f, 0.8883852f, 0.2084962f, 1.2f, 0.05f},
      {"a small discriminant that is no rounding", 0.5f, 0.5f, 0.356809467f, 0.256959617f, 1.96447492f,
       0.951319695f, 1.114124f, 2.03f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const float alpha = angle_alfa(c.r1, c.r2, c.beta, c.gamma, c.x, c.z, 0.0f);
    EXPECT_NEAR(alpha, c.alpha, 2e-5);
    ProfileShape landed = BlockShape(c.r1, c.r2, c.beta, c.gamma, alpha, c.z);
    const float wall = line1(&landed);
    EXPECT_NEAR(wall, c.wall, 5e-3);
    Walk geo(Falling(c.beta));
    geo.ArcTo(c.r1, FallingWall(alpha));
    geo.Straight(wall);
    geo.ArcTo(c.r2, Falling(c.gamma));
    EXPECT_NEAR(geo.u, c.x, 1e-4);
    EXPECT_NEAR(geo.Depth(), c.z, 1e-4);
  }
}

TEST(ShapeBlock, TangentLandingDespiteRounding) {
  // Landing at the depth of both arcs (Z = l sin 0 + R1 + R2): the wall is
  // the tangent of the two arc circles, cos(alpha) = (R1 + R2) / (X - l), a
  // double root whose single-precision discriminant cancels to a few ulps of
  // either sign (negative at X = 2.1 and 2.7, among others).
  for (int k = 20; k <= 40; ++k) {
    const float x = 0.1f * float(k);
    const double expected = std::acos(1.5 / (double(x) - double(0.4f)));
    EXPECT_NEAR(cal_alfa(0.5f, 1.0f, 0.0f, 0.0f, x, 1.5f, 0.4f), expected, 1e-6) << k;
  }
  EXPECT_NEAR(cal_alfa(0.5f, 1.0f, 0.0f, 0.0f, 0.1f * 27, 1.5f, 0.4f), 0.860348, 2e-6);
  // Just below the arcs' reach, inside it: P = 0.0039, Q = 1.4 and
  // sqrt(P^2 + Q^2) < S = 1.5, so no wall lands; D / b^2 = P^2 (P^2 + Q^2 -
  // S^2) / (S^2 Q^2) = -1.0e-6, beyond the rounding, must stay negative.
  EXPECT_EQ(cal_alfa(0.5f, 1.0f, 0.0f, 0.0f, 1.8f, 1.5039f, 0.4f), -1.0f);
}

// An arc leaves tangent to one direction and arrives tangent to the other,
// its centre at its radius from both ends on the side of its turn; its end
// is where the walk along it gets to.
TEST(ShapeArc, EndAndCentreOfEitherTurn) {
  const struct {
    double from, to;  // headings, counter-clockwise from +u
  } turns[] = {{-1.2, -0.3}, {-0.3, -1.2}, {0.2, 1.1}, {-0.1, 0.4}, {1.0, -0.5}};
  const double r = 0.75;
  for (const auto &t : turns) {
    for (int turn : {kTurnUp, kTurnDown}) {
      SCOPED_TRACE(testing::Message() << t.from << " to " << t.to << ", turn " << turn);
      const SectionArc a = ArcBetween(r, Heading(t.from), Heading(t.to), turn);
      // The walk turns the given way, the long way round where that is the
      // other way from the short one.
      double angle = t.to - t.from;
      if (turn * angle < 0) angle += turn * 2.0 * M_PI;
      Walk w(t.from);
      w.Arc(r, angle);
      EXPECT_NEAR(a.du, w.u, 1e-12);
      EXPECT_NEAR(a.dv, w.v, 1e-12);
      EXPECT_NEAR(a.cu - a.du, a.eu, 1e-12);
      EXPECT_NEAR(a.cv - a.dv, a.ev, 1e-12);
      EXPECT_NEAR(std::hypot(a.cu, a.cv), r, 1e-12);
      // The radius to the start is square to the start's direction, and the
      // centre lies on the left of travel for a turn up.
      EXPECT_NEAR(a.cu * std::cos(t.from) + a.cv * std::sin(t.from), 0.0, 1e-12);
      EXPECT_GT(turn * (std::cos(t.from) * a.cv - std::sin(t.from) * a.cu), 0.0);
    }
  }
  EXPECT_EQ(FirstArcTurn(0.2, 1.3), kTurnDown);
  EXPECT_EQ(FirstArcTurn(1.2, 0.5), kTurnUp);
  EXPECT_EQ(SecondArcTurn(1.3, 0.2), kTurnUp);
  EXPECT_EQ(SecondArcTurn(1.4, 0.25), kTurnDown);
}

}  // namespace
