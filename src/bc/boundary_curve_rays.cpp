// Boundary-curve operations that nothing calls yet: projection onto a series
// of lines, the wall normal at an edge, and the spreading of crossing rays.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "boundary_curve.h"
#include "geometry3d.h"
#include "matrix.h"
#include "model.h"
#include "pmx_geometry.h"
#include "qalloc.h"

namespace {

// Collects the curves from first up to and including last. The walk also ends at a null link, so a
// last that is not in the list does no harm on an open list.
std::vector<Curve *> Chain(Curve *first, Curve *last) {
  std::vector<Curve *> v;
  for (Curve *c = first; c; c = c == last ? nullptr : c->next) v.push_back(c);
  return v;
}

bool IsRay(const Curve *c) { return c->first && c->last && c->first != c->last; }

bool Crosses(const Curve *a, const Curve *b) {
  return LineIntersection2D(a->first->x, a->first->y, a->last->x, a->last->y, b->first->x, b->first->y, b->last->x,
                            b->last->y) == 1;
}

// Mean distance in x and y between neighbouring points. For sides 2, 1 and 2 with a closing gap of
// 1, the open mean is 5/3 and the closed one 6/4 = 1.5. A single point gives 0.
float MeanStep(const Curve *curve, int closed) {
  float sum = 0.0f;
  int steps = 0;
  for (const GeometryPoint *p = curve->first; p && p->next; p = p->next, ++steps)
    sum += std::hypot(p->next->x - p->x, p->next->y - p->y);
  if (closed && curve->first && curve->last && curve->first != curve->last) {
    sum += std::hypot(curve->first->x - curve->last->x, curve->first->y - curve->last->y);
    ++steps;
  }
  return steps > 0 ? sum / static_cast<float>(steps) : 0.0f;
}

// The point and its hits on every target, or null when one misses.
Curve *RayThroughAll(const GeometryPoint *p, const std::vector<const Curve *> &targets) {
  Curve *ray = QenMake<Curve>();
  CreatePointCopyOnLine(ray, p);
  for (const Curve *t : targets) {
    GeometryPoint *hit = FindProjectedPointOnLine(t, p->x, p->y, p->u, p->v, 0);
    if (!hit) {
      // A ray must reach every target, so one miss discards the hits gathered so far along with
      // the ray.
      DeleteACurve(&ray);
      return nullptr;
    }
    // The hit becomes a point of the ray, so links from elsewhere are cut before it is appended.
    hit->next = hit->prev = nullptr;
    DefineDoubleListCurvePoints(ray, hit, &ray->num_points);
  }
  return ray;
}

}  // namespace

// Sends a ray from each point of the curve along the point's own u, v direction and appends the
// complete rays to the list. Only stats[0], the mean step, is filled; the other five entries are
// zeroed.
void ProjectFromLine1ToLine2(const Curve *curve, Curve **head, Curve **tail, float *stats, int closed) {
  if (!curve || !head || !tail || !stats) return;
  for (int i = 0; i < 6; ++i) stats[i] = 0.0f;
  stats[0] = MeanStep(curve, closed);
  // The targets are fixed before any ray joins the list, otherwise the new rays would themselves
  // become targets. The source curve is left out as well.
  std::vector<const Curve *> targets;
  for (const Curve *c = *head; c; c = c == *tail ? nullptr : c->next)
    if (c != curve) targets.push_back(c);
  std::vector<Curve *> kept;
  for (const GeometryPoint *p = curve->first; p; p = p->next) {
    // A point whose direction is practically zero cannot be projected and yields no ray.
    if (std::fabs(p->u) + std::fabs(p->v) <= 1e-8f) continue;
    if (Curve *ray = RayThroughAll(p, targets)) kept.push_back(ray);
  }
  for (Curve *ray : kept) InsertCurveInList(*head ? *tail : nullptr, ray, head, tail);
}

// Looks among the elements around node a for the first that also contains node b, thus one sharing
// the edge, and returns the x and y of its normal. When none is found the outputs keep their old
// values.
void CheckNormalForVerticalWall(const Model *model, const GeometryPoint *a, const GeometryPoint *b, float *nx,
                                float *ny) {
  if (!model || !a || !b || !nx || !ny) return;
  const Node *n = ModelNode(model, a->id);
  for (int k = 0; n && k < n->num_elems; ++k) {
    const Element *el = ModelElement(model, n->elems[k]);
    if (!el) continue;
    if (b->id < 0 || FindPosOfIndex(b->id, el->conn, el->nodes) < 0) continue;
    *nx = el->normal[0];
    *ny = el->normal[1];
    return;
  }
}

// Finds runs of neighbouring rays that cross each other and spreads their end points evenly
// between the ends of the rays on either side. Start points are not moved. Returns 1 when
// something moved, and 0 if any curve lacks two distinct end points.
int CorrectVertices(Curve *first, Curve *last) {
  if (!first || !last) return 0;
  std::vector<Curve *> r = Chain(first, last);
  const int m = static_cast<int>(r.size());
  for (Curve *c : r)
    if (!IsRay(c)) return 0;
  int moved = 0;
  // The search begins at ray 1 because a run needs an unmoved ray before it to serve as the left
  // anchor.
  for (int i = 1; i + 1 < m;) {
    if (!Crosses(r[i], r[i + 1])) {
      ++i;
      continue;
    }
    int j = i + 1;
    while (j + 1 < m && Crosses(r[j], r[j + 1])) ++j;
    if (j + 1 >= m) break;  // no good ray after the run
    const GeometryPoint *a = r[i - 1]->last, *b = r[j + 1]->last;
    // For a run from i = 2 to j = 4 the anchors are rays 1 and 5, steps is 4, and the three ends
    // land at 1/4, 2/4 and 3/4 of the way.
    const float steps = static_cast<float>(j - i + 2);
    for (int t = i; t <= j; ++t) {
      const float f = static_cast<float>(t - i + 1) / steps;
      r[t]->last->x = a->x + f * (b->x - a->x);
      r[t]->last->y = a->y + f * (b->y - a->y);
      r[t]->last->z = a->z + f * (b->z - a->z);
    }
    moved = 1;
    i = j + 1;
  }
  return moved;
}

// Moving one run can make its rays cross others, so the correction repeats until a pass moves
// nothing. The number of rays caps the passes, since settling is not guaranteed.
int CorrectVerticesOfMeshEdge(Curve *head, Curve *tail) {
  int moved = 0;
  const int limit = static_cast<int>(Chain(head, tail).size());
  for (int pass = 0; pass < limit && CorrectVertices(head, tail); ++pass) moved = 1;
  return moved;
}

int CorrectVerticesOfMeshEdge1(Curve *head, Curve *tail) { return CorrectVertices(head, tail); }
