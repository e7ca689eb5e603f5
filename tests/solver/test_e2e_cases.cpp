// Generated parts solved end to end with the boundary conditions of the KMI
// blocks, each against the same part solved plain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_shapes.h"
#include "solver_test_util.h"

namespace {

// What a KMO file holds by node (blank x, y) and by element row.
struct Result {
  int status = -1;
  std::vector<std::array<double, 2>> blank;
  std::vector<std::array<double, 3>> on_binder;  // the node's first three values
  std::vector<double> thickness, major;
  std::string kmo, summary;
};

Result Parse(int status, const std::string &kmo, const std::string &summary) {
  Result r;
  r.status = status;
  r.kmo = kmo;
  r.summary = summary;
  const Solved rows = ReadResultRows(kmo);
  for (std::size_t n = 0; n < rows.part.size(); ++n) {
    r.blank.push_back({rows.blank[n][0], rows.blank[n][1]});
    r.on_binder.push_back(rows.part[n]);
  }
  r.thickness = rows.thickness;
  r.major = rows.major;
  return r;
}

// Runs the file of the case as it now stands.
Result RunCase(SolverCase &c) {
  const int status = c.Run(false);
  return Parse(status, c.dir.Read(c.kmo.substr(c.kmo.find_last_of('/') + 1)), c.Summary());
}

Result Solve(const TestKmi &k) {
  SolverCase c(k);
  return RunCase(c);
}

double Extent(const Result &r, int axis) {
  double lo = 1e30, hi = -1e30;
  for (const auto &p : r.blank) lo = std::min(lo, p[axis]), hi = std::max(hi, p[axis]);
  return hi - lo;
}

// Block VI naming the result file of the run itself (flag 0).
void PrescribeStrain(TestKmi &k, int ref_node, double ex, double ey, double exy, const std::string &kmo) {
  k.control[22] = 1;
  char line[512];
  std::snprintf(line, sizeof line, "0 0 %d %g %g %g \"%s\" 0", ref_node, ex, ey, exy, kmo.c_str());
  k.Block("VI").lines = {line, "0.0 0.0 0.0"};
}

}  // namespace

TEST(GeneratedCases, PrescribedStrainStretchesAFlatPlateOnItsOwnBlank) {
  TestKmi k = Plate(4, 3, 0.0, 12);
  SolverCase c(k);
  const Result plain = RunCase(c);
  ASSERT_EQ(0, plain.status) << plain.summary;
  ASSERT_EQ(k.nodes.size(), plain.blank.size());

  // No change: the first blank comes back from the file the run rewrites.
  PrescribeStrain(k, 1, 0, 0, 0, c.kmo);
  WriteKmi(c.kmi, k);
  const Result same = RunCase(c);
  ASSERT_EQ(0, same.status) << same.summary;
  ASSERT_EQ(plain.blank.size(), same.blank.size());
  for (std::size_t n = 0; n < plain.blank.size(); ++n)
    for (int a = 0; a < 2; ++a) EXPECT_NEAR(plain.blank[n][a], same.blank[n][a], 1e-6) << n;

  // A strain change of 0.1 along x pulls the blank in to 0.9 of its width,
  // plane strain: every point at 0.9 t0 and 1 / 0.9 - 1 = 11.1 % major.
  PrescribeStrain(k, 1, 0.1, 0, 0, c.kmo);
  WriteKmi(c.kmi, k);
  const Result stretched = RunCase(c);
  ASSERT_EQ(0, stretched.status) << stretched.summary;
  ASSERT_FALSE(stretched.thickness.empty());
  // The boundary takes the change exactly, the blank 0.9 of the area, and
  // the interior follows uniformly.
  for (double v : stretched.thickness) EXPECT_NEAR(0.9 * 0.03, v, 1e-4);
  ASSERT_FALSE(stretched.major.empty());
  for (double v : stretched.major) EXPECT_NEAR(100.0 / 9.0, v, 0.05);
  for (std::size_t n : {0, 1, 2, 3, 4, 5, 9, 10, 14, 15, 19}) {
    EXPECT_NEAR(0.9 * plain.blank[n][0], stretched.blank[n][0], 1e-6) << n;
    EXPECT_NEAR(plain.blank[n][1], stretched.blank[n][1], 1e-6) << n;
  }
  EXPECT_TRUE(Contains(stretched.summary, "blank  size  is: .....        10.8000")) << stretched.summary;
  EXPECT_NEAR(0.9 * Extent(plain, 0), Extent(stretched, 0), 1e-4);
  EXPECT_NEAR(Extent(plain, 1), Extent(stretched, 1), 1e-4);
}

namespace {

// A shallow dome over an n by n grid: stretched, so its solve iterates.
TestKmi Dome(int n, double h, int steps) {
  TestKmi k = Plate(n, n, 0.0, steps);
  const double c = 0.5 * n;
  for (KmiNode &p : k.nodes) p.z = Round6(h * (1 - ((p.x - c) * (p.x - c) + (p.y - c) * (p.y - c)) / (2 * c * c)));
  return k;
}

// Row 11 of a KMO file: its four counts.
std::array<int, 4> Row11(const std::string &kmo) {
  std::istringstream in(kmo);
  std::string line;
  for (int r = 1; r <= 11 && std::getline(in, line); ++r) {
  }
  std::array<int, 4> v{};
  std::istringstream f(line);
  f >> v[0] >> v[1] >> v[2] >> v[3];
  return v;
}

}  // namespace

TEST(GeneratedCases, RenewedIterationsStartFromThePreviousBlank) {
  TestKmi k = Dome(4, 0.6, 4);
  SolverCase c(k);
  const Result first = RunCase(c);
  ASSERT_EQ(0, first.status) << first.summary;
  const int step = Row11(first.kmo)[3];

  // No further iterations: the previous blank comes back as it was.
  k.control[6] = 1;
  k.control[25] = -3;
  WriteKmi(c.kmi, k);
  const Result none = RunCase(c);
  ASSERT_EQ(0, none.status) << none.summary;
  EXPECT_TRUE(Contains(none.summary, "Iterations renewed after step")) << none.summary;
  ASSERT_EQ(first.blank.size(), none.blank.size());
  for (std::size_t n = 0; n < first.blank.size(); ++n)
    for (int a = 0; a < 2; ++a) EXPECT_NEAR(first.blank[n][a], none.blank[n][a], 1e-6) << n;

  k.control[25] = 0;
  WriteKmi(c.kmi, k);
  const Result more = RunCase(c);
  ASSERT_EQ(0, more.status) << more.summary;
  EXPECT_TRUE(Contains(more.summary, "Iterations renewed after step")) << more.summary;
  EXPECT_GT(Row11(more.kmo)[3], step) << more.kmo.substr(0, 800);
  // Started at the previous blank, it moves far less than the first solve
  // moved from the part.
  double moved = 0, renewed = 0;
  for (std::size_t n = 0; n < first.blank.size(); ++n)
    for (int a = 0; a < 2; ++a) {
      moved = std::max(moved, std::fabs(first.blank[n][a] - (a ? k.nodes[n].y : k.nodes[n].x)));
      renewed = std::max(renewed, std::fabs(first.blank[n][a] - more.blank[n][a]));
    }
  EXPECT_LT(renewed, 0.2 * moved);
}

namespace {

// A cup about z: flat bottom, punch radius, straight wall up to the rim,
// node 1 at the centre, `sectors` nodes per ring counted from the centre.
struct Cup {
  int rings = 0, sectors = 0;
  TestKmi kmi;
  int Node(int ring, int s) const { return 2 + (ring - 1) * sectors + s % sectors; }
  // The element of the outermost ring at sector s.
  int RimElement(int s) const { return sectors + (rings - 2) * sectors + s + 1; }
};

Cup MakeCup(double wall_radius, double height, double punch_radius, int sectors, int steps) {
  std::vector<std::array<double, 2>> profile;  // (r, z) of each ring
  const int nb = 5, na = 3, nw = 6;
  for (int j = 1; j <= nb; ++j) profile.push_back({(wall_radius - punch_radius) * j / nb, 0});
  for (int j = 1; j <= na; ++j) {
    const double t = M_PI / 2 * j / na;
    profile.push_back({wall_radius - punch_radius * (1 - std::sin(t)), punch_radius * (1 - std::cos(t))});
  }
  for (int j = 1; j <= nw; ++j) profile.push_back({wall_radius, punch_radius + (height - punch_radius) * j / nw});
  Cup c;
  c.rings = static_cast<int>(profile.size());
  c.sectors = sectors;
  TestKmi &k = c.kmi;
  k = Plate(1, 1, 0, steps);
  k.nodes = {{1, 0, 0, 0}};
  for (const auto &p : profile)
    for (int s = 0; s < sectors; ++s) {
      const double a = 2 * M_PI * s / sectors;
      k.nodes.push_back({static_cast<int>(k.nodes.size()) + 1, Round6(p[0] * std::cos(a)), Round6(p[0] * std::sin(a)),
                         Round6(p[1])});
    }
  k.elements.clear();
  for (int s = 0; s < sectors; ++s)
    k.elements.push_back({s + 1, 1, 1, 0, 2, {1, c.Node(1, s), c.Node(1, s + 1)}});
  for (int j = 2; j <= c.rings; ++j)
    for (int s = 0; s < sectors; ++s)
      k.elements.push_back({static_cast<int>(k.elements.size()) + 1, 1, 1, 0, 1,
                            {c.Node(j - 1, s), c.Node(j, s), c.Node(j, s + 1), c.Node(j - 1, s + 1)}});
  k.continuation[1][0] = static_cast<int>(k.nodes.size());
  k.SetCounts();
  return c;
}

// Mean blank radius of the rim about the centre's blank position.
double RimRadius(const Cup &c, const Result &r) {
  double sum = 0;
  for (int s = 0; s < c.sectors; ++s) {
    const auto &p = r.blank[c.Node(c.rings, s) - 1];
    sum += std::hypot(p[0] - r.blank[0][0], p[1] - r.blank[0][1]);
  }
  return sum / c.sectors;
}

// Mean thickness of the outermost ring (four rows per quadrilateral).
double RimThickness(const Cup &c, const Result &r) {
  double sum = 0;
  const std::size_t rows = 4 * static_cast<std::size_t>(c.sectors);
  for (std::size_t q = r.thickness.size() - rows; q < r.thickness.size(); ++q) sum += r.thickness[q];
  return sum / rows;
}

// One active blank-holder table over the rim edges, load f at both ends.
void HoldRim(Cup &c, double f) {
  TestKmi &k = c.kmi;
  k.control[27] = 1;
  KmiBlock &b = k.Block("XII");
  b.lines = {"1 " + std::to_string(c.sectors) + " 10 2 0 0 1 1 0 0.0 0"};
  char line[128];
  for (int s = 0; s < c.sectors; ++s) {
    std::snprintf(line, sizeof line, "%d %d 0 %d", c.RimElement(s), c.Node(c.rings, s), c.Node(c.rings, s + 1));
    b.lines.push_back(line);
    std::snprintf(line, sizeof line, "0 %g 0 %g", f, f);
    b.lines.push_back(line);
  }
}

}  // namespace

TEST(GeneratedCases, BlankHolderOnTheCupRimShrinksTheBlankAndThinsTheRim) {
  Cup cup = MakeCup(5, 3, 0.75, 16, 10);
  const Result plain = Solve(cup.kmi);
  ASSERT_EQ(0, plain.status) << plain.summary;
  double radius = RimRadius(cup, plain), thickness = RimThickness(cup, plain);
  for (double f : {20.0, 40.0, 80.0}) {
    HoldRim(cup, f);
    const Result held = Solve(cup.kmi);
    ASSERT_EQ(0, held.status) << f << held.summary;
    const double r = RimRadius(cup, held), t = RimThickness(cup, held);
    EXPECT_LT(r, radius) << f;
    EXPECT_LT(t, thickness) << f;
    radius = r, thickness = t;
  }
}

namespace {

// A hat-shaped channel along y, symmetric about x = 0: bottom, punch
// radius, wall, die radius and flange on each side, each a run of element
// columns; the columns below are those of the right side.
struct Channel {
  int nx = 0, ny = 2;
  int wall_first = 0, wall_last = 0, die_middle = 0;
  TestKmi kmi;
  int Element(int column, int row) const { return row * nx + column + 1; }
  int Mirror(int column) const { return nx - 1 - column; }
};

Channel MakeChannel(double die_radius, int steps) {
  std::vector<std::array<double, 2>> half = {{0, 0}};  // (x, z) from the middle out
  auto line = [&](double x, double z, int n) {
    const auto a = half.back();
    for (int i = 1; i <= n; ++i) half.push_back({a[0] + (x - a[0]) * i / n, a[1] + (z - a[1]) * i / n});
  };
  auto arc = [&](double cx, double cz, double r, double from, double to, int n) {
    for (int i = 1; i <= n; ++i) {
      const double t = from + (to - from) * i / n;
      half.push_back({cx + r * std::cos(t), cz + r * std::sin(t)});
    }
  };
  const double rp = 0.5, h = 2.5, rd = die_radius, b = 1.5;
  line(b, 0, 2);
  arc(b, rp, rp, -M_PI / 2, 0, 3);
  const int wall = static_cast<int>(half.size()) - 1;
  line(b + rp, h - rd, 4);
  arc(b + rp + rd, h - rd, rd, M_PI, M_PI / 2, 3);
  line(b + rp + rd + 1.5, h, 2);
  const int side = static_cast<int>(half.size()) - 1;
  std::vector<std::array<double, 2>> profile;
  for (int i = side; i > 0; --i) profile.push_back({-half[i][0], half[i][1]});
  profile.insert(profile.end(), half.begin(), half.end());
  Channel c;
  c.nx = 2 * side;
  c.wall_first = side + wall;
  c.wall_last = c.wall_first + 3;
  c.die_middle = c.wall_last + 2;
  c.kmi = Plate(c.nx, c.ny, 0, steps);
  for (KmiNode &n : c.kmi.nodes) {
    const auto &p = profile[static_cast<std::size_t>(std::lround(n.x))];
    n.x = Round6(p[0]), n.z = Round6(p[1]);
  }
  return c;
}

// Both flange ends held by a blank-holder load f.
void HoldFlanges(Channel &c, double f) {
  TestKmi &k = c.kmi;
  k.control[27] = 1;
  KmiBlock &b = k.Block("XII");
  b.lines = {"1 " + std::to_string(2 * c.ny) + " 10 2 0 0 1 1 0 0.0 0"};
  char line[128];
  for (int row = 0; row < c.ny; ++row) {
    const int left = row * (c.nx + 1) + 1, right = left + c.nx;
    std::snprintf(line, sizeof line, "%d %d 0 %d", c.Element(0, row), left + c.nx + 1, left);
    b.lines.push_back(line);
    b.lines.push_back("0 " + std::to_string(f) + " 0 " + std::to_string(f));
    std::snprintf(line, sizeof line, "%d %d 0 %d", c.Element(c.nx - 1, row), right, right + c.nx + 1);
    b.lines.push_back(line);
    b.lines.push_back("0 " + std::to_string(f) + " 0 " + std::to_string(f));
  }
}

// Mean thickness of both walls.
double WallThickness(const Channel &c, const Result &r) {
  double sum = 0;
  int count = 0;
  for (int row = 0; row < c.ny; ++row)
    for (int col = c.wall_first; col <= c.wall_last; ++col)
      for (int e : {c.Element(col, row), c.Element(c.Mirror(col), row)})
        for (int q = 0; q < 4; ++q, ++count) sum += r.thickness[4 * static_cast<std::size_t>(e - 1) + q];
  return sum / count;
}

// A bend line along y through the middle of each die radius.
void BendAtDie(Channel &c, double radius) {
  KmiBlock &b = c.kmi.Block("XV");
  b.lines = {"0 " + std::to_string(2 * c.ny) + " " + std::to_string(2 * c.ny)};
  char line[128];
  for (int row = 0; row < c.ny; ++row)
    for (int col : {c.die_middle, c.Mirror(c.die_middle)}) {
      std::snprintf(line, sizeof line, "%d 1 0 -1 0 1 %g 0.1 90", c.Element(col, row), radius);
      b.lines.push_back(line);
    }
}

}  // namespace

TEST(GeneratedCases, BendLineOnTheDieRadiusThinsTheWall) {
  Channel held = MakeChannel(0.5, 10);
  HoldFlanges(held, 200);
  const Result plain = Solve(held.kmi);
  ASSERT_EQ(0, plain.status) << plain.summary;
  const double t0 = WallThickness(held, plain);
  std::vector<double> change;
  std::vector<Result> results;
  for (double radius : {0.05, 0.15, 0.3, 0.6, 1.2}) {
    Channel c = held;
    BendAtDie(c, radius);
    const Result bent = Solve(c.kmi);
    ASSERT_EQ(0, bent.status) << radius << bent.summary;
    const double t = WallThickness(c, bent);
    change.push_back(t - t0);
    results.push_back(bent);
  }
  // Radii below 5 t bend as 5 t does; the strain picked up crossing the
  // line thins the wall, within -0.15, less as the radius grows.
  EXPECT_EQ(results[0].thickness, results[1].thickness);
  EXPECT_EQ(results[0].major, results[1].major);
  EXPECT_EQ(results[0].blank, results[1].blank);
  EXPECT_LT(change[1], -1e-3);
  EXPECT_GE(std::log((t0 + change[1]) / t0), -0.15);
  for (std::size_t i = 2; i < change.size(); ++i) EXPECT_GE(change[i], change[i - 1]) << i;
  EXPECT_LE(change.back(), 1e-9);
}

namespace {

// A drawbead along y across each flange, restraining force f per length.
void BeadOnFlanges(Channel &c, double f, double strain = 0) {
  KmiBlock &b = c.kmi.Block("XVII");
  b.lines = {"0 " + std::to_string(2 * c.ny) + " " + std::to_string(2 * c.ny)};
  char line[128];
  for (int row = 0; row < c.ny; ++row)
    for (int col : {c.nx - 2, 1}) {
      std::snprintf(line, sizeof line, "%d 1 0 -1 0 1 %g %g", c.Element(col, row), f, strain);
      b.lines.push_back(line);
    }
}

}  // namespace

TEST(GeneratedCases, DrawbeadAcrossTheFlangeRestrainsTheBlank) {
  Channel held = MakeChannel(0.5, 10);
  HoldFlanges(held, 200);
  const Result plain = Solve(held.kmi);
  ASSERT_EQ(0, plain.status) << plain.summary;
  // More restraint, less material drawn over the die: a narrower blank.
  double extent = Extent(plain, 0);
  for (double f : {100.0, 200.0, 400.0}) {
    Channel c = held;
    BeadOnFlanges(c, f);
    const Result beaded = Solve(c.kmi);
    ASSERT_EQ(0, beaded.status) << f << beaded.summary;
    EXPECT_LT(Extent(beaded, 0), extent - 1e-3) << f;
    extent = Extent(beaded, 0);
  }
  // Strain offsets that would make the bead's strain positive add none: any
  // two such give the same result, that of the restraining force alone.
  std::vector<Result> clipped;
  for (double strain : {-1.0, -10.0, 0.0, 0.2}) {
    Channel c = held;
    BeadOnFlanges(c, 400, strain);
    clipped.push_back(Solve(c.kmi));
    ASSERT_EQ(0, clipped.back().status) << clipped.back().summary;
  }
  EXPECT_EQ(clipped[0].thickness, clipped[1].thickness);
  EXPECT_EQ(clipped[0].blank, clipped[1].blank);
  EXPECT_EQ(clipped[0].blank, clipped[2].blank);  // the force's own strain is never negative
  // A strain value above the force's own strain adds a negative strain
  // across the bead: the blank narrows.
  EXPECT_LT(Extent(clipped[3], 0), Extent(clipped[2], 0) - 0.1);
}

TEST(GeneratedCases, LockedBeadsKeepTheirPartPositionOnTheBlank) {
  TestKmi k = Dome(4, 0.6, 8);
  const Result plain = Solve(k);
  ASSERT_EQ(0, plain.status) << plain.summary;
  const std::vector<int> locked = {1, 5, 13, 25};
  k.Block("XVIII").lines = {"0 " + std::to_string(locked.size()) + " " + std::to_string(locked.size())};
  for (int n : locked) k.Block("XVIII").lines.push_back(std::to_string(n) + " 1");
  const Result beads = Solve(k);
  ASSERT_EQ(0, beads.status) << beads.summary;
  for (int n : locked) {
    const KmiNode &p = k.nodes[static_cast<std::size_t>(n - 1)];
    EXPECT_NEAR(p.x, beads.blank[static_cast<std::size_t>(n - 1)][0], 1e-6) << n;
    EXPECT_NEAR(p.y, beads.blank[static_cast<std::size_t>(n - 1)][1], 1e-6) << n;
    // Solved plain, the same nodes move (but the dome's centre).
    const double moved = std::hypot(p.x - plain.blank[n - 1][0], p.y - plain.blank[n - 1][1]);
    if (n != 13) {
      EXPECT_GT(moved, 1e-3) << n;
    }
  }
}

namespace {

// Solves the binder as a part ("part-binder"), then the part on it.
Result SolveOnBinder(const TestKmi &binder, const TestKmi &part, Result *binder_result = nullptr) {
  SolverCase c(binder, "part-binder.kmi");
  const Result b = RunCase(c);
  if (binder_result) *binder_result = b;
  c.kmi = WriteKmi(c.dir.Path("part.kmi"), part);
  c.kmo = c.dir.Path("part.kmo");
  return RunCase(c);
}

}  // namespace

TEST(GeneratedCases, PartOnACylindricalBinder) {
  Result binder;
  const TestKmi part = PartOnBinder(0.8, 10);
  const Result on = SolveOnBinder(CylinderBinder(4, 32, 6), part, &binder);
  ASSERT_EQ(0, binder.status) << binder.summary;
  ASSERT_EQ(0, on.status) << on.summary;
  ASSERT_EQ(part.nodes.size(), on.on_binder.size());
  // Each blank node lies on the binder (to the sag of its facets).
  const double sag = kBinderRadius * (1 - std::cos(0.5 * std::asin(0.5 / kBinderRadius)));
  double lo = 1e30, hi = -1e30;
  for (const auto &p : on.on_binder) {
    EXPECT_NEAR(OnCylinder(p[0]), p[2], sag) << p[0] << " " << p[1];
    lo = std::min(lo, p[0]), hi = std::max(hi, p[0]);
  }
  EXPECT_LT(lo, -2.05);
  EXPECT_GT(hi, 2.05);

  // A binder covering the part but not its blank; one short of the part.
  const Result blank_off = SolveOnBinder(CylinderBinder(2.04, 16, 6), part);
  EXPECT_EQ(19, blank_off.status);
  const std::size_t at = blank_off.summary.find("Please try to extend the curved binder\n");
  ASSERT_NE(std::string::npos, at) << blank_off.summary;
  // The nodes listed are those of the ends in x, where the blank runs past.
  std::istringstream listed(blank_off.summary.substr(at + 39));
  int count = 0;
  for (int node; listed >> node; ++count) EXPECT_TRUE((node - 1) % 9 == 0 || (node - 1) % 9 == 8) << node;
  EXPECT_GT(count, 0);
  const Result part_off = SolveOnBinder(CylinderBinder(1.9, 16, 6), part);
  EXPECT_EQ(511, part_off.status);
  EXPECT_TRUE(Contains(part_off.summary, " The Binder is too small to cover the Part\n")) << part_off.summary;
}
