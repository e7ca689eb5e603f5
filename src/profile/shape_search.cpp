// Searches that balance the developed length of a shape against the length
// of material that feeds it.
#include "shape_search.h"

#include <algorithm>
#include <cmath>

#include "profile_design.h"
#include "profile_shape.h"

int bisect(double a, double b, double scale, SearchFunction f, void *context, Bisection *out) {
  *out = Bisection{a, b, 0.0, 0.0, (a + b) / 2.0, 0, 0};
  // b first, so that a search in place holds its a end when no midpoint runs
  if (f(b, context, &out->fb) || f(a, context, &out->fa)) return -1;
  if (out->fa * out->fb > 0.0) return -1;
  while (std::fabs(out->b - out->a) * scale >= kSearchWidth && out->midpoints < kSearchMidpoints) {
    const double m = (out->a + out->b) / 2.0;
    double fm = 0.0;
    out->mid = m;
    ++out->midpoints;
    if (f(m, context, &fm)) {
      out->stopped = 1;
      return 0;
    }
    if (out->fb * fm < 0.0) {
      out->a = m;
      out->fa = fm;
    } else if (out->fa * fm < 0.0) {
      out->b = m;
      out->fb = fm;
    }
  }
  return 0;
}

namespace {

double Balance(const ProfileShape *s) { return double(L1_1(s)) - 1.5 * double(L2_1(s)); }

// The searched field set on a copy of the shape, or on the shape itself.
struct FieldSearch {
  ProfileShape *shape;
  ProfileShape original;
  float ProfileShape::*field;
  bool restore;
  double tolerance = -1.0;  // a balance within it ends the search; < 0: none
};

int FieldBalance(double p, void *context, double *value) {
  FieldSearch *s = static_cast<FieldSearch *>(context);
  if (s->restore) *s->shape = s->original;
  s->shape->*(s->field) = static_cast<float>(p);
  *value = Balance(s->shape);
  return std::fabs(*value) <= s->tolerance;
}

// Result -1 without bracket, else the last midpoint (or the b end).
float Search(ProfileShape *shape, bool restore, float ProfileShape::*field, float pa, float pb,
             bool b_end) {
  FieldSearch s{shape, *shape, field, restore};
  Bisection run;
  if (bisect(pa, pb, 1.0, FieldBalance, &s, &run) != 0) return -1.0f;
  const float found = static_cast<float>(b_end ? run.b : run.mid);
  if (!restore) shape->*field = found;
  return found;
}

struct OffsetSearch {
  ProfileShape original;
};

int LoweredAngle(double d, void *context, double *value) {
  ProfileShape s = static_cast<OffsetSearch *>(context)->original;
  s.depth = static_cast<float>(s.depth - d);
  *value = Insert_Alfa(&s);
  return 0;
}

// A landing between two trace positions; the midpoints go into the shape.
struct LandingSearch {
  ProfileShape *shape;
  float x[2], z[2], c[2];  // the A and B positions
};

int TraceBalance(double t, void *context, double *value) {
  LandingSearch *s = static_cast<LandingSearch *>(context);
  ProfileShape *shape = s->shape;
  const float x = static_cast<float>(s->x[0] + t * (double(s->x[1]) - s->x[0]));
  const float z = static_cast<float>(s->z[0] + t * (double(s->z[1]) - s->z[0]));
  const double c = s->c[0] + t * (double(s->c[1]) - s->c[0]);
  const float alpha = angle_alfa(shape->r1, shape->r2, shape->beta, shape->gamma, x, z,
                                 shape->first_straight);
  if (alpha < 0.0f) return 1;  // no wall lands here
  shape->horizontal = x;
  shape->depth = z;
  shape->alpha = alpha;
  *value = MaterialBalance(shape, c);
  return 0;
}

}  // namespace

float bisection_alfa(ProfileShape *a, const ProfileShape *b, float ca, float cb) {
  LandingSearch s{a, {a->horizontal, b->horizontal}, {a->depth, b->depth}, {ca, cb}};
  // The landing takes the B end's reach and the last midpoint's depth: the
  // bracket closes in height as well, so that on a face steeper than 45
  // degrees the landing still lies on the binder within the search's width.
  const double scale = std::max(std::fabs(double(s.x[1]) - s.x[0]), std::fabs(double(s.z[1]) - s.z[0]));
  const ProfileShape given = *a;
  Bisection run;
  if (bisect(0.0, 1.0, scale, TraceBalance, &s, &run) != 0) {
    *a = given;
    return -1.0f;
  }
  // The B end and the last midpoint lie up to the search's width apart in
  // height; where they lie further than half of it (a steep face), the
  // bracket closes on, so that the landing stays on the binder as the
  // file's six decimals carry it.
  const double rise = std::fabs(double(s.z[1]) - s.z[0]);
  if (!run.stopped && rise * std::fabs(run.b - run.mid) > 0.5 * kSearchWidth) {
    Bisection fine;
    double value = 0.0;
    if (bisect(run.a, run.b, 2.0 * rise, TraceBalance, &s, &fine) == 0)
      run = fine;
    else
      TraceBalance(run.mid, &s, &value);
  }
  if (run.stopped) {
    // No wall lands at the midpoint: settle on the A end.
    double value = 0.0;
    TraceBalance(run.a, &s, &value);
    return a->alpha;
  }
  const float xb = static_cast<float>(s.x[0] + run.b * (double(s.x[1]) - s.x[0]));
  return angle_alfa(a->r1, a->r2, a->beta, a->gamma, xb, a->depth, a->first_straight);
}

float bisection_1(const ProfileShape *shape, float pa, float pb) {
  ProfileShape s = *shape;
  return Search(&s, true, &ProfileShape::alpha, pa, pb, true);
}

// The balance a wall angle search ends at, well inside what a written
// chain is held to, and the finest angle step it takes to get there.
constexpr double kWallBalance = 0.001;
constexpr double kWallAngleStep = 1e-9;

float BalancedWallAngle(const ProfileShape *shape, float pa, float pb) {
  ProfileShape t = *shape;
  FieldSearch s{&t, *shape, &ProfileShape::alpha, true};
  Bisection run;
  if (bisect(pa, pb, 1.0, FieldBalance, &s, &run) != 0) return -1.0f;
  // On a steep wall 0.001 rad leaves the chain off its balance: search on
  // in the last bracket until a midpoint balances, or the angle can no
  // longer move.
  if (std::fabs(run.fb) <= kWallBalance) return static_cast<float>(run.b);
  if (std::fabs(run.fa) <= kWallBalance) return static_cast<float>(run.a);
  // The ends bracket and neither balances, so the search runs; where no
  // angle a float holds balances, it ends at the better of the two around
  // the balance.
  s.tolerance = kWallBalance;
  bisect(run.a, run.b, kSearchWidth / kWallAngleStep, FieldBalance, &s, &run);
  if (run.stopped) return static_cast<float>(run.mid);
  return static_cast<float>(std::fabs(run.fa) < std::fabs(run.fb) ? run.a : run.b);
}

float bisection_shelf_1(ProfileShape *shape, float pa, float pb) {
  return Search(shape, false, &ProfileShape::shelf_length, pa, pb, false);
}

float bisection_3(ProfileShape *shape, float pa, float pb) {
  return Search(shape, false, &ProfileShape::bump_angle, pa, pb, false);
}

float Calc_DB(const ProfileShape *shape, float pa, float pb) {
  ProfileShape s = *shape;
  return Search(&s, true, &ProfileShape::drawbead, pa, pb, false);
}

float Calc_Offset(const ProfileShape *shape, float pa, float pb) {
  OffsetSearch s{*shape};
  Bisection run;
  if (bisect(pa, pb, 1.0, LoweredAngle, &s, &run) != 0) return run.fa >= 0.0 ? 0.0f : -1.0f;
  return static_cast<float>(run.mid);
}

float Insert_Alfa(const ProfileShape *shape) {
  const double top = shape->beta >= 0.0f ? kShapeHalfPi - shape->beta : kShapeSteepestWall;
  return bisection_1(shape, 0.0f, static_cast<float>(top));
}

float CalculateDrawBead(const ProfileDesign *record) {
  return Calc_DB(&record->shape, 0.0f, 100.0f);
}
