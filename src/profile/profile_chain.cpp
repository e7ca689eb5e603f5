// The tests of a profile's chain shared by pfgen and the output checker.
#include "profile_chain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "binder_surface.h"
#include "chain_vectors.h"
#include "geometry3d.h"
#include "profile.h"
#include "trace_tolerances.h"

namespace {

// How far joined segment ends, and start and end and the chain, may lie
// apart: well above the file's six decimals.
constexpr double kContinuity = 1e-4;
constexpr double kUnit = 1e-5;
// How far a landing or end may lie from where it belongs: well above the
// file's six decimals.
constexpr double kHeight = 1e-3;
// An arc's end may lie 1e-4 (1 + radius) off its circle, as pfgen keeps it,
// plus what the six decimals of end, centre and radius move that by.
constexpr double kOffCircle = 1e-4;
constexpr double kSixDecimals = 1e-5;
// A straight shorter than this has no direction that its rounded ends give,
// nor has an arc whose ends lie closer (an arc of no angle).
constexpr double kShortest = 1e-3;
// How far the tangent may turn at a joint, beyond what the rounding of the
// segments' ends turns it: a designed chain turns nowhere but in its arcs.
constexpr double kTurn = 0.01;

ChainV3 Scaled(const ChainV3 &a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
double Dist(const float *a, const float *b) { return ChainNorm(ChainMinus(a, b)); }
double Length(const float *v) {
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  return Dist(v, zero);
}

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}

// The unit tangents of a segment at its two ends, and how far the rounding
// of its points may turn them.
struct Heading {
  bool known;
  ChainV3 in, out;
  double slack;
};

Heading SegmentHeading(const ChainSegment &s) {
  Heading h{false, {}, {}, 0.0};
  if (!s.arc) {
    const ChainV3 d = ChainMinus(s.b, s.a);
    const double length = ChainNorm(d);
    if (!(length >= kShortest)) return h;
    h.in = h.out = Scaled(d, 1.0 / length);
    h.slack = 2.0 * kSixDecimals / length;
    h.known = true;
    return h;
  }
  // An arc runs the shorter way round its centre from its start to its end.
  if (!(Dist(s.a, s.b) >= kShortest)) return h;
  const ChainV3 u = ChainMinus(s.a, s.centre), w = ChainMinus(s.b, s.centre);
  const ChainV3 n = ChainCross(u, w);
  const double nn = ChainNorm(n), uu = ChainNorm(u), ww = ChainNorm(w);
  if (!(nn > 1e-9 * uu * ww) || !(s.radius > 0.0f)) return h;
  const ChainV3 axis = Scaled(n, 1.0 / nn);
  h.in = Scaled(ChainCross(axis, u), 1.0 / uu);
  h.out = Scaled(ChainCross(axis, w), 1.0 / ww);
  h.slack = (kOffCircle * (1.0 + s.radius) + kSixDecimals) / s.radius;
  h.known = true;
  return h;
}

double Degrees(double radians) { return radians * 57.29577951308232; }

// The end of the final straight on the line through the landing at the
// slope of the binder's section there: on a curved binder the end stands
// off the surface.
void CheckEndOnLandingSlope(const BinderSurface *surface, const ProfileChain &p, std::vector<std::string> *faults) {
  const ChainSegment &last = p.segs.back();
  const double dx = double(last.b[0]) - last.a[0], dy = double(last.b[1]) - last.a[1];
  const double run = std::hypot(dx, dy), rise = double(last.b[2]) - last.a[2];
  if (!(run > kHeight)) {
    if (std::fabs(rise) > kHeight) faults->push_back("final straight stands vertical");
    return;
  }
  double lo = 0.0, hi = 0.0;
  // No slope to measure: nothing to hold the end to.
  if (BinderSlopesAlong(surface, last.a[0], last.a[1], dx / run, dy / run, &lo, &hi) != 0) return;
  if (rise < lo * run - kHeight || rise > hi * run + kHeight)
    faults->push_back("end at z " + Num(last.b[2]) + ", off the line through the landing at the binder's slope there (" +
                      Num(lo) + " to " + Num(hi) + ")");
}

// A value as the profile file carries it: six decimals, read back as the
// checker reads them, so that pfgen judges the chain the file will hold.
float AsWritten(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return std::strtof(text, nullptr);
}

void PutWritten(const GeometryPoint *p, float to[3]) {
  to[0] = AsWritten(p->x);
  to[1] = AsWritten(p->y);
  to[2] = AsWritten(p->z);
}

// Samples along a final straight for its distance off the binder: every
// 0.01 in along a 1 in straight.
constexpr int kStraightSamples = 100;

std::string StraightOffText(const StraightOffBinder &off) {
  const bool into = off.into > off.above;
  return "final straight stands " + Num(into ? off.into : off.above) + (into ? " into" : " above") +
         " the binder " + Num(into ? off.into_at : off.above_at) + " along it";
}

}  // namespace

StraightOffBinder FinalStraightOffBinder(const BinderSurface *binder, double offset, const ChainSegment &s) {
  StraightOffBinder off{};
  const double length = Dist(s.a, s.b);
  for (int k = 0; k <= kStraightSamples; ++k) {
    const double t = double(k) / kStraightSamples;
    double p[3], z = 0.0;
    for (int i = 0; i < 3; ++i) p[i] = s.a[i] + t * (double(s.b[i]) - s.a[i]);
    if (BinderHeightUnder(binder, p[0], p[1], &z) != 0) continue;  // beyond the binder's outline
    const double d = p[2] - offset - z;
    if (d > off.above) off.above = d, off.above_at = t * length;
    if (-d > off.into) off.into = -d, off.into_at = t * length;
  }
  return off;
}

bool ChainOfProfile(const Profile *profile, ProfileChain *chain) {
  if (!profile || !profile->start || !profile->end || !profile->first_seg) return false;
  PutWritten(profile->start, chain->start);
  PutWritten(profile->end, chain->end);
  for (int i = 0; i < 3; ++i) {
    chain->dir[i] = AsWritten(profile->direction[i]);
    chain->axis[i] = AsWritten(profile->axis[i]);
    chain->vertical[i] = AsWritten(profile->vertical[i]);
    chain->normal[i] = AsWritten(profile->normal[i]);
  }
  chain->label = profile->start_label;
  chain->arcs = profile->arc_count;
  chain->segs.clear();
  for (const Line_Arc *s = profile->first_seg; s; s = s->next) {
    if (!s->start || !s->end) return false;
    ChainSegment c{};
    PutWritten(s->start, c.a);
    PutWritten(s->end, c.b);
    if (s->centre) {
      c.arc = true;
      c.radius = AsWritten(s->radius);
      PutWritten(s->centre, c.centre);
    }
    chain->segs.push_back(c);
  }
  return true;
}

void CheckChainStructure(const ProfileChain &p, std::vector<std::string> *faults) {
  auto bad = [&](const std::string &what) { faults->push_back(what); };
  for (const float *v : {p.axis, p.vertical, p.normal})
    if (!(std::fabs(Length(v) - 1.0) <= kUnit)) bad("an axis is not of unit length");
  if (p.vertical[0] != 0.0f || p.vertical[1] != 0.0f || p.vertical[2] != 1.0f) bad("vertical axis is not (0, 0, 1)");
  if (p.segs.empty()) {
    bad("no segments");
    return;
  }
  if (p.segs.front().arc || p.segs.back().arc) bad("does not start and end with a straight segment");
  int arcs = 0;
  for (std::size_t i = 0; i < p.segs.size(); ++i) {
    const ChainSegment &s = p.segs[i];
    if (s.arc) {
      ++arcs;
      if (i > 0 && p.segs[i - 1].arc) bad("two arcs touch");
      if (!(s.radius > 0.0f)) bad("arc without a positive radius");
    }
    if (i + 1 < p.segs.size() && !(Dist(s.b, p.segs[i + 1].a) <= kContinuity)) bad("segments do not join");
  }
  if (arcs != p.arcs) bad("arc count " + std::to_string(p.arcs) + " but " + std::to_string(arcs) + " arcs");
  if (!(Dist(p.start, p.segs.front().a) <= kContinuity)) bad("start point is not the first segment's start");
  if (!(Dist(p.end, p.segs.back().b) <= kContinuity)) bad("end point is not the last segment's end");
}

void CheckChainDirection(const ProfileChain &p, std::vector<std::string> *faults) {
  const ChainV3 axis = {p.axis[0], p.axis[1], p.axis[2]};
  Heading before{false, {}, {}, 0.0};
  std::size_t before_at = 0;
  for (std::size_t i = 0; i < p.segs.size(); ++i) {
    const Heading h = SegmentHeading(p.segs[i]);
    if (!h.known) continue;
    const double back = -std::min(ChainDot(h.in, axis), ChainDot(h.out, axis));
    if (back > std::sin(kTurn + h.slack))
      faults->push_back("segment " + std::to_string(i + 1) + " runs back towards the part");
    if (before.known) {
      const double turn = ChainAngle(before.out, h.in);
      if (turn > kTurn + before.slack + h.slack)
        faults->push_back("the tangent turns by " + Num(Degrees(turn)) + " degrees from segment " +
                          std::to_string(before_at + 1) + " to segment " + std::to_string(i + 1));
    }
    before = h;
    before_at = i;
  }
}

bool ArcsOnTheirCircles(const ProfileChain &p) {
  for (const ChainSegment &s : p.segs) {
    const double tolerance = kOffCircle * (1.0 + s.radius) + kSixDecimals;
    if (s.arc && !(std::fabs(ChainNorm(ChainMinus(s.a, s.centre)) - s.radius) <= tolerance &&
                   std::fabs(ChainNorm(ChainMinus(s.b, s.centre)) - s.radius) <= tolerance))
      return false;
  }
  return true;
}

int CheckFinalStraightOnBinder(const BinderSurface *binder, double offset, const ProfileChain &p,
                               std::vector<std::string> *faults) {
  if (p.segs.empty()) return 0;
  const ChainSegment &last = p.segs.back();
  double z = 0.0;
  const bool landed = BinderHeightUnder(binder, last.a[0], last.a[1], &z) == 0;
  if (!landed)
    faults->push_back("lands outside the binder");
  else if (!(std::fabs(last.a[2] - offset - z) <= kHeight))
    faults->push_back("landing at z " + Num(last.a[2]) + ", not on the binder at " + Num(z) + " plus the offset");
  if (landed) CheckEndOnLandingSlope(binder, p, faults);
  const StraightOffBinder off = FinalStraightOffBinder(binder, offset, last);
  if (std::max(off.above, off.into) > kStraightOffBinder) faults->push_back(StraightOffText(off));
  return BinderHeightUnder(binder, last.b[0], last.b[1], &z) != 0 ? 1 : 0;
}

void CheckFinalStraightOnLevel(const ProfileChain &p, double level, std::vector<std::string> *faults) {
  if (p.segs.empty()) return;
  const ChainSegment &last = p.segs.back();
  if (!(std::fabs(last.a[2] - level) <= kHeight) || !(std::fabs(last.b[2] - level) <= kHeight))
    faults->push_back("final straight off the level " + Num(level));
}
