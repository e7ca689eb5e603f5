// The binder carried on beyond where a trace's landings end.
#include "trace_beyond.h"

#include <algorithm>
#include <cmath>

namespace {

// Segments shorter than this give no slope to read a bend from.
constexpr double kShortestSegment = 1e-4;
// A change of slope below this over the last segments is the rounding of a
// level or tilted binder's points: no bend.
constexpr double kLeastTurn = 1e-5;
// The last segments' bends must agree this well to be read as one.
constexpr double kBendRatio = 3.0;

struct Segment {
  double slope, middle;  // its slope and the trace length at its middle
};

bool ReadSegment(const SectionPoint &a, const SectionPoint &b, Segment *s) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
  const double run = std::hypot(dx, dy);
  if (!(std::hypot(run, dz) >= kShortestSegment)) return false;
  s->slope = std::atan2(-dz, run);
  s->middle = 0.5 * (double(a.length) + b.length);
  return true;
}

// How the slope changes per length over the last three segments before the
// end that a final straight can lie on: where the two changes between them
// agree in sign and nearly in size, the binder bends there as a crown or a
// trough does; a kink (a skirt, a bead's flank) or a level is no bend.
double BendAtEnd(const SectionPoint *end) {
  Segment s[3];
  int n = 0;
  for (const SectionPoint *p = end; p->prev && n < 3 && !p->prev->unlandable; p = p->prev)
    if (ReadSegment(*p->prev, *p, &s[2 - n])) ++n;
  if (n < 3) return 0.0;
  const double turn = s[2].slope - s[0].slope;
  if (!(std::fabs(turn) >= kLeastTurn)) return 0.0;
  const double k1 = (s[1].slope - s[0].slope) / (s[1].middle - s[0].middle);
  const double k2 = (s[2].slope - s[1].slope) / (s[2].middle - s[1].middle);
  if (!(k1 * k2 > 0.0) || !(k2 / k1 <= kBendRatio) || !(k1 / k2 <= kBendRatio)) return 0.0;
  return turn / (s[2].middle - s[0].middle);
}

// The continuation's slope at the end point: the last segment's slope is
// that at its middle.
double SlopeAtEnd(const TraceBeyond &b) {
  const SectionPoint &prev = *b.end.prev;
  return b.slope + b.bend * 0.5 * (double(b.end.length) - prev.length);
}

// The top-view and vertical advance t along the bent continuation, and its
// slope there: the slope moves by the bend up to the steepest, then stays.
void Advance(const TraceBeyond &b, double t, double *h, double *dz, double *slope) {
  const double g0 = std::max(-b.steepest, std::min(b.steepest, SlopeAtEnd(b)));
  const double cap = b.bend > 0.0 ? b.steepest : -b.steepest;
  const double t_cap = std::max(0.0, (cap - g0) / b.bend);
  const double ta = std::min(t, t_cap), g = g0 + b.bend * ta;
  *h = (std::sin(g) - std::sin(g0)) / b.bend;
  *dz = (std::cos(g) - std::cos(g0)) / b.bend;
  const double rest = t - ta;
  *h += rest * std::cos(g);
  *dz -= rest * std::sin(g);
  *slope = g;
}

}  // namespace

bool TraceBeyondEnd(const SectionPoint *first, TraceBeyond *out) {
  const SectionPoint *end = first ? LandingEnd(first) : nullptr;
  return end && TraceBeyondPoint(end, out);
}

bool TraceBeyondPoint(const SectionPoint *end, TraceBeyond *out) {
  if (!end->prev) return false;
  const SectionPoint &prev = *end->prev;
  const double dx = double(end->x) - prev.x, dy = double(end->y) - prev.y, dz = double(end->z) - prev.z;
  const double chord = std::sqrt(dx * dx + dy * dy + dz * dz), run = std::hypot(dx, dy);
  if (!(chord > 0.0) || !(run > 0.0)) return false;
  out->end = *end;
  out->end.next = nullptr;
  out->dx = dx;
  out->dy = dy;
  out->dz = dz;
  out->chord = chord;
  out->run = run;
  out->slope = std::atan2(-dz, run);
  out->bend = BendAtEnd(end);
  out->steepest = kShapeSteepestWall;
  return true;
}

SectionPoint PointBeyond(const TraceBeyond &b, double t) {
  SectionPoint p = b.end;
  p.slope = b.end.prev->slope;  // at the end, on the last segment
  if (t == 0.0) return p;
  p.length = float(b.end.length + t);
  if (b.bend == 0.0) {
    p.x = float(b.end.x + t * b.dx / b.chord);
    p.y = float(b.end.y + t * b.dy / b.chord);
    p.z = float(b.end.z + t * b.dz / b.chord);
    return p;
  }
  double h = 0.0, dz = 0.0, slope = 0.0;
  Advance(b, t, &h, &dz, &slope);
  p.x = float(b.end.x + h * b.dx / b.run);
  p.y = float(b.end.y + h * b.dy / b.run);
  p.z = float(b.end.z + dz);
  p.slope = float(slope);
  return p;
}

double TopViewBeyond(const TraceBeyond &b, double t) {
  if (b.bend == 0.0) return t * b.run / b.chord;
  double h = 0.0, dz = 0.0, slope = 0.0;
  Advance(b, t, &h, &dz, &slope);
  return h;
}

double LengthBeyond(const TraceBeyond &b, double reach) {
  if (b.bend == 0.0) return reach * b.chord / b.run;
  // The top view advances with every length, at least as the steepest
  // slope lets it.
  double lo = 0.0, hi = reach;
  while (TopViewBeyond(b, hi) < reach) hi *= 2.0;
  for (int n = 0; n < 100 && hi - lo > 1e-9 * (1.0 + hi); ++n) {
    const double mid = 0.5 * (lo + hi);
    (TopViewBeyond(b, mid) < reach ? lo : hi) = mid;
  }
  return hi;
}
