/*
 * Checks what the solver gathers around an element: its neighbours, its record, the loaded edges
 * on it and the bending along a path through the mesh. BuildSolverRun leaves the neighbour tables
 * filled, and update_element then collects one element's node data for interpolation to a point.
 * The bending tests prepare such a point and pass it to bending_friction, whose result depends on
 * the neighbours in curvature.iside. Flags and tables changed by hand must be set before the call
 * that reads them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "element_test_util.h"
#include "solver_curvature.h"
#include "solver_element.h"

namespace {

// Column k of iside holds the neighbour across side k, from node k to the next one, and 0 on the
// boundary. Element 1 meets element 2 across side 2-5 and element 3 across side 5-4.
TEST(Adjacency, TwoByTwoGrid) {
  SolverRunPtr run = BuildSolverRun(SolverGridMesh(1, 2, 2));
  ASSERT_TRUE(run);
  const SolverArray<int> &iside = run->curvature.iside;
  const SolverArray<int> &nx = run->curvature.nod_xcon;
  // Element 1 on nodes 1, 2, 5, 4: bottom and left on the boundary.
  const int expected[4][4] = {{0, 2, 3, 0}, {0, 0, 4, 1}, {1, 4, 0, 0}, {2, 0, 0, 3}};
  for (int e = 1; e <= 4; ++e)
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(iside(e, k), k <= 4 ? expected[e - 1][k - 1] : 0) << e << " " << k;
  // Column 1 of nod_xcon is the number of elements at the node and the rest lists them; four at
  // the middle node make five columns.
  EXPECT_EQ(nx.size(2), 5);
  EXPECT_EQ(nx(5, 1), 4);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(nx(5, k + 1), k);
  EXPECT_EQ(nx(1, 1), 1);
  int status = 0;
  // The tables already exist from building the run, and a second call is expected to report status
  // 2.
  adjacency(run.get(), 4, 9, 9, &status);
  EXPECT_EQ(status, 2);
}

TEST(Adjacency, NonManifoldSideTakesTheLastElement) {
  // Three triangles on the side 1-2.
  SolverFixture f;
  f.part = {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}};
  // Elements 2 and 3 both list the side as 2-1 and still find each other, so the order of its two
  // nodes does not matter.
  f.elements = {{2, {1, 2, 3}}, {2, {2, 1, 4}}, {2, {2, 1, 5}}};
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->curvature.iside(1, 1), 3);
  EXPECT_EQ(run->curvature.iside(2, 1), 3);
  EXPECT_EQ(run->curvature.iside(3, 1), 2);
}

// Each side is split at its middle node into two segments, so a neighbour appears twice: across
// segments 3 and 4 from the left element, 7 and 8 from the right one.
TEST(Adjacency, NineNodeElementsHaveEightSegments) {
  SolverRunPtr run = BuildSolverRun(SolverGridMesh(4, 2, 1));
  ASSERT_TRUE(run);
  const int right[8] = {0, 0, 2, 2, 0, 0, 0, 0};
  const int left[8] = {0, 0, 0, 0, 0, 0, 1, 1};
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(run->curvature.iside(1, k), right[k - 1]) << k;
    EXPECT_EQ(run->curvature.iside(2, k), left[k - 1]) << k;
  }
  // The centre node of element 1 (lattice point (1, 1), node 7) is in no list.
  EXPECT_EQ(run->curvature.nod_xcon(7, 1), 0);
}

TEST(ElementRecord, FieldsSpansAndPointPositions) {
  SolverFixture f = SolverGridMesh(1, 1, 1, 2.0);
  StretchBlank(&f, 1.5, 0, 0, 1);
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  // The binder height is set before update_element so that the record takes it up.
  for (int n = 1; n <= 4; ++n) run->finite_elements.nodes_on_binder(3, n) = -1.0;
  solver_element r;
  update_element(run.get(), &r, 1);
  EXPECT_EQ(r.element_label, 101);
  EXPECT_EQ(r.node_count, 4);
  EXPECT_EQ(r.perimeter_node_count, 4);
  EXPECT_EQ(r.nodes[2], 4);
  EXPECT_EQ(r.blank[1][0], 3.0);
  // Node 2 is at x = 3 on the stretched blank and x = 2 on the part; the shift is blank less part.
  EXPECT_EQ(r.blank_shift[1][0], 1.0);
  EXPECT_EQ(r.binder_shift[1][0], 1.0);
  const double span1[3] = {0, 2, 0}, span2[3] = {-2, 0, 0};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(r.span1[c], span1[c]);
    EXPECT_EQ(r.span2[c], span2[c]);
  }
  double N[9], d[18];
  // At the centre of a quadrilateral the four functions are each 1 / 4, so the interpolated values
  // are plain averages.
  eform(d, 0, 0, 4, N);
  solver_mat_point p{};
  update_point_coordinates(&p, r, N);
  EXPECT_EQ(p.element_number, 1);
  EXPECT_DOUBLE_EQ(p.part_position[0], 1.0);
  EXPECT_DOUBLE_EQ(p.binder_position[2], -1.0);
  // Average part x is 1 and average blank x 1.5. The point stores part less blank, the opposite
  // sign to the shift in the record.
  EXPECT_DOUBLE_EQ(p.unfolded_displacement[0], -0.5);
  EXPECT_DOUBLE_EQ(p.binder_offset[0], -0.5);
}

TEST(ElementRecord, TubeSeamShiftsOnlyTheRecord) {
  SolverFixture f = SingleElement(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  f.blank = {{0, -0.1, 0}, {1, -0.1, 0}, {1, 5.0, 0}, {0, 5.0, 0}};
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  run->commons.hydroforming_test_flag = 2;
  run->commons.tube_radius = 1.0;
  solver_element r;
  update_element(run.get(), &r, 1);
  // The blank spans 5.1 in y, more than 1.5 radii, so the low nodes move up by one circumference
  // to about 6.18 and end up beside those at 5.0.
  EXPECT_EQ(r.blank[0][1], -0.1 + 6.2831850051879883);
  EXPECT_EQ(r.blank[2][1], 5.0);
  EXPECT_EQ(r.blank_shift[0][1], -0.1);
  // The mesh table and blank_shift keep the unmoved value, so repeated updates do not add up.
  EXPECT_EQ(run->finite_elements.nodes_on_blank(2, 1), -0.1);
  run->commons.tube_radius = 4.0;  // a span of 5.1 is below 1.5 radii
  update_element(run.get(), &r, 1);
  EXPECT_EQ(r.blank[0][1], -0.1);
}

TEST(LoadedEdges, FirstTwoInScanOrderAndForeignNodes) {
  SolverFixture f = SolverGridMesh(1, 2, 1);
  f.edges.push_back({1, {1, 2, 0}, 100});
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  // Two tables of two edges: (edge 1, table 2), (edge 2, table 1) and
  // (edge 2, table 2) act on element 1; element 2 has (edge 1, table 1).
  solver_blankholding_force &h = run->blankholding_force;
  h.number_of_trac = 2;
  h.max_nods_in_trac = 2;
  solver_array_create(h.loaded_elements, {2, 2});
  solver_array_create(h.loaded_nodes, {3, 2, 2});
  solver_array_create(h.original_edge_length, {2, 2});
  solver_array_create(h.bh_force, {3, 2, 2, 2});
  // Tables vary fastest in the scan: element 1 is met at (1, 2), then (2, 1), and the third match
  // (2, 2) finds no room in r.
  const int elem[2][2] = {{2, 1}, {1, 1}};        // (edge, table)
  const int nodes[2][2][2] = {{{2, 3}, {4, 1}}, {{2, 3}, {1, 9}}};
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) {
      h.loaded_elements(j, i) = elem[j - 1][i - 1];
      h.loaded_nodes(1, j, i) = nodes[j - 1][i - 1][0];
      h.loaded_nodes(2, j, i) = nodes[j - 1][i - 1][1];
      // The length spells out edge and table, so 12 below means edge 1, table 2.
      h.original_edge_length(j, i) = 10 * j + i;
      h.bh_force(1, 2, j, i) = 100 * j + i;
    }
  solver_bhf_loaded r[2];
  // A leftover value in r[1] shows whether is_loaded overwrites the position of a node outside the
  // element.
  r[1].node_positions[1] = 77;
  is_loaded(run.get(), r, 1, 9);
  EXPECT_EQ(r[0].loaded_element, 1);
  EXPECT_EQ(r[0].edge_length, 12);
  // Forces are stored three per node, so index 3 is the first component at the second node.
  EXPECT_EQ(r[0].edge_forces[3], 102);
  // Positions count from 1 within the element: node 4 is the last of nodes 1, 2, 5, 4.
  EXPECT_EQ(r[0].node_positions[0], 4);
  EXPECT_EQ(r[0].node_positions[1], 1);
  EXPECT_EQ(r[0].node_positions[2], 0);
  EXPECT_EQ(r[1].edge_length, 21);
  EXPECT_EQ(r[1].node_positions[0], 2);
  EXPECT_EQ(r[1].node_positions[1], 0);  // node 3 is not in element 1
  // No table entry names element 3, so both records must lose what they held for element 1.
  is_loaded(run.get(), r, 3, 9);
  EXPECT_EQ(r[0].loaded_element, 0);
  EXPECT_EQ(r[1].loaded_element, 0);
}

// A strip of three quadrilaterals of width 0.05, the third tilted up by 30
// degrees, numbered left to right as order gives.
SolverRunPtr FoldStrip(const int order[3]) {
  const double h = 0.05, c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  SolverFixture f;
  // The last panel advances h * c and rises h * s, which keeps its width at 0.05.
  const double xs[4] = {0, h, 2 * h, 2 * h + h * c}, zs[4] = {0, 0, 0, h * s};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) f.part.push_back({xs[i], j * h, zs[i]});
  f.elements.resize(3);
  // order gives the element number at each place: {1, 3, 2} numbers the middle panel 3 and the
  // tilted one 2.
  for (int i = 0; i < 3; ++i) f.elements[order[i] - 1] = {1, {i + 1, i + 2, i + 6, i + 5}};
  return BuildSolverRun(f);
}

// The point at the centre of element e with the given path vector d, sliding
// vector u, previous strain and stress.
void PointIn(solver_run *run, int e, double dx, double ux) {
  solver_element &r = run->finite_elements.element;
  update_element(run, &r, e);
  double N[9], d[18];
  eform(d, 0, 0, 4, N);
  solver_mat_point &p = run->curvature.mat_point;
  update_point_coordinates(&p, r, N);
  // The point stores both vectors with reversed sign. They are written after
  // update_point_coordinates, which fills the same fields.
  p.binder_offset[0] = -dx;
  p.binder_offset[1] = 0;
  p.unfolded_displacement[0] = -ux;
  p.unfolded_displacement[1] = 0;
  const double coef[3] = {0.66666668653488159 * 2, 0.5, 0.25};
  update_point_props_for_output(run, &p, coef, 1);
  // Thickness, strain and stress come after the property update so that these values stand
  // whatever it writes.
  p.thickness = 0.04;
  p.previous_strain[0] = -0.1;
  p.previous_strain[1] = 0.05;
  p.previous_strain[2] = 0;
  p.stress[0] = -1000;
  p.stress[1] = p.stress[2] = 0;

}

double PreBend(solver_run *run, int e, double dx, double out[3]) {
  PointIn(run, e, dx, 0);
  // The value 99 shows whether the routine really writes zeros when there is no pre-bend strain.
  out[0] = out[1] = out[2] = 99;
  int status = 0;
  bending_friction(run, &status, run->finite_elements.element, &run->curvature.mat_point, out);
  EXPECT_EQ(status, 0);
  return out[0];
}

// The path runs in +x from the flat first panel towards the fold between the second and third.
// Being along x, it may fill only the first component, which is capped at 0.15.
TEST(BendPath, FoldGivesACappedPreBendStrainAlongThePath) {
  const int order[3] = {1, 2, 3};
  SolverRunPtr run = FoldStrip(order);
  ASSERT_TRUE(run);
  double pre[3];
  const double S = PreBend(run.get(), 1, 1.0, pre);
  EXPECT_GT(S, 0);
  EXPECT_LE(S, 0.15000000596046448);
  EXPECT_EQ(pre[1], 0);
  EXPECT_EQ(pre[2], 0);
}

TEST(BendPath, PathsThatGiveNoPreBendStrain) {
  const int order[3] = {1, 3, 2};
  SolverRunPtr run = FoldStrip(order);
  ASSERT_TRUE(run);
  double pre[3];
  // A positive result first shows that this numbering works, so the zeros below come from the
  // changed path.
  EXPECT_GT(PreBend(run.get(), 1, 1.0, pre), 0);
  // Out through the free edge on the left.
  EXPECT_EQ(PreBend(run.get(), 1, -1.0, pre), 0);
  // No distance to the binder.
  EXPECT_EQ(PreBend(run.get(), 1, 0.0, pre), 0);
  EXPECT_EQ(pre[2], 0);
  // The last element leads back into the highest-numbered element entered.
  run->curvature.iside(2, 2) = 3;
  EXPECT_EQ(PreBend(run.get(), 1, 1.0, pre), 0);
  EXPECT_EQ(pre[0], 0);
}

TEST(BendPath, FrictionNeedsSlipAboveTheThreshold) {
  const int order[3] = {1, 2, 3};
  SolverRunPtr run = FoldStrip(order);
  ASSERT_TRUE(run);
  double pre[3];
  int status = 0;
  // A slip of exactly this size still gives no friction, so the limit itself is excluded.
  PointIn(run.get(), 2, 1.0, 0.019700000062584877);
  EXPECT_EQ(bending_friction(run.get(), &status, run->finite_elements.element, &run->curvature.mat_point, pre), 0);
  PointIn(run.get(), 2, 1.0, 0.04);
  const double f =
      bending_friction(run.get(), &status, run->finite_elements.element, &run->curvature.mat_point, pre);
  // Curvature at the point: the 30-degree fold over the element width, halved.
  EXPECT_NEAR(f, (M_PI / 6) / 0.05 / 2 * 1000 / 0.04 * 0.10000000149011612, 1e-6);
  // PointIn set this stress to -1000; reversing only its sign must bring the friction to 0.
  run->curvature.mat_point.stress[0] = 1000;  // a pull along the path
  EXPECT_EQ(bending_friction(run.get(), &status, run->finite_elements.element, &run->curvature.mat_point, pre), 0);
}

}  // namespace
