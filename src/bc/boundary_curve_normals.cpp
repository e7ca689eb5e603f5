// In-plane normals of the boundary points, the fans at convex corners and
// the projection of the points onto an outer line.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "PmxRecord.h"
#include "boundary_curve.h"
#include "geometry3d.h"
#include "model.h"
#include "outline.h"
#include "pmx_geometry.h"
#include "qalloc.h"

namespace {

// Gives the points of a boundary curve in-plane normals, spreads those at sharp corners into fans
// and measures them against an outer line. Normals live in two places, a NormalBuffer indexed by
// position along the curve and the u, v of the points, so slot order must match the chain.
// RefineCorners loads the points from the buffer and alters the chain, after which
// RedefineNormalsInNorm_storage has to rebuild the buffer. ProjectParametrizePol_head casts rays
// from the points, and NormalCorrection turns each ray into a new normal and deletes it.
const float kPi = 3.14159265358979f;

// Node 0 means none, so it matches no point, not even one whose id is 0.
bool AtNode(const GeometryPoint *p, int node) { return node > 0 && p->id == node; }

// The unit right-hand normal (dy, -dx) of a to b when longer than 1e-4.
void SideNormal(const GeometryPoint *a, const GeometryPoint *b, float *n) {
  n[0] = b->y - a->y;
  n[1] = -(b->x - a->x);
  n[2] = 0.0f;
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1]);
  // A shorter side is left unscaled, which avoids a division by zero and gives it almost no weight
  // in the sum.
  if (len > 1e-4f) {
    n[0] /= len;
    n[1] /= len;
  }
}

// Adds the unit normals of both sides; the sum is not scaled to length 1. For (0,0), (1,0), (1,1)
// the sides give (0,-1) and (1,0), so the middle point gets (1,-1).
void Get2DNormal(const GeometryPoint *p, const GeometryPoint *prev, const GeometryPoint *next, float *out) {
  float na[3], nb[3];
  SideNormal(prev, p, na);
  SideNormal(p, next, nb);
  out[0] = na[0] + nb[0];
  out[1] = na[1] + nb[1];
}

void UnitSideNormal(const GeometryPoint *a, const GeometryPoint *b, float *n) {
  n[0] = b->y - a->y;
  n[1] = -(b->x - a->x);
  n[2] = 0.0f;
  VecNormalize(n);
}

// A snapshot of the chain, so that RefineCorners can insert and delete points while its index runs
// over the original ones.
std::vector<GeometryPoint *> Points(const Curve *curve) {
  std::vector<GeometryPoint *> v;
  for (GeometryPoint *p = curve->first; p; p = p->next) v.push_back(p);
  return v;
}

const GeometryPoint *FindOnCurve(const Curve *curve, int node) {
  if (node <= 0) return nullptr;
  for (const GeometryPoint *p = curve->first; p; p = p->next)
    if (p->id == node) return p;
  return nullptr;
}

// The symmetry centre: the reference node among the boundary copy's start
// points, else the midpoint of the symmetry start and end nodes on the curve
// (a node not found counts as the origin).
void SymmetryCentre(const Model *model, const Curve *curve, float *c) {
  c[0] = c[1] = 0.0f;
  const PmxRecord *rc = model ? model->pmx : nullptr;
  if (!rc) return;
  if (rc->symm_ref == 0) {
    for (int node : {rc->symm_start, rc->symm_end})
      if (const GeometryPoint *p = FindOnCurve(curve, node)) {
        // Each node adds half its position: (2,0) and (4,6) give (3,3).
        c[0] += 0.5f * p->x;
        c[1] += 0.5f * p->y;
      }
    return;
  }
  // A nonzero reference that is not in the list leaves the centre at (0,0); the midpoint is not
  // tried.
  const Outline *list = rc->lists[PMX_BOUNDARY_COPY];
  for (const Outline *s = list; s; s = s->next == list ? nullptr : s->next)
    if (s->points && s->points->node == rc->symm_ref) {
      c[0] = s->points->pos[0];
      c[1] = s->points->pos[1];
      return;
    }
}

void SetFirstPointNormal(Curve *c, float x, float y) {
  if (!c || !c->first) return;
  c->first->u = x;
  c->first->v = y;
}

}  // namespace

void DefineSubRegionsOfMeshEdge(Model *model, const Curve *curve, NormalBuffer *buffer, int symmetry,
                                Curve *start_end, Curve *end_end) {
  if (!curve || !buffer || !curve->first) return;
  const std::vector<GeometryPoint *> pts = Points(curve);
  const int n = static_cast<int>(pts.size());
  // Only grows the buffer, so it may have more slots than the curve has points.
  if (NormalCount(buffer) < n) ResizeNormals(buffer, n);
  const PmxRecord *rc = model ? model->pmx : nullptr;
  const int start = rc ? rc->symm_start : 0, end = rc ? rc->symm_end : 0;
  float centre[2] = {0.0f, 0.0f};
  if (symmetry) SymmetryCentre(model, curve, centre);
  for (int i = 0; i < n; ++i) {
    const GeometryPoint *p = pts[i];
    float out[2] = {0.0f, 0.0f};
    if (symmetry == 1 && (i == 0 || i == n - 1)) {
      // With symmetry 1 an end point takes the vector from the centre to itself, unscaled, instead
      // of being paired with the opposite end of the curve.
      out[0] = p->x - centre[0];
      out[1] = p->y - centre[1];
      SetFirstPointNormal(i == 0 ? start_end : end_end, out[0], out[1]);
    } else if (!AtNode(p, start) && !AtNode(p, end)) {
      // The modulo makes the curve a ring: point 0 has point n - 1 as its predecessor.
      Get2DNormal(p, pts[(i + n - 1) % n], pts[(i + 1) % n], out);
    }  // a symmetry node inside the curve keeps (0, 0) in its own slot
    SetNormalPair(buffer, i, out[0], out[1]);
  }
}

// Inserts a fan of copies of p with their own u, v and returns their number less one; 0 or less
// tells the caller to keep p. Removing p is left to the caller, and p and next must already hold
// their normals in u, v.
int CheckPointForRefinement(Curve *curve, GeometryPoint *p, const GeometryPoint *prev, const GeometryPoint *next) {
  float na[3], nb[3];
  UnitSideNormal(prev, p, na);
  UnitSideNormal(p, next, nb);
  float b[3] = {na[0] + nb[0], na[1] + nb[1], 0.0f};
  float s[3] = {p->u, p->v, 0.0f};
  VecNormalize(b);
  VecNormalize(s);
  const float x_axis[3] = {1.0f, 0.0f, 0.0f};
  float a0, sweep;
  // When the stored normal departs from the bisector of the two sides, the fan runs from it to the
  // stored normal of the next point; otherwise it runs from one side's normal to the other's.
  if (std::fabs(b[0] - s[0]) > 0.01f || std::fabs(b[1] - s[1]) > 0.01f) {
    const float sn[3] = {next->u, next->v, 0.0f};
    a0 = Get2DAngleUVInRad(x_axis, s);
    sweep = Get2DAngleUVInDeg(s, sn);
  } else {
    a0 = Get2DAngleUVInRad(x_axis, na);
    sweep = Get2DAngleUVInDeg(na, nb);
  }
  if (sweep > 179.0f || sweep < 30.0f) return 0;
  // The sweep is at least 30 here, so k is at least 3 and never a zero divisor. 90 degrees give k
  // = 9 and ten copies 10 degrees apart; 35 give k = 3 and four copies about 11.7 apart.
  const int k = static_cast<int>(sweep / 10.0f);
  const float step = (sweep * kPi / 180.0f) / static_cast<float>(k);
  GeometryPoint *after = const_cast<GeometryPoint *>(prev);
  int inserted = 0;
  for (int i = 0; i <= k; ++i) {
    GeometryPoint *c = CopyGeometryPoint(p);
    if (!c) break;
    c->next = c->prev = nullptr;
    c->u = std::cos(a0 + i * step);
    c->v = std::sin(a0 + i * step);
    InsertPointInList(after, c, &curve->first, &curve->last);
    after = c;
    ++inserted;
  }
  return inserted - 1;
}

void RefineCorners(Curve *curve, const NormalBuffer *buffer, int, int start_node, int end_node, int *count) {
  if (!curve || !buffer) return;
  std::vector<GeometryPoint *> pts = Points(curve);
  const int n = static_cast<int>(pts.size());
  // All normals are loaded first because the corner check also reads those of the next point.
  for (int i = 0; i < n; ++i) GetNormalPair(buffer, i, &pts[i]->u, &pts[i]->v);
  int total = 0;
  for (int i = 0; i < n; ++i) {
    GeometryPoint *p = pts[i];
    ++total;
    // Symmetry nodes at the ends of the curve are never fanned out.
    if ((i == 0 && AtNode(p, start_node)) || (i == n - 1 && AtNode(p, end_node))) continue;
    // Current neighbours: an earlier fan may stand between p and its old neighbour.
    const GeometryPoint *prev = p->prev ? p->prev : curve->last;
    const GeometryPoint *next = p->next ? p->next : curve->first;
    const int k = CheckPointForRefinement(curve, p, prev, next);
    if (k <= 0) continue;
    // For the first point prev was the last one, so its fan stands behind the tail and
    // curve->first moves on with this deletion. Callers must not keep a pointer to the old first
    // point.
    DeletePointInList(p, &curve->first, &curve->last);
    total += k + 1;
  }
  if (count) *count = total;
}

void RedefineNormalsInNorm_storage(Curve *curve, NormalBuffer *buffer) {
  if (!curve || !buffer) return;
  const std::vector<GeometryPoint *> pts = Points(curve);
  const int n = static_cast<int>(pts.size());
  ResizeNormals(buffer, n);
  for (int i = 0; i < n; ++i) SetNormalPair(buffer, i, pts[i]->u, pts[i]->v);
  // The insertions and deletions at corners are not given the count, so it is brought back in line
  // here.
  curve->num_points = n;
}

void RedefineNormalsInPara_pos(Curve *curve, const NormalBuffer *buffer) {
  if (!curve || !buffer) return;
  int i = 0;
  for (GeometryPoint *p = curve->first; p; p = p->next, ++i) GetNormalPair(buffer, i, &p->u, &p->v);
}

void ProjectParametrizePol_head(const Curve *curve, const Curve *target, const NormalBuffer *buffer, Curve **first,
                                Curve **last, int symmetry) {
  if (!curve || !target || !buffer || !first || !last) return;
  int i = 0;
  // i advances for skipped points too, since it must stay the buffer slot of p.
  for (const GeometryPoint *p = curve->first; p; p = p->next, ++i) {
    float dx, dy;
    // Under symmetry the two open ends cast no ray.
    if (symmetry != 0 && (!p->prev || !p->next)) continue;
    if (!GetNormalPair(buffer, i, &dx, &dy)) continue;
    GeometryPoint *hit = FindProjectedPointOnLine(target, p->x, p->y, dx, dy, 0);
    if (!hit) continue;
    Curve *ray = QenMake<Curve>();
    if (!ray) {
      // No ray owns hit yet, so it is freed here; rays already in the list stay there for the
      // caller.
      std::free(hit);
      return;
    }
    ray->id = i;  // the slot of the point that cast it
    // The origin goes in first and the hit last, because NormalCorrection takes last minus first.
    CreatePointCopyOnLine(ray, p);
    hit->next = hit->prev = nullptr;
    DefineDoubleListCurvePoints(ray, hit, &ray->num_points);
    InsertCurveInList(*first ? *last : nullptr, ray, first, last);
  }
}

void NormalCorrection(Curve **first, Curve **last, NormalBuffer *buffer, int) {
  if (!first || !last) return;
  for (Curve *c = *first; c;) {
    Curve *next = c->next;
    // The new normal reaches from the point to its hit: (1,0) and (4,4) give (3,4). Points without
    // a ray keep their old one. The slot is the ray's id, so the buffer must not be reindexed
    // between casting and this call.
    if (c->first && c->last) SetNormalPair(buffer, c->id, c->last->x - c->first->x, c->last->y - c->first->y);
    DeleteCurveInList(c, first, last);
    c = next;
  }
}
