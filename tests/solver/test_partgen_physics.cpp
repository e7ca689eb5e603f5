// Whole solves of generated parts, made, prepared and written as the profile
// run makes its part: area and volume of every shape, and the cup read back
// from its NASTRAN file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model.h"
#include "nastran.h"
#include "partgen_lib.h"
#include "solver_test_util.h"
#include "vell.h"

namespace {

// What one solve leaves for the checks. The geometry is copied out of the model before it is
// destroyed and the control line comes from the written input, so nothing here refers back to the
// model or the temporary directory.
struct Generated {
  Solved s;
  std::map<int, double> facet_area;  // by element label, from the model's nodes
  std::vector<std::array<double, 3>> nodes;
  double t0 = 0;
  std::string summary;
  std::vector<int> control;  // first control line of the input
};

// Finds the block title and parses the integers on the line below it. The 24 is the length of the
// title with its newline, so the substring starts at the first number; it ends before the next
// newline, or numbers of later lines would be read too. A missing title gives an empty vector,
// which the size check in the plate test catches.
std::vector<int> ControlLine(const std::string &kmi) {
  std::vector<int> v;
  const std::size_t at = kmi.find("block II  Control Line \n");
  if (at == std::string::npos) return v;
  std::istringstream line(kmi.substr(at + 24, kmi.find('\n', at + 24) - at - 24));
  for (int x; line >> x;) v.push_back(x);
  return v;
}

// Half the length of the cross product of the edges from a, so the winding does not matter and a
// degenerate triangle gives 0. Edges (3, 0, 0) and (0, 4, 0) give the normal (0, 0, 12) and the
// area 6.
double TriangleArea(const float *a, const float *b, const float *c) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// Facet areas (a quadrilateral as two triangles) and node positions.
void TakeGeometry(const Model *m, Generated *g) {
  auto at = [m](int id) { return ModelNode(m, id)->coord[0]; };
  for (int i = 1; i <= m->num_elems; ++i) {
    const Element *e = ModelElement(m, i);
    double a = TriangleArea(at(e->conn[0]), at(e->conn[1]), at(e->conn[2]));
    // The split runs along the diagonal from corner 0 to corner 2; on a warped quadrilateral the
    // other diagonal can give a different area.
    if (e->nodes == 4) a += TriangleArea(at(e->conn[0]), at(e->conn[2]), at(e->conn[3]));
    g->facet_area[e->label] = a;
  }
  for (int i = 1; i <= m->num_nodes; ++i) {
    const float *c = at(i);
    g->nodes.push_back({c[0], c[1], c[2]});
  }
}

// Prepares and solves the model in the directory; the model is destroyed.
Generated SolveModel(Model *model, const TempDir &dir, const partgen::Controls &controls) {
  Generated g;
  const std::string where = dir.dir.string() + "/";
  const RunMaterial material = partgen::DefaultMaterial();
  g.t0 = material.thickness;
  // The order matters: a null model stops the chain before it is prepared, and the input is
  // written only once preparation has succeeded. After a failure the result holds t0 but no
  // geometry or results.
  if (!model || partgen::PreparePart(model, material, where, "part.kmi") != 0 ||
      partgen::WriteKmi(model, controls) != 0) {
    partgen::DestroyPart(model);
    return g;
  }
  // Has to come before DestroyPart; from there on the solve works from the files in the directory.
  TakeGeometry(model, &g);
  partgen::DestroyPart(model);
  const std::string kmi = dir.Path("part.kmi"), kmo = dir.Path("part.kmo");
  const int status = mainForVell3d(kmi.c_str(), kmo.c_str(), where.c_str(), 16384, "test", "part");
  g.summary = dir.Read("part.sum");
  g.control = ControlLine(dir.Read("part.kmi"));
  g.s = ReadResults(dir.Read("part.kmo"), g.summary);
  // Set after ReadResults, whose return value replaces g.s as a whole and would overwrite a status
  // stored earlier.
  g.s.status = status;
  return g;
}

Generated SolveSurface(const partgen::Surface &surface, int steps, bool convergence = false) {
  TempDir dir;
  return SolveModel(partgen::MakeModel(surface), dir, {steps, convergence});
}

// Same solve, but the model is loaded from a written NASTRAN file, so its coordinates carry the
// rounding of the cards. If the file cannot be written, the empty result has no nodes for the
// callers' size checks.
Generated SolveThroughNas(const partgen::Surface &surface, int steps) {
  TempDir dir;
  const std::string nas = dir.Path("part.nas");
  if (!partgen::WriteNas(nas, surface)) return Generated{};
  return SolveModel(LoadNASFile(nas.c_str(), nullptr), dir, {steps, false});
}

// Sum of t dA over the part: each element's mean row thickness times its
// facet area.
double Volume(const Generated &g) {
  // Element label to the sum and count of its thickness rows. Rows of 0.030 and 0.028 average to
  // 0.029, which on a facet of area 2 adds 0.058 to the volume.
  std::map<int, std::pair<double, int>> mean;
  for (std::size_t r = 0; r < g.s.row_element.size(); ++r) {
    auto &m = mean[g.s.row_element[r]];
    m.first += g.s.thickness[r];
    ++m.second;
  }
  double v = 0;
  for (const auto &kv : mean) v += kv.second.first / kv.second.second * g.facet_area.at(kv.first);
  return v;
}

double FacetSum(const Generated &g) {
  double a = 0;
  for (const auto &kv : g.facet_area) a += kv.second;
  return a;
}

struct ShapeCase {
  const char *name;
  partgen::Surface surface;
  int steps;
  bool nastran;  // also solved as read from its NASTRAN file
};

// The plates and the cylindrical patch unfold without strain, so their thickness should stay at
// t0. The cup and the caps have to stretch, so there the volume check really tests the computed
// thickness.
std::vector<ShapeCase> Shapes() {
  partgen::Plate plate;
  plate.nx = 6, plate.ny = 5, plate.z = 2.5, plate.distort = 0.15;
  plate.hole_x = 2, plate.hole_y = 2, plate.hole_nx = 2, plate.hole_ny = 1;
  partgen::Plate tilted;
  tilted.nx = 4, tilted.ny = 4, tilted.tilt = 30;
  return {{"plate with hole", partgen::FlatPlate(plate), 4, false},
          {"tilted plate", partgen::FlatPlate(tilted), 6, false},
          {"cylindrical patch", partgen::CylinderPatch(3.0, 120.0, 4.0, 8, 4), 8, false},
          {"cup", partgen::CupPart(partgen::Cup{}), 12, true},
          {"cap 60", partgen::Cap(5.0, 60.0, 8, 24), 12, true},
          {"cap 90", partgen::Cap(5.0, 90.0, 8, 24), 12, true}};
}

// The summary prints the area to four decimals.
const double kPrinted = 5e-5;

// A failed ASSERT leaves just this helper, so the caller's loop still goes on to the next shape.
void ExpectAreaAndVolume(const ShapeCase &c, const Generated &g, const std::string &name) {
  ASSERT_EQ(0, g.s.status) << name;
  ASSERT_EQ(c.surface.nodes.size(), g.s.blank.size()) << name;
  const double facets = FacetSum(g);
  // Relative tolerance for the arithmetic plus the rounding of the printed area: facets of 100
  // allow 1e-4 + 5e-5.
  EXPECT_NEAR(facets, g.s.area, 1e-6 * facets + kPrinted) << name;
  // Plastic flow keeps the volume, so the flat blank at its initial thickness must hold as much
  // material as the formed part, here to 0.5 %.
  const double blank_volume = g.t0 * g.s.blank_size;
  EXPECT_NEAR(blank_volume, Volume(g), 0.005 * blank_volume) << name;
}

}  // namespace

TEST(GeneratedParts, AreaIsTheFacetSumAndVolumeIsKept) {
  for (const ShapeCase &c : Shapes()) {
    ExpectAreaAndVolume(c, SolveSurface(c.surface, c.steps), c.name);
    if (c.nastran) ExpectAreaAndVolume(c, SolveThroughNas(c.surface, c.steps), std::string(c.name) + " via NASTRAN");
  }
}

// A convergence run; the written controls reach the solver.
TEST(GeneratedParts, FlatPlateKeepsItsThicknessAndArea) {
  partgen::Plate plate;
  plate.nx = 5, plate.ny = 4, plate.z = -1.25, plate.distort = 0.2;
  plate.hole_x = 1, plate.hole_y = 1, plate.hole_nx = 2, plate.hole_ny = 2;
  const Generated g = SolveSurface(partgen::FlatPlate(plate), 3, true);
  ASSERT_EQ(0, g.s.status) << g.summary;
  EXPECT_TRUE(Contains(g.summary, ">>>Limiting Condition on Thining is OFF"));
  EXPECT_TRUE(Contains(g.summary, "Auto bending is OFF"));
  // Guards the indexing below, which goes up to entry 25.
  ASSERT_EQ(30u, g.control.size());
  EXPECT_EQ(1, g.control[12]);   // convergence run
  EXPECT_EQ(1, g.control[21]);   // no thinning limit
  EXPECT_EQ(0, g.control[24]);   // logarithmic strains
  EXPECT_EQ(0, g.control[25]);   // steps - 3
  // 5 by 4 unit cells less the 2 by 2 hole: 20 - 4 = 16.
  EXPECT_NEAR(16.0, g.s.blank_size, kPrinted);
  for (double t : g.s.thickness) EXPECT_NEAR(g.t0, t, 1e-6);
  for (double e : g.s.strain) EXPECT_LT(std::fabs(e), 1e-6);
  EXPECT_EQ(0.0, g.s.energy);
  EXPECT_EQ(0.0, g.s.force);
}

TEST(GeneratedParts, CupReadFromItsNastranFileAgreesToTheCardRounding) {
  const partgen::Surface cup = partgen::CupPart(partgen::Cup{});
  const Generated direct = SolveSurface(cup, 12);
  const Generated nas = SolveThroughNas(cup, 12);
  ASSERT_EQ(0, direct.s.status);
  ASSERT_EQ(0, nas.s.status);
  // Both runs must number the nodes alike, since they are compared index by index.
  ASSERT_EQ(direct.nodes.size(), nas.nodes.size());
  // Eight columns keep four decimals of these coordinates.
  double moved = 0;
  for (std::size_t i = 0; i < direct.nodes.size(); ++i)
    for (int k = 0; k < 3; ++k) moved = std::max(moved, std::fabs(direct.nodes[i][k] - nas.nodes[i][k]));
  // Some coordinate has to differ, or the comparison would not show that the rounded coordinates
  // of the file were used.
  EXPECT_GT(moved, 0.0);
  // Half a unit of the fourth decimal, plus a margin for the single-precision coordinates.
  EXPECT_LE(moved, 5e-5 + 1e-6);
  // A shift of the rounding on a part of size 5 moves areas by about 2e-5.
  EXPECT_NEAR(direct.s.area, nas.s.area, 2e-5 * direct.s.area + kPrinted);
  EXPECT_NEAR(direct.s.blank_size, nas.s.blank_size, 2e-5 * direct.s.blank_size);
  ASSERT_EQ(direct.s.thickness.size(), nas.s.thickness.size());
  for (std::size_t r = 0; r < direct.s.thickness.size(); ++r)
    EXPECT_NEAR(direct.s.thickness[r], nas.s.thickness[r], 1e-3 * direct.t0) << r;
  ASSERT_EQ(direct.s.blank.size(), nas.s.blank.size());
  for (std::size_t i = 0; i < direct.s.blank.size(); ++i)
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(direct.s.blank[i][k], nas.s.blank[i][k], 4 * 5e-5) << i;
}
