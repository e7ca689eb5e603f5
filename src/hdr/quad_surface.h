#ifndef QEN_QUAD_SURFACE_H
#define QEN_QUAD_SURFACE_H
// The surface of a linear quadrilateral of a binder, from the places of its
// corners alone, so that it stays the same wherever its corner list starts.
// A plane one is its own plane. A warped one, whose two diagonals stand
// apart in height where they cross in top view by more than the rounding
// of written coordinates, is two triangles on one diagonal: the one that
// stands higher there, so that the surface is the upper of the two a
// mesher could have meant, the one a sheet laid on the binder touches; a
// quadrilateral that is not convex in top view takes the diagonal inside
// it. Header only: the generator's triangles follow the same rule.

#include <cmath>

#include "trace_tolerances.h"

// Which of a quadrilateral's two diagonals its surface bends along.
enum QuadFold {
  kQuadPlane = 0,  // no fold: its own plane
  kQuadFold02 = 1,  // triangles (0, 1, 2) and (2, 3, 0)
  kQuadFold13 = 2,  // triangles (1, 2, 3) and (3, 0, 1)
};

// The fold of the quadrilateral with corners (x[k], y[k], z[k]) in order
// round it. Corners with no top view (a face standing on edge) or a gap
// within kWarpedGap give kQuadPlane.
inline QuadFold QuadFoldOf(const double x[4], const double y[4], const double z[4]) {
  // Where the diagonal from corner 0 to 2 meets the one from 1 to 3 in top
  // view: p0 + s (p2 - p0) = p1 + t (p3 - p1).
  const double ax = x[2] - x[0], ay = y[2] - y[0];
  const double bx = x[3] - x[1], by = y[3] - y[1];
  const double cx = x[1] - x[0], cy = y[1] - y[0];
  const double det = bx * ay - ax * by;
  if (!(std::fabs(det) > 1e-12 * (ax * ax + ay * ay + bx * bx + by * by))) return kQuadPlane;
  const double s = (bx * cy - by * cx) / det, t = (ax * cy - ay * cx) / det;
  const double gap = (z[0] + s * (z[2] - z[0])) - (z[1] + t * (z[3] - z[1]));
  if (!(std::fabs(gap) > kWarpedGap)) return kQuadPlane;
  // Not convex: the crossing lies on the diagonal outside the corners, and
  // beyond the end of the one inside them.
  const bool on02 = s > 0.0 && s < 1.0, on13 = t > 0.0 && t < 1.0;
  if (on02 != on13) return on02 ? kQuadFold13 : kQuadFold02;
  return gap > 0.0 ? kQuadFold02 : kQuadFold13;
}

inline QuadFold QuadFoldOf(const float x[4], const float y[4], const float z[4]) {
  const double xd[4] = {x[0], x[1], x[2], x[3]}, yd[4] = {y[0], y[1], y[2], y[3]};
  const double zd[4] = {z[0], z[1], z[2], z[3]};
  return QuadFoldOf(xd, yd, zd);
}

// The corners of the two triangles of a fold; a plane quadrilateral's as
// those of kQuadFold02.
inline void QuadTriangles(QuadFold fold, int corners[2][3]) {
  const int first = fold == kQuadFold13 ? 1 : 0;
  for (int k = 0; k < 3; ++k) {
    corners[0][k] = (first + k) % 4;
    corners[1][k] = (first + 2 + k) % 4;
  }
}

#endif
