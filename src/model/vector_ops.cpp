/*
 * Arithmetic on float vectors of three components: products, distance, scaling to unit length and
 * the angle in degrees. CrossProd chains CrossProduct and Normalization.
 */
#include <cmath>

#include "matrix.h"

void CrossProduct(const float *a, const float *b, float *c) {
  // Locals hold the result until a and b have been read, so c may be the same array as either.
  float x = a[1] * b[2] - b[1] * a[2];
  float y = a[2] * b[0] - b[2] * a[0];
  float z = a[0] * b[1] - b[0] * a[1];
  c[0] = x;
  c[1] = y;
  c[2] = z;
}

void CrossProd(const float *a, const float *b, float *c) {
  CrossProduct(a, b, c);
  Normalization(c);
}

float DotProduct(const float *a, const float *b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }

float DotProd(const float *a, const float *b) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) sum += a[i] * b[i];
  return sum;
}

// Square root in double, rounded to float.
static float Length(const float *v) {
  float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

float DistanceBetween(const float *p, const float *q) {
  const float d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  return Length(d);
}

// A vector of length 1e-10 or less stays as it is, so CrossProd of parallel inputs can return
// zeros instead of dividing by zero.
void Normalization(float *v) {
  float len = Length(v);
  if (len > 1e-10) {  // the float length against the double limit
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
  }
}

// The lengths and the cosine stay in double; only the angle is rounded.
float AngleBetweenVectors(const float *a, const float *b) {
  double la = std::sqrt(static_cast<double>(DotProduct(a, a)));
  double lb = std::sqrt(static_cast<double>(DotProduct(b, b)));
  if (la < 0.0001 || lb < 0.0001) return 0.0f;
  double c = DotProduct(a, b) / (la * lb);
  // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN.
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  return static_cast<float>(std::acos(c) * 180.0 / 3.1415927);
}
