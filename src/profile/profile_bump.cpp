// Redesign of profiles whose shelf is longer than allowed: part of the shelf
// becomes a bump between the two blocks.

#include <cmath>

#include "profile_design.h"

namespace {

const int kMaxMidpoints = 999;

// Bump depth d balancing g(d) = bump length - excess; the copy keeps the
// shelf length of the last evaluation.
float BumpSearch(ProfileShape *copy, float excess, double a, double b) {
  double ga = double(InsertBump(copy, static_cast<float>(a))) - excess;
  double gb = double(InsertBump(copy, static_cast<float>(b))) - excess;
  if (ga * gb > 0.0) return -1.0f;
  double m = (a + b) / 2.0;
  if (!(std::fabs(b - a) >= 0.001)) {
    InsertBump(copy, static_cast<float>(m));
    return static_cast<float>(m);
  }
  for (int n = 0; n < kMaxMidpoints && std::fabs(b - a) >= 0.001; ++n) {
    m = (a + b) / 2.0;
    const double gm = double(InsertBump(copy, static_cast<float>(m))) - excess;
    if (gb * gm < 0.0) {
      a = m;
      ga = gm;
    } else if (ga * gm < 0.0) {
      b = m;
      gb = gm;
    }
  }
  return static_cast<float>(m);
}

// The lower wall line z = b + m u from the start of the lower block, landing
// slope gamma; false when the wall is vertical.
bool LowerWallLine(const ProfileShape *s, double ul, double zl, double gamma, double *m, double *b) {
  const double a = s->alpha, sh = s->shelf_slope, r1 = s->r1, r2 = s->r2;
  const double ta = std::tan(a);
  if (ta == 0.0) return false;
  const double us = ul + r2 * (std::cos(a) - std::sin(gamma)) + r1 * (std::cos(a) - std::sin(sh));
  const double zs = zl - r2 * (std::cos(gamma) - std::sin(a)) - r1 * (std::cos(sh) - std::sin(a));
  *m = -1.0 / ta;
  *b = zs - *m * us;
  return true;
}

void BumpRecord(ProfileDesign *rec, float max_shelf) {
  if (rec->trace == nullptr || rec->trace->next == nullptr) return;
  ProfileShape s = rec->shape;
  const float excess = s.shelf_length - max_shelf;
  s.shelf_length = s.horizontal = s.depth = s.phi = 0.0f;
  s.type = 6;
  s.alpha = s.wall_limit;
  if (std::cos(double(s.alpha) + s.shelf_slope) == 0.0) return;
  const float d = Calculate_Bump(&s, excess);
  if (d >= 0.0f) s.bump_depth = d;
  float ul = 0.0f, vl = 0.0f;
  CalculateLocationXY(&s, &ul, &vl);
  const double zl = double(rec->part_point[2]) + vl;
  const float *part = rec->part_point;
  for (SectionPoint *pt = rec->trace->next; pt != nullptr; pt = pt->next) {
    rec->cursor = pt;
    const SectionPoint *prev = pt->prev;
    // The wall meets the chord from the previous point: its slope.
    const double gamma = prev->slope;
    s.gamma = prev->slope;
    double m = 0.0, b = 0.0;
    if (!LowerWallLine(&s, ul, zl, gamma, &m, &b)) return;
    s.depth = part[2] - pt->z;
    const float p[3] = {pt->x, pt->y, pt->z};
    const float q[3] = {prev->x, prev->y, prev->z};
    const double x = dist_xy(part, p), xp = dist_xy(part, q);
    if (!(xp <= (prev->z - b) / m && x >= (pt->z - b) / m)) continue;
    const double k = -std::tan(gamma);
    if (k - m == 0.0) continue;
    const double zi = (b * k - (pt->z - k * x) * m) / (k - m);
    s.depth = static_cast<float>(part[2] - zi);
    s.lower_depth = static_cast<float>((zl - zi) - s.bump_depth / std::cos(double(s.shelf_slope)));
    s.state = 1;
    rec->shape = s;
    return;
  }
}

}  // namespace

float InsertBump(ProfileShape *shape, float d) {
  const double alpha = shape->alpha, sh = shape->shelf_slope;
  const double across = std::cos(alpha + sh);
  if (across == 0.0) return -1.0f;
  ProfileShape c = *shape;
  c.alpha = static_cast<float>(alpha - sh);
  c.depth = d;
  c.gamma = 0.0f;
  c.beta = 0.0f;
  const double length = line1(&c);
  shape->shelf_length = static_cast<float>(length * std::sin(alpha));
  return static_cast<float>(length + double(c.r2) * c.theta2 + double(c.r1) * c.theta1 +
                            length * std::sin(alpha) + d / across);
}

float Calculate_Bump(ProfileShape *shape, float excess) {
  if (std::cos(double(shape->alpha) + shape->shelf_slope) == 0.0) return -1.0f;
  ProfileShape copy = *shape;
  const float d = BumpSearch(&copy, excess, 0.0, double(shape->bead_factor) * shape->upper_depth);
  if (d >= 0.0f) shape->shelf_length = copy.shelf_length;
  return d;
}

void CalculateLocationXY(const ProfileShape *shape, float *u, float *v) {
  ProfileShape c = *shape;
  const double l = c.first_straight, beta = c.beta, sh = c.shelf_slope;
  const double r1 = c.r1, r2 = c.r2;
  const double l1 = line1_1(&c);
  const double w1 = double(c.alpha) + c.phi;
  const double l2 = line1_3(&c);
  const double w2 = double(c.alpha) + c.phi;
  const double h1 = c.theta1 / 2.0, h2 = c.theta2 / 2.0;
  const double s2 = c.shelf2_length, s1 = c.shelf_length;
  const double du = l * std::cos(beta) + r1 * (std::cos(w1) - std::sin(beta)) + l1 * std::sin(w1) +
                    r2 * (std::cos(w1) - std::sin(sh)) + s2 * std::cos(sh) +
                    2.0 * r2 * std::sin(h2) * std::cos(h2 - sh) + l2 * std::sin(w2) +
                    2.0 * r1 * std::sin(h1) * std::cos(h1 - sh) + s1 * std::cos(sh);
  const double dv = -l * std::sin(beta) - r1 * (std::cos(beta) - std::sin(w1)) - l1 * std::cos(w1) -
                    r2 * (std::cos(sh) - std::sin(w1)) - s2 * std::sin(sh) +
                    2.0 * r2 * std::sin(h2) * std::sin(h2 - sh) + l2 * std::cos(w2) +
                    2.0 * r1 * std::sin(h1) * std::sin(h1 - sh) - s1 * std::sin(sh);
  *u = static_cast<float>(du);
  *v = static_cast<float>(dv);
}

// The profiles and counters are not used.
void Calculate_6_radii_new(ProfileDesign *first_design, Profile *, int *, int *, int *,
                           float max_shelf) {
  for (ProfileDesign *rec = first_design; rec != nullptr; rec = rec->next)
    if (rec->shape.state == 3) BumpRecord(rec, max_shelf);
}
