// Whole solves of simple shapes through the bridge, the element stiffness
// and the frontal solver: developable parts unfold without strain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "solver_test_util.h"

namespace {

using Mapping = std::function<KmiNode(double u, double v)>;

double Round6(double v) { return std::round(v * 1e6) / 1e6; }

// An nx by ny grid of quadrilaterals on (u, v) in [0, nx] x [0, ny], placed
// by the mapping; coordinates as the file holds them.
TestKmi Sheet(int nx, int ny, const Mapping &place, int steps) {
  TestKmi k = KmiGrid(nx, ny);
  for (KmiNode &n : k.nodes) {
    const KmiNode p = place(n.x, n.y);
    n.x = Round6(p.x), n.y = Round6(p.y), n.z = Round6(p.z);
  }
  k.control[25] = steps - 3;
  return k;
}

Solved Solve(const TestKmi &k) {
  SolverCase c(k);
  const int status = c.Run(false);
  Solved s = ReadResults(c.dir.Read("part.kmo"), c.Summary());
  s.status = status;
  s.part.clear();
  for (const KmiNode &n : k.nodes) s.part.push_back({n.x, n.y, n.z});
  return s;
}

double Distance(const std::array<double, 3> &a, const std::array<double, 3> &b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Sum of the facet areas (two triangles per quadrilateral).
double FacetArea(const TestKmi &k, const std::vector<std::array<double, 3>> &pos) {
  double sum = 0;
  for (const KmiElement &e : k.elements) {
    const auto &a = pos[e.nodes[0] - 1], &b = pos[e.nodes[1] - 1], &c = pos[e.nodes[2] - 1],
               &d = pos[e.nodes[3] - 1];
    for (const auto *t : {&b, &d}) {
      const double u[3] = {(*t)[0] - a[0], (*t)[1] - a[1], (*t)[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      sum += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
  }
  return sum;
}

double Largest(const std::vector<double> &v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The common results of a developable part.
void ExpectUnstrained(const TestKmi &k, const Solved &s, double strain_limit) {
  ASSERT_EQ(0, s.status);
  ASSERT_EQ(k.nodes.size(), s.blank.size());
  EXPECT_LT(Largest(s.strain), strain_limit);
  for (double t : s.thickness) EXPECT_NEAR(0.03, t, 1e-4);
  EXPECT_NEAR(FacetArea(k, s.part), s.area, 1e-4);
  // t0 times the blank size equals the volume of the part.
  EXPECT_NEAR(s.area, s.blank_size, 1e-4 * s.area);
}

}  // namespace

TEST(SolvePhysics, FlatPlateAtAnyHeightStaysAsItIs) {
  const TestKmi k = Sheet(4, 3, [](double u, double v) {
    // Interior nodes moved off the grid.
    const bool inner = u > 0 && u < 4 && v > 0 && v < 3;
    return KmiNode{0, u + (inner ? 0.2 * std::sin(3 * u + v) : 0), v + (inner ? 0.15 * std::cos(u * v) : 0), 2.5};
  }, 4);
  const Solved s = Solve(k);
  ExpectUnstrained(k, s, 1e-6);
  EXPECT_NEAR(12.0, s.blank_size, 1e-4);
  EXPECT_EQ(0.0, s.energy);
  EXPECT_EQ(0.0, s.force);
}

TEST(SolvePhysics, TiltedPlateKeepsItsEdgeLengths) {
  const double c = std::cos(M_PI / 6), sn = std::sin(M_PI / 6);
  const TestKmi k = Sheet(4, 4, [&](double u, double v) { return KmiNode{0, u, v * c, v * sn}; }, 6);
  const Solved s = Solve(k);
  ExpectUnstrained(k, s, 1e-4);
  for (const KmiElement &e : k.elements)
    for (int a = 0; a < 4; ++a) {
      const int p = e.nodes[a] - 1, q = e.nodes[(a + 1) % 4] - 1;
      EXPECT_NEAR(Distance(s.part[p], s.part[q]), Distance(s.blank[p], s.blank[q]), 1e-4);
    }
}

TEST(SolvePhysics, CylindricalPatchUnrollsIntoARectangle) {
  const int nx = 8, ny = 4;
  const double R = 3.0, half = M_PI / 3;  // 120 degrees
  const TestKmi k = Sheet(nx, ny, [&](double u, double v) {
    const double phi = -half + 2 * half * u / nx;
    return KmiNode{0, R * std::sin(phi), v, R * std::cos(phi)};
  }, 8);
  const Solved s = Solve(k);
  ExpectUnstrained(k, s, 1e-4);
  double chords = 0;
  for (int i = 0; i < nx; ++i) chords += Distance(s.part[i], s.part[i + 1]);
  // Rows of constant v stay straight lines of the chord length; columns keep L.
  for (int j = 0; j <= ny; ++j) {
    const auto &first = s.blank[j * (nx + 1)], &last = s.blank[j * (nx + 1) + nx];
    EXPECT_NEAR(chords, Distance(first, last), 1e-4) << j;
  }
  for (int i = 0; i <= nx; ++i)
    EXPECT_NEAR(ny, Distance(s.blank[i], s.blank[ny * (nx + 1) + i]), 1e-4) << i;
  EXPECT_NEAR(chords * ny, s.blank_size, 1e-4 * s.blank_size);
}

namespace {

// Surface of revolution about z through the profile points (r, z), r > 0,
// pole node 1 at (0, 0, z0): a triangle fan round the pole, then rings of
// quadrilaterals.
TestKmi Revolved(double z0, const std::vector<std::array<double, 2>> &profile, int sectors, int steps) {
  TestKmi k = KmiGrid(1, 1);
  k.nodes.clear();
  k.elements.clear();
  k.nodes.push_back({1, 0, 0, z0});
  for (const auto &p : profile)
    for (int s = 0; s < sectors; ++s) {
      const double ph = 2 * M_PI * s / sectors;
      k.nodes.push_back({static_cast<int>(k.nodes.size()) + 1, Round6(p[0] * std::cos(ph)),
                         Round6(p[0] * std::sin(ph)), Round6(p[1])});
    }
  auto id = [&](int j, int s) { return 1 + (j - 1) * sectors + (s % sectors) + 1; };
  int label = 1;
  for (int s = 0; s < sectors; ++s) k.elements.push_back({label++, 1, 1, 0, 2, {1, id(1, s), id(1, s + 1)}});
  for (int j = 1; j < static_cast<int>(profile.size()); ++j)
    for (int s = 0; s < sectors; ++s)
      k.elements.push_back({label++, 1, 1, 0, 1, {id(j, s), id(j + 1, s), id(j + 1, s + 1), id(j, s + 1)}});
  k.continuation[1][0] = static_cast<int>(k.nodes.size());
  k.SetCounts();
  k.control[25] = steps - 3;
  return k;
}

// Spherical cap of radius R and half-angle a, pole at the top.
TestKmi Cap(double R, double a, int rings, int sectors, int steps) {
  std::vector<std::array<double, 2>> profile;
  for (int j = 1; j <= rings; ++j) profile.push_back({R * std::sin(a * j / rings), R * std::cos(a * j / rings)});
  return Revolved(R, profile, sectors, steps);
}

double TrueStrain(double engineering_percent) { return std::log(1 + engineering_percent / 100); }

// Blank outline of a cap: rim radii about the pole's blank position.
void RimRadii(const Solved &s, int rings, int sectors, double *rmin, double *rmax) {
  *rmin = 1e30, *rmax = 0;
  for (int q = 0; q < sectors; ++q) {
    const auto &p = s.blank[1 + (rings - 1) * sectors + q];
    const double r = std::hypot(p[0] - s.blank[0][0], p[1] - s.blank[0][1]);
    *rmin = std::min(*rmin, r), *rmax = std::max(*rmax, r);
  }
}

}  // namespace

TEST(SolvePhysics, SphericalCapsStretchThePoleAndThickenTheRim) {
  const double R = 5, r = 1.4;  // the test material's anisotropy
  const int rings = 8, sectors = 24;
  for (double a : {M_PI / 3, M_PI / 2}) {
    const Solved s = Solve(Cap(R, a, rings, sectors, 12));
    ASSERT_EQ(0, s.status);
    double rmin, rmax;
    RimRadii(s, rings, sectors, &rmin, &rmax);
    EXPECT_GT(rmin, R * std::sin(a));
    EXPECT_LT(rmax, R * a);
    EXPECT_NEAR(2 * R * std::sin(a / 2), rmax, 0.02 * 2 * R * std::sin(a / 2)) << a;
    EXPECT_LT((rmax - rmin) / rmax, 0.005);
    // The pole fan: equibiaxial stretch (to the one-point triangles' 10 %),
    // thinner than the blank.
    for (int e = 0; e < sectors; ++e) {
      EXPECT_LT(s.thickness[e], 0.03);
      EXPECT_NEAR(s.major[e], s.minor[e], 0.1 * s.major[e]) << e;
    }
    // The free rim: drawn in, thicker; its minor to major ratio is the
    // anisotropic pure-shear ratio -(1 + r) / r.
    const std::size_t last = s.thickness.size() - 4 * sectors;
    for (std::size_t q = last; q < s.thickness.size(); ++q) EXPECT_GT(s.thickness[q], 0.03);
    double ratio = 0;
    for (std::size_t q = last; q < s.thickness.size(); ++q) ratio += TrueStrain(s.minor[q]) / TrueStrain(s.major[q]);
    ratio /= 4 * sectors;
    EXPECT_NEAR(-(1 + r) / r, ratio, 0.1 * (1 + r) / r) << a;
  }
}

TEST(SolvePhysics, CapResultsDoNotDependOnPlacementOrNumbering) {
  const double R = 5, a = M_PI / 3;
  const int rings = 6, sectors = 16;
  const TestKmi base = Cap(R, a, rings, sectors, 10);
  const Solved ref = Solve(base);
  ASSERT_EQ(0, ref.status);
  const double c = std::cos(0.5), sn = std::sin(0.5);
  std::vector<TestKmi> variants(3, base);
  for (KmiNode &n : variants[0].nodes) n.x += 10, n.y -= 4, n.z += 2;  // moved
  for (KmiNode &n : variants[1].nodes) {                                 // turned about z
    const double x = n.x, y = n.y;
    n.x = Round6(c * x - sn * y), n.y = Round6(sn * x + c * y);
  }
  // Node numbers reversed (labels kept), the same elements in reverse order.
  TestKmi &renumbered = variants[2];
  const int np = static_cast<int>(base.nodes.size());
  for (int i = 0; i < np; ++i) renumbered.nodes[i] = base.nodes[np - 1 - i];
  std::reverse(renumbered.elements.begin(), renumbered.elements.end());
  for (KmiElement &e : renumbered.elements)
    for (int &n : e.nodes) n = np + 1 - n;
  for (const TestKmi &k : variants) {
    const Solved s = Solve(k);
    ASSERT_EQ(0, s.status);
    EXPECT_NEAR(ref.area, s.area, 1e-3);
    EXPECT_NEAR(ref.blank_size, s.blank_size, 1e-4 * ref.blank_size);
    EXPECT_NEAR(ref.energy, s.energy, 1e-4 * ref.energy);
    std::vector<double> t1 = ref.thickness, t2 = s.thickness;
    std::sort(t1.begin(), t1.end());
    std::sort(t2.begin(), t2.end());
    ASSERT_EQ(t1.size(), t2.size());
    for (std::size_t i = 0; i < t1.size(); ++i) EXPECT_NEAR(t1[i], t2[i], 1.5e-4);
  }
}

// More than 200 elements: the frontal solver's progress report comes by and
// writes nothing.
TEST(SolvePhysics, ThicknessProgramFormSolvesTheCap) {
  SolverCase c(Cap(5, M_PI / 3, 9, 24, 6), "qen.kmi");
  EXPECT_EQ(0, c.Run(false, 1)) << c.Summary();
  EXPECT_EQ("", c.dir.Read("qen.jad"));
  EXPECT_FALSE(c.dir.Exists("qen.dbg"));
  const std::string kmo = c.dir.Read("qen.kmo");
  EXPECT_NE(std::string::npos, kmo.find("**********elem thickness"));
  EXPECT_EQ(std::string::npos, kmo.find("\n       1 "));  // no node or element rows
}

TEST(SolvePhysics, CupDrawsInItsRimAndStretchesItsBottom) {
  // Wall radius r_w, height r_w, punch radius 0.15 r_w, free rim.
  const double rw = 5, h = 5, rp = 0.75, r = 1.4;
  std::vector<std::array<double, 2>> profile;
  const int nb = 6, na = 4, nw = 8, sectors = 24;
  for (int j = 1; j <= nb; ++j) profile.push_back({(rw - rp) * j / nb, 0});
  for (int j = 1; j <= na; ++j) {
    const double t = M_PI / 2 * j / na;
    profile.push_back({rw - rp + rp * std::sin(t), rp - rp * std::cos(t)});
  }
  for (int j = 1; j <= nw; ++j) profile.push_back({rw, rp + (h - rp) * j / nw});
  const Solved s = Solve(Revolved(0, profile, sectors, 12));
  ASSERT_EQ(0, s.status);
  double rmin, rmax;
  RimRadii(s, static_cast<int>(profile.size()), sectors, &rmin, &rmax);
  const double equal_area = std::sqrt(s.area / M_PI);
  EXPECT_NEAR(equal_area, rmax, 0.03 * equal_area);
  EXPECT_LT((rmax - rmin) / rmax, 0.005);
  for (int e = 0; e < sectors; ++e) {
    EXPECT_LT(s.thickness[e], 0.03);
    EXPECT_NEAR(s.major[e], s.minor[e], 0.1 * s.major[e]) << e;
  }
  const std::size_t last = s.thickness.size() - 4 * sectors;
  double ratio = 0;
  for (std::size_t q = last; q < s.thickness.size(); ++q) {
    EXPECT_GT(s.thickness[q], 0.03);
    ratio += TrueStrain(s.minor[q]) / TrueStrain(s.major[q]);
  }
  EXPECT_NEAR(-(1 + r) / r, ratio / (4 * sectors), 0.1 * (1 + r) / r);
}
