// Vertical projection onto a mesh: nearest node, containing element by ray
// crossing, then a fixed-point iteration on the element's shape functions.
#include <cmath>

#include "model.h"
#include "outline_ops.h"
#include "pmx_projection.h"
#include "shape.h"
#include "topology.h"

// Gives the height of a mesh at a query point's x and y. Only the elements attached to the nearest
// node are tried, each by counting the sides that a ray from the point crosses. The chosen element
// then serves an iteration that corrects the height until the point lies on its surface. The two
// public functions differ only in how they find the nearest node.
static bool Within(float lo_or_hi, float other, float v) {
  return (lo_or_hi <= v && v <= other) || (other <= v && v <= lo_or_hi);
}

// The test line is a*x + c*y + b = 0 and passes through p. The result is -1 for no solution, 0 for
// no crossing, 1 for a crossing on the ray, and 2 when the line meets an end of the side, even
// behind p.
int IsLine1PosVecCrossingInLine2Seg(const float *A, const float *B, const float *p, float a, float c, float b) {
  // A steep side has no usable slope and is written as x = A[0] instead.
  const bool vertical = std::fabs(B[0] - A[0]) <= 0.001f;
  float l1 = 1.0f, l2 = 0.0f, l3 = -A[0];
  if (!vertical) {
    float m = (B[1] - A[1]) / (B[0] - A[0]);
    l1 = m;
    l2 = -1.0f;
    l3 = A[1] - m * A[0];
  }
  float X, Y;
  if (SoveLinearEqsSet2(l1, l2, -l3, a, c, -b, &X, &Y) != 0) return -1;
  auto at = [&](const float *E) { return std::fabs(X - E[0]) < 5e-05f && std::fabs(Y - E[1]) < 5e-05f; };
  // Tested before the range, because an end belongs to two sides and would spoil the count.
  if (at(A) || at(B)) return 2;
  bool on;
  if (vertical)
    on = Within(A[1], B[1], Y);
  else if (std::fabs(B[1] - A[1]) <= 0.001f)
    on = Within(A[0], B[0], X);
  else
    on = Within(A[0], B[0], X) || Within(A[1], B[1], Y);
  if (!on) return 0;
  float qx, qy;
  // Picks a second point on the line to give the ray its direction. It has the larger x in each
  // case (p[0] = 2 gives 10, -3 gives 1), so rays for all sides run towards increasing x and the
  // counts agree.
  if (std::fabs(p[0]) < 5e-05f) {
    qx = p[0] + 1.0f;
    qy = p[1] + a;
  } else {
    qx = p[0] > 0.0f ? 5.0f * p[0] : 1.0f;
    qy = -(a * qx + b) / c;
  }
  return (qx - p[0]) * (X - p[0]) + (qy - p[1]) * (Y - p[1]) > 0.0f ? 1 : 0;
}

// Outcome of testing one element against the current test line.
enum ElementTest { kOutside, kInside, kCorner, kFailed };

static ElementTest TestElement(const Model *model, const Element *el, const float *p, float a, float b,
                               int *crossings) {
  const int sides = ElementSides(el->kind);
  if (sides <= 0 || !el->edges) return kFailed;
  *crossings = 0;
  for (int i = 0; i < sides; ++i) {
    const Edge *edge = ModelEdge(model, el->edges[i]);
    const Node *lo = edge ? ModelNode(model, edge->low) : nullptr;
    const Node *hi = edge ? ModelNode(model, edge->high) : nullptr;
    if (!lo || !hi) return kFailed;
    int r = IsLine1PosVecCrossingInLine2Seg(lo->coord[0], hi->coord[0], p, a, -1.0f, b);
    if (r == 2) return kCorner;
    if (r == 1) ++*crossings;  // a side parallel to the line is not crossed
  }
  // For a convex outline a ray from inside crosses one side, and one from outside crosses none or
  // two.
  return *crossings == 1 ? kInside : kOutside;
}

// Returns the element's id, or 0 when none holds the point or data are absent.
int FindElementFromCloseNode(const Model *model, const Node *node, const float *p) {
  if (!model || !node || !p || !node->elems) return 0;
  const float nx = node->coord[0][0], ny = node->coord[0][1];
  float a = 1.0f;
  // Slope 1 would run through the node itself when p is (0,0) and the node (3,3), so 2.5 is used.
  // The first test also keeps the division away from a near-zero divisor.
  if (std::fabs(nx - p[0]) < 5e-05f || std::fabs((ny - p[1]) / (nx - p[0]) - 1.0f) < 5e-05f) a = 2.5f;
  float b = p[1] - a * p[0];
  // The number of passes is bounded, so lines that keep meeting corners cannot loop forever.
  for (int pass = 0; pass <= node->num_elems; ++pass) {
    bool restart = false;
    for (int k = 0; k < node->num_elems && !restart; ++k) {
      const int id = node->elems[k];
      const Element *el = ModelElement(model, id);
      if (!el) return 0;
      int crossings = 0;
      switch (TestElement(model, el, p, a, b, &crossings)) {
        case kInside:
          return id;
        case kFailed:
          return 0;
        case kCorner:
          // Tilts the line, from 1 to 1.3 for instance; b is worked out again so that it still
          // passes through p.
          a += 0.3f;
          b = p[1] - a * p[0];
          if (crossings == 1) return id;
          restart = true;
          break;
        case kOutside:
          break;
      }
    }
    if (!restart) break;  // a full pass without a corner finds nothing new
  }
  return 0;
}

// The fixed-point iteration from the nearest node; 1 without a node.
static int ProjectFromNode(const Model *mesh, const Node *node, const float *p, float *height) {
  if (!node) return 1;
  const int e = FindElementFromCloseNode(mesh, node, p);
  double Z = node->coord[0][2];
  double r = 0.0, s = 0.0, t = 0.0;  // GetNaturalCoordinates leaves them without an element
  int status = GetNaturalCoordinates(p[0], p[1], Z, e, mesh, 0, &r, &s, &t);
  // Ends when t is within 0.001 of the surface, after 100 rounds, or on the first failure.
  for (int iter = 0; status == 0 && std::fabs(t) > 0.001 && iter < 100; ++iter) {
    double X = p[0], Y = p[1], Zs = Z;
    int rc = GetRealCoordinatesRS(r, s, e, mesh, 0, &X, &Y, &Zs);
    if (rc == 0) Z = Zs;  // back to the query's x and y at the surface height
    // Failures add up in status, which also ends the loop; the height reached so far is still
    // handed out.
    status += rc + GetNaturalCoordinates(p[0], p[1], Z, e, mesh, 0, &r, &s, &t);
  }
  *height = static_cast<float>(Z);
  return status;
}

int GetProjectedZFromOneModelToAnother(const Model *mesh, const float *p, float *height) {
  if (!mesh || !p || !height) return 1;
  return ProjectFromNode(mesh, FindClosestNodeOnModel(mesh, p[0], p[1]), p, height);
}

// Without a grid this falls back to the full scan. The grid must have been built from this same
// mesh, as its nodes are looked up in the mesh's elements.
int GetProjectedZOverGrid(const Model *mesh, const NodeGrid *grid, const float *p, float *height) {
  if (!grid) return GetProjectedZFromOneModelToAnother(mesh, p, height);
  if (!mesh || !p || !height) return 1;
  return ProjectFromNode(mesh, FindClosestNodeInGrid(grid, p[0], p[1]), p, height);
}
