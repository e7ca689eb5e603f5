// Redesign of profiles whose wall is steeper than the limit: two blocks at
// the limit joined by a shelf.

#include <algorithm>
#include <cmath>
#include <limits>

#include "profile_design.h"
#include "shape_arc.h"
#include "shape_search.h"

namespace {

// Profile4Slope where the landing lies too high for a lower wall under the
// shelf: a landing, if any, lies deeper.
constexpr float kTooShallow = -2.0f;
// The balance of a point without a shape: it has none.
constexpr float kNoBalance = std::numeric_limits<float>::quiet_NaN();

struct Pt {
  double u, v;
};

// Length balance of a shape landing at trace length c.
float Balance(const ProfileShape *s, double c) { return static_cast<float>(MaterialBalance(s, c)); }

}  // namespace

double LeastDepth(const ProfileShape *s, ShapeBlockKind kind) {
  const SolvedBlock b = WallBlock(s, kind);
  return -(FirstArc(b).dv + SecondArc(b).dv);
}

namespace {

// The blocks meet without a shelf: they turn into each other at a bump angle.
float MeetAtBump(ProfileShape *s, double hp) {
  const double l = s->first_straight, beta = s->beta;
  const double h = s->depth, x = s->horizontal, r1 = s->r1, r2 = s->r2;
  if (!(r1 + r2 > 0.0)) return -1.0f;
  ProfileShape c = *s;
  c.type = 2;
  const SolvedBlock b = SolveBlock(&c, kOneBlock);
  const double rem = x - l * std::cos(beta) - BlockExtent(b);
  double q = 1.0 - std::cos(b.w) * rem / (r1 + r2);
  if (q > 1.0) q = 1.0;
  if (q < -1.0) q = -1.0;
  double bump = (kShapeHalfPi - c.alpha) - std::acos(q);
  if (rem >= 0.0 && bump < 0.0) bump = 0.0;
  s->bump_angle = static_cast<float>(bump);
  s->shelf_length = 0.0f;
  s->shelf_slope = 0.0f;
  const double drop = l * std::sin(beta);
  const double upper = ((h < hp ? h : hp) - drop) / 2.0;
  // No shallower than the upper block falls with a wall of length 0.
  s->upper_depth = static_cast<float>(std::max(upper, LeastDepth(s, kUpperBlock)));
  s->lower_depth = static_cast<float>(h - s->upper_depth - drop);
  return 2.0f;
}

// The point of the segment from prev to cursor where the residual r is used
// up, with its trace length.
void PointBehind(const ProfileShape *s, const SectionPoint *cursor, double r, float q[3], double *cq) {
  const double c = cursor->length;
  *cq = split_1(s, c, r);
  const double t = c - *cq;
  const SectionPoint *prev = cursor->prev;
  const float seg = cursor->length - prev->length;
  const float from[3] = {prev->x, prev->y, prev->z};
  const float to[3] = {cursor->x, cursor->y, cursor->z};
  for (int i = 0; i < 3; ++i)
    q[i] = split(from[i], to[i], static_cast<float>(-(seg - t)), static_cast<float>(t));
}

struct Walk4 {
  ProfileShape a, b;
  double hp;
  float previous;
  bool first;
};

// One cursor point; true when the walk of the record ends here.
bool ShelfAt(ProfileDesign *rec, Walk4 *w, SectionPoint *pt, float max_shelf) {
  float p[3];
  section_point_xyz(pt, p);
  const float x = dist_xy(rec->part_point, p);
  const float z = rec->part_point[2] - p[2];
  // The landing lies on the chord from the previous point: its slope.
  w->a.gamma = w->b.gamma = pt->prev->slope;
  w->a.horizontal = w->b.horizontal = x;
  w->a.depth = w->b.depth = z;
  const double need = double(L2_1(&w->a)) - w->a.available - w->a.drawbead;
  if (need > x) return false;
  w->b.shelf_slope = pt->slope < 0.0f ? 0.0f : pt->slope;
  const double c = pt->length;
  const float hp = static_cast<float>(w->hp);
  const float s = Profile4Slope(&w->b, hp);
  // Without a shape the cursor has no balance; too shallow, its landing can
  // only lie behind it.
  const float fb = s > 0.0f ? Balance(&w->b, c) : kNoBalance;
  const bool behind = s == kTooShallow;
  // A segment no final straight can lie on takes no landing.
  const bool lands_here = !pt->prev->unlandable;
  int landed = 0;
  if (w->first) {
    float q[3];
    double cq = 0.0;
    ProfileShape copy = w->b;
    PointBehind(&copy, pt, x - need, q, &cq);
    w->a.depth = rec->part_point[2] - q[2];
    w->a.horizontal = dist_xy(rec->part_point, q);
    const float fa = Balance(&w->a, cq);
    if (!lands_here || (!behind && !(double(fa) * fb < 0.0))) {
      w->previous = s > 0.0f ? fb : fa;
      w->b.bump_angle = 0.0f;
      w->b.state = 0;
      w->first = false;
      return false;
    }
    SectionPoint qa = *pt;
    qa.x = q[0];
    qa.y = q[1];
    qa.z = q[2];
    landed = ExactShelf_1(&w->b, rec, &qa, pt, fa, fb, static_cast<float>(c), hp);
  } else {
    if (!lands_here || (!behind && !(double(w->previous) * fb < 0.0))) {
      if (s > 0.0f) w->previous = fb;
      return false;
    }
    landed = ExactShelf_1(&w->b, rec, pt->prev, pt, w->previous, fb, static_cast<float>(c), hp);
  }
  // Only a landing whose shape balances, on the trace, finishes the record.
  if (!landed || !ShapeLandsOnTrace(rec, w->b)) return true;
  ProfileShape &b = w->b;
  b.horizontal = L2_1(&b) - b.available - b.drawbead;
  if (b.shelf_length <= max_shelf) {
    rec->shape = b;
    rec->shape.state = 1;
  } else {
    rec->shape.state = 3;
    rec->shape.shelf_slope = b.shelf_slope;
    rec->shape.shelf_length = b.shelf_length;
    rec->shape.upper_depth = b.upper_depth;
    rec->shape.lower_depth = b.lower_depth;
  }
  return true;
}

void ShelfRecord(ProfileDesign *rec, float max_shelf) {
  const SectionPoint *last = rec->trace ? LandingEnd(rec->trace) : nullptr;
  if (last == nullptr) return;
  Walk4 w;
  w.a = rec->shape;
  w.a.type = 2;
  w.a.alpha = w.a.wall_limit;
  w.b = rec->shape;
  w.b.type = 4;
  w.b.alpha = w.b.wall_limit;
  w.b.depth = w.b.horizontal = w.b.upper_depth = w.b.lower_depth = 0.0f;
  w.hp = double(rec->part_point[2]) - rec->trace->z;
  w.previous = 0.0f;
  w.first = true;
  for (SectionPoint *pt = rec->trace->next; pt != nullptr; pt = pt == last ? nullptr : pt->next) {
    rec->cursor = pt;
    if (ShelfAt(rec, &w, pt, max_shelf)) return;
  }
}

}  // namespace

float Profile4Slope(ProfileShape *shape, float hp) {
  const double alpha = shape->wall_limit, sh = shape->shelf_slope;
  const double l = shape->first_straight, beta = shape->beta;
  const double h = shape->depth, x = shape->horizontal;
  const double ta = std::tan(alpha);
  if (ta == 0.0) return -1.0f;
  const double m = -1.0 / ta;
  // The blocks at the limit as a shelf at slope sh joins them: the upper
  // wall leaves the end of the first arc, the lower one runs into the
  // landing arc, each arc turning the way its block is solved for.
  ProfileShape level = *shape;
  level.bump_angle = 0.0f;
  const SectionArc first = FirstArc(WallBlock(&level, kUpperBlock));
  const SectionArc last = SecondArc(WallBlock(&level, kShelfLowerBlock));
  const double ua = l * std::cos(beta) + first.du;
  const double va = -l * std::sin(beta) + first.dv;
  const double b1 = ua / ta + va;
  const double ub = x - last.du;
  const double vb = -h - last.dv;
  const double b2 = ub / ta + vb;
  // The corner at the upper wall is rounded by the upper block's R2, the
  // one at the lower wall by the lower block's R1.
  const double theta = kShapeHalfPi - alpha - sh;
  const double half = std::fabs(std::tan(theta / 2.0));
  const double t1 = shape->r2 * half, t2 = shape->r1 * half;
  // Half the height, but no higher than the upper block reaches with a wall
  // of length 0.
  const double vs = std::min(-(double(hp) - l * std::sin(beta)) / 2.0, va - t1 * std::cos(alpha));
  const Pt p1 = {(vs - b1) / m, vs};
  const double bs = vs + std::tan(sh) * p1.u;
  const double across = -std::tan(sh) - m;
  if (across == 0.0) return -1.0f;
  Pt p2;
  p2.u = (b2 - bs) / across;
  p2.v = m * p2.u + b2;
  if (p2.u < p1.u) return -1.0f;
  const double d = std::hypot(p2.u - p1.u, p2.v - p1.v);
  const double shelf = d - t1 - t2;
  if (shelf < 0.0) return MeetAtBump(shape, hp);
  // The lower wall runs from its corner's tangent point to the landing arc.
  const SectionDir down = DownWall(alpha);
  if ((ub - p2.u) * down.u + (vb - p2.v) * down.v < t2) return kTooShallow;
  const double p3v = p1.v - t1 * std::sin(sh);
  const double p4v = p2.v + t2 * std::sin(sh);
  shape->upper_depth = static_cast<float>(-l * std::sin(beta) - p3v);
  shape->lower_depth = static_cast<float>(p4v + h);
  shape->bump_angle = 0.0f;
  shape->shelf_length = static_cast<float>(shelf);
  return 1.0f;
}

int ExactShelf_1(ProfileShape *shape, const ProfileDesign *design, const SectionPoint *a,
                 const SectionPoint *b, float f_a, float f_b, float c_b, float hp) {
  float pa[3], pb[3];
  section_point_xyz(a, pa);
  section_point_xyz(b, pb);
  const float *part = design->part_point;
  // The shape of the last point with a shelf, and its balance: a midpoint
  // without one would leave depths that belong to no point. The cursor's
  // own shape stands for it until a midpoint has one.
  ProfileShape fits = *shape;
  float fits_balance = f_b;
  for (int n = 0; n < kSearchMidpoints; ++n) {
    // Where the lower wall meets a steep face nearly along it, the balance
    // moves many times faster than the landing: past 0.001 the bracket
    // closes on until the balance lies within half the tolerance, so that
    // the written chain, rounded, still balances.
    const double span = dist(pa, pb);
    if (!(span > 0.001) && (!(span > 1e-6) || std::fabs(fits_balance) <= 0.5 * kBalanceTolerance)) break;
    float pm[3];
    for (int i = 0; i < 3; ++i) pm[i] = (pa[i] + pb[i]) / 2.0f;
    shape->depth = part[2] - pm[2];
    shape->horizontal = dist_xy(part, pm);
    const float cm = c_b - dist(pm, pb);
    const float s = Profile4Slope(shape, hp);
    if (!(s > 0.0f)) {
      // No shape here, so none on this side of the bracket either: the end
      // on that side comes in, its value kept. Too shallow, that is the
      // shallower end; where the walls cross, the nearer one, a.
      if (s == kTooShallow && pb[2] > pa[2]) {
        std::copy(pm, pm + 3, pb);
        c_b = cm;
      } else {
        std::copy(pm, pm + 3, pa);
      }
      continue;
    }
    const float fm = Balance(shape, cm);
    fits = *shape;
    fits_balance = fm;
    if (fm == 0.0f) break;
    // An end without a balance counts as of the other end's opposite sign.
    const double sa = std::isnan(f_a) ? -f_b : f_a;
    const double sb = std::isnan(f_b) ? -f_a : f_b;
    if (fm * sa < 0.0) {
      std::copy(pm, pm + 3, pb);
      c_b = cm;
      f_b = fm;
    } else if (fm * sb < 0.0) {
      std::copy(pm, pm + 3, pa);
      f_a = fm;
    }
  }
  *shape = fits;
  // Closed on a landing only where the shape found balances.
  return std::fabs(fits_balance) <= kBalanceTolerance ? 1 : 0;
}

// The profiles and counters are not used.
void Calculate_4_radii(ProfileDesign *first_design, Profile *, int *, int *, int *,
                       float max_shelf) {
  for (ProfileDesign *rec = first_design; rec != nullptr; rec = rec->next)
    if (rec->shape.state == 2) ShelfRecord(rec, max_shelf);
}
