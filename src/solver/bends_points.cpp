// Bend lines and drawbeads at material points: the strain a point's path
// picks up crossing a line, and the force along a bend line in an element.
#include <algorithm>
#include <cmath>

#include "solver_bends.h"
#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_hardening.h"
#include "solver_stiffness.h"

namespace {

constexpr double kCrossing = static_cast<double>(1.0e-6f);
constexpr double kBendReach = static_cast<double>(1.00001f);
constexpr double kBeadFrom = static_cast<double>(1.0e-6f);
constexpr double kBeadTo = static_cast<double>(0.999999f);
constexpr double kLeastBend = static_cast<double>(-0.15f);
constexpr double kNoCrossing = 100000;

// The search over line pieces from A to B (part positions of the records).
template <class Piece>
void Crossing(const solver_mat_point &p, const SolverArray<Piece> &pieces, int count, int *k, double *ratio) {
  *ratio = kNoCrossing;
  *k = 0;
  const double Q[2] = {p.binder_position[0], p.binder_position[1]};
  const double *d = p.binder_offset;
  for (int i = 1; i <= count; ++i) {
    const Piece &r = pieces(i);
    // A piece without length has no frame: it cannot be crossed.
    if (r.start_part[0] == r.end_part[0] && r.start_part[1] == r.end_part[1]) continue;
    const double P[4] = {r.start_part[0], r.start_part[1], r.end_part[0], r.end_part[1]};
    double c[2], prod = 0;
    trivec(P, c, &prod, d, Q);
    if (!(prod < kCrossing)) continue;
    // A negative start value means no crossing, should crsrat leave it unchanged.
    double u = -1;
    crsrat(P, d, Q, &u);
    if (u >= 0 && u < *ratio) {
      *ratio = u;
      *k = i;
    }
    if (u >= 0 && u <= 1) return;
  }
}

template <class Piece>
void LineFrame(const Piece &r, double R[4]) {
  double tx = r.end_part[0] - r.start_part[0], ty = r.end_part[1] - r.start_part[1];
  const double len = std::sqrt(tx * tx + ty * ty);
  if (len > 0) {
    tx /= len;
    ty /= len;
  }
  R[0] = ty;
  R[1] = -tx;
  R[2] = tx;
  R[3] = ty;
}

int PointMaterial(solver_run *run, int ielem, int igaus) {
  if (run->tailored_welded_blank.n_twb != 0) return twb_update(run, ielem, igaus, 1);
  return run->geometry_data.matno(ielem);
}

}  // namespace

void pbound_bend(solver_run *run, int *k, double *ratio) {
  const solver_boundary_conditions &b = run->boundary_conditions;
  Crossing(run->curvature.mat_point, b.bendline, b.active_bendline_elements, k, ratio);
}

void pbound_bead(solver_run *run, int *k, double *ratio) {
  const solver_boundary_conditions &b = run->boundary_conditions;
  Crossing(run->curvature.mat_point, b.drawbead, b.active_drawbead_elements, k, ratio);
}

void bendri_bend(const solver_run *run, double R[4], int k) { LineFrame(run->boundary_conditions.bendline(k), R); }

void bendri_bead(const solver_run *run, double R[4], int k) { LineFrame(run->boundary_conditions.drawbead(k), R); }

// Here the tangent comes first, then the reversed normal, the other way round from LineFrame;
// frbend therefore reads the normal stress from the second component. j counts from 1.
void edgsys(const solver_run *run, double Q[4], int j, int k) {
  const double *n = run->boundary_conditions.bendline(k).normal[j - 1];
  double v[2] = {-n[1], n[0]};
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (len > 0) {
    v[0] /= len;
    v[1] /= len;
  }
  Q[0] = v[0];
  Q[1] = v[1];
  Q[2] = -v[1];
  Q[3] = v[0];
}

// Here stability_limit serves as the hardening exponent. With K = 500, a coefficient of 4/3 and an
// exponent of 0.2 the result is 500 * (4/3)^0.6, about 594.
double planes(const solver_run *run) {
  const solver_mat_point &p = run->curvature.mat_point;
  const double K = p.strength;
  if (!(K > 0)) return K;
  return K * std::pow(p.anisotropy_coefficients[0], (p.stability_limit + 1) / 2);
}

double evbend(solver_run *run, int *status, const double Y[4], double t, double p, int k) {
  const solver_mat_point &mp = run->curvature.mat_point;
  const double radius = std::max(run->boundary_conditions.bendline(k).bend_radius, 5 * t);
  const double Keff = planes(run);
  const double Tb = Y[0] * p;
  const double x = 2 * radius / t;
  const double K = mp.strength, n = mp.stability_limit;
  const double eb = equ_bending_strain(K, n, mp.normal_anisotropy, x, Tb);
  const double eT = inverted_ss_curve(run, status, K, K * std::fabs(Tb) / Keff, n);
  if (*status) return 0;
  return std::max(2 * std::min(eb + eT, 0.0), kLeastBend);
}

// Fills a secant matrix: the ratio of stress to strain at the equivalent strain of X scales the
// whole matrix. It is symmetric, so row or column storage makes no difference.
void crmat(solver_run *run, int m, double C[9], const double X[3]) {
  const SolverArray<double> &mp = run->geometry_data.material_properties;
  double coef[3];
  matval(run, m, coef);
  const double s = stress_strain_ratio(run, mp(m, 7), equstn(coef, X, 3), mp(m, 5));
  const double A[9] = {1, coef[1], 0, coef[1], 1, 0, 0, 0, coef[2]};
  for (int i = 0; i < 9; ++i) C[i] = s * A[i];
}

// Y is the stress as a full 2 by 2 matrix in the line's frame, with Y[0] normal to the line and
// the shear stored twice. The stress argument is overwritten; bends passes the point's own stress,
// which thus changes even when no strain is added.
void transs(const double R[4], double scale, const double C[9], double stress[3], const double X[3], double Y[4]) {
  mulary(stress, C, X, 3, 3, 1);
  for (int i = 0; i < 3; ++i) stress[i] *= scale;
  double y[3];
  trnstr(y, stress, R, 2, 3, 1);
  Y[0] = y[0];
  Y[1] = y[2];
  Y[2] = y[2];
  Y[3] = y[1];
}

// Gives 1 when there is no strain along the line and less as that strain grows. For r = 1 and
// strains of -0.1 across and 0.05 along, beta is -0.5 / 2 = -0.25 and the factor 0.9375. At beta
// of 1 or more either way it is 0, which makes bends add nothing.
double planef(const double R[4], const double X[3], double r) {
  double Z[3];
  trnstr(Z, X, R, 2, 3, 2);
  if (Z[0] == 0) return 0;
  const double beta = (Z[1] / Z[0]) / (1 / r + 1);
  return beta > -1 && beta < 1 ? 1 - beta * beta : 0;
}

void transn(double e, const double R[4], double stran[3]) {
  // R diag(e, 0) R^T: only the first column, the normal of the line, counts.
  stran[0] += e * R[0] * R[0];
  stran[1] += e * R[1] * R[1];
  // The shear is stored as engineering strain, hence the factor 2.
  stran[2] += 2 * e * R[0] * R[1];
}

void bends(solver_run *run, int *status, int ielem, int igaus) {
  solver_mat_point &p = run->curvature.mat_point;
  int k = 0;
  double u = 0;
  pbound_bend(run, &k, &u);
  if (k == 0 || u < 0 || u > kBendReach) return;
  double R[4];
  bendri_bend(run, R, k);
  // Strain is taken to grow in proportion along the path: a crossing at u = 0.5 sees half the
  // previous strain.
  const double X[3] = {u * p.previous_strain[0], u * p.previous_strain[1], u * p.previous_strain[2]};
  double C[9], Y[4];
  crmat(run, PointMaterial(run, ielem, igaus), C, X);
  transs(R, 1.0, C, p.stress, X, Y);
  const double f = planef(R, X, p.normal_anisotropy);
  // Only a point compressed across the line gains bending strain.
  if (!(f > 0 && Y[0] < 0)) return;
  const double eb = evbend(run, status, Y, p.thickness, f, k);
  if (*status == 0 && eb < 0) transn(eb, R, run->commons.stran);
}

void beads(solver_run *run, int *status, int /*ielem*/, int /*igaus*/) {
  solver_mat_point &p = run->curvature.mat_point;
  int k = 0;
  double u = 0;
  pbound_bead(run, &k, &u);
  // Both ends of the path are left out, so a point that starts or stops on the bead gains nothing,
  // whereas bends accepts them.
  if (k == 0 || u < kBeadFrom || u > kBeadTo) return;
  double R[4];
  bendri_bead(run, R, k);
  const double Keff = planes(run);
  if (p.thickness == 0) p.thickness = 1.0;
  const solver_drawbead &d = run->boundary_conditions.drawbead(k);
  const double K = p.strength;
  const double ed = inverted_ss_curve(run, status, K, K * d.force_per_length / p.thickness / Keff, p.stability_limit);
  if (*status) return;
  // A bead can only add negative strain: an offset of -0.08 with 0.02 from the force gives -0.06,
  // and a positive sum counts as zero.
  transn(std::min(d.strain_offset + ed, 0.0), R, run->commons.stran);
}

// The element must have a bend line, as its flag is used as an index unchecked. Only places on the
// line whose nearest Gauss point is igaus are written, and tension across the line gives no force.
void frbend(solver_run *run, int * /*status*/, int ielem, int igaus) {
  solver_boundary_conditions &b = run->boundary_conditions;
  const int k = b.bendline_flag(ielem);
  const solver_bendline &line = b.bendline(k);
  const int L = ntype_to_gauss_along_line(run->geometry_data.ntype(ielem));
  for (int j = 1; j <= L; ++j) {
    if (line.nearest_point[j - 1] != igaus) continue;
    double Q[4], S[3];
    edgsys(run, Q, j, k);
    trnstr(S, run->curvature.mat_point.stress, Q, 2, 3, 1);
    b.bend_force[j - 1] = line.force_coefficient * std::min(S[1], 0.0);
  }
}

void fradii(solver_run *run, int * /*status*/, int ielem) {
  solver_commons &c = run->commons;
  solver_boundary_conditions &b = run->boundary_conditions;
  const solver_bendline &line = b.bendline(b.bendline_flag(ielem));
  const int T = run->geometry_data.ntype(ielem);
  c.itype = T;
  const int nn = ntype_to_nodes_number(T);
  solver_mat_point &p = run->curvature.mat_point;
  for (int l = 1; l <= ntype_to_gauss_along_line(T); ++l) {
    double P[2];
    gauss_points_on_line(run, l, line.start, line.end, P);
    eform(c.deriv, P[1], P[0], nn, c.form);
    update_point_coordinates(&p, run->finite_elements.element, c.form);
    const int g = line.nearest_point[l - 1];
    double t = solver_material_thickness(run, run->geometry_data.matno(ielem));
    if (run->tailored_welded_blank.n_twb != 0)
      t = g > 0 ? run->geometry_data.material_properties(twb_update(run, ielem, g, 1), 12) : 1.0;
    const double w = gauss_along_line(2, l, T);
    const double cw = t == 0 ? w : w * t;
    const double *n = line.normal[l - 1];
    // The force follows the side of the line towards which the point is displaced, so turning the
    // stored normal round leaves the load the same.
    const double sgn = p.binder_offset[0] * n[0] + p.binder_offset[1] * n[1] >= 0 ? 1 : -1;
    const double f = b.bend_force[l - 1] * sgn * cw;
    for (int a = 1; a <= nn; ++a) {
      // The normal enters with its stored length, so making it a unit vector would change the
      // load. With a bend force of -10, weight 0.5, thickness 2, sign 1, shape value 0.25 and
      // normal (1, 0), the x load rises by 2.5.
      b.rload(2 * a - 1, ielem) -= c.form[a - 1] * f * n[0];
      b.rload(2 * a, ielem) -= c.form[a - 1] * f * n[1];
    }
  }
  // frbend writes only the places it matches, so forces left here would reach the next element.
  for (double &f : b.bend_force) f = 0;
}

// The line's direction is carried into the part by the shape derivatives and turned a quarter: a
// tangent of (2, 0) gives the normal (0, -2). Its length is kept, and rows beyond the type's
// number of points stay zero.
void normals_to_bendline(solver_run *run, int k, double normals[3][2]) {
  const solver_bendline &line = run->boundary_conditions.bendline(k);
  solver_element record;
  update_element(run, &record, line.element);
  const int T = record.element_type;
  run->commons.itype = T;
  for (int l = 1; l <= 3; ++l) normals[l - 1][0] = normals[l - 1][1] = 0;
  for (int l = 1; l <= ntype_to_gauss_along_line(T); ++l) {
    double P[2], shape[9], deriv[18];
    gauss_points_on_line(run, l, line.start, line.end, P);
    eform(deriv, P[1], P[0], record.node_count, shape);
    double Tv[2] = {0, 0};
    for (int a = 1; a <= record.node_count; ++a)
      for (int j = 0; j < 2; ++j)
        Tv[j] += (deriv[at2(2, 1, a)] * line.direction[0] + deriv[at2(2, 2, a)] * line.direction[1]) *
                 record.part[a - 1][j];
    normals[l - 1][0] = Tv[1];
    normals[l - 1][1] = -Tv[0];
  }
}
