// Evaluations of the hardening curve: the power law with knees at 0.02 and
// 0.7, or the piecewise-linear user curve of the selected material.
#include <cmath>

#include "solver_hardening.h"

namespace {

// Evaluates a hardening curve in the forms a solver needs: stress, slope, stress-to-strain ratio,
// inverse, energy and limit strain. The selection held in the run's udssc_material_number decides
// the branch: 0 uses the power law with the caller's K and n, another value the tables of that
// material. solver_select_curve therefore has to run before evaluations for a different material.
// In the user-curve branch a location function first gives the index i of a segment's upper end,
// and points i - 1 and i then define the line.
constexpr double kLowKnee = 0.02;
constexpr double kHighKnee = 0.7;

// Holds references to the run's tables and no copies, so a Curve must not be kept across a
// re-creation of those tables.
struct Curve {
  const SolverArray<double> &eps;
  const SolverArray<double> &sigma;
  int m;
  int n;
  double e(int i) const { return eps(i, m); }
  double s(int i) const { return sigma(i, m); }
};

// The user curve selected, or false for the power law.
bool UserCurve(solver_run *run, int *m) {
  *m = run->stress_strain_curve.udssc_material_number;
  return *m != 0;
}

// Meant for a selected user curve, so callers test UserCurve first or are reached from code that
// did.
Curve Selected(solver_run *run) {
  const solver_stress_strain_curve &c = run->stress_strain_curve;
  const int m = c.udssc_material_number;
  return Curve{c.eps, c.sigma, m, c.number_interpolation_points(m)};
}

double Interpolated(solver_run *run, double ebar) {
  const Curve c = Selected(run);
  const int i = location_equ_strain(run, ebar);
  // With points (0, 200), (0.1, 300) and (0.3, 400), strain 0.2 lies in segment 3 and gives 300 +
  // 500 * 0.1 = 350. Strain 0.5 extends the same segment to 300 + 500 * 0.4 = 500.
  return c.s(i - 1) + deriv_linear(run, i) * (ebar - c.e(i - 1));
}

}  // namespace

void solver_select_curve(solver_run *run, int m) {
  solver_stress_strain_curve &c = run->stress_strain_curve;
  const SolverArray<int> &np = c.number_interpolation_points;
  // The order of the tests matters: the table must exist before its upper bound is asked for, and
  // m must lie within it before np(m) is read.
  const bool has = m >= 1 && np.exists() && m <= np.hi(1) && np(m) != 0;
  c.udssc_material_number = has ? m : 0;
}

int location_equ_strain(solver_run *run, double e) {
  const Curve c = Selected(run);
  if (e > c.e(c.n)) return c.n;
  // The search starts at 2 so that i - 1 is a valid point. A strain below the first point falls in
  // the first segment, and a strain equal to a point belongs to the segment ending there.
  for (int i = 2; i < c.n; ++i)
    if (c.e(i) >= e) return i;
  return c.n;
}

// Finds the segment by stress, which identifies it uniquely only on a rising curve;
// inverted_ss_curve checks that before calling.
int location_equ_stress(solver_run *run, double s) {
  const Curve c = Selected(run);
  if (s > c.s(c.n)) return c.n;
  for (int i = 2; i < c.n; ++i)
    if (c.s(i) >= s) return i;
  return c.n;
}

double deriv_linear(solver_run *run, int i) {
  const Curve c = Selected(run);
  return (c.s(i) - c.s(i - 1)) / (c.e(i) - c.e(i - 1));
}

double equ_stress(solver_run *run, double K, double ebar, double n) {
  int m;
  if (UserCurve(run, &m)) return Interpolated(run, ebar);
  // Below 0.02 a straight line from the origin replaces the power law, whose slope for n < 1 grows
  // without limit towards strain 0. With K = 500 and n = 0.2 the knee stress is about 228.6, and
  // strain 0.01 gives half of it.
  if (ebar < kLowKnee) return K * std::pow(kLowKnee, n) * (ebar / kLowKnee);
  // Above 0.7 the curve goes on along its tangent at the knee, so stress and slope are both
  // continuous there.
  if (ebar > kHighKnee) return K * std::pow(kHighKnee, n) * (1 + n * (ebar - kHighKnee) / kHighKnee);
  return K * std::pow(ebar, n);
}

double stress_derivative(solver_run *run, double K, double ebar, double n) {
  int m;
  if (UserCurve(run, &m)) return deriv_linear(run, location_equ_strain(run, ebar));
  if (ebar < kLowKnee) return n * K * std::pow(kLowKnee, n - 1);
  if (ebar > kHighKnee) return n * K * std::pow(kHighKnee, n - 1);
  return n * K * std::pow(ebar, n - 1);
}

double stress_strain_ratio(solver_run *run, double K, double ebar, double n) {
  int m;
  if (UserCurve(run, &m)) {
    const double s = Interpolated(run, ebar);
    // At strain 0 the division is skipped and the stress itself is returned.
    return ebar == 0 ? s : s / ebar;
  }
  // On the straight part the ratio is constant, so it is computed without ebar and holds at strain
  // 0 too.
  if (ebar < kLowKnee) return K * std::pow(kLowKnee, n - 1);
  if (ebar > kHighKnee)
    return K * std::pow(kHighKnee, n) * (1 + n * (ebar - kHighKnee) / kHighKnee) / ebar;
  return K * std::pow(ebar, n - 1);
}

double inverted_ss_curve(solver_run *run, int *status, double K, double sbar, double n) {
  int m;
  if (UserCurve(run, &m)) {
    const Curve c = Selected(run);
    for (int i = 2; i <= c.n; ++i) {
      // Equal stresses are refused as well as falling ones, since a flat segment has slope 0 and
      // the inversion divides by it. On success the status is left as the caller set it.
      if (c.s(i) <= c.s(i - 1)) {
        chan_write_free(run, SOLVER_SUMMARY,
                        {"User-defined stress-strain curve is not strictly monotonic."
                         "      Vell3d was stopped"});
        *status = SOLVER_CURVE_FALLS;
        return 0;
      }
    }
    const int i = location_equ_stress(run, sbar);
    return c.e(i - 1) + (sbar - c.s(i - 1)) / deriv_linear(run, i);
  }
  // The plain power law is inverted first, and its strain shows which side of the knees the stress
  // lies on; the two lines below then invert the straight parts.
  const double e0 = std::pow(sbar / K, 1 / n);
  if (e0 < kLowKnee) return kLowKnee * sbar / (K * std::pow(kLowKnee, n));
  // A stress 10% above the one at 0.7 with n = 0.2 gives 0.7 * (1 + 0.1 / 0.2) = 1.05.
  if (e0 > kHighKnee) return kHighKnee * (1 + (sbar / (K * std::pow(kHighKnee, n)) - 1) / n);
  return e0;
}

double energy_density(solver_run *run, double sbar, double ebar, double n) {
  int m;
  // This is the integral of K * e^n from 0 to ebar, with K * ebar^n already supplied as sbar.
  if (!UserCurve(run, &m)) return sbar * ebar / (1 + n);
  const Curve c = Selected(run);
  const int i = location_equ_strain(run, ebar);
  // The area is summed as doubled trapezoids and halved once at the end. With points (0, 0), (0.1,
  // 300), (0.3, 400), strain 0.2 and stress 350, the part segment gives 65 and the full one 30, so
  // the result is 47.5.
  double sum = (c.s(i - 1) + sbar) * (ebar - c.e(i - 1));
  for (int k = 2; k <= i - 1; ++k) sum += (c.s(k - 1) + c.s(k)) * (c.e(k) - c.e(k - 1));
  return 0.5 * sum;
}

double initial_ss_slope(solver_run *run, double K) {
  int m;
  if (!UserCurve(run, &m)) return K;
  // K * e^n equals K at strain 1, so the user curve's stress at that strain takes the place of K.
  return Interpolated(run, 1.0);
}

double stability_limit(solver_run *run, double n) {
  int m;
  // For K * e^n the slope equals the stress at strain n; limit_strain looks for the same crossing
  // in a table.
  if (!UserCurve(run, &m)) return n;
  const Curve c = Selected(run);
  return limit_strain(run, c.n, c.n - 1);
}

double limit_strain(solver_run *run, int a, int b) {
  const Curve c = Selected(run);
  // Records which of stress and slope is larger at point a; the loop then walks down from b to the
  // first point where the relation is reversed. With stress 380 and slope 150 at a, a point with
  // stress 350 and slope 500 ends the search.
  const bool below = c.s(a) < deriv_linear(run, a);
  for (int j = b; j >= 2; --j) {
    const double k = deriv_linear(run, j);
    if (below ? k < c.s(j) : c.s(j) < k) return c.e(j);
  }
  // No point meets the test: the table's last strain.
  return c.e(a);
}

double equstn(const double coef[3], const double strain[3], int /*n*/) {
  const double q = strain[0] * strain[0] + strain[1] * strain[1] +
                   2 * coef[1] * strain[0] * strain[1] + coef[2] * strain[2] * strain[2];
  // A zero, negative or NaN sum gives 0, so the root is not taken of a negative sum.
  return q > 0 ? std::sqrt(coef[0] * q) : 0.0;
}

double equ_bending_strain(double a, double n, double r, double x, double b) {
  return b * std::pow(x, n - 1) /
         (a * std::pow((1 + r) * (1 + r) / (1 + 2 * r), (n + 1) / 2));
}

// The table is indexed by point first and element second, and twb_input must have filled it
// before.
int twb_update(solver_run *run, int ielem, int igaus, int /*flag*/) {
  return run->tailored_welded_blank.mat_props_table(igaus, ielem);
}
