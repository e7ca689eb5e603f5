// Geometry list building, insertion, deletion and copying.

#include <cstdlib>

#include "dlist.h"
#include "geometry3d.h"
#include "qalloc.h"
#include "qassert.h"

// Points, curves and surfaces all link through next and prev fields.
// A null insert-after entry is allowed only on an empty list.
template <class T>
static void InsertEntry(T *after, T *entry, T **head, T **tail) {
  // A null entry on a list that has members would leave the place of insertion undefined, so it is
  // asserted against.
  QEN_ASSERT(after != nullptr || (*head == NULL && *tail == NULL));
  DListInsertAfter(after, entry, head, tail);
}

// ---- Building ------------------------------------------------------------

void DefineDoubleListCurvePoints(Curve *curve, GeometryPoint *point, int *count) {
  // The list takes the point itself, not a copy, and DestroyCurvePoints later frees it. The count
  // rises only when a point was really added.
  if (curve == nullptr || point == nullptr) return;
  DListAppend(point, &curve->first, &curve->last);
  if (count != nullptr) ++*count;
}

// Boundaries are counted but get no id, unlike the curves that belong directly to the geometry.
void DefineDoubleListOfBoundaries(Surface *surface, Curve *curve, int *count) {
  if (surface == nullptr || curve == nullptr) return;
  DListAppend(curve, &surface->bound_head, &surface->bound_tail);
  if (count != nullptr) ++*count;
}

// The id is the count before it rises: with a count of 5 the point gets id 5 and the count becomes
// 6. Without a count the id stays as it is.
void DefineDoubleListSinglePoints(Geometry_3D *geo, GeometryPoint *point, int *count) {
  if (geo == nullptr || point == nullptr) return;
  if (count != nullptr) point->id = (*count)++;
  DListAppend(point, &geo->point_head, &geo->point_tail);
}

void DefineDoubleListSingleCurves(Geometry_3D *geo, Curve *curve, int *count) {
  if (geo == nullptr || curve == nullptr) return;
  // Curves are numbered by their own counter, in the same way as points.
  if (count != nullptr) curve->id = (*count)++;
  DListAppend(curve, &geo->curve_head, &geo->curve_tail);
}

void DefineDoubleListOfSurfaces(Geometry_3D *geo, Surface *surface, int *count) {
  if (geo == nullptr || surface == nullptr) return;
  // The number is given before the append, so ids follow list order as long as the same counter is
  // used.
  if (count != nullptr) surface->id = (*count)++;
  DListAppend(surface, &geo->surf_head, &geo->surf_tail);
}

// The count and the id are left to the caller; only the links and the list ends change.
void InsertPointInList(GeometryPoint *after, GeometryPoint *point, GeometryPoint **head,
                       GeometryPoint **tail) {
  if (point == nullptr || head == nullptr || tail == nullptr) return;
  InsertEntry(after, point, head, tail);
}

void InsertCurveInList(Curve *after, Curve *curve, Curve **head, Curve **tail) {
  if (curve == nullptr || head == nullptr || tail == nullptr) return;
  InsertEntry(after, curve, head, tail);
}

// ---- Deleting ------------------------------------------------------------

void DeletePointInList(GeometryPoint *point, GeometryPoint **head, GeometryPoint **tail) {
  if (point == nullptr || head == nullptr || tail == nullptr) return;
  // Unlinking reads the point's neighbours and must come before the free. The point has to belong
  // to the list whose ends are passed.
  DListUnlink(point, head, tail);
  std::free(point);
}

void DeleteListOfPoints(GeometryPoint **head, GeometryPoint **tail) {
  if (head == nullptr || tail == nullptr) return;
  DestroyPoints(*head);
  *head = nullptr;
  *tail = nullptr;
}

// Frees a curve with its points when the list ends are not at hand, and clears the caller's
// pointer.
void DeleteACurve(Curve **curve) {
  if (curve == nullptr || *curve == nullptr) return;
  Curve *c = *curve;
  DestroyCurvePoints(c);
  // The neighbours forget the curve; joining them and moving list ends is
  // DeleteCurveInList's business.
  if (c->prev != nullptr && c->prev->next == c) c->prev->next = nullptr;
  // The neighbour is changed only if it still points back at this curve, so one that has been
  // linked elsewhere keeps its link.
  if (c->next != nullptr && c->next->prev == c) c->next->prev = nullptr;
  std::free(c);
  *curve = nullptr;
}

// Takes the curve out and joins its neighbours, moving head or tail when it stood at an end.
void DeleteCurveInList(Curve *curve, Curve **head, Curve **tail) {
  if (curve == nullptr || head == nullptr || tail == nullptr) return;
  DestroyCurvePoints(curve);
  DListUnlink(curve, head, tail);
  std::free(curve);
}

void DeleteListOfCurves(Curve **head, Curve **tail) {
  if (head == nullptr || tail == nullptr) return;
  while (*head != nullptr) DeleteCurveInList(*head, head, tail);
  *head = nullptr;
  *tail = nullptr;
}

// A surface with its curves and its four arrays.
static void FreeSurface(Surface *surface) {
  // Arrays that were not allocated are null, and freeing null does nothing.
  DestroySurfaceCurves(surface);
  std::free(surface->knots_u);
  std::free(surface->knots_v);
  std::free(surface->weights);
  std::free(surface->ctrl);
  std::free(surface);
}

void DeleteSurfaceInList(Surface *surface, Surface **head, Surface **tail) {
  if (surface == nullptr || head == nullptr || tail == nullptr) return;
  DListUnlink(surface, head, tail);
  FreeSurface(surface);
}

// Frees every surface but keeps the container. Ends and count are reset so that new surfaces can
// be added.
void DestroySurfaces(Geometry_3D *geo) {
  if (geo == nullptr) return;
  Surface *s = geo->surf_head;
  while (s != nullptr) {
    Surface *next = s->next;
    FreeSurface(s);
    s = next;
  }
  geo->surf_head = nullptr;
  geo->surf_tail = nullptr;
  geo->num_surfaces = 0;
}

// ---- Copying -------------------------------------------------------------

GeometryPoint *CopyGeometryPoint(const GeometryPoint *point) {
  if (point == nullptr) return nullptr;
  // Fields are copied one by one and the links are left out, so the copy does not point into the
  // source list.
  GeometryPoint *copy = QenMake<GeometryPoint>();
  copy->id = point->id;
  copy->flag = point->flag;
  copy->parameter = point->parameter;
  copy->x = point->x;
  copy->y = point->y;
  copy->z = point->z;
  copy->u = point->u;
  copy->v = point->v;
  for (int i = 0; i < 3; ++i) copy->extra[i] = point->extra[i];
  copy->extra_int = point->extra_int;
  return copy;
}

// Appends copies of the source points behind those the target already has. Source and target may
// be the same curve.
int CopyGeometryLine(const Curve *source, Curve *target) {
  if (source == nullptr || target == nullptr) return 0;
  // Counted first: a curve copied onto itself grows while it is walked.
  int count = 0;
  // A curve of 3 points copied onto itself ends with 6. Walking to the end of the list instead
  // would keep meeting the copies just added.
  for (const GeometryPoint *p = source->first; p != nullptr; p = p->next) count++;
  const GeometryPoint *p = source->first;
  for (int k = 0; k < count; k++, p = p->next) {
    GeometryPoint *copy = QenMake<GeometryPoint>();
    *copy = *p;
    copy->flag = 0;
    // The assignment also copied the links of the source point; they are cleared before the copy
    // joins its new list.
    copy->next = nullptr;
    copy->prev = nullptr;
    DefineDoubleListCurvePoints(target, copy, &target->num_points);
  }
  return 0;
}

// Builds a new curve that the caller owns. It takes over the points with their flags reset; the
// curve's other fields are not copied.
Curve *CopyGeometryLine2(const Curve *source) {
  if (source == nullptr) return nullptr;
  Curve *curve = QenMake<Curve>();
  for (const GeometryPoint *p = source->first; p != nullptr; p = p->next) {
    GeometryPoint *copy = CopyGeometryPoint(p);
    if (copy == nullptr) {
      // The points copied so far are freed with the unfinished curve, so the caller gets either
      // the whole line or null.
      DestroyCurvePoints(curve);
      std::free(curve);
      return nullptr;
    }
    copy->flag = 0;
    DefineDoubleListCurvePoints(curve, copy, &curve->num_points);
  }
  return curve;
}
