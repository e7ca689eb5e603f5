// Vector lengths, 2D angles, 3x3 systems and segment crossings.
#include <cfloat>
#include <cmath>

#include "matrix.h"
#include "pmx_geometry.h"

// Provides the vector, angle, determinant and segment arithmetic for the geometry code, with no
// state kept between calls. Degenerate input is answered in different ways: by a return code, by
// an angle of 0, or by coordinates of FLT_MAX. The angle at a corner is found in degrees and
// converted to radians, while the plan angle goes the other way.
static const float kPi = 3.1415927f;
static const float kTwoPi = 6.2831855f;

float VecLength(const float *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A vector no longer than 1e-6 is left unchanged and gives 1.
int VecNormalize(float *v) {
  float len = VecLength(v);
  if (len <= 1e-6f) return 1;
  for (int k = 0; k < 3; ++k) v[k] /= len;
  return 0;
}

// Each pass reads all of local, so out must be a different array.
void GetReturnPointCoord(const float *local, float *out, const float *e1, const float *e2, const float *e3,
                         const float *origin) {
  for (int k = 0; k < 3; ++k) out[k] = origin[k] + (e1[k] * local[0] + e2[k] * local[1] + e3[k] * local[2]);
}

float Get2DAngleUVInRad(const float *u, const float *v) {
  float lu = std::sqrt(u[0] * u[0] + u[1] * u[1]);
  float lv = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (lu < 1e-6f || lv < 1e-6f) return 0.0f;
  float c = (u[0] * v[0] + u[1] * v[1]) / (lu * lv);
  // Rounding can push the cosine just past 1 or -1, where acos gives no number.
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  float angle = std::acos(c);
  // Makes the angle run counterclockwise from u to v over the full circle: u = (1,0) and v =
  // (0,-1) give 3/2 pi, not 1/2 pi.
  if (u[0] * v[1] - v[0] * u[1] < 0.0f) angle = kTwoPi - angle;
  return angle;
}

float Get2DAngleUVInDeg(const float *u, const float *v) { return Get2DAngleUVInRad(u, v) * 180.0f / kPi; }

// Zero x is handled apart, so (0,0) gives -pi/2 where atan2 would give 0.
float Get2DAngleAlpha(float x, float y) {
  if (x == 0.0f) return y > 0.0f ? kPi / 2.0f : -kPi / 2.0f;
  return std::atan2(y, x);
}

// The angle is taken at b, the middle argument.
float AngleBetween3PointsDEG(const float *a, const float *b, const float *c) {
  const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const float v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  return AngleBetweenVectors(u, v);
}

float AngleBetween3PointsRAD(const float *a, const float *b, const float *c) {
  return AngleBetween3PointsDEG(a, b, c) * kPi / 180.0f;
}

// Arguments go row by row; the expansion runs down the first column.
float Det3by3(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
  return a * (e * i - h * f) - d * (b * i - h * c) + g * (b * f - e * c);
}

// Cramer's rule: rhs replaces one column at a time. A diagonal of 2, 4, 5 with rhs 2, 8, 5 has
// determinant 40 and gives 1, 2, 1. Only a determinant of exactly 0 is refused.
int Solve3by3Equations(const float *r1, const float *r2, const float *r3, const float *rhs, float *out) {
  float det = Det3by3(r1[0], r1[1], r1[2], r2[0], r2[1], r2[2], r3[0], r3[1], r3[2]);
  if (det == 0.0f) {
    out[0] = out[1] = out[2] = FLT_MAX;
    return 1;
  }
  out[0] = Det3by3(rhs[0], r1[1], r1[2], rhs[1], r2[1], r2[2], rhs[2], r3[1], r3[2]) / det;
  out[1] = Det3by3(r1[0], rhs[0], r1[2], r2[0], rhs[1], r2[2], r3[0], rhs[2], r3[2]) / det;
  out[2] = Det3by3(r1[0], r1[1], rhs[0], r2[0], r2[1], rhs[1], r3[0], r3[1], rhs[2]) / det;
  return 0;
}

// The order of the ends matters: (0,0)-(2,0) against (1,1)-(1,-1) has d = 4 and gives 1, but with
// the second segment reversed d is -4 and the result 0.
int LineIntersection2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  float d = (x4 - x3) * (y2 - y1) - (x2 - x1) * (y4 - y3);
  // A signed test, as the vertex corrections expect: a negative d counts as
  // no crossing.
  if (d < 1e-6f) return 0;
  float ta = ((x4 - x3) * (y3 - y1) - (x3 - x1) * (y4 - y3)) / d;
  float tb = ((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)) / d;
  // The bounds are strict, so segments that merely touch at an end do not cross.
  return ta > 0.0f && ta < 1.0f && tb > 0.0f && tb < 1.0f ? 1 : 0;
}
