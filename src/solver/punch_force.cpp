// Nodal frames of the formed part and the punch force from the internal
// forces of a five-dof shell at its mid-surface.
#include <cmath>
#include <string>
#include <vector>

#include "fortfmt.h"
#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_hardening.h"
#include "solver_output.h"
#include "solver_stiffness.h"

namespace {

constexpr double kTiny = static_cast<double>(1.0e-6f);
// Nine nodes, the largest element, with five degrees of freedom each.
constexpr int kShellDofs = 45;

// The result must not share storage with a or b, because c is written while they are still being
// read.
void Cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double Norm(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Unit vector, or zero for a zero vector.
void Unit(double a[3]) {
  // Testing the length avoids a division by zero; a zero result lets the caller go on.
  const double l = Norm(a);
  for (int k = 0; k < 3; ++k) a[k] = l > 0 ? a[k] / l : 0.0;
}

// Tangents g_r, g_s of coords (3 x 9) for the derivatives deriv (2 x 9).
void Tangents(const double *deriv, const double *coords, int nnode, double gr[3], double gs[3]) {
  // Each tangent is the sum of node positions times shape derivatives, so deriv must already
  // belong to the point in question.
  for (int j = 1; j <= 3; ++j) {
    gr[j - 1] = gs[j - 1] = 0;
    for (int k = 1; k <= nnode; ++k) {
      gr[j - 1] += deriv[at2(2, 1, k)] * coords[at2(3, j, k)];
      gs[j - 1] += deriv[at2(2, 2, k)] * coords[at2(3, j, k)];
    }
  }
}

// Axes (rows) e3 = unit(g_r x g_s), then first = unit(a x e3) and
// second = unit(e3 x first), where a is g_s.
void Axes(const double gr[3], const double gs[3], double R[3][3]) {
  // The normal comes first because the other two axes are built from it. Tangents along x and y
  // give back x, y and z as the axes.
  Cross(gr, gs, R[2]);
  Unit(R[2]);
  Cross(gs, R[2], R[0]);
  Unit(R[0]);
  Cross(R[2], R[0], R[1]);
  Unit(R[1]);
}

// Nodes beyond nnode are set to zero so that the full 3 x 9 array is defined for smaller elements.
void Coords(const double (*pos)[3], int nnode, double *out) {
  for (int k = 1; k <= 9; ++k)
    for (int j = 1; j <= 3; ++j) out[at2(3, j, k)] = k <= nnode ? pos[k - 1][j - 1] : 0.0;
}

// Internal force (5 dofs per node) of element ielem on the formed part.
void ShellForce(solver_run *run, int ielem, double *force) {
  // Needs the nodal frames and part_thickness, so it can run only after both have been filled in
  // the last step. It also overwrites the shared element, shape functions and derivatives.
  solver_commons &c = run->commons;
  const solver_geometry_data &g = run->geometry_data;
  const solver_element &el = solver_output_element(run, ielem);
  const int T = el.element_type;
  const int nnode = el.node_count;
  double part[27], blank[27];
  Coords(el.part, nnode, part);
  Coords(el.blank, nnode, blank);
  for (int j = 0; j < kShellDofs; ++j) force[j] = 0;
  int m = g.matno(ielem);
  for (int p = 1; p <= ntype_to_number_of_gauss_points(T); ++p) {
    double coef[3], e[3];
    solver_mat_point point;
    solver_forming_point(run, ielem, p, &m, coef, &point, e);
    const double t = g.part_thickness(p, ielem);
    // The next calls read c.deriv and c.form for this point, so they must be filled here.
    eform(c.deriv, gauss(2, p, T), gauss(1, p, T), nnode, c.form);
    // Turns the strain into the local axes of the blank, because the stress is wanted in the
    // element's own directions.
    strain_xy_to_strain_rs(run, nnode, blank, e);
    double s[3];
    solver_secant_stress(run, point, coef, e, s);
    // The order is xx, yy, zz, xy, yz, zx. The in-plane shear therefore goes to index 3, and the
    // stresses through the thickness are zero.
    const double stress[6] = {s[0], s[1], 0, s[2], 0, 0};
    double det = 0, J[3][3], Jinv[3][3], cartd[27];
    int status = 0;
    jacob2(run, &det, part, ielem, nnode, 0.0, t, J, Jinv, &status, cartd);
    // A point with no positive volume adds nothing; the form of the test also catches a value that
    // is not a number. The inverse is not filled in that case, so the code below must not run.
    if (!(det > 0)) continue;
    // The 2 is the weight of a single point through the thickness. The third column of J holds
    // half the thickness, so the product covers all of it.
    const double dV = gauss(3, p, T) * 2.0 * det;
    double B[6 * kShellDofs];
    bmatrix(run, B, el.nodes, cartd, t, nnode, 0.0, Jinv);
    double Tm[6][6];
    transfm(run, nnode, part, Tm);
    // Each force is stress times the strain caused by one unit of that degree of freedom, with the
    // strain first turned into local axes by Tm.
    for (int j = 0; j < 5 * nnode; ++j) {
      double v = 0;
      for (int k = 0; k < 6; ++k) {
        double tb = 0;
        for (int q = 0; q < 6; ++q) tb += Tm[k][q] * B[j * 6 + q];
        v += stress[k] * tb;
      }
      force[j] += v * dV;
    }
  }
}

}  // namespace

// Returns a unit vector. Below a length of 1e-6 it returns zero and writes a message, but gives
// the caller no status.
void cross_product(solver_run *run, const double a[3], const double b[3], double c[3]) {
  Cross(a, b, c);
  const double l = Norm(c);
  if (l < kTiny) {
    c[0] = c[1] = c[2] = 0;
    chan_write_free(run, SOLVER_SUMMARY, {"Zero Vector is produced in -cross_product-"});
    return;
  }
  for (int k = 0; k < 3; ++k) c[k] /= l;
}

// Builds one averaged normal and two tangents per node. The normals are added to what nodal_normal
// already holds, so the array must be zero on entry.
void nodal_r_s_t_coordinate_system(solver_run *run, int *status) {
  const solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  const solver_finite_elements &f = run->finite_elements;
  *status = 0;
  std::vector<char> marked(static_cast<std::size_t>(c.npoin) + 1, 0);
  for (int e = 1; e <= c.nelem; ++e) {
    const int T = g.ntype(e);
    if (T < 1 || T > 5) continue;
    const int nnode = g.number_of_nodes(e);
    double part[27] = {};
    // Node numbers can carry a minus sign in lnods, so the absolute value is used wherever they
    // serve as an index.
    for (int k = 1; k <= nnode; ++k)
      for (int j = 1; j <= 3; ++j) part[at2(3, j, k)] = f.nodal_coordinates(j, std::abs(g.lnods(k, e)));
    for (int k = 1; k <= nnode; ++k) {
      const int node = std::abs(g.lnods(k, e));
      marked[node] = 1;
      double deriv[18], shape[9], gr[3], gs[3], n[3];
      // Evaluated at the node itself and not at an integration point, so a curved element gives
      // each of its nodes its own normal.
      eform(deriv, shape_function(2, k, T), shape_function(1, k, T), nnode, shape);
      Tangents(deriv, part, nnode, gr, gs);
      Cross(gr, gs, n);
      const double l = Norm(n);
      if (l < kTiny) {
        chan_write_free(run, SOLVER_SUMMARY, {"Error: Zero Length Normal Vector"});
        chan_write_free(run, SOLVER_SUMMARY, {"detected during punch force calculations"});
        chan_write_free(run, SOLVER_SUMMARY, {"Check element no.", g.element_label(e)});
        *status = 1;
        return;
      }
      // Each element adds a unit normal, so large and small neighbours count the same.
      for (int j = 1; j <= 3; ++j) g.nodal_normal(j, node) += n[j - 1] / l;
    }
  }
  const double ez[3] = {0, 0, 1};
  for (int node = 1; node <= c.npoin; ++node) {
    // Nodes that belong to no element have no normal and must not trip the test below.
    if (!marked[node]) continue;
    double V3[3] = {g.nodal_normal(1, node), g.nodal_normal(2, node), g.nodal_normal(3, node)};
    const double l = Norm(V3);
    // The squared length is compared, so sums shorter than 0.001 fail. Neighbours facing opposite
    // ways can cancel to such a sum.
    if (l * l < kTiny) {
      chan_write_free(run, SOLVER_SUMMARY, {"Error: Zero Normal Vector is detected in -works-"});
      chan_write_free(run, SOLVER_SUMMARY, {"Node No.", g.node_label(node)});
      *status = 1;
      return;
    }
    for (double &v : V3) v /= l;
    double V1[3] = {1, 0, 0}, V2[3] = {0, 1, 0};
    // A normal along z has no cross product with z, so the tangents are fixed. For a downward
    // normal V2 becomes -y, which keeps V1 x V2 equal to V3.
    if (std::fabs(V3[0]) <= kTiny && std::fabs(V3[1]) <= kTiny) {
      if (!(V3[2] > 0)) V2[1] = -1;
    } else {
      // V1 lies level and V2 completes a right-handed set. bmatrix uses them as the two rotation
      // axes.
      cross_product(run, ez, V3, V1);
      cross_product(run, V3, V1, V2);
    }
    for (int j = 1; j <= 3; ++j) {
      g.nodal_normal(j, node) = V3[j - 1];
      g.two_nodal_tangents(j, node) = V1[j - 1];
      // Rows 1 to 3 hold V1 and rows 4 to 6 hold V2, as bmatrix reads them.
      g.two_nodal_tangents(j + 3, node) = V2[j - 1];
    }
  }
}

void strain_xy_to_strain_rs(solver_run *run, int nnode, const double *blank, double strain[3]) {
  double gr[3], gs[3], R[3][3];
  Tangents(run->commons.deriv, blank, nnode, gr, gs);
  Axes(gr, gs, R);  // rows e_r, e_s, n
  // The shear is halved to make a proper tensor for the rotation and doubled again at the end. For
  // a blank lying in the xy plane the 1 in the corner does not reach the results.
  const double E[3][3] = {{strain[0], strain[2] / 2, 0}, {strain[2] / 2, strain[1], 0}, {0, 0, 1}};
  double L[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      L[i][j] = 0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) L[i][j] += R[i][a] * E[a][b] * R[j][b];
    }
  strain[0] = L[0][0];
  strain[1] = L[1][1];
  strain[2] = 2 * L[0][1];
}

// Works from c.deriv, c.form and the nodes of the shared element. The shell position is the
// mid-surface plus zeta times half the thickness along the nodal normal.
void jacob2(solver_run *run, double *det, const double *coords, int ielem, int nnode, double zeta,
            double thickness, double J[3][3], double Jinv[3][3], int *status, double *cartd) {
  const solver_commons &c = run->commons;
  const SolverArray<double> &V = run->geometry_data.nodal_normal;
  const solver_element &el = run->finite_elements.element;
  *status = 0;
  for (int j = 0; j < 3; ++j) {
    J[j][0] = J[j][1] = J[j][2] = 0;
    for (int k = 1; k <= nnode; ++k) {
      const double v3 = V(j + 1, el.nodes[k - 1]);
      const double x = coords[at2(3, j + 1, k)] + zeta * thickness / 2 * v3;
      J[j][0] += c.deriv[at2(2, 1, k)] * x;
      J[j][1] += c.deriv[at2(2, 2, k)] * x;
      J[j][2] += c.form[k - 1] * thickness / 2 * v3;
    }
  }
  const double c00 = J[1][1] * J[2][2] - J[1][2] * J[2][1];
  const double c01 = J[1][2] * J[2][0] - J[1][0] * J[2][2];
  const double c02 = J[1][0] * J[2][1] - J[1][1] * J[2][0];
  *det = J[0][0] * c00 + J[0][1] * c01 + J[0][2] * c02;
  // Leaves Jinv and cartd unfilled and the status at 0, so the caller has to test det.
  if (!(*det > 0)) {
    zero_area_lines(run, SOLVER_SUMMARY, ielem, *det);
    return;
  }
  // Jinv(i, j) = d(natural i)/d(x_j).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices give the cofactors with the right sign: i = j = 0 yields the same product
      // as c00.
      const int a = (j + 1) % 3, b = (j + 2) % 3, p = (i + 1) % 3, q = (i + 2) % 3;
      Jinv[i][j] = (J[a][p] * J[b][q] - J[a][q] * J[b][p]) / *det;
    }
  for (int k = 1; k <= nnode; ++k)
    for (int j = 1; j <= 3; ++j)
      cartd[at2(3, j, k)] =
          Jinv[0][j - 1] * c.deriv[at2(2, 1, k)] + Jinv[1][j - 1] * c.deriv[at2(2, 2, k)];
}

// Each degree of freedom takes six consecutive values in B. Node 2 starts at column 5, that is at
// index 30.
void bmatrix(solver_run *run, double *B, const int *nodes, const double *cartd, double thickness,
             int nnode, double zeta, const double Jinv[3][3]) {
  const solver_geometry_data &g = run->geometry_data;
  const double *N = run->commons.form;
  for (int i = 0; i < 6 * kShellDofs; ++i) B[i] = 0;
  for (int k = 1; k <= nnode; ++k) {
    const int node = nodes[k - 1];
    double V1[3], V2[3], dN[3], G[3];
    for (int j = 0; j < 3; ++j) {
      V1[j] = g.two_nodal_tangents(j + 1, node);
      V2[j] = g.two_nodal_tangents(j + 4, node);
      dN[j] = cartd[at2(3, j + 1, k)];
      // Gradient of zeta times half the thickness times the shape function. At zeta = 0 only the
      // second term remains, and it carries the transverse shear.
      G[j] = thickness / 2 * (dN[j] * zeta + N[k - 1] * Jinv[2][j]);
    }
    for (int d = 0; d < 5; ++d) {
      double D[3][3];  // D[i][j] = d u_i / d x_j per unit dof
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // The first three are displacements. Turning about V1 moves the top of the normal along
          // -V2, and turning about V2 moves it along V1.
          if (d < 3)
            D[i][j] = i == d ? dN[j] : 0.0;
          else if (d == 3)
            D[i][j] = -V2[i] * G[j];
          else
            D[i][j] = V1[i] * G[j];
        }
      double *col = B + (5 * (k - 1) + d) * 6;
      col[0] = D[0][0];
      col[1] = D[1][1];
      col[2] = D[2][2];
      col[3] = D[0][1] + D[1][0];
      col[4] = D[1][2] + D[2][1];
      col[5] = D[2][0] + D[0][2];
    }
  }
}

// Finds the matrix column by column: a unit strain is put in, rotated into the local axes of
// coords, and the result read off.
void transfm(solver_run *run, int nnode, const double *coords, double T[6][6]) {
  double gr[3], gs[3], R[3][3];
  Tangents(run->commons.deriv, coords, nnode, gr, gs);
  Axes(gr, gs, R);
  static const int kI[6] = {0, 1, 2, 0, 1, 2}, kJ[6] = {0, 1, 2, 1, 2, 0};
  for (int col = 0; col < 6; ++col) {
    double E[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // A unit engineering shear is 0.5 in each of the two tensor places; rows 3 to 5 are doubled
    // below to return to the same measure.
    const double v = col < 3 ? 1.0 : 0.5;
    E[kI[col]][kJ[col]] = v;
    E[kJ[col]][kI[col]] = v;
    for (int row = 0; row < 6; ++row) {
      const int a = kI[row], b = kJ[row];
      double s = 0;
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) s += R[a][p] * E[p][q] * R[b][q];
      T[row][col] = row < 3 ? s : 2 * s;
    }
  }
}

void output_of_punch_force(solver_run *run, int *status, double *punch_force) {
  *status = 0;
  // The thickmod build leaves the force at the value passed in.
  if (run->thickmod_build) return;
  const solver_commons &c = run->commons;
  const solver_geometry_data &g = run->geometry_data;
  SolverArray<double> &load = run->boundary_conditions.assembled_3d_load;
  if (solver_create(run, 0, load, {3, c.npoin})) {
    chan_write_free(run, SOLVER_SUMMARY, {"ERROR: Memory Allocation Failure"});
    chan_write_free(run, SOLVER_SUMMARY, {"       Detected in outpu_of_punch_force"});
    return;
  }
  double force[kShellDofs];
  for (int e = 1; e <= c.nelem; ++e) {
    if (g.ntype(e) < 1 || g.ntype(e) > 5) continue;
    ShellForce(run, e, force);
    // Only the three displacement forces of each node are assembled; the two moments are left out.
    for (int k = 1; k <= g.number_of_nodes(e); ++k)
      for (int j = 1; j <= 3; ++j) load(j, std::abs(g.lnods(k, e))) += force[5 * (k - 1) + j - 1];
  }
  // Adds the upward loads alone, since opposing loads would cancel in a full sum. Loads of 3, -5
  // and 2 give 5 on top of the starting value.
  double sum = *punch_force;
  for (int n = 1; n <= c.npoin; ++n)
    if (load(3, n) > 0) sum += load(3, n);
  *punch_force = sum;
  solver_array_release(load);
}
