// The committed cup variants: converted, read back by the solver's own
// readers in thickmod's form, and run end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dyna_test_util.h"
#include "kmi_text.h"
#include "solver_ops.h"
#include "thickmod_case.h"
#include "thickmod_run.h"

namespace {

const solver_hooks kScripted = {[](solver_run *, int *s, void *) { *s = 0; }, nullptr, nullptr, 0, 0, 0, 0};

// Converts the case's deck into "qen.kmi"; the converter's code.
int Convert() {
  Dyna *d = CreateDyna();
  SetUnitFactors(d, 1);
  const int rc = MainDyna2QEN("QEN_blank_est.dyn", "qen.kmi", d, DYNA_CLASS_PUNCH);
  DestroyDyna(d);
  return rc;
}

std::string NextRecord(solver_run *run) {
  char line[SOLVER_RECORD + 1];
  rdline(run, run->input_channel, 0, 0, line, 0);
  return solver_field_text(line);
}

std::size_t Occurrences(const std::string &text, const std::string &part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::size_t LineCount(const std::string &text) {
  std::size_t n = 0;
  for (char ch : text) n += ch == '\n';
  return n;
}

// What the solver must find, counted from the cup's build: 6 rings give
// 13 x 13 nodes, 144 elements and 48 edges round the outer ring; the bead
// ring 4 has 32 nodes and edges; the blank is 4 x 4 elements.
struct Variant {
  const char *name;
  int npoin, nelem, nmats, nvfix, ntrac, bhf_edges, drawbeads, lockbeads, free_edges;
  double sheet = 1.0;  // the blank's section, mm
};

const Variant kVariants[] = {
    {"cup_plain", 169, 144, 2, 0, 0, 0, 0, 0, 48},      {"cup_drawbead", 169, 144, 2, 0, 0, 0, 32, 0, 48},
    {"cup_lockbead", 169, 144, 2, 0, 0, 0, 0, 4, 48},   {"cup_bhf", 169, 144, 2, 0, 1, 48, 0, 0, 48},
    {"cup_spc", 169, 144, 2, 2, 0, 0, 0, 0, 48},        {"cup_thickness", 169, 144, 2, 0, 0, 0, 0, 0, 48},
    {"cup_beta", 169, 144, 2, 0, 0, 0, 0, 0, 48},       {"cup_reversed", 169, 144, 2, 0, 0, 0, 0, 0, 48},
    {"cup_no_part_list", 194, 160, 2, 0, 0, 0, 0, 0, 64}, {"cup_two_parts", 169, 144, 3, 0, 0, 0, 0, 0, 48},
    {"cup_keyword_forms", 169, 144, 2, 0, 0, 0, 0, 0, 48}, {"cup_lower_case", 169, 144, 2, 0, 0, 0, 0, 0, 48},
    {"cup_curve_offset", 169, 144, 2, 0, 0, 0, 0, 0, 48},  {"cup_i10", 169, 144, 2, 0, 0, 0, 0, 0, 48},
    {"cup_part_inertia", 169, 144, 3, 0, 0, 0, 0, 0, 48},  {"cup_rigid_tool", 169, 144, 2, 0, 0, 0, 0, 0, 48, 1.2},
};

// Surface area of the selected elements of the case's deck and mesh.
double PunchArea(const std::string &deck, const std::string &mesh) {
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(deck, mesh, &rc);
  EXPECT_EQ(0, rc);
  return rc == 0 ? SelectedArea(d.get()) : 0.0;
}

}  // namespace

TEST(CupVariants, SolverReadersFindWhatWasWritten) {
  for (const Variant &v : kVariants) {
    SCOPED_TRACE(v.name);
    ThickmodCase c(std::string("thickmod/") + v.name);
    ASSERT_EQ(0, Convert());
    int status = -1;
    solver_run *run = ReadModel(c.dir.Path("qen.kmi"), &status, &kScripted, 1);
    EXPECT_EQ(0, status);
    EXPECT_EQ(v.npoin, run->commons.npoin);
    EXPECT_EQ(v.nelem, run->commons.nelem);
    EXPECT_EQ(v.nmats, run->commons.nmats);
    EXPECT_EQ(v.nvfix, run->commons.nvfix);
    loads_input(run, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(v.ntrac, run->commons.ntrac);
    if (v.ntrac) {
      EXPECT_EQ(v.bhf_edges, run->blankholding_force.max_nods_in_trac);
    }
    EXPECT_EQ(v.drawbeads, run->boundary_conditions.active_drawbead_elements);
    EXPECT_EQ(v.lockbeads, run->boundary_conditions.active_lockedbead_nodes);
    int ncurves = 0;
    udssc_input(run, &status, &ncurves);
    EXPECT_EQ(0, status);
    EXPECT_EQ(v.nmats - 1, ncurves);
    EXPECT_EQ("************************", NextRecord(run));
    destroy_solver_run(run);
  }
}

// Element blocks with thickness or angle cards and a punch facing down are
// read into the same record: the same solver input as the plain cup.
TEST(CupVariants, SameInputWhateverTheElementBlocks) {
  std::string plain;
  for (const char *name : {"cup_plain", "cup_thickness", "cup_beta", "cup_reversed", "cup_keyword_forms",
                           "cup_lower_case", "cup_curve_offset", "cup_i10"}) {
    ThickmodCase c(std::string("thickmod/") + name);
    ASSERT_EQ(0, Convert());
    const std::string kmi = c.dir.Read("qen.kmi");
    if (plain.empty()) plain = kmi;
    EXPECT_EQ(plain, kmi) << name;
  }
}

TEST(CupVariants, RunEndToEnd) {
  for (const Variant &v : kVariants) {
    SCOPED_TRACE(v.name);
    ThickmodCase c(std::string("thickmod/") + v.name);
    testing::internal::CaptureStdout();
    const int rc = qenThicknessAndBlankModule("QEN_blank_est.dyn", "QEN_blank_est.lin", DYNA_CLASS_PUNCH, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, rc) << out;
    EXPECT_EQ(2u + 3u * static_cast<std::size_t>(v.free_edges), LineCount(c.dir.Read("QEN_blank_est.lin")));
    const std::string copy = c.dir.Read("QEN_blank_est_thickness.mod");
    // Every element of the mesh, punch and blank, gets its thickness card.
    EXPECT_EQ(160u, CopyCards(copy).size());
    // In millimetre, near the 1 mm sheet (beads thin it more).
    const std::vector<double> t = PunchThicknesses(copy);
    EXPECT_EQ(static_cast<std::size_t>(v.nelem) * 4, t.size());
    EXPECT_GT(*std::min_element(t.begin(), t.end()), 0.6 * v.sheet);
    EXPECT_LT(*std::max_element(t.begin(), t.end()), 1.15 * v.sheet);
    // Without beads or blankholder lines the blank's area is near the punch
    // surface's: a one-step unfold keeps the volume, and the sheet thins
    // only a little over the nose (without part list the blank is unfolded
    // too, an outline of its own).
    const LinOutline o = ReadOutline(c.dir.Read("QEN_blank_est.lin"));
    EXPECT_EQ(v.nelem == 160 ? 2u : 1u, o.loop_areas.size());
    if (v.drawbeads || v.lockbeads || v.ntrac) continue;
    // The cup thins and thickens little about its sheet: the blank's section.
    double mean = 0.0;
    for (double x : t) mean += x / static_cast<double>(t.size());
    EXPECT_NEAR(v.sheet, mean, 0.01 * v.sheet);
    const std::string mesh = std::string(v.name) + "_mesh.mod";
    const double punch = PunchArea(c.dir.Read("QEN_blank_est.dyn"), c.dir.Read(mesh));
    double area = 0.0;
    for (double a : o.loop_areas) area += a;
    EXPECT_NEAR(1.0, area / punch, 0.01);
  }
}

// The punch's own rigid-tool section (1 mm) and *MAT_RIGID give way to the
// blank's 1.2 mm sheet and its material: the plain cup's input but for the
// thickness of block V, 1.2 / 25.4 in; and the two parts of one
// *PART_INERTIA keyword are those of two *PART keywords.
TEST(CupVariants, BlankSheetAndPartsOfOneKeyword) {
  const auto kmi = [](const char *name) {
    ThickmodCase c(std::string("thickmod/") + name);
    EXPECT_EQ(0, Convert()) << name;
    return c.dir.Read("qen.kmi");
  };
  std::string plain = kmi("cup_plain");
  const std::string line = "0 0.000000 0.000000 0.000000 0.000000 0.039370 0.000000 0.000000\n";
  ASSERT_EQ(2u, Occurrences(plain, line));
  for (std::size_t at; (at = plain.find(line)) != std::string::npos;)
    plain.replace(at, line.size(), "0 0.000000 0.000000 0.000000 0.000000 0.047244 0.000000 0.000000\n");
  EXPECT_EQ(plain, kmi("cup_rigid_tool"));
  EXPECT_EQ(kmi("cup_two_parts"), kmi("cup_part_inertia"));
}

// The program as main runs it, through the real solver: a flat plate unfolds
// onto itself, 360 x 240 mm, and keeps its 2 mm at every node.
TEST(CupVariants, ProgramOnAFlatPlate) {
  ThickmodCase c("thickmod/plate");
  EXPECT_EQ(0, ThickmodProgram());
  const std::vector<double> t = PunchThicknesses(c.dir.Read("QEN_blank_est_thickness.mod"));
  ASSERT_EQ(96u * 4u, t.size());
  // The solver input carries lengths in inch to six decimals: 1.3e-5 mm.
  const double near = 2e-5;
  for (double v : t) EXPECT_NEAR(2.0, v, near);
  const LinOutline o = ReadOutline(c.dir.Read("QEN_blank_est.lin"));
  ASSERT_EQ(1u, o.loop_areas.size());
  EXPECT_NEAR(360.0 * 240.0, o.loop_areas[0], 1200.0 * near);
  EXPECT_NEAR(-180.0, o.lo[0], near);
  EXPECT_NEAR(-120.0, o.lo[1], near);
  EXPECT_NEAR(180.0, o.hi[0], near);
  EXPECT_NEAR(120.0, o.hi[1], near);
}

// The example's solver input at a fixed clock, checked once by hand: node 1
// at -64.362374 mm is -2.533952 in, the curve's 255 MPa is 36983.321247 psi.
TEST(CupVariants, ExampleInputAsCommitted) {
  SetFakeClock(2026, 12, 15, 12, 0, 0);
  ThickmodCase c("thickmod");
  ASSERT_EQ(0, Convert());
  EXPECT_EQ(ThickmodCase::Text(DataPath("thickmod_golden/QEN_blank_est.kmi")), c.dir.Read("qen.kmi"));
}

// Two cups side by side, the second a copy of the first 300 mm along x
// with its elements listed the other way round: each unfolds as the cup
// alone does, to a blank of the cup's surface area.
TEST(CupVariants, TwoCupsWoundApartEachUnfold) {
  ThickmodCase c("thickmod/cup_plain");
  std::istringstream in(c.dir.Read("cup_plain_mesh.mod"));
  std::string mesh, nodes = "*NODE\n", elements = "*ELEMENT_SHELL\n", block;
  std::vector<int> punchNodes;
  std::vector<std::string> nodeLines;
  for (std::string l; std::getline(in, l);) {
    if (l.compare(0, 4, "*END") == 0) break;
    mesh += l + "\n";
    if (l[0] == '*') block = l;
    if (l[0] == '*' || l[0] == '$') continue;
    const std::vector<double> v = Numbers(l);
    if (block == "*NODE") nodeLines.push_back(l);
    if (block != "*ELEMENT_SHELL" || v.at(1) != 2) continue;
    char line[128];
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d\n", 50000 + static_cast<int>(v[0]), 2,
                  50000 + static_cast<int>(v[5]), 50000 + static_cast<int>(v[4]), 50000 + static_cast<int>(v[3]),
                  50000 + static_cast<int>(v[2]));
    elements += line;
    for (int k = 2; k < 6; ++k) punchNodes.push_back(static_cast<int>(v[static_cast<std::size_t>(k)]));
  }
  for (const std::string &l : nodeLines) {
    const std::vector<double> v = Numbers(l);
    if (std::find(punchNodes.begin(), punchNodes.end(), static_cast<int>(v.at(0))) == punchNodes.end()) continue;
    char line[160];
    std::snprintf(line, sizeof line, "%8d%16.6f%16.6f%16.6f\n", 50000 + static_cast<int>(v[0]), v[1] + 300.0, v[2],
                  v[3]);
    nodes += line;
  }
  c.dir.Write("cup_plain_mesh.mod", mesh + nodes + elements + "*END\n");
  const double punch = PunchArea(c.dir.Read("QEN_blank_est.dyn"), c.dir.Read("cup_plain_mesh.mod"));
  ASSERT_EQ(0, ThickmodProgram());
  const LinOutline o = ReadOutline(c.dir.Read("QEN_blank_est.lin"));
  ASSERT_EQ(2u, o.loop_areas.size());
  // Each cup's share of the punch surface, unfolded near its own area.
  for (double a : o.loop_areas) EXPECT_NEAR(1.0, a / (punch / 2), 0.01);
  EXPECT_NEAR(o.loop_areas[0], o.loop_areas[1], 1e-6 * o.loop_areas[0]);
  const std::vector<double> t = PunchThicknesses(c.dir.Read("QEN_blank_est_thickness.mod"));
  ASSERT_EQ(2u * 144u * 4u, t.size());
  EXPECT_GT(*std::min_element(t.begin(), t.end()), 0.6);
  EXPECT_LT(*std::max_element(t.begin(), t.end()), 1.15);
}
