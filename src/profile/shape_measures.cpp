// Developed length and material length of a whole shape. Both solve the
// blocks in turn on a private copy, so the caller's shape is left alone.
#include <cmath>

#include "profile_shape.h"
#include "shape_arc.h"

namespace {

// An arc turning backward has a negative angle; its length is still R|theta|.
double Developed(const SolvedBlock &b) {
  return b.wall + b.r1 * std::fabs(b.theta1) + b.r2 * std::fabs(b.theta2);
}

double Developed(ProfileShape *s, ShapeBlockKind kind) { return Developed(SolveBlock(s, kind)); }

double ShelfExtent(ProfileShape *s) {
  double x = BlockExtent(SolveBlock(s, kUpperBlock));
  x += BlockExtent(SolveBlock(s, kShelfLowerBlock));
  return x + s->shelf_length * std::cos(double(s->shelf_slope));
}

double BumpExtent(ProfileShape *s) {
  const double sh = s->shelf_slope;
  double x = BlockExtent(SolveBlock(s, kUpperBlock));
  x += s->shelf2_length * std::cos(sh);
  const SolvedBlock bump = SolveBlock(s, kBumpBlock);
  x += BumpRise(bump, sh).du + bump.wall * BumpWall(bump, sh).u + BumpTop(bump, sh).du;
  x += s->shelf_length * std::cos(sh);
  return x + BlockExtent(SolveBlock(s, kBumpLowerBlock));
}

}  // namespace

// Types other than 4 and 6 measure as one block.
float L1_1(const ProfileShape *shape) {
  ProfileShape s = *shape;
  double total = s.first_straight;
  if (s.type == 4) {
    total += Developed(&s, kUpperBlock);
    total += Developed(&s, kShelfLowerBlock);
    total += s.shelf_length;
  } else if (s.type == 6) {
    total += Developed(&s, kUpperBlock);
    total += Developed(&s, kBumpBlock);
    total += Developed(&s, kBumpLowerBlock);
    total += double(s.shelf_length) + s.shelf2_length;
  } else {
    total += Developed(&s, kOneBlock);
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
    x += BlockExtent(SolveBlock(&s, kOneBlock));
  }
  return static_cast<float>(x + s.available + s.drawbead);
}

double MaterialBalance(const ProfileShape *shape, double c) {
  return double(L1_1(shape)) - 1.5 * (c + shape->available + shape->drawbead);
}

void L3_1(ProfileShape *shape) { shape->shelf_slope = 0.0f; }

float Off_Min(const ProfileShape *shape) {
  const double beta = shape->beta;
  const double first = kShapeHalfPi - beta < shape->wall_limit ? 0.0 : shape->r1 * std::cos(beta);
  return static_cast<float>(first + shape->r2 * std::cos(double(shape->gamma)));
}
