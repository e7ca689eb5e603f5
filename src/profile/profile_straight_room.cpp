// Where on a binder trace a final straight can lie: a landing on a chord
// lays its final straight along the chord's line, and the binder beyond the
// chord must stay within a final straight's standoff of that line as far as
// the straight reaches over it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "profile_design.h"
#include "qalloc.h"
#include "trace_beyond.h"
#include "trace_tolerances.h"

namespace {

// Points closer than this along the section are one in top view.
constexpr double kSamePlace = 1e-6;

// The standoff the design keeps to: the file's, less what a plane
// quadrilateral's surface may lie off its trace, so that the file's test
// of the straight against the binder's surface finds it within its own.
constexpr double kDesignStandoff = kStraightOffBinder - kWarpedGap;

// A trace point in the section: along the in-plane axis and up.
struct Place {
  double u, z;
};

// The line of the chord from a to b, as the final straight runs along it.
struct ChordLine {
  Place a;
  double slope;  // dz/du
  double At(double u) const { return a.z + (u - a.u) * slope; }
};

// How far from the start of a segment from p to q (p.u < q.u) the binder
// first stands more than the standoff off the line, from u0 on; false
// where it stays within it.
bool FirstBeyondStandoff(const ChordLine &line, const Place &p, const Place &q, double u0, double *u) {
  const double k = (q.z - p.z) / (q.u - p.u);
  // The gap line - binder, linear in u over the segment.
  const auto gap = [&](double v) { return line.At(v) - (p.z + (v - p.u) * k); };
  const double g0 = gap(u0), g1 = gap(q.u);
  if (std::fabs(g0) > kDesignStandoff) {
    *u = u0;
    return true;
  }
  if (std::fabs(g1) <= kDesignStandoff) return false;
  const double bound = g1 > 0.0 ? kDesignStandoff : -kDesignStandoff;
  *u = u0 + (q.u - u0) * (bound - g0) / (g1 - g0);
  return true;
}

// A face standing vertical where the trace ends in top view: where it
// stands and its top. A straight beyond it that falls below its top stands
// off the face beside it as far as it lies beyond it.
struct EndFace {
  bool found = false;
  double u = 0.0, top = 0.0;
};

// How far beyond the face the straight along the line lies off it: from
// where it lies the standoff beyond the face and below its top.
double BesideFace(const ChordLine &line, const EndFace &face) {
  if (!face.found) return std::numeric_limits<double>::infinity();
  double u = face.u + kDesignStandoff;
  // Below the top by the standoff from u1 on, where the line falls.
  if (line.slope < 0.0) u = std::max(u, line.a.u + (face.top - kDesignStandoff - line.a.z) / line.slope);
  return line.At(u) < face.top - kDesignStandoff + kSamePlace ? u : std::numeric_limits<double>::infinity();
}

// The farthest place along the section, from the end of chord i on, up to
// which the binder stays within the standoff of the chord's line: the binder
// under each place is the part of the trace that first reaches it going
// outward, the binder carried on past the trace's end included. Beyond
// that the straight overhangs the binder's edge, which it may, except where
// it falls beside a face standing vertical there (the foot of a fillet):
// infinite where it stays within it.
double ReachWithinStandoff(const std::vector<Place> &at, std::size_t i) {
  const ChordLine line{at[i], (at[i + 1].z - at[i].z) / (at[i + 1].u - at[i].u)};
  double front = at[i + 1].u;
  EndFace face;
  for (std::size_t j = i + 1; j + 1 < at.size(); ++j) {
    const Place &p = at[j], &q = at[j + 1];
    const double run = q.u - p.u, chord = std::hypot(run, q.z - p.z);
    if (std::fabs(run) <= std::max(kSamePlace, kVerticalRun * chord) && p.u >= front - kSamePlace) {
      face.top = face.found ? std::max({face.top, p.z, q.z}) : std::max(p.z, q.z);
      face.u = front;
      face.found = true;
      continue;
    }
    // A segment going back under what the trace has already reached is not
    // what lies under a place beyond the front.
    if (!(q.u > front + kSamePlace) || !(run > kSamePlace)) continue;
    double u = 0.0;
    if (FirstBeyondStandoff(line, p, q, std::max(front, p.u), &u)) return u;
    front = q.u;
    face.found = false;
  }
  return BesideFace(line, face);
}

// A point on the segment from p to its next point at the fraction f, on the
// segment's own line: a landing stops there.
SectionPoint *SplitSegment(SectionPoint *p, double f) {
  SectionPoint *q = QenMake<SectionPoint>();
  if (!q) throw std::bad_alloc();  // a trace short of its limits would land off the binder
  const SectionPoint *n = p->next;
  q->x = static_cast<float>(p->x + f * (double(n->x) - p->x));
  q->y = static_cast<float>(p->y + f * (double(n->y) - p->y));
  q->z = static_cast<float>(p->z + f * (double(n->z) - p->z));
  q->length = static_cast<float>(p->length + f * (double(n->length) - p->length));
  q->slope = p->slope;
  q->unlandable = true;
  q->prev = p;
  q->next = p->next;
  p->next->prev = q;
  p->next = q;
  return q;
}

// A trace whose last segment falls steeper than this, and steeper by more
// than the turn than the trace fell a quarter of a final straight before
// its end in top view, ends where the binder turns down into a face its
// section no longer follows (a fillet's foot); a plane flange ends at its
// free edge.
constexpr double kFaceSlope = 0.5 * kShapeHalfPi;
constexpr double kFaceTurn = 0.05;

// The fall of the segment from p to q, in radians: positive downwards.
double FallOf(const Place &p, const Place &q) { return std::atan2(p.z - q.z, q.u - p.u); }

bool TurnsDownIntoFace(const std::vector<Place> &at, double straight) {
  const std::size_t n = at.size();
  if (n < 3) return false;
  const double last = FallOf(at[n - 2], at[n - 1]);
  if (!(last >= kFaceSlope)) return false;
  const double before = at[n - 1].u - 0.25 * straight;
  std::size_t k = n - 2;
  while (k > 0 && at[k].u > before) --k;
  return last - FallOf(at[k], at[k + 1]) > kFaceTurn;
}

// Steps a bent binder beyond the trace's end is read in, over a final
// straight's length in top view.
constexpr int kBeyondSteps = 32;

Place PlaceOf(const SectionPoint &p, const float origin[3], const float axis[3]) {
  return {(double(p.x) - origin[0]) * axis[0] + (double(p.y) - origin[1]) * axis[1], double(p.z)};
}

// The binder carried on beyond the trace's last point, as far as a final
// straight reaches in top view: straight on along the last segment, or on
// along its bend (a crown, a fillet turning down) up to where it stands
// steepest, and from there a face straight down, as a fillet's edge does.
void AppendBinderBeyond(const SectionPoint *last, const float origin[3], const float axis[3], double straight,
                        std::vector<Place> *at) {
  TraceBeyond b;
  if (!TraceBeyondPoint(last, &b)) return;
  const double end = at->back().u;
  if (TurnsDownIntoFace(*at, straight)) {
    at->push_back({end, at->back().z - straight});
    return;
  }
  if (b.bend == 0.0) {
    at->push_back(PlaceOf(PointBeyond(b, LengthBeyond(b, straight)), origin, axis));
    return;
  }
  const double step = straight / kBeyondSteps;
  for (double t = step; t < 4.0 * straight + 0.5 * step; t += step) {
    const SectionPoint p = PointBeyond(b, t);
    at->push_back(PlaceOf(p, origin, axis));
    if (at->back().u - end >= straight) return;
    if (b.bend > 0.0 && double(p.slope) >= b.steepest - 1e-6) {
      at->push_back({at->back().u, at->back().z - straight});
      return;
    }
  }
}

}  // namespace

void KeepLandingsWhereStraightsLie(SectionPoint *first, const float origin[3], const float axis[3],
                                   float final_straight) {
  std::vector<SectionPoint *> pts;
  for (SectionPoint *p = first; p; p = p->next) pts.push_back(p);
  if (pts.size() < 2) return;
  std::vector<Place> at(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) at[i] = PlaceOf(*pts[i], origin, axis);
  AppendBinderBeyond(pts.back(), origin, axis, final_straight, &at);
  // Every limit is read off the trace as it was found, before any split.
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    SectionPoint *p = pts[i];
    const double run = at[i + 1].u - at[i].u;
    if (p->unlandable || !(run > kSamePlace)) continue;
    const double chord = std::hypot(run, at[i + 1].z - at[i].z);
    // The latest landing whose straight, L cos(slope) long in top view,
    // still ends within the reach.
    const double latest = ReachWithinStandoff(at, i) - double(final_straight) * run / chord;
    if (latest >= at[i + 1].u) continue;
    if (latest <= at[i].u + kSamePlace) {
      p->unlandable = true;
      // As where the trace ends: the point takes the slope of the segment
      // before it, where landings end there.
      if (p->prev && !p->prev->unlandable) p->slope = p->prev->slope;
      continue;
    }
    SplitSegment(p, (latest - at[i].u) / run);
  }
}
