// A sector of a cup with sliding radial edges solves like the whole cup.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kmo_rows.h"
#include "solver_test_util.h"

namespace {

// Rounds to six decimals, so 1.23456789 becomes 1.234568.
double Round6(double v) { return std::round(v * 1e6) / 1e6; }

// The cup's profile (r, z): flat bottom, punch radius, wall.
std::vector<std::array<double, 2>> CupProfile() {
  const double rw = 5, h = 5, rp = 0.75;
  std::vector<std::array<double, 2>> profile;
  // Starts at j = 1 because r = 0 is the pole, which Cup adds as a node of its own; the first ring
  // lies at 4.25 / 6 = 0.708.
  for (int j = 1; j <= 6; ++j) profile.push_back({(rw - rp) * j / 6, 0});
  for (int j = 1; j <= 4; ++j) {
    // The arc also skips its start: t = 0 would repeat the last bottom ring at (4.25, 0). It ends
    // at t = 90 degrees in (5, 0.75), where the wall takes over.
    const double t = M_PI / 2 * j / 4;
    profile.push_back({rw - rp + rp * std::sin(t), rp - rp * std::cos(t)});
  }
  for (int j = 1; j <= 8; ++j) profile.push_back({rw, rp + (h - rp) * j / 8});
  return profile;
}

// The revolved cup over `cells` of the 24 sectors (all 24: closed); the
// pole is node 1, ring j column s is node 2 + (j - 1) columns + s.
TestKmi Cup(int cells, bool sliding = true) {
  const auto profile = CupProfile();
  const bool closed = cells == 24;
  // An open sector needs one more column than cells to bound its last cell; the closed cup reuses
  // column 0 for that.
  const int columns = closed ? 24 : cells + 1;
  TestKmi k = KmiGrid(1, 1);
  k.nodes.clear();
  k.elements.clear();
  k.nodes.push_back({1, 0, 0, 0});
  for (const auto &p : profile)
    for (int s = 0; s < columns; ++s) {
      const double ph = 2 * M_PI * s / 24;
      k.nodes.push_back({static_cast<int>(k.nodes.size()) + 1, Round6(p[0] * std::cos(ph)),
                         Round6(p[0] * std::sin(ph)), Round6(p[1])});
    }
  // The modulo closes the whole cup: id(1, 24) is node 2 again. In a sector s stays below columns,
  // so it has no effect; with 4 cells id(2, 4) is 2 + 5 + 4 = 11.
  auto id = [&](int j, int s) { return 2 + (j - 1) * columns + s % columns; };
  int label = 1;
  // The fan comes first and the rings follow outwards, cell by cell. The thickness comparison in
  // the test relies on this element order.
  for (int s = 0; s < cells; ++s) k.elements.push_back({label++, 1, 1, 0, 2, {1, id(1, s), id(1, s + 1)}});
  for (int j = 1; j < static_cast<int>(profile.size()); ++j)
    for (int s = 0; s < cells; ++s)
      k.elements.push_back({label++, 1, 1, 0, 1, {id(j, s), id(j + 1, s), id(j + 1, s + 1), id(j, s + 1)}});
  k.continuation[1][0] = static_cast<int>(k.nodes.size());
  k.SetCounts();
  k.control[25] = 12 - 3;
  if (closed) return k;
  // Pole fixed; each radial edge slides along itself (the prescribed
  // displacement across it, at phi = its normal, is 0).
  const int rings = static_cast<int>(profile.size());
  std::vector<std::string> &l = k.Block("VIII").lines;
  // The comparison case holds the pole alone and leaves both radial edges free.
  if (!sliding) {
    l = {"1 1 0 0 1 0", "1 110000 0 0 0 0 0 0 0"};
    k.control[5] = 1;
    return k;
  }
  // One header for the pole and one for each edge, followed by the node lines in the same order.
  // The counts set at the end must match: 3 headers and, with 18 rings, 1 + 2 * 18 = 37 node
  // lines.
  l = {"1 1 0 0 1 0", "2 " + std::to_string(rings) + " 8 0 1 0", "3 " + std::to_string(rings) + " 8 0 1 0",
       "1 110000 0 0 0 0 0 0 0"};
  char line[128];
  for (int edge = 0; edge < 2; ++edge)
    for (int j = 1; j <= rings; ++j) {
      // The first edge lies on the x axis, so its normal is at 90 degrees. The second is turned by
      // the sector angle: 4 cells make 60 degrees and a normal at 150.
      const double phi = edge == 0 ? M_PI / 2 : M_PI / 2 + 2 * M_PI * cells / 24;
      // Seventeen significant digits carry the double through the text unchanged.
      std::snprintf(line, sizeof line, "%d 0 0 0 0 0 0 %.17g 0", id(j, edge == 0 ? 0 : cells), phi);
      l.push_back(line);
    }
  k.control[5] = 1 + 2 * rings;
  k.continuation[1][3] = 3;
  return k;
}

struct Cut {
  int status = -1;
  std::vector<std::array<double, 2>> blank;
  std::vector<double> thickness;
  std::string summary;
};

// Keeps the rows in file order, because the test finds nodes and elements by position. A row too
// short for the columns taken here makes at() throw.
Cut SolveCup(const TestKmi &k) {
  SolverCase c(k);
  Cut r;
  r.status = c.Run(false);
  r.summary = c.Summary();
  const KmoRows rows = ReadKmoRows(c.dir.Read("part.kmo"));
  for (const std::vector<double> &v : rows.nodes) r.blank.push_back({v.at(3), v.at(4)});
  for (const std::vector<double> &v : rows.elements) r.thickness.push_back(v.at(0));
  return r;
}

}  // namespace

TEST(SlidingSolve, SectorOfTheCupGivesTheWholeCup) {
  const int cells = 4, rings = static_cast<int>(CupProfile().size());
  const Cut whole = SolveCup(Cup(24)), sector = SolveCup(Cup(cells)), loose = SolveCup(Cup(cells, false));
  ASSERT_EQ(0, whole.status) << whole.summary;
  ASSERT_EQ(0, sector.status) << sector.summary;
  // One pole plus 18 rings of 5 columns, 91 nodes.
  ASSERT_EQ(static_cast<size_t>(1 + rings * (cells + 1)), sector.blank.size());
  double worst_radius = 0, worst_thickness = 0, loose_radius = 0;
  for (int j = 1; j <= rings; ++j) {
    // Column 0 stands for the whole ring, as the closed cup is taken to be axisymmetric. Radii are
    // measured from each blank's own pole, so a shift or turn between the blanks does not count.
    const auto &w = whole.blank[1 + (j - 1) * 24], &p0 = whole.blank[0];
    const double rw = std::hypot(w[0] - p0[0], w[1] - p0[1]);
    for (int s = 0; s <= cells; ++s) {
      const auto &q = sector.blank[1 + (j - 1) * (cells + 1) + s], &s0 = sector.blank[0];
      worst_radius = std::max(worst_radius, std::fabs(std::hypot(q[0] - s0[0], q[1] - s0[1]) / rw - 1));
      const auto &f = loose.blank[1 + (j - 1) * (cells + 1) + s], &f0 = loose.blank[0];
      loose_radius = std::max(loose_radius, std::fabs(std::hypot(f[0] - f0[0], f[1] - f0[1]) / rw - 1));
    }
  }
  // Here j = 0 is the fan and j = 1 to 17 are the quadrilateral rings, 18 bands in total. Both
  // runs use the same s, but the stride is 24 in the whole cup and cells in the sector.
  for (int j = 0; j < rings; ++j)
    for (int s = 0; s < cells; ++s) {
      const double tw = whole.thickness[static_cast<size_t>(j) * 24 + s];
      const double ts = sector.thickness[static_cast<size_t>(j) * cells + s];
      worst_thickness = std::max(worst_thickness, std::fabs(ts / tw - 1));
    }
  std::printf("sector against whole cup: radius %.2e, thickness %.2e relative (free edges: radius %.2e)\n",
              worst_radius, worst_thickness, loose_radius);
  EXPECT_LT(worst_radius, 0.005);
  EXPECT_LT(worst_thickness, 0.005);
  ASSERT_EQ(0, loose.status);
  EXPECT_GT(loose_radius, 0.05);  // the sliding edges are what makes the sector a cup
}
