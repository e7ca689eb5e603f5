#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "element_test_util.h"
#include "solver_output.h"

namespace {

// A run of the fixture with its free edges and boundary nodes, every point
// carrying the strain `blank_strain` (part to blank) in slot 1.
SolverRunPtr EdgeRun(const SolverFixture &f, const double blank_strain[3]) {
  SolverRunPtr run = BuildSolverRun(f);
  if (!run) return run;
  solver_run *r = run.get();
  int status = 0;
  find_boundary_nodes(r, &status, r->commons.nelem);
  EXPECT_EQ(0, status);
  solver_array_create(r->autobc.edge_force_vector, {2, r->commons.number_of_boundary_nodes});
  for (int e = 1; e <= r->commons.nelem; ++e)
    for (int p = 1; p <= 9; ++p)
      for (int k = 1; k <= 3; ++k) r->geometry_data.vegaus(k, 1, p, e) = blank_strain[k - 1];
  r->file_io_numbers.ipost = 11;
  return run;
}

struct EdgeRow {
  int element, node1, node2;
  double s[4];
};

std::vector<EdgeRow> EdgeRows(const std::string &text) {
  std::vector<EdgeRow> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // title
  while (std::getline(in, line)) {
    for (char &c : line)
      if (c == 'D') c = 'E';
    std::istringstream f(line);
    EdgeRow r{};
    f >> r.element >> r.node1 >> r.node2 >> r.s[0] >> r.s[1] >> r.s[2] >> r.s[3];
    rows.push_back(r);
  }
  return rows;
}

std::vector<EdgeRow> WriteEdges(solver_run *run) {
  ChannelCapture kmo(run, 11);
  int status = -1;
  output_of_edge_stresses(run, &status);
  EXPECT_EQ(0, status);
  return EdgeRows(kmo.Text());
}

// Rows carry three digits.
double Tol(double v) { return 5e-3 * std::fabs(v) + 1e-9; }

const double kPull[3] = {-0.05, 0.0, 0.0};  // the part is longer in x

}  // namespace

TEST(BoundaryNodes, GridOfFourHasEightLinkedEdges) {
  SolverRunPtr run = EdgeRun(SolverGridMesh(1, 2, 2), kPull);
  ASSERT_TRUE(run);
  const solver_commons &c = run->commons;
  EXPECT_EQ(8, c.number_of_boundary_nodes);
  ASSERT_EQ(8, c.number_of_free_edges);
  for (int b = 1; b <= 8; ++b) EXPECT_EQ(b < 5 ? b : b + 1, c.boundary_nodes_list(b));
  EXPECT_EQ(0, c.flag_on_boundary_node(5));
  EXPECT_EQ(5, c.flag_on_boundary_node(6));
  const SolverArray<solver_free_edge> &fe = run->autobc.free_edge;
  for (int i = 1; i <= 8; ++i) {
    const solver_free_edge &e = fe(i);
    ASSERT_GE(e.neighbour1, 1);
    ASSERT_GE(e.neighbour2, 1);
    EXPECT_EQ(e.node1, fe(e.neighbour1).node2) << i;
    EXPECT_EQ(e.node2, fe(e.neighbour2).node1) << i;
    EXPECT_EQ(i, fe(e.neighbour1).neighbour2) << i;
  }
  EXPECT_EQ((std::vector<int>{1, 1, 2}), (std::vector<int>{fe(1).element, fe(1).node1, fe(1).node2}));
}

TEST(BoundaryNodes, NineNodeQuadHasCornerToCornerEdges) {
  SolverRunPtr run = EdgeRun(SolverGridMesh(4, 1, 1), kPull);
  ASSERT_TRUE(run);
  EXPECT_EQ(8, run->commons.number_of_boundary_nodes);
  EXPECT_EQ(0, run->commons.flag_on_boundary_node(5));  // the centre
  ASSERT_EQ(4, run->commons.number_of_free_edges);
  const int local[4][2] = {{1, 3}, {3, 5}, {5, 7}, {7, 1}};
  for (int i = 1; i <= 4; ++i) {
    const solver_free_edge &e = run->autobc.free_edge(i);
    EXPECT_EQ(local[i - 1][0], e.local1);
    EXPECT_EQ(local[i - 1][1], e.local2);
    EXPECT_EQ(i == 1 ? 4 : i - 1, e.neighbour1);
    EXPECT_EQ(i == 4 ? 1 : i + 1, e.neighbour2);
  }
  normals_to_blank_edge(run.get());
  // Three stations on the bottom edge, all pointing out of the blank.
  for (int g = 0; g < 3; ++g) {
    EXPECT_NEAR(0.0, run->autobc.free_edge(1).normal[g][0], 1e-12);
    EXPECT_NEAR(-1.0, run->autobc.free_edge(1).normal[g][1], 1e-12);
  }
}

TEST(EdgeStresses, CornersTakeTheOtherEnd) {
  SolverFixture f = SolverGridMesh(1, 1, 1);
  f.part = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}};  // grid numbering
  SolverRunPtr run = EdgeRun(f, kPull);
  ASSERT_TRUE(run);
  std::vector<EdgeRow> rows = WriteEdges(run.get());
  ASSERT_EQ(8u, rows.size());
  // The internal forces are in equilibrium.
  double sum[2] = {0, 0};
  for (int b = 1; b <= 4; ++b)
    for (int k = 0; k < 2; ++k) sum[k] += run->autobc.edge_force_vector(k + 1, b);
  EXPECT_NEAR(0.0, sum[0], 1e-9);
  EXPECT_NEAR(0.0, sum[1], 1e-9);
  // Node 2 is the first row of edge 1 (its first end is a corner) and the
  // second row of edge 2, with the same mean cross-section of both edges.
  EXPECT_EQ(1, rows[0].node1);
  EXPECT_NEAR(rows[3].s[0], rows[0].s[0], 1e-9);
  EXPECT_NEAR(rows[3].s[1], rows[0].s[1], 1e-9);
  const double t0 = 0.04;
  EXPECT_NEAR(run->autobc.edge_force_vector(1, 2) / (1.5 * t0), rows[0].s[0], Tol(rows[0].s[0]));
  EXPECT_GT(rows[0].s[0], 0);  // the x pull at node 2
  // Normal (0, -1) on the bottom edge, (1, 0) on the right one.
  EXPECT_NEAR(-rows[0].s[1], rows[0].s[2], 1e-9);
  EXPECT_NEAR(rows[0].s[0], rows[0].s[3], 1e-9);
  EXPECT_NEAR(rows[3].s[0], rows[3].s[2], 1e-9);
  EXPECT_NEAR(rows[3].s[1], rows[3].s[3], 1e-9);
}

TEST(EdgeStresses, StripMiddleNodesAreSmooth) {
  SolverRunPtr run = EdgeRun(SolverGridMesh(1, 2, 1), kPull);
  ASSERT_TRUE(run);
  std::vector<EdgeRow> rows = WriteEdges(run.get());
  ASSERT_EQ(12u, rows.size());
  // Bottom edge 1-2 of element 1: its second end (node 2) continues straight
  // into the bottom edge of element 2, so it keeps that end.
  ASSERT_EQ(2, rows[1].node2);
  const int b2 = run->commons.flag_on_boundary_node(2);
  EXPECT_NEAR(run->autobc.edge_force_vector(2, b2) / 0.04, rows[1].s[1], Tol(rows[1].s[1]));
  EXPECT_NEAR(0.0, rows[1].s[0], 1e-6);
}

TEST(EdgeStresses, TurnsBeyondThirtyDegreesAreCorners) {
  // Two cells in x with the shared bottom node 2 pulled down by d: the bottom
  // edges turn by 2 atan d there. 20 degrees is smooth (cos 0.94 above 0.87),
  // 40 degrees a corner (cos 0.77), where a row takes the edge's other end.
  const double deg = M_PI / 180, t0 = 0.04;
  for (double turn : {20 * deg, 40 * deg}) {
    SCOPED_TRACE(turn / deg);
    SolverFixture f = SolverGridMesh(1, 2, 1);
    const double d = std::tan(turn / 2), len = std::hypot(1.0, d);
    f.part[1] = {1, -d, 0};
    f.blank = f.part;
    SolverRunPtr run = EdgeRun(f, kPull);
    ASSERT_TRUE(run);
    std::vector<EdgeRow> rows = WriteEdges(run.get());
    ASSERT_EQ(12u, rows.size());
    std::size_t r12 = 0, r23 = 0;  // first rows of the bottom edges
    for (std::size_t r = 0; r < rows.size(); r += 2) {
      if (rows[r].node1 == 1 && rows[r].node2 == 2) r12 = r;
      if (rows[r].node1 == 2 && rows[r].node2 == 3) r23 = r;
    }
    ASSERT_NE(r12, r23);
    EXPECT_NEAR(std::cos(turn), cosine_with_neighbor_edge(run.get(), static_cast<int>(r12 / 2 + 1), 2), 1e-9);
    const bool smooth = std::cos(turn) > 0.87;
    const solver_commons &c = run->commons;
    const SolverArray<double> &efv = run->autobc.edge_force_vector;
    // Row 2 of edge 1-2 and row 1 of edge 2-3: at
    // node 2 over the mean section of both bottom edges when smooth, else at
    // the far ends over the mean with the upright edges (length 1).
    const int b_row1 = c.flag_on_boundary_node(smooth ? 2 : 1), b_row2 = c.flag_on_boundary_node(smooth ? 2 : 3);
    const double a = (smooth ? len : (len + 1) / 2) * t0;
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(efv(k + 1, b_row1) / a, rows[r12 + 1].s[k], Tol(efv(k + 1, b_row1) / a)) << k;
      EXPECT_NEAR(efv(k + 1, b_row2) / a, rows[r23].s[k], Tol(efv(k + 1, b_row2) / a)) << k;
    }
    // Outward normal of edge 1-2: (-d, -1) / len.
    const EdgeRow &row = rows[r12 + 1];
    EXPECT_NEAR((-d * row.s[0] - row.s[1]) / len, row.s[2], Tol(row.s[2]) + 1e-3 * std::fabs(row.s[0]));
  }
}

TEST(EdgeStresses, OpenEndUsesItsOwnEdge) {
  SolverRunPtr run = EdgeRun(SolverGridMesh(1, 1, 1), kPull);
  ASSERT_TRUE(run);
  run->autobc.free_edge(1).neighbour1 = 0;
  std::vector<EdgeRow> rows = WriteEdges(run.get());
  ASSERT_EQ(8u, rows.size());
  // First row from node 1 with this edge's own section and normal.
  const double fx = run->autobc.edge_force_vector(1, 1), fy = run->autobc.edge_force_vector(2, 1);
  EXPECT_NEAR(fx / 0.04, rows[0].s[0], Tol(fx / 0.04));
  EXPECT_NEAR(fy / 0.04, rows[0].s[1], Tol(fy / 0.04));
  EXPECT_NEAR(-fy / 0.04, rows[0].s[2], Tol(fy / 0.04));
}

TEST(NodalFrames, UpDownAndTilted) {
  struct Case {
    std::vector<std::array<double, 3>> part;
    std::vector<int> conn;
    double V1[3], V2[3], V3[3];
  };
  const double a = std::sqrt(0.5);
  const Case cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 2, 3, 4}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 4, 3, 2}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}, {1, 2, 3, 4}, {1, 0, 0}, {0, a, a}, {0, -a, a}},
  };
  for (const Case &k : cases) {
    SolverFixture f;
    f.part = k.part;
    f.elements.push_back({1, k.conn});
    SolverRunPtr run = BuildSolverRun(f);
    ASSERT_TRUE(run);
    solver_geometry_data &g = run->geometry_data;
    solver_array_create(g.nodal_normal, {3, 4});
    solver_array_create(g.two_nodal_tangents, {6, 4});
    int status = -1;
    nodal_r_s_t_coordinate_system(run.get(), &status);
    EXPECT_EQ(0, status);
    for (int n = 1; n <= 4; ++n)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(k.V3[j - 1], g.nodal_normal(j, n), 1e-12) << n << " " << j;
        EXPECT_NEAR(k.V1[j - 1], g.two_nodal_tangents(j, n), 1e-12) << n << " " << j;
        EXPECT_NEAR(k.V2[j - 1], g.two_nodal_tangents(j + 3, n), 1e-12) << n << " " << j;
      }
  }
}

TEST(NodalFrames, ZeroNormalFailsAfterItsLines) {
  SolverFixture f = SolverGridMesh(1, 1, 1);
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  // Collapse the element onto a line after its frame was taken.
  for (int n = 1; n <= 4; ++n) run->finite_elements.nodal_coordinates(2, n) = 0;
  solver_geometry_data &g = run->geometry_data;
  solver_array_create(g.nodal_normal, {3, 4});
  solver_array_create(g.two_nodal_tangents, {6, 4});
  ChannelCapture sum(run.get(), SOLVER_SUMMARY);
  int status = 0;
  nodal_r_s_t_coordinate_system(run.get(), &status);
  EXPECT_EQ(1, status);
  EXPECT_EQ(" Error: Zero Length Normal Vector\n detected during punch force calculations\n"
            " Check element no. 101\n",
            sum.Text());
}

TEST(PunchForce, SlopeCarriesItsMembraneForceUp) {
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // Rising in y (nodes 3 and 4 on top), then falling (nodes 1 and 2 on top).
  const std::vector<std::vector<std::array<double, 3>>> parts = {
      {{0, 0, 0}, {1, 0, 0}, {0, c, s}, {1, c, s}}, {{0, 0, s}, {1, 0, s}, {0, c, 0}, {1, c, 0}}};
  for (const auto &part : parts) {
    SCOPED_TRACE(part[0][2]);
    SolverFixture f = SolverGridMesh(1, 1, 1);
    f.part = part;
    f.blank = {{0, 0, 0}, {1, 0, 0}, {0, 0.9, 0}, {1, 0.9, 0}};
    const double pull[3] = {0.0, -0.1, 0.0};  // along the slope
    SolverRunPtr run = EdgeRun(f, pull);
    ASSERT_TRUE(run);
    solver_geometry_data &g = run->geometry_data;
    solver_array_create(g.nodal_normal, {3, 4});
    solver_array_create(g.two_nodal_tangents, {6, 4});
    solver_array_create(g.part_thickness, {9, 1});
    solver_array_fill(g.part_thickness, 0.036);
    int status = -1;
    nodal_r_s_t_coordinate_system(run.get(), &status);
    ASSERT_EQ(0, status);
    double force = 1.5;
    output_of_punch_force(run.get(), &status, &force);
    EXPECT_EQ(0, status);
    // The slope's membrane force (sigma_yy t per unit width) lifts the upper
    // edge by its vertical share.
    int m = 1;
    double coef[3], e[3], sigma[3];
    solver_mat_point point;
    solver_forming_point(run.get(), 1, 1, &m, coef, &point, e);
    solver_secant_stress(run.get(), point, coef, e, sigma);
    EXPECT_NEAR(1.5 + sigma[1] * 0.036 * s, force, 1e-9 * force);
    EXPECT_FALSE(run->boundary_conditions.assembled_3d_load.exists());
  }
}
