// Developed length and material length of a whole shape. Both solve the
// blocks in turn on a private copy, so the caller's shape is left alone.
#include <cmath>

#include "profile_shape.h"

namespace {

// One solved block as the measures read it.
struct Block {
  double wall;   // wall length L
  double w;      // effective wall angle alpha + phi
  double t1, t2;
  double r1, r2;
};

Block Solve(ProfileShape *s, float (*variant)(ProfileShape *)) {
  Block b;
  b.wall = variant(s);
  b.w = double(s->alpha) + s->phi;
  b.t1 = s->theta1;
  b.t2 = s->theta2;
  b.r1 = s->r1;
  b.r2 = s->r2;
  return b;
}

// An arc turning backward has a negative angle; its length is still R|theta|.
double Developed(const Block &b) {
  return b.wall + b.r1 * std::fabs(b.t1) + b.r2 * std::fabs(b.t2);
}

// +1 when the first arc turns forward by the angles given.
double Turn(double phi, double beta, double alpha) {
  return phi <= kShapeHalfPi - beta - alpha ? 1.0 : -1.0;
}

// A chord of an arc of radius r through theta, projected at angle a.
double Chord(double r, double theta, double a) {
  return 2.0 * r * std::sin(theta / 2.0) * std::cos(a);
}

double OneBlockExtent(ProfileShape *s) {
  const double beta = s->beta, gamma = s->gamma;
  const Block b = Solve(s, line1_0);
  const double e1 = Turn(s->phi, beta, s->alpha);
  return b.wall * std::sin(b.w) + e1 * b.r1 * (std::cos(b.w) - std::sin(beta)) +
         b.r2 * (std::cos(b.w) - std::sin(gamma));
}

double ShelfExtent(ProfileShape *s) {
  const double beta = s->beta, gamma = s->gamma, sh = s->shelf_slope;
  const double bs = double(s->bump_angle + s->shelf_slope);
  const Block up = Solve(s, line1_1);
  const double e1 = Turn(s->phi, beta, s->alpha);
  double x = e1 * up.r1 * (std::cos(up.w) - std::sin(beta)) + up.wall * std::sin(up.w) +
             up.r2 * (std::cos(up.w) - std::sin(bs));
  const Block low = Solve(s, line1_2);
  x += low.r1 * (std::cos(low.w) - std::sin(bs)) + low.wall * std::sin(low.w) +
       low.r2 * (std::cos(low.w) - std::sin(gamma));
  return x + s->shelf_length * std::cos(sh);
}

double BumpExtent(ProfileShape *s) {
  const double beta = s->beta, gamma = s->gamma, sh = s->shelf_slope;
  const double e1 = Turn(s->phi, beta, s->alpha);  // the shape's angles, unsolved
  const Block up = Solve(s, line1_1);
  double x = e1 * up.r1 * (std::cos(up.w) - std::sin(beta)) + up.wall * std::sin(up.w) +
             up.r2 * (std::cos(up.w) - std::sin(sh));
  x += s->shelf2_length * std::cos(sh);
  const Block bump = Solve(s, line1_3);
  x += Chord(bump.r2, bump.t2, bump.t2 / 2.0 - sh) + bump.wall * std::sin(bump.w) +
       Chord(bump.r1, bump.t1, bump.t1 / 2.0 - sh);
  x += s->shelf_length * std::cos(sh);
  const Block low = Solve(s, line1_4);
  return x + Chord(low.r1, low.t1, low.t1 / 2.0 + sh) + low.wall * std::sin(low.w) +
         low.r2 * (std::cos(low.w) - std::sin(gamma));
}

}  // namespace

// Types other than 4 and 6 measure as one block.
float L1_1(const ProfileShape *shape) {
  ProfileShape s = *shape;
  double total = s.first_straight;
  if (s.type == 4) {
    total += Developed(Solve(&s, line1_1));
    total += Developed(Solve(&s, line1_2));
    total += s.shelf_length;
  } else if (s.type == 6) {
    total += Developed(Solve(&s, line1_1));
    total += Developed(Solve(&s, line1_3));
    total += Developed(Solve(&s, line1_4));
    total += double(s.shelf_length) + s.shelf2_length;
  } else {
    total += Developed(Solve(&s, line1_0));
  }
  return static_cast<float>(total);
}

float L2_1(const ProfileShape *shape) {
  ProfileShape s = *shape;
  double x = s.first_straight * std::cos(double(s.beta));
  if (s.type == 4) {
    x += ShelfExtent(&s);
  } else if (s.type == 6) {
    x += BumpExtent(&s);
  } else {
    x += OneBlockExtent(&s);
  }
  return static_cast<float>(x + s.available + s.drawbead);
}

void L3_1(ProfileShape *shape) { shape->shelf_slope = 0.0f; }

float Off_Min(const ProfileShape *shape) {
  const double beta = shape->beta;
  const double first = kShapeHalfPi - beta < shape->wall_limit ? 0.0 : shape->r1 * std::cos(beta);
  return static_cast<float>(first + shape->r2 * std::cos(double(shape->gamma)));
}
