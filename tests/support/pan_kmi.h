#ifndef QEN_PAN_KMI_H
#define QEN_PAN_KMI_H
// The example pan as a solver input: the part mesh with every element count
// scaled by about factor^2, written as a KMI of `steps` steps.

#include "kmi_test_writer.h"
#include "meshgen_lib.h"

meshgen::Mesh ScaledPan(double factor);
TestKmi PanKmi(const meshgen::Mesh &m, int steps);

#endif
