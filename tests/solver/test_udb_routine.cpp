/*
 * Checks the routine that moves a predicted blank's boundary nodes onto a user-defined outline and
 * lets the interior follow. UdbGrid builds a complete small run by hand; a test may alter that run
 * before Call, then reads the new positions through Blank. Elements flagged 0 form the minimum
 * part, whose nodes must stay where they are; with no such element the routine warns and the whole
 * interior may move. The first step places the boundary and a later step reuses it, so the calls
 * have to follow the step order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "solver_ops.h"
#include "solver_udb.h"

namespace {

struct Point2 {
  double x, y;
};

// A flat n x n grid of unit quads (nodes row by row, part = blank), its
// free edges counter-clockwise and an outline; istep 1 of nstep 3.
struct UdbGrid {
  TempDir dir;
  solver_run *run = create_solver_run();
  // Starts at a nonzero value, so a result of 0 shows that the routine sets the status itself and
  // does not stop on what it receives.
  int status = -1;
  int n;
  // Sets up a run whose elements are flagged 1, which means no minimum part. fixed_x lists nodes
  // held in x, and n counts nodes per side, one more than cells.
  UdbGrid(int cells, const std::vector<Point2> &outline, const std::vector<int> &fixed_x = {}) : n(cells + 1) {
    chan_open(run, SOLVER_SUMMARY, dir.Path("u.sum"), CHAN_UNKNOWN);
    solver_commons &c = run->commons;
    solver_geometry_data &g = run->geometry_data;
    solver_finite_elements &f = run->finite_elements;
    solver_user_defined_blank &u = run->user_defined_blank;
    c.npoin = n * n;
    c.nelem = cells * cells;
    c.istep = 1;
    c.nstep = 3;
    solver_array_create(f.nodal_coordinates, {3, c.npoin});
    solver_array_create(f.nodes_on_blank, {3, c.npoin});
    solver_array_create(g.lnods, {9, c.nelem});
    solver_array_create(g.ntype, {c.nelem});
    solver_array_create(g.number_of_nodes, {c.nelem});
    solver_array_create(g.element_label, {c.nelem});
    solver_array_create(g.iffix, {2 * c.npoin});
    solver_array_create(u.minimum_part_element_flag, {c.nelem});
    // Part and blank get the same flat coordinates, so a later difference between them comes from
    // the outline or from a test's own change.
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        for (SolverArray<double> *a : {&f.nodal_coordinates, &f.nodes_on_blank}) {
          (*a)(1, Node(i, j)) = i;
          (*a)(2, Node(i, j)) = j;
        }
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        const int e = j * cells + i + 1;
        // Corners run counter-clockwise from the lower left: with n = 4, element 1 has nodes 1, 2,
        // 6 and 5.
        const int nodes[4] = {Node(i, j), Node(i + 1, j), Node(i + 1, j + 1), Node(i, j + 1)};
        for (int k = 0; k < 4; ++k) g.lnods(k + 1, e) = nodes[k];
        g.ntype(e) = 2;
        g.number_of_nodes(e) = 4;
        g.element_label(e) = e;
        u.minimum_part_element_flag(e) = 1;
      }
    // The perimeter counter-clockwise from node 1.
    std::vector<int> ring;
    // Each loop stops short of the corner where the next one starts, so no node appears twice. For
    // 3 cells the ring is 1 2 3 4 8 12 16 15 14 13 9 5.
    for (int i = 0; i < cells; ++i) ring.push_back(Node(i, 0));
    for (int j = 0; j < cells; ++j) ring.push_back(Node(cells, j));
    for (int i = cells; i > 0; --i) ring.push_back(Node(i, cells));
    for (int j = cells; j > 0; --j) ring.push_back(Node(0, j));
    const int nb = static_cast<int>(ring.size());
    // A closed ring has as many edges as nodes, so one count serves both.
    c.number_of_boundary_nodes = c.number_of_free_edges = nb;
    solver_array_create(c.boundary_nodes_list, {nb});
    solver_array_create(run->autobc.free_edge, {nb});
    for (int k = 1; k <= nb; ++k) {
      c.boundary_nodes_list(k) = ring[k - 1];
      run->autobc.free_edge(k).node1 = ring[k - 1];
      // The modulus closes the ring: for k = nb the index is 0, and the last edge ends at node 1.
      run->autobc.free_edge(k).node2 = ring[k % nb];
    }
    c.nvfix = static_cast<int>(fixed_x.size());
    // At least one slot is made even when no node is fixed; nvfix stays 0 in that case.
    solver_array_create(g.nofix, {std::max(c.nvfix, 1)});
    for (int k = 1; k <= c.nvfix; ++k) {
      g.nofix(k) = fixed_x[k - 1];
      // iffix has two entries per node, x before y, so fixing node 2 in x sets entry 3 and leaves
      // y free at entry 4.
      g.iffix(2 * fixed_x[k - 1] - 1) = 1;
    }
    u.number_of_udb_boundary_points = static_cast<int>(outline.size());
    solver_array_create(u.udb_boundary, {2, std::max(1, u.number_of_udb_boundary_points)});
    for (size_t k = 0; k < outline.size(); ++k) {
      u.udb_boundary(1, static_cast<int>(k) + 1) = outline[k].x;
      u.udb_boundary(2, static_cast<int>(k) + 1) = outline[k].y;
    }
  }
  ~UdbGrid() { destroy_solver_run(run); }
  int Node(int i, int j) const { return j * n + i + 1; }
  int Call() {
    user_defined_blank_routine(run, &status);
    return status;
  }
  // Valid after Call, since the constructor does not create the new blank's table.
  Point2 Blank(int node) const {
    return {run->user_defined_blank.nodes_on_new_blank(1, node), run->user_defined_blank.nodes_on_new_blank(2, node)};
  }
  // Closes the channel, so a test that calls the routine again has to reopen the summary first.
  std::string Summary() {
    chan_close(run, SOLVER_SUMMARY, CHAN_KEEP);
    return dir.Read("u.sum");
  }
};

// Projects p onto each edge, including the one from the last point back to the first, and keeps
// the shortest distance. For (1, -0.5) and the edge from (-0.3, -0.3) to (1.5, -0.3), t = 2.34 /
// 3.24 = 0.72 and the distance is 0.2.
double DistanceToPolygon(Point2 p, const std::vector<Point2> &poly) {
  double best = 1e30;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    // Without the limits, a point beyond an edge's end would be measured to the edge's extension
    // and seem closer than it is. A zero-length edge has t = 0 and counts as a point.
    t = std::max(0.0, std::min(1.0, t));
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// A square 1.2 times the 3 x 3 blank about its centre, with mid-points.
const std::vector<Point2> kSquare = {{-0.3, -0.3}, {1.5, -0.3}, {3.3, -0.3}, {3.3, 1.5},
                                     {3.3, 3.3},   {1.5, 3.3},  {-0.3, 3.3}, {-0.3, 1.5}};

}  // namespace

TEST(UdbRoutine, BoundaryOnTheOutlineAndTheMinimumPartKept) {
  UdbGrid m(3, kSquare, {2});
  // Element 5 has nodes 6, 7, 11 and 10, the four interior nodes, so the whole interior is held.
  m.run->user_defined_blank.minimum_part_element_flag(5) = 0;  // the centre cell
  ASSERT_EQ(0, m.Call()) << m.Summary();
  const solver_user_defined_blank &u = m.run->user_defined_blank;
  // The mid-points lie on straight sides, so only every other outline point counts as a corner.
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}),
            (std::vector<int>{u.udb_corner_points_flag(1), u.udb_corner_points_flag(2), u.udb_corner_points_flag(3),
                              u.udb_corner_points_flag(4), u.udb_corner_points_flag(5), u.udb_corner_points_flag(6),
                              u.udb_corner_points_flag(7), u.udb_corner_points_flag(8)}));
  for (int k = 1; k <= m.run->commons.number_of_boundary_nodes; ++k) {
    const int node = m.run->commons.boundary_nodes_list(k);
    EXPECT_LT(DistanceToPolygon(m.Blank(node), kSquare), 1e-9) << node;
  }
  EXPECT_EQ(1.0, m.Blank(2).x);  // fixed in x: only y follows the outline
  // The outline is horizontal below node 2, so moving y alone still puts the node on it, and it
  // passes the distance check above.
  EXPECT_NEAR(-0.3, m.Blank(2).y, 1e-12);
  for (int node : {6, 7, 10, 11}) {
    // Exact comparison, because held nodes must keep their coordinates rather than be solved to
    // nearly the same values.
    EXPECT_EQ(m.run->finite_elements.nodes_on_blank(1, node), m.Blank(node).x);
    EXPECT_EQ(m.run->finite_elements.nodes_on_blank(2, node), m.Blank(node).y);
    EXPECT_EQ(m.run->finite_elements.nodal_coordinates(1, node), u.nodes_on_new_part(1, node));
    EXPECT_EQ(1, u.minimum_part_node_flag(node));
  }
  // With a minimum part defined, the warning expected in the next test must not appear.
  EXPECT_EQ("", m.Summary());
}

TEST(UdbRoutine, WithoutMinimumPartTheInteriorFollowsAndLaterCallsKeepTheBoundary) {
  UdbGrid m(3, {{-0.3, -0.3}, {3.3, -0.3}, {3.3, 3.3}, {-0.3, 3.3}});
  ASSERT_EQ(0, m.Call());
  EXPECT_EQ(
      " WARNING: Minimum Part Boundaries are not defined\n Whole part will be made available for remeshing\n"
      " If your mesh is not fine enough you might\n experience surface geometry at areas with\n"
      " significant curvature\n",
      m.Summary());
  // Summary closed the channel, and the second call below needs it open for its messages.
  chan_open(m.run, SOLVER_SUMMARY, m.dir.Path("u.sum"), CHAN_UNKNOWN);
  // The interior moves with the stretched boundary and keeps its symmetry.
  EXPECT_NE(1.0, m.Blank(6).x);
  EXPECT_GT(m.Blank(6).x, -0.3);
  EXPECT_LT(m.Blank(6).x, 1.5);
  // up to the boundary sweep's tolerance
  EXPECT_NEAR(3.0, m.Blank(6).x + m.Blank(11).x, 1e-4);
  // Node 6 starts at (1, 1) on the diagonal and node 11 at (2, 2) opposite it about the centre
  // 1.5, hence equal x and y here and the sum of 3 above.
  EXPECT_NEAR(m.Blank(6).x, m.Blank(6).y, 1e-4);
  std::vector<Point2> boundary;
  for (int k = 1; k <= m.run->commons.number_of_boundary_nodes; ++k)
    boundary.push_back(m.Blank(m.run->commons.boundary_nodes_list(k)));
  // Shifts the predicted blank between the steps. If step 2 placed the boundary afresh, the shift
  // could show; the exact comparison below demands the positions of step 1.
  for (int node = 1; node <= m.run->commons.npoin; ++node) m.run->finite_elements.nodes_on_blank(1, node) += 0.05;
  m.run->commons.istep = 2;
  ASSERT_EQ(0, m.Call());
  for (int k = 1; k <= m.run->commons.number_of_boundary_nodes; ++k) {
    const Point2 p = m.Blank(m.run->commons.boundary_nodes_list(k));
    EXPECT_EQ(boundary[k - 1].x, p.x);
    EXPECT_EQ(boundary[k - 1].y, p.y);
  }
}

TEST(UdbRoutine, NearerOfTwoCornersKeepsTheBoundaryCorner) {
  // Points 1 and 5 both lie near the blank's corner at (0, 0), at distances 0.364 and 0.412. Point
  // 1 wins and node 1 moves onto it, while point 5 is marked as repeated.
  const std::vector<Point2> outline = {{-0.1, -0.35}, {3.3, -0.3}, {3.3, 3.3}, {-0.3, 3.3}, {-0.4, -0.1}};
  UdbGrid m(3, outline);
  ASSERT_EQ(0, m.Call());
  const solver_user_defined_blank &u = m.run->user_defined_blank;
  EXPECT_EQ(1, u.udb_corner_points_flag(1));
  EXPECT_EQ(1, u.udb_corner_points_flag(5));
  EXPECT_EQ(1, u.udb_closest_nodes(1));
  EXPECT_EQ(0, u.repeated_closest_node(1));
  EXPECT_EQ(1, u.repeated_closest_node(5));
  EXPECT_NEAR(-0.1, m.Blank(1).x, 1e-12);
  EXPECT_NEAR(-0.35, m.Blank(1).y, 1e-12);
}

TEST(UdbRoutine, CoincidentPointsStop) {
  // Points 2 and 3 are 0.0005 apart. The message names both neighbours of point 2 without saying
  // which one coincides.
  UdbGrid points(2, {{0, 0}, {2, 0}, {2, 0.0005}, {0, 2}});
  EXPECT_EQ(100, points.Call());
  EXPECT_EQ(
      " WARNING: Minimum Part Boundaries are not defined\n Whole part will be made available for remeshing\n"
      " If your mesh is not fine enough you might\n experience surface geometry at areas with\n"
      " significant curvature\n ERROR: Coinsident UDB points are detected\n        Point 2coinside with point\n"
      " 1     or  3\n",
      points.Summary());
  UdbGrid nodes(2, kSquare);
  // Moves node 2 to within 0.0004 of node 1 in the blank alone. The outline's points are well
  // apart, so this time the boundary nodes cause the stop.
  nodes.run->finite_elements.nodes_on_blank(1, 2) = 0.0004;
  EXPECT_EQ(100, nodes.Call());
  EXPECT_TRUE(nodes.Summary().find(" ERROR: Coinsident boundary nodes are detected\n"
                                   "        Use mesh repair to fix the problems\n") != std::string::npos);
}

TEST(UdbRoutine, WorkingDataThatCannotBeMade) {
  UdbGrid m(2, kSquare);
  // The same constant selects the failing allocation and comes back as the status, which separates
  // this from the 100 for coincident points.
  m.run->hooks.fail_allocation = SOLVER_UDB_MEMORY;
  EXPECT_EQ(SOLVER_UDB_MEMORY, m.Call());
  EXPECT_TRUE(m.Summary().find(" ERROR: Memory Allocation Failed in UDB main\n") != std::string::npos);
}
