/*
 * Builds flat and cylindrical test meshes by moving the nodes of a KmiGrid, rounding the curved
 * ones to six decimals.
 */
#include "e2e_shapes.h"

#include <cmath>

double Round6(double v) { return std::round(v * 1e6) / 1e6; }

TestKmi Plate(int nx, int ny, double z, int steps) {
  TestKmi k = KmiGrid(nx, ny);
  for (KmiNode &n : k.nodes) n.z = z;
  k.control[25] = steps - 3;
  return k;
}

double OnCylinder(double x) { return kBinderRadius - std::sqrt(kBinderRadius * kBinderRadius - x * x); }

TestKmi CylinderBinder(double half, int n, int steps) {
  TestKmi k = Plate(n, n, 0, steps);
  for (KmiNode &p : k.nodes) {
    // Nodes lie at equal angles; grid x of 0 and n give x = -half and half.
    const double phi = (p.x / n * 2 - 1) * std::asin(half / kBinderRadius);
    p.x = Round6(kBinderRadius * std::sin(phi));
    p.y = Round6(p.y / n * 2 * half - half);
    p.z = Round6(OnCylinder(p.x));
  }
  return k;
}

TestKmi PartOnBinder(double h, int steps) {
  TestKmi k = Plate(8, 8, 0, steps);
  for (KmiNode &p : k.nodes) {
    const double x = p.x / 2 - 2, y = p.y / 2 - 2;
    p.x = Round6(x), p.y = Round6(y);
    // The added height is h at x = 0 and falls to 0 at x = -2 and 2.
    p.z = Round6(OnCylinder(x) + h * std::cos(M_PI / 4 * x));
  }
  k.control[4] = 1;
  return k;
}
