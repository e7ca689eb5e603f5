// Crossings of a ray with a polyline, fillet centres and contact points.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry3d.h"
#include "matrix.h"
#include "outline_internal.h"
#include "pmx_geometry.h"
#include "qalloc.h"

// Intersects a ray with a curve, finds the centre of a rounded corner and places the contact
// points of such corners. For the ray, each segment is turned into axes where the ray runs along
// the first one, so a crossing is a sign change of the second coordinate; the crossing is
// interpolated there and turned back. Corner rounding edits the curve itself, inserting a point on
// either side of each corner that turns.
GeometryPoint *GetProjectedPointOnLine(float px, float py, float c, float s, float a1, float b1, float a2,
                                       float b2, const GeometryPoint *q1, const GeometryPoint *q2, float *a) {
  float ca = a1, cb = b1, parameter = q1->parameter;
  // Equal values get past the caller's sign test only when both are 0, so the segment lies along
  // the ray and its start point is used.
  if (b2 != b1) {
    // With b1 = -1 and b2 = 3, t is 0.25, so a1 = 2 and a2 = 6 give ca = 3.
    float t = -b1 / (b2 - b1);
    ca = a1 + (a2 - a1) * t;
    cb = b1 + (b2 - b1) * t;
    parameter = q1->parameter + t;
  }
  *a = ca;
  GeometryPoint *p = QenMake<GeometryPoint>();
  ReturnCoordinates(ca, cb, c, s, &p->x, &p->y, px, py);
  p->z = q1->z;
  if (q2->z != q1->z) {
    // Ends over one another give no ratio: the crossing keeps q1's height.
    if (q2->x != q1->x)
      p->z = q1->z + (q2->z - q1->z) * ((p->x - q1->x) / (q2->x - q1->x));
    else if (q2->y != q1->y)
      p->z = q1->z + (q2->z - q1->z) * ((p->y - q1->y) / (q2->y - q1->y));
  }
  p->parameter = parameter;
  return p;
}

// Returns a new point that the caller must free, or null when nothing is hit.
GeometryPoint *FindProjectedPointOnLine(const Curve *curve, float px, float py, float dx, float dy, int) {
  if (!curve || !curve->first) return nullptr;
  float c, s;
  GetRotationMatCoef(dx, dy, &c, &s);
  GeometryPoint *best = nullptr;
  float best_a = 0.0f;
  for (const GeometryPoint *q1 = curve->first; q1; q1 = q1->next) {
    // The last point is joined to the first, so the curve is treated as closed.
    const GeometryPoint *q2 = q1->next ? q1->next : curve->first;
    float a1, b1, a2, b2;
    GetNewCoordinates(q1->x, q1->y, c, s, &a1, &b1, px, py);
    GetNewCoordinates(q2->x, q2->y, c, s, &a2, &b2, px, py);
    // A zero is let through, so a vertex lying exactly on the ray still counts.
    if ((b1 > 0.0f && b2 > 0.0f) || (b1 < 0.0f && b2 < 0.0f)) continue;
    float a;
    GeometryPoint *p = GetProjectedPointOnLine(px, py, c, s, a1, b1, a2, b2, q1, q2, &a);
    // Crossings behind the start are dropped, but the small allowance keeps one that rounding puts
    // just behind it. On equal distance the earlier segment wins.
    if (p && a > -1e-5f && (!best || a < best_a)) {
      std::free(best);
      best = p;
      best_a = a;
    } else {
      std::free(p);
    }
  }
  return best;
}

// Here p1 is the corner, and p2 and p3 are the contact points. The centre is where the
// perpendiculars at p2 and p3 meet in the plane of the three. Corner (0,0,0) with contacts (2,0,0)
// and (0,2,0) gives (2,2,0).
int GetCenterOfFillet(const float *p1, const float *p2, const float *p3, float *out) {
  const float u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float v[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  float n[3];
  CrossProduct(u, v, n);
  const float rhs[3] = {DotProduct(u, p2), DotProduct(v, p3), DotProduct(n, p1)};
  return Solve3by3Equations(u, v, n, rhs, out);
}

// A point is returned even when the equations fail; its coordinates are then FLT_MAX, so check
// status.
GeometryPoint *GetLocationOfCenter(const GeometryPoint *p1, const GeometryPoint *p2, const GeometryPoint *p3,
                                   int *status) {
  const float a[3] = {p1->x, p1->y, p1->z}, b[3] = {p2->x, p2->y, p2->z}, c[3] = {p3->x, p3->y, p3->z};
  float centre[3];
  int rc = GetCenterOfFillet(a, b, c, centre);
  if (status) *status = rc;
  return NewGeometryPointAt(centre[0], centre[1], centre[2]);
}

static void Position(const GeometryPoint *p, float *out) {
  out[0] = p->x;
  out[1] = p->y;
  out[2] = p->z;
}

// New point at distance len from corner q towards p.
static GeometryPoint *PointTowards(const float *q, const float *p, float len, float seg_len) {
  float f = len / seg_len;
  return NewGeometryPointAt(q[0] + (p[0] - q[0]) * f, q[1] + (p[1] - q[1]) * f, q[2] + (p[2] - q[2]) * f);
}

// Adds to *arc_length without resetting it. Points, positions and lengths are gathered first, so
// the inserted points are never taken for corners.
void GetContactPointsOfRadius(Curve *curve, float radius, float *arc_length) {
  if (!curve || !arc_length) return;
  std::vector<GeometryPoint *> pts;
  for (GeometryPoint *p = curve->first; p; p = p->next) pts.push_back(p);
  const int n = static_cast<int>(pts.size());
  std::vector<float> len(n > 0 ? n - 1 : 0);
  std::vector<std::array<float, 3>> xyz(n);
  for (int i = 0; i < n; ++i) Position(pts[i], xyz[i].data());
  for (int i = 0; i + 1 < n; ++i) len[i] = DistanceBetween(xyz[i].data(), xyz[i + 1].data());
  for (int i = 1; i + 1 < n; ++i) {
    // The turn is the deviation from straight on; near 0 there is nothing to round.
    float turn = 3.1415927f - AngleBetween3PointsRAD(xyz[i - 1].data(), xyz[i].data(), xyz[i + 1].data());
    if (turn < 1e-6f || len[i - 1] <= 0.0f || len[i] <= 0.0f) continue;
    float half_tan = std::tan(turn / 2.0f);
    // A segment between two corners gives each of them half its length.
    float lim_prev = i - 1 == 0 ? len[i - 1] : len[i - 1] / 2.0f;
    float lim_next = i + 1 == n - 1 ? len[i] : len[i] / 2.0f;
    // A right angle has half_tan 1, so radius 10 wants contacts 10 away; with end segments 4 long
    // they go 4 away.
    float t = std::min({radius * half_tan, lim_prev, lim_next});
    GeometryPoint *before = PointTowards(xyz[i].data(), xyz[i - 1].data(), t, len[i - 1]);
    GeometryPoint *after = PointTowards(xyz[i].data(), xyz[i + 1].data(), t, len[i]);
    // prev is read only now, since the corner before may have put its own contact point in
    // between.
    if (before) InsertPointInList(pts[i]->prev, before, &curve->first, &curve->last);
    if (after) InsertPointInList(pts[i], after, &curve->first, &curve->last);
    curve->num_points += (before != nullptr) + (after != nullptr);
    // Dividing by half_tan gives the radius that really fits: in that example 4, for an arc of
    // about 6.28.
    if (half_tan > 0.0f) *arc_length += t / half_tan * turn;
  }
}
