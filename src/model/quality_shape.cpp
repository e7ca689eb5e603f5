// Shape measures of the mesh check: aspect ratio of the sides and the ratio of
// the smallest to the largest Jacobian determinant in the element's plane.

#include <cfloat>
#include <cmath>

#include "matrix.h"
#include "meshcheck.h"
#include "model.h"
#include "qassert.h"

namespace {

// Shape-function derivatives (by r, by s) per integration point and node.
struct DerivTable {
  // The array is sized for the nine-node quad; points and nodes tell how much of it a kind fills,
  // and loops must stay within them.
  int points;
  int nodes;
  float d[9][9][2];
};

const float kGaussG = 0.57735026f;  // 1 / sqrt 3
const float kGaussH = 0.7745967f;   // sqrt 0.6

// The functions are linear, so their derivatives are constant and one point is enough. Smallest
// and largest determinant then coincide, and a triangle with a positive determinant gets the ratio
// 1.
const DerivTable &Tri3Derivatives() {
  // The static local is filled once, on the first call, and afterwards shared read-only; the other
  // tables work the same way.
  static const DerivTable table = [] {
    DerivTable t = {};
    t.points = 1;
    t.nodes = 3;
    const float d[3][2] = {{1.0f, 0.0f}, {-1.0f, 1.0f}, {0.0f, -1.0f}};
    for (int i = 0; i < 3; i++) {
      t.d[0][i][0] = d[i][0];
      t.d[0][i][1] = d[i][1];
    }
    return t;
  }();
  return table;
}

// Linear functions (1 - x)/2 and (1 + x)/2 of the nodes at c = -1 and +1.
float Linear(float c, float x) { return c < 0.0f ? (1.0f - x) / 2.0f : (1.0f + x) / 2.0f; }
float LinearDeriv(float c) { return c < 0.0f ? -0.5f : 0.5f; }

const DerivTable &Quad4Derivatives() {
  static const DerivTable table = [] {
    DerivTable t = {};
    t.points = 4;
    t.nodes = 4;
    const float nr[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    const float ns[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    const float g = kGaussG;
    const float pr[4] = {-g, g, g, -g};
    const float ps[4] = {-g, -g, g, g};
    for (int p = 0; p < 4; p++)
      for (int i = 0; i < 4; i++) {
        // Each function is a product of one factor in r and one in s, so a derivative
        // differentiates one factor and keeps the other. For p = 0, i = 0 this is -0.5 * 0.789 =
        // -0.394.
        t.d[p][i][0] = LinearDeriv(nr[i]) * Linear(ns[i], ps[p]);
        t.d[p][i][1] = Linear(nr[i], pr[p]) * LinearDeriv(ns[i]);
      }
    return t;
  }();
  return table;
}

// Quadratic functions x(x - 1)/2, 1 - x^2 and x(x + 1)/2 of the nodes at
// c = -1, 0 and +1.
float Quadratic(float c, float x) {
  if (c < 0.0f) return x * (x - 1.0f) / 2.0f;
  if (c > 0.0f) return x * (x + 1.0f) / 2.0f;
  return 1.0f - x * x;
}

float QuadraticDeriv(float c, float x) {
  if (c < 0.0f) return (2.0f * x - 1.0f) / 2.0f;
  if (c > 0.0f) return (2.0f * x + 1.0f) / 2.0f;
  return -2.0f * x;
}

// Nodes run round the perimeter with corners at even positions and the centre last, while the
// points run row by row. Node order must match the connectivity; point order is free, because
// PlanarJacobian takes just the extremes.
const DerivTable &Quad9Derivatives() {
  static const DerivTable table = [] {
    DerivTable t = {};
    t.points = 9;
    t.nodes = 9;
    const float nr[9] = {-1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.0f};
    const float ns[9] = {-1.0f, -1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    const float h = kGaussH;
    const float pr[9] = {-h, 0.0f, h, -h, 0.0f, h, -h, 0.0f, h};
    const float ps[9] = {-h, -h, -h, 0.0f, 0.0f, 0.0f, h, h, h};
    for (int p = 0; p < 9; p++)
      for (int i = 0; i < 9; i++) {
        t.d[p][i][0] = QuadraticDeriv(nr[i], pr[p]) * Quadratic(ns[i], ps[p]);
        t.d[p][i][1] = Quadratic(nr[i], pr[p]) * QuadraticDeriv(ns[i], ps[p]);
      }
    return t;
  }();
  return table;
}

const DerivTable &Tri6Derivatives() {
  static const DerivTable table = [] {
    DerivTable t = {};
    t.points = 7;
    t.nodes = 6;
    const float third = 1.0f / 3.0f;
    const float a1 = 0.79742699f, b1 = 0.10128651f;
    const float a2 = 0.47014206f, b2 = 0.05971587f;
    // Each point is a triple a, b, c that sums to 1. Corners sit at positions 0, 2 and 4, mid-side
    // nodes between them.
    const float pts[7][3] = {{third, third, third}, {a1, b1, b1}, {b1, a1, b1}, {b1, b1, a1},
                             {a2, a2, b2},          {a2, b2, a2}, {b2, a2, a2}};
    for (int p = 0; p < 7; p++) {
      const float a = pts[p][0], b = pts[p][1], c = pts[p][2];
      // Derivatives are by a and b with c = 1 - a - b, which brings in the minus signs: c(2c - 1)
      // at position 4 gives -(4c - 1) for both.
      const float d[6][2] = {{4.0f * a - 1.0f, 0.0f},
                             {4.0f * b, 4.0f * a},
                             {0.0f, 4.0f * b - 1.0f},
                             {-4.0f * b, 4.0f * c - 4.0f * b},
                             {-(4.0f * c - 1.0f), -(4.0f * c - 1.0f)},
                             {4.0f * c - 4.0f * a, -4.0f * a}};
      for (int i = 0; i < 6; i++) {
        t.d[p][i][0] = d[i][0];
        t.d[p][i][1] = d[i][1];
      }
    }
    return t;
  }();
  return table;
}

const DerivTable *DerivativesOfKind(int kind) {
  switch (kind) {
    case ELEM_QUAD4: return &Quad4Derivatives();
    case ELEM_TRIA3: return &Tri3Derivatives();
    case ELEM_QUAD9: return &Quad9Derivatives();
    case ELEM_TRIA6: return &Tri6Derivatives();
    default: return nullptr;
  }
}

const float *Pos(const Model *model, const Element *el, int pos) {
  return model->nodes[el->conn[pos] - 1]->coord[0];
}

float Length(const float *v) {
  return (float)std::sqrt((double)(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
}

// In-plane axes u, w of the element: w = n x (N2 - N1), u = w x n. False when
// the element gives no frame.
bool PlaneFrame(const Model *model, const Element *el, float *u, float *w) {
  float e[3];
  const float *p1 = Pos(model, el, 0), *p2 = Pos(model, el, 1);
  for (int i = 0; i < 3; i++) e[i] = p2[i] - p1[i];
  // Needs el->normal from ElementNormalFormation. For a unit normal, w x n is the first edge
  // vector without its part along n, so u follows that edge and w stands to its left as seen from
  // the tip of n.
  CrossProduct(el->normal, e, w);
  // Catches a zero normal, coincident first nodes or an edge along the normal before the vector is
  // normalised.
  if (Length(w) < 1e-10f) return false;
  Normalization(w);
  CrossProduct(w, el->normal, u);
  if (Length(u) < 1e-10f) return false;
  Normalization(u);
  return true;
}

// Side length from perimeter position k, through the mid-side node when
// the sides are quadratic.
float SideLength(const Model *model, const Element *el, int k, int m, bool quadratic) {
  // Positions wrap at m: the last side of a TRIA6 starts at k = 4 and passes through 4, 5 and 0.
  float len = DistanceBetween(Pos(model, el, (k + 1) % m), Pos(model, el, k));
  if (quadratic) len += DistanceBetween(Pos(model, el, (k + 2) % m), Pos(model, el, (k + 1) % m));
  return len;
}

}  // namespace

// Returns longest over shortest side, 1 or more, with 0 reserved for unusable or degenerate
// elements. A straight-sided 4 by 1 rectangle gives 4.
float AspectRatio(const Model *model, int elem_id, float tol) {
  QEN_ASSERT(model);
  QEN_ASSERT(elem_id >= 0 && elem_id < model->num_elems);
  if (!ElementNodesUsable(model, elem_id)) return 0.0f;
  const Element *el = model->elements[elem_id];
  const bool quadratic = el->kind == ELEM_QUAD9 || el->kind == ELEM_TRIA6;
  // Leaves out the centre node, which lies last in a QUAD9 and belongs to no side.
  const int m = el->kind == ELEM_QUAD9 ? el->nodes - 1 : el->nodes;
  const int step = quadratic ? 2 : 1;
  float longest = -FLT_MAX, shortest = FLT_MAX;
  for (int k = 0; k < m; k += step) {
    const float len = SideLength(model, el, k, m, quadratic);
    if (len < tol) return 0.0f;
    if (len > longest) longest = len;
    if (len < shortest) shortest = len;
  }
  // With a zero tolerance a collapsed side gets here; it counts as degenerate.
  if (shortest <= 0.0f) return 0.0f;
  return longest / shortest;
}

// Projects the nodes onto the plane through the centre, then compares the determinants at the
// table's points. Normals and centres must be current. The result is at most 1; kinds without a
// table and unusable elements return 1, an element without a frame returns 0.
float PlanarJacobian(const Model *model, int elem_id) {
  QEN_ASSERT(model);
  QEN_ASSERT(elem_id >= 0 && elem_id < model->num_elems);
  if (!ElementNodesUsable(model, elem_id)) return 1.0f;
  const Element *el = model->elements[elem_id];
  const DerivTable *table = DerivativesOfKind(el->kind);
  if (!table || table->nodes != el->nodes) return 1.0f;
  float u[3], w[3];
  if (!PlaneFrame(model, el, u, w)) return 0.0f;
  const float *n = el->normal;
  const float *c = el->center;
  const float cn = DotProduct(c, n);
  float x[9], y[9];
  for (int i = 0; i < table->nodes; i++) {
    const float *p = Pos(model, el, i);
    // Height of the node above the plane; removing it along n flattens a warped element before it
    // is measured.
    const float d = DotProduct(p, n) - cn;
    float q[3];
    // The derivatives at a point sum to zero, so the choice of origin does not alter the
    // determinants; measuring from the centre keeps the summed values small for a mesh far from
    // the origin.
    for (int k = 0; k < 3; k++) q[k] = (p[k] - d * n[k]) - c[k];
    x[i] = DotProduct(q, u);
    y[i] = DotProduct(q, w);
  }
  float min_det = FLT_MAX, max_det = -FLT_MAX;
  for (int p = 0; p < table->points; p++) {
    float j[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < table->nodes; i++)
      for (int r = 0; r < 2; r++) {
        j[r][0] += table->d[p][i][r] * x[i];
        j[r][1] += table->d[p][i][r] * y[i];
      }
    // Local area scale of the mapping: a unit-square QUAD4 gives 0.25 at each of its points and
    // thus a ratio of 1.
    const float det = j[0][0] * j[1][1] - j[1][0] * j[0][1];
    if (det < min_det) min_det = det;
    if (det > max_det) max_det = det;
  }
  // A collapsed or fully inverted element has no positive determinant.
  if (max_det <= 0.0f) return 0.0f;
  // The divisor is positive here, so the sign comes from the smallest determinant: values from
  // -0.1 to 0.4 give -0.25, the mark of a partly folded element.
  return min_det / max_det;
}
