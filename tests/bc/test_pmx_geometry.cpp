/*
 * Pins down the geometry helpers with small cases whose answers can be worked out by hand: vector
 * and angle functions, changes of frame, a 3 by 3 solver, ray and segment crossings, and the
 * rounding of a corner. Curves are linked lists on the heap, built by Polyline and released by
 * FreeCurve. Points that the helpers return are also heap blocks, which the tests release with
 * std::free. Inverse operations are checked by going there and back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "geometry3d.h"
#include "pmx_geometry.h"
#include "qalloc.h"

namespace {

const float kPi = 3.1415927f;

GeometryPoint Pt(float x, float y, float z) {
  GeometryPoint p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// The caller owns the curve and its points and must hand it to FreeCurve.
Curve *Polyline(const std::vector<std::array<float, 3>> &pts) {
  Curve *c = QenNew<Curve>();
  for (const auto &q : pts) {
    GeometryPoint *p = QenNew<GeometryPoint>();
    *p = Pt(q[0], q[1], q[2]);
    // Linking comes after the assignment, which overwrites the whole point, its next link
    // included.
    DefineDoubleListCurvePoints(c, p, &c->num_points);
  }
  return c;
}

void FreeCurve(Curve *c) {
  // The points go first, since they are reached through the curve.
  DestroyCurvePoints(c);
  std::free(c);
}

}  // namespace

TEST(PmxGeometry, VecNormalize) {
  // Too short to normalise: the call returns 1 and leaves the vector as it was.
  float tiny[3] = {1e-7f, 0, 0};
  EXPECT_EQ(VecNormalize(tiny), 1);
  EXPECT_EQ(tiny[0], 1e-7f);
  float v[3] = {3, 4, 0};
  EXPECT_EQ(VecNormalize(v), 0);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[1], 0.8f);
  EXPECT_FLOAT_EQ(VecLength(v), 1.0f);
}

TEST(PmxGeometry, PlanarAngles) {
  // Angles run counterclockwise from u to v, so (1,0) to (0,-1) is 270 degrees, not -90. Lengths
  // do not matter, and a zero vector gives 0.
  struct Case {
    float u[2], v[2];
    float rad;
  } cases[] = {
      {{1, 0}, {0, -1}, 3 * kPi / 2}, {{1, 0}, {1, 0}, 0},    {{1, 0}, {0, 1}, kPi / 2},
      {{0, 2}, {-3, 0}, kPi / 2},     {{0, 0}, {1, 0}, 0},    {{1, 0}, {-1, 0}, kPi},
  };
  for (const Case &c : cases) {
    const float u[3] = {c.u[0], c.u[1], 0}, v[3] = {c.v[0], c.v[1], 0};
    EXPECT_NEAR(Get2DAngleUVInRad(u, v), c.rad, 1e-5) << c.u[0] << "," << c.u[1] << " " << c.v[0] << "," << c.v[1];
    EXPECT_NEAR(Get2DAngleUVInDeg(u, v), c.rad * 180 / kPi, 1e-3);
  }
  // The origin gives -pi/2 here, where atan2 would give 0.
  EXPECT_FLOAT_EQ(Get2DAngleAlpha(0, 0), -kPi / 2);
  EXPECT_FLOAT_EQ(Get2DAngleAlpha(0, 2), kPi / 2);
  EXPECT_FLOAT_EQ(Get2DAngleAlpha(-1, 0), std::atan2(0.0f, -1.0f));
  // The middle argument is the vertex: the arms are (1,0,0) and (0,0,5), hence 90 degrees.
  const float a[3] = {1, 0, 0}, b[3] = {0, 0, 0}, c[3] = {0, 0, 5};
  EXPECT_NEAR(AngleBetween3PointsDEG(a, b, c), 90.0f, 1e-4);
  EXPECT_NEAR(AngleBetween3PointsRAD(a, b, c), kPi / 2, 1e-6);
}

TEST(PmxGeometry, FramesRoundTrip) {
  float c, s;
  GetRotationMatCoef(0, -3, &c, &s);
  EXPECT_NEAR(c, 0, 1e-6);
  EXPECT_NEAR(s, -1, 1e-6);
  float X, Y, x, y;
  // Relative to the origin (1,1) the point is (1,4). With c = 0 and s = -1, X = 1*0 + 4*(-1) = -4
  // and Y = 1*1 + 4*0 = 1.
  GetNewCoordinates(2, 5, c, s, &X, &Y, 1, 1);
  EXPECT_NEAR(X, -4, 1e-5);  // the frame's x-axis points down
  EXPECT_NEAR(Y, 1, 1e-5);
  ReturnCoordinates(X, Y, c, s, &x, &y, 1, 1);
  EXPECT_NEAR(x, 2, 1e-5);
  EXPECT_NEAR(y, 5, 1e-5);
  const float e1[3] = {0, 1, 0}, e2[3] = {-1, 0, 0}, e3[3] = {0, 0, 1}, o[3] = {1, 2, 3}, local[3] = {1, 2, 3};
  float out[3];
  // The result is o + 1*e1 + 2*e2 + 3*e3: x = 1 - 2, y = 2 + 1, z = 3 + 3.
  GetReturnPointCoord(local, out, e1, e2, e3, o);
  EXPECT_FLOAT_EQ(out[0], -1);
  EXPECT_FLOAT_EQ(out[1], 3);
  EXPECT_FLOAT_EQ(out[2], 6);
}

TEST(PmxGeometry, CapmxRotation) {
  struct Case {
    GeometryPoint a, b;
    float dx, dy;
  } cases[] = {
      {Pt(3, 4, 7), Pt(1, 1, 2), 1, 1},
      {Pt(2, 2, 9), Pt(2, 2, 1), 1, 0},  // A straight above B
  };
  const GeometryPoint origin = Pt(1, 1, 0);
  for (const Case &k : cases) {
    float R[9], Ri[9];
    GetCapmxRotationMatrix(&k.a, &k.b, &origin, k.dx, k.dy, R, Ri);
    // Matrices are stored by rows, and R times Ri must give the identity.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float sum = 0;
        for (int m = 0; m < 3; ++m) sum += R[3 * i + m] * Ri[3 * m + j];
        EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-6);
      }
    // The local y-axis is the plane's horizontal normal.
    float c, s;
    GetRotationMatCoef(k.dx, k.dy, &c, &s);
    const float normal[3] = {-s, c, 0};
    float ny[3];
    MatrixTimesVector(R, normal, ny);
    EXPECT_NEAR(ny[1], 1.0f, 1e-6);
    GeometryPoint *img = ImageOfPoint(R, &k.a, &origin);
    GeometryPoint *back = InvImageOfPoint(Ri, img, &origin);
    EXPECT_NEAR(back->x, k.a.x, 1e-5);
    EXPECT_NEAR(back->z, k.a.z, 1e-5);
    std::free(img);
    std::free(back);
  }
  float R[9], Ri[9];
  // A and B share x and y, so they give no horizontal direction and the plane comes from the (1,
  // 0) passed in. World up must then become the local x-axis.
  GeometryPoint a = Pt(2, 2, 9), b = Pt(2, 2, 1);
  GetCapmxRotationMatrix(&a, &b, &origin, 1, 0, R, Ri);
  const float up[3] = {0, 0, 1};
  float x[3];
  MatrixTimesVector(R, up, x);
  EXPECT_NEAR(x[0], 1.0f, 1e-6);
  EXPECT_NEAR(x[1], 0.0f, 1e-6);
  EXPECT_NEAR(x[2], 0.0f, 1e-6);
}

TEST(PmxGeometry, Solve3by3) {
  // The solution (1, 2, 3) checks by hand: 2*1 + 3 = 5, 3*2 = 6, 1 + 3 = 4.
  const float r1[3] = {2, 0, 1}, r2[3] = {0, 3, 0}, r3[3] = {1, 0, 1}, rhs[3] = {5, 6, 4};
  float out[3];
  ASSERT_EQ(Solve3by3Equations(r1, r2, r3, rhs, out), 0);
  EXPECT_FLOAT_EQ(out[0], 1);
  EXPECT_FLOAT_EQ(out[1], 2);
  EXPECT_FLOAT_EQ(out[2], 3);
  // A repeated row makes the system singular: the call returns 1 and fills the output with
  // FLT_MAX.
  EXPECT_EQ(Solve3by3Equations(r1, r1, r3, rhs, out), 1);
  for (float v : out) EXPECT_EQ(v, FLT_MAX);
  // p1 is the corner. The perpendicular to p1-p2 at p2 is x = 1 and the one to p1-p3 at p3 is y =
  // 1, so they meet at (1, 1, 0).
  const float p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {0, 1, 0};
  float centre[3];
  ASSERT_EQ(GetCenterOfFillet(p1, p2, p3, centre), 0);
  EXPECT_FLOAT_EQ(centre[0], 1);
  EXPECT_FLOAT_EQ(centre[1], 1);
  EXPECT_FLOAT_EQ(centre[2], 0);
  GeometryPoint g1 = Pt(0, 0, 0), g2 = Pt(2, 0, 0), g3 = Pt(4, 0, 0);  // no plane
  int status = 0;
  GeometryPoint *c = GetLocationOfCenter(&g1, &g2, &g3, &status);
  EXPECT_EQ(status, 1);
  std::free(c);
}

TEST(PmxGeometry, RayAgainstPolyline) {
  // The ray towards +x meets the side from (1,0,0) to (1,1,2) at its middle, so z is interpolated
  // to 1.
  Curve *square = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 2}, {0, 1, 2}});
  GeometryPoint *p = FindProjectedPointOnLine(square, 0.5f, 0.5f, 1, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->x, 1.0f);
  EXPECT_FLOAT_EQ(p->y, 0.5f);
  EXPECT_FLOAT_EQ(p->z, 1.0f);  // halfway up the right side
  EXPECT_FLOAT_EQ(p->parameter, 0.5f);
  std::free(p);
  // On the polyline: the crossing at a = 0 counts.
  p = FindProjectedPointOnLine(square, 1.0f, 0.5f, 1, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->x, 1.0f);
  std::free(p);
  FreeCurve(square);
  // Every side lies left of x = 0.5, so only the backward extension of the ray would meet one.
  Curve *behind = Polyline({{-3, -1, 0}, {-2, -1, 0}, {-2, 1, 0}, {-3, 1, 0}});
  EXPECT_EQ(FindProjectedPointOnLine(behind, 0.5f, 0.0f, 1, 0, 0), nullptr);
  FreeCurve(behind);
  EXPECT_EQ(FindProjectedPointOnLine(nullptr, 0, 0, 1, 0, 0), nullptr);
  // Ends over one another give the first end's height, not a 0/0.
  GeometryPoint q1 = Pt(1, 1, 0), q2 = Pt(1, 1, 5);
  float a = -1;
  p = GetProjectedPointOnLine(0, 1, 1, 0, 1, 0, 1, 0, &q1, &q2, &a);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(p->z, 0.0f);
  std::free(p);
}

TEST(PmxGeometry, SegmentCrossing) {
  // The same two segments cross at (1, 0) in this case and the next; reversing the second one
  // flips the sign of d and so the answer.
  EXPECT_EQ(LineIntersection2D(0, 0, 2, 0, 1, -1, 1, 1), 0);  // d < 0 counts as none
  EXPECT_EQ(LineIntersection2D(0, 0, 2, 0, 1, 1, 1, -1), 1);
  EXPECT_EQ(LineIntersection2D(0, 0, 2, 0, 3, 1, 3, -1), 0);
  EXPECT_EQ(LineIntersection2D(0, 0, 2, 0, 0, 1, 2, 1), 0);  // parallel
}

TEST(PmxGeometry, ContactPointsOfAFillet) {
  Curve *c = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
  float arc = 0;
  // At a right-angled corner a radius of 1 touches each leg 1 away from (2,0), at (1,0) and (2,1),
  // and the arc is a quarter circle of length pi/2. The list grows from 3 to 5 points, with the
  // contacts at indexes 1 and 3.
  GetContactPointsOfRadius(c, 1.0f, &arc);
  EXPECT_NEAR(arc, kPi / 2, 1e-5);
  ASSERT_EQ(c->num_points, 5);
  std::vector<std::array<float, 2>> xy;
  for (GeometryPoint *p = c->first; p; p = p->next) xy.push_back({p->x, p->y});
  EXPECT_NEAR(xy[1][0], 1.0f, 1e-6);
  EXPECT_NEAR(xy[3][1], 1.0f, 1e-6);
  EXPECT_EQ(c->last->y, 2.0f);
  FreeCurve(c);
}
