// Plane rotations, 3D frames and the mapping of points into them.
#include <cmath>

#include "geometry3d.h"
#include "outline_internal.h"
#include "pmx_geometry.h"
#include "qalloc.h"

// Turns points into rotated axes and back, first in the plane and then in space. The direction of
// a line gives a cosine and a sine, and two such pairs make a 3D matrix of nine floats stored row
// by row. The inverse is simply the transpose, which is right only while each pair has unit
// length. ImageOfPoint subtracts the origin before the product and InvImageOfPoint adds it
// afterwards, so they undo each other when given a matrix and its inverse.
void GetRotationMatCoef(float x, float y, float *c, float *s) {
  float alpha = Get2DAngleAlpha(x, y);
  *c = std::cos(alpha);
  *s = std::sin(alpha);
}

// Shifts to the origin, then turns. With c = 0, s = 1 and origin (1,1), the point (1,3) becomes
// (2,0): it lies 2 along the direction and 0 beside it.
void GetNewCoordinates(float x, float y, float c, float s, float *X, float *Y, float ox, float oy) {
  *X = (x - ox) * c + (y - oy) * s;
  *Y = -(x - ox) * s + (y - oy) * c;
}

// Turns first and adds the origin last, the reverse order: (2,0) with the same values gives (1,3)
// again.
void ReturnCoordinates(float X, float Y, float c, float s, float *x, float *y, float ox, float oy) {
  *x = c * X - s * Y + ox;
  *y = s * X + c * Y + oy;
}

void FindRotatedPoints(const GeometryPoint *point, GeometryPoint *out, float c, float s,
                       const GeometryPoint *origin) {
  GetNewCoordinates(point->x, point->y, c, s, &out->x, &out->y, origin->x, origin->y);
  out->z = point->z;
}

void RotatesPointsBack(const GeometryPoint *point, GeometryPoint *out, float c, float s,
                       const GeometryPoint *origin) {
  float x = point->x, y = point->y;  // point and out may be one record
  ReturnCoordinates(x, y, c, s, &out->x, &out->y, origin->x, origin->y);
  out->z = point->z;
}

// The pair a, b turns about z and the pair c, d then tilts towards z. The first row is the
// resulting axis: a = 0, b = 1, c = 1, d = 0 gives (0,1,0).
void GetRotationMatrix(float *M, float a, float b, float c, float d) {
  const float m[9] = {c * a, c * b, d, -b, a, 0.0f, -d * a, -d * b, c};
  for (int i = 0; i < 9; ++i) M[i] = m[i];
}

void GetInverseRotationMatrix(float *M, float a, float b, float c, float d) {
  float R[9];
  GetRotationMatrix(R, a, b, c, d);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[3 * i + j] = R[3 * j + i];
}

void MatrixTimesVector(const float *M, const float *v, float *out) {
  // Collected apart so that out may be the same array as v.
  float r[3];
  for (int i = 0; i < 3; ++i) r[i] = M[3 * i] * v[0] + M[3 * i + 1] * v[1] + M[3 * i + 2] * v[2];
  for (int i = 0; i < 3; ++i) out[i] = r[i];
}

GeometryPoint *NewGeometryPointAt(float x, float y, float z) {
  GeometryPoint *p = QenMake<GeometryPoint>();
  p->x = x;
  p->y = y;
  p->z = z;
  return p;
}

GeometryPoint *ImageOfPoint(const float *M, const GeometryPoint *point, const GeometryPoint *origin) {
  const float d[3] = {point->x - origin->x, point->y - origin->y, point->z - origin->z};
  float r[3];
  MatrixTimesVector(M, d, r);
  return NewGeometryPointAt(r[0], r[1], r[2]);
}

GeometryPoint *InvImageOfPoint(const float *M, const GeometryPoint *point, const GeometryPoint *origin) {
  const float v[3] = {point->x, point->y, point->z};
  float r[3];
  MatrixTimesVector(M, v, r);
  r[0] += origin->x;
  r[1] += origin->y;
  r[2] += origin->z;
  return NewGeometryPointAt(r[0], r[1], r[2]);
}

void GetCapmxRotationMatrix(const GeometryPoint *A, const GeometryPoint *B, const GeometryPoint *origin, float dx,
                            float dy, float *R, float *R_inverse) {
  float c, s, c2, s2;
  GetRotationMatCoef(dx, dy, &c, &s);
  GeometryPoint a{}, b{};
  FindRotatedPoints(A, &a, c, s, origin);
  FindRotatedPoints(B, &b, c, s, origin);
  // The tilt is measured after the first turn, from B to A, using only the new x and the height;
  // any offset sideways is ignored.
  GetRotationMatCoef(a.x - b.x, a.z - b.z, &c2, &s2);
  GetRotationMatrix(R, c, s, c2, s2);
  GetInverseRotationMatrix(R_inverse, c, s, c2, s2);
}
