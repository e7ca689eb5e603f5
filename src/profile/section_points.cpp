// Distances, angles and the point lists of a binder trace in its section.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "profile_shape.h"
#include "qalloc.h"
#include "trace_tolerances.h"

float dist(const float p[3], const float q[3]) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) sum += (double(p[i]) - q[i]) * (double(p[i]) - q[i]);
  return static_cast<float>(std::sqrt(sum));
}

double distdouble(const double p[3], const double q[3]) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) sum += (p[i] - q[i]) * (p[i] - q[i]);
  return std::sqrt(sum);
}

float dist_xy(const float p[3], const float q[3]) {
  const double dx = double(p[0]) - q[0], dy = double(p[1]) - q[1];
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float prod_left_right(const float p[3], const float q[3], const float a[3]) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) sum += (double(p[i]) - q[i]) * a[i];
  return static_cast<float>(sum);
}

float uvo_angle(const float p[3], const float q[3]) {
  const float d = dist(p, q);
  if (d == 0.0f) return 0.0f;  // coincident points: no direction, call it level
  double s = (double(p[2]) - q[2]) / d;
  if (s > 1.0) s = 1.0;
  if (s < -1.0) s = -1.0;
  return static_cast<float>(std::asin(s));
}

float deltadet(float a, float b, float c) {
  const float d = b * b - 4.0f * a * c;
  return d >= 0.0f ? std::sqrt(d) : d;
}

float split(float u0, float u1, float c, float d) {
  const double span = double(d) - c;
  if (span == 0.0) return u1;  // zero-length segment
  return static_cast<float>(u1 - d * (double(u1) - u0) / span);
}

double split_1(const ProfileShape *shape, double c, double r) {
  return c - r / std::cos(double(shape->gamma));
}

float maximum(float a, float b) { return a > b ? a : b; }

float minimum(float a, float b) { return a < b ? a : b; }

int projection_to_section(SectionPoint **head, SectionPoint **tail, const float p[3]) {
  // A trace short of a point would be designed as whole: memory ends the stage.
  SectionPoint *point = QenMake<SectionPoint>();
  if (!point) throw std::bad_alloc();
  point->x = p[0];
  point->y = p[1];
  point->z = p[2];
  point->prev = *tail;
  if (*tail) (*tail)->next = point;
  if (!*head) *head = point;
  *tail = point;
  return 0;
}

void section_point_xyz(const SectionPoint *s, float out[3]) {
  out[0] = s->x;
  out[1] = s->y;
  out[2] = s->z;
}

void list_slopes(SectionPoint *first, SectionPoint *last) {
  if (!first) return;
  first->slope = 0.0f;  // the only point of a one-point trace
  float p[3], q[3];
  SectionPoint *s = first;
  for (; s != last && s->next; s = s->next) {
    section_point_xyz(s, p);
    section_point_xyz(s->next, q);
    s->slope = uvo_angle(p, q);
  }
  if (s != first) s->slope = s->prev->slope;
}

void list_lengths(SectionPoint *first, SectionPoint *last) {
  if (!first) return;
  first->length = 0.0f;
  float p[3], q[3];
  for (SectionPoint *s = first; s != last && s->next; s = s->next) {
    section_point_xyz(s, p);
    section_point_xyz(s->next, q);
    s->next->length = s->length + dist(p, q);
  }
}

void free_section_points(SectionPoint *head) {
  while (head) {
    SectionPoint *next = head->next;
    std::free(head);
    head = next;
  }
}

namespace {

// Top-view overlaps below this are the rounding of points on one vertical
// or of a segment's shared end.
constexpr double kOverlapSlack = 1e-4;

}  // namespace

void MarkUnlandableSegments(SectionPoint *first, const float origin[3], const float axis[3], float final_straight) {
  std::vector<SectionPoint *> pts;
  for (SectionPoint *p = first; p; p = p->next) pts.push_back(p);
  if (pts.size() < 2) return;
  std::vector<double> u(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i)
    u[i] = (double(pts[i]->x) - origin[0]) * axis[0] + (double(pts[i]->y) - origin[1]) * axis[1];
  const std::size_t n = pts.size() - 1;  // segments
  // The top view of a path is one interval, so a segment overlaps the
  // trace before it by its part within the span of the points before it.
  std::vector<double> lo_before(n), hi_before(n), lo_after(n), hi_after(n);
  double lo = u[0], hi = u[0];
  for (std::size_t i = 0; i < n; ++i) {
    lo_before[i] = lo;
    hi_before[i] = hi;
    lo = std::min(lo, u[i + 1]);
    hi = std::max(hi, u[i + 1]);
  }
  lo = hi = u[n];
  for (std::size_t i = n; i-- > 0;) {
    lo_after[i] = lo;
    hi_after[i] = hi;
    lo = std::min(lo, u[i]);
    hi = std::max(hi, u[i]);
  }
  const double length = final_straight;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = std::min(u[i], u[i + 1]), b = std::max(u[i], u[i + 1]);
    const double over_before = std::min(b, hi_before[i]) - std::max(a, lo_before[i]);
    const double over_after = std::min(b, hi_after[i]) - std::max(a, lo_after[i]);
    const double run = u[i + 1] - u[i], rise = std::fabs(double(pts[i + 1]->z) - pts[i]->z);
    const double chord = std::hypot(run, rise);
    const bool straight_vertical = length * run <= kVerticalRun * chord && length * rise > kLeastRise * chord;
    const bool vertical = chord > 0.0 && (run <= kVerticalRun * chord || straight_vertical);
    pts[i]->unlandable = vertical || over_before > kOverlapSlack || over_after > kOverlapSlack;
    // A segment of no length (a point given twice) has no line for a final
    // straight: it is a point of the segment before it, and carries what
    // that one carries.
    if (!(chord > 0.0) && i > 0) pts[i]->unlandable = pts[i - 1]->unlandable;
  }
  // Where the landings stop before such a segment, the point takes the
  // slope of the segment before it, as the last point of a trace does.
  for (std::size_t i = n; i-- > 1;)
    if (pts[i]->unlandable && !pts[i - 1]->unlandable) pts[i]->slope = pts[i - 1]->slope;
}

const SectionPoint *LandingEnd(const SectionPoint *first) {
  const SectionPoint *end = nullptr;
  for (const SectionPoint *p = first; p && p->next; p = p->next)
    if (!p->unlandable) end = p->next;
  return end;
}

bool LandsOnTrace(const SectionPoint *cursor, const float origin[3], double h, double z, double tolerance) {
  const auto reach = [&](const SectionPoint *p) {
    const float q[3] = {p->x, p->y, p->z};
    return double(dist_xy(origin, q));
  };
  const SectionPoint *q = cursor ? cursor->prev : nullptr;
  if (!q || !(h < reach(q))) return true;
  // The trace's height at h: on the chord behind the start that reaches it.
  double hq = reach(q);
  for (; q->prev; q = q->prev) {
    const double hp = reach(q->prev);
    if (hp <= h) {
      const double f = hq > hp ? (h - hp) / (hq - hp) : 0.0;
      return std::fabs(z - (q->prev->z + f * (double(q->z) - q->prev->z))) <= tolerance;
    }
    hq = hp;
  }
  return std::fabs(z - q->z) <= tolerance;
}
