/*
 * Checks how the solver builds element stiffness and loads, from the strain measure and the
 * material matrix up to whole elements with pad friction, edge loads and beads. A test describes a
 * mesh as a fixture, turns it into a run with BuildSolverRun and calls solver routines on it.
 * These hand their results on through the run: estif holds the matrix of the element computed
 * last, rload has a column for each element, and commons carries the strain and material arrays.
 * Many expectations are differences between two passes, which leave only the contribution under
 * test. Step 1 and later steps are covered separately because their formulas differ.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "element_test_util.h"
#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_hardening.h"
#include "solver_stiffness.h"

namespace {

// Type 3 is left out: its table has no integration points, so there is nothing to sum over.
const int kTypes[] = {1, 2, 4, 5};

// Sets slot 1 of every point of every element to the strain.
void SetPreviousStrain(solver_run *run, double exx, double eyy, double gxy) {
  // Nine is the largest point count among the types, so one loop bound serves them all.
  for (int e = 1; e <= run->commons.nelem; ++e)
    for (int g = 1; g <= 9; ++g) {
      run->geometry_data.vegaus(1, 1, g, e) = exx;
      run->geometry_data.vegaus(2, 1, g, e) = eyy;
      run->geometry_data.vegaus(3, 1, g, e) = gxy;
    }
}

// One element pass; returns the status of the first failing element.
int ElementPass(solver_run *run) {
  // Clearing first makes the loads that LoadTotal sums belong to this pass alone.
  solver_array_fill(run->boundary_conditions.rload, 0.0);
  int status = 0;
  for (int e = 1; e <= run->commons.nelem && status == 0; ++e) stifrm(run, e, &status);
  return status;
}

// Sum of the x and y loads of all elements.
std::array<double, 2> LoadTotal(solver_run *run) {
  // Odd rows of rload are x and even rows y, so (k - 1) % 2 picks the component: k = 3, the x load
  // of the second node, goes to t[0].
  std::array<double, 2> t{0, 0};
  for (int e = 1; e <= run->commons.nelem; ++e)
    for (int k = 1; k <= 2 * run->geometry_data.number_of_nodes(e); ++k)
      t[(k - 1) % 2] += run->boundary_conditions.rload(k, e);
  return t;
}

TEST(Stiffness, SymmetricForEveryTypeAtBothSteps) {
  for (int type : kTypes)
    for (int step : {1, 2})
      for (int bend_path : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "type " << type << " step " << step << " bend " << bend_path);
        SolverFixture f = SolverGridMesh(type, 2, 2, 1.0, 0.2);
        StretchBlank(&f, 1.05, 0.02, 0.0, 0.97);
        f.step = step;
        SolverRunPtr run = BuildSolverRun(f);
        ASSERT_TRUE(run);
        run->curvature.auto_bend_line_is_active = bend_path;
        SetPreviousStrain(run.get(), 0.05, -0.02, 0.01);
        // The matrix must be examined inside this loop, since the next stifrm call replaces estif.
        for (int e = 1; e <= run->commons.nelem; ++e) {
          int status = 0;
          stifrm(run.get(), e, &status);
          ASSERT_EQ(status, 0);
          const SolverArray<double> &K = run->geometry_data.estif;
          const int n = 2 * run->commons.nood;
          for (int i = 1; i <= n; ++i) {
            EXPECT_GT(K(i, i), 0);
            for (int j = 1; j <= n; ++j) {
              ASSERT_TRUE(std::isfinite(K(i, j)));
              // Symmetry is required bit for bit, with no tolerance, so both halves have to come
              // from the same arithmetic or from a copy.
              EXPECT_EQ(K(i, j), K(j, i));
            }
          }
          for (int k = 1; k <= n; ++k) ASSERT_TRUE(std::isfinite(run->boundary_conditions.rload(k, e)));
        }
      }
}

TEST(Stiffness, NoLoadForAFlatPartOnItsOwnBlank) {
  for (int type : kTypes)
    for (int step : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "type " << type << " step " << step);
      SolverFixture f = SolverGridMesh(type, 2, 2);
      f.step = step;
      SolverRunPtr run = BuildSolverRun(f);
      ASSERT_TRUE(run);
      // Pressure alone must not create a load: friction acts along the slip, and here part and
      // blank coincide.
      solver_array_fill(run->boundary_conditions.pad_pressure, 100.0);
      ASSERT_EQ(ElementPass(run.get()), 0);
      // Only rounding of the rigid shift between local and blank positions.
      for (long long i = 0; i < run->boundary_conditions.rload.count; ++i)
        ASSERT_NEAR(run->boundary_conditions.rload.data[i], 0.0, 1e-9);
    }
}

TEST(Stiffness, PadFrictionWithoutSlipIsNotDivided) {
  // A unit square on its own blank: v = 0 at every point.
  for (int step : {1, 2}) {
    SCOPED_TRACE(step);
    SolverFixture f = SingleElement(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    f.step = step;
    SolverRunPtr run = BuildSolverRun(f);
    ASSERT_TRUE(run);
    int status = 0;
    stifrm(run.get(), 1, &status);
    // The stiffness before any pad pressure is set; subtracting it later leaves the friction term.
    const double dry = run->geometry_data.estif(1, 1);
    solver_array_fill(run->boundary_conditions.pad_pressure, 100.0);
    stifrm(run.get(), 1, &status);
    ASSERT_EQ(status, 0);
    double expected = 0;
    for (int g = 1; g <= 4; ++g) {
      double N[9], d[18];
      eform(d, gauss(2, g, 1), gauss(1, g, 1), 4, N);
      // The weight times 0.25, the area ratio of the unit square to the reference square of side
      // 2, gives the area of a point. Over the four points N[0] squared sums to 4/9, so the total
      // is about 2 * 0.1 * 100 * 0.25 * 4/9 = 2.22. No slip length appears in it.
      expected += 2 * 0.10000000149011612 * 100.0 * gauss(3, g, 1) * 0.25 * N[0] * N[0];
    }
    EXPECT_NEAR(run->geometry_data.estif(1, 1) - dry, expected, 1e-9);
    for (int k = 1; k <= 8; ++k) EXPECT_NEAR(run->boundary_conditions.rload(k, 1), 0.0, 1e-9);
  }
}

// Drives dmatx4 on a single triangle. Factor writes the step and the previous strain into the run,
// and D then reads the matrix that call left in commons, so D reflects the latest Factor call
// only.
struct MaterialRun {
  SolverRunPtr run = BuildSolverRun(SingleElement(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  double D(int i, int j) const { return run->commons.dmatx[at2(3, i, j)]; }
  double Factor(int step, double exx, double eyy, double gxy) {
    run->commons.istep = step;
    solver_mat_point &p = run->curvature.mat_point;
    p.previous_strain[0] = exx, p.previous_strain[1] = eyy, p.previous_strain[2] = gxy;
    double factor = 1.0;
    dmatx4(run.get(), &factor, 1);
    return factor;
  }
};

TEST(MaterialMatrix, SecantMatrixWithROne) {
  MaterialRun m;
  const double K = 87000, n = 0.35, c1 = 0.66666668653488159 * 2;
  const double e[3] = {0.1, -0.05, 0.02};
  m.Factor(2, e[0], e[1], e[2]);
  // These coefficients describe the matrix s * c1 * [1, 0.5, 0; 0.5, 1, 0; 0, 0, 0.25], with c1
  // close to 4/3. For the strain above, ebar squared is 4/3 * 0.0076, so ebar is about 0.1007.
  const double coef[3] = {c1, 0.5, 0.25};
  const double ebar = equstn(coef, e, 3);
  const double s = equ_stress(m.run.get(), K, ebar, n) / ebar;
  EXPECT_DOUBLE_EQ(m.D(1, 1), s * c1);
  EXPECT_DOUBLE_EQ(m.D(1, 2), s * c1 * 0.5);
  EXPECT_DOUBLE_EQ(m.D(3, 3), s * c1 * 0.25);
  EXPECT_EQ(m.D(1, 3), 0.0);
  double eDe = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) eDe += e[i - 1] * m.D(i, j) * e[j - 1];
  // Strain times matrix times strain must give back s * ebar^2, which ties the matrix to the same
  // equivalent strain that chose the secant.
  EXPECT_NEAR(eDe, s * ebar * ebar, 1e-9 * s * ebar * ebar);
  // A reference into the run, not a copy: the stress check after the step 1 call below sees the
  // values that call wrote.
  const solver_mat_point &p = m.run->curvature.mat_point;
  EXPECT_DOUBLE_EQ(p.equivalent_strain, ebar);
  EXPECT_DOUBLE_EQ(p.stress[0], m.D(1, 1) * e[0] + m.D(1, 2) * e[1]);
  // Step 1: the secant at the stability limit, no stress, factor 1.
  EXPECT_EQ(m.Factor(1, 0.3, 0.3, 0), 1.0);
  // Stress K * n^n at strain n, divided by n, is K * n^(n - 1); the strain of 0.3 passed in has no
  // part in it.
  EXPECT_DOUBLE_EQ(m.D(1, 1), K * std::pow(n, n - 1) * c1);
  EXPECT_EQ(p.stress[0], 0.0);
  // Below 0.02 the secant at 0.02.
  m.Factor(2, 0.001, 0, 0);
  // The exponent n - 1 is negative, so the secant would grow without limit as the strain goes to
  // zero; the floor caps it at about 12.7 K before c1.
  EXPECT_DOUBLE_EQ(m.D(2, 2), K * std::pow(0.02, n - 1) * c1);
}

TEST(MaterialMatrix, ThinningLimitAndItsSwitch) {
  MaterialRun m;
  const double n = 0.35;
  // The thickness strain is -(0.1 - 0.05) = -0.05 and the factor is the exponential of its
  // negative, about 1.051. Here ebar is 0.1, well under the limit of 0.315.
  EXPECT_DOUBLE_EQ(m.Factor(2, 0.1, -0.05, 0), std::exp(0.05));
  // ebar = 0.4 is past 0.9 n: the thickness strain is scaled by n / ebar.
  double coef[3];
  matval(m.run.get(), 1, coef);
  const double e[3] = {0.4, -0.2, 0};
  // The exponent 0.2 shrinks to 0.2 * 0.35 / 0.4 = 0.175, giving about 1.191.
  EXPECT_NEAR(m.Factor(2, 0.4, -0.2, 0), std::exp(0.2 * n / equstn(coef, e, 3)), 1e-12);
  // With this switch set the scaling is left out and the factor is the full exp(0.2), about 1.221.
  m.run->commons.ingibitor_of_thining = 1;
  EXPECT_NEAR(m.Factor(2, 0.4, -0.2, 0), std::exp(0.2), 1e-12);
}

TEST(TargetRatio, UniaxialStressAlongAndAcrossTheSlidingDirection) {
  MaterialRun m;
  solver_mat_point &p = m.run->curvature.mat_point;
  double coef[3];
  matval(m.run.get(), 1, coef);
  update_point_props(m.run.get(), &p, coef, 1);
  const double a = M_PI / 6, c = std::cos(a), s = std::sin(a);
  // The sliding direction is at 30 degrees and has length 2, so a result that depended on the
  // vector's length would show up in the ratio.
  p.unfolded_displacement[0] = 2 * c;
  p.unfolded_displacement[1] = 2 * s;
  struct Case {
    double along, across, k;
  };
  // Each pair has a lateral strain of minus half the stretch, which is uniaxial stress for these
  // coefficients. Stretch along the sliding direction must give ratio 1, stretch across it 0.
  const Case cases[] = {{0.1, -0.05, 1.0}, {-0.05, 0.1, 0.0}};
  for (const Case &k : cases) {
    // Strain with the principal value `along` on u = (c, s), engineering shear.
    p.previous_strain[0] = k.along * c * c + k.across * s * s;
    p.previous_strain[1] = k.along * s * s + k.across * c * c;
    // The shear component is the engineering one, hence the factor 2. The first case becomes
    // (0.0625, -0.0125, 0.1299).
    p.previous_strain[2] = 2 * (k.along - k.across) * c * s;
    const double ebar = equstn(coef, p.previous_strain, 3);
    EXPECT_NEAR(target_ratio(m.run.get(), ebar), k.k, 1e-12);
  }
  p.previous_strain[0] = p.previous_strain[1] = p.previous_strain[2] = 0;
  // With no strain there is no stress state to take a ratio from, and the result must be 0 instead
  // of a quotient by zero.
  EXPECT_EQ(target_ratio(m.run.get(), 0), 0.0);
}

// Part shifted off its blank by (0.3, -0.4): every point slides along
// (0.6, -0.8) at |v| = 0.5.
SolverFixture Sliding(int type) {
  SolverFixture f = SolverGridMesh(type, 1, 1);
  f.blank.clear();
  // Slip is part minus blank, so the blank moves by the opposite of (0.3, -0.4).
  for (const auto &p : f.part) f.blank.push_back({p[0] - 0.3, p[1] + 0.4, 0});
  f.step = 2;
  return f;
}

std::array<double, 2> Loads(const SolverFixture &f) {
  SolverRunPtr run = BuildSolverRun(f);
  // ASSERT_TRUE returns without a value and cannot be used in a function that returns one, so a
  // failed build is reported here and zeros are returned.
  EXPECT_TRUE(run);
  if (!run) return {0, 0};
  EXPECT_EQ(ElementPass(run.get()), 0);
  return LoadTotal(run.get());
}

TEST(EdgeLoads, TotalIsEdgeLengthTimesTractionForEveryType) {
  for (int type : kTypes) {
    SCOPED_TRACE(type);
    SolverFixture f = Sliding(type);
    // The shifted part may already carry loads without the edge, so these are subtracted from the
    // loaded totals.
    const std::array<double, 2> base = Loads(f);
    const bool quadratic = type == 4 || type == 5;
    // An edge of a quadratic element names three nodes; for linear elements the third entry is 0.
    // With length 1 and traction 100 the added load is (60, -80).
    f.edges.push_back({1, {1, 2, quadratic ? 3 : 0}, 100.0});
    const std::array<double, 2> loaded = Loads(f);
    EXPECT_NEAR(loaded[0] - base[0], 1.0 * 100.0 * 0.6, 1e-9);
    EXPECT_NEAR(loaded[1] - base[1], 1.0 * 100.0 * -0.8, 1e-9);
  }
}

// At step 1 the bead force is scaled by the initial guess (1 on a flat
// part) in place of the division by |v|; later steps also add the bead
// strain at the points.
TEST(EdgeLoads, BeadTotalIsForcePerLengthTimesLengthForEveryType) {
  for (int type : kTypes) {
    SCOPED_TRACE(type);
    SolverFixture f = Sliding(type);
    f.step = 1;
    const std::array<double, 2> base = Loads(f);
    const bool quad = type == 1 || type == 4;
    SolverFixtureBead b;
    b.element = 1;
    // Bead ends are given in the element's local coordinates, which run from -1 to 1 on
    // quadrilaterals and from 0 to 1 on triangles, so the points differ by shape.
    b.start = quad ? std::array<double, 2>{-0.5, -0.5} : std::array<double, 2>{0.2, 0.2};
    b.end = quad ? std::array<double, 2>{0.5, 0.3} : std::array<double, 2>{0.6, 0.1};
    b.force_per_length = 50.0;
    f.beads.push_back(b);
    SolverRunPtr run = BuildSolverRun(f);
    ASSERT_TRUE(run);
    const solver_drawbead &d = run->boundary_conditions.drawbead(1);
    double len = 0;
    // The length is taken from the end points the build placed on the part, so the expectation
    // does not depend on how local coordinates were mapped.
    for (int c = 0; c < 3; ++c) len += (d.end_part[c] - d.start_part[c]) * (d.end_part[c] - d.start_part[c]);
    len = std::sqrt(len);
    ASSERT_EQ(ElementPass(run.get()), 0);
    const std::array<double, 2> loaded = LoadTotal(run.get());
    // The expected loads below hold only for a guess of 1: they use the slip (0.3, -0.4) itself,
    // not its unit vector, which gives 15 and -20 per unit of bead length.
    ASSERT_EQ(run->blankholding_force.inverted_initial_guess_for_disp, 1.0);
    EXPECT_NEAR(loaded[0] - base[0], 50.0 * len * 0.3, 1e-9);
    EXPECT_NEAR(loaded[1] - base[1], 50.0 * len * -0.4, 1e-9);
  }
}

// A uniform stretch gives the same strain at every point, and with a constant material matrix the
// internal forces must then cancel at each interior node, however distorted the mesh is.
TEST(PatchTest, UniformStretchOfADistortedMesh) {
  for (int type : kTypes)
    for (int step : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "type " << type << " step " << step);
      const bool quadratic = type == 4 || type == 5;
      SolverFixture f = SolverGridMesh(type, quadratic ? 2 : 3, quadratic ? 2 : 3);
      DistortInterior(&f, 0.12);
      StretchBlank(&f, 0.9, 0.05, 0.02, 1.08);
      f.step = step;
      SolverRunPtr run = BuildSolverRun(f);
      ASSERT_TRUE(run);
      solver_run *r = run.get();
      solver_commons &c = r->commons;
      // Fixed isotropic material matrix for the stress.
      const double D[9] = {4.0 / 3, 2.0 / 3, 0, 2.0 / 3, 4.0 / 3, 0, 0, 0, 1.0 / 3};
      std::vector<double> force(2 * static_cast<std::size_t>(c.npoin), 0.0);
      double first[3] = {0, 0, 0};
      bool have_first = false;
      for (int e = 1; e <= c.nelem; ++e) {
        c.itype = type;
        update_element(r, &r->finite_elements.element, e);
        const int nn = r->finite_elements.element.node_count;
        double xl[27];
        elcood(r, c.disp_0, xl, 3, nn, 0.0);
        solver_array_fill(r->boundary_conditions.rload, 0.0);
        for (int g = 1; g <= ntype_to_number_of_gauss_points(type); ++g) {
          // The calls depend on each other through commons: eform supplies the derivatives jacobm
          // uses, logarithm_def works from the Cartesian ones, and the strain and material matrix
          // must be in place before instrn adds the point's forces.
          eform(c.deriv, gauss(2, g, type), gauss(1, g, type), nn, c.form);
          double det = 0;
          int status = 0;
          jacobm(r, c.deriv, &det, xl, e, &status, nn);
          ASSERT_EQ(status, 0);
          double rot = 0;
          logarithm_def(r, c.disp_0, 2, 3, &rot, c.stran, nn);
          if (!have_first) {
            std::copy(c.stran, c.stran + 3, first);
            have_first = true;
          }
          // The first point visited serves as the reference for all later points in all elements.
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.stran[k], first[k], 1e-12);
          bmatps(r, nn);
          std::copy(D, D + 9, c.dmatx);
          instrn(r, gauss(3, g, type) * det, e, nn);
        }
        for (int k = 1; k <= nn; ++k) {
          const int node = r->finite_elements.element.nodes[k - 1];
          // Node numbers start at 1 and force at 0, so node 3 collects into entries 4 and 5.
          // Elements sharing a node add to the same pair.
          force[2 * (node - 1)] += r->boundary_conditions.rload(2 * k - 1, e);
          force[2 * (node - 1) + 1] += r->boundary_conditions.rload(2 * k, e);
        }
      }
      // These lower limits keep the test from passing emptily: with no strain or no forces the
      // interior sums would be zero anyway.
      EXPECT_GT(std::fabs(first[0]), 0.05);
      double scale = 0;
      for (double v : force) scale = std::max(scale, std::fabs(v));
      EXPECT_GT(scale, 0.01);
      // The quadratic rules carry single-precision points and weights.
      const std::vector<bool> boundary = GridBoundary(f);
      for (int n = 1; n <= c.npoin; ++n) {
        // Boundary nodes carry the reaction to the stretch, so only interior ones have to balance.
        if (boundary[n - 1]) continue;
        EXPECT_NEAR(force[2 * (n - 1)], 0.0, 1e-6 * scale) << n;
        EXPECT_NEAR(force[2 * (n - 1) + 1], 0.0, 1e-6 * scale) << n;
      }
    }
}

TEST(Stiffness, FailedJacobianEndsTheElement) {
  // The four corners lie on one line, so the element has no area and its Jacobian cannot be
  // inverted.
  SolverRunPtr run = BuildSolverRun(SingleElement(1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  ASSERT_TRUE(run);
  run->thickmod_build = 1;
  run->message_channel = 32;
  ChannelCapture dbg(run.get(), 32);
  int status = 0;
  stifrm(run.get(), 1, &status);
  EXPECT_EQ(status, 712);
  const std::string text = dbg.Text();
  // Both messages are expected in the captured channel: jacobm reports first, and stifrm adds its
  // own line before it gives up the element.
  EXPECT_NE(text.find(" program stopped in subroutine jacobm, \n"), std::string::npos);
  EXPECT_NE(text.find("\n stops in stifrm. problem with part geometry\n"), std::string::npos);
}

TEST(StrainMeasure, LinearAtStepOneLogarithmicLater) {
  SolverRunPtr run = BuildSolverRun(SingleElement(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  ASSERT_TRUE(run);
  solver_commons &c = run->commons;
  // Two "nodes" whose derivatives pick out H = diag(h1, h2).
  auto strain = [&](int step, double h1, double h2, double out[3]) {
    c.istep = step;
    // Three rows per node: entry 0 is the x derivative of the first node, entry 4 the y derivative
    // of the second. The displacements have two entries per node.
    double cartd[27] = {1, 0, 0, 0, 1, 0};
    std::copy(cartd, cartd + 27, c.cartd);
    const double disp[18] = {h1, 0, 0, h2};
    double rot = 0;
    logarithm_def(run.get(), disp, 2, 3, &rot, out, 2);
  };
  double e[3];
  strain(1, -0.1, 0.2, e);
  EXPECT_DOUBLE_EQ(e[0], -0.1);
  EXPECT_DOUBLE_EQ(e[1], 0.2);
  strain(2, -0.1, 0.2, e);
  // The later measure is -ln(1 - h), since displacements are differentiated over the part and not
  // the blank: h = 0.2 gives 0.2231 instead of 0.2.
  EXPECT_DOUBLE_EQ(e[0], -std::log(1.1));
  EXPECT_DOUBLE_EQ(e[1], -std::log(0.8));
  strain(2, 1.5, 0, e);
  // For h = 1.5 the term 1 - h is -0.5, outside the range of the logarithm, and a fixed strain of
  // 6.29 is expected.
  EXPECT_EQ(e[0], 6.29);
  // The switch brings back the linear measure at a later step; it is cleared again before the last
  // case because the run is shared by all of them.
  c.switch_of_logarithm_strains = 1;
  strain(2, -0.1, 0.2, e);
  EXPECT_DOUBLE_EQ(e[0], -0.1);
  c.switch_of_logarithm_strains = 0;
  run->thickmod_build = 1;
  ChannelCapture msg(run.get(), SOLVER_SUMMARY);
  strain(1, -1, -1, e);
  EXPECT_EQ(e[0], -1.0);
  EXPECT_EQ(msg.Text(), " devision 9\n");
}

}  // namespace

TEST(Stiffness, PadFrictionNodeByNodeOnACurvedPart) {
  // Pad pressure at one point g only: the added friction is C N_i N_j on the
  // diagonal blocks and v N_i C on the loads, C > 0 a factor of the point,
  // v its slip; with the shape functions summing to 1 the entries sum to C.
  for (int step : {1, 2})
    for (int g = 1; g <= 4; ++g) {
      SCOPED_TRACE(::testing::Message() << "step " << step << " point " << g);
      SolverFixture f = SolverGridMesh(1, 2, 2, 1.0, 0.2);
      StretchBlank(&f, 1.05, 0.02, 0.0, 0.97);
      f.step = step;
      SolverRunPtr run = BuildSolverRun(f);
      ASSERT_TRUE(run);
      SolverArray<double> &pad = run->boundary_conditions.pad_pressure;
      SolverArray<double> &rload = run->boundary_conditions.rload;
      const SolverArray<double> &K = run->geometry_data.estif;
      // Evaluated at the same point g that receives the pressure, so N holds the exact weights by
      // which friction is spread over the nodes.
      double N[9], d[18];
      eform(d, gauss(2, g, 1), gauss(1, g, 1), 4, N);
      for (int e = 1; e <= run->commons.nelem; ++e) {
        // Sized 9 so that the indices 1 to 8 match those of estif and rload; entry 0 stays unused.
        double dry_K[9][9], dry_f[9];
        for (int pass = 0; pass < 2; ++pass) {
          solver_array_fill(pad, 0.0);
          if (pass == 1) pad(g, e) = 250.0;
          for (int k = 1; k <= 8; ++k) rload(k, e) = 0.0;
          int status = 0;
          stifrm(run.get(), e, &status);
          ASSERT_EQ(status, 0);
          // Pass 0 saves the dry values and pass 1 leaves its own in K and rload, so leaving here
          // keeps the saved ones from being overwritten.
          if (pass == 1) break;
          for (int i = 1; i <= 8; ++i) {
            dry_f[i] = rload(i, e);
            for (int j = 1; j <= 8; ++j) dry_K[i][j] = K(i, j);
          }
        }
        double C = 0, fx = 0, fy = 0;
        for (int i = 1; i <= 4; ++i) {
          fx += rload(2 * i - 1, e) - dry_f[2 * i - 1];
          fy += rload(2 * i, e) - dry_f[2 * i];
          // Summing C * N_i * N_j over all i and j gives C times the square of the sum of N, which
          // is C. Only the x block is summed; the y block is then held to the same C.
          for (int j = 1; j <= 4; ++j) C += K(2 * i - 1, 2 * j - 1) - dry_K[2 * i - 1][2 * j - 1];
        }
        // With C equal to 0 the comparisons below would compare zeros and prove nothing.
        ASSERT_GT(C, 0) << e;
        for (int i = 1; i <= 4; ++i) {
          EXPECT_NEAR(N[i - 1] * fx, rload(2 * i - 1, e) - dry_f[2 * i - 1], 1e-9 * (1 + std::fabs(fx))) << e << " " << i;
          EXPECT_NEAR(N[i - 1] * fy, rload(2 * i, e) - dry_f[2 * i], 1e-9 * (1 + std::fabs(fy))) << e << " " << i;
          for (int j = 1; j <= 4; ++j) {
            EXPECT_NEAR(N[i - 1] * N[j - 1] * C, K(2 * i - 1, 2 * j - 1) - dry_K[2 * i - 1][2 * j - 1], 1e-9 * C);
            EXPECT_NEAR(N[i - 1] * N[j - 1] * C, K(2 * i, 2 * j) - dry_K[2 * i][2 * j], 1e-9 * C);
            // Friction must not couple x with y, so the mixed entries may not change between the
            // passes.
            EXPECT_NEAR(0.0, K(2 * i - 1, 2 * j) - dry_K[2 * i - 1][2 * j], 1e-9 * C);
          }
        }
        if (step == 2) {
          EXPECT_GT(std::fabs(fx) + std::fabs(fy), 0) << e;  // the blank slips there
        }
      }
    }
}
