// The initial blank: from a previous result, or the part unrolled off a tube.
#include <cmath>

#include "solver_ops.h"

// Sets the starting node positions on the blank and the binder, either from an earlier result, as
// the part laid flat at z = 0, or by unrolling a tube. For a tube, create_initial_guess must run
// before map_solution_on_tube, which rolls the blank's second coordinate back into an angle.
void copy_blank_to_binder(solver_run *run) {
  solver_finite_elements &f = run->finite_elements;
  for (int n = 1; n <= run->commons.npoin; ++n)
    for (int d = 1; d <= 3; ++d) f.nodes_on_binder(d, n) = f.nodes_on_blank(d, n);
}

void read_nodes_on_blank(solver_run *run, int *status) {
  solver_finite_elements &f = run->finite_elements;
  input_kmo(run, status, run->commons.npoin, &run->commons.first_step_name);
  if (*status) return;
  for (int n = 1; n <= run->commons.npoin; ++n) {
    // A renew_iterations of 1 takes the stored blank; other values load the input but start from
    // the flattened part.
    if (run->commons.renew_iterations == 1) {
      for (int d = 1; d <= 3; ++d) f.nodes_on_blank(d, n) = f.blank_of_previous_solution(d, n);
    } else {
      f.nodes_on_blank(1, n) = f.nodal_coordinates(1, n);
      f.nodes_on_blank(2, n) = f.nodal_coordinates(2, n);
      f.nodes_on_blank(3, n) = 0.0;
    }
  }
  copy_blank_to_binder(run);
}

void create_initial_guess(solver_run *run) {
  const double pi = static_cast<double>(3.1415925f);
  const double half_pi = static_cast<double>(1.5707963f);
  const double radius = run->commons.tube_radius;
  solver_finite_elements &f = run->finite_elements;
  for (int n = 1; n <= run->commons.npoin; ++n) {
    double y = f.nodal_coordinates(2, n), z = f.nodal_coordinates(3, n);
    // atan covers just half the circle, so points with y < 0 are shifted by pi. Points with y = 0
    // are set apart to avoid the division.
    double a = y != 0.0 ? std::atan(-z / y) : -half_pi;
    if (y < 0.0) a = a > 0.0 ? a - pi : a + pi;
    if (y == 0.0 && z < 0.0) a = half_pi;
    f.nodes_on_blank(1, n) = f.nodal_coordinates(1, n);
    f.nodes_on_blank(2, n) = radius * a;
    f.nodes_on_blank(3, n) = 0.0;
  }
}

void map_solution_on_tube(solver_run *run) {
  const double radius = run->commons.tube_radius;
  solver_finite_elements &f = run->finite_elements;
  for (int n = 1; n <= run->commons.npoin; ++n) {
    // The minus sign undoes the one in -z / y; a radius of 0 gives angle 0.
    double t = radius != 0.0 ? -f.nodes_on_blank(2, n) / radius : 0.0;
    f.nodes_on_binder(1, n) = f.nodes_on_blank(1, n);
    f.nodes_on_binder(2, n) = radius * std::cos(t);
    f.nodes_on_binder(3, n) = radius * std::sin(t);
  }
}
