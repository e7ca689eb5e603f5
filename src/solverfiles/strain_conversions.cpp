// Strain and stress conversions of material curves (fractions, not percent),
// and the forming-limit unit modes of the material editor.

#include <cmath>

#include "material.h"

namespace {

const double kTiny = 1.0e-10;

double ZeroIfTiny(double v) { return std::fabs(v) <= kTiny ? 0.0 : v; }

}  // namespace

// 1 + e at or below zero has no logarithm.
int ConvertEngToTrueStrain(float e, float *out) {
  if (out == nullptr) return 1;
  // 0.1 gives about 0.0953. On failure the output is left untouched, which StoredToUser relies on.
  double base = 1.0 + e;
  if (base <= kTiny) return 1;
  *out = static_cast<float>(std::log(base));
  return 0;
}

int ConvertEngToTrueStress(float s, float e, float *out, int mode) {
  if (out == nullptr) return 1;
  if (std::fabs(1.0 + e) <= kTiny) return 1;
  double strain = ZeroIfTiny(e);
  double exponent = 0.0;
  // In mode 1 e is an engineering strain and the factor is 1 + e: 200 at 0.1 gives 220. In mode 0
  // e is already a true strain and the factor is exp(e), about 221. With another mode the exponent
  // stays 0 and the stress passes unchanged.
  if (mode == 1) {
    if (1.0 + strain <= 0.0) return 1;
    exponent = std::log(1.0 + strain);
  } else if (mode == 0) {
    exponent = strain;
  }
  *out = static_cast<float>(s * std::exp(exponent));
  return 0;
}

// The output comes first here, unlike in ConvertEngToTrueStrain.
int ConvertTrueStrainToEng(float *out, float t) {
  if (out == nullptr) return 1;
  *out = static_cast<float>(std::exp(ZeroIfTiny(t)) - 1.0);
  return 0;
}

// Strain comes before stress in the arguments: t = 0.0953 with s = 220 gives about 200.
int ConvertTrueToEngStress(float *out, float t, float s) {
  if (out == nullptr) return 1;
  *out = static_cast<float>(s * std::exp(-ZeroIfTiny(t)));
  return 0;
}

namespace {

// Number of points a curve really holds.
int PointCount(const XYCurve *c) {
  // last is the index of the final point, so 4 means five points and a negative value an empty
  // curve. The upper cut keeps loops inside the array.
  if (c->last < 0) return 0;
  return c->last >= XY_CURVE_POINTS ? XY_CURVE_POINTS : c->last + 1;
}

// Stored values are engineering percent. Mode 0 holds fractions, mode 1 is stored as it stands,
// and modes 2 and 3 hold true strain; for mode 3 the caller has already divided by 100. In mode 2,
// 0.0953 is stored as about 10.
float UserToStored(float v, int mode) {
  float out = v;
  switch (mode) {
    case 0:
      return v * 100.0f;
    case 2:
    case 3:
      ConvertTrueStrainToEng(&out, v);
      return out * 100.0f;
    default:
      return v;
  }
}

float StoredToUser(float v, int mode) {
  float frac = v / 100.0f;
  // Preset so that a value with no logarithm, at -100 percent or below, comes back as the plain
  // fraction, times 100 in mode 3.
  float out = frac;
  switch (mode) {
    case 0:
      return frac;
    case 2:
      ConvertEngToTrueStrain(frac, &out);
      return out;
    case 3:
      ConvertEngToTrueStrain(frac, &out);
      return out * 100.0f;
    default:
      return v;
  }
}

bool KnownMode(int mode) { return mode >= 0 && mode <= 3; }

}  // namespace

// Mode 3 scales the source curve itself from percent to a fraction first.
int ConvertFLCStrainUserToDB(XYCurve *source, XYCurve *dest, MatPrpBlk *block) {
  if (source == nullptr || dest == nullptr || block == nullptr || block->data == nullptr) return 1;
  int mode = block->data->unit_mode;
  if (!KnownMode(mode)) return 1;
  int n = PointCount(source);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 2; ++k) {
      // Changes the caller's curve, so the same source must not be passed again in mode 3 without
      // being refilled.
      if (mode == 3) source->pts[i][k] /= 100.0f;
      dest->pts[i][k] = UserToStored(source->pts[i][k], mode);
    }
  }
  // An empty source gives -1, and an overlong one is cut to what was copied.
  dest->last = n - 1;
  return 0;
}

int ConvertFLCStrainDBToUser(XYCurve *source, XYCurve *dest, MatPrpBlk *block) {
  if (source == nullptr || dest == nullptr || block == nullptr || block->data == nullptr) return 1;
  int mode = block->data->unit_mode;
  if (!KnownMode(mode)) return 1;
  int n = PointCount(source);
  // A stored 10 reads as 0.1 in mode 0, 10 in mode 1, about 0.0953 in mode 2 and 9.53 in mode 3.
  // The source is not scaled in this direction.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 2; ++k) dest->pts[i][k] = StoredToUser(source->pts[i][k], mode);
  dest->last = n - 1;
  return 0;
}
