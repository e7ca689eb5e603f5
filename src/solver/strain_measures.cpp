// Strain measures of an integration point from its nodal displacements.
#include <cmath>

#include "solver_element.h"
#include "solver_stiffness.h"

// Rotation-free stretch of the displacement gradient at the point.
void solver_stretch(solver_run *run, const double *disp, int nnode, double *rotation,
                    double strain[3]) {
  const double *cartd = run->commons.cartd;
  double H[2][2] = {{0, 0}, {0, 0}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= nnode; ++k) H[i - 1][j - 1] += disp[at2(2, i, k)] * cartd[at2(3, j, k)];
  // The rotation follows from t alone. A pure turn by 30 degrees gives t = -0.577, a rotation of
  // 0.524 and three zero strains. If den is 0, t stays 0 and no rotation is removed.
  const double den = 2 + H[0][0] + H[1][1];
  double t = 0;
  if (den != 0) {
    t = (H[0][1] - H[1][0]) / den;
  } else if (run->thickmod_build) {
    chan_write_line(run, SOLVER_MESSAGES, " devision 9");
  }
  const double c = 1 / std::sqrt(1 + t * t), s = t * c;
  *rotation = std::asin(-s);
  strain[0] = c * (1 + H[0][0]) - s * H[1][0] - 1;
  strain[1] = c * (1 + H[1][1]) + s * H[0][1] - 1;
  strain[2] = 2 * (c * H[0][1] - s * (1 + H[1][1]));
}

namespace {

constexpr double kStrainFloor = 6.29;

// 0.5 gives 0.693. From 1 on the logarithm does not exist, so a fixed value is returned.
double StiffnessLog(double l) { return l < 1 ? -std::log(1 - l) : kStrainFloor; }

}  // namespace

void logarithm_def(solver_run *run, const double *disp, int /*ndim*/, int /*nstr*/,
                   double *rotation, double strain[3], int nnode) {
  solver_stretch(run, disp, nnode, rotation, strain);
  // In step 1, or with the switch set, the plain stretches are the result; rotation is set either
  // way.
  if (run->commons.switch_of_logarithm_strains != 0 || run->commons.istep < 2) return;
  solver_principal_log(strain, StiffnessLog);
}

// Replaces the strain in place: log_of acts on the principal values, then the result is turned
// back. With StiffnessLog, (0.3, 0.1, 0) becomes (0.357, 0.105, 0).
void solver_principal_log(double strain[3], double (*log_of)(double)) {
  const double p = (strain[0] - strain[1]) / 2, m = (strain[0] + strain[1]) / 2, q = strain[2] / 2;
  const double r = std::sqrt(p * p + q * q);
  const double L1 = log_of(m + r), L2 = log_of(m - r);
  // Equal principal values have no direction, and p / r would divide by zero.
  if (r == 0) {
    strain[0] = L1, strain[1] = L2, strain[2] = 0;
    return;
  }
  const double a = (L1 + L2) / 2, b = (L1 - L2) / 2;
  strain[0] = a + b * p / r;
  strain[1] = a - b * p / r;
  strain[2] = 2 * b * q / r;
}
