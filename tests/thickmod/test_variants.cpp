// The committed cup variants: converted, read back by the solver's own
// readers in thickmod's form, and run end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

std::size_t ThicknessCards(const std::string &text) {
  std::istringstream in(text);
  std::size_t n = 0;
  for (std::string l; std::getline(in, l);) n += l.size() > 12 && l.compare(2, 2, ".0") != 0 && l[3] == '.' && l[13] == 'E';
  return n;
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

// The loops of an outline file's two-point lines, chained end to end: the
// area each encloses in x-y (shoelace) and the bounding box.
struct LinOutline {
  std::vector<double> loop_areas;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
};

LinOutline ReadOutline(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  struct Edge {
    std::string key[2];
    double x[2], y[2];
  };
  std::vector<Edge> edges;
  for (std::size_t i = 2; i + 2 < lines.size() + 0 && lines[i].compare(0, 4, "LINE") == 0; i += 3) {
    Edge e;
    for (int k = 0; k < 2; ++k) {
      const std::vector<double> v = Numbers(lines[i + 1 + static_cast<std::size_t>(k)]);
      e.key[k] = lines[i + 1 + static_cast<std::size_t>(k)];
      e.x[k] = v.at(0);
      e.y[k] = v.at(1);
    }
    edges.push_back(e);
  }
  LinOutline o;
  std::multimap<std::string, std::size_t> at;
  for (std::size_t j = 0; j < edges.size(); ++j)
    for (int k = 0; k < 2; ++k) {
      at.emplace(edges[j].key[k], j);
      o.lo[0] = std::min(o.lo[0], edges[j].x[k]);
      o.lo[1] = std::min(o.lo[1], edges[j].y[k]);
      o.hi[0] = std::max(o.hi[0], edges[j].x[k]);
      o.hi[1] = std::max(o.hi[1], edges[j].y[k]);
    }
  std::vector<bool> used(edges.size(), false);
  for (std::size_t s = 0; s < edges.size(); ++s) {
    if (used[s]) continue;
    double twice = 0.0;
    std::size_t j = s;
    int from = 0;
    while (!used[j]) {
      used[j] = true;
      const Edge &e = edges[j];
      twice += e.x[from] * e.y[1 - from] - e.x[1 - from] * e.y[from];
      const std::string &end = e.key[1 - from];
      auto range = at.equal_range(end);
      for (auto it = range.first; it != range.second; ++it)
        if (!used[it->second]) {
          j = it->second;
          from = edges[j].key[0] == end ? 0 : 1;
          break;
        }
    }
    o.loop_areas.push_back(std::fabs(twice) / 2.0);
  }
  return o;
}

// The thickness values of the copy's thickness lines that are not 0.0 (the
// nodes of the punch).
std::vector<double> PunchThicknesses(const std::string &copy) {
  std::istringstream in(copy);
  std::vector<double> out;
  for (std::string l; std::getline(in, l);) {
    if (l.size() < 14 || l[3] != '.' || l[13] != 'E') continue;
    const std::vector<double> v = Numbers(l);
    for (std::size_t k = 0; k < 4 && k < v.size(); ++k)
      if (v[k] != 0.0) out.push_back(v[k]);
  }
  return out;
}

// Surface area of the selected elements of the case's deck and mesh.
double PunchArea(const std::string &deck, const std::string &mesh) {
  int rc = -1;
  DynaPtr d = ReadDeckAndMesh(deck, mesh, &rc);
  EXPECT_EQ(0, rc);
  double area = 0.0;
  const MeshTable *et = d->element_table;
  for (int i = 0; rc == 0 && i < et->count; ++i) {
    const DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    const DynaNode *p[4];
    for (int k = 0; k < e.node_count; ++k) p[k] = NodeById(d.get(), e.nodes[k]);
    for (int k = 1; k + 1 < e.node_count; ++k) {
      const double u[3] = {p[k]->x - p[0]->x, p[k]->y - p[0]->y, p[k]->z - p[0]->z};
      const double v[3] = {p[k + 1]->x - p[0]->x, p[k + 1]->y - p[0]->y, p[k + 1]->z - p[0]->z};
      const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      area += 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    }
  }
  return area;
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
    EXPECT_EQ(160u, ThicknessCards(copy));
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
