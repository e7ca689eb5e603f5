// Automatic bend path: the material of a point is followed back over the
// part toward the binder; curvature changes met on the way give a pre-bend
// strain, and the curvature at the point a bending friction term.
#include <algorithm>
#include <cmath>

#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_hardening.h"

namespace {

// Follows one material point over the part along a straight plan line toward its binder position.
// bending_friction sets up the line and drives the walk; find_intersections cuts an element with
// it and yields two crossings, the chord and a signed curvature; next_point turns these into the
// side to leave by. Each curvature change between successive elements goes through
// pre_bend_strain, and the capped sum becomes a strain along the line. next_point works on the
// chord and sides of the latest cut, so the order of the two calls matters.
constexpr double kFrictionSlip = static_cast<double>(0.0197f);
constexpr double kFlat = static_cast<double>(0.707f);
constexpr double kCrossTol = static_cast<double>(1.0e-7f);
constexpr double kStrainCap = static_cast<double>(0.15f);
constexpr double kCurvatureMin = static_cast<double>(0.001f);
constexpr int kMaxPathElements = 101;

double Dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normal(const solver_run *run, int e, double n[3]) {
  for (int c = 0; c < 3; ++c) n[c] = run->curvature.vnorm(c + 1, e);
}

// Normal across a crossed side, without its part along the line's normal.
void SideNormal(const solver_run *run, const solver_element &r, int side, double a, double b,
                double n[3]) {
  const int f = r.neighbours[side - 1];
  Normal(run, f != 0 ? f : r.element_number, n);
  const double along = a * n[0] + b * n[1];
  n[0] -= along * a;
  n[1] -= along * b;
  double len = 0;
  veclen(&len, n, 3);
  if (len != 0)
    for (int c = 0; c < 3; ++c) n[c] /= len;
}

double Distance2(const double *p, const double *q) {
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]));
}

}  // namespace

// Cuts the perimeter in plan with a*x + b*y + c = 0, where (a, b) has to be a unit vector because
// SideNormal projects on it. Fewer than two crossings leave both sides equal, which next_point
// reads as the end of the path. Callers preset curvature, since a zero span leaves it unwritten.
void find_intersections(solver_run *run, double a, double b, double c, const solver_element &r,
                        double points[2][3], double *span_length, double chord[3], int sides[2],
                        double *curvature) {
  const solver_mat_point &mp = run->curvature.mat_point;
  const double *P = mp.part_position;
  const double *w = mp.binder_offset;
  const double nz = std::fabs(run->curvature.vnorm(3, r.element_number));
  const int n = r.perimeter_node_count;
  sides[0] = sides[1] = 0;
  double smallest = 0, largest = 0;
  bool first = true;
  for (int k = 1; k <= n; ++k) {
    const double *X = r.part[k - 1];
    const double *Y = r.part[k == n ? 0 : k];
    const double v[3] = {Y[0] - X[0], Y[1] - X[1], Y[2] - X[2]};
    const double den = a * v[0] + b * v[1];
    // A side parallel to the line gets t = -1 and drops out below. The margin around 0 to 1 keeps
    // a line through a corner from slipping between two sides.
    const double t = den == 0 ? -1.0 : -(a * X[0] + b * X[1] + c) / den;
    if (!(t > -1.0e-5 && t < 1.00001)) continue;
    const double x[3] = {X[0] + t * v[0], X[1] + t * v[1], X[2] + t * v[2]};
    double s;
    // On a fairly flat element s is the position along the binder offset, counted from the point
    // in multiples of that offset, so points[1] lies farthest in the direction away from the
    // binder position. On steeper elements height orders the crossings.
    if (nz > kFlat) {
      s = v[1] * (P[0] - X[0]) - v[0] * (P[1] - X[1]);
      const double d = v[0] * w[1] - w[0] * v[1];
      if (d != 0) s /= d;
    } else {
      s = x[2];
    }
    int slot = -1;
    if (first) {
      for (int q = 0; q < 2; ++q) {
        std::copy(x, x + 3, points[q]);
        sides[q] = k;
      }
      smallest = largest = s;
      first = false;
    } else if (s >= largest) {
      slot = 1;
      largest = s;
    } else if (s <= smallest) {
      slot = 0;
      smallest = s;
    }
    if (slot >= 0) {
      std::copy(x, x + 3, points[slot]);
      sides[slot] = k;
    }
  }
  if (sides[0] == sides[1]) {
    *curvature = 0;
    return;
  }
  for (int q = 0; q < 3; ++q) chord[q] = points[1][q] - points[0][q];
  double L = 0;
  veclen(&L, chord, 3);
  double A[3], B[3];
  SideNormal(run, r, sides[0], a, b, A);
  SideNormal(run, r, sides[1], a, b, B);
  double AxB[3], CxB[3];
  xpvect(AxB, A, B);
  xpvect(CxB, chord, B);
  double sign = 0;
  // A, B and the chord all lie in the vertical plane of the line, so both cross products are
  // parallel and the first usable component settles the sign of the curvature.
  for (int q = 0; q < 3; ++q)
    if (std::fabs(AxB[q]) > kCrossTol) {
      sign = CxB[q] / AxB[q];
      break;
    }
  const double dot = Dot3(A, B);
  // Angle between the normals, folded into 0 to pi/2; the max keeps rounding from giving a
  // negative root. The normals are taken beyond the two crossed sides, and the turn is halved over
  // the span: 0.2 rad across 10 gives 0.01.
  const double phi = std::asin(std::sqrt(std::max(0.0, 1 - dot * dot)));
  if (L == 0) {
    *curvature = 0;
    *span_length = 0;
  } else {
    for (int q = 0; q < 3; ++q) chord[q] /= L;
    const double p1 = Dot3(r.span1, chord), p2 = Dot3(r.span2, chord);
    *span_length = std::sqrt(p1 * p1 + p2 * p2);
    if (*span_length != 0) *curvature = phi / *span_length / 2;
  }
  if (sign < 0) *curvature = -*curvature;
}

int next_point(solver_run *run, const solver_element &r, const double chord[3], const int sides[2],
               const double direction[2], int *k) {
  if (sides[0] == sides[1]) return 0;
  if (std::fabs(run->curvature.vnorm(3, r.element_number)) > 0.2) {
    if (chord[0] * direction[0] + chord[1] * direction[1] > 0) {
      *k = 2;
      return sides[1];
    }
    *k = 1;
    return sides[0];
  }
  // On a near-vertical wall the binder shifts at the middle of the two crossed sides decide, not
  // the chord. The side with the smaller shift is nearer its binder position; shifts at a right
  // angle or more to each other end the path.
  const int n = r.perimeter_node_count;
  double m[2][2];
  for (int q = 0; q < 2; ++q) {
    const int j = sides[q], j1 = j == n ? 1 : j + 1;
    for (int c = 0; c < 2; ++c)
      m[q][c] = (r.binder_shift[j - 1][c] + r.binder_shift[j1 - 1][c]) / 2;
  }
  if (m[0][0] * m[1][0] + m[0][1] * m[1][1] <= 0) return 0;
  const double l1 = m[0][0] * m[0][0] + m[0][1] * m[0][1];
  const double l2 = m[1][0] * m[1][0] + m[1][1] * m[1][1];
  if (l2 < l1) {
    *k = 1;
    return sides[0];
  }
  *k = 2;
  return sides[1];
}

double pre_bend_strain(solver_run *run, int *status, double covered, double total,
                       double curvature_change, const solver_mat_point &p,
                       const double direction[2]) {
  // The previous strain fades linearly with the distance covered: 25 of 100 leaves 0.75 of it.
  // total must be nonzero.
  const double f = (total - covered) / total;
  double e[3];
  for (int c = 0; c < 3; ++c) e[c] = f * p.previous_strain[c];
  const double K = p.strength, n = p.stability_limit, r = p.normal_anisotropy;
  const double eq = equstn(p.anisotropy_coefficients, e, 3);
  const double rho = stress_strain_ratio(run, K, eq, n);
  double s[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = 0;
    for (int j = 0; j < 3; ++j) s[i] += rho * p.anisotropy_matrix[i][j] * e[j];
  }
  const double tx = direction[0], ty = direction[1];
  const double stt = s[0] * tx * tx + s[1] * ty * ty + 2 * s[2] * tx * ty;
  const double ett = e[0] * tx * tx + e[1] * ty * ty + e[2] * tx * ty;
  const double enn = e[1] * tx * tx + e[0] * ty * ty - e[2] * tx * ty;
  double g = 0;
  // Strain across the path lowers the tension. With r = 1 and enn / ett = -0.5, w is -0.25 and g
  // is 0.9375; from |w| = 1 on, no tension is left.
  if (ett != 0) {
    const double w = (enn / ett) / (1 / r + 1);
    if (w > -1 && w < 1) g = 1 - w * w;
  }
  const double Keff = K > 0 ? K * std::pow(p.anisotropy_coefficients[0], (n + 1) / 2) : K;
  const double T = stt * g;
  double R = curvature_change > kCurvatureMin ? 1 / curvature_change : 1000.0;
  R = std::max(R, 5 * p.thickness);
  const double eb = equ_bending_strain(K, n, r, 2 * R / p.thickness, T);
  const double eT = inverted_ss_curve(run, status, K, std::fabs(T) * K / Keff, n);
  if (*status) return 0;
  // Only a negative sum counts: -0.04 returns 0.04, a positive sum returns 0.
  double x = std::min(eb + eT, 0.0);
  x = std::max(x, -kStrainCap);
  return -x;
}

double bending_friction(solver_run *run, int *status, const solver_element &E,
                        solver_mat_point *point, double prestrain[3]) {
  const double d[2] = {-point->binder_offset[0], -point->binder_offset[1]};
  const double u[2] = {-point->unfolded_displacement[0], -point->unfolded_displacement[1]};
  double D = 0, U = 0;
  veclen(&D, d, 2);
  veclen(&U, u, 2);
  if (D == 0) {
    prestrain[0] = prestrain[1] = prestrain[2] = 0;
    return 0;
  }
  const double t[2] = {d[0] / D, d[1] / D};
  const double *P = point->part_position;
  const double a = t[1], b = -t[0], c = (P[1] * d[0] - d[1] * P[0]) / D;
  double points[2][3] = {}, chord[3] = {}, span = 0, k0 = 0;
  int sides[2] = {0, 0};
  find_intersections(run, a, b, c, E, points, &span, chord, sides, &k0);
  double friction = 0;
  // The slip U is a divisor, so a point that has hardly moved gets no friction. Only negative
  // stress along the path contributes.
  if (U > kFrictionSlip) {
    const double *s = point->stress;
    double q = -(s[0] * t[0] * t[0] + s[1] * t[1] * t[1] + 2 * s[2] * t[0] * t[1]);
    if (q < 0) q = 0;
    friction = std::fabs(k0) * q / U * point->friction_coefficient;
  }
  double S = 0;
  int k = 0;
  const int exit = next_point(run, E, chord, sides, d, &k);
  if (exit != 0) {
    solver_element copy = E;
    double L = Distance2(points[k - 1], P);
    int next = E.neighbours[exit - 1];
    int current = E.element_number, previous = 0, highest = next, count = 0;
    double previous_k = k0;
    for (;;) {
      if (!(L < D) || next == 0) break;
      update_element(run, &copy, next);
      double k1 = 0;
      find_intersections(run, a, b, c, copy, points, &span, chord, sides, &k1);
      ++count;
      // Curvatures are signed, so going from 0.02 to -0.01 counts as a change of 0.03.
      S += pre_bend_strain(run, status, L, D, std::fabs(previous_k - k1), *point, t);
      if (*status) return friction;
      const int side = next_point(run, copy, chord, sides, d, &k);
      if (side == 0) break;
      const int after = copy.neighbours[side - 1];
      if (after == 0 || after == previous) break;
      // A closed loop comes back to its highest-numbered element, unless a higher one was passed
      // before the loop; the element count ends that case. Both drop the sum.
      if (after == highest || count >= kMaxPathElements) {
        S = 0;
        break;
      }
      highest = std::max(highest, after);
      previous = current;
      current = after;
      L = Distance2(points[k - 1], P);
      previous_k = k1;
      next = after;
    }
  }
  S = std::min(S, kStrainCap);
  prestrain[0] = t[0] * t[0] * S;
  prestrain[1] = t[1] * t[1] * S;
  prestrain[2] = 2 * t[0] * t[1] * S;
  return friction;
}
