// One two-radius block (arc R1, straight wall, arc R2) solved for its wall,
// and the wall angle that lands a block at a given point.
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "profile_shape.h"
#include "shape_arc.h"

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

// sin of the junction angle: the drops of the two arcs, turn*R*(c - sin phi)
// with c the cosine of the slope each meets, make up the depth h. Radii
// that cancel leave any angle: the wall's is kept.
double JunctionAngle(double r1, double cb, int turn1, double r2, double cg, int turn2, double h,
                     double alpha) {
  const double e1 = -turn1, e2 = turn2;  // +1 for the usual turns
  if (e1 > 0.0) return std::asin(SineOf(r1 * cb + e2 * r2 * cg - h, r1 + e2 * r2));
  if (r1 - e2 * r2 == 0.0) return alpha;
  return std::asin(SineOf(r1 * cb + h - e2 * r2 * cg, r1 - e2 * r2));
}

struct BlockInputs {
  double depth;
  float alpha, beta, gamma;
};

// The depth and angles each variant gives line1.
BlockInputs InputsOf(const ProfileShape *s, ShapeBlockKind kind) {
  switch (kind) {
    case kUpperBlock:
      return {s->upper_depth, s->wall_limit, s->beta, s->bump_angle + s->shelf_slope};
    case kShelfLowerBlock:
      return {s->lower_depth, s->wall_limit, s->bump_angle + s->shelf_slope, s->gamma};
    case kBumpBlock:
      return {s->bump_depth, s->wall_limit - s->shelf_slope, 0.0f, 0.0f};
    case kBumpLowerBlock:
      return {s->bump_depth / std::cos(double(s->shelf_slope)) + s->lower_depth, s->wall_limit,
              s->shelf_slope, s->gamma};
    case kOneBlock:
    default:
      return {s->depth - s->first_straight * std::sin(double(s->beta)), s->alpha, s->beta, s->gamma};
  }
}

// line1 on a copy with the block's own depth and angles; only alpha, the
// arc angles and phi come back.
float SolveCopy(ProfileShape *shape, const BlockInputs &in) {
  ProfileShape c = *shape;
  c.depth = static_cast<float>(in.depth);
  c.alpha = in.alpha;
  c.beta = in.beta;
  c.gamma = in.gamma;
  const float wall = line1(&c);
  shape->alpha = c.alpha;
  shape->theta1 = c.theta1;
  shape->theta2 = c.theta2;
  shape->phi = c.phi;
  return wall;
}

float Variant(ProfileShape *shape, ShapeBlockKind kind) {
  const float alpha = shape->alpha;
  const float wall = SolveCopy(shape, InputsOf(shape, kind));
  // The bump keeps the shape's wall angle unless its own wall vanished.
  if (kind == kBumpBlock && shape->alpha != 0.0f) shape->alpha = alpha;
  return wall;
}

// The single-precision discriminant of a tangent landing cancels to a few
// ulps of b*b either side of 0 (the rounding of a, b, c and of both
// products); within that it counts as 0, the double root.
constexpr double kRoundedDiscriminant = 4.0 * FLT_EPSILON;

// A root moves by up to the square root of that rounding, relative to the
// distance between the arcs' centres.
const double kRoundedRoot = std::sqrt(kRoundedDiscriminant);

// Whether the wall angle a (from the vertical) lands the block at the point,
// as line1 solves it. The arcs' centres lie (q, -p) apart in the section (u
// out, v up); a wall at a is tangent to both circles, each centre on the
// side its turn puts it, when they lie s apart across it, q cos a - p sin a
// = s. The quadratic in cos a squares that, so it also has the roots of
// q cos a + p sin a = s, those of a wall at -a leaning back over the part.
// line1 closes the block on the depth alone: its wall is (p + s sin a) /
// cos a, and that block ends (q cos a - p sin a - s) / cos a short of the
// point. A root lands the block when that miss is within the rounding and
// the wall is not shorter than zero: line1 meets the arcs of a shorter one
// in a junction, and its chain ends short of the landing. A root of the wall
// leaning back misses by 2 |p| tan a: it lands only where that is rounding.
bool Lands(float a, double p, double q, double s) {
  const double c = std::cos(double(a)), sn = std::sin(double(a));
  const double rounding = kRoundedRoot * std::hypot(p, q);
  const double wall = (p + s * sn) / c;
  const double miss = (q * c - p * sn - s) / c;
  return wall >= -rounding && std::fabs(miss) <= rounding;
}

// The first of the roots (-b + d) / 2a, (-b - d) / 2a at or below pi/2
// that lands the block, every such root when untested; -1 when none.
float LandingRoot(double a, double b, double d, double p, double q, double s, bool tested) {
  for (const double sign : {1.0, -1.0}) {
    const double alpha = std::acos(Limited((-b + sign * d) / (2.0 * a)));
    if (alpha <= kShapeHalfPi && (!tested || Lands(static_cast<float>(alpha), p, q, s)))
      return static_cast<float>(alpha);
  }
  return -1.0f;
}

// The height within which a landing must lie on its face: half the
// landing search's width.
constexpr double kLandingHeight = 0.5e-3;

// A root's miss, within the rounding, lies along the section: on a landing
// face steeper than 45 degrees it grows in height by the face's slope, and
// the chain would end off the binder. There Newton steps on the miss polish
// the root; elsewhere it stays as found.
float Polished(float alpha, double p, double q, double s, double gamma) {
  if (alpha < 0.0f) return alpha;
  const auto miss = [&](double a) { return (q * std::cos(a) - p * std::sin(a) - s) / std::cos(a); };
  const double steep = std::fabs(std::tan(gamma));
  const double found = miss(alpha);
  if (!(std::fabs(found) * steep > kLandingHeight)) return alpha;
  double a = alpha;
  for (int i = 0; i < 4; ++i) {
    const double slope = -q * std::sin(a) - p * std::cos(a);
    if (slope == 0.0) break;
    a -= (q * std::cos(a) - p * std::sin(a) - s) / slope;
  }
  if (!(a >= 0.0 && a <= kShapeHalfPi) || !(std::fabs(miss(a)) < std::fabs(found))) return alpha;
  return static_cast<float>(a);
}

// first +1: first arc forward (down), -1: backward; last +1: the landing
// arc turns up, -1: down. With s = first*r1 + last*r2 every case reads the
// same quadratic. Of its roots at or below pi/2 the first that lands the
// block is the wall angle (the first at all when untested); -1 when none.
float WallAngle(float r1, float r2, float beta, float gamma, float x, float z, float l, float first,
                float last, bool tested) {
  const double xs = x - l * std::cos(double(beta));
  const double zs = z - l * std::sin(double(beta));
  const float p = static_cast<float>(zs - first * r1 * std::cos(double(beta)) -
                                     last * r2 * std::cos(double(gamma)));
  const float q = static_cast<float>(xs + first * r1 * std::sin(double(beta)) +
                                     last * r2 * std::sin(double(gamma)));
  const float s = first * r1 + last * r2;
  const double a = double(q) * q + double(p) * p;
  const double b = -2.0 * s * q;
  const double c = double(s) * s - double(p) * p;
  if (a == 0.0) return -1.0f;  // no landing for this block
  // deltadet gives sqrt(D), or D itself when it is negative.
  const float d = deltadet(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
  const double disc = d >= 0.0f ? double(d) * d : double(d);
  // A tangent landing's discriminant is 0 up to rounding, of either sign:
  // its double root, where that lands the block. Where it does not, the
  // small discriminant is no rounding, and its real roots are tried.
  if (std::fabs(disc) <= kRoundedDiscriminant * b * b) {
    const float alpha = LandingRoot(a, b, 0.0, p, q, s, tested);
    if (alpha >= 0.0f) return Polished(alpha, p, q, s, gamma);
  }
  return d >= 0.0f ? Polished(LandingRoot(a, b, d, p, q, s, tested), p, q, s, gamma) : -1.0f;
}

}  // namespace

float line1(ProfileShape *s) {
  const double alpha = s->alpha, beta = s->beta, gamma = s->gamma;
  const double r1 = s->r1, r2 = s->r2, h = s->depth;
  const int turn1 = FirstArcTurn(beta, alpha), turn2 = SecondArcTurn(alpha, gamma);
  const SectionDir wall_dir = DownWall(alpha);
  const double drop1 = -ArcBetween(r1, AlongSlope(beta), wall_dir, turn1).dv;
  const double drop2 = -ArcBetween(r2, wall_dir, AlongSlope(gamma), turn2).dv;
  const double wall = (h - drop1 - drop2) / std::cos(alpha);
  if (wall < 0.0) {
    return Junction(s, JunctionAngle(r1, std::cos(beta), turn1, r2, std::cos(gamma), turn2, h, alpha));
  }
  return Wall(s, wall);
}

float line1_0(ProfileShape *shape) { return Variant(shape, kOneBlock); }
float line1_1(ProfileShape *shape) { return Variant(shape, kUpperBlock); }
float line1_2(ProfileShape *shape) { return Variant(shape, kShelfLowerBlock); }
float line1_3(ProfileShape *shape) { return Variant(shape, kBumpBlock); }
float line1_4(ProfileShape *shape) { return Variant(shape, kBumpLowerBlock); }

namespace {

SolvedBlock Described(const ProfileShape *shape, const BlockInputs &in, double wall, double w,
                      double theta1, double theta2) {
  SolvedBlock b;
  b.wall = wall;
  b.w = w;
  b.theta1 = theta1;
  b.theta2 = theta2;
  b.beta = in.beta;
  b.gamma = in.gamma;
  b.turn1 = FirstArcTurn(in.beta, in.alpha);
  b.turn2 = SecondArcTurn(in.alpha, in.gamma);
  b.r1 = shape->r1;
  b.r2 = shape->r2;
  return b;
}

}  // namespace

SolvedBlock WallBlock(const ProfileShape *shape, ShapeBlockKind kind) {
  const BlockInputs in = InputsOf(shape, kind);
  return Described(shape, in, 0.0, in.alpha, kShapeHalfPi - in.alpha - in.beta,
                   kShapeHalfPi - in.alpha - in.gamma);
}

SolvedBlock SolveBlock(ProfileShape *shape, ShapeBlockKind kind) {
  const BlockInputs in = InputsOf(shape, kind);
  const float wall = Variant(shape, kind);
  return Described(shape, in, wall, double(shape->alpha) + shape->phi, shape->theta1, shape->theta2);
}

float cal_alfa(float r1, float r2, float beta, float gamma, float x, float z, float l) {
  return WallAngle(r1, r2, beta, gamma, x, z, l, 1.0f, 1.0f, true);
}

float cal_alfa_neg(float r1, float r2, float beta, float gamma, float x, float z, float l) {
  return WallAngle(r1, r2, beta, gamma, x, z, l, -1.0f, 1.0f, true);
}

namespace {

// The turns line1 takes at the wall angle are those it was landed with:
// first +1 a forward first arc, last +1 a landing arc turning up.
bool TurnsAgree(float beta, float alpha, float gamma, float first, float last) {
  return FirstArcTurn(beta, alpha) == (first > 0.0f ? kTurnDown : kTurnUp) &&
         SecondArcTurn(alpha, gamma) == (last > 0.0f ? kTurnUp : kTurnDown);
}

// The wall angle at the landing point, each root tested or not.
float WallAngleOf(float r1, float r2, float beta, float gamma, float x, float z, float l, bool tested) {
  const float trial = cal_alfa(0.0f, r2, beta, gamma, x, z, l);
  const float first = trial <= kShapeHalfPi - beta ? 1.0f : -1.0f;
  // The first arc's turn as the trial without it gives, else the other; the
  // landing arc up, else down where the wall is shallower than the landing
  // falls. A wall whose arcs line1 would turn otherwise lands elsewhere.
  for (const float f : {first, -first})
    for (const float last : {1.0f, -1.0f}) {
      const float alpha = WallAngle(r1, r2, beta, gamma, x, z, l, f, last, tested);
      if (alpha >= 0.0f && TurnsAgree(beta, alpha, gamma, f, last)) return alpha;
    }
  return -1.0f;
}

}  // namespace

float angle_alfa(float r1, float r2, float beta, float gamma, float x, float z, float l) {
  return WallAngleOf(r1, r2, beta, gamma, x, z, l, true);
}

float GeometricWallAngle(float r1, float r2, float beta, float gamma, float x, float z, float l) {
  return WallAngleOf(r1, r2, beta, gamma, x, z, l, false);
}
