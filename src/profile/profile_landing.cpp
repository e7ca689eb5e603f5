// The two-radius landing: walk each record's binder trace until the shape
// fits and its developed length balances the material that feeds it.
#include <algorithm>
#include <cmath>

#include "profile.h"
#include "profile_design.h"
#include "profile_quill.h"
#include "profile_shape.h"
#include "shape_arc.h"
#include "shape_search.h"
#include "trace_beyond.h"

namespace {

// Above the rounding of the depths and lengths compared.
constexpr double kReachMargin = 1e-3;

// Length balance of a shape whose wall angle is set, at trace length c.
float TraceBalance(const ProfileShape &s, float c) {
  return static_cast<float>(MaterialBalance(&s, c));
}

// Which wall angle a landing walk fits: the one that lands the block, or
// the root it is taken from, landing or not; the last also landing steep
// where the roots jump past the limit.
enum WallFit { kLandingWall, kGeometricWall, kSteepWall };

// Sets the shape's wall angle for its current landing point.
void FitWall(ProfileShape *s, float beta, WallFit fit = kLandingWall) {
  s->alpha = (fit == kLandingWall ? angle_alfa : GeometricWallAngle)(s->r1, s->r2, beta, s->gamma,
                                                                     s->horizontal, s->depth, s->first_straight);
}

// The horizontal room left beyond what a vertical wall needs.
double Room(const ProfileShape &s, float beta, float x) {
  const double l = s.first_straight;
  return x - (l * std::cos(double(beta)) + s.r1 * (1.0 - std::sin(double(beta))) +
              s.r2 * (1.0 - std::sin(double(s.gamma))));
}

// The shape at the point behind the cursor where the room is exactly zero;
// its trace length goes to *c_out.
ProfileShape ZeroRoomShape(const ProfileDesign &d, const ProfileShape &s, const SectionPoint &cursor,
                           double room, float *c_out) {
  const SectionPoint &prev = *cursor.prev;
  const float t = float(room / std::cos(double(s.gamma)));
  const float seg = cursor.length - prev.length;
  const float q[3] = {split(prev.x, cursor.x, -(seg - t), t), split(prev.y, cursor.y, -(seg - t), t),
                      split(prev.z, cursor.z, -(seg - t), t)};
  ProfileShape shape = s;
  shape.depth = d.part_point[2] - q[2];
  shape.horizontal = dist_xy(d.part_point, q);
  *c_out = float(split_1(&s, cursor.length, room));
  return shape;
}

// Stores a landing with wall angle alpha at the shape's landing point and
// counts it; `past_limit`: its wall lands beyond the limit whatever alpha.
// False, with nothing stored, where it lies off the trace: that is no
// design.
bool Store(ProfileDesign *d, float alpha, const ProfileShape &at, int *solved, int *within,
           bool past_limit = false) {
  if (!ShapeLandsOnTrace(d, at)) return false;
  ++*solved;
  ProfileShape &r = d->shape;
  r.type = 2;
  r.alpha = alpha;
  r.depth = at.depth;
  r.horizontal = at.horizontal;
  r.gamma = at.gamma;
  if (alpha <= r.wall_limit && !past_limit) {
    r.state = 1;
    ++*within;
  } else {
    r.state = 2;
  }
  return true;
}

// Stores the landing between A and B into the record and counts it; false,
// with nothing stored, when no wall lands there or it lands off the trace:
// that is no design.
bool Land(ProfileDesign *d, ProfileShape *a, const ProfileShape *b, float c_a, float c_b, int *solved,
          int *within) {
  const float alpha = bisection_alfa(a, b, c_a, c_b);
  return alpha >= 0.0f && Store(d, alpha, *a, solved, within);
}

// A shape whose landing point no wall reaches has no length balance, so it
// takes no part in the sign test.
bool HasWall(const ProfileShape &s) { return s.alpha >= 0.0f; }

// The shape at the fraction u of the chord from a to b, with its wall angle
// and trace length, as the landing search's midpoints take it.
ProfileShape OnChord(const ProfileShape &a, float c_a, const ProfileShape &b, float c_b, double u, float beta,
                     float *c, WallFit fit) {
  ProfileShape m = a;
  m.horizontal = static_cast<float>(a.horizontal + u * (double(b.horizontal) - a.horizontal));
  m.depth = static_cast<float>(a.depth + u * (double(b.depth) - a.depth));
  *c = static_cast<float>(c_a + u * (double(c_b) - c_a));
  FitWall(&m, beta, fit);
  return m;
}

// The last shape with a wall on the chord from `with`, which has one, to
// `without`, which has none, found to the landing search's width in the
// horizontal; its trace length goes to *c_edge.
ProfileShape WallEdge(const ProfileShape &with, float c_with, const ProfileShape &without, float c_without,
                      float beta, WallFit fit, float *c_edge) {
  ProfileShape edge = with;
  *c_edge = c_with;
  const double width = std::fabs(double(without.horizontal) - with.horizontal);
  double lo = 0.0, hi = 1.0;
  for (int n = 0; (hi - lo) * width >= kSearchWidth && n < kSearchMidpoints; ++n) {
    const double mid = 0.5 * (lo + hi);
    float c = 0.0f;
    const ProfileShape m = OnChord(with, c_with, without, c_without, mid, beta, &c, fit);
    if (HasWall(m)) {
      lo = mid;
      edge = m;
      *c_edge = c;
    } else {
      hi = mid;
    }
  }
  return edge;
}

// A chord of a landing walk, searched on the balance of its geometric
// walls at fractions u of it.
struct ChordSearch {
  const ProfileShape *a;
  float c_a;
  const ProfileShape *b;
  float c_b;
  float beta;
  double scale;  // the chord's horizontal extent
};

// The balance at u, false where no root gives a wall.
bool ChordBalance(const ChordSearch &s, double u, double *value) {
  float c = 0.0f;
  const ProfileShape m = OnChord(*s.a, s.c_a, *s.b, s.c_b, u, s.beta, &c, kGeometricWall);
  if (!HasWall(m)) return false;
  *value = TraceBalance(m, c);
  return true;
}

// From u_with, which has a wall, towards u_without, which has none: the
// last fraction with a wall, to the search's width.
double WallEdgeAt(const ChordSearch &s, double u_with, double u_without) {
  double value = 0.0;
  for (int n = 0; std::fabs(u_without - u_with) * s.scale >= kSearchWidth && n < kSearchMidpoints; ++n) {
    const double mid = 0.5 * (u_with + u_without);
    (ChordBalance(s, mid, &value) ? u_with : u_without) = mid;
  }
  return u_with;
}

// Narrows [*ua, *ub], whose balances fa and fb bracket, to the search's
// width. Where a midpoint has no root, the gap's edges close in: the sign
// changes before the gap, after it, or across it, and then the gap's edges
// are the narrowed ends.
void NarrowBracket(const ChordSearch &s, double *ua, double *ub, double fa, double fb) {
  for (int n = 0; (*ub - *ua) * s.scale >= kSearchWidth && n < kSearchMidpoints; ++n) {
    const double m = 0.5 * (*ua + *ub);
    double fm = 0.0;
    if (ChordBalance(s, m, &fm)) {
      (fb * fm < 0.0 ? *ua : *ub) = m;
      (fb * fm < 0.0 ? fa : fb) = fm;
      continue;
    }
    const double ea = WallEdgeAt(s, *ua, m), eb = WallEdgeAt(s, *ub, m);
    double f_ea = 0.0, f_eb = 0.0;
    ChordBalance(s, ea, &f_ea);
    ChordBalance(s, eb, &f_eb);
    if (f_ea * fa < 0.0) {
      *ub = ea;
      fb = f_ea;
    } else if (f_eb * fb < 0.0) {
      *ua = eb;
      fa = f_eb;
    } else {
      *ua = ea;
      *ub = eb;
      return;
    }
  }
}

// A trace with a segment that a final straight can lie on.
bool HasTraceSegment(const ProfileDesign *d) { return d->trace && LandingEnd(d->trace); }

// The two-radius shape landing at a trace point as the end of the chord
// from the point before (the first point as its own start) with that
// chord's slope: every landing of the chord, found between its ends, lies
// on it, and the final straight runs on along it. A trace point's own
// slope is the next chord's, which on a curved binder would lay the final
// straight off the binder.
void LandAt(const ProfileDesign *d, const SectionPoint *p, const SectionPoint *chord, ProfileShape *s) {
  const float point[3] = {p->x, p->y, p->z};
  s->gamma = chord->slope;
  s->horizontal = dist_xy(d->part_point, point);
  s->depth = d->part_point[2] - p->z;
}

// The narrowed end itself where the landing test keeps its root, else the
// last wall it keeps on the way to it from the chord's end.
ProfileShape KeptWallToward(const ProfileShape &from, float c_from, const ProfileShape &end, float c_end,
                            float beta) {
  ProfileShape kept = from;
  FitWall(&kept, beta, kLandingWall);
  if (HasWall(end) || !HasWall(kept)) return end;
  float c = 0.0f;
  return WallEdge(kept, c_from, end, c_end, beta, kLandingWall, &c);
}

// A landing higher than the shape's block falls with a horizontal wall:
// only a wall rising past the horizontal, which no block is solved for,
// lands it there.
bool RisesPastHorizontal(const ProfileShape &s, float beta) {
  ProfileShape level = s;
  level.beta = beta;
  level.alpha = static_cast<float>(kShapeHalfPi);
  const double block = double(s.depth) - double(s.first_straight) * std::sin(double(beta));
  return block < LeastDepth(&level, kOneBlock);
}

// What a landing walk of one record came to.
enum WalkEnd { kWalkLanded, kWalkFailed, kWalkUnchanged };

// The landing between chord positions a and b, which bracket the balance of
// the walk's walls. Landing walls close it as the design's search does.
// Geometric ones first narrow it to the search's width on their own
// balance, which runs on where the landing test refuses a root; it lands
// where the walls at both narrowed ends land and still bracket, so that
// every landing is a root the test keeps.
bool LandBracket(ProfileDesign *d, ProfileShape *a, float c_a, const ProfileShape *b, float c_b, float beta,
                 WallFit fit, int *solved, int *within) {
  if (fit == kLandingWall) return Land(d, a, b, c_a, c_b, solved, within);
  const ChordSearch chord{a, c_a, b, c_b, beta, std::fabs(double(b->horizontal) - a->horizontal)};
  double ua = 0.0, ub = 1.0, fa = 0.0, fb = 0.0;
  if (!ChordBalance(chord, ua, &fa) || !ChordBalance(chord, ub, &fb) || fa * fb > 0.0) return false;
  NarrowBracket(chord, &ua, &ub, fa, fb);
  float c_lo = 0.0f, c_hi = 0.0f;
  ProfileShape lo = OnChord(*a, c_a, *b, c_b, ua, beta, &c_lo, kLandingWall);
  const ProfileShape hi = OnChord(*a, c_a, *b, c_b, ub, beta, &c_hi, kLandingWall);
  if (HasWall(lo) && HasWall(hi) && TraceBalance(lo, c_lo) * TraceBalance(hi, c_hi) < 0.0f)
    return Land(d, &lo, &hi, c_lo, c_hi, solved, within);
  if (fit != kSteepWall) return false;
  // The roots jump there, and no wall balances. Where the steeper of the
  // walls kept nearest the jump on either side is beyond the limit, so is
  // every design there: it lands, steeper than the limit, and the shelf
  // redesign walks the trace again with its wall at the limit. So it does
  // where an end of the chord lies higher than a horizontal wall reaches:
  // the walls pass the horizontal before they balance, beyond every limit
  // up to 90 degrees.
  const ProfileShape before = KeptWallToward(*a, c_a, lo, c_lo, beta);
  const ProfileShape after = KeptWallToward(*b, c_b, hi, c_hi, beta);
  const ProfileShape &steep = !HasWall(before) || (HasWall(after) && after.alpha > before.alpha) ? after : before;
  if (!HasWall(steep)) return false;
  const float limit = d->shape.wall_limit;
  const bool rising = RisesPastHorizontal(*a, beta) || RisesPastHorizontal(*b, beta);
  if (!(steep.alpha > limit) && !(rising && limit <= kShapeHalfPi)) return false;
  return Store(d, steep.alpha, steep, solved, within, true);
}

WalkEnd WalkTrace(ProfileDesign *d, WallFit fit, int *solved, int *within) {
  ProfileShape s = d->shape;
  s.type = 2;
  const float beta = d->edge_slope;
  bool first = true;
  WalkEnd end = kWalkUnchanged;
  // No landing lies beyond the last segment a final straight can lie on,
  // nor on a segment it cannot: a walk goes on over such a segment.
  const SectionPoint *last = LandingEnd(d->trace);
  for (SectionPoint *p = d->trace->next; p; p = p == last ? nullptr : p->next) {
    d->cursor = p;
    SectionPoint *prev = p->prev;
    LandAt(d, p, prev, &s);
    const double room = Room(s, beta, s.horizontal);
    if (room < 0.0) continue;
    if (prev->unlandable) {
      first = false;
      continue;
    }
    FitWall(&s, beta, fit);
    const bool s_balanced = HasWall(s);
    const float f_s = s_balanced ? TraceBalance(s, p->length) : 0.0f;
    // The chord's other end: the zero-room point on it at the first fit,
    // else the point before.
    ProfileShape t = s;
    float c_t = prev->length;
    if (first)
      t = ZeroRoomShape(*d, s, *p, room, &c_t);
    else
      LandAt(d, prev, prev, &t);
    FitWall(&t, beta, fit);
    const bool t_balanced = HasWall(t);
    const float f_t = t_balanced ? TraceBalance(t, c_t) : 0.0f;
    const bool bracket = s_balanced && t_balanced && f_t * f_s < 0.0f;
    if (bracket && LandBracket(d, &t, c_t, &s, p->length, beta, fit, solved, within)) return kWalkLanded;
    if (t_balanced != s_balanced) {
      // A wall lands at one end of the chord only: the search goes on to the
      // last point of the chord that has one, and lands between it and that
      // end when the balance changes sign there.
      float c_edge = 0.0f;
      const ProfileShape edge = t_balanced ? WallEdge(t, c_t, s, p->length, beta, fit, &c_edge)
                                           : WallEdge(s, p->length, t, c_t, beta, fit, &c_edge);
      const float f_edge = TraceBalance(edge, c_edge);
      ProfileShape a = t_balanced ? t : edge;
      const ProfileShape b = t_balanced ? edge : s;
      if (f_edge * (t_balanced ? f_t : f_s) < 0.0f &&
          LandBracket(d, &a, t_balanced ? c_t : c_edge, &b, t_balanced ? c_edge : p->length, beta, fit, solved,
                      within))
        return kWalkLanded;
    }
    // Only a trace that ends right after a first fit whose two shapes
    // balance alike leaves the record as it was.
    const bool no_landing = !first || bracket || !s_balanced || !t_balanced;
    first = false;
    if (p == last && no_landing) end = kWalkFailed;
  }
  return end;
}

// A record the walk of landing walls leaves without a landing is walked
// again on the roots they are taken from. Where the landing test refuses
// the roots of a stretch of the trace, the first walk has no balance there
// and reads a chord with such a stretch as one without a landing; the
// roots' balance runs on through it and changes sign across every landing
// on them, so the second walk brackets each such landing the first one
// skipped.
void LandOne(ProfileDesign *d, int *solved, int *failed, int *within) {
  if (!HasTraceSegment(d)) return;  // no segment to land on
  const WalkEnd end = WalkTrace(d, kLandingWall, solved, within);
  if (end == kWalkLanded || WalkTrace(d, kGeometricWall, solved, within) == kWalkLanded) return;
  if (end == kWalkFailed) {
    ++*failed;
    d->shape.state = 0;
  }
}

}  // namespace

bool LandingOutOfReach(const ProfileDesign *d) {
  if (!HasTraceSegment(d)) return true;
  ProfileShape s = d->shape;
  s.type = 2;
  bool room = false, any = false;
  double shallowest = 0.0;
  const SectionPoint *last = LandingEnd(d->trace);
  const auto deepen = [&](double depth) {
    shallowest = any ? std::min(shallowest, depth) : depth;
    any = true;
  };
  for (const SectionPoint *p = d->trace->next; p; p = p == last ? nullptr : p->next) {
    // The landings lie on the segments a final straight can lie on: the
    // depths at their ends, and at the start of one that follows a segment
    // it cannot.
    if (p->prev->unlandable) continue;
    LandAt(d, p, p->prev, &s);
    room = room || Room(s, d->edge_slope, s.horizontal) >= 0.0;
    deepen(s.depth);
    if (p->prev != d->trace && p->prev->prev->unlandable) deepen(d->part_point[2] - p->prev->z);
  }
  // A chain that falls by the depth is at least that long: deeper than the
  // most material the trace feeds, it balances nowhere, and a raise only
  // deepens it.
  const double most = 1.5 * (double(last->length) + d->shape.available + d->shape.drawbead);
  return !room || shallowest > most + kReachMargin;
}

namespace {

// The two-radius shape landing at p with p's slope as the landing slope,
// and its balance there: 0 with the balance, 1 when the shape has no room
// there, 2 when it has room but no wall.
int BalanceAt(const ProfileDesign *d, const SectionPoint &p, float *balance) {
  ProfileShape s = d->shape;
  s.type = 2;
  LandAt(d, &p, &p, &s);
  if (Room(s, d->edge_slope, s.horizontal) < 0.0) return 1;
  FitWall(&s, d->edge_slope);
  if (!HasWall(s)) return 2;
  *balance = TraceBalance(s, p.length);
  return 0;
}

// Points along each chord of a stretch at which its balance is read.
constexpr int kStretchSamples = 8;

// The point at the fraction f of the chord from p, with the chord's slope.
SectionPoint OnChordAt(const SectionPoint &p, double f) {
  SectionPoint q = p;
  const SectionPoint &n = *p.next;
  q.x = static_cast<float>(p.x + f * (double(n.x) - p.x));
  q.y = static_cast<float>(p.y + f * (double(n.y) - p.y));
  q.z = static_cast<float>(p.z + f * (double(n.z) - p.z));
  q.length = static_cast<float>(p.length + f * (double(n.length) - p.length));
  return q;
}

}  // namespace

int BalancesAroundNoStraight(const ProfileDesign *d, float *before, float *beyond) {
  // Each stretch no final straight lies on: its balance where it starts,
  // along its chords and where it ends, where the shape has a wall; a
  // change of sign there is a balance on the stretch. The rest of the trace
  // beyond the end of the landings (a face standing there, a fillet turning
  // down to it) is such a stretch too, with nothing beyond it.
  for (const SectionPoint *a = d->trace; a && a->next; a = a->next) {
    if (!a->unlandable) continue;
    int sign = 0, found = 0;
    bool changes = false;
    const auto read = [&](const SectionPoint &p, int end) {
      float f = 0.0f;
      if (BalanceAt(d, p, &f) != 0) return;
      if (end == 1) *before = f;
      if (end == 2) *beyond = f;
      found |= end;
      if (f == 0.0f) return;
      const int s = f > 0.0f ? 1 : -1;
      changes = changes || (sign != 0 && s != sign);
      sign = s;
    };
    // Where the landings before it end, on the chord that ends there.
    if (a->prev) {
      SectionPoint at = *a;
      at.slope = a->prev->slope;
      read(at, 1);
    }
    const SectionPoint *b = a;
    for (; b->next && b->unlandable; b = b->next)
      for (int k = 0; k < kStretchSamples; ++k) read(OnChordAt(*b, double(k) / kStretchSamples), 0);
    // Where the landings start again, or the trace's own end.
    read(*b, b->next ? 2 : 0);
    if (changes) return found | 4 | (b->next ? 0 : kBeyondLandings);
    a = b;
  }
  return 0;
}

bool BalancesOnlyBeyondLandings(const ProfileDesign *d) {
  float before = 0.0f, beyond = 0.0f;
  return (BalancesAroundNoStraight(d, &before, &beyond) & (kBeyondLandings | 1)) == (kBeyondLandings | 1) &&
         before > 0.0f;
}

bool BalancesOnlyWhereNoStraightLies(const ProfileDesign *d) {
  float before = 0.0f, beyond = 0.0f;
  return BalancesAroundNoStraight(d, &before, &beyond) != 0;
}

namespace {

// The balance t beyond the end of the trace's landings, on the binder
// carried on there (t = 0: the end itself), as BalanceAt gives it.
int BalanceBeyond(const ProfileDesign *d, const TraceBeyond &b, double t, float *balance) {
  return BalanceAt(d, PointBeyond(b, t), balance);
}

// True where the shape t beyond the trace balances or is shorter.
bool BalancedBeyond(const ProfileDesign *d, const TraceBeyond &b, double t) {
  float f = 0.0f;
  return BalanceBeyond(d, b, t, &f) == 0 && f <= 0.0f;
}

// Between lo and hi on the continuation, the shape standing at one of them
// (at lo where `stands_at_lo`) and not at the other: the t nearest the
// other where it stands, to the search's width.
double ShapeEdgeBeyond(const ProfileDesign *d, const TraceBeyond &b, double lo, double hi, bool stands_at_lo) {
  float f = 0.0f;
  while (hi - lo > kSearchWidth) {
    const double mid = 0.5 * (lo + hi);
    ((BalanceBeyond(d, b, mid, &f) == 0) == stands_at_lo ? lo : hi) = mid;
  }
  return stands_at_lo ? lo : hi;
}

}  // namespace

int EndOfTraceBalance(const ProfileDesign *d, float *balance) {
  if (!HasTraceSegment(d)) return 1;
  // At the end of the landings, on the segment that ends there.
  const SectionPoint *end = LandingEnd(d->trace);
  SectionPoint p = *end;
  p.slope = end->prev->slope;
  return BalanceAt(d, p, balance);
}

int StartOfTraceBalance(const ProfileDesign *d, float *balance) {
  if (!HasTraceSegment(d)) return 1;
  ProfileShape s = d->shape;
  s.type = 2;
  const SectionPoint *last = LandingEnd(d->trace);
  bool first = true;
  for (const SectionPoint *p = d->trace->next; p; p = p == last ? nullptr : p->next) {
    LandAt(d, p, p->prev, &s);
    const double room = Room(s, d->edge_slope, s.horizontal);
    if (room < 0.0) continue;
    if (p->prev->unlandable) {
      first = false;
      continue;
    }
    // Where the walk's first fit starts: the point behind where the room is
    // 0; after a segment it goes on over, the segment's start.
    float c = p->prev->length;
    ProfileShape t = s;
    if (first)
      t = ZeroRoomShape(*d, s, *p, room, &c);
    else
      LandAt(d, p->prev, p->prev, &t);
    FitWall(&t, d->edge_slope);
    if (!HasWall(t)) return 2;
    *balance = TraceBalance(t, c);
    return 0;
  }
  return 1;
}

namespace {

// From t0 on the continuation, where the shape stands longer than its
// material: the least t beyond t0 at which it balances. The material grows
// by 1.5 for each length the chain grows by at most one, so the balance
// falls on: double until it changes sign, then halve. Where the shape ends
// on the way, its last stand decides.
int BalanceReachFrom(const ProfileDesign *d, const TraceBeyond &b, double t0, double *reach) {
  float f = 0.0f;
  double lo = 0.0, hi = kSearchWidth;
  while (!BalancedBeyond(d, b, t0 + hi)) {
    if (BalanceBeyond(d, b, t0 + hi, &f) != 0) {
      hi = ShapeEdgeBeyond(d, b, t0 + lo, t0 + hi, true) - t0;
      if (!BalancedBeyond(d, b, t0 + hi)) return 2;
      break;
    }
    lo = hi;
    hi *= 2.0;
    if (hi > 1e6) return 3;
  }
  while (hi - lo > kSearchWidth) {
    const double mid = 0.5 * (lo + hi);
    (BalancedBeyond(d, b, t0 + mid) ? hi : lo) = mid;
  }
  *reach = t0 + hi;
  return 0;
}

// Where the shape has no room or no wall at the end of the landings: the
// least t on the continuation at which it stands, to the search's width;
// false where it stands nowhere within 1e6.
bool FirstStandBeyond(const ProfileDesign *d, const TraceBeyond &b, double *t) {
  float f = 0.0f;
  double lo = 0.0, hi = kSearchWidth;
  while (BalanceBeyond(d, b, hi, &f) != 0) {
    lo = hi;
    hi *= 2.0;
    if (hi > 1e6) return false;
  }
  *t = ShapeEdgeBeyond(d, b, lo, hi, false);
  return true;
}

}  // namespace

int ReachBeyondTrace(const ProfileDesign *d, double *reach) {
  float f = 0.0f;
  const int end = EndOfTraceBalance(d, &f);
  if (end == 0 && !(f > 0.0f)) return 1;
  // A last segment of no length has nothing to go on along.
  TraceBeyond b;
  if (!TraceBeyondEnd(d->trace, &b)) return end == 0 ? 2 : 1;
  // Where the shape does not stand at the end, the search starts where it
  // first does, longer than its material there; shorter there, it is
  // shorter on all the binder beyond.
  double t0 = 0.0;
  if (end != 0 && (!FirstStandBeyond(d, b, &t0) || BalanceBeyond(d, b, t0, &f) != 0 || !(f > 0.0f))) return 1;
  return BalanceReachFrom(d, b, t0, reach);
}

bool CountedAsFailed(const ProfileDesign *d) {
  if (d->shape.state != 0 || !HasTraceSegment(d)) return false;
  ProfileDesign copy = *d;
  int none = 0;
  return WalkTrace(&copy, kLandingWall, &none, &none) == kWalkFailed;
}

bool LandsWithinLimit(const ProfileDesign *d) {
  ProfileDesign copy = *d;
  int solved = 0, failed = 0, within = 0;
  LandOne(&copy, &solved, &failed, &within);
  return within > 0;
}

// The landing reads the records alone; the profiles stay as they are.
void Calculate_2_radii(ProfileDesign *first_design, Profile * /*first_profile*/, int *solved, int *failed,
                       int *within) {
  for (ProfileDesign *d = first_design; d; d = d->next) LandOne(d, solved, failed, within);
}

void LandSteepWhereRootsJump(ProfileDesign *first_design, int *solved, int *failed, int *within) {
  for (ProfileDesign *d = first_design; d; d = d->next) {
    if (d->shape.state != 0 || !HasTraceSegment(d)) continue;
    // Whether the pass counted the record as failed: its walk again, which
    // lands nothing as it did not then.
    int none = 0;
    const bool counted = WalkTrace(d, kLandingWall, &none, &none) == kWalkFailed;
    if (WalkTrace(d, kSteepWall, solved, within) == kWalkLanded && counted) --*failed;
  }
}
