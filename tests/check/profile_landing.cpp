// Lengths, rises and landings of the parsed profiles.
#include "profile_landing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "binder_height.h"
#include "model.h"
#include "nastran.h"

namespace pfcheck {
namespace {

// How far a landing or end may lie from the binder surface: well above the
// file's six decimals.
constexpr double kHeight = 1e-3;
// An arc's end may lie 1e-4 (1 + radius) off its circle, as pfgen keeps it,
// plus what the six decimals of end, centre and radius move that by.
constexpr double kOffCircle = 1e-4;
constexpr double kSixDecimals = 1e-5;

using V3 = std::array<double, 3>;

V3 Minus(const float *a, const float *b) { return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]}; }
double Dot(const V3 &a, const V3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3 &a, const V3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Norm(const V3 &a) { return std::sqrt(Dot(a, a)); }
double Angle(const V3 &a, const V3 &b) { return std::atan2(Norm(Cross(a, b)), Dot(a, b)); }

double SegmentLength(const Seg &s) {
  if (!s.arc) return Norm(Minus(s.b, s.a));
  return s.radius * Angle(Minus(s.a, s.centre), Minus(s.b, s.centre));
}

// The top of an arc: the point of its circle highest in its own plane when
// that point lies between the ends, else the higher end.
double SegmentTop(const Seg &s) {
  const double ends = std::max(s.a[2], s.b[2]);
  if (!s.arc) return ends;
  const V3 u = Minus(s.a, s.centre), w = Minus(s.b, s.centre);
  const V3 n = Cross(u, w);
  const double nn = Dot(n, n);
  if (!(nn > 0.0)) return ends;
  V3 up = {0.0, 0.0, 1.0};
  const double k = n[2] / nn;
  up = {up[0] - k * n[0], up[1] - k * n[1], up[2] - k * n[2]};
  const double len = Norm(up);
  if (!(len > 1e-12)) return ends;  // a horizontal arc
  const V3 top = {up[0] / len, up[1] / len, up[2] / len};
  const bool between = Angle(u, top) + Angle(top, w) <= Angle(u, w) + 1e-9;
  return between ? std::max(ends, s.centre[2] + s.radius * top[2]) : ends;
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}

// The final straight runs from the landing at the landing slope, the slope of
// the binder's trace there: on a curved binder its end stands off the surface.
void CheckEndOnLandingSlope(const BinderSurface *surface, const Prof &p, Errors *err) {
  const Seg &last = p.segs.back();
  const double dx = double(last.b[0]) - last.a[0], dy = double(last.b[1]) - last.a[1];
  const double run = std::hypot(dx, dy), rise = double(last.b[2]) - last.a[2];
  if (!(run > kHeight)) {
    if (std::fabs(rise) > kHeight) err->Profile(p, "final straight stands vertical");
    return;
  }
  double lo = 0.0, hi = 0.0;
  if (BinderSlopesAlong(surface, last.a[0], last.a[1], dx / run, dy / run, run, &lo, &hi) != 0) return;
  if (rise < lo * run - kHeight || rise > hi * run + kHeight)
    err->Profile(p, "end at z " + Num(last.b[2]) + ", off the line through the landing at the binder's slope there (" +
                        Num(lo) + " to " + Num(hi) + ")");
}

}  // namespace

double DevelopedLength(const Prof &p) {
  double sum = 0.0;
  for (const Seg &s : p.segs) sum += SegmentLength(s);
  return sum;
}

double RiseAboveStart(const Prof &p) {
  double top = p.start[2];
  for (const Seg &s : p.segs) top = std::max(top, SegmentTop(s));
  return top - p.start[2];
}

bool ArcsOnTheirCircles(const Prof &p) {
  for (const Seg &s : p.segs) {
    const double tolerance = kOffCircle * (1.0 + s.radius) + kSixDecimals;
    if (s.arc && (std::fabs(Norm(Minus(s.a, s.centre)) - s.radius) > tolerance ||
                  std::fabs(Norm(Minus(s.b, s.centre)) - s.radius) > tolerance))
      return false;
  }
  return true;
}

void MeasureProfiles(const std::vector<Prof> &profiles, Report *report) {
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const double length = DevelopedLength(profiles[i]), rise = RiseAboveStart(profiles[i]);
    if (!ArcsOnTheirCircles(profiles[i])) ++report->arcs_off_circle;
    report->shortest = i == 0 ? length : std::min(report->shortest, length);
    report->longest = i == 0 ? length : std::max(report->longest, length);
    if (i == 0 || rise > report->largest_rise) {
      report->largest_rise = rise;
      report->largest_rise_label = profiles[i].label;
    }
  }
}

void CheckLandingsOnBinder(const std::string &binder_nas, const std::vector<Prof> &profiles, Report *report,
                           Errors *err) {
  Model *binder = LoadNASFile(binder_nas.c_str(), nullptr);
  BinderSurface *surface = binder ? CreateBinderSurface(binder) : nullptr;
  if (binder) DestroyModel(binder);
  if (!surface) {
    err->Add(binder_nas, 0, "binder mesh without elements to land on");
    return;
  }
  report->on_binder = true;
  for (const Prof &p : profiles) {
    const Seg &last = p.segs.back();
    double z = 0.0;
    const bool landed = BinderHeightUnder(surface, last.a[0], last.a[1], &z) == 0;
    if (!landed)
      err->Profile(p, "lands outside the binder");
    else if (std::fabs(last.a[2] - report->offset - z) > kHeight)
      err->Profile(p, "landing at z " + Num(last.a[2]) + ", not on the binder at " + Num(z) + " plus the offset");
    if (BinderHeightUnder(surface, last.b[0], last.b[1], &z) != 0) ++report->overhangs;
    if (landed) CheckEndOnLandingSlope(surface, p, err);
  }
  DestroyBinderSurface(surface);
}

void CheckLandingsOnLevel(const std::vector<Prof> &profiles, Report *report, Errors *err) {
  if (profiles.empty()) return;
  report->level = profiles.front().segs.back().b[2];
  for (const Prof &p : profiles) {
    const Seg &last = p.segs.back();
    if (std::fabs(last.a[2] - report->level) > kHeight || std::fabs(last.b[2] - report->level) > kHeight)
      err->Profile(p, "final straight off the level " + Num(report->level) + " of the first profile's end");
  }
}

}  // namespace pfcheck
