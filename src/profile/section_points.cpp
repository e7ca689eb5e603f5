// Distances, angles and the point lists of a binder trace in its section.
#include <new>
#include <cmath>

#include "profile_shape.h"
#include "qalloc.h"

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
