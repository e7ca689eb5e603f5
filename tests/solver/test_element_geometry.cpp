/*
 * Checks the element geometry and small matrix routines against values worked out by hand. The
 * mesh tests build a run, let update_element fill an element record and then ask elcood_s or
 * elcood for local axes and coordinates. The Jacobian tests pass the derivatives from eform to
 * jacobm, which leaves its result in run->commons.cartd for bmatps to read. Matrices are flat
 * arrays stored column by column, and at2(rows, row, column) counts from 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "element_test_util.h"
#include "solver_curvature.h"
#include "solver_element.h"

namespace {

// Sine and cosine of 30 degrees; a side (0, kC30, kS30) therefore has length 1 and is already the
// expected unit axis.
const double kS30 = 0.5, kC30 = std::sqrt(3.0) / 2;

// One row of the frame test. The number of nodes selects the element type, and e1, e2, e3 are the
// expected rows of axes.
struct FrameCase {
  const char *name;
  int hydroforming;
  std::vector<std::array<double, 3>> nodes;
  std::array<double, 3> e1, e2, e3;
  double theta;
};

// Clockwise numbering turns the normal to -z while e1 stays on +x, so e2 = e3 x e1 becomes -y.
// Three collinear nodes span no plane, and the global axes are expected instead. In these rows
// theta is the angle from global x to e1, either 0 or a quarter turn.
TEST(ElementFrame, AxesAndAngleOfOneElement) {
  const FrameCase cases[] = {
      {"counter-clockwise", 0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
      {"clockwise", 0, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, 0},
      {"wall facing x", 0, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0},
       std::acos(0.0)},
      {"tilted 30 degrees", 0, {{0, 0, 0}, {1, 0, 0}, {1, kC30, kS30}, {0, kC30, kS30}}, {1, 0, 0},
       {0, kC30, kS30}, {0, -kS30, kC30}, 0},
      {"hydroforming", 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1},
       1.57079633},
      {"collinear", 0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
  };
  for (const FrameCase &c : cases) {
    SCOPED_TRACE(c.name);
    SolverRunPtr run = BuildSolverRun(SingleElement(c.nodes.size() == 3 ? 2 : 1, c.nodes));
    ASSERT_TRUE(run);
    // The flag has to be set before elcood_s runs, because it alone turns e1 from x to y for the
    // same unit square.
    run->commons.hydroforming_test_flag = c.hydroforming;
    // The arrays have room for nine nodes: two rows per node in disp and three in xl.
    double disp[18], xl[27], axes[3][3], angle = 0;
    solver_element rec = run->finite_elements.element;
    update_element(run.get(), &rec, 1);
    elcood_s(run.get(), disp, xl, 3, rec.node_count, 0.0, axes, &angle, rec);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(axes[0][k], c.e1[k], 1e-12);
      EXPECT_NEAR(axes[1][k], c.e2[k], 1e-12);
      EXPECT_NEAR(axes[2][k], c.e3[k], 1e-12);
    }
    // This comparison is much tighter than the one on the axes. The hydroforming row expects the
    // rounded 1.57079633, about 3e-9 above a quarter turn, so acos(0.0) would not pass there.
    EXPECT_DOUBLE_EQ(angle, c.theta);
  }
}

TEST(ElementFrame, NineNodeCentreEntersTheCentroidButNotTheNormal) {
  SolverFixture f = SolverGridMesh(4, 1, 1, 2.0);
  // Index 4 is the fifth of the nine nodes of a 3 x 3 lattice. The other eight stay at z = 0, so
  // the mean height is 5 / 9.
  f.part[4][2] = 5.0;  // the centre node (lattice point (1, 1)) lifted
  SolverRunPtr run = BuildSolverRun(f);
  ASSERT_TRUE(run);
  double disp[18], xl[27], axes[3][3], angle = 0;
  // The record starts without values; update_element must fill it before elcood_s is given it.
  solver_element rec;
  update_element(run.get(), &rec, 1);
  elcood_s(run.get(), disp, xl, 3, 9, 0.0, axes, &angle, rec);
  EXPECT_NEAR(axes[2][2], 1.0, 1e-12);
  // Centroid z = 5 / 9: every perimeter node lies below it.
  EXPECT_NEAR(xl[at2(3, 3, 1)], -5.0 / 9, 1e-12);
  // The centre node comes last in the element, in column 9, although it is the fifth node of the
  // mesh.
  EXPECT_NEAR(xl[at2(3, 3, 9)], 5.0 - 5.0 / 9, 1e-12);
}

// Distance between nodes a and b, counted from 1, over the first dims rows of xl. With dims = 2
// the height above the element plane is left out.
double Dist(const double *xl, int a, int b, int dims) {
  double s = 0;
  for (int c = 1; c <= dims; ++c) {
    const double d = xl[at2(3, c, a)] - xl[at2(3, c, b)];
    s += d * d;
  }
  return std::sqrt(s);
}

// A rigid motion keeps all lengths, so the 15 node pairs must be as far apart in the local plane
// as in the flat triangle, whichever way the local axes point.
TEST(ElementFrame, LocalCoordinatesKeepLengthsOfARotatedPlanarElement) {
  // A planar 6-node triangle turned out of every coordinate plane.
  std::vector<std::array<double, 3>> flat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1.5, 1, 0}, {1, 2, 0}, {0.5, 1, 0}};
  // Angle a turns the triangle about x, then b turns it about y; the 3 added to y is a plain
  // shift.
  const double a = 0.4, b = 0.7;
  std::vector<std::array<double, 3>> nodes;
  for (auto p : flat) {
    const double y = p[1] * std::cos(a), z = p[1] * std::sin(a);
    nodes.push_back({p[0] * std::cos(b) - z * std::sin(b), y + 3, p[0] * std::sin(b) + z * std::cos(b)});
  }
  SolverRunPtr run = BuildSolverRun(SingleElement(5, nodes));
  ASSERT_TRUE(run);
  // elcood takes no record argument, so the run's own record is filled first.
  update_element(run.get(), &run->finite_elements.element, 1);
  double disp[18], xl[27];
  elcood(run.get(), disp, xl, 3, 6, 0.25);
  for (int i = 1; i <= 6; ++i) {
    // All six nodes lie in one plane, which leaves no local height at any of them.
    EXPECT_NEAR(xl[at2(3, 3, i)], 0.0, 1e-12);
    for (int j = i + 1; j <= 6; ++j) {
      double s = 0;
      for (int c = 0; c < 3; ++c) s += (flat[i - 1][c] - flat[j - 1][c]) * (flat[i - 1][c] - flat[j - 1][c]);
      EXPECT_NEAR(Dist(xl, i, j, 2), std::sqrt(s), 1e-12);
    }
  }
  // disp_0 is the local position less the blank position.
  EXPECT_DOUBLE_EQ(disp[at2(2, 1, 2)], xl[at2(3, 1, 2)] - run->finite_elements.element.blank[1][0]);
}

// The first call gives theta 0 in both cases. It then clears preprocessing only when udb is 0, so
// the second call picks up the rotation 0.3 there, while with udb = 1 the flag stays 1 and theta
// stays 0.
TEST(ElementFrame, PreprocessingTakesEffectOnTheNextCall) {
  for (int udb : {0, 1}) {
    SCOPED_TRACE(udb);
    SolverRunPtr run = BuildSolverRun(SingleElement(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    ASSERT_TRUE(run);
    run->user_defined_blank.user_defined_blank_analysis = udb;
    run->finite_elements.initial_rotation(1).rotation = 0.3;
    update_element(run.get(), &run->finite_elements.element, 1);
    double disp[18], xl[27];
    run->finite_elements.preprocessing = 1;
    elcood(run.get(), disp, xl, 3, 4, 0.0);
    EXPECT_DOUBLE_EQ(run->finite_elements.theta, 0.0);
    EXPECT_EQ(run->finite_elements.preprocessing, udb);
    elcood(run.get(), disp, xl, 3, 4, 0.0);
    EXPECT_DOUBLE_EQ(run->finite_elements.theta, udb ? 0.0 : 0.3);
  }
}

// eform selects its functions by node count and shape_function by element type, so each row has to
// pair the two correctly.
struct ShapeCase {
  int nnode, type;
};
const ShapeCase kShapes[] = {{3, 2}, {4, 1}, {6, 5}, {9, 4}};

TEST(ShapeFunctions, PartitionOfUnityKroneckerAndDerivatives) {
  const double pts[][2] = {{0.1, 0.2}, {0.3, 0.05}, {-0.4, 0.6}, {0.25, 0.25}};
  for (const ShapeCase &c : kShapes) {
    SCOPED_TRACE(c.nnode);
    for (const auto &p : pts) {
      double N[9], d[18];
      // eform takes the second coordinate before the first, hence p[1] ahead of p[0].
      eform(d, p[1], p[0], c.nnode, N);
      double sum = 0, ds = 0, dt = 0;
      for (int k = 1; k <= c.nnode; ++k) sum += N[k - 1], ds += d[at2(2, 1, k)], dt += d[at2(2, 2, k)];
      EXPECT_NEAR(sum, 1.0, 1e-14);
      // The functions add up to the constant 1, so their derivatives must add up to 0 in both
      // directions.
      EXPECT_NEAR(ds, 0.0, 1e-13);
      EXPECT_NEAR(dt, 0.0, 1e-13);
      // Central differences: row 1 by the first coordinate s, row 2 by t.
      const double h = 1e-6;
      // The derivatives from the shifted calls go to w, so that d keeps those of the unshifted
      // point. With h = 1e-6 rounding costs about 1e-10, well inside the 1e-8 allowed.
      double Np[9], Nm[9], Mp[9], Mm[9], w[18];
      eform(w, p[1], p[0] + h, c.nnode, Np);
      eform(w, p[1], p[0] - h, c.nnode, Nm);
      eform(w, p[1] + h, p[0], c.nnode, Mp);
      eform(w, p[1] - h, p[0], c.nnode, Mm);
      for (int k = 1; k <= c.nnode; ++k) {
        EXPECT_NEAR(d[at2(2, 1, k)], (Np[k - 1] - Nm[k - 1]) / (2 * h), 1e-8);
        EXPECT_NEAR(d[at2(2, 2, k)], (Mp[k - 1] - Mm[k - 1]) / (2 * h), 1e-8);
      }
    }
    for (int j = 1; j <= c.nnode; ++j) {
      double N[9], d[18];
      // Rows 1 and 2 of shape_function give the s and t of node j, where function j must be 1 and
      // the others 0.
      eform(d, shape_function(2, j, c.type), shape_function(1, j, c.type), c.nnode, N);
      for (int k = 1; k <= c.nnode; ++k) EXPECT_NEAR(N[k - 1], j == k ? 1.0 : 0.0, 1e-14) << j << " " << k;
    }
  }
}

// The nodes lie on the x axis at 0, 1, 2 and 3, so the y derivatives and with them the determinant
// vanish. At s = 0.1, t = 0.2 the x derivatives are (-0.8 + 2.4 - 3.6) / 4 = -0.1 by s and (-1.1 +
// 2.2 + 2.7) / 4 = 0.95 by t, the numbers in the longer message.
TEST(Jacobian, CollapsedQuadStopsWith712AndItsLines) {
  SolverRunPtr run = BuildSolverRun(SingleElement(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  ASSERT_TRUE(run);
  const double xl[27] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  double N[9], d[18], det = 0;
  eform(d, 0.2, 0.1, 4, N);
  {
    // The expected text prints label 101 although jacobm is given element number 1.
    ChannelCapture sum(run.get(), SOLVER_SUMMARY);
    int status = 0;
    jacobm(run.get(), d, &det, xl, 1, &status, 4);
    EXPECT_EQ(status, 712);
    EXPECT_EQ(sum.Text(),
              "\n\n zero or negative area for element number    101\n"
              "value of the jacobian determinant      0.000000\n");
  }
  // With these two settings the message goes to channel 32 and also names the routine and prints
  // the matrix.
  run->thickmod_build = 1;
  run->message_channel = 32;
  {
    ChannelCapture dbg(run.get(), 32);
    int status = 0;
    jacobm(run.get(), d, &det, xl, 1, &status, 4);
    EXPECT_EQ(status, 712);
    EXPECT_EQ(dbg.Text(),
              "\n\n program stopped in subroutine jacobm, \n\n\n"
              " zero or negative area for element number    101\n"
              "value of the jacobian determinant      0.000000\n"
              "value of the jacobian matrix      -0.1000      0.0000      0.9500      0.0000\n");
  }
  // For a user-defined blank the same collapsed element is no error: status stays 0 and the
  // determinant is replaced by 0.001 in single precision.
  run->user_defined_blank.user_defined_blank_analysis = 1;
  int status = 0;
  jacobm(run.get(), d, &det, xl, 1, &status, 4);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(det, 0.0010000000474974513);
}

TEST(Jacobian, CartesianDerivativesOfAnAffineElement) {
  SolverRunPtr run = BuildSolverRun(SingleElement(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  ASSERT_TRUE(run);
  // x = 2 s + t, y = 3 t on the 4 corners.
  double xl[27] = {};
  for (int k = 1; k <= 4; ++k) {
    const double s = shape_function(1, k, 1), t = shape_function(2, k, 1);
    xl[at2(3, 1, k)] = 2 * s + t;
    xl[at2(3, 2, k)] = 3 * t;
  }
  double N[9], d[18], det = 0;
  eform(d, 0.3, -0.2, 4, N);
  int status = 0;
  jacobm(run.get(), d, &det, xl, 1, &status, 4);
  ASSERT_EQ(status, 0);
  // The map is affine, so the determinant is 2 * 3 - 1 * 0 = 6 at whatever point eform was called
  // for.
  EXPECT_NEAR(det, 6.0, 1e-12);
  // The shape functions reproduce x: sum dN/dx x_k = 1, sum dN/dy x_k = 0.
  double dxdx = 0, dxdy = 0;
  for (int k = 1; k <= 4; ++k) {
    dxdx += run->commons.cartd[at2(3, 1, k)] * xl[at2(3, 1, k)];
    dxdy += run->commons.cartd[at2(3, 2, k)] * xl[at2(3, 1, k)];
  }
  EXPECT_NEAR(dxdx, 1.0, 1e-12);
  EXPECT_NEAR(dxdy, 0.0, 1e-12);
  // bmatps needs the cartd that jacobm has just left. Node 2 owns columns 3 and 4: its x
  // derivative stands in row 1 of the first and in the shear row 3 of the second.
  bmatps(run.get(), 4);
  EXPECT_EQ(run->commons.bmatl[at2(3, 1, 3)], run->commons.cartd[at2(3, 1, 2)]);
  EXPECT_EQ(run->commons.bmatl[at2(3, 3, 4)], run->commons.cartd[at2(3, 1, 2)]);
  EXPECT_EQ(run->commons.bmatl[at2(3, 1, 4)], 0.0);
}

TEST(Anisotropy, CoefficientsForROne) {
  SolverRunPtr run = BuildSolverRun(SingleElement(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  ASSERT_TRUE(run);
  double coef[3];
  matval(run.get(), 1, coef);
  // The literal is 2 / 3 in single precision; the expression doubles it to about 1.3333334, and
  // the comparison is exact.
  EXPECT_EQ(coef[0], 0.66666668653488159 * 3 * 2 / 3);
  EXPECT_EQ(coef[1], 0.5);
  EXPECT_EQ(coef[2], 0.25);
}

TEST(DenseMath, PrincipalValuesAndArcTangent) {
  double p[3];
  // The third component is engineering shear: {1, 1, 2} has half shear 1 and so principal values 1
  // + 1 and 1 - 1.
  const double equal[3] = {1, 1, 0}, apart[3] = {2, 0, 0}, sheared[3] = {1, 1, 2};
  prncpl(p, equal);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 1.0);
  // Equal values without shear leave the direction open; the result is half of what mydatan2(0, 0)
  // returns.
  EXPECT_EQ(p[2], -1.5707962512969971 / 2);
  prncpl(p, apart);
  EXPECT_EQ(p[0], 2.0);
  EXPECT_EQ(p[1], 0.0);
  EXPECT_EQ(p[2], 0.0);
  prncpl(p, sheared);
  EXPECT_DOUBLE_EQ(p[0], 2.0);
  EXPECT_DOUBLE_EQ(p[1], 0.0);
  EXPECT_EQ(p[2], 1.5707962512969971 / 2);
  // Here the result differs from std::atan2 by a half turn: -1.1071 instead of 2.0344.
  EXPECT_EQ(mydatan2(1, -0.5), -1.5707962512969971 - std::atan2(-0.5, 1.0));
  EXPECT_NEAR(mydatan2(1, -0.5), -1.1071487, 1e-7);
  EXPECT_EQ(mydatan2(0, 0), -1.5707962512969971);
  EXPECT_EQ(mydatan2(1, 2), std::atan2(1.0, 2.0));
  // The tolerance leaves room for the quarter-turn constant, which is about 7.5e-8 short of pi /
  // 2.
  EXPECT_NEAR(mydatan2(3, 1), std::atan2(3.0, 1.0), 1e-7);
}

// t is the multiple of d that leads from Q to the line through both points of P. In the general
// row, (1, 0) + 1 * (1, 1) = (2, 1) lies on y = x / 2. Parallel pairs give -1, a zero direction
// gives 0.
TEST(DenseMath, RayAgainstLineOneRowPerBranch) {
  struct Case {
    const char *name;
    double P[4], d[2], Q[2], t;
  };
  const Case cases[] = {
      {"zero direction", {0, 0, 1, 1}, {0, 0}, {5, 5}, 0},
      {"vertical line, vertical ray", {1, 0, 1, 2}, {0, 1}, {0, 0}, -1},
      {"horizontal line, horizontal ray", {0, 1, 2, 1}, {1, 0}, {0, 0}, -1},
      {"vertical line", {2, 0, 2, 3}, {0.5, 1}, {0, 0}, 4},
      {"horizontal line", {0, 2, 3, 2}, {1, 0.5}, {0, 0}, 4},
      {"horizontal ray", {0, 0, 1, 1}, {2, 0}, {0, 1}, 0.5},
      {"vertical ray", {0, 0, 1, 1}, {0, 2}, {1, 0}, 0.5},
      {"parallel", {0, 0, 1, 1}, {2, 2}, {1, 0}, -1},
      {"general", {0, 0, 2, 1}, {1, 1}, {1, 0}, 1},
  };
  for (const Case &c : cases) {
    // The starting value 99 is not an expected answer, so a branch that left t unwritten would
    // show.
    double t = 99;
    crsrat(c.P, c.d, c.Q, &t);
    EXPECT_DOUBLE_EQ(t, c.t) << c.name;
  }
  double cr[2], prod = 0;
  const double P[4] = {0, 1, 0, -1}, d[2] = {1, 0}, Q[2] = {0, 0};
  // The ends (0, 1) and (0, -1) lie on opposite sides of the ray along x, which must make prod
  // negative.
  trivec(P, cr, &prod, d, Q);
  EXPECT_LT(prod, 0);
}

TEST(DenseMath, RotationsOfPlaneVectors) {
  const double q = std::acos(0.0);
  double strain[3] = {1, 0, 0};
  tranmb(strain, q, 3, 3);
  EXPECT_NEAR(strain[0], 0, 1e-15);
  EXPECT_NEAR(strain[1], 1, 1e-15);
  EXPECT_NEAR(strain[2], 0, 1e-15);
  // Pure engineering shear 2 at 45 degrees becomes principal values +-1.
  double shear[3] = {0, 0, 2};
  tranmb(shear, q / 2, 3, 3);
  EXPECT_NEAR(std::fabs(shear[0]), 1, 1e-15);
  EXPECT_NEAR(shear[0] + shear[1], 0, 1e-15);
  // With four components the shear is stored twice and not doubled, so {0, 0, 1, 1} is the same
  // state as engineering shear 2.
  double tensor[4] = {0, 0, 1, 1};
  tranmb(tensor, q / 2, 4, 3);
  EXPECT_NEAR(std::fabs(tensor[0]), 1, 1e-15);
  EXPECT_NEAR(tensor[2], tensor[3], 1e-15);
  // trnstr with R = [u w] gives the strain in the (u, w) axes.
  const double R[4] = {0, 1, -1, 0}, in[3] = {0.1, 0.3, 0.2};
  double out[3];
  trnstr(out, in, R, 2, 3, 2);
  EXPECT_NEAR(out[0], 0.3, 1e-15);
  EXPECT_NEAR(out[1], 0.1, 1e-15);
  EXPECT_NEAR(out[2], -0.2, 1e-15);
}

TEST(DenseMath, ProductsAndTransposes) {
  // The columns are (1, 2), (3, 4) and (5, 6), so multiplying by B gives the first column less the
  // third.
  const double A[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
  const double B[3] = {1, 0, -1};
  double C[2];
  mulary(C, A, B, 2, 3, 1);
  EXPECT_EQ(C[0], 1 - 5);
  EXPECT_EQ(C[1], 2 - 6);
  double At[6] = {1, 2, 3, 4, 5, 6};
  double D[9];
  mulart(D, At, At, 3, 2, 3);  // A^T A, 3 x 3
  EXPECT_EQ(D[at2(3, 1, 2)], 1 * 3 + 2 * 4);
  double S[4] = {1, 2, 3, 4};
  // The transpose is made in place; S[1], row 2 of column 1, changes from 2 to 3.
  transp(S, 2);
  EXPECT_EQ(S[1], 3);
  double c3[3];
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  xpvect(c3, x, y);
  EXPECT_EQ(c3[2], 1);
  double len = 0;
  const double v[2] = {3, 4};
  veclen(&len, v, 2);
  EXPECT_EQ(len, 5);
  double o[2];
  sclvec(o, 2, v, 2);
  EXPECT_EQ(o[1], 8);
}

}  // namespace
