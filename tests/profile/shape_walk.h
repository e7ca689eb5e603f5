#ifndef QEN_TEST_SHAPE_WALK_H
#define QEN_TEST_SHAPE_WALK_H
// An independent walk along straights and arcs in the section (u away from
// the part, v up), for checking the shape formulas against the geometry.

#include <cmath>

#include "profile_shape.h"

struct Walk {
  double u = 0.0, v = 0.0;
  double dir;          // direction of travel, counter-clockwise from +u
  double length = 0.0; // developed length

  explicit Walk(double start_dir) : dir(start_dir) {}

  void Straight(double s) {
    u += s * std::cos(dir);
    v += s * std::sin(dir);
    length += s;
  }
  // Arc of radius r turning by turn (counter-clockwise positive).
  void Arc(double r, double turn) {
    if (turn == 0.0) return;
    const double end = dir + turn, sg = turn > 0.0 ? 1.0 : -1.0;
    u += r * sg * (std::sin(end) - std::sin(dir));
    v -= r * sg * (std::cos(end) - std::cos(dir));
    length += r * std::fabs(turn);
    dir = end;
  }
  // Arc that turns onto a travel direction.
  void ArcTo(double r, double end) { Arc(r, end - dir); }
  double Depth() const { return -v; }
};

// Direction of travel of a slope below the horizontal, and of a falling
// wall at angle a from the vertical.
inline double Falling(double slope) { return -slope; }
inline double FallingWall(double a) { return a - M_PI / 2.0; }

inline ProfileShape BlockShape(float r1, float r2, float beta, float gamma, float alpha, float h) {
  ProfileShape s{};
  s.type = 2;
  s.r1 = r1;
  s.r2 = r2;
  s.beta = beta;
  s.gamma = gamma;
  s.alpha = alpha;
  s.depth = h;
  return s;
}

#endif
