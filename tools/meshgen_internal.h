// What the pan's and the binder's files of qen_meshgen share.
#ifndef QEN_MESHGEN_INTERNAL_H
#define QEN_MESHGEN_INTERNAL_H

#include <cstdint>

#include "meshgen_lib.h"

namespace meshgen {

const double kPi = 3.14159265358979323846;
const double kMaxCoord = 9000.0;     // keeps every coordinate within 8 columns
const int64_t kMaxCount = 9999999;   // labels must fit an 8-column field

double Radians(double deg);
// How far the rim lies outside the face outline in top view.
double RimOffset(const Options &o);
// Binder half sizes from its middle in x (the -x edge) and in y, and its
// +x edge, which may reach less far or further.
void BinderSize(const Options &o, double *hx, double *hy);
double BinderPlusX(const Options &o);
double CylinderRise(double r, double t);
bool Notched(const Options &o);
// How far beyond the binder's edge, in top view, its edge that turns down
// reaches: 0 without one or straight down.
double EdgeRun(const Options &o);
// The binder's own options: null when sound, else the complaint.
const char *CheckBinderShape(const Options &o);
const char *CheckBinderDensity(const Options &o);

}  // namespace meshgen

#endif
