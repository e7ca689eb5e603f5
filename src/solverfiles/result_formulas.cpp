// Per-point result formulas: thickness strain, strain radius, margin, the
// nine-point upgrade, angle folding and the principal/combined strain forms.

#include <cmath>
#include <cstdlib>

#include "kmi_control.h"
#include "matrix.h"
#include "model.h"
#include "qalloc.h"
#include "result.h"

namespace {

// Single-precision pi and 2 pi, used in double arithmetic.
const double kPiF = 3.1415927410125732;
const double kTwoPiF = 6.2831854820251465;
const double kHalfPiF = 1.5707963705062866;

// Beyond this size stepping by 2 pi would take too long or never change the value.
const double kFoldByStepLimit = 1.0e6;

}  // namespace

float CalcThicknessStrain(const IntPoint *point) {
  if (point == nullptr) return 0.0f;
  // Volume is taken as constant, so the three true strains add up to 0: in-plane true strains of
  // 0.2 and 0.1 give -0.3 through the thickness, which is then converted back.
  double t1 = InputEngTrue(point->slot[1]);
  double t2 = InputEngTrue(point->slot[2]);
  return static_cast<float>(InputTrueEng(-t1 - t2));
}

float CalcStrainRadius(const IntPoint *point) {
  if (point == nullptr) return 0.0f;
  // Length of the strain pair: 3 and 4 give 5.
  float sum = point->slot[1] * point->slot[1] + point->slot[2] * point->slot[2];
  return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

float CalcMargin(const Model *model, const IntPoint *slots) {
  (void)model;
  (void)slots;
  return 0.0f;
}

namespace {

void Blend(IntPoint *out, const IntPoint *a, const IntPoint *b) {
  for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s) out->slot[s] = 0.5f * (a->slot[s] + b->slot[s]);
}

void BlendFour(IntPoint *out, const IntPoint *p) {
  for (int s = 0; s < RESULT_FLOAT_SLOTS; ++s)
    out->slot[s] = 0.25f * (p[0].slot[s] + p[1].slot[s] + p[2].slot[s] + p[3].slot[s]);
}

// Four Gauss points of a 9-node quadrilateral spread onto the 3 x 3 layout.
void UpgradeElement(Element *el) {
  // The old points go to the corners, edge points take the mean of two and the centre the mean of
  // four. Slot values 1, 3, 5, 7 become the rows 1 2 3, 3 4 5 and 5 6 7.
  IntPoint *nine = QenNew<IntPoint>(9);
  // Without memory the element keeps its four points, finds no point map and so adds nothing to
  // the nodal averages.
  if (nine == nullptr) return;
  const IntPoint *old = el->ips;
  nine[0] = old[0];
  nine[2] = old[1];
  nine[6] = old[2];
  nine[8] = old[3];
  Blend(&nine[1], &old[0], &old[1]);
  Blend(&nine[3], &old[0], &old[2]);
  Blend(&nine[5], &old[1], &old[3]);
  Blend(&nine[7], &old[2], &old[3]);
  BlendFour(&nine[4], old);
  // old still points at this array, so it can be freed only after the last blend.
  std::free(el->ips);
  el->ips = nine;
  el->num_ips = 9;
  el->ip_records = 9;  // any element record behind the old points is gone
}

}  // namespace

void IntPointUpgrade(Model *model) {
  if (model == nullptr || model->elements == nullptr) return;
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (el != nullptr && el->kind == ELEM_QUAD9 && el->num_ips == 4 && el->ips != nullptr)
      UpgradeElement(el);
  }
}

double RSPrincipalDirection(double angle) {
  // An infinite angle would never leave the stepping loops below, as subtracting 2 pi does not
  // change it.
  if (!std::isfinite(angle)) return angle;
  // fmod keeps the sign and leaves less than one turn, so at most one step follows. The result
  // lies between -pi and pi: 4.0 becomes about -2.283.
  if (std::fabs(angle) > kFoldByStepLimit) angle = std::fmod(angle, kTwoPiF);
  while (angle > kPiF) angle -= kTwoPiF;
  while (angle < -kPiF) angle += kTwoPiF;
  return angle;
}

namespace {

const Node *ElementNode(const Model *model, const Element *el, int k) {
  if (el->conn == nullptr || el->nodes <= k || model->nodes == nullptr) return nullptr;
  int id = el->conn[k];
  if (id < 1 || id > model->num_nodes) return nullptr;
  return model->nodes[id - 1];
}

// A hydroformed tube is unrolled: a first edge across the seam is brought back.
double AcrossSeam(const Model *model, double dy) {
  if (model->control == nullptr) return dy;
  // One full turn is 0.00628318531 times this value. With 50000 that is about 314.16 and the
  // threshold is 75, so an edge with dy = -310 crosses the seam and becomes about 4.16.
  int value = *KMILineValue(model->control, 10);
  if (value < 1000 || std::fabs(dy) <= 0.0015 * value) return dy;
  return dy < 0.0 ? dy + 0.00628318531 * value : dy - 0.00628318531 * value;
}

}  // namespace

// Adds the direction of the edge from the first to the second node to the angle and folds the sum.
// An edge along +y with angle 0.1 gives about 1.671. Elements count from 1; if the element or one
// of the two nodes cannot be found, the angle comes back unchanged and unfolded.
double RSFixAngle(const Model *model, int elem, double angle) {
  if (model == nullptr || model->elements == nullptr || elem < 1 || elem > model->num_elems)
    return angle;
  const Element *el = model->elements[elem - 1];
  if (el == nullptr) return angle;
  const Node *a = ElementNode(model, el, 0);
  const Node *b = ElementNode(model, el, 1);
  if (a == nullptr || b == nullptr) return angle;
  float dxf = b->coord[3][0] - a->coord[3][0];
  float dyf = b->coord[3][1] - a->coord[3][1];
  double dy = AcrossSeam(model, dyf);
  return RSPrincipalDirection(std::atan2(dy, static_cast<double>(dxf)) + angle);
}

void RSPrincipalToCombined(double e1, double e2, double angle, double *x, double *y, double *xy) {
  double a = RSPrincipalDirection(-angle);
  // A quarter turn further, cos(2b) equals -cos(2a), so x lies as far above the mean as y lies
  // below it. Strains 0.3 and 0.1 at angle pi/4 give x = 0.2, y = 0.2 and xy = 0.1.
  double b = RSPrincipalDirection(a + kHalfPiF);
  if (x == nullptr || y == nullptr || xy == nullptr) return;
  double mean = 0.5 * (e1 + e2);
  double half = 0.5 * (e1 - e2);
  *y = mean - half * std::cos(2.0 * a);
  *x = mean - half * std::cos(2.0 * b);
  *xy = -half * std::sin(2.0 * a);
}

// Inverse of RSPrincipalToCombined: 0.2, 0.2 and 0.1 give back 0.3, 0.1 and pi/4. The angle stays
// within -pi/2 to pi/2, which is enough for an axis without a sense. When both strains are equal
// and xy is 0 the angle is 0.
void RSCombinedToPrincipal(double x, double y, double xy, double *major, double *minor, double *angle) {
  if (major == nullptr || minor == nullptr || angle == nullptr) return;
  double h = 0.5 * (x - y);
  double r = std::sqrt(0.25 * (x - y) * (x - y) + xy * xy);
  *major = 0.5 * (x + y) + r;
  *minor = 0.5 * (x + y) - r;
  *angle = 0.5 * std::atan2(xy, h);
}

void MaterialTypeResult(Model *model) {
  if (model == nullptr || model->elements == nullptr) return;
  for (int e = 0; e < model->num_elems; ++e) {
    Element *el = model->elements[e];
    if (el == nullptr || el->ips == nullptr) continue;
    // Welded-blank elements store their negative number here too, not the material of the point.
    for (int p = 0; p < el->num_ips; ++p) el->ips[p].slot[9] = static_cast<float>(el->material);
  }
}
