// Material law and one integration point of the element stiffness.
#include <cmath>

#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_hardening.h"
#include "solver_stiffness.h"

namespace {

// Single-precision constants the solver has always used.
constexpr double kCoupling = static_cast<double>(0.1f);
// Single-precision literals are widened, not rewritten as doubles, because 0.9f and 0.9 differ and
// the choice of branch depends on the value.
constexpr double kFrictionFloor = static_cast<double>(1.0e-5f);
constexpr double kThinningStart = static_cast<double>(0.9f);
constexpr double kSecantFloor = 0.02;

double Length2(const double v[2]) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }

double Thickness(const solver_run *run, int m) {
  // A material without a thickness in property 12 counts as 1, so products with the thickness do
  // not vanish.
  const double t = run->geometry_data.material_properties(m, 12);
  return t == 0 ? 1.0 : t;
}

// dmatx = scale times the anisotropy matrix of coef.
void Secant(solver_run *run, const double coef[3], double scale) {
  // With coef = (2, 0.5, 0.25) and scale 3 the diagonal is 6, 6, 1.5 and the coupling term 3.
  double *d = run->commons.dmatx;
  const double A[3][3] = {{1, coef[1], 0}, {coef[1], 1, 0}, {0, 0, coef[2]}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d[at2(3, i, j)] = scale * coef[0] * A[i - 1][j - 1];
}

}  // namespace

double solver_material_thickness(const solver_run *run, int m) { return Thickness(run, m); }

// The same pattern as in Secant, but without coef[0] and the scale; the fourth row and column stay
// zero.
void rmatrx(double A[4][4], const double coef[3]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) A[i][j] = 0;
  A[0][0] = A[1][1] = 1;
  A[0][1] = A[1][0] = coef[1];
  A[2][2] = coef[2];
}

void update_point_props(solver_run *run, solver_mat_point *point, const double coef[3], int m) {
  update_point_props_for_output(run, point, coef, m);
}

// K comes in as the strength and goes out as the stress-strain ratio, so callers pass a copy. The
// ratio is taken at a fixed strain: the stability limit in step 1, 0.02 afterwards.
void dlinea(solver_run *run, const double coef[3], double *K, int istep, double n) {
  const double reference = istep == 1 ? run->curvature.mat_point.stability_limit : kSecantFloor;
  *K = stress_strain_ratio(run, *K, reference, n);
  Secant(run, coef, *K);
}

// In step 1 factor is not written, so the caller must preset it. Later steps need previous_strain,
// which rfiles has to load first.
void dmatx4(solver_run *run, double *factor, int m) {
  solver_mat_point &p = run->curvature.mat_point;
  double coef[3];
  matval(run, m, coef);
  update_point_props(run, &p, coef, m);
  const double *e = p.previous_strain;
  if (run->commons.istep == 1) {
    double K = p.strength;
    dlinea(run, coef, &K, 1, p.stability_limit);
    p.stress[0] = p.stress[1] = p.stress[2] = 0;
    return;
  }
  const double ebar = equstn(coef, e, 3);
  p.equivalent_strain = ebar;
  double g = 1;
  // From 0.9 of the stability limit on, the exponent is scaled back: with a limit of 0.2 and ebar
  // = 0.4, g is 0.5 and the strain sum counts half. A nonzero switch turns this off.
  if (run->commons.ingibitor_of_thining == 0 && kThinningStart * p.stability_limit <= ebar)
    g = p.stability_limit / ebar;
  *factor = std::exp((e[0] + e[1]) * g);
  // Small strains use the ratio at 0.02, which avoids dividing by an ebar near zero; 0.005 and
  // 0.015 thus get the same matrix.
  if (ebar < kSecantFloor) {
    double K = p.strength;
    dlinea(run, coef, &K, run->commons.istep, p.stability_limit);
  } else {
    Secant(run, coef, equ_stress(run, p.strength, ebar, p.stability_limit) / ebar);
  }
  // Needs dmatx from the branch above.
  mulary(p.stress, run->commons.dmatx, e, 3, 3, 1);
}

// Step 1 starts from zero strain. Later the stored strain of set 1 is turned by the element's
// angle before its principal values are taken.
void rfiles(solver_run *run, int istep, int ielem, double angle, int igaus) {
  solver_mat_point &p = run->curvature.mat_point;
  if (istep == 1) {
    p.previous_strain[0] = p.previous_strain[1] = p.previous_strain[2] = 0;
    p.minus_second_principal = p.minus_first_principal = 0;
    return;
  }
  double e[3];
  for (int c = 1; c <= 3; ++c) e[c - 1] = run->geometry_data.vegaus(c, 1, igaus, ielem);
  tranmb(e, angle, 3, 3);
  for (int c = 0; c < 3; ++c) p.previous_strain[c] = e[c];
  double pr[3];
  prncpl(pr, e);
  p.minus_second_principal = -pr[1];
  p.minus_first_principal = -pr[0];
}

void add_to_matrix(solver_run *run, double *dvolu, int ielem, int igaus, int *status, int *m,
                   double *t, int nnode, const double *xl) {
  solver_commons &c = run->commons;
  solver_mat_point &p = run->curvature.mat_point;
  const SolverArray<double> &mp = run->geometry_data.material_properties;
  const int T = c.itype;
  const double s_nat = gauss(1, igaus, T), t_nat = gauss(2, igaus, T), weight = gauss(3, igaus, T);
  if (run->tailored_welded_blank.n_twb != 0) {
    *m = twb_update(run, ielem, igaus, 1);
    *t = Thickness(run, *m);
  }
  // The curve must fit the material of this point, so it is selected after twb_update and before
  // any stress is computed.
  solver_select_curve(run, *m);
  eform(c.deriv, t_nat, s_nat, nnode, c.form);
  rfiles(run, c.istep, ielem, run->geometry_data.rotatn(ielem), igaus);
  update_point_coordinates(&p, run->finite_elements.element, c.form);
  const bool bend_path = c.istep >= 2 && (run->curvature.auto_bend_line_is_active & 1);
  double fb = 0, pre[3] = {0, 0, 0};
  if (bend_path) {
    // Runs before dmatx4 and passes back two things used further down: the friction term fb and
    // the pre-strain pre.
    fb = bending_friction(run, status, run->finite_elements.element, &p, pre);
    if (*status) return;
  }
  double factor = 1.0;
  dmatx4(run, &factor, *m);
  p.equivalent_stress = equ_stress(run, mp(*m, 7), p.equivalent_strain, mp(*m, 5));
  p.thickness = *t;
  double djacb = 0;
  jacobm(run, c.deriv, &djacb, xl, ielem, status, nnode);
  if (*status) return;
  double rotation = 0;
  logarithm_def(run, c.disp_0, 2, 3, &rotation, c.stran, nnode);
  if (bend_path) {
    for (int k = 0; k < 3; ++k) {
      // The strain from bending is taken out of the total and kept in set 2.
      c.stran[k] -= pre[k];
      run->geometry_data.vegaus(k + 1, 2, igaus, ielem) = pre[k];
    }
  }
  // If thickness times factor is zero, the bare area is used so that the point still contributes.
  const double dA = weight * djacb;
  *dvolu = *t * factor == 0 ? dA : dA * *t * factor;
  bmatps(run, nnode);
  const int n2 = 2 * nnode;
  double DB[3 * 18];
  mulary(DB, c.dmatx, c.bmatl, 3, 3, n2);
  SolverArray<double> &K = run->geometry_data.estif;
  // Only j >= i is computed; stifrm9 copies it to the lower triangle.
  for (int i = 1; i <= n2; ++i)
    for (int j = i; j <= n2; ++j) {
      double v = 0;
      for (int k = 1; k <= 3; ++k) v += c.bmatl[at2(3, k, i)] * DB[at2(3, k, j)];
      K(i, j) += v * *dvolu;
    }
  const double a = kCoupling * p.strength * *dvolu;
  const double *v = p.unfolded_displacement;
  const double vlen = Length2(v);
  // The small share of a keeps some resistance to sliding where friction or pad pressure is zero.
  // Leaving that share aside, friction 0.1, pressure 5 and dA = 2 give 2; at vlen = 4 this becomes
  // 0.5, and the load v times cf again has size 2.
  double cf = 2 * p.friction_coefficient * run->boundary_conditions.pad_pressure(igaus, ielem) * dA +
              kFrictionFloor * a;
  if (c.istep == 1) {
    cf *= run->blankholding_force.inverted_initial_guess_for_disp;
  } else if (vlen != 0) {
    cf /= vlen;
  }
  // Added after the division, so bending friction is not scaled by the displacement here, yet the
  // hydroforming reduction applies to both.
  cf += fb * *dvolu;
  if (c.hydroforming_test_flag > 0) cf *= 0.001;
  SolverArray<double> &rload = run->boundary_conditions.rload;
  const double *N = c.form;
  const double *cd = c.cartd;
  for (int i = 1; i <= nnode; ++i) {
    rload(2 * i - 1, ielem) += v[0] * N[i - 1] * cf;
    rload(2 * i, ielem) += v[1] * N[i - 1] * cf;
    for (int j = 1; j <= nnode; ++j) {
      // Swapping i and j changes the sign, so a node has no coupling with itself; the two
      // additions below keep the matrix symmetric.
      const double w = a * (cd[at2(3, 1, i)] * cd[at2(3, 2, j)] - cd[at2(3, 1, j)] * cd[at2(3, 2, i)]);
      K(2 * i - 1, 2 * j) += w;
      K(2 * j, 2 * i - 1) += w;
      const double f = N[i - 1] * N[j - 1] * cf;
      K(2 * i - 1, 2 * j - 1) += f;
      K(2 * j, 2 * i) += f;
    }
  }
}
