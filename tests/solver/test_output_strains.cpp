#include <gtest/gtest.h>

#include <cmath>

#include "solver_element.h"
#include "solver_output.h"
#include "solver_run.h"

namespace {

struct StrainCase {
  const char *name;
  double H[2][2];  // displacement gradient, part to blank
  int linear;      // switch_of_logarithm_strains
  double strain[3];
  double rotation;
};

// lingnl with cartd set so that two nodes carry the columns of H.
void Lingnl(solver_run *run, const double H[2][2], double strain[3], double *rotation) {
  for (double &v : run->commons.cartd) v = 0;
  run->commons.cartd[at2(3, 1, 1)] = 1;
  run->commons.cartd[at2(3, 2, 2)] = 1;
  const double disp[4] = {H[0][0], H[1][0], H[0][1], H[1][1]};
  lingnl(run, disp, 2, 3, rotation, strain, 2);
}

}  // namespace

TEST(OutputStrains, LingnlCases) {
  const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
  const double c150 = std::cos(5 * M_PI / 6), s150 = std::sin(5 * M_PI / 6);
  const float fpi = 3.14159265358979f;
  const StrainCase cases[] = {
      {"zero", {{0, 0}, {0, 0}}, 0, {0, 0, 0}, 0},
      {"stretch log", {{0.1, 0}, {0, 0}}, 0, {std::log(1.1), 0, 0}, 0},
      {"stretch linear", {{0.1, 0}, {0, 0}}, 1, {0.1, 0, 0}, 0},
      {"rotation 30", {{c30 - 1, -s30}, {s30, c30 - 1}}, 0, {0, 0, 0}, M_PI / 6},
      // Both stretches reversed: the flip adds a single-precision pi.
      {"rigid 150", {{c150 - 1, -s150}, {s150, c150 - 1}}, 0, {0, 0, 0},
       -M_PI / 6 + static_cast<double>(fpi)},
      {"reversed direction", {{-1.5, 0}, {0, 0}}, 0, {-6.29, 0, 0}, 0},
  };
  solver_run *run = create_solver_run();
  for (const StrainCase &k : cases) {
    run->commons.switch_of_logarithm_strains = k.linear;
    double e[3], rot = 0;
    Lingnl(run, k.H, e, &rot);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(k.strain[i], e[i], 1e-12) << k.name << " " << i;
    EXPECT_NEAR(k.rotation, rot, 1e-12) << k.name;
  }
  destroy_solver_run(run);
}

TEST(OutputStrains, MajorMinorAndAngle) {
  double p[3];
  const double e[3] = {std::log(1.1), 0, 0};
  majmin(3, p, e);
  EXPECT_NEAR(0.0, p[0], 1e-12);
  EXPECT_NEAR(-9.0909, p[1], 1e-4);
  EXPECT_NEAR(M_PI / 2, p[2], 1e-7);
  // Compression on the blank is stretch on the part; the swap adds a
  // single-precision pi/2 to the angle of the principal pair.
  const double c[3] = {-0.1, 0, 0.0};
  majmin(3, p, c);
  EXPECT_NEAR((std::exp(0.1) - 1) * 100, p[0], 1e-9);
  EXPECT_NEAR(0.0, p[1], 1e-12);
  EXPECT_DOUBLE_EQ(M_PI / 2 + static_cast<double>(1.57079632679490f), p[2]);
}

TEST(OutputStrains, EdgeAngleOfTheFirstSide) {
  solver_run *run = create_solver_run();
  solver_element &el = run->finite_elements.element;
  el.blank[0][0] = 1, el.blank[0][1] = 1;
  const double ends[][3] = {{2, 2, M_PI / 4}, {1, 3, static_cast<double>(1.57079632679490f)},
                            {1 + 1e-6, 0, -static_cast<double>(1.57079632679490f)}, {0, 1, M_PI}};
  for (const auto &k : ends) {
    el.blank[1][0] = k[0], el.blank[1][1] = k[1];
    double a = 0;
    edgang(run, &a);
    EXPECT_NEAR(k[2], a, 1e-6) << k[0] << " " << k[1];
  }
  destroy_solver_run(run);
}

TEST(OutputStrains, FalsiFindsTheRootOrFallsBack) {
  solver_run *run = create_solver_run();
  // Power law K e^n with K = 1000, n = s = 0.2.
  solver_projection p{run, 1000, 0.2, 0, 0, 0, 0};
  p.trial = 0.75 * 1000 * std::pow(0.05, 0.2);  // w sigma(0.05) alone
  const double x = falsi(p, 0.01, 0.15);
  EXPECT_NEAR(0.0, deltan(p, x), 1e-5);
  EXPECT_NEAR(0.05, x, 1e-3);
  // Equal residuals at both ends: no new point, the mean of the ends.
  EXPECT_EQ(0.1, falsi(p, 0.1, 0.1));
  destroy_solver_run(run);
}
