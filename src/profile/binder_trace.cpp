// End points of the sections and their traces over the binder surface.

#include <cmath>
#include <cstdlib>

#include "bc.h"
#include "binder_surface.h"
#include "geometry3d.h"
#include "model.h"
#include "pmx_geometry.h"
#include "profile.h"
#include "qalloc.h"
#include "section_internal.h"
#include "trace.h"

namespace {

bool AppendPoint(Curve *curve, float x, float y, float z) {
  GeometryPoint *p = QenMake<GeometryPoint>();
  p->x = x;
  p->y = y;
  p->z = z;
  DefineDoubleListCurvePoints(curve, p, &curve->num_points);
  return true;
}

// A free-standing two-point line from a to b, looked at from above, at
// a's height: the cut is the vertical plane through both either way, but
// a line that climbs steeply to b (the top of a binder's skirt) would lie
// too close to the view for the cut, and the walk that stands in for it
// strays from the section.
BCLine *SectionLine(const GeometryPoint *a, const GeometryPoint *b) {
  BCLine *line = QenMake<BCLine>();
  BCPoint *pa = QenMake<BCPoint>(), *pb = QenMake<BCPoint>();
  if (line == nullptr || pa == nullptr || pb == nullptr) {
    std::free(line);
    std::free(pa);
    std::free(pb);
    return nullptr;
  }
  const GeometryPoint *src[2] = {a, b};
  BCPoint *dst[2] = {pa, pb};
  for (int i = 0; i < 2; ++i) {
    dst[i]->pos[0] = src[i]->x;
    dst[i]->pos[1] = src[i]->y;
    dst[i]->pos[2] = a->z;
    dst[i]->view_dir[2] = 1.0;
    dst[i]->flag = static_cast<unsigned char>(i + 1);
    dst[i]->point_num = dst[i]->user_point_num = i + 1;
    dst[i]->line = line;
  }
  pa->next = pb;
  pb->prev = pa;
  line->first = line->current = pa;
  line->last = pb;
  line->count = 2;
  line->id = 1;
  return line;
}

// What the binder's line set held before a trace, so that the automatic
// points the cut puts there can be taken out again: nothing reads them, and
// left in place they would pile up over all sections.
// The binder trace of the section from start to end, or an empty curve
// when the cut finds no piece; null when memory runs out.
Curve *SectionTrace(Model *binder, TraceIndex *index, const GeometryPoint *start, const GeometryPoint *end) {
  BCLine *line = SectionLine(start, end);
  if (line == nullptr) return nullptr;
  // The trace walks the section line itself: cut points inserted into the
  // binder's own line would only have to be taken out again.
  TraceElement *chain = DistanceTraceWithIndex(line, binder, 0, 0, index);
  Curve *trace = GetLineOnBinder(chain, binder);
  FreeElementList(chain);
  BCDestroyLine(line);
  return trace;
}

// The corners of a warped linear quadrilateral, whose surface is the two
// triangles of its fold (quad_surface.h).
struct WarpedCorners {
  float x[4], y[4], z[4];
  QuadFold fold;
};

bool WarpedQuad(const Model *binder, const Element *el, WarpedCorners *q) {
  if (el == nullptr || el->kind != 1 || el->nodes != 4 || el->conn == nullptr) return false;
  for (int k = 0; k < 4; ++k) {
    const Node *n = ModelNode(binder, el->conn[k]);
    if (n == nullptr) return false;
    q->x[k] = n->coord[0][0];
    q->y[k] = n->coord[0][1];
    q->z[k] = n->coord[0][2];
  }
  q->fold = QuadFoldOf(q->x, q->y, q->z);
  return q->fold != kQuadPlane;
}

// A point of a piece: on the element's sides as the cut gives it (the
// triangles meet the sides there), inside it at the triangles' height.
bool AppendOnTriangles(Curve *curve, const WarpedCorners &q, const double *p, const double *rs) {
  double z = p[2];
  const bool inside = std::fabs(rs[0]) < 1.0 && std::fabs(rs[1]) < 1.0;
  if (inside) FoldedQuadHeight(q.x, q.y, q.z, q.fold, p[0], p[1], &z);
  return AppendPoint(curve, float(p[0]), float(p[1]), float(z));
}

// Where the piece crosses the fold between the triangles, strictly between
// its ends: the point on the fold there; nothing to add when it runs along
// the fold or misses it.
bool AppendDiagonalCrossing(Curve *curve, const WarpedCorners &q, const TraceElement *x) {
  const int a = q.fold == kQuadFold13 ? 1 : 0, b = a + 2;
  const double ex = x->entry[0], ey = x->entry[1];
  const double px = x->exit[0] - ex, py = x->exit[1] - ey;
  const double dx = double(q.x[b]) - q.x[a], dy = double(q.y[b]) - q.y[a];
  const double det = dx * py - px * dy;
  if (!(std::fabs(det) > 1e-12 * (px * px + py * py + dx * dx + dy * dy))) return true;
  const double cx = double(q.x[a]) - ex, cy = double(q.y[a]) - ey;
  const double u = (dx * cy - dy * cx) / det, v = (px * cy - py * cx) / det;
  // Ends of the piece within a millionth of it are its own points.
  if (!(u > 1e-6 && u < 1.0 - 1e-6 && v >= 0.0 && v <= 1.0)) return true;
  const double z = q.z[a] + v * (double(q.z[b]) - q.z[a]);
  return AppendPoint(curve, float(ex + u * px), float(ey + u * py), float(z));
}

}  // namespace

Curve *GetLineOnBinder(TraceElement *chain, const Model *binder) {
  Curve *curve = QenMake<Curve>();
  if (curve == nullptr || chain == nullptr) return curve;
  while (chain->prev != nullptr) chain = chain->prev;
  const TraceElement *last = chain;
  bool ok = true;
  for (const TraceElement *x = chain; x != nullptr && ok; x = x->next) {
    WarpedCorners q;
    if (binder != nullptr && WarpedQuad(binder, x->element, &q)) {
      ok = AppendOnTriangles(curve, q, x->entry, x->entry_rs) && AppendDiagonalCrossing(curve, q, x);
    } else {
      ok = AppendPoint(curve, float(x->entry[0]), float(x->entry[1]), float(x->entry[2]));
    }
    last = x;
  }
  WarpedCorners q;
  if (ok && binder != nullptr && WarpedQuad(binder, last->element, &q))
    ok = AppendOnTriangles(curve, q, last->exit, last->exit_rs);
  else if (ok)
    ok = AppendPoint(curve, float(last->exit[0]), float(last->exit[1]), float(last->exit[2]));
  if (!ok) DeleteACurve(&curve);
  return curve;
}

int FindProjectedEndPoints(Profile *profile, float height) {
  if (profile == nullptr || profile->start == nullptr) return 1;
  std::free(profile->end);
  DeleteACurve(&profile->trace);
  const GeometryPoint *s = profile->start;
  profile->end = QenMake<GeometryPoint>();
  profile->trace = QenMake<Curve>();
  if (profile->end == nullptr || profile->trace == nullptr) return 1;
  GeometryPoint *e = profile->end;
  e->x = s->x + 10.0f * height * profile->axis[0];
  e->y = s->y + 10.0f * height * profile->axis[1];
  e->z = 0.0f;
  if (!AppendPoint(profile->trace, s->x, s->y, 0.0f) || !AppendPoint(profile->trace, e->x, e->y, e->z)) return 1;
  return 0;
}

int TraceOverBinder(Model *binder, TraceIndex *index, const Curve *outline, const GeometryPoint *p,
                    Profile *profile) {
  GeometryPoint *hit = FindProjectedPointOnLine(outline, p->x, p->y, p->u, p->v, 0);
  Curve *trace = hit != nullptr ? SectionTrace(binder, index, profile->start, hit) : QenMake<Curve>();
  if (trace == nullptr) {
    std::free(hit);
    return 1;
  }
  if (trace->first == nullptr) {
    // The section misses the binder: it stays empty and is trimmed later.
    std::free(hit);
    hit = CopyGeometryPoint(profile->start);
  }
  profile->end = hit;
  profile->trace = trace;
  return hit != nullptr ? 0 : 1;
}

void UpdateProfile(Profile *first, Profile *last, float offset) {
  for (Profile *p = first; p != nullptr; p = p->next) {
    if (p->start != nullptr) p->start->z -= offset;
    if (p == last) break;
  }
}
