#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver_bends.h"
#include "solver_curvature.h"
#include "solver_fixture.h"
#include "solver_hardening.h"
#include "solver_run.h"
#include "solver_stiffness.h"

namespace {

struct Line {
  double ax, ay, bx, by;
};

// A run with the given pieces as bend-line (and drawbead) records and the
// point in hand at P travelling along d.
SolverRunPtr Lines(const std::vector<Line> &lines, double px, double dx, double dy = 0) {
  SolverRunPtr run = BuildSolverRun(SolverGridMesh(1, 1, 1));
  solver_boundary_conditions &b = run->boundary_conditions;
  const int n = static_cast<int>(lines.size());
  solver_array_create(b.bendline, {n});
  solver_array_create(b.drawbead, {n});
  b.active_bendline_elements = b.active_drawbead_elements = n;
  for (int i = 1; i <= n; ++i) {
    const Line &l = lines[static_cast<std::size_t>(i - 1)];
    b.bendline(i) = solver_bendline{};
    b.drawbead(i) = solver_drawbead{};
    b.bendline(i).start_part[0] = b.drawbead(i).start_part[0] = l.ax;
    b.bendline(i).start_part[1] = b.drawbead(i).start_part[1] = l.ay;
    b.bendline(i).end_part[0] = b.drawbead(i).end_part[0] = l.bx;
    b.bendline(i).end_part[1] = b.drawbead(i).end_part[1] = l.by;
  }
  solver_mat_point &p = run->curvature.mat_point;
  p.binder_position[0] = px;
  p.binder_position[1] = 0;
  p.binder_offset[0] = dx;
  p.binder_offset[1] = dy;
  p.strength = 87000;
  p.stability_limit = 0.22;
  p.normal_anisotropy = 1.0;
  p.anisotropy_coefficients[0] = 1.0;
  p.thickness = 0.04;
  return run;
}

Line Across(double x) { return {x, -1, x, 1}; }

}  // namespace

TEST(BendCrossing, FirstRecordCrossedWins) {
  struct Case {
    std::vector<Line> lines;
    int k;
    double u;
  };
  const Case cases[] = {
      {{Across(3), Across(0.5), Across(0.2)}, 2, 0.5},  // first crossed within the path
      {{Across(3), Across(2)}, 2, 2},                   // else the nearest ahead
      {{Across(-1)}, 0, 100000},                        // behind the point
      {{{0.5, 0.5, 0.5, 0.5}, Across(0.7)}, 2, 0.7},    // a piece without length is skipped
      {{{-1, 0, 3, 0}}, 0, 100000},                     // along the path
  };
  for (const Case &c : cases) {
    SolverRunPtr run = Lines(c.lines, 0, 1);
    int k = -1;
    double u = 0;
    pbound_bend(run.get(), &k, &u);
    EXPECT_EQ(c.k, k);
    EXPECT_NEAR(c.u, u, 1e-12);
  }
}

TEST(BendCrossing, ReachOfBendsAndBeads) {
  // A bend line met at the part position (u = 1) bends the point.
  SolverRunPtr run = Lines({Across(1)}, 0, 1);
  run->boundary_conditions.bendline(1).bend_radius = 0.1;
  solver_mat_point &p = run->curvature.mat_point;
  p.previous_strain[0] = -0.05;
  p.previous_strain[1] = 0.02;
  double *stran = run->commons.stran;
  stran[0] = stran[1] = stran[2] = 0;
  int status = 0;
  bends(run.get(), &status, 1, 1);
  EXPECT_EQ(0, status);
  EXPECT_LT(stran[0], 0.0);
  EXPECT_GE(stran[0], static_cast<double>(-0.15f));
  EXPECT_EQ(0.0, stran[1]);

  // Tension across the line adds nothing.
  stran[0] = 0;
  p.previous_strain[0] = 0.05;
  p.previous_strain[1] = -0.02;
  bends(run.get(), &status, 1, 1);
  EXPECT_EQ(0.0, stran[0]);

  // A drawbead just before the part position adds nothing; well before it, a
  // strain that is never positive.
  for (double x : {0.9999995, 0.5}) {
    SolverRunPtr bead = Lines({Across(x)}, 0, 1);
    bead->boundary_conditions.drawbead(1).force_per_length = 500;
    bead->boundary_conditions.drawbead(1).strain_offset = -0.01;
    double *e = bead->commons.stran;
    e[0] = e[1] = e[2] = 0;
    beads(bead.get(), &status, 1, 1);
    EXPECT_EQ(0, status);
    if (x > 0.9) {
      EXPECT_EQ(0.0, e[0]);
    } else {
      EXPECT_LT(e[0], 0.0);
      EXPECT_NEAR(0.0, e[1], 1e-18);
    }
  }
}

TEST(BendCrossing, StrainAcrossALine) {
  // A 45-degree line: the strain across it splits over x, y and the shear.
  SolverRunPtr run = Lines({{0, 0, 1, 1}}, 0, 1);
  double R[4];
  bendri_bend(run.get(), R, 1);
  double e[3] = {0.01, 0, 0};
  transn(-0.1, R, e);
  EXPECT_NEAR(0.01 - 0.05, e[0], 1e-15);
  EXPECT_NEAR(-0.05, e[1], 1e-15);
  EXPECT_NEAR(0.1, e[2], 1e-15);
  // Turned into the line frame the added strain is -0.1 across, 0 along.
  const double added[3] = {e[0] - 0.01, e[1], e[2]};
  EXPECT_NEAR(1.0, planef(R, added, 1.0), 1e-12);
  double C[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0.5}, stress[3], Y[4];
  transs(R, 1.0, C, stress, added, Y);
  EXPECT_NEAR(-0.1, Y[0], 1e-15);
  EXPECT_NEAR(0.0, Y[3], 1e-15);
}

TEST(BendCrossing, BendingStrainBoundsAndRadius) {
  SolverRunPtr run = Lines({Across(1)}, 0, 1);
  solver_bendline &line = run->boundary_conditions.bendline(1);
  const double Y[4] = {-2000, 0, 0, 0};
  int status = 0;
  auto at = [&](double radius, const double *y) {
    line.bend_radius = radius;
    return evbend(run.get(), &status, y, 0.04, 1.0, 1);
  };
  const double five_t = at(0.2, Y);
  EXPECT_EQ(five_t, at(0.05, Y));  // below 5 t: computed with 5 t
  EXPECT_EQ(five_t, at(1e-4, Y));
  EXPECT_LT(five_t, 0.0);
  EXPECT_GT(five_t, at(0.5, Y) - 1.0);
  EXPECT_LT(std::fabs(at(0.5, Y)), std::fabs(five_t));  // a larger radius bends less
  const solver_mat_point &p = run->curvature.mat_point;
  const double eb = equ_bending_strain(p.strength, p.stability_limit, 1.0, 10.0, -2000);
  const double eT = inverted_ss_curve(run.get(), &status, p.strength, 2000, p.stability_limit);
  EXPECT_DOUBLE_EQ(2 * std::min(eb + eT, 0.0), five_t);
  // A sheet that hardly hardens, pressed near its strength: the bound holds.
  run->curvature.mat_point.stability_limit = 0.01;
  run->curvature.mat_point.normal_anisotropy = 0;
  const double hard[4] = {-0.95 * p.strength, 0, 0, 0};
  EXPECT_EQ(static_cast<double>(-0.15f), at(0.2, hard));
  EXPECT_EQ(0, status);
}

TEST(BendLineForce, CompressionAcrossTheLineLoadsAlongItsNormal) {
  for (double across : {-1000.0, 1000.0}) {
    SolverFixture f = SolverGridMesh(1, 1, 1);
    f.step = 2;
    SolverRunPtr run = BuildSolverRun(f);
    solver_run *r = run.get();
    solver_boundary_conditions &b = r->boundary_conditions;
    solver_array_create(b.bendline, {1});
    solver_array_create(b.bendline_flag, {1});
    b.active_bendline_elements = 1;
    b.bendline_flag(1) = 1;
    solver_bendline &line = b.bendline(1);
    line = solver_bendline{};
    line.element = 1;
    line.start[0] = -1;
    line.end[0] = 1;
    line.direction[0] = 1;
    line.force_coefficient = 0.5;
    nearest_int_point(r, 1, line.start, line.end, line.nearest_point);
    normals_to_bendline(r, 1, line.normal);
    EXPECT_DOUBLE_EQ(-0.5, line.normal[0][1]);  // (T_y, -T_x) of T = J d = (0.5, 0)
    update_element(r, &r->finite_elements.element, 1);
    solver_array_fill(b.rload, 0.0);
    solver_mat_point &p = r->curvature.mat_point;
    p.stress[0] = 0;
    p.stress[1] = across;
    p.stress[2] = 0;
    int status = 0;
    for (int g = 1; g <= 4; ++g) frbend(r, &status, 1, g);
    fradii(r, &status, 1);
    double fx = 0, fy = 0;
    for (int a = 1; a <= 4; ++a) {
      fx += b.rload(2 * a - 1, 1);
      fy += b.rload(2 * a, 1);
    }
    EXPECT_NEAR(0.0, fx, 1e-12);
    // Two stations of weight 1: -2 F n_y t with F = 0.5 min(S_across, 0).
    EXPECT_NEAR(across < 0 ? -2 * (0.5 * across) * -0.5 * 0.04 : 0.0, fy, 1e-9) << across;
  }
}
