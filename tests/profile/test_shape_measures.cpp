// Developed length and material length of whole shapes, against the same
// shapes walked segment by segment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "profile_shape.h"
#include "shape_walk.h"

namespace {

const double kHalfPiF = 1.5707963705062866;

struct Measured {
  const char *what;
  ProfileShape shape;
  double developed;  // expected L1_1
  double material;   // expected L2_1
};

struct Common {
  float r1, r2, beta, gamma, l, available, drawbead;
};

ProfileShape Base(const Common &c, int type) {
  ProfileShape s{};
  s.type = type;
  s.r1 = c.r1;
  s.r2 = c.r2;
  s.beta = c.beta;
  s.gamma = c.gamma;
  s.first_straight = c.l;
  s.available = c.available;
  s.drawbead = c.drawbead;
  s.theta1 = s.theta2 = s.phi = 0;
  return s;
}

// One block at wall angle w (wall length wall, 0 for a junction); the
// shape asks for alpha.
Measured OneBlock(const char *what, const Common &c, float alpha, float w, float wall) {
  Walk geo(Falling(c.beta));
  geo.Straight(c.l);
  geo.ArcTo(c.r1, FallingWall(w));
  geo.Straight(wall);
  geo.ArcTo(c.r2, Falling(c.gamma));
  ProfileShape s = Base(c, 2);
  s.alpha = alpha;
  s.depth = float(geo.Depth());
  s.horizontal = float(geo.u);
  return {what, s, geo.length, geo.u + c.available + c.drawbead};
}

// The upper block at the wall limit from the end of the first straight,
// landing at slope land; gives its depth.
double UpperBlock(Walk *geo, const Common &c, float limit, float land, float wall) {
  geo->Straight(c.l);
  const double top = geo->Depth();
  geo->ArcTo(c.r1, FallingWall(limit));
  geo->Straight(wall);
  geo->ArcTo(c.r2, Falling(land));
  return geo->Depth() - top;
}

// Two blocks at the wall limit joined by a shelf at slope sh; the upper
// block lands, and the lower leaves, at bump angle + sh.
Measured ShelfShape(const Common &c, float limit, float sh, float bump, float upper, float shelf,
                    float lower) {
  const float bs = bump + sh;
  ProfileShape s = Base(c, 4);
  s.wall_limit = limit;
  s.shelf_slope = sh;
  s.bump_angle = bump;
  s.shelf_length = shelf;
  Walk geo(Falling(c.beta));
  s.upper_depth = float(UpperBlock(&geo, c, limit, bs, upper));
  geo.dir = Falling(sh);
  geo.Straight(shelf);
  geo.dir = Falling(bs);
  const double mid = geo.Depth();
  geo.ArcTo(c.r1, FallingWall(limit));
  geo.Straight(lower);
  geo.ArcTo(c.r2, Falling(c.gamma));
  s.lower_depth = float(geo.Depth() - mid);
  s.depth = float(geo.Depth());
  return {"shelf", s, geo.length, geo.u + c.available + c.drawbead};
}

// Upper block, second shelf, bump rising at the wall limit, flat top, lower
// block; the shape's own wall angle is given apart from the limit.
Measured BumpShape(const char *what, const Common &c, float alpha, float limit, float sh,
                   float upper, float shelf2, float bump, float shelf, float lower) {
  ProfileShape s = Base(c, 6);
  s.alpha = alpha;
  s.wall_limit = limit;
  s.shelf_slope = sh;
  s.shelf2_length = shelf2;
  s.shelf_length = shelf;
  Walk geo(Falling(c.beta));
  s.upper_depth = float(UpperBlock(&geo, c, limit, sh, upper));
  geo.Straight(shelf2);
  // The bump block is solved square to the shelf: wall limit - sh.
  const double ab = double(limit) - sh;
  s.bump_depth = float((double(c.r1) + c.r2) * (1 - std::sin(ab)) + bump * std::cos(ab));
  geo.ArcTo(c.r2, M_PI / 2.0 - limit);
  geo.Straight(bump);
  geo.ArcTo(c.r1, Falling(sh));
  geo.Straight(shelf);
  const double start = geo.Depth();
  geo.ArcTo(c.r1, FallingWall(limit));
  geo.Straight(lower);
  geo.ArcTo(c.r2, Falling(c.gamma));
  s.lower_depth = float(geo.Depth() - start - s.bump_depth / std::cos(double(sh)));
  s.depth = float(geo.Depth());
  return {what, s, geo.length, geo.u + c.available + c.drawbead};
}

TEST(ShapeMeasures, AgainstWalkedShapes) {
  const Common flat{5, 5, 0.2f, 0.05f, 2, 10, 3};
  const Common steep{4, 6, 1.2f, 0.05f, 2, 10, 0};
  const Common shelf{4, 6, 0.1f, 0.05f, 3, 5, 2};
  const Common bump{3, 4, 0.1f, 0.05f, 2, 4, 1};
  const Common bump_steep{3, 4, 1.2f, 0.05f, 2, 4, 1};
  // A nose-up edge over a binder that falls at 0.3: the wall at 1.35 from
  // the vertical is shallower than the landing, so the last arc turns down
  // through a negative angle, and the shelf at 0.3 turns both corners the
  // other way round.
  const Common falling{0.5f, 0.75f, 1.3f, 0.3f, 0, 2, 1};
  const float vertical = 0.0f;
  Measured cases[] = {
      OneBlock("forward", flat, 0.35f, 0.35f, 30),
      OneBlock("vertical wall", flat, vertical, vertical, 12),
      OneBlock("forward junction", flat, 0.2f, 0.5f, 0),
      OneBlock("backward", steep, 0.8f, 0.8f, 30),
      OneBlock("backward, landing steeper than the wall", falling, 1.35f, 1.35f, 3),
      ShelfShape(shelf, 0.4f, 0.08f, 0.03f, 12, 7, 9),
      ShelfShape(falling, 1.35f, 0.3f, 0.0f, 0.5f, 2, 1),
      BumpShape("bump", bump, 0.5f, 0.5f, 0.1f, 10, 6, 3, 5, 8),
      BumpShape("bump, backward upper arc", bump_steep, 0.5f, 0.5f, 0.1f, 10, 6, 3, 5, 8),
  };
  for (const auto &c : cases) {
    EXPECT_NEAR(L1_1(&c.shape), c.developed, 2e-4) << c.what;
    EXPECT_NEAR(L2_1(&c.shape), c.material, 2e-4) << c.what;
  }
}

// The first arc of the bump shape's upper block turns the way that block is
// solved, at the wall limit, whatever wall angle the shape holds.
TEST(ShapeMeasures, BumpUpperTurnOfTheBlockAsSolved) {
  const Common c{3, 4, 1.2f, 0.05f, 2, 4, 1};
  const Measured m = BumpShape("bump", c, 0.0f, 0.5f, 0.1f, 10, 6, 3, 5, 8);
  EXPECT_NEAR(L2_1(&m.shape), m.material, 2e-4);
  EXPECT_NEAR(L1_1(&m.shape), m.developed, 2e-4);
}

TEST(ShapeMeasures, LeaveTheShapeAlone) {
  const Common bump{3, 4, 0.1f, 0.05f, 2, 4, 1};
  const Common flat{5, 5, 0.2f, 0.05f, 2, 10, 3};
  const Measured cases[] = {OneBlock("one block", flat, 0.35f, 0.35f, 30),
                            ShelfShape(bump, 0.4f, 0.08f, 0.03f, 12, 7, 9),
                            BumpShape("bump", bump, 0.5f, 0.5f, 0.1f, 10, 6, 3, 5, 8)};
  for (const auto &c : cases) {
    ProfileShape s = c.shape;
    s.theta1 = s.theta2 = s.phi = 0.125f;  // stale block outputs stay too
    const ProfileShape before = s;
    L1_1(&s);
    L2_1(&s);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << c.what;
  }
}

TEST(ShapeMeasures, ShelfSlopeReset) {
  ProfileShape s{};
  s.shelf_slope = 0.3f;
  s.bump_angle = 0.2f;
  ProfileShape want = s;
  want.shelf_slope = 0;
  L3_1(&s);
  EXPECT_EQ(std::memcmp(&s, &want, sizeof s), 0);
}

TEST(ShapeMeasures, SmallestOffset) {
  struct Case { float beta, limit; double want; } cases[] = {
      {0.2f, 1.0f, 3 * std::cos(0.2f) + 4 * std::cos(0.1f)},
      {0.8f, 1.0f, 4 * std::cos(0.1f)},  // the wall limit leaves no first arc
      {0.5f, float(kHalfPiF - 0.5), 3 * std::cos(0.5) + 4 * std::cos(0.1f)},  // equal: kept
  };
  for (const auto &c : cases) {
    ProfileShape s{};
    s.r1 = 3;
    s.r2 = 4;
    s.gamma = 0.1f;
    s.beta = c.beta;
    s.wall_limit = c.limit;
    EXPECT_NEAR(Off_Min(&s), c.want, 1e-6) << c.beta;
  }
}

}  // namespace
