// B-spline surface evaluation, parameter-space boundaries and plane segment
// intersection.

#include <cmath>
#include <cstdlib>

#include "geometry3d.h"
#include "qalloc.h"

// Knot span index: -1 at a clamped start, -2 at a clamped end.
static int FindSpan(float t, int p, int n, const float *k) {
  // BSplineBasis has clamped t onto the end knots, so exact equality is enough. When the first p +
  // 1 knots coincide, only the first basis function is nonzero.
  if (t == k[p]) {
    for (int i = 0; i <= p; ++i)
      if (k[i] != t) return p;
    return -1;
  }
  if (t == k[n]) {
    for (int i = n; i <= n + p; ++i)
      if (k[i] != t) return n - 1;
    return -2;
  }
  // t now lies strictly between the end knots, so the first larger knot closes its span: p = 2 and
  // knots 0 0 0 0.5 1 1 1 put t = 0.25 in span 2.
  for (int i = p; i <= n; ++i)
    if (t < k[i]) return i - 1;
  return n - 1;  // not reached for a finite t
}

// Repeated knots make a zero-length interval; its term counts as 0 instead of dividing by zero.
static float Ratio(float num, float den) { return den == 0.0f ? 0.0f : num / den; }

// Fills the p + 1 basis values that can be nonzero at t, the first belonging to control point
// *first. The basis array needs p + 2 entries: the extra one stays 0 and is read as the right
// neighbour of the last value.
void BSplineBasis(float t, int p, int n, const float *knots, int *first, float *basis) {
  for (int i = 0; i <= p + 1; ++i) basis[i] = 0.0f;
  *first = 0;
  if (p < 0 || n < p + 1 || knots == nullptr) return;
  if (t < knots[p]) t = knots[p];
  if (t > knots[n]) t = knots[n];
  int k = FindSpan(t, p, n, knots);
  if (k == -1) {
    basis[0] = 1.0f;
    return;
  }
  if (k == -2) {
    *first = n - p - 1;
    basis[p] = 1.0f;
    return;
  }
  int s = k - p;
  *first = s;
  basis[p] = 1.0f;
  for (int d = 1; d <= p; ++d) {
    // Ascending j lets the update run in place, as basis[j - s + 1] still holds its value of
    // degree d - 1. With p = 2, knots 0 0 0 0.5 1 1 1 and t = 0.25, degree 1 gives 0, 0.5, 0.5 and
    // degree 2 gives 0.25, 0.625, 0.125, which sum to 1.
    for (int j = k - d; j <= k; ++j) {
      float a = Ratio(t - knots[j], knots[j + d] - knots[j]);
      float b = Ratio(knots[j + d + 1] - t, knots[j + d + 1] - knots[j + 1]);
      basis[j - s] = a * basis[j - s] + b * basis[j - s + 1];
    }
  }
}

static bool SurfaceUsable(const Surface *s) {
  return s != nullptr && s->pu >= 0 && s->pv >= 0 && s->nu >= s->pu + 1 && s->nv >= s->pv + 1 &&
         s->knots_u != nullptr && s->knots_v != nullptr && s->ctrl != nullptr;
}

void PointToWorld(const Surface *surface, float u, float v, float *basis_u, float *basis_v,
                  float *x, float *y, float *z) {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  float total = 0.0f;
  if (SurfaceUsable(surface)) {
    int su = 0, sv = 0;
    BSplineBasis(u, surface->pu, surface->nu, surface->knots_u, &su, basis_u);
    BSplineBasis(v, surface->pv, surface->nv, surface->knots_v, &sv, basis_v);
    for (int i = 0; i <= surface->pu; ++i) {
      for (int j = 0; j <= surface->pv; ++j) {
        // Control points are stored with u running fastest: with nu = 4, u index 2 and v index 1
        // give entry 6.
        int q = (su + i) + surface->nu * (sv + j);
        float w = basis_u[i] * basis_v[j];
        if (surface->weights != nullptr) w *= surface->weights[q];
        total += w;
        for (int c = 0; c < 3; ++c) sum[c] += w * surface->ctrl[q][c];
      }
    }
    if (surface->weights != nullptr && total != 0.0f)
      for (float &c : sum) c /= total;
  }
  *x = sum[0];
  *y = sum[1];
  *z = sum[2];
}

static void CurveToWorld(const Surface *surface, Curve *curve, float *basis_u, float *basis_v) {
  for (GeometryPoint *p = curve->first; p != nullptr; p = p->next)
    PointToWorld(surface, p->u, p->v, basis_u, basis_v, &p->x, &p->y, &p->z);
}

// Rewrites x, y and z of the curve points from their u and v. Returns 1 when the work arrays
// cannot be allocated; an unusable surface returns 0 with its points untouched.
int ParametricToWorld(Surface *surface) {
  if (!SurfaceUsable(surface)) return 0;
  float *bu = QenNew<float>(static_cast<std::size_t>(surface->pu) + 2);
  float *bv = QenNew<float>(static_cast<std::size_t>(surface->pv) + 2);
  int status = 1;
  if (bu != nullptr && bv != nullptr) {
    for (Curve *c = surface->bound_head; c != nullptr; c = c->next) CurveToWorld(surface, c, bu, bv);
    for (Curve *c = surface->curve2_head; c != nullptr; c = c->next)
      CurveToWorld(surface, c, bu, bv);
    status = 0;
  }
  std::free(bu);
  std::free(bv);
  return status;
}

static void CheckUVPoint(float *uv, float umin, float vmin, float umax, float vmax) {
  if (uv[0] < umin) uv[0] = umin;
  if (uv[0] > umax) uv[0] = umax;
  if (uv[1] < vmin) uv[1] = vmin;
  if (uv[1] > vmax) uv[1] = vmax;
}

// Appends a boundary point; false when memory runs out.
static bool AddBoundaryPoint(Curve *curve, float u, float v, int *counters, int *appended) {
  GeometryPoint *p = QenNew<GeometryPoint>();
  if (p == nullptr) return false;
  p->id = counters[2]++;
  p->u = u;
  p->v = v;
  DefineDoubleListCurvePoints(curve, p, appended);
  curve->current = p;
  return true;
}

static void ClampCurrent(Curve *curve, float umin, float vmin, float umax, float vmax) {
  float uv[2] = {curve->current->u, curve->current->v};
  CheckUVPoint(uv, umin, vmin, umax, vmax);
  curve->current->u = uv[0];
  curve->current->v = uv[1];
}

Curve *GenerateBoundary(float umin, float vmin, float umax, float vmax, int nu, int nv,
                        int *counters) {
  if (counters == nullptr || nu < 1 || nv < 1) return nullptr;
  Curve *curve = QenNew<Curve>();
  if (curve == nullptr) return nullptr;
  curve->id = counters[1]++;
  // The first side adds its starting corner as well as its divisions, so nu = 2 and nv = 1 give 7
  // points. The last point repeats the position of the first, which closes the loop.
  curve->num_points = 2 * (nu + nv) + 1;
  float du = (umax - umin) / static_cast<float>(nu);
  float dv = (vmax - vmin) / static_cast<float>(nv);
  int appended = 0;
  bool ok = true;
  for (int i = 0; ok && i <= nu; ++i)
    ok = AddBoundaryPoint(curve, umin + static_cast<float>(i) * du, vmin, counters, &appended);
  // Rounding in umin + nu * du can land just past umax, so the last point of each side is clamped
  // to the rectangle.
  if (ok) ClampCurrent(curve, umin, vmin, umax, vmax);
  for (int i = 1; ok && i <= nv; ++i)
    ok = AddBoundaryPoint(curve, umax, vmin + static_cast<float>(i) * dv, counters, &appended);
  if (ok) ClampCurrent(curve, umin, vmin, umax, vmax);
  for (int i = 1; ok && i <= nu; ++i)
    ok = AddBoundaryPoint(curve, umax - static_cast<float>(i) * du, vmax, counters, &appended);
  if (ok) ClampCurrent(curve, umin, vmin, umax, vmax);
  for (int i = 1; ok && i <= nv; ++i)
    ok = AddBoundaryPoint(curve, umin, vmax - static_cast<float>(i) * dv, counters, &appended);
  if (!ok) {
    DestroyCurvePoints(curve);
    std::free(curve);
    return nullptr;
  }
  ClampCurrent(curve, umin, vmin, umax, vmax);
  return curve;
}

static bool Outside(double x) { return x > 1.0 + 1e-5 || x < -1e-5; }
static bool NotInterior(double x) { return x < 1e-5 || x > 1.0 - 1e-5; }

// Solves p1 + t * d1 = p3 + s * d2 for the shares t and s along the two segments. For (0,0)-(2,0)
// and (1,-1)-(1,1), den is -4, both shares are 0.5 and out becomes (1,0). A nonzero result leaves
// out unwritten.
int LineIntersection2D_UV(const float *p1, const float *p2, const float *p3, const float *p4,
                          float *out, int mode) {
  double d1x = static_cast<double>(p2[0]) - p1[0], d1y = static_cast<double>(p2[1]) - p1[1];
  double d2x = static_cast<double>(p4[0]) - p3[0], d2y = static_cast<double>(p4[1]) - p3[1];
  double wx = static_cast<double>(p3[0]) - p1[0], wy = static_cast<double>(p3[1]) - p1[1];
  double den = d2x * d1y - d1x * d2y;
  if (std::fabs(den) < 1e-6) return 1;
  double t = (d2x * wy - wx * d2y) / den;
  if (Outside(t)) return 2;
  double s = (d1x * wy - wx * d1y) / den;
  if (Outside(s)) return 3;
  // Modes 1, 2 and 3 demand a crossing inside both segments, the first or the second; other modes
  // accept one at an end.
  if (mode == 1 && (NotInterior(t) || NotInterior(s))) return 4;
  if (mode == 2 && NotInterior(t)) return 5;
  if (mode == 3 && NotInterior(s)) return 6;
  out[0] = static_cast<float>(p1[0] + t * d1x);
  out[1] = static_cast<float>(p1[1] + t * d1y);
  return 0;
}
