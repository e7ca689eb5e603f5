// The binder's Gaussian curvature and centre, for how the part's blank moves
// on a binder that reaches further.
#include "binder_unfolding.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "element_corners.h"
#include "model.h"
#include "profile_design.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The corner nodes of an element in perimeter order, and their ids.
int Corners(const Model *m, const Element *e, const Node *out[4], int ids[4]) {
  const int n = ElementCornerIds(m, e, ids);
  for (int k = 0; k < n; ++k) out[k] = ModelNode(m, ids[k]);
  return n;
}

double Angle(const float *at, const float *a, const float *b) {
  double u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = double(a[i]) - at[i];
    v[i] = double(b[i]) - at[i];
  }
  const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
}

// A node every edge of which joins two elements.
bool Interior(const Model *m, const Node *node) {
  if (node->num_edges < 3 || !node->edges) return false;
  for (int k = 0; k < node->num_edges; ++k) {
    const Edge *e = node->edges[k] >= 1 && node->edges[k] <= m->num_edges ? ModelEdge(m, node->edges[k]) : nullptr;
    if (!e || e->num_elems != 2) return false;
  }
  return true;
}

}  // namespace

BinderUnfolding UnfoldingOf(const Model *binder) {
  BinderUnfolding u{0.0, {0.0, 0.0}};
  if (!binder || binder->num_nodes < 1) return u;
  // Per node the angles of its elements' corners and a share of their area.
  std::vector<double> angles(std::size_t(binder->num_nodes) + 1, 0.0), area(angles.size(), 0.0);
  double total = 0.0;
  for (int id = 1; id <= binder->num_elems; ++id) {
    const Element *e = ModelElement(binder, id);
    const Node *c[4];
    int ids[4];
    const int n = e ? Corners(binder, e, c, ids) : 0;
    if (n == 0) continue;
    double a = 0.0;  // the area, from the corner angles' triangles
    for (int k = 0; k < n; ++k) {
      const float *at = c[k]->coord[0], *prev = c[(k + n - 1) % n]->coord[0], *next = c[(k + 1) % n]->coord[0];
      angles[std::size_t(ids[k])] += Angle(at, next, prev);
    }
    for (int k = 1; k + 1 < n; ++k) {
      const float *o = c[0]->coord[0], *p = c[k]->coord[0], *q = c[k + 1]->coord[0];
      double s[3], t[3];
      for (int i = 0; i < 3; ++i) {
        s[i] = double(p[i]) - o[i];
        t[i] = double(q[i]) - o[i];
      }
      a += 0.5 * std::sqrt(std::pow(s[1] * t[2] - s[2] * t[1], 2) + std::pow(s[2] * t[0] - s[0] * t[2], 2) +
                           std::pow(s[0] * t[1] - s[1] * t[0], 2));
    }
    for (int k = 0; k < n; ++k) area[std::size_t(ids[k])] += a / n;
    double cx = 0.0, cy = 0.0;
    for (int k = 0; k < n; ++k) {
      cx += c[k]->coord[0][0] / n;
      cy += c[k]->coord[0][1] / n;
    }
    u.centre[0] += a * cx;
    u.centre[1] += a * cy;
    total += a;
  }
  if (!(total > 0.0)) return u;
  u.centre[0] /= total;
  u.centre[1] /= total;
  // The median keeps the defects of single nodes (the corners where an
  // edge turning down meets itself, a cone's apex) out.
  std::vector<double> k;
  for (int id = 1; id <= binder->num_nodes; ++id) {
    const Node *node = ModelNode(binder, id);
    if (node && area[std::size_t(id)] > 0.0 && Interior(binder, node))
      k.push_back((kTwoPi - angles[std::size_t(id)]) / area[std::size_t(id)]);
  }
  if (k.empty()) return u;
  std::nth_element(k.begin(), k.begin() + k.size() / 2, k.end());
  u.curvature = k[k.size() / 2];
  return u;
}

void SetUnfoldShifts(const BinderUnfolding &u, ProfileDesign *first) {
  for (ProfileDesign *d = first; d; d = d->next) {
    d->unfold_shift = 0.0f;
    const SectionPoint *end = d->trace ? LandingEnd(d->trace) : nullptr;
    if (!end || !(u.curvature > 0.0)) continue;
    const double r = std::hypot(d->part_point[0] - u.centre[0], d->part_point[1] - u.centre[1]);
    const double rho = std::hypot(end->x - u.centre[0], end->y - u.centre[1]);
    d->unfold_shift = float(u.curvature * r * rho / 8.0);
  }
}
