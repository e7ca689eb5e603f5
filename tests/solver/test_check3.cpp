#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "element_test_util.h"
#include "solver_curvature.h"
#include "solver_ops.h"
#include "solver_output.h"

namespace {

// The fixture's run as check3 meets it: no neighbours, frames or boundary yet.
SolverRunPtr CheckRun(const SolverFixture &f, int undercut) {
  SolverRunPtr run = BuildSolverRun(f);
  if (!run) return run;
  solver_array_release(run->curvature.nod_xcon);
  solver_array_release(run->curvature.iside);
  run->commons.undercut_analysis = undercut;
  return run;
}

SolverFixtureElement Quad(std::vector<int> conn) {
  SolverFixtureElement e;
  e.type = 1;
  e.conn = std::move(conn);
  return e;
}

// Strip of three unit cells along x: flat, rising by `rise`, flat.
SolverFixture Step(double rise) {
  SolverFixture f;
  f.part = {{0, 0, 0}, {1, 0, 0}, {2, 0, rise}, {3, 0, rise},
            {0, 1, 0}, {1, 1, 0}, {2, 1, rise}, {3, 1, rise}};
  for (int i = 1; i <= 3; ++i) f.elements.push_back(Quad({i, i + 1, i + 5, i + 4}));
  return f;
}

}  // namespace

TEST(ElementChecks, FlatPartMakesEverySeed) {
  SolverRunPtr run = CheckRun(SolverGridMesh(2, 2, 2), 1);
  ASSERT_TRUE(run);
  int status = -1;
  check3(run.get(), &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(8, run->commons.number_of_free_edges);
  for (int e = 1; e <= run->commons.nelem; ++e) {
    const solver_initial_rotation &ir = run->finite_elements.initial_rotation(e);
    EXPECT_EQ(1, ir.set_flag);
    EXPECT_EQ(0, ir.pass);
    EXPECT_EQ(ir.own_angle, ir.rotation);
    EXPECT_DOUBLE_EQ(1.0, run->curvature.vnorm(3, e));
  }
  EXPECT_EQ(0, run->commons.runforconvergence);
}

TEST(ElementChecks, SteepElementTakesTheMeanOfItsSeeds) {
  SolverRunPtr run = CheckRun(Step(1.5), 1);
  ASSERT_TRUE(run);
  ChannelCapture sum(run.get(), SOLVER_SUMMARY);
  int status = -1;
  check3(run.get(), &status);
  EXPECT_EQ(0, status);
  const SolverArray<solver_initial_rotation> &ir = run->finite_elements.initial_rotation;
  EXPECT_EQ(0, ir(1).pass);
  EXPECT_EQ(0, ir(3).pass);
  EXPECT_EQ(1, ir(2).pass);
  EXPECT_EQ(1, ir(2).set_flag);
  solver_element middle;
  update_element(run.get(), &middle, 2);
  // Side 2 faces element 3, side 4 element 1: both carry the same frame on.
  const double from3 = angle_from_neighbor(run.get(), middle, 2);
  const double from1 = angle_from_neighbor(run.get(), middle, 4);
  EXPECT_NEAR(from1, from3, 1e-9);
  EXPECT_NEAR((from1 + from3) / 2, ir(2).rotation, 1e-12);
  // Carried along the strip, the frame meets the steep element's own frame.
  EXPECT_NEAR(ir(2).own_angle, ir(2).rotation, 1e-9);
  EXPECT_EQ(0, run->commons.runforconvergence);
  EXPECT_EQ("", sum.Text());
}

TEST(ElementChecks, ReversedElementIsALargeRotation) {
  SolverFixture f = Step(0);
  f.elements[1].conn = {2, 6, 7, 3};
  SolverRunPtr run = CheckRun(f, 1);
  ASSERT_TRUE(run);
  ChannelCapture sum(run.get(), SOLVER_SUMMARY);
  int status = -1;
  check3(run.get(), &status);
  EXPECT_EQ(0, status);
  const solver_initial_rotation &ir = run->finite_elements.initial_rotation(2);
  EXPECT_EQ(1, ir.pass);
  EXPECT_NEAR(M_PI, std::fabs(ir.rotation - ir.own_angle), 1e-6);
  EXPECT_EQ(1, run->commons.runforconvergence);
  EXPECT_EQ(0, run->curvature.auto_bend_line_is_active);
  EXPECT_EQ(" Large In Plane Rotations\n   Iterations will continue until convergece\n", sum.Text());
}

TEST(ElementChecks, WithoutUndercutEveryElementIsASeed) {
  SolverRunPtr run = CheckRun(Step(1.5), 0);
  ASSERT_TRUE(run);
  int status = -1;
  check3(run.get(), &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, run->finite_elements.initial_rotation(2).pass);
  EXPECT_EQ(0, run->commons.runforconvergence);
}

TEST(ElementChecks, NoSeedAndNoPathStop) {
  {
    SolverFixture f = Step(0);
    f.elements.clear();
    f.part = {{0, 0, 0}, {1, 0, 2}, {1, 1, 2}, {0, 1, 0}};
    f.elements.push_back(Quad({1, 2, 3, 4}));
    SolverRunPtr run = CheckRun(f, 1);
    ASSERT_TRUE(run);
    ChannelCapture sum(run.get(), SOLVER_SUMMARY);
    int status = 0;
    check3(run.get(), &status);
    EXPECT_EQ(SOLVER_TIP_ANGLE, status);
    EXPECT_EQ(" Cannot process this part with this tip angle\n", sum.Text());
  }
  {
    // A flat element and a steep one that shares no side with it.
    SolverFixture f = Step(0);
    f.elements.clear();
    f.part = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
              {5, 0, 0}, {6, 0, 2}, {6, 1, 2}, {5, 1, 0}};
    f.elements.push_back(Quad({1, 2, 3, 4}));
    f.elements.push_back(Quad({5, 6, 7, 8}));
    SolverRunPtr run = CheckRun(f, 1);
    ASSERT_TRUE(run);
    ChannelCapture sum(run.get(), SOLVER_SUMMARY);
    int status = 0;
    check3(run.get(), &status);
    EXPECT_EQ(SOLVER_NO_PROPAGATION, status);
    EXPECT_EQ(" Cannot propagate initial rotations\n", sum.Text());
  }
}

TEST(ElementChecks, MergeAnglesAcrossPi) {
  EXPECT_NEAR(3.1, merge_angles(0.0, 3.1, 1), 1e-12);
  // -3.1 is brought within pi of 3.1 before the mean is taken.
  EXPECT_NEAR((3.1 + (-3.1 + 6.28318531)) / 2, merge_angles(3.1, -3.1, 2), 1e-12);
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
  EXPECT_NEAR(-M_PI / 2, angle_between_vectors(x, y, z), 1e-12);
  EXPECT_NEAR(M_PI / 2, angle_between_vectors(y, x, z), 1e-12);
  EXPECT_NEAR(M_PI / 2, angle_between_vectors(zero, x, z), 1e-12);
}

TEST(ElementChecks, MemoryFailures) {
  const int codes[] = {SOLVER_CHECK_MEMORY, SOLVER_BOUNDARY_FLAGS, SOLVER_FREE_EDGES, SOLVER_BOUNDARY_LIST};
  for (int code : codes) {
    SolverRunPtr run = CheckRun(SolverGridMesh(1, 1, 1), 0);
    ASSERT_TRUE(run);
    run->hooks.fail_allocation = code;
    ChannelCapture sum(run.get(), SOLVER_SUMMARY);
    int status = 0;
    check3(run.get(), &status);
    EXPECT_EQ(code, status);
    EXPECT_EQ("\n error in memory allocation\n error = " + std::to_string(code) + "\n\n", sum.Text());
  }
}

TEST(ElementChecks, NeighbourAngleOnTheTiltedElement) {
  SolverRunPtr run = CheckRun(Step(1.5), 1);
  ASSERT_TRUE(run);
  int status = -1;
  check3(run.get(), &status);
  ASSERT_EQ(0, status);
  SolverArray<solver_initial_rotation> &ir = run->finite_elements.initial_rotation;
  // Own frame angles and rotations set by hand on the strip.
  ir(1).own_angle = 0.5;
  ir(1).rotation = 0.2;
  ir(2).own_angle = 0.3;
  ir(3).own_angle = -0.4;
  ir(3).rotation = 0.1;
  solver_element middle;
  update_element(run.get(), &middle, 2);
  ASSERT_EQ(1, middle.neighbours[3]);
  ASSERT_EQ(3, middle.neighbours[1]);
  // Side 4 runs -y, side 2 +y. A vector (cos t, sin t, 0) makes pi/2 + t
  // with side 4, kept as the cross product points down against the upward
  // normals, and pi/2 - t with side 2, negated.
  const double h = M_PI / 2;
  EXPECT_NEAR(0.2 - (h + 0.5) + (h + 0.3), angle_from_neighbor(run.get(), middle, 4), 1e-9);
  EXPECT_NEAR(0.1 - -(h + 0.4) + -(h - 0.3), angle_from_neighbor(run.get(), middle, 2), 1e-9);
}

TEST(ElementChecks, TiltedPlaneSeedsKeepTheSignOfTheirFrameAngle) {
  // On z = 0.2 (x - y) the horizontal first axis normal to (-0.2, 0.2, 1)
  // with a positive x part is (1, 1) / sqrt 2: +pi/4; on z = 0.2 (x + y) it
  // is (1, -1) / sqrt 2: -pi/4.
  for (double sy : {-1.0, 1.0}) {
    SolverFixture f = SolverGridMesh(1, 2, 2);
    for (auto &p : f.part) p[2] = 0.2 * (p[0] + sy * p[1]);
    SolverRunPtr run = CheckRun(f, 1);
    ASSERT_TRUE(run);
    int status = -1;
    check3(run.get(), &status);
    EXPECT_EQ(0, status);
    for (int e = 1; e <= run->commons.nelem; ++e) {
      const solver_initial_rotation &ir = run->finite_elements.initial_rotation(e);
      EXPECT_EQ(0, ir.pass);
      EXPECT_NEAR(-sy * M_PI / 4, ir.own_angle, 1e-6) << sy << " " << e;
      EXPECT_NEAR(-sy * M_PI / 4, ir.rotation, 1e-6) << sy << " " << e;
    }
  }
}
