// Result output of one step: every integration point evaluated, its row of
// the KMO file, the sums of area, blank size and energy, and the last
// step's edge stresses and punch force.
#include <cmath>
#include <string>

#include "fortfmt.h"
#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_hardening.h"
#include "solver_ops.h"
#include "solver_output.h"
#include "solver_stiffness.h"

namespace {

// Totals over the integration points of a step. The energy grows only on steps that write output,
// since elmout supplies its density; area and blank size are summed on every step.
struct StepSums {
  double area = 0, blank = 0, energy = 0;
};

// elmout runs on these steps alone, and the header from outcod follows the same test, so rows do
// not appear without their title.
bool OutputStep(const solver_run *run) {
  return run->commons.istep == run->commons.nstep || run->file_io_numbers.kmo_for_each_step == 1;
}

void Summary(solver_run *run, std::initializer_list<const char *> lines) {
  for (const char *l : lines) chan_write_free(run, SOLVER_SUMMARY, {l});
}

// Step 1 of the output: the channel of this call.
void SelectChannel(solver_run *run) {
  // The channel in use is rewound before any switch. With one file per step, iipost keeps the main
  // channel while ipost points to channels 24 to 27, which preproc1 opened.
  solver_file_io_numbers &io = run->file_io_numbers;
  const solver_commons &c = run->commons;
  chan_rewind(run, io.ipost);
  if (io.kmo_for_each_step != 1) return;
  chan_rewind(run, 24);
  chan_rewind(run, 25);
  if (c.istep == 0) io.iipost = io.ipost;
  // Step 1 must save the main channel before it replaces ipost, otherwise the last step could not
  // return to it.
  if (c.istep == 1) {
    io.iipost = io.ipost;
    io.ipost = 24;
  }
  if (c.istep == 2) io.ipost = 25;
  // Channels 26 and 27 are opened only for a user-defined blank, so steps 3 and 4 are redirected
  // under the same condition.
  if (run->user_defined_blank.user_defined_blank_analysis == 1) {
    chan_rewind(run, 26);
    chan_rewind(run, 27);
    if (c.istep == 3) io.ipost = 26;
    if (c.istep == 4) io.ipost = 27;
  }
  // This test has to come last. With nstep equal to 2, step 2 is first sent to channel 25 and then
  // back to the main file, where the final result belongs.
  if (c.istep == c.nstep) io.ipost = io.iipost;
}

void TwistMessage(solver_run *run, int ielem) {
  const int step = run->commons.istep + run->commons.first_step_name;
  chan_write_line(run, SOLVER_SUMMARY, "     ***********");
  chan_write_line(run, SOLVER_SUMMARY, "     error 26");
  chan_write_line(run, SOLVER_SUMMARY,
                  "     twisting or connectivity on el:" + FortI(6, ielem) + "   after step" + FortI(6, step));
}

// Points of one element; false with the status on a failure.
bool ElementPoints(solver_run *run, int *status, int ielem, StepSums *sums) {
  // The points are worked through in order, because elmout gathers strains from one to the next.
  // On a failure the sums keep the points already added and the stored rotation is not updated.
  solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  // This refers to the one element buffer in run, which edgang and others read as well. Loading
  // another element inside this function would change it.
  const solver_element &el = solver_output_element(run, ielem);
  const int T = el.element_type;
  const int nnode = el.node_count, G = ntype_to_number_of_gauss_points(T);
  double xl[27];
  elcood(run, c.disp_0, xl, 3, nnode, g.rotatn(ielem));
  double angle = 0;
  edgang(run, &angle);
  double disp[18] = {}, blank[27] = {};
  for (int k = 1; k <= nnode; ++k)
    for (int d = 1; d <= 2; ++d) {
      // The displacement is taken with its sign reversed, so the strains run from the formed part
      // back to the blank. majmin and the thickness formula in elmout count on that sign.
      disp[at2(2, d, k)] = -c.disp_0[at2(2, d, k)];
      blank[at2(3, d, k)] = el.blank[k - 1][d - 1];
    }
  double sum[3] = {0, 0, 0}, rotation_sum = 0;
  int m = g.matno(ielem);
  const bool out = OutputStep(run), last = c.istep == c.nstep;
  const bool project = c.istep < c.nstep && c.advanced_sscurve_iteration == 1;
  for (int p = 1; p <= G; ++p) {
    // A tailored blank can change material within an element, so the material is looked up again
    // at each point before its thickness, curve and coefficients are used.
    if (run->tailored_welded_blank.n_twb != 0) m = twb_update(run, ielem, p, 1);
    const double t0 = solver_material_thickness(run, m);
    solver_select_curve(run, m);
    // Fills the shared derivatives and shape functions for this point. The calls below read them,
    // so this must come before them.
    eform(c.deriv, gauss(2, p, T), gauss(1, p, T), nnode, c.form);
    solver_mat_point &mp = run->curvature.mat_point;
    double coef[3];
    matval(run, m, coef);
    update_point_coordinates(&mp, el, c.form);
    update_point_props_for_output(run, &mp, coef, m);
    double det = 0;
    jacobm(run, c.deriv, &det, xl, ielem, status, nnode);
    if (*status) {
      TwistMessage(run, ielem);
      return false;
    }
    const double w = gauss(3, p, T), dA = w * det;
    sums->area += dA;
    double rotation = 0;
    lingnl(run, disp, 2, 3, &rotation, c.stran, nnode);
    rotation_sum += rotation;
    // Runs before the projection, so the rows show the strain as computed and not the projected
    // one.
    if (out) {
      double thickness = 0, density = 0;
      elmout(run, ielem, el.element_label, run->file_io_numbers.ipost, m, 3, &thickness, c.stran, t0,
             &density, angle, p, T, G, sum);
      // Energy density times area times the initial thickness t0, not the thickness after forming.
      sums->energy += density * dA * t0;
      // Kept for ShellForce, which needs the formed thickness at the same point. The array exists
      // only on the last step.
      if (last) g.part_thickness(p, ielem) = thickness;
    }
    double J[2][2], blank_det = 0;
    detjac(c.deriv, &blank_det, blank, nnode, J);
    sums->blank += w * blank_det;
    // The projection reads the previous step's strain from vegaus and rewrites c.stran. pfiles
    // then overwrites vegaus with the result, so swapping the two would make the step compare with
    // itself.
    if (project) {
      projct(run, status, c.istep, 3, c.stran, ielem, p);
      if (*status) return false;
    }
    pfiles(run, 3, c.stran, ielem, p);
  }
  // Adds the mean rotation of the points to the stored one, which elcood receives on the next
  // step. Four points turning 0.01, 0.02, 0.03 and 0.02 add 0.02.
  g.rotatn(ielem) += rotation_sum / G;
  return true;
}

// Frames and punch force of the last step; failures keep their lines and
// leave the force at 0.
double PunchForce(solver_run *run) {
  solver_geometry_data &g = run->geometry_data;
  const int np = run->commons.npoin;
  // Both arrays stay allocated on every way out of this function; ReleaseLast frees them after the
  // last step.
  if (solver_create(run, 0, g.two_nodal_tangents, {6, np}) ||
      solver_create(run, 0, g.nodal_normal, {3, np})) {
    Summary(run, {"ERROR: Memory Allocation Failure", "       Detected in -output of punch force-"});
    return 0.0;
  }
  int status = 0;
  nodal_r_s_t_coordinate_system(run, &status);
  if (status) {
    Summary(run, {"ERROR:Failure in the calculation of the nodal",
                  "orthogonal coord. system for punch force cal."});
    return 0.0;
  }
  double force = 0.0;
  // The callee adds to the value it is given, so the force has to start at 0.
  output_of_punch_force(run, &status, &force);
  if (status) {
    Summary(run, {"ERROR: Failure in punch force calculation"});
    return 0.0;
  }
  return force;
}

// The thickmod build keeps part_thickness after the run; otherwise it goes with the other arrays
// of the last step.
void ReleaseLast(solver_run *run) {
  solver_geometry_data &g = run->geometry_data;
  solver_array_release(run->autobc.edge_force_vector);
  solver_array_release(g.two_nodal_tangents);
  solver_array_release(g.nodal_normal);
  if (!run->thickmod_build) solver_array_release(g.part_thickness);
}

}  // namespace

// Loads the element into the shared buffer and sets itype and nood to match. The reference stays
// the same for every element, so its contents last only until the next call.
solver_element &solver_output_element(solver_run *run, int ielem) {
  solver_element &el = run->finite_elements.element;
  update_element(run, &el, ielem);
  run->commons.itype = el.element_type;
  run->commons.nood = el.node_count;
  return el;
}

// Sets thickness and density on every call, even when no row is written. For type 1, strain_sum
// must be the same array for all points of an element, called from igaus 1 upward.
void elmout(solver_run *run, int /*ielem*/, int label, int channel, int m, int /*ndim*/,
            double *thickness, const double strain[3], double t0, double *density,
            double edge_angle, int igaus, int type, int npoints, double strain_sum[3]) {
  const SolverArray<double> &props = run->geometry_data.material_properties;
  *thickness = t0 * std::exp(strain[0] + strain[1]);
  double coef[3];
  matval(run, m, coef);
  const double n = props(m, 5);
  const double ebar = equstn(coef, strain, 3);
  const double sigma = equ_stress(run, props(m, 7), ebar, n);
  *density = energy_density(run, sigma, ebar, n);
  // The printed stress is not allowed below property 4, while the energy density uses the value
  // without that floor.
  const double stress = std::fmax(sigma, props(m, 4));
  double row[3] = {strain[0], strain[1], strain[2]};
  double theta = 0;
  const bool one_point = type == 1 && run->commons.one_point_quads_output == 1;
  const bool last_point = igaus == npoints;
  double principal[3];
  if (type == 1) {
    if (igaus == 1) strain_sum[0] = strain_sum[1] = strain_sum[2] = 0;
    for (int k = 0; k < 3; ++k) strain_sum[k] += strain[k];
    // Theta of a type 1 element comes from the mean strain, known only at its last point; earlier
    // rows print 0. Strains of 0.1, 0.2, 0.3 and 0.4 give a mean of 0.25.
    if (last_point) {
      double mean[3];
      for (int k = 0; k < 3; ++k) mean[k] = strain_sum[k] / npoints;
      majmin(3, principal, mean);
      theta = principal[2] - edge_angle;
      // With one-point output the single row carries the mean strains, and the principal values
      // below follow from them. Thickness, stress and ebar are those of the last point.
      if (one_point)
        for (int k = 0; k < 3; ++k) row[k] = mean[k];
    }
    majmin(3, principal, row);
  } else {
    majmin(3, principal, row);
    theta = principal[2] - edge_angle;
  }
  // Placed after the results are set, because the caller adds up density for points that give no
  // row too.
  if (run->thickmod_build || (one_point && !last_point)) return;
  std::string line;
  line.reserve(8 + 6 * 15 + 3 * 11);
  FortAppendI(&line, 8, label);
  // The minor strain goes before the major one, in the order of the column title.
  for (double v : {*thickness, principal[1], principal[0], stress, ebar, theta}) FortAppendF(&line, 15, 4, v);
  for (double v : row) FortAppendD(&line, 11, 3, v);
  chan_write_line(run, channel, line);
}

void outfrm(solver_run *run, int *status) {
  solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  solver_autobc &a = run->autobc;
  // Comes first, since the header, rows and energy lines all go to the channel chosen here.
  SelectChannel(run);
  const bool out = OutputStep(run), last = c.istep == c.nstep;
  if (last) {
    // An array already present is an error and is not reused. The 9 rows hold the largest point
    // count of the row table.
    if (g.part_thickness.exists()) {
      *status = SOLVER_EXISTS;
    } else {
      *status = solver_create(run, 0, g.part_thickness, {9, c.nelem});
    }
    if (*status) {
      Summary(run, {"ERROR: Memory Allocation Failure", "       Detected in -outfrm-"});
      return;
    }
  }
  if (out) outcod(run, status);
  StepSums sums;
  for (int e = 1; e <= c.nelem; ++e) {
    if (g.ntype(e) == 0) continue;
    if (!ElementPoints(run, status, e, &sums)) return;
  }
  if (run->thickmod_build) {
    chan_write_line(run, 32, " the calculated part surface area  is" + FortF(13, 4, sums.area));
    chan_write_line(run, 32, "                     blank   size  is" + FortF(13, 4, sums.blank));
  }
  const bool edges = last || (c.istep >= 1 && run->file_io_numbers.kmo_for_each_step == 1);
  // Created once, from step 1 on, even on steps that print no edge stresses; later steps find it
  // and keep it until ReleaseLast.
  if ((edges || c.istep >= 1) && !a.edge_force_vector.exists()) {
    *status = solver_create(run, 0, a.edge_force_vector, {2, c.number_of_boundary_nodes});
    if (*status) {
      Summary(run, {"Memory allocatiion failure in edge stress output"});
      return;
    }
  }
  if (edges) pstout(run, sums.area, sums.blank, sums.energy);
  double force = last ? PunchForce(run) : 0.0;
  // Steps before the last pass a force of 0.
  output_energy(run, sums.area, sums.blank, sums.energy, c.istep, &force);
  dumpbc(run, run->input_channel, run->file_io_numbers.ipost);
  if (last) ReleaseLast(run);
}
