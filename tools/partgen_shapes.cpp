// The shapes of the part generator.
#include <cmath>
#include <vector>

#include "partgen_lib.h"

namespace partgen {

namespace {

const double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The ranges are half open: hole_x = 2 with hole_nx = 3 leaves out cells 2, 3 and 4. An extent of
// 0 matches no cell.
bool InHole(const Plate &p, int i, int j) {
  return i >= p.hole_x && i < p.hole_x + p.hole_nx && j >= p.hole_y && j < p.hole_y + p.hole_ny;
}

// A node away from the outline and the hole, so both keep their shape.
bool Movable(const Plate &p, int i, int j) {
  if (i <= 0 || j <= 0 || i >= p.nx || j >= p.ny) return false;
  if (p.hole_nx <= 0 || p.hole_ny <= 0) return true;
  // Nodes outnumber cells by one, so both ends count as the hole's edge: for cells 2 to 4, nodes 2
  // to 5 stay put.
  return i < p.hole_x || i > p.hole_x + p.hole_nx || j < p.hole_y || j > p.hole_y + p.hole_ny;
}

// Grid points (i, j), 0 <= i <= nx, 0 <= j <= ny, placed by the caller, and
// the cells of the grid that are kept; unused nodes are dropped.
template <class Place, class Keep>
Surface Grid(int nx, int ny, Place place, Keep keep) {
  Surface s;
  // By grid point, the node's index in the surface, or -1 while it has none.
  std::vector<int> index((nx + 1) * (ny + 1), -1);
  auto id = [&](int i, int j) -> int {
    // The reference points into index, which keeps its size, so the push_back on s.nodes cannot
    // invalidate it.
    int &k = index[j * (nx + 1) + i];
    if (k < 0) {
      k = static_cast<int>(s.nodes.size());
      s.nodes.push_back(place(i, j));
    }
    return k;
  };
  // Nodes numbered row by row as the cells first meet them.
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      // A point is used when one of the up to four cells around it is kept. The bounds are tested
      // first, so keep only sees cells inside the grid.
      const bool used = (i < nx && j < ny && keep(i, j)) || (i > 0 && j < ny && keep(i - 1, j)) ||
                        (i < nx && j > 0 && keep(i, j - 1)) || (i > 0 && j > 0 && keep(i - 1, j - 1));
      if (used) id(i, j);
    }
  // All needed nodes are numbered by now, so id only looks them up. A full 4 by 3 grid has 20
  // nodes, and its first cell is {0, 1, 6, 5}.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      if (keep(i, j)) s.cells.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
  return s;
}

}  // namespace

Surface FlatPlate(const Plate &p) {
  const double c = std::cos(Radians(p.tilt)), sn = std::sin(Radians(p.tilt));
  auto place = [&](int i, int j) {
    double u = i, v = j;
    // The shift is in cells, hence applied before scaling, and depends on i and j alone, so the
    // same plate comes out each time. With distort 0.1, point (1, 1) moves to about (0.924,
    // 1.054).
    if (p.distort != 0 && Movable(p, i, j)) {
      u += p.distort * std::sin(3.0 * i + j);
      v += p.distort * std::cos(1.0 * i * j);
    }
    u *= p.size, v *= p.size;
    return Vec3{u, v * c, p.z + v * sn};
  };
  return Grid(p.nx, p.ny, place, [&](int i, int j) { return !InHole(p, i, j); });
}

Surface CylinderPatch(double r, double angle, double l, int nx, int ny) {
  const double half = Radians(angle) / 2;
  auto place = [&](int i, int j) {
    // Runs from -half to +half: 90 degrees over 4 cells gives -45, -22.5, 0, 22.5 and 45.
    const double phi = -half + 2 * half * i / nx;
    return Vec3{r * std::sin(phi), l * j / ny, r * std::cos(phi)};
  };
  return Grid(nx, ny, place, [](int, int) { return true; });
}

Surface Revolved(double z0, const std::vector<std::array<double, 2>> &profile, int sectors) {
  Surface s;
  s.nodes.push_back({0, 0, z0});
  for (const auto &p : profile)
    for (int q = 0; q < sectors; ++q) {
      const double ph = 2 * kPi * q / sectors;
      s.nodes.push_back({p[0] * std::cos(ph), p[0] * std::sin(ph), p[1]});
    }
  // Rings count from 1, after the pole at index 0. The modulo closes the ring: with 24 sectors
  // id(1, 24) is node 1 again, and id(2, 0) is 25.
  auto id = [&](int ring, int q) { return 1 + (ring - 1) * sectors + q % sectors; };
  // The fan refers to ring 1, so the profile needs at least one point.
  for (int q = 0; q < sectors; ++q) s.cells.push_back({0, id(1, q), id(1, q + 1), -1});
  for (int ring = 1; ring < static_cast<int>(profile.size()); ++ring)
    for (int q = 0; q < sectors; ++q)
      s.cells.push_back({id(ring, q), id(ring + 1, q), id(ring + 1, q + 1), id(ring, q + 1)});
  return s;
}

Surface CupPart(const Cup &c) {
  std::vector<std::array<double, 2>> profile;
  // Each of the three loops starts at 1, since its point 0 would repeat the pole or the last point
  // of the piece before.
  for (int j = 1; j <= c.nb; ++j) profile.push_back({(c.rw - c.rp) * j / c.nb, 0.0});
  for (int j = 1; j <= c.na; ++j) {
    // With the default cup, step 2 of 4 is 45 degrees: radius 4.25 + 0.53 = 4.78 at height 0.75 -
    // 0.53 = 0.22.
    const double t = kPi / 2 * j / c.na;
    profile.push_back({c.rw - c.rp + c.rp * std::sin(t), c.rp - c.rp * std::cos(t)});
  }
  for (int j = 1; j <= c.nw; ++j) profile.push_back({c.rw, c.rp + (c.h - c.rp) * j / c.nw});
  return Revolved(0.0, profile, c.sectors);
}

Surface Cap(double r, double half_angle, int rings, int sectors) {
  const double a = Radians(half_angle);
  std::vector<std::array<double, 2>> profile;
  // The sphere's centre is the origin, so the pole lies at z = r and a half-angle of 90 degrees
  // ends at z = 0.
  for (int j = 1; j <= rings; ++j) profile.push_back({r * std::sin(a * j / rings), r * std::cos(a * j / rings)});
  return Revolved(r, profile, sectors);
}

}  // namespace partgen
