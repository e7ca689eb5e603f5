#ifndef QEN_PMX_GEOMETRY_H
#define QEN_PMX_GEOMETRY_H
// Vector, frame and projection operations of the die face and the section
// profiles. Floats throughout; 3x3 matrices are nine floats, row-major; a
// plane rotation is given by the cosine c and sine s of its angle.

struct GeometryPoint;
struct Curve;

// ---- Vectors and angles ---------------------------------------------------

float VecLength(const float *v);
// 0 when normalised; 1 when the length is at most 1e-6 (vector unchanged).
int VecNormalize(float *v);
// out = origin + e1 x + e2 y + e3 z of the local coordinates.
void GetReturnPointCoord(const float *local, float *out, const float *e1, const float *e2, const float *e3,
                         const float *origin);
// Counter-clockwise angle from u to v (x and y used) in [0, 2 pi); 0 when
// either is shorter than 1e-6.
float Get2DAngleUVInRad(const float *u, const float *v);
float Get2DAngleUVInDeg(const float *u, const float *v);
// atan2(y, x), with x = 0 giving pi/2 for y > 0 and -pi/2 otherwise.
float Get2DAngleAlpha(float x, float y);
// The angle at b between a - b and c - b.
float AngleBetween3PointsDEG(const float *a, const float *b, const float *c);
float AngleBetween3PointsRAD(const float *a, const float *b, const float *c);

// ---- Plane rotations and frames -------------------------------------------

// The unit direction (c, s) of (x, y).
void GetRotationMatCoef(float x, float y, float *c, float *s);
// Into the frame with origin (ox, oy) and x-axis (c, s), and back.
void GetNewCoordinates(float x, float y, float c, float s, float *X, float *Y, float ox, float oy);
void ReturnCoordinates(float X, float Y, float c, float s, float *x, float *y, float ox, float oy);
// The same on the x and y of points; z is copied.
void FindRotatedPoints(const GeometryPoint *point, GeometryPoint *out, float c, float s,
                       const GeometryPoint *origin);
void RotatesPointsBack(const GeometryPoint *point, GeometryPoint *out, float c, float s,
                       const GeometryPoint *origin);
// With (a, b) a horizontal direction and (c, d) the cosine and sine of a
// tilt, M turns c (a, b, 0) + d (0, 0, 1) into (1, 0, 0); the inverse is its
// transpose.
void GetRotationMatrix(float *M, float a, float b, float c, float d);
void GetInverseRotationMatrix(float *M, float a, float b, float c, float d);
void MatrixTimesVector(const float *M, const float *v, float *out);
// New points (null when memory runs out) at M (p - origin) and M p + origin.
GeometryPoint *ImageOfPoint(const float *M, const GeometryPoint *point, const GeometryPoint *origin);
GeometryPoint *InvImageOfPoint(const float *M, const GeometryPoint *point, const GeometryPoint *origin);
// R maps the direction from B to A, in the vertical plane through the
// horizontal direction (dx, dy), onto the local x-axis.
void GetCapmxRotationMatrix(const GeometryPoint *A, const GeometryPoint *B, const GeometryPoint *origin, float dx,
                            float dy, float *R, float *R_inverse);

// ---- Linear algebra ---------------------------------------------------------

// Determinant of the rows (a, b, c), (d, e, f), (g, h, i).
float Det3by3(float a, float b, float c, float d, float e, float f, float g, float h, float i);
// Cramer's rule. A zero determinant gives three largest floats and 1.
int Solve3by3Equations(const float *r1, const float *r2, const float *r3, const float *rhs, float *out);

// ---- Ray and polyline -------------------------------------------------------

// New point at the nearest crossing ahead of (px, py) of the ray along
// (dx, dy) with the closed polyline of the curve's points; null when none.
GeometryPoint *FindProjectedPointOnLine(const Curve *curve, float px, float py, float dx, float dy, int unused);
// New point where segment q1-q2 (its ends (a1, b1), (a2, b2) in the ray
// frame) crosses the ray's axis; *a gets its distance along the ray.
GeometryPoint *GetProjectedPointOnLine(float px, float py, float c, float s, float a1, float b1, float a2,
                                       float b2, const GeometryPoint *q1, const GeometryPoint *q2, float *a);

// ---- Fillets and segments ---------------------------------------------------

// Centre of the circle in the plane of the three points that touches line
// p1-p2 at p2 and line p1-p3 at p3; the solver's status.
int GetCenterOfFillet(const float *p1, const float *p2, const float *p3, float *out);
// New point at that centre (null when memory runs out); status to *status.
GeometryPoint *GetLocationOfCenter(const GeometryPoint *p1, const GeometryPoint *p2, const GeometryPoint *p3,
                                   int *status);
// Inserts around each inner corner of the polyline the two contact points of
// a fillet of the radius, and sums the fillets' arc lengths into *arc_length.
void GetContactPointsOfRadius(Curve *curve, float radius, float *arc_length);
// 1 when the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) cross inside
// both, else 0.
int LineIntersection2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);

#endif
