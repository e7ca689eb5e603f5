#ifndef QEN_E2E_SHAPES_H
#define QEN_E2E_SHAPES_H
// Generated parts and binders shared by the end-to-end solves.

#include "kmi_test_writer.h"

double Round6(double v);
// A flat nx by ny grid of unit cells at height z, solved in `steps` steps.
TestKmi Plate(int nx, int ny, double z, int steps);

const double kBinderRadius = 10;
// Height of the binder cylinder (about the y axis, lowest at x = 0).
double OnCylinder(double x);
// The cylindrical binder over |x|, |y| <= half, n by n cells.
TestKmi CylinderBinder(double half, int n, int steps);
// A ridge of height h along y standing on the binder over |x|, |y| <= 2, to
// be solved on the binder: its blank reaches past the part in x.
TestKmi PartOnBinder(double h, int steps);

#endif
