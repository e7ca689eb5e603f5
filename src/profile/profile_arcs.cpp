// Sampling of the profile arcs for the line-geometry file: interior points in
// equal angles, linked between the arc's start and end point.
#include <cmath>
#include <cstdlib>

#include "geometry3d.h"
#include "pmx_geometry.h"
#include "profile.h"
#include "profile_output.h"

namespace {

// Each sampled arc becomes a doubly linked chain from its start point through heap-allocated
// samples to its end point. SmoothProfile builds these chains and stops at the first failure,
// leaving earlier arcs linked; FreeArcSamples takes them down again, so an arc's centre, radius
// and end points must stay unchanged between the two calls.
constexpr double kHalfPi = 1.57079632679489661923;

// Angle of the start point about the centre in the arc's own frame, where
// the end point lies on the local x axis.
bool StartAngle(const GeometryPoint *start, const GeometryPoint *centre, const float *rotation, double *angle) {
  GeometryPoint *s = ImageOfPoint(rotation, start, centre);
  if (!s) return false;
  // With x at zero the sign of z picks the quarter turn; a start point on the centre gets +90
  // degrees, where atan2 would give 0.
  if (s->x == 0.0f) *angle = s->z < 0.0f ? -kHalfPi : kHalfPi;
  else *angle = std::atan2(static_cast<double>(s->z), static_cast<double>(s->x));
  std::free(s);
  return true;
}

float Distance(const GeometryPoint *a, const GeometryPoint *b) {
  float d[3] = {a->x - b->x, a->y - b->y, a->z - b->z};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Frees up to but not including stop, so the arc's end point survives.
void FreeChain(GeometryPoint *from, const GeometryPoint *stop) {
  while (from && from != stop) {
    GeometryPoint *next = from->next;
    std::free(from);
    from = next;
  }
}

}  // namespace

int GenerateMorePointsOnRadius(GeometryPoint *start, GeometryPoint *end, const GeometryPoint *centre,
                               const float *rotation, const float *inverse, int count) {
  if (!start || !end || !centre || count < 1) return 0;
  double t = 0.0;
  if (!StartAngle(start, centre, rotation, &t)) return 1;
  const double r = Distance(end, centre);
  GeometryPoint *previous = start;
  for (int k = count; k >= 1; --k) {
    // Angles fall from the start's towards the end's 0: with t = 90 degrees and count = 3 they are
    // 67.5, 45 and 22.5.
    double a = k * t / (count + 1);
    GeometryPoint local{};
    local.x = static_cast<float>(r * std::cos(a));
    local.z = static_cast<float>(r * std::sin(a));
    GeometryPoint *p = InvImageOfPoint(inverse, &local, centre);
    if (!p) {
      // The end point is not linked yet, so freeing to null releases just the samples made so far.
      FreeChain(start->next, nullptr);
      start->next = nullptr;
      return 1;
    }
    p->prev = previous;
    previous->next = p;
    previous = p;
  }
  previous->next = end;
  end->prev = previous;
  return 0;
}

int SmoothRadius(GeometryPoint *start, GeometryPoint *end, const GeometryPoint *centre, float axis_x,
                 float axis_y, int count) {
  if (!start || !end || !centre) return 0;
  float rotation[9], inverse[9];
  GetCapmxRotationMatrix(end, centre, start, axis_x, axis_y, rotation, inverse);
  return GenerateMorePointsOnRadius(start, end, centre, rotation, inverse, count);
}

bool ArcSampled(const Line_Arc *seg) { return seg->centre && seg->radius >= kMinSampledRadius; }

int SmoothProfile(Profile *profile) {
  if (!profile) return 0;
  for (Line_Arc *s = profile->first_seg; s; s = s->next) {
    if (!ArcSampled(s)) continue;
    if (SmoothRadius(s->start, s->end, s->centre, profile->axis[0], profile->axis[1], kArcSamples) != 0) return 1;
  }
  return 0;
}

void FreeArcSamples(Profile *profile) {
  if (!profile) return;
  for (Line_Arc *s = profile->first_seg; s; s = s->next) {
    if (!ArcSampled(s) || !s->start || !s->start->next) continue;
    FreeChain(s->start->next, s->end);
    // Cleared links make a second call skip this arc instead of freeing its samples twice.
    s->start->next = nullptr;
    if (s->end) s->end->prev = nullptr;
  }
}
