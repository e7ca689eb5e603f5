// One two-radius block (arc R1, straight wall, arc R2) solved for its wall,
// and the wall angle that lands a block at a given point.
#include <cfloat>
#include <cmath>

#include "profile_shape.h"

namespace {

double Limited(double s) { return s > 1.0 ? 1.0 : (s < -1.0 ? -1.0 : s); }

// sin of the junction angle as a limited quotient; a zero divisor gives the
// limit on the numerator's side.
double SineOf(double num, double den) {
  if (den == 0.0) return num > 0.0 ? 1.0 : (num < 0.0 ? -1.0 : 0.0);
  return Limited(num / den);
}

// The wall has shrunk to nothing: both arcs meet at the junction angle.
float Junction(ProfileShape *s, double phi) {
  s->phi = static_cast<float>(phi);
  s->theta1 = static_cast<float>((kShapeHalfPi - phi) - s->beta);
  s->theta2 = static_cast<float>((kShapeHalfPi - phi) - s->gamma);
  s->alpha = 0.0f;
  return 0.0f;
}

float Wall(ProfileShape *s, double wall) {
  s->theta1 = static_cast<float>(kShapeHalfPi - s->alpha - s->beta);
  s->theta2 = static_cast<float>(kShapeHalfPi - s->alpha - s->gamma);
  s->phi = 0.0f;
  return static_cast<float>(wall);
}

// line1 on a copy with the block's own depth and angles; only alpha, the
// arc angles and phi come back.
float SolveCopy(ProfileShape *shape, double depth, float alpha, float beta, float gamma) {
  ProfileShape c = *shape;
  c.depth = static_cast<float>(depth);
  c.alpha = alpha;
  c.beta = beta;
  c.gamma = gamma;
  const float wall = line1(&c);
  shape->alpha = c.alpha;
  shape->theta1 = c.theta1;
  shape->theta2 = c.theta2;
  shape->phi = c.phi;
  return wall;
}

// The single-precision discriminant of a tangent landing cancels to a few
// ulps of b*b either side of 0 (the rounding of a, b, c and of both
// products); within that it counts as 0, the double root.
constexpr double kRoundedDiscriminant = 4.0 * FLT_EPSILON;

// turn +1: first arc forward, -1: backward. With s = r2 + turn*r1 both
// quadratics read the same.
float WallAngle(float r1, float r2, float beta, float gamma, float x, float z, float l,
                float turn) {
  const double xs = x - l * std::cos(double(beta));
  const double zs = z - l * std::sin(double(beta));
  const float p = static_cast<float>(zs - turn * r1 * std::cos(double(beta)) -
                                     r2 * std::cos(double(gamma)));
  const float q = static_cast<float>(xs + turn * r1 * std::sin(double(beta)) +
                                     r2 * std::sin(double(gamma)));
  const float s = turn * r1 + r2;
  const double a = double(q) * q + double(p) * p;
  const double b = -2.0 * s * q;
  const double c = double(s) * s - double(p) * p;
  // deltadet gives sqrt(D), or D itself when it is negative.
  float d = deltadet(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
  const double disc = d >= 0.0f ? double(d) * d : double(d);
  if (std::fabs(disc) <= kRoundedDiscriminant * b * b) d = 0.0f;  // a tangent landing
  if (a == 0.0 || d < 0.0f) return -1.0f;  // no landing for this block
  const double alpha1 = std::acos(Limited((-b + d) / (2.0 * a)));
  if (alpha1 <= kShapeHalfPi) return static_cast<float>(alpha1);
  const double alpha2 = std::acos(Limited((-b - d) / (2.0 * a)));
  if (alpha2 <= kShapeHalfPi) return static_cast<float>(alpha2);
  return -1.0f;
}

}  // namespace

float line1(ProfileShape *s) {
  const double alpha = s->alpha, beta = s->beta, gamma = s->gamma;
  const double r1 = s->r1, r2 = s->r2, h = s->depth;
  const double sa = std::sin(alpha), ca = std::cos(alpha);
  const double cb = std::cos(beta), cg = std::cos(gamma);
  if (kShapeHalfPi - beta - alpha >= 0.0) {
    const double wall = (h - r1 * (cb - sa) - r2 * (cg - sa)) / ca;
    if (wall < 0.0) return Junction(s, std::asin(SineOf(r1 * cb + r2 * cg - h, r1 + r2)));
    return Wall(s, wall);
  }
  const double wall = (h - r1 * (sa - cb) - r2 * (cg - sa)) / ca;
  if (wall < 0.0) {
    const double phi = r1 - r2 == 0.0 ? alpha : std::asin(SineOf(r1 * cb + h - r2 * cg, r1 - r2));
    return Junction(s, phi);
  }
  return Wall(s, wall);
}

float line1_0(ProfileShape *shape) {
  const double l = shape->first_straight;
  return SolveCopy(shape, shape->depth - l * std::sin(double(shape->beta)), shape->alpha,
                   shape->beta, shape->gamma);
}

float line1_1(ProfileShape *shape) {
  return SolveCopy(shape, shape->upper_depth, shape->wall_limit, shape->beta,
                   shape->bump_angle + shape->shelf_slope);
}

float line1_2(ProfileShape *shape) {
  return SolveCopy(shape, shape->lower_depth, shape->wall_limit,
                   shape->bump_angle + shape->shelf_slope, shape->gamma);
}

float line1_3(ProfileShape *shape) {
  const float alpha = shape->alpha;
  const float wall = SolveCopy(shape, shape->bump_depth, shape->wall_limit - shape->shelf_slope,
                               0.0f, 0.0f);
  // The bump keeps the shape's wall angle unless its own wall vanished.
  if (shape->alpha != 0.0f) shape->alpha = alpha;
  return wall;
}

float line1_4(ProfileShape *shape) {
  const double sh = shape->shelf_slope;
  return SolveCopy(shape, shape->bump_depth / std::cos(sh) + shape->lower_depth,
                   shape->wall_limit, shape->shelf_slope, shape->gamma);
}

float cal_alfa(float r1, float r2, float beta, float gamma, float x, float z, float l) {
  return WallAngle(r1, r2, beta, gamma, x, z, l, 1.0f);
}

float cal_alfa_neg(float r1, float r2, float beta, float gamma, float x, float z, float l) {
  return WallAngle(r1, r2, beta, gamma, x, z, l, -1.0f);
}

float angle_alfa(float r1, float r2, float beta, float gamma, float x, float z, float l) {
  const float trial = cal_alfa(0.0f, r2, beta, gamma, x, z, l);
  if (trial <= kShapeHalfPi - beta) return cal_alfa(r1, r2, beta, gamma, x, z, l);
  return cal_alfa_neg(r1, r2, beta, gamma, x, z, l);
}
