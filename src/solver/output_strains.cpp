// Strain measures of the result output: the logarithmic output strain,
// principal strains, the edge angle and the projection onto the curve.
#include <cmath>
#include <utility>

#include "solver_element.h"
#include "solver_hardening.h"
#include "solver_output.h"
#include "solver_stiffness.h"

namespace {

constexpr double kPi = static_cast<double>(3.14159265358979f);
constexpr double kHalfPi = static_cast<double>(1.57079632679490f);
constexpr double kFlat = static_cast<double>(1.0e-5f);
// Stands in for the logarithm where the stretch 1 + l is zero or negative and has none.
constexpr double kReversed = -6.29;
constexpr double kWeightHigh = static_cast<double>(5.54f);

double OutputLog(double l) { return l > -1 ? std::log(1 + l) : kReversed; }

}  // namespace

// Rows per element for types 1 to 5, indexed from type 1. Type 3 and types outside the range give
// 0, so they add nothing to the header count.
int ntype_to_full_output_number(int type) {
  static const int rows[5] = {4, 1, 0, 9, 7};
  return type >= 1 && type <= 5 ? rows[type - 1] : 0;
}

int ntype_to_reduced_output_number(int type) {
  static const int rows[5] = {1, 1, 0, 4, 2};
  return type >= 1 && type <= 5 ? rows[type - 1] : 0;
}

void lingnl(solver_run *run, const double *disp, int /*ndim*/, int /*nstr*/, double *rotation,
            double strain[3], int nnode) {
  solver_stretch(run, disp, nnode, rotation, strain);
  // Both stretches are zero or negative, which is a half turn and not a strain. Negating the
  // stretch turns -2.1 into 0.1, that is -1.1 into 1.1, and the half turn goes into the rotation.
  if (strain[0] <= -1 && strain[1] <= -1) {
    strain[0] = -strain[0] - 2;
    strain[1] = -strain[1] - 2;
    strain[2] = -strain[2];
    *rotation += kPi;
  }
  // Comes after the half turn is removed, so that the logarithm sees positive stretches in that
  // case.
  if (run->commons.switch_of_logarithm_strains == 0) solver_principal_log(strain, OutputLog);
}

// Gives major and minor strain in percent, then the angle. The minus sign undoes the reversed
// direction of the input: a log strain of -0.1 becomes 10.5 percent.
void majmin(int /*n*/, double principal[3], const double strain[3]) {
  double p[3];
  prncpl(p, strain);
  double major = (std::exp(-p[0]) - 1) * 100, minor = (std::exp(-p[1]) - 1) * 100;
  double angle = p[2];
  // Undoing the sign can reverse the order of the two values. The major direction is then the
  // other axis, a quarter turn away.
  if (major < minor) {
    std::swap(major, minor);
    angle += kHalfPi;
  }
  principal[0] = major;
  principal[1] = minor;
  principal[2] = angle;
}

// Direction of the blank edge from node 1 to node 2, read from the shared element, which must be
// loaded. A nearly vertical edge gets a quarter turn with the sign of dy.
void edgang(solver_run *run, double *angle) {
  const solver_element &el = run->finite_elements.element;
  const double dx = el.blank[1][0] - el.blank[0][0], dy = el.blank[1][1] - el.blank[0][1];
  if (std::fabs(dx) < kFlat)
    *angle = dy > 0 ? kHalfPi : -kHalfPi;
  else
    *angle = mydatan2(dy, dx);
}

void pfiles(solver_run *run, int /*n*/, const double strain[3], int ielem, int igaus) {
  for (int k = 1; k <= 3; ++k) run->geometry_data.vegaus(k, 1, igaus, ielem) = strain[k - 1];
}

// Misfit between the trial stress and a blend of the hardening curve and the tangent line, divided
// by the initial slope to read as a strain. The two weights nearly meet at x = s, where 5.54 *
// exp(-2) is 0.7498.
double deltan(const solver_projection &p, double x) {
  const double w = x < p.s ? 0.75 : kWeightHigh * std::exp(-2 * x / p.s);
  const double sigma = equ_stress(p.run, p.K, x, p.s);
  return (p.trial - w * sigma - (1 - w) * (p.previous_stress + p.slope * (x - p.previous_strain))) /
         initial_ss_slope(p.run, p.K);
}

// Secant search with x1 at the smaller residual and x2 at the larger. If it does not settle in 30
// passes, the midpoint of the starting values is returned.
double falsi(const solver_projection &p, double x1, double x2) {
  const double fallback = (x1 + x2) / 2;
  double r1 = deltan(p, x1), r2 = deltan(p, x2);
  if (r2 < r1) {
    std::swap(x1, x2);
    std::swap(r1, r2);
  }
  for (int pass = 0; pass < 30; ++pass) {
    // Equal residuals give no secant, and nothing changes on later passes.
    if (r1 == r2) return fallback;
    // Residuals of -1 at 0.1 and 3 at 0.3 give 0.15.
    const double x = x1 - r1 * (x1 - x2) / (r1 - r2);
    const double r = deltan(p, x);
    if (std::fabs(r) < kFlat || std::fabs(r1 - r2) < kFlat) return x;
    if (r > 0) {
      x2 = x, r2 = r;
    } else {
      x1 = x, r1 = r;
    }
  }
  return fallback;
}

void projct(solver_run *run, int *status, int istep, int /*n*/, double strain[3], int ielem,
            int igaus) {
  const solver_mat_point &mp = run->curvature.mat_point;
  const double *coef = mp.anisotropy_coefficients;
  solver_projection p{run, mp.strength, mp.stability_limit, 0, 0, 0, 0};
  // No earlier strain exists in step 1, so the line starts at the origin with the secant slope up
  // to p.s.
  if (istep == 1) {
    p.slope = equ_stress(run, p.K, p.s, p.s) / p.s;
  } else {
    double prev[3];
    for (int k = 1; k <= 3; ++k) prev[k - 1] = run->geometry_data.vegaus(k, 1, igaus, ielem);
    const double e0 = equstn(coef, prev, 3);
    // Below 0.02 the slope is taken at 0.02 and the line starts at the origin, which avoids
    // evaluating the curve near zero.
    if (e0 < 0.02) {
      p.slope = stress_derivative(run, p.K, 0.02, p.s);
    } else {
      p.slope = stress_derivative(run, p.K, e0, p.s);
      p.previous_strain = e0;
      p.previous_stress = equ_stress(run, p.K, e0, p.s);
    }
  }
  const double e = equstn(coef, strain, 3);
  p.trial = (e - p.previous_strain) * p.slope + p.previous_stress;
  const double ec = inverted_ss_curve(run, status, p.K, p.trial, p.s);
  if (*status) return;
  double next;
  if (e < p.s) {
    next = falsi(p, ec, e);
  } else {
    next = std::log(1 + e);
    if (e < 2 * p.s) {
      // The factor makes the result equal p.s at e = p.s and plain log(1 + e) at twice that. For
      // p.s = 0.2, k is 1.097: e = 0.2 gives 0.2, and e = 0.4 gives 0.336.
      const double k = p.s / std::log(1 + p.s);
      next *= ((1 - k) / p.s) * (e - p.s) + k;
    }
  }
  // All three components get the same factor, which keeps their ratios; a zero strain is left as
  // it is.
  const double scale = e == 0 ? 1.0 : next / e;
  for (int k = 0; k < 3; ++k) strain[k] *= scale;
}
