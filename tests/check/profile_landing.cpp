// Lengths, rises and landings of the parsed profiles.
#include "profile_landing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "binder_surface.h"
#include "chain_vectors.h"
#include "model.h"
#include "nastran.h"

namespace pfcheck {
namespace {

// An arc's length is its radius times the angle between the radii to its two ends: a quarter
// circle of radius 5 gives 5 * pi / 2, about 7.854.
double SegmentLength(const Seg &s) {
  if (!s.arc) return ChainNorm(ChainMinus(s.b, s.a));
  return s.radius * ChainAngle(ChainMinus(s.a, s.centre), ChainMinus(s.b, s.centre));
}

// The top of an arc: the point of its circle highest in its own plane when
// that point lies between the ends, else the higher end.
double SegmentTop(const Seg &s) {
  const double ends = std::max(s.a[2], s.b[2]);
  if (!s.arc) return ends;
  const ChainV3 u = ChainMinus(s.a, s.centre), w = ChainMinus(s.b, s.centre);
  const ChainV3 n = ChainCross(u, w);
  const double nn = ChainDot(n, n);
  // Parallel radii have a zero cross product and so define no plane; the higher end is taken.
  if (!(nn > 0.0)) return ends;
  ChainV3 up = {0.0, 0.0, 1.0};
  // Taking away the part of the vertical along the normal n leaves the steepest upward direction
  // within the arc's plane.
  const double k = n[2] / nn;
  up = {up[0] - k * n[0], up[1] - k * n[1], up[2] - k * n[2]};
  const double len = ChainNorm(up);
  if (!(len > 1e-12)) return ends;  // a horizontal arc
  const ChainV3 top = {up[0] / len, up[1] / len, up[2] / len};
  // The top lies between the ends when its angles to both add up to the arc's own angle, 1e-9
  // allowing for rounding. A quarter circle climbing from its side to its crown gives 90 + 0 = 90
  // and counts; one falling from its side to its bottom gives 90 + 180 against 90 and does not.
  const bool between = ChainAngle(u, top) + ChainAngle(top, w) <= ChainAngle(u, w) + 1e-9;
  return between ? std::max(ends, s.centre[2] + s.radius * top[2]) : ends;
}

}  // namespace

double DevelopedLength(const Prof &p) {
  double sum = 0.0;
  for (const Seg &s : p.segs) sum += SegmentLength(s);
  return sum;
}

// The search begins at the start point, so a profile that only falls has a rise of 0, not a
// negative one.
double RiseAboveStart(const Prof &p) {
  double top = p.start[2];
  for (const Seg &s : p.segs) top = std::max(top, SegmentTop(s));
  return top - p.start[2];
}

void MeasureProfiles(const std::vector<Prof> &profiles, Report *report) {
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const double length = DevelopedLength(profiles[i]), rise = RiseAboveStart(profiles[i]);
    if (!ArcsOnTheirCircles(profiles[i])) ++report->arcs_off_circle;
    // The first profile overwrites the report's initial zeros, since a minimum taken against 0
    // would stay 0.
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
  // The model is released before the surface is used, so the surface must not depend on it from
  // here on.
  if (binder) DestroyModel(binder);
  if (!surface) {
    err->Add(binder_nas, 0, "binder mesh without elements to land on");
    return;
  }
  report->on_binder = true;
  for (const Prof &p : profiles) {
    std::vector<std::string> faults;
    // The report's offset is read here and must be filled in before this call.
    report->overhangs += CheckFinalStraightOnBinder(surface, report->offset, p, &faults);
    err->Profile(p, faults);
  }
  DestroyBinderSurface(surface);
}

void CheckLandingsOnLevel(const std::vector<Prof> &profiles, Report *report, Errors *err) {
  if (profiles.empty()) return;
  // The end of the first profile sets the level for all, so each profile needs at least one
  // segment. If the first ends at -10 and the second lies at -9, the second is the one reported.
  report->level = profiles.front().segs.back().b[2];
  for (const Prof &p : profiles) {
    std::vector<std::string> faults;
    CheckFinalStraightOnLevel(p, report->level, &faults);
    err->Profile(p, faults);
  }
}

}  // namespace pfcheck
