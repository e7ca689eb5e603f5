// The converter's files as the solver's own readers take them, in
// thickmod's form: each reader ends at its block and finds what was written.
#include <gtest/gtest.h>

#include <string>

#include "dyna_fixture.h"
#include "fixtures.h"
#include "kmi_text.h"
#include "solver_ops.h"
#include "solver_test_util.h"

namespace {

// The first hook only reports status 0, so no equations are solved and a run's outcome depends on
// the file reading around it.
const solver_hooks kScripted = {[](solver_run *, int *s, void *) { *s = 0; }, nullptr, nullptr, 0, 0, 0, 0};

// Every load and constraint kind on the small mesh, two parts.
DynaSpec FullSpec() {
  // Spec ids are renumbered on writing: nodes 11 to 15 become 1 to 5, and elements 21 and 22
  // become 1 and 2. The expected values in the tests use the new numbers.
  DynaSpec s = SmallSpec();
  s.parts = {{2, 1, 1}, {3, 2, 2}};
  s.part_friction = 0.25;
  s.sections.push_back({2, {2.0, 2.0, 2.0, 2.0}});
  s.materials.push_back({2, 7.85e-9, 70000.0, 0.33, 100.0, 0.7, 101});
  s.curves.push_back({101, {0.0, 1.0}, {100.0, 200.0}});
  // Moving the second element to part 3 puts the 2 mm section and the second material to use.
  s.elements[1].part_id = 3;
  s.spcs = {{12, 1, 0}, {14, 0, 1}, {16, 1, 1}};
  s.bhf = {{{{21, 11, 12}, {22, 12, 15}}, 0.0, 100.0, 0.2}};
  s.beads = {{{{21, 12, 13, 1, 2}, {22, 15, 13, 1, 2}}, 50.0, 100.0}};
  s.lockbeads = {{15, 11}};
  return s;
}

// The model is destroyed as soon as its text is on disk, so whatever the readers find can only
// have come from the file.
struct Written {
  TempDir dir;
  std::string path;
  explicit Written(const DynaSpec &s) {
    Dyna *d = MakeDyna(s);
    path = dir.Write("qen.kmi", WriteKmiText(d).text);
    DestroyDyna(d);
  }
};

// Takes one record from wherever the last reader stopped, which shows where that was. The record
// is consumed, so a block reader called afterwards would miss its title.
std::string NextRecord(solver_run *run) {
  char line[SOLVER_RECORD + 1];
  rdline(run, run->input_channel, 0, 0, line, 0);
  return solver_field_text(line);
}

// The file member is declared first, so it is written before ReadModel opens it and outlives the
// run. Status starts at -1, so a 0 must have been set by the reader. Copying is deleted because
// two copies would destroy the same run.
struct Read {
  Written file;
  solver_run *run;
  int status = -1;
  explicit Read(const DynaSpec &s) : file(s) { run = ReadModel(file.path, &status, &kScripted, 1); }
  ~Read() { destroy_solver_run(run); }
  Read(const Read &) = delete;
  Read &operator=(const Read &) = delete;
};

}  // namespace

TEST(KmiRoundTrip, ModelBlocks) {
  Read r(FullSpec());
  ASSERT_EQ(0, r.status);
  const solver_commons &c = r.run->commons;
  const solver_geometry_data &g = r.run->geometry_data;
  EXPECT_EQ(5, c.npoin);
  EXPECT_EQ(2, c.nelem);
  // Two part groups plus the extra copy of the first, which is why groups 1 and 3 have the same
  // thickness below.
  EXPECT_EQ(3, c.nmats);
  // Three constraints are given, but node 16 has no number in the written mesh.
  EXPECT_EQ(2, c.nvfix);
  EXPECT_EQ(5, g.node_label(5));
  EXPECT_DOUBLE_EQ(2.0, r.run->finite_elements.nodal_coordinates(1, 5));
  EXPECT_EQ(1, g.matno(1));
  EXPECT_EQ(2, g.matno(2));
  EXPECT_EQ(2, g.ntype(2));
  // The sign is ignored: frontal solvers customarily negate a node number at its last appearance.
  EXPECT_EQ(5, std::abs(g.lnods(2, 2)));
  EXPECT_DOUBLE_EQ(30456852.791878, g.material_properties(1, 1));
  // Block V gives seven values per record after the leading number, so the fifth value of the
  // second record is property 7 + 5 = 12, and the sixth of the third is 14 + 6 = 20.
  EXPECT_DOUBLE_EQ(0.039370, g.material_properties(1, 12));
  EXPECT_DOUBLE_EQ(0.283394, g.material_properties(1, 20));
  EXPECT_DOUBLE_EQ(0.07874, g.material_properties(2, 12));
  EXPECT_DOUBLE_EQ(g.material_properties(1, 12), g.material_properties(3, 12));
  // Node 2 fixed in x, node 4 in y.
  EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 0, 0, 0, 1}), std::vector<int>(g.iffix.data, g.iffix.data + 8));
  EXPECT_EQ("block XI Force Boundary Condition", NextRecord(r.run));
}

TEST(KmiRoundTrip, LoadBlocksAndCurves) {
  Read r(FullSpec());
  ASSERT_EQ(0, r.status);
  // Continues on the channel ReadModel left at the title of block XI, so the readers must run in
  // file order.
  loads_input(r.run, &r.status);
  ASSERT_EQ(0, r.status);
  const solver_blankholding_force &b = r.run->blankholding_force;
  EXPECT_EQ(1, r.run->commons.ntrac);
  EXPECT_EQ(2, b.max_nods_in_trac);
  EXPECT_EQ(1, b.loaded_elements(1, 1));
  EXPECT_EQ(2, b.loaded_elements(2, 1));
  EXPECT_EQ(1, b.loaded_nodes(1, 1, 1));
  EXPECT_EQ(2, b.loaded_nodes(2, 1, 1));
  EXPECT_DOUBLE_EQ(1.0, b.original_edge_length(1, 1));
  EXPECT_NEAR(14503.76, b.bh_force(1, 2, 1, 1), 0.01);
  EXPECT_NEAR(14503.76 / 2.0, b.bh_force(2, 2, 2, 1), 0.01);  // the 2 mm part
  const solver_boundary_conditions &bc = r.run->boundary_conditions;
  ASSERT_EQ(2, bc.active_drawbead_elements);
  EXPECT_EQ(1, bc.drawbead(1).element);
  EXPECT_DOUBLE_EQ(1.0, bc.drawbead(1).start[0]);
  EXPECT_DOUBLE_EQ(-1.0, bc.drawbead(1).start[1]);
  EXPECT_DOUBLE_EQ(1.0, bc.drawbead(1).end[1]);
  EXPECT_DOUBLE_EQ(285.507089, bc.drawbead(2).force_per_length);
  EXPECT_EQ(0.0, bc.drawbead(2).strain_offset);
  EXPECT_EQ(-2, b.drawbead_flag(2));
  ASSERT_EQ(2, bc.active_lockedbead_nodes);
  EXPECT_EQ(5, bc.lockedbead(1).node);
  EXPECT_EQ(1, bc.lockedbead(2).node);
  // With two flags per node, entries 9 and 10 are x and y of node 5. No constraint in the spec
  // names that node, but the lockbead does.
  EXPECT_EQ(1, r.run->geometry_data.iffix(9));
  EXPECT_EQ(1, r.run->geometry_data.iffix(10));

  // The curve reader starts where the loads end: at the title of block XXVI.
  int ncurves = 0;
  udssc_input(r.run, &r.status, &ncurves);
  ASSERT_EQ(0, r.status);
  ASSERT_EQ(2, ncurves);
  const solver_stress_strain_curve &s = r.run->stress_strain_curve;
  // The resampled grid at strain 0.1, a point of the first curve (290 MPa),
  // and halfway up the second (150 MPa).
  EXPECT_DOUBLE_EQ(0.1, s.eps(18, 1));
  EXPECT_NEAR(42059.463379, s.sigma(18, 1), 1e-5);
  EXPECT_NEAR(150.0e6 / 6895.0, s.sigma(98, 2), 1e-2);
  // The curve reader leaves the separator after its block unread.
  EXPECT_EQ("************************", NextRecord(r.run));
}

// The whole driver, frontal solve scripted: every block read, the friction
// of block XXIX taken.
TEST(KmiRoundTrip, DriverReadsEveryBlock) {
  const struct {
    DynaSpec spec;
    const char *friction;
  } cases[] = {{SmallSpec(), "0.15"}, {FullSpec(), "0.25"}};
  for (const auto &k : cases) {
    Written w(k.spec);
    const std::string dir = w.dir.dir.string() + "/";
    std::vector<int> labels(5, 0);
    std::vector<double> thickness(5, 0.0);
    int unit_box[3] = {1, 5, 2};
    const std::string outline = w.dir.Path("blank.lin");
    vell_call call = {w.path.c_str(),   w.dir.Path("qen.kmo").c_str(), dir.c_str(), 16384, "test", "qen", 1,
                      outline.c_str(),  labels.data(), thickness.data(), unit_box, 5};
    // The call holds bare pointers, so output_path needs a named string that lives until the
    // bridge returns; the characters of a temporary end with its declaration.
    const std::string kmo = w.dir.Path("qen.kmo");
    call.output_path = kmo.c_str();
    EXPECT_EQ(0, vell3d_bridge(&call, &kScripted));
    const std::string sum = w.dir.Read("qen.sum");
    EXPECT_TRUE(Contains(sum, std::string("Auto bending is ON with friction coefficient          ") + k.friction))
        << sum;
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), labels);
    EXPECT_TRUE(w.dir.Exists("blank.lin"));
  }
}
