#ifndef QEN_TEST_PLANE_CUT_CHECK_H
#define QEN_TEST_PLANE_CUT_CHECK_H
// A trace checked in its own section plane against an independent cut of
// the mesh's triangles by that plane: seen in the plane a face standing
// straight down is a line like any other, where from above it has no
// height to compare.

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model.h"
#include "quad_surface.h"

// The mesh's surface as triangles: a quadrilateral as the two of its fold,
// a plane one as either pair.
inline std::vector<std::array<std::array<double, 3>, 3>> SurfaceTriangles(const Model *m) {
  std::vector<std::array<std::array<double, 3>, 3>> all;
  for (int e = 1; e <= m->num_elems; ++e) {
    const Element *el = ModelElement(m, e);
    const bool quad = el->kind == ELEM_QUAD4 || el->kind == ELEM_QUAD9;
    const int corners = quad ? 4 : 3, step = el->kind == ELEM_QUAD9 || el->kind == ELEM_TRIA6 ? 2 : 1;
    double x[4], y[4], z[4];
    for (int k = 0; k < corners; ++k) {
      const float *c = ModelNode(m, el->conn[k * step])->coord[0];
      x[k] = c[0], y[k] = c[1], z[k] = c[2];
    }
    int tri[2][3] = {{0, 1, 2}, {0, 1, 2}};
    if (quad) QuadTriangles(QuadFoldOf(x, y, z), tri);
    for (int t = 0; t < (quad ? 2 : 1); ++t) {
      std::array<std::array<double, 3>, 3> f;
      for (int k = 0; k < 3; ++k) f[k] = {x[tri[t][k]], y[tri[t][k]], z[tri[t][k]]};
      all.push_back(f);
    }
  }
  return all;
}

// The vertical plane through (sx, sy) along the unit direction (ux, uy),
// from 0 to reach along it, and the triangles' cut by it there as
// segments in the plane's (distance along, height).
struct PlaneCut {
  double sx, sy, ux, uy, reach;
  std::vector<std::array<double, 4>> segments;  // d0, z0, d1, z1
  bool flat_in_plane = false;  // a triangle lies in the plane: no line to compare

  PlaneCut(const std::vector<std::array<std::array<double, 3>, 3>> &tris, double x0, double y0, double x1,
           double y1)
      : sx(x0), sy(y0) {
    reach = std::hypot(x1 - x0, y1 - y0);
    ux = (x1 - x0) / reach, uy = (y1 - y0) / reach;
    for (const auto &t : tris) Cut(t);
  }
  double Along(const double *p) const { return (p[0] - sx) * ux + (p[1] - sy) * uy; }
  double Off(const double *p) const { return (p[0] - sx) * uy - (p[1] - sy) * ux; }

  // A corner within a millionth of the plane lies on it: a plane through
  // nodes given in floats passes them that near.
  void Cut(const std::array<std::array<double, 3>, 3> &t) {
    const double eps = 1e-6;
    double f[3];
    for (int k = 0; k < 3; ++k) f[k] = Off(t[k].data());
    std::vector<std::array<double, 2>> hits;  // (d, z)
    int on = 0;
    for (int k = 0; k < 3; ++k) {
      const auto &a = t[k], &b = t[(k + 1) % 3];
      const double fa = f[k], fb = f[(k + 1) % 3];
      if (std::fabs(fa) <= eps) {
        ++on;
        hits.push_back({Along(a.data()), a[2]});
      }
      if ((fa < -eps && fb > eps) || (fa > eps && fb < -eps)) {
        const double s = fa / (fa - fb);
        const double p[3] = {a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), a[2] + s * (b[2] - a[2])};
        hits.push_back({Along(p), p[2]});
      }
    }
    if (on == 3) {
      flat_in_plane = true;
      return;
    }
    if (hits.size() < 2) return;
    double d0 = hits[0][0], z0 = hits[0][1], d1 = hits[1][0], z1 = hits[1][1];
    // Within the section only.
    const double lo = -1e-6, hi = reach + 1e-6;
    if (std::max(d0, d1) < lo || std::min(d0, d1) > hi) return;
    auto clip = [&](double &da, double &za, double db, double zb, double at) {
      za = za + (zb - za) * (at - da) / (db - da);
      da = at;
    };
    if (d0 < lo) clip(d0, z0, d1, z1, lo);
    if (d1 < lo) clip(d1, z1, d0, z0, lo);
    if (d0 > hi) clip(d0, z0, d1, z1, hi);
    if (d1 > hi) clip(d1, z1, d0, z0, hi);
    segments.push_back({d0, z0, d1, z1});
  }
};

inline double SegmentDistance(double d, double z, double d0, double z0, double d1, double z1) {
  const double ed = d1 - d0, ez = z1 - z0, len2 = ed * ed + ez * ez;
  const double s = len2 > 0.0 ? std::min(1.0, std::max(0.0, ((d - d0) * ed + (z - z0) * ez) / len2)) : 0.0;
  return std::hypot(d - d0 - s * ed, z - z0 - s * ez);
}

// Places where the trace's chords (3D segments, in order) and the cut part
// ways by more than tol: a chord's points off the plane or off the cut, or a
// stretch of the cut no chord covers; each chord and cut segment sampled
// every 0.01 and at its ends. The first few are described in *where.
inline int OffTheCut(const PlaneCut &cut, const std::vector<std::array<double, 6>> &chords, double tol,
                     std::string *where) {
  std::ostringstream out;
  int off = 0;
  auto note = [&](const std::string &what, double d, double z) {
    if (++off <= 3) out << what << " at " << d << ", " << z << "; ";
  };
  std::vector<std::array<double, 4>> trace;  // the chords in the plane
  for (const auto &c : chords) {
    trace.push_back({cut.Along(&c[0]), c[2], cut.Along(&c[3]), c[5]});
    if (std::fabs(cut.Off(&c[0])) > tol || std::fabs(cut.Off(&c[3])) > tol) note("chord off the plane", trace.back()[0], c[2]);
  }
  auto nearest = [](const std::vector<std::array<double, 4>> &segs, double d, double z) {
    double best = 1e300;
    for (const auto &s : segs) best = std::min(best, SegmentDistance(d, z, s[0], s[1], s[2], s[3]));
    return best;
  };
  auto sample = [](const std::array<double, 4> &s, auto visit) {
    const int n = 1 + static_cast<int>(std::hypot(s[2] - s[0], s[3] - s[1]) / 0.01);
    for (int k = 0; k <= n; ++k) visit(s[0] + (s[2] - s[0]) * k / n, s[1] + (s[3] - s[1]) * k / n);
  };
  for (const auto &s : trace)
    sample(s, [&](double d, double z) {
      if (nearest(cut.segments, d, z) > tol) note("trace off the cut", d, z);
    });
  for (const auto &s : cut.segments)
    sample(s, [&](double d, double z) {
      if (nearest(trace, d, z) > tol) note("cut not traced", d, z);
    });
  if (where) *where = out.str();
  return off;
}

#endif
