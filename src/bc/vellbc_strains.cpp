// Strain forms, the local strains at the target node and the strain change.
#include <cmath>

#include "bc.h"
#include "matrix.h"
#include "model.h"
#include "result.h"
#include "vellbc.h"
#include "vellbc_points.h"

namespace {

// Used in both directions, degrees to radians and back, so that the conversions undo each other.
const double kPiF = 3.1415927410125732;  // single-precision pi

// Change from the local strains to the requested ones (combined form).
void DeltaFromRequest(VellBC *vb) {
  // The local strains must be up to date before this runs, because the change is the request in
  // combined form minus them. The requested angle is held in degrees, the conversion takes
  // radians.
  double major = InputEngTrue(vb->req_major);
  double minor = InputEngTrue(vb->req_minor);
  double angle = vb->req_angle * kPiF / 180.0;
  double xx = 0.0, yy = 0.0, xy = 0.0;
  VBPrincipalToCombined(major, minor, angle, &xx, &yy, &xy);
  vb->delta_xx = xx - vb->local_xx;
  vb->delta_yy = yy - vb->local_yy;
  vb->delta_xy = xy - vb->local_xy;
}

}  // namespace

double VBPrincipalDirection(double angle) { return RSPrincipalDirection(angle); }

void VBPrincipalToCombined(double major, double minor, double angle, double *xx, double *yy, double *xy) {
  RSPrincipalToCombined(major, minor, angle, xx, yy, xy);
}

void VBCombinedToPrincipal(double xx, double yy, double xy, double *major, double *minor, double *angle) {
  RSCombinedToPrincipal(xx, yy, xy, major, minor, angle);
}

// The solver writes the angle from the element's first side on the flat
// blank, in the frame where the second solve stretches that blank: the side
// on the binder would turn it by the binder's slope, by a different angle
// for every side. Unlike the result formulas no seam rule.
double VBFixAngle(const Model *model, int elem, double angle) {
  if (!model) return angle;
  const Element *el = ModelElement(model, elem);
  // An element or node that can't be found leaves the angle as it came.
  if (!el || !el->conn || el->nodes < 2) return angle;
  const Node *a = ModelNode(model, el->conn[0]);
  const Node *b = ModelNode(model, el->conn[1]);
  if (!a || !b) return angle;
  double dx = static_cast<double>(b->coord[3][0]) - a->coord[3][0];
  double dy = static_cast<double>(b->coord[3][1]) - a->coord[3][1];
  // Adds the side's direction to the solver's angle: a side from (0,0) to (1,1) gives 0.785 rad,
  // so an angle of 0.1 becomes 0.885 before it is reduced to a principal direction.
  return VBPrincipalDirection(std::atan2(dy, dx) + angle);
}

int VBForEachPointStrain(const Model *model, int node, const VBPointVisit &visit) {
  const Node *n = ModelNode(model, node);
  if (!n || !n->elems) return 0;
  int count = 0;
  for (int i = 0; i < n->num_elems; ++i) {
    int id = n->elems[i];
    const Element *el = ModelElement(model, id);
    if (!el || !el->ips) continue;  // nothing to add
    for (int p = 0; p < el->num_ips; ++p) {
      const IntPoint &ip = el->ips[p];
      double major = InputEngTrue(ip.slot[2]);
      double minor = InputEngTrue(ip.slot[1]);
      double angle = VBFixAngle(model, id, ip.slot[5]);
      double c[3] = {0.0, 0.0, 0.0};
      // Points are handed on as components in common axes because directions don't average: 89 and
      // -89 degrees would give 0, although both lie close to 90.
      VBPrincipalToCombined(major, minor, angle, &c[0], &c[1], &c[2]);
      visit(c);
      ++count;
    }
  }
  return count;
}

int VBMeanPointStrain(const Model *model, int node, double mean[3]) {
  double sum[3] = {0.0, 0.0, 0.0};
  int count = VBForEachPointStrain(model, node, [&](const double *c) {
    for (int k = 0; k < 3; ++k) sum[k] += c[k];
  });
  // The division is guarded, so a node without points yields zeros and a count of 0.
  for (int k = 0; k < 3; ++k) mean[k] = count > 0 ? sum[k] / count : 0.0;
  return count;
}

// No point around the target node leaves the local strains 0.
void VBGetLocalStrains(const Model *model, VellBC *vb) {
  if (!model || !vb) return;
  double mean[3];
  VBMeanPointStrain(model, vb->target_node, mean);
  vb->local_xx = mean[0];
  vb->local_yy = mean[1];
  vb->local_xy = mean[2];
}

void VBCalculateDeltaStrains(const Model *model, VellBC *vb) {
  if (!model || !vb) return;
  if (!model->result) {
    // Without a result there are no strains to measure from, so the condition is switched off and
    // its strains are left alone.
    vb->active = 0;
    return;
  }
  if (vb->target_node == 0 && vb->ref_node == 0) return;
  VBGetLocalStrains(model, vb);
  DeltaFromRequest(vb);
}

// Turns the requested strains until their shear equals the local shear. With half difference d the
// shear at angle b is d sin 2b, so b follows from xy / d. The strains themselves change only if
// they are out of order or too close together to reach that shear.
void VBSolveAngle(VellBC *vb) {
  if (!vb) return;
  // Keeps d from going negative; major is raised to minor, not swapped with it.
  if (vb->req_major < vb->req_minor) vb->req_major = vb->req_minor;
  double major = InputEngTrue(vb->req_major);
  double minor = InputEngTrue(vb->req_minor);
  double d = 0.5 * (major - minor);
  double s = 0.5 * (major + minor);
  double e1 = 0.0, e2 = 0.0, local_angle = 0.0;
  VBCombinedToPrincipal(vb->local_xx, vb->local_yy, vb->local_xy, &e1, &e2, &local_angle);
  double xy = vb->local_xy;
  if (std::fabs(xy) < d) {
    double r = std::sqrt(d * d - xy * xy);
    double b1 = VBPrincipalDirection(0.5 * std::atan2(xy, r));
    // The sine has two solutions: for d = 0.10 and xy = 0.05, r is 0.0866 and the angles are 15
    // and 75 degrees. The one closer to the local principal direction is taken.
    double b2 = VBPrincipalDirection(0.5 * std::atan2(xy, -r));
    double b = std::fabs(b1 - local_angle) < std::fabs(b2 - local_angle) ? b1 : b2;
    vb->req_angle = b * 180.0 / kPiF;
  } else {
    // The request can't reach the shear, so its half difference is widened to |xy| about the same
    // mean, at 45 degrees. True strains 0.06 and 0.02 with xy = 0.05 become 0.09 and -0.01.
    vb->req_major = InputTrueEng(s + std::fabs(xy));
    vb->req_minor = InputTrueEng(s - std::fabs(xy));
    vb->req_angle = xy > 0.0 ? 45.0 : -45.0;
  }
  // The request has changed, so the stored change is formed again.
  DeltaFromRequest(vb);
}

// Grades the scatter of the points about their mean: 0 even, 1 noticeable, 2 strong. A missing
// target node gives 0, a node without points 1.
int VBCheckStrainGradient(const Model *model, const VellBC *vb) {
  if (!model || !vb || !ModelNode(model, vb->target_node)) return 0;
  double mean[3];
  if (VBMeanPointStrain(model, vb->target_node, mean) == 0) return 1;
  double limit1[3], limit2[3];
  for (int k = 0; k < 3; ++k) {
    // Each limit has a fixed part, so that a mean near zero doesn't flag small scatter. A mean of
    // 0.3 gives 0.05 and 0.11, and a deviation of 0.08 is then grade 1.
    limit1[k] = 0.1 * std::fabs(mean[k]) + 0.02;
    limit2[k] = 0.2 * std::fabs(mean[k]) + 0.05;
  }
  int grade = 0;
  VBForEachPointStrain(model, vb->target_node, [&](const double *c) {
    for (int k = 0; k < 3; ++k) {
      double dev = std::fabs(c[k] - mean[k]);
      // The grade only rises, so the worst component of the worst point decides.
      if (dev > limit2[k]) grade = 2;
      else if (dev > limit1[k] && grade < 1) grade = 1;
    }
  });
  return grade;
}
