// Element stiffness and load of the one-step method: the integration points,
// blank-holder edge tractions and drawbead restraining forces.
#include <cmath>

#include "fortfmt.h"
#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_hardening.h"
#include "solver_stiffness.h"

namespace {

// The two limits are not the same number: this one is rounded to single precision first, so
// exchanging them would change results in the last digits.
constexpr double kEdgeSlip = static_cast<double>(1.0e-6f);
constexpr double kBeadSlip = 1.0e-6;

double Length2(const double v[2]) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }

// Shape functions and material point at the natural point P of the element.
void PointAt(solver_run *run, const double P[2]) {
  // Shape functions and displacement land in shared state that AddSlidingTerms reads, so each
  // station calls this first. eform takes the second natural coordinate before the first, hence
  // P[1], P[0].
  solver_commons &c = run->commons;
  eform(c.deriv, P[1], P[0], c.nood, c.form);
  update_point_coordinates(&run->curvature.mat_point, run->finite_elements.element, c.form);
}

// Adds f v N_a to the load once per node a and f N_a N_b to both diagonal
// blocks of the matrix for every pair (a, b) of the given positions.
void AddSlidingTerms(solver_run *run, int ielem, const int *pos, int count, double f) {
  // Positions count from 1 and 0 marks a node that is not in the element. Position a owns unknowns
  // 2a - 1 and 2a, so a = 3 adds to 5 and 6. Both orders of each pair are visited, which keeps the
  // matrix symmetric without a later mirror step.
  const double *N = run->commons.form;
  const double *v = run->curvature.mat_point.unfolded_displacement;
  SolverArray<double> &K = run->geometry_data.estif;
  SolverArray<double> &rload = run->boundary_conditions.rload;
  for (int ia = 0; ia < count; ++ia) {
    const int a = pos[ia];
    if (a == 0) continue;
    const double fa = N[a - 1] * f;
    rload(2 * a - 1, ielem) += v[0] * fa;
    rload(2 * a, ielem) += v[1] * fa;
    for (int ib = 0; ib < count; ++ib) {
      const int b = pos[ib];
      if (b == 0) continue;
      K(2 * a - 1, 2 * b - 1) += N[b - 1] * fa;
      K(2 * a, 2 * b) += N[b - 1] * fa;
    }
  }
}

void EdgeLoad(solver_run *run, int *status, int ielem, solver_bhf_loaded &r) {
  solver_commons &c = run->commons;
  solver_mat_point &p = run->curvature.mat_point;
  const int T = c.itype;
  const int E = points_on_edge(T);
  const int first = r.node_positions[0], last = r.node_positions[E - 1];
  // Without both end nodes in the element the stations cannot be placed.
  if (first == 0 || last == 0) return;
  // The natural coordinates of both end nodes span the line on which the stations are placed.
  r.natural_first[0] = shape_function(1, first, T);
  r.natural_first[1] = shape_function(2, first, T);
  r.natural_last[0] = shape_function(1, last, T);
  r.natural_last[1] = shape_function(2, last, T);
  nearest_int_point(run, ielem, r.natural_first, r.natural_last, r.station_point);
  // Half the length, as the station weights refer to a line from -1 to 1.
  const double c0 = 0.5 * r.edge_length;
  const double traction = r.edge_forces[3];
  for (int l = 1; l <= ntype_to_gauss_along_line(T); ++l) {
    double P[2];
    gauss_points_on_line(run, l, r.natural_first, r.natural_last, P);
    const double w = gauss_along_line(2, l, T);
    PointAt(run, P);
    // The first step has no earlier strain to work from and takes the stability limit instead.
    const double ebar =
        c.istep == 1 ? p.stability_limit : equstn(p.anisotropy_coefficients, p.previous_strain, 3);
    double scale;
    if (c.istep == 1) {
      scale = c0 * run->blankholding_force.inverted_initial_guess_for_disp;
    } else {
      // The load is f times v, so dividing by the length of v leaves only its direction: v = (3,
      // 4) gives (0.6, 0.8). The lower bound keeps the division finite for a point that hardly
      // moves.
      double v = Length2(p.unfolded_displacement);
      if (v <= kEdgeSlip) v = kEdgeSlip;
      scale = c0 / v;
    }
    const double eb = inverted_ss_curve(run, status, p.strength, traction, p.stability_limit);
    if (*status) return;
    // eb is the strain belonging to the traction, multiplied by the stress-strain ratio at the
    // current strain ebar.
    double s = stress_strain_ratio(run, p.strength, ebar, p.stability_limit) * eb;
    if (c.istep >= 2) {
      // Blends by stress direction: k = 0 keeps the plain traction, k = 1 takes s whole. Traction
      // 100, s = 80 and k = 0.25 give 75 + 20 = 95.
      const double k = target_ratio(run, ebar);
      s = traction * (1 - k) + k * s;
    }
    AddSlidingTerms(run, ielem, r.node_positions, E, scale * w * s);
  }
}

void BeadLoad(solver_run *run, int ielem) {
  solver_commons &c = run->commons;
  const solver_drawbead_loaded &bead = run->blankholding_force.drawbead_loaded;
  // A bead crosses the inside of the element, so all its nodes share the load, not just those of
  // an edge.
  int all[9];
  for (int a = 1; a <= c.nood; ++a) all[a - 1] = a;
  for (int l = 1; l <= ntype_to_gauss_along_line(c.itype); ++l) {
    double P[2];
    gauss_points_on_line(run, l, bead.entry, bead.exit, P);
    PointAt(run, P);
    double scale = bead.force * gauss_along_line(2, l, c.itype);
    const double v = Length2(run->curvature.mat_point.unfolded_displacement);
    if (c.istep == 1) {
      // Below the limit the scale is left undivided, so the load fades with v instead of being
      // held up as in EdgeLoad.
      scale *= run->blankholding_force.inverted_initial_guess_for_disp;
    } else if (v > kBeadSlip) {
      scale /= v;
    }
    AddSlidingTerms(run, ielem, all, c.nood, scale);
  }
}

void LoadBead(solver_run *run, int ielem) {
  solver_blankholding_force &h = run->blankholding_force;
  solver_drawbead_loaded &d = h.drawbead_loaded;
  // Cleared before the early returns; otherwise an element without a bead would take over the bead
  // of the one before it.
  d.flag = 0;
  if (!h.drawbead_flag.exists()) return;
  // A bead is marked by a negative number: -3 selects row 3 of the table, while 0 and positive
  // values mean no bead.
  const int k = -h.drawbead_flag(ielem);
  if (k <= 0 || k > run->boundary_conditions.active_drawbead_elements) return;
  const solver_drawbead &b = run->boundary_conditions.drawbead(k);
  d.flag = b.flag_word;
  for (int q = 0; q < 2; ++q) {
    d.entry[q] = b.start[q];
    d.exit[q] = b.end[q];
  }
  // The length is taken in space between the two part points, while entry and exit are natural
  // coordinates. A force of 10 per length over a distance of 4 gives 20, and 40 in total after the
  // weights.
  double dist = 0;
  for (int q = 0; q < 3; ++q) dist += (b.end_part[q] - b.start_part[q]) * (b.end_part[q] - b.start_part[q]);
  // The station weights add up to 2.
  d.force = b.force_per_length * 0.5 * std::sqrt(dist);
}

}  // namespace

void gauss_points_on_line(solver_run *run, int l, const double P1[2], const double P2[2],
                          double P[2]) {
  // Maps x from -1..1 onto the line: -1 gives P1, 0 the middle and 1 gives P2. commons.itype has
  // to be set, since it selects the station table.
  const double x = gauss_along_line(1, l, run->commons.itype);
  for (int q = 0; q < 2; ++q) P[q] = (P1[q] + P2[q]) / 2 + (x / 2) * (P2[q] - P1[q]);
}

// Gives each station the number, from 1, of the closest integration point; entries without a
// station stay 0. As a side effect it sets commons.itype, which gauss_points_on_line depends on.
void nearest_int_point(solver_run *run, int ielem, const double P1[2], const double P2[2],
                       int ipt[3]) {
  const int T = run->geometry_data.ntype(ielem);
  run->commons.itype = T;
  ipt[0] = ipt[1] = ipt[2] = 0;
  for (int l = 1; l <= ntype_to_gauss_along_line(T); ++l) {
    double P[2];
    gauss_points_on_line(run, l, P1, P2, P);
    // Natural coordinates run from -1 to 1, so distances inside the element stay far below this
    // start value. On a tie the lower point number wins.
    double best = 10.0;
    for (int g = 1; g <= ntype_to_number_of_gauss_points(T); ++g) {
      const double ds = gauss(1, g, T) - P[0], dt = gauss(2, g, T) - P[1];
      const double d = std::sqrt(ds * ds + dt * dt);
      if (d < best) {
        best = d;
        ipt[l - 1] = g;
      }
    }
  }
}

// The weight is k = clamp(sigma_u / sqrt(Q), 0, 1): 1 when the point's
// stress is a pull along its sliding direction, 0 across it, and 0 for Q = 0.
double target_ratio(solver_run *run, double ebar) {
  const solver_mat_point &p = run->curvature.mat_point;
  const double *v = p.unfolded_displacement;
  const double len = Length2(v);
  // A point that has not moved has no direction; zeros are used so that nothing is divided by
  // zero.
  const double u[2] = {len == 0 ? 0 : v[0] / len, len == 0 ? 0 : v[1] / len};
  const double R[4] = {u[0], u[1], -u[1], u[0]};  // columns u and w
  double e[3];
  trnstr(e, p.previous_strain, R, 2, 3, 2);
  const double r = p.normal_anisotropy;
  // For r = 1 the last factor is 6 / 9 = 2/3, and su becomes 2/3 of the ratio times (2 e0 + e1),
  // the plane-stress law of an isotropic sheet.
  const double s0 = stress_strain_ratio(run, p.strength, ebar, p.stability_limit) * (2 * r + 4) /
                    (6 * r + 3);
  const double su = ((1 + r) * e[0] + r * e[1]) * s0;
  const double sw = (r * e[0] + (1 + r) * e[1]) * s0;
  const double tau = 0.5 * e[2] * s0;
  // For r = 1 this reduces to su^2 + sw^2 - su sw + 3 tau^2, the square of the von Mises stress.
  const double Q = 1.5 / (2 + r) *
                   ((1 + r) * su * su + (1 + r) * sw * sw - 2 * r * su * sw + 2 * (1 + 2 * r) * tau * tau);
  // Written as a negation so that a NaN also ends here.
  if (!(Q > 0)) return 0;
  const double k = su / std::sqrt(Q);
  return k < 0 ? 0 : (k > 1 ? 1 : k);
}

// stifrm9 calls this from the second step on, after add_to_matrix has set up the shared state of
// the same point. The first failing part ends it and leaves its code in status.
void bfload(solver_run *run, int *status, int ielem, int igaus) {
  const solver_boundary_conditions &b = run->boundary_conditions;
  if (b.active_bendline_elements > 0) {
    bends(run, status, ielem, igaus);
    if (*status) return;
    if (b.bendline_flag.exists() && b.bendline_flag(ielem) > 0) {
      frbend(run, status, ielem, igaus);
      if (*status) return;
    }
  }
  if (b.active_drawbead_elements > 0) beads(run, status, ielem, igaus);
}

// Expects stifrm to have set the type, the element, its loaded edges and its bead. The matrix
// starts from zero for each element, whereas the load column is only added to.
void stifrm9(solver_run *run, int *status, int /*nevab*/, int ielem) {
  solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  c.nood = g.number_of_nodes(ielem);
  const int G = ntype_to_number_of_gauss_points(c.itype);
  int m = 0;
  double t = 1.0;
  // For a tailored blank the material can change from point to point, so add_to_matrix replaces m
  // and t there.
  if (run->tailored_welded_blank.n_twb == 0) {
    m = g.matno(ielem);
    t = solver_material_thickness(run, m);
  }
  double xl[27];
  elcood(run, c.disp_0, xl, 3, c.nood, g.rotatn(ielem));
  solver_array_fill(g.estif, 0.0);
  for (int p = 1; p <= G; ++p) {
    double dvolu = 0;
    add_to_matrix(run, &dvolu, ielem, p, status, &m, &t, c.nood, xl);
    if (*status) return;
    // These terms are left out of the first step.
    if (c.istep >= 2) {
      bfload(run, status, ielem, p);
      if (*status) return;
    }
    instrn(run, dvolu, ielem, c.nood);
  }
  // The strain part of add_to_matrix fills only the upper triangle, so it is mirrored once all
  // points are summed and before the edge and bead terms, which write both triangles themselves.
  for (int i = 1; i <= 2 * c.nood; ++i)
    for (int j = i + 1; j <= 2 * c.nood; ++j) g.estif(j, i) = g.estif(i, j);
  solver_bhf_loaded *edges = run->blankholding_force.bhf_loaded;
  if (edges[0].loaded_element != 0) {
    // Entries are filled from the front, at most two, and an element number of 0 ends the list.
    for (int q = 0; q < 2 && edges[q].loaded_element != 0; ++q) {
      EdgeLoad(run, status, ielem, edges[q]);
      if (*status) return;
    }
  }
  if (run->blankholding_force.drawbead_loaded.flag != 0) BeadLoad(run, ielem);
  const solver_boundary_conditions &b = run->boundary_conditions;
  if (c.istep >= 2 && b.bendline_flag.exists() && b.bendline_flag(ielem) > 0) fradii(run, status, ielem);
}

void stifrm(solver_run *run, int ielem, int *status) {
  solver_commons &c = run->commons;
  // The order counts: the type and the element data come first, then edges and bead, since stifrm9
  // reads all of them from the run.
  c.itype = run->geometry_data.ntype(ielem);
  update_element(run, &run->finite_elements.element, ielem);
  is_loaded(run, run->blankholding_force.bhf_loaded, ielem, 9);
  LoadBead(run, ielem);
  stifrm9(run, status, c.nevab, ielem);
  if (*status == SOLVER_ZERO_AREA && run->thickmod_build)
    chan_write_free(run, run->message_channel, {"stops in stifrm. problem with part geometry"});
}
