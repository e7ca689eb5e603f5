// Stresses along the free edges of the blank from the in-plane internal
// forces at its boundary nodes.
#include <array>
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

// Cosine limit for calling two neighbouring edges smooth, about 29.5 degrees between their
// normals. A larger turn is treated as a corner.
constexpr double kSmooth = static_cast<double>(0.87f);
constexpr double kTinySection = static_cast<double>(1.0e-6f);

using ElementForce = std::array<double, 18>;

// In-plane internal force vector of element ielem on the flat blank.
void BlankForce(solver_run *run, int ielem, ElementForce *force) {
  // The shape derivatives and the strain matrix pass through arrays in run->commons, so the order
  // eform, jacobm, bmatps matters and each Gauss point overwrites the one before.
  solver_commons &c = run->commons;
  const solver_geometry_data &g = run->geometry_data;
  const solver_element &el = solver_output_element(run, ielem);
  const int T = el.element_type;
  const int nnode = el.node_count;
  // The coordinates are laid out three per node with z left at 0, because the element is taken
  // flat on the blank.
  double blank[27] = {};
  for (int k = 1; k <= nnode; ++k)
    for (int d = 1; d <= 2; ++d) blank[at2(3, d, k)] = el.blank[k - 1][d - 1];
  force->fill(0.0);
  int m = g.matno(ielem);
  for (int p = 1; p <= ntype_to_number_of_gauss_points(T); ++p) {
    double coef[3], e[3], sigma[3];
    solver_mat_point point;
    solver_forming_point(run, ielem, p, &m, coef, &point, e);
    solver_secant_stress(run, point, coef, e, sigma);
    const double t0 = solver_material_thickness(run, m);
    eform(c.deriv, gauss(2, p, T), gauss(1, p, T), nnode, c.form);
    double det = 0;
    int status = 0;
    jacobm(run, c.deriv, &det, blank, ielem, &status, nnode);
    // A Gauss point whose Jacobian fails adds nothing to the force; the other points still count.
    if (status) continue;
    bmatps(run, nnode);
    // Gauss weight, area factor and thickness together give the volume that the point stands for.
    // The force then sums strain matrix transposed times stress, two components per node.
    const double scale = gauss(3, p, T) * det * t0;
    for (int k = 1; k <= 2 * nnode; ++k)
      for (int j = 1; j <= 3; ++j) (*force)[k - 1] += c.bmatl[at2(3, j, k)] * sigma[j - 1] * scale;
  }
}

// edge_force_vector from the elements round each boundary node; each
// element's force is formed once.
void BoundaryForces(solver_run *run) {
  const solver_commons &c = run->commons;
  const solver_geometry_data &g = run->geometry_data;
  const solver_curvature &cv = run->curvature;
  SolverArray<double> &efv = run->autobc.edge_force_vector;
  // Forces are kept per element because neighbouring boundary nodes share elements. Elements that
  // touch no boundary node are not computed.
  std::vector<ElementForce> forces(static_cast<std::size_t>(c.nelem) + 1);
  std::vector<char> formed(static_cast<std::size_t>(c.nelem) + 1, 0);
  for (int b = 1; b <= c.number_of_boundary_nodes; ++b) {
    const int n = c.boundary_nodes_list(b);
    // Column 1 of nod_xcon holds the number of elements round the node and the element numbers
    // follow from column 2, hence l + 1.
    for (int l = 1; l <= cv.nod_xcon(n, 1); ++l) {
      const int e = cv.nod_xcon(n, l + 1);
      if (!formed[e]) {
        BlankForce(run, e, &forces[e]);
        formed[e] = 1;
      }
      for (int k = 1; k <= g.number_of_nodes(e); ++k) {
        if (std::abs(g.lnods(k, e)) != n) continue;
        // Adds to what is already there, so edge_force_vector has to be zeroed before this runs,
        // as output_of_edge_stresses does. For local node 3 the two components sit at offsets 4
        // and 5.
        efv(1, b) += forces[e][2 * k - 2];
        efv(2, b) += forces[e][2 * k - 1];
        break;
      }
    }
  }
}

// The neighbouring edge at an end; an open end stands for itself.
const solver_free_edge &Neighbour(const solver_run *run, int edge, int end) {
  const SolverArray<solver_free_edge> &fe = run->autobc.free_edge;
  const int nb = end == 1 ? fe(edge).neighbour1 : fe(edge).neighbour2;
  // Returning the edge itself for an open end lets the callers go on without a special case: the
  // averaged area becomes the edge's own and the cosine becomes 1.
  return fe(nb >= 1 && nb <= run->commons.number_of_free_edges ? nb : edge);
}

std::string EdgeRow(const solver_free_edge &e, const double s[4]) {
  std::string row(7, ' ');
  row.reserve(7 + 8 + 1 + 2 * 6 + 6 * 11);
  FortAppendI(&row, 8, e.element);
  row += ' ';
  FortAppendI(&row, 6, e.node1);
  FortAppendI(&row, 6, e.node2);
  for (double v : {s[0], s[1], s[2], s[3], 0.0, 0.0}) FortAppendD(&row, 11, 3, v);
  return row;
}

}  // namespace

void solver_forming_point(solver_run *run, int ielem, int igaus, int *m, double coef[3],
                          solver_mat_point *point, double e[3]) {
  const solver_geometry_data &g = run->geometry_data;
  // With a tailored blank the material can change from point to point, so m is updated in place
  // and the caller goes on with the new value, for instance for the thickness.
  if (run->tailored_welded_blank.n_twb != 0) *m = twb_update(run, ielem, igaus, 1);
  solver_select_curve(run, *m);
  matval(run, *m, coef);
  *point = run->curvature.mat_point;
  // The adjustment works on the caller's copy of the material point, not on the one held in
  // run->curvature.
  update_point_props_for_output(run, point, coef, *m);
  // The two stored parts of the strain are added and the sign is reversed.
  for (int k = 1; k <= 3; ++k) e[k - 1] = -(g.vegaus(k, 1, igaus, ielem) + g.vegaus(k, 2, igaus, ielem));
}

void solver_secant_stress(solver_run *run, const solver_mat_point &point, const double coef[3],
                          const double e[3], double s[3]) {
  // One scalar ratio, found from the equivalent strain, scales the whole elastic-type relation, so
  // all three stress components are reduced alike. With ratio 0.5, coef[0] = 2, an identity matrix
  // and e = (0.1, 0, 0), the stress is (0.1, 0, 0).
  const double ratio =
      stress_strain_ratio(run, point.strength, equstn(coef, e, 3), point.stability_limit);
  for (int i = 0; i < 3; ++i) {
    s[i] = 0;
    for (int j = 0; j < 3; ++j) s[i] += ratio * coef[0] * point.anisotropy_matrix[i][j] * e[j];
  }
}

void calculate_edges_areas(solver_run *run) {
  const solver_finite_elements &f = run->finite_elements;
  const solver_geometry_data &g = run->geometry_data;
  for (int i = 1; i <= run->commons.number_of_free_edges; ++i) {
    solver_free_edge &e = run->autobc.free_edge(i);
    const double dx = f.nodes_on_blank(1, e.node2) - f.nodes_on_blank(1, e.node1);
    const double dy = f.nodes_on_blank(2, e.node2) - f.nodes_on_blank(2, e.node1);
    const int m = run->tailored_welded_blank.n_twb != 0
                      ? twb_update(run, e.element, e.nearest_point[0], 1)
                      : g.matno(e.element);
    // Straight distance between the end nodes times a material property. An edge with dx = 3 and
    // dy = 4 and a property of 2 gives 10.
    e.cross_section = std::sqrt(dx * dx + dy * dy) * g.material_properties(m, 12);
  }
}

double cosine_with_neighbor_edge(solver_run *run, int edge, int end) {
  const solver_free_edge &e = run->autobc.free_edge(edge);
  const solver_free_edge &nb = Neighbour(run, edge, end);
  // The comparison is by address: it detects that Neighbour returned the edge itself, and an open
  // end then counts as smooth.
  if (&nb == &e) return 1.0;
  // The normals compared are the ones next to the shared node. This edge's end 1 meets the
  // neighbour's end 2, so the row index is swapped on the other side.
  const double *a = e.normal[end - 1], *b = nb.normal[end == 1 ? 1 : 0];
  return a[0] * b[0] + a[1] * b[1];
}

void stress_on_even_surface(solver_run *run, int edge, int end, double *sx, double *sy, double *sn,
                            double *st) {
  const solver_free_edge &e = run->autobc.free_edge(edge);
  // The node's force is spread over half of each of the two edges that meet there. With sections 2
  // and 4 the area is 3, so a force of (6, 0) gives sx = 2 and sy = 0; for the normal (0, 1) that
  // makes sn = 0 and st = -2.
  const double a = (Neighbour(run, edge, end).cross_section + e.cross_section) / 2;
  // Below the limit the force is multiplied by the tiny area instead of divided by it, which keeps
  // the stress near zero and avoids a division by zero.
  const double factor = a > kTinySection ? 1 / a : a;
  const double *n = e.normal[end - 1];
  // After find_boundary_nodes the flag is the node's position in the boundary list, which is also
  // its column in edge_force_vector. An interior node has 0 and so gets no force.
  const int b = run->commons.flag_on_boundary_node(end == 1 ? e.node1 : e.node2);
  const double fx = b > 0 ? run->autobc.edge_force_vector(1, b) : 0.0;
  const double fy = b > 0 ? run->autobc.edge_force_vector(2, b) : 0.0;
  *sx = fx * factor;
  *sy = fy * factor;
  *sn = *sx * n[0] + *sy * n[1];
  *st = *sy * n[0] - *sx * n[1];
}

void output_of_edge_stresses(solver_run *run, int *status) {
  const int ch = run->file_io_numbers.ipost;
  chan_write_line(run, ch,
                  "**********element node1 node2  edge sx    edge sy    edge sn      edge st      edge "
                  "s   equ-stress   (to get the results in  MPa  multiply by  0.0069)");
  solver_array_fill(run->autobc.edge_force_vector, 0.0);
  *status = 0;
  // In this mode the heading is still written and the forces are zeroed, but no rows follow.
  if (run->thickmod_build) return;
  BoundaryForces(run);
  // Areas and normals must be ready for all edges before the loop below, because each row also
  // reads those of the neighbouring edge.
  calculate_edges_areas(run);
  normals_to_blank_edge(run);
  for (int i = 1; i <= run->commons.number_of_free_edges; ++i) {
    const solver_free_edge &e = run->autobc.free_edge(i);
    const double c1 = cosine_with_neighbor_edge(run, i, 1), c2 = cosine_with_neighbor_edge(run, i, 2);
    double s[4];
    // At a corner the averaged area and a single normal do not describe the node, so the row takes
    // the values of the other end. If only end 1 is a corner, both rows of the edge show the
    // stresses of end 2.
    stress_on_even_surface(run, i, c1 > kSmooth ? 1 : 2, &s[0], &s[1], &s[2], &s[3]);
    chan_write_line(run, ch, EdgeRow(e, s));
    stress_on_even_surface(run, i, c2 > kSmooth ? 2 : 1, &s[0], &s[1], &s[2], &s[3]);
    chan_write_line(run, ch, EdgeRow(e, s));
  }
}
