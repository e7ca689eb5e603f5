// O-grid mapping of a square grid onto the rounded-rectangle cup: the
// Chebyshev ring of a grid point picks the contour, its place on the square
// ring the place on the contour (side midpoints and corner midpoints kept).
#include "thickmod_cup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace thickcup {

namespace {

const double kPi = 3.14159265358979323846;

// A contour: rounded rectangle of half sizes a, b and corner radius r at z.
struct Contour {
  double a, b, r, z;
};

// Cross-section of the punch beyond the top edge: horizontal offset h and
// height z by arc length.
struct Profile {
  std::vector<double> s, h, z;
  double Length() const { return s.back(); }
  void At(double t, double *ho, double *zo) const {
    std::size_t i = 1;
    while (i + 1 < s.size() && s[i] < t) ++i;
    const double f = s[i] > s[i - 1] ? (t - s[i - 1]) / (s[i] - s[i - 1]) : 0.0;
    *ho = h[i - 1] + f * (h[i] - h[i - 1]);
    *zo = z[i - 1] + f * (z[i] - z[i - 1]);
  }
  void Add(double hh, double zz) {
    if (!s.empty()) s.push_back(s.back() + std::hypot(hh - h.back(), zz - z.back()));
    else s.push_back(0.0);
    h.push_back(hh);
    z.push_back(zz);
  }
};

void Arc(Profile &p, double ch, double cz, double r, double from, double to, int n) {
  for (int k = 1; k <= n; ++k) {
    const double t = from + (to - from) * k / n;
    p.Add(ch + r * std::cos(t), cz + r * std::sin(t));
  }
}

Profile MakeProfile(const CupShape &s) {
  const double a = s.draft * kPi / 180.0;
  Profile p;
  p.Add(0.0, s.depth);
  // Nose: from the top's tangent down to the wall's direction.
  Arc(p, 0.0, s.depth - s.nose, s.nose, kPi / 2, a, 24);
  const double nose_h = s.nose * std::cos(a), nose_z = s.depth - s.nose + s.nose * std::sin(a);
  // Wall down to where the flange radius starts.
  const double fr_z = s.flange_radius * (1.0 - std::sin(a));
  const double wall = (nose_z - fr_z) / std::cos(a);
  const double wall_h = nose_h + wall * std::sin(a);
  p.Add(wall_h, fr_z);
  const double ch = wall_h + s.flange_radius * std::cos(a);
  Arc(p, ch, s.flange_radius, s.flange_radius, kPi + a, 1.5 * kPi, 24);
  p.Add(ch + s.flange, 0.0);
  return p;
}

// Point at fraction w of the contour from the midpoint of side x = a to the
// corner's midpoint (first quadrant).
void SidePiece(double a, double b, double r, double w, double *x, double *y) {
  const double straight = b - r, arc = r * kPi / 4, t = w * (straight + arc);
  if (t <= straight) {
    *x = a;
    *y = t;
    return;
  }
  const double th = r > 0 ? (t - straight) / r : 0.0;
  *x = a - r + r * std::cos(th);
  *y = b - r + r * std::sin(th);
}

Contour ContourAt(const CupShape &s, const Profile &p, int ring) {
  if (ring <= s.top_rings) {
    const double f = static_cast<double>(ring) / s.top_rings;
    return {s.half_length * f, s.half_width * f, s.corner * f, s.depth};
  }
  const double t = p.Length() * (ring - s.top_rings) / (s.rings - s.top_rings);
  double h = 0, z = 0;
  p.At(t, &h, &z);
  return {s.half_length + h, s.half_width + h, s.corner + h, z};
}

// Grid offsets (i, j) from the centre, |i|, |j| <= ring, on the contour.
void MapPoint(const Contour &c, int i, int j, double *x, double *y) {
  const int k = std::max(std::abs(i), std::abs(j));
  if (k == 0) {
    *x = *y = 0.0;
    return;
  }
  const int u = std::abs(i), v = std::abs(j);
  double px = 0, py = 0;
  if (u >= v) {
    SidePiece(c.a, c.b, c.r, static_cast<double>(v) / k, &px, &py);
  } else {
    SidePiece(c.b, c.a, c.r, static_cast<double>(u) / k, &py, &px);
  }
  *x = i < 0 ? -px : px;
  *y = j < 0 ? -py : py;
}

// Rotates a quadrilateral to start at its one innermost node.
std::array<int, 4> InnermostFirst(const std::vector<CupNode> &nodes, std::array<int, 4> q) {
  int low = 0, count = 0;
  for (int k = 0; k < 4; ++k) {
    if (nodes[q[k]].ring < nodes[q[low]].ring) low = k;
  }
  for (int k = 0; k < 4; ++k) count += nodes[q[k]].ring == nodes[q[low]].ring;
  if (count != 1) return q;
  std::rotate(q.begin(), q.begin() + low, q.end());
  return q;
}

}  // namespace

CupMesh BuildCup(const CupShape &s) {
  const Profile p = MakeProfile(s);
  const int n = 2 * s.rings;
  CupMesh m;
  for (int jj = 0; jj <= n; ++jj)
    for (int ii = 0; ii <= n; ++ii) {
      const int i = ii - s.rings, j = jj - s.rings, ring = std::max(std::abs(i), std::abs(j));
      const Contour c = ContourAt(s, p, ring);
      CupNode node{0, 0, c.z, ring};
      MapPoint(c, i, j, &node.x, &node.y);
      m.nodes.push_back(node);
    }
  const int flange_ring = s.rings - std::max(1, (s.rings - s.top_rings) / 3);
  for (int jj = 0; jj < n; ++jj)
    for (int ii = 0; ii < n; ++ii) {
      const int a = jj * (n + 1) + ii;
      std::array<int, 4> q = {a, a + 1, a + n + 2, a + n + 1};
      q = InnermostFirst(m.nodes, q);
      m.quads.push_back(q);
      int outer = 0;
      for (int k : q) outer = std::max(outer, m.nodes[k].ring);
      m.part.push_back(outer > flange_ring ? 1 : 0);
    }
  return m;
}

CupMesh BuildBlank(double length, double width, int nx, int ny, double z) {
  CupMesh m;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      m.nodes.push_back({-length / 2 + length * i / nx, -width / 2 + width * j / ny, z, 0});
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i;
      m.quads.push_back({a, a + 1, a + nx + 2, a + nx + 1});
      m.part.push_back(0);
    }
  return m;
}

int ProportionalTopRings(int rings) { return std::max(1, (5 * rings + 8) / 16); }

int FoldedQuads(const CupMesh &m) {
  const auto d = [&m](int a, int b) {
    const CupNode &p = m.nodes[a], &q = m.nodes[b];
    return std::array<double, 3>{q.x - p.x, q.y - p.y, q.z - p.z};
  };
  const auto cross = [](const std::array<double, 3> &u, const std::array<double, 3> &v) {
    return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  };
  int folded = 0;
  for (const auto &q : m.quads) {
    const std::array<double, 3> n = cross(d(q[0], q[2]), d(q[1], q[3]));
    for (int k = 0; k < 4; ++k) {
      const std::array<double, 3> c = cross(d(q[k], q[(k + 1) % 4]), d(q[k], q[(k + 3) % 4]));
      if (c[0] * n[0] + c[1] * n[1] + c[2] * n[2] <= 0.0) {
        ++folded;
        break;
      }
    }
  }
  return folded;
}

std::vector<int> RingNodes(const CupMesh &m, int ring) {
  std::vector<int> out;
  for (std::size_t k = 0; k < m.nodes.size(); ++k)
    if (m.nodes[k].ring == ring) out.push_back(static_cast<int>(k));
  return out;
}

}  // namespace thickcup
