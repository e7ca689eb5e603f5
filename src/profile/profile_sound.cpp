// The last look at the profiles before they are written: a profile without
// segments, whose frame is not unit or whose points are not finite (or so
// large that the writers' arithmetic overflows) would make files that no
// reader can use, and one with an arc whose ends are off its circle, or that
// leaves or turns off the way the chain runs, is a chain that does not hold
// together; either goes like one never designed.
#include <cmath>

#include "geometry3d.h"
#include "profile.h"
#include "profile_design.h"
#include "profile_stage.h"
#include "shape_arc.h"

namespace {

// The frame as written is read back at six decimals; this is far above
// their rounding and far below any real fault.
constexpr double kUnitTolerance = 1e-5;

// Beyond this the squares that the line file's arc sampling takes overflow
// single precision: such a point is as unusable as an infinite one.
constexpr float kLargestCoordinate = 1e18f;

bool InRange(float x) { return std::fabs(x) <= kLargestCoordinate; }  // false for NaN

bool InRange(const float v[3]) { return InRange(v[0]) && InRange(v[1]) && InRange(v[2]); }

bool InRangePoint(const GeometryPoint *p) {
  if (!p) return false;
  const float v[3] = {p->x, p->y, p->z};
  return InRange(v);
}

bool Unit(const float v[3]) {
  if (!InRange(v)) return false;
  const double length = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
  return std::fabs(length - 1.0) <= kUnitTolerance;
}

// Far above the single-precision rounding of a designed arc's ends, far
// below the misses of a shape whose blocks did not fit.
constexpr double kOffCircle = 1e-4;

bool OnCircle(const GeometryPoint *p, const GeometryPoint *centre, float radius) {
  const double d[3] = {double(p->x) - centre->x, double(p->y) - centre->y, double(p->z) - centre->z};
  const double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return std::fabs(distance - radius) <= kOffCircle * (1.0 + radius);
}

bool SoundSegment(const Line_Arc *s) {
  if (!InRangePoint(s->start) || !InRangePoint(s->end) || !InRange(s->radius)) return false;
  if (!s->centre) return true;
  return InRangePoint(s->centre) && OnCircle(s->start, s->centre, s->radius) && OnCircle(s->end, s->centre, s->radius);
}

struct InSection {
  double u, v;
};

// A point of the chain in the profile's section: along the in-plane axis
// and the vertical from the chain's first point.
InSection ToSection(const Profile *p, const GeometryPoint *g) {
  const GeometryPoint *o = p->first_seg->start;
  const double d[3] = {double(g->x) - o->x, double(g->y) - o->y, double(g->z) - o->z};
  return {d[0] * p->axis[0] + d[1] * p->axis[1] + d[2] * p->axis[2],
          d[0] * p->vertical[0] + d[1] * p->vertical[1] + d[2] * p->vertical[2]};
}

// The direction an arc arrives with at its end when it turns the given way.
bool EndDirection(InSection end, InSection centre, int turn, SectionDir *to) {
  const double eu = end.u - centre.u, ev = end.v - centre.v, r = std::hypot(eu, ev);
  if (!(r > 0.0)) return false;
  *to = turn == kTurnUp ? SectionDir{-ev / r, eu / r} : SectionDir{ev / r, -eu / r};
  return true;
}

// The chain runs on from the edge slope without a break: each straight along
// the direction the chain arrives with, each arc turning off it about the
// centre its turn puts beside it, less than half a turn.
bool ChainRunsOn(const Profile *p) {
  SectionDir along = AlongSlope(ComputeNormalAtPart(p->direction));
  for (const Line_Arc *s = p->first_seg; s; s = s->next) {
    const InSection a = ToSection(p, s->start), b = ToSection(p, s->end);
    const double du = b.u - a.u, dv = b.v - a.v;
    const double ahead = along.u * du + along.v * dv;
    if (!s->centre) {
      const double off = along.u * dv - along.v * du;
      const double tolerance = kOffCircle * (1.0 + std::hypot(du, dv));
      if (std::fabs(off) > tolerance || ahead < -tolerance) return false;
      continue;
    }
    const InSection c = ToSection(p, s->centre);
    const double tolerance = kOffCircle * (1.0 + s->radius);
    const int turn = along.u * (c.v - a.v) - along.v * (c.u - a.u) >= 0.0 ? kTurnUp : kTurnDown;
    SectionDir to;
    if (!EndDirection(b, c, turn, &to)) return false;
    const SectionArc arc = ArcBetween(s->radius, along, to, turn);
    if (std::hypot(a.u + arc.cu - c.u, a.v + arc.cv - c.v) > tolerance || ahead < -tolerance) return false;
    along = to;
  }
  return true;
}

}  // namespace

bool SoundProfile(const Profile *p) {
  if (!InRangePoint(p->start) || !InRangePoint(p->end) || !InRange(p->direction)) return false;
  // The section direction may be (0, 0, 0): a node whose section has no slope.
  if (!Unit(p->axis) || !Unit(p->vertical) || !Unit(p->normal)) return false;
  if (!InRange(p->size) || !p->first_seg) return false;
  for (const Line_Arc *s = p->first_seg; s; s = s->next)
    if (!SoundSegment(s)) return false;
  return ChainRunsOn(p);
}

int DropMalformedDesigns(GroupOfProfiles *group) {
  int dropped = 0;
  for (Profile *p = group ? group->first : nullptr; p; p = p->next) {
    if (p->status < 2 || SoundProfile(p)) continue;
    UndoDesign(p, kCauseUnsound);
    ++dropped;
  }
  return dropped;
}

int DropMalformedProfiles(GroupOfProfiles *first_group) {
  int dropped = 0;
  for (GroupOfProfiles *g = first_group; g; g = g->next) {
    for (Profile *p = g->first; p;) {
      Profile *next = p->next;
      if (!SoundProfile(p)) {
        DeleteProfileInList(p, &g->first, &g->last);
        ++dropped;
      }
      p = next;
    }
  }
  return dropped;
}

int CountProfiles(const GroupOfProfiles *first_group) {
  int n = 0;
  for (const GroupOfProfiles *g = first_group; g; g = g->next)
    for (const Profile *p = g->first; p; p = p->next) ++n;
  return n;
}
