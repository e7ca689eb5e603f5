// Element checks before the steps: neighbours, free boundary, element
// normals, initial rotations propagated from the flat elements, and the tip
// angle and large-rotation checks.
#include <cmath>
#include <vector>

#include "solver_curvature.h"
#include "solver_element.h"
#include "solver_ops.h"
#include "solver_output.h"

namespace {

// The limits start as single-precision constants and are then widened, so each comparison uses the
// rounded float value, slightly off the decimal shown.
constexpr double kSeedNormal = static_cast<double>(0.8f);
constexpr double kLargeRotation = static_cast<double>(1.3f);
constexpr double kLargeShare = static_cast<double>(0.005f);
constexpr double kTurn = 6.28318531;
constexpr double kHalfTurn = 3.1415926;

void Message(solver_run *run, std::initializer_list<solver_out> values) {
  chan_write_free(run, run->message_channel, values);
}

// Step 4: frames, seeds and the Jacobian test of each element.
bool Frames(solver_run *run, int *status, int *seeds) {
  const solver_commons &c = run->commons;
  solver_finite_elements &fe = run->finite_elements;
  for (int e = 1; e <= c.nelem; ++e) {
    solver_element record;
    update_element(run, &record, e);
    if (record.element_type == 0) {
      *status = SOLVER_TYPE_ZERO;
      return false;
    }
    const int nnode = record.node_count, T = record.element_type;
    double disp[18], xl[27], axes[3][3], angle = 0;
    run->commons.itype = T;
    elcood_s(run, disp, xl, 3, nnode, 0.0, axes, &angle, record);
    // The third axis of the element frame is kept as its normal. angle_from_neighbor reads the
    // normals of both elements at an edge, so this loop must finish for the whole mesh before
    // Propagate starts.
    for (int k = 1; k <= 3; ++k) run->curvature.vnorm(k, e) = axes[2][k - 1];
    solver_initial_rotation &ir = fe.initial_rotation(e);
    // Both angles start equal. own_angle stays as the reference in the element's own frame, while
    // Propagate may replace rotation.
    ir.rotation = ir.own_angle = angle;
    // An element counts as flat when its normal lies close to z; for a unit normal, 0.8 is a tilt
    // of about 37 degrees. Without undercut analysis every element becomes a seed, and Propagate
    // then has nothing to do.
    if (axes[2][2] > kSeedNormal || c.undercut_analysis == 0) {
      ir.set_flag = 1;
      ++*seeds;
    }
    for (int p = 1; p <= ntype_to_number_of_gauss_points(T); ++p) {
      double deriv[18], shape[9], det = 0, J[2][2];
      eform(deriv, gauss(2, p, T), gauss(1, p, T), nnode, shape);
      detjac(deriv, &det, xl, nnode, J);
      if (det <= 0) {
        Message(run, {"Cannot process element", e, " The program will be stopped"});
        break;
      }
    }
  }
  return true;
}

// Step 6: passes until every element has its rotation.
bool Propagate(solver_run *run, int *status) {
  const solver_commons &c = run->commons;
  solver_finite_elements &fe = run->finite_elements;
  std::vector<int> open;
  for (int e = 1; e <= c.nelem; ++e)
    if (!fe.initial_rotation(e).set_flag) open.push_back(e);
  // Each pass settles the open elements that touch one settled earlier, so rotations spread
  // outward from the seeds one ring at a time.
  for (int r = 1; !open.empty(); ++r) {
    std::vector<int> still;
    for (int e : open) {
      solver_element record;
      update_element(run, &record, e);
      double mean = 0;
      int count = 0;
      for (int k = 1; k <= record.perimeter_node_count; ++k) {
        const int nb = record.neighbours[k - 1];
        if (nb == 0) continue;
        const solver_initial_rotation &n = fe.initial_rotation(nb);
        // Neighbours settled in this same pass are ignored, so the result does not depend on
        // element order. In a chain 1-2-3 with seed 1, element 2 is set in pass 1, but element 3
        // waits for pass 2 even though 2 already has its flag.
        if (!n.set_flag || n.pass >= r) continue;
        ++count;
        mean = merge_angles(mean, angle_from_neighbor(run, record, k), count);
      }
      if (count == 0) {
        still.push_back(e);
        continue;
      }
      solver_initial_rotation &ir = fe.initial_rotation(e);
      ir.rotation = mean;
      ir.pass = r;
      ir.set_flag = 1;
    }
    // A pass that settles nothing means the remaining elements have no path to a seed. Stopping
    // here also keeps the loop finite, since every other pass shortens the list.
    if (still.size() == open.size()) {
      *status = SOLVER_NO_PROPAGATION;
      Message(run, {"Cannot propagate initial rotations"});
      return false;
    }
    open.swap(still);
  }
  return true;
}

void LargeRotations(solver_run *run) {
  solver_commons &c = run->commons;
  int count = 0;
  for (int e = 1; e <= c.nelem; ++e) {
    const solver_initial_rotation &ir = run->finite_elements.initial_rotation(e);
    // Seeds do not count here, because their rotation still equals own_angle.
    if (std::fabs(ir.rotation - ir.own_angle) > kLargeRotation) ++count;
  }
  // The threshold is formed in single precision and must be exceeded, not just met. With 1000
  // elements the product rounds to 5, so five large rotations pass and six trigger the switch to
  // running on for convergence.
  if (!(static_cast<double>(static_cast<float>(c.nelem) * static_cast<float>(kLargeShare)) < count))
    return;
  run->curvature.auto_bend_line_is_active = 0;
  c.runforconvergence = 1;
  Message(run, {"Large In Plane Rotations"});
  Message(run, {"  Iterations will continue until convergece"});
}

}  // namespace

// Returns the angle in radians, between minus and plus pi, with its sign taken from the side of n
// on which the xpvect result lies. A vector of zero length stays zero, so the dot product is 0 and
// the size of the angle is pi/2.
double angle_between_vectors(const double a[3], const double b[3], const double n[3]) {
  double u[3] = {a[0], a[1], a[2]}, v[3] = {b[0], b[1], b[2]};
  for (double *w : {u, v}) {
    const double l = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (int k = 0; k < 3; ++k) w[k] = l > 0 ? w[k] / l : 0.0;
  }
  // Rounding can push the dot product of two unit vectors just past 1, where acos would return
  // NaN; the clamp prevents that.
  const double dot = std::fmax(-1.0, std::fmin(1.0, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]));
  double x[3];
  xpvect(x, u, v);
  const double angle = std::acos(dot);
  return x[0] * n[0] + x[1] * n[1] + x[2] * n[2] > 0 ? -angle : angle;
}

// Running mean of angles, with the new angle first shifted by whole turns to lie within half a
// turn of the mean. For mean 3.0, angle -3.0 and count 2, the angle becomes 3.28318531 and the
// mean about 3.14159, where a plain average would give 0. With count 1 the old mean drops out.
double merge_angles(double mean, double angle, int count) {
  while (mean - angle > kHalfTurn) angle += kTurn;
  while (mean - angle < -kHalfTurn) angle -= kTurn;
  return ((count - 1) * mean + angle) / count;
}

double angle_from_neighbor(solver_run *run, const solver_element &record, int side) {
  const int P = record.perimeter_node_count;
  const int next = side == P ? 1 : side + 1;
  const int nb = record.neighbours[side - 1];
  double d[3];
  // The shared edge on the formed part is the common direction by which the two element frames are
  // compared. The last side closes back to the first node.
  for (int k = 0; k < 3; ++k) d[k] = record.part[next - 1][k] - record.part[side - 1][k];
  const SolverArray<solver_initial_rotation> &ir = run->finite_elements.initial_rotation;
  const double own = ir(record.element_number).own_angle, other = ir(nb).own_angle;
  const double ue[3] = {std::cos(own), std::sin(own), 0}, un[3] = {std::cos(other), std::sin(other), 0};
  const SolverArray<double> &vn = run->curvature.vnorm;
  const double ne[3] = {vn(1, record.element_number), vn(2, record.element_number),
                        vn(3, record.element_number)};
  const double nn[3] = {vn(1, nb), vn(2, nb), vn(3, nb)};
  // Takes the neighbour's rotation and corrects it by how differently the two reference directions
  // lie to the shared edge, each measured about its own normal. If both elements have the same
  // own_angle and normal, the two angles cancel and the rotation is passed on unchanged.
  return ir(nb).rotation - angle_between_vectors(un, d, nn) + angle_between_vectors(ue, d, ne);
}

void check3(solver_run *run, int *status) {
  solver_commons &c = run->commons;
  solver_finite_elements &fe = run->finite_elements;
  adjacency(run, c.nelem, c.npoin, 9, status);
  if (*status) return;
  *status = solver_create(run, SOLVER_CHECK_MEMORY, fe.initial_rotation, {c.nelem});
  if (!*status) *status = solver_create(run, SOLVER_CHECK_MEMORY, run->curvature.vnorm, {3, c.nelem});
  // Whichever allocation failed, the status and the printed code are SOLVER_CHECK_MEMORY.
  if (*status) {
    *status = SOLVER_CHECK_MEMORY;
    chan_write_line(run, run->message_channel, "");
    Message(run, {"error in memory allocation"});
    Message(run, {"error =", *status});
    chan_write_line(run, run->message_channel, "");
    return;
  }
  find_boundary_nodes(run, status, c.nelem);
  if (*status) return;
  if (run->autobc.autobc_analysis == 1) {
    int step = 0;
    input_kmo(run, status, c.npoin, &step);
    if (*status) return;
  }
  int seeds = 0;
  if (!Frames(run, status, &seeds)) return;
  // Without a seed Propagate could settle nothing, so the part is refused here with a message
  // about the tip angle.
  if (c.undercut_analysis != 0 && seeds == 0) {
    Message(run, {"Cannot process this part with this tip angle"});
    *status = SOLVER_TIP_ANGLE;
    return;
  }
  if (!Propagate(run, status)) return;
  if (c.undercut_analysis != 0) LargeRotations(run);
}
