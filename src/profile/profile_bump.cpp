// Redesign of profiles whose shelf is longer than allowed: part of the shelf
// becomes a bump between the two blocks.

#include <cmath>

#include "profile_design.h"
#include "shape_arc.h"
#include "shape_search.h"

namespace {

const int kMaxMidpoints = 999;

// The bump depth is searched to this width.
constexpr double kBumpDepthWidth = 1e-6;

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

// The line z = b + m u of the landing points of the lower block that starts
// at (ul, zl): its first arc and the landing arc for slope gamma shift the
// wall's own line. False when the wall is vertical.
bool LowerWallLine(const ProfileShape *s, double ul, double zl, double gamma, double *m, double *b) {
  ProfileShape c = *s;
  c.gamma = static_cast<float>(gamma);
  const SolvedBlock low = WallBlock(&c, kBumpLowerBlock);
  const double ta = std::tan(low.w);
  if (ta == 0.0) return false;
  const SectionArc first = FirstArc(low), last = SecondArc(low);
  const double us = ul + last.du + first.du;
  const double zs = zl + last.dv + first.dv;
  *m = -1.0 / ta;
  *b = zs - *m * us;
  return true;
}

// How far the point (u, z) lies beyond the lower wall's line of landings
// for slope gamma, along u; false when the wall is vertical.
bool BeyondWallLine(const ProfileShape &s, double ul, double zl, double gamma, double u, double z, double *beyond) {
  double m = 0.0, b = 0.0;
  if (!LowerWallLine(&s, ul, zl, gamma, &m, &b)) return false;
  *beyond = u - (z - b) / m;
  return true;
}

// The landing slope between the two chords' slopes at which the line of
// landings passes through their common point: where the binder bends more
// than the landing moves, no line of either chord meets its own chord.
double VertexSlope(const ProfileShape &s, double ul, double zl, double before, double after, double u, double z) {
  for (int n = 0; n < 60 && std::fabs(after - before) > 1e-9; ++n) {
    const double mid = 0.5 * (before + after);
    double beyond = 0.0;
    if (!BeyondWallLine(s, ul, zl, mid, u, z, &beyond)) break;
    (beyond > 0.0 ? after : before) = mid;
  }
  return 0.5 * (before + after);
}

// A landing of the lower block on the trace: the landed shape and the
// trace length at its landing point.
struct BumpLanding {
  ProfileShape shape;
  const SectionPoint *cursor;
  double length;
};

void Landed(ProfileShape s, double zl, double gamma, double zi, const ProfileDesign *rec,
            const SectionPoint *cursor, double length, BumpLanding *out) {
  s.gamma = static_cast<float>(gamma);
  s.depth = static_cast<float>(rec->part_point[2] - zi);
  s.lower_depth = static_cast<float>((zl - zi) - s.bump_depth / std::cos(double(s.shelf_slope)));
  s.state = 1;
  out->shape = s;
  out->cursor = cursor;
  out->length = length;
}

// Walks the trace for the point where the lower block, starting where the
// bump leaves the chain, meets it with its wall at the limit; false when
// it meets it nowhere.
bool LandLowerBlock(const ProfileDesign *rec, const ProfileShape &s, BumpLanding *out) {
  float ul = 0.0f, vl = 0.0f;
  CalculateLocationXY(&s, &ul, &vl);
  const double zl = double(rec->part_point[2]) + vl;
  const float *part = rec->part_point;
  // Whether the chord before ended short of its own line of landings.
  bool short_before = false;
  double gamma_before = 0.0;
  const SectionPoint *last = LandingEnd(rec->trace);
  for (const SectionPoint *pt = rec->trace->next; pt != nullptr; pt = pt == last ? nullptr : pt->next) {
    const SectionPoint *prev = pt->prev;
    // A segment no final straight can lie on takes no landing, nor does
    // the point where it meets another.
    if (prev->unlandable) {
      short_before = false;
      continue;
    }
    // The wall meets the chord from the previous point: its slope.
    const double gamma = prev->slope;
    const float p[3] = {pt->x, pt->y, pt->z};
    const float q[3] = {prev->x, prev->y, prev->z};
    const double x = dist_xy(part, p), xp = dist_xy(part, q);
    double at_prev = 0.0, at_pt = 0.0;
    if (!BeyondWallLine(s, ul, zl, gamma, xp, prev->z, &at_prev) ||
        !BeyondWallLine(s, ul, zl, gamma, x, pt->z, &at_pt))
      return false;
    if (at_prev > 0.0 && short_before) {
      Landed(s, zl, VertexSlope(s, ul, zl, gamma_before, gamma, xp, prev->z), prev->z, rec, pt,
             prev->length, out);
      return true;
    }
    short_before = at_pt < 0.0;
    gamma_before = gamma;
    if (!(at_prev <= 0.0 && at_pt >= 0.0)) continue;
    // The landing is where the line crosses the trace between the two points.
    double m = 0.0, b = 0.0;
    LowerWallLine(&s, ul, zl, gamma, &m, &b);
    const double du = x - xp, dz = double(pt->z) - prev->z;
    if (dz - m * du == 0.0) continue;
    const double t = (b + m * xp - prev->z) / (dz - m * du);
    Landed(s, zl, gamma, prev->z + dz * t, rec, pt, prev->length + t * (double(pt->length) - prev->length),
           out);
    return true;
  }
  return false;
}

double LandingBalance(const BumpLanding &l) { return MaterialBalance(&l.shape, l.length); }

struct BumpSearchContext {
  const ProfileDesign *rec;
  ProfileShape shape;
};

// The bump of depth d on the shape, landed.
bool LandBumpOfDepth(const BumpSearchContext &c, double d, BumpLanding *out) {
  ProfileShape s = c.shape;
  s.bump_depth = static_cast<float>(d);
  InsertBump(&s, s.bump_depth);  // its flat top
  return LandLowerBlock(c.rec, s, out);
}

// The balance of the landed chain; a bump that lands nowhere stops the search.
int BumpBalance(double d, void *context, double *value) {
  BumpLanding l;
  if (!LandBumpOfDepth(*static_cast<const BumpSearchContext *>(context), d, &l)) return 1;
  *value = LandingBalance(l);
  return 0;
}

// The samples of the bump depth in which the shallowest balance is sought.
constexpr int kBumpSamples = 32;

// The deepest bump between d0, which lands, and d1, which does not, that
// still lands, with its balance.
double DeepestLanding(BumpSearchContext *c, double d0, double f0, double d1, double *f) {
  while ((d1 - d0) >= kBumpDepthWidth) {
    const double m = 0.5 * (d0 + d1);
    double fm = 0.0;
    if (BumpBalance(m, c, &fm) == 0) {
      d0 = m;
      f0 = fm;
    } else {
      d1 = m;
    }
  }
  *f = f0;
  return d0;
}

// The shallowest bump, up to the bead factor times the upper depth, whose
// landed chain's developed length balances the material at its landing:
// the first change of sign over the samples, bisected. A deeper bump moves
// the landing and the chain alike, so the balance may rise or fall with
// it; past the deepest bump that lands none is sought.
bool BalancedBump(const ProfileDesign *rec, const ProfileShape &s, BumpLanding *out) {
  BumpSearchContext c{rec, s};
  const double top = double(s.bead_factor) * s.upper_depth;
  double d0 = 0.0, f0 = 0.0;
  if (BumpBalance(d0, &c, &f0) != 0) return false;
  for (int k = 1; k <= kBumpSamples && f0 != 0.0; ++k) {
    double d1 = top * k / kBumpSamples, f1 = 0.0;
    if (!(d1 > d0)) return false;
    const bool lands = BumpBalance(d1, &c, &f1) == 0;
    if (!lands) d1 = DeepestLanding(&c, d0, f0, d1, &f1);
    if (f0 * f1 <= 0.0) {
      Bisection run;
      bisect(d0, d1, kSearchWidth / kBumpDepthWidth, BumpBalance, &c, &run);
      // Both ends land: the search stops short of a depth that does not.
      d0 = std::fabs(run.fa) <= std::fabs(run.fb) ? run.a : run.b;
      break;
    }
    if (!lands) return false;
    d0 = d1;
    f0 = f1;
  }
  if (!LandBumpOfDepth(c, d0, out)) return false;
  return std::fabs(LandingBalance(*out)) <= kBalanceTolerance;
}

void BumpRecord(ProfileDesign *rec, float max_shelf) {
  if (rec->trace == nullptr || rec->trace->next == nullptr) return;
  ProfileShape s = rec->shape;
  s.shelf_length = s.horizontal = s.depth = s.phi = 0.0f;
  // The shelf before the bump keeps the largest length: the bump then
  // takes only what the shelf could not.
  s.shelf2_length = max_shelf;
  s.type = 6;
  s.alpha = s.wall_limit;
  if (std::cos(double(s.alpha) + s.shelf_slope) == 0.0) return;
  BumpLanding l;
  if (!BalancedBump(rec, s, &l)) return;
  rec->cursor = const_cast<SectionPoint *>(l.cursor);
  rec->shape = l.shape;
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
  const double l = c.first_straight, sh = c.shelf_slope;
  const SolvedBlock up = SolveBlock(&c, kUpperBlock);
  const SolvedBlock bump = SolveBlock(&c, kBumpBlock);
  const SectionArc arcs[] = {FirstArc(up), SecondArc(up), BumpRise(bump, sh), BumpTop(bump, sh)};
  const SectionDir edge = AlongSlope(c.beta), wall = DownWall(up.w), rise = BumpWall(bump, sh);
  const SectionDir shelf = AlongSlope(sh);
  const double s2 = c.shelf2_length, s1 = c.shelf_length;
  double du = l * edge.u + up.wall * wall.u + bump.wall * rise.u + (s2 + s1) * shelf.u;
  double dv = l * edge.v + up.wall * wall.v + bump.wall * rise.v + (s2 + s1) * shelf.v;
  for (const SectionArc &a : arcs) {
    du += a.du;
    dv += a.dv;
  }
  *u = static_cast<float>(du);
  *v = static_cast<float>(dv);
}

// The profiles and counters are not used.
void Calculate_6_radii_new(ProfileDesign *first_design, Profile *, int *, int *, int *,
                           float max_shelf) {
  for (ProfileDesign *rec = first_design; rec != nullptr; rec = rec->next)
    if (rec->shape.state == 3) BumpRecord(rec, max_shelf);
}
