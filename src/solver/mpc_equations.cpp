// Constraint equations of the sliding nodes: one degree of freedom of the
// node as a linear function of the other plus a constant.
#include <cmath>

#include "solver_ops.h"

namespace {

// The single-precision quarter turn the equations have always used.
const double kQuarterTurn = static_cast<double>(1.5707963f);

void WriteRow(solver_geometry_data &g, int r, int node, double phi, double p) {
  const double theta = phi + kQuarterTurn;
  const double v = -p;
  const double s = std::sin(theta), c = std::cos(theta);
  int slave = 1, master = 2;
  double coefficient = 0, constant = 0;
  if (std::fabs(s) <= 0.7071067811865476) {
    slave = 2;
    master = 1;
    coefficient = s / c;
    constant = v / c;
  } else {
    coefficient = c / s;
    constant = -(v / s);
  }
  const double row[8] = {double(node), double(slave), 1.0, double(node), double(master), coefficient, 0.0, constant};
  for (int k = 1; k <= 8; ++k) g.constrained_equation(r, k) = row[k - 1];
}

}  // namespace

void create_constr_equ(solver_run *run, int *status, int message_channel, int npoin) {
  solver_geometry_data &g = run->geometry_data;
  const int rows = g.constrained_equation.exists() ? g.constrained_equation.size(1) : 0;
  int written = 0;
  bool bad = false;
  for (int i = 1; i <= npoin; ++i) {
    const int k = g.multiply_constrained_node(i);
    if (k == 0) continue;
    ++written;
    if (written > rows || k < 1 || k > g.pres_disp.size(2)) {
      bad = true;
      continue;
    }
    WriteRow(g, written, i, g.pres_disp(4, k), g.pres_disp(3, k));
  }
  if (!bad && written == g.number_of_mpc_points) return;
  chan_write_free(run, message_channel, {});
  chan_write_free(run, message_channel, {"ERROR IN READING MPC"});
  chan_write_free(run, message_channel, {"MERROR =", 1235});
  chan_write_free(run, message_channel, {});
  *status = 1235;
}
