// Life cycle of a model's geometry container and its owned lists.

#include <cstdlib>
#include <cstring>

#include "geometry3d.h"
#include "model.h"
#include "qalloc.h"

Geometry_3D *CreateGeometry_3D(void) { return QenNew<Geometry_3D>(); }

// Frees the list from the given point onward. The link is read before its point is freed.
void DestroyPoints(GeometryPoint *first) {
  while (first != nullptr) {
    GeometryPoint *next = first->next;
    std::free(first);
    first = next;
  }
}

// Empties the curve but keeps it; the cleared pointers allow it to be refilled or emptied again.
void DestroyCurvePoints(Curve *curve) {
  if (curve == nullptr) return;
  DestroyPoints(curve->first);
  curve->first = nullptr;
  curve->last = nullptr;
  curve->current = nullptr;
}

// A curve owns its points, so they go first. The caller's head pointer is left dangling and must
// be reset.
void DestroyCurves(Curve *first) {
  while (first != nullptr) {
    Curve *next = first->next;
    DestroyCurvePoints(first);
    std::free(first);
    first = next;
  }
}

// Both curve lists belong to the surface, which itself stays allocated.
void DestroySurfaceCurves(Surface *surface) {
  if (surface == nullptr) return;
  DestroyCurves(surface->bound_head);
  surface->bound_head = nullptr;
  surface->bound_tail = nullptr;
  surface->num_bounds = 0;
  DestroyCurves(surface->curve2_head);
  surface->curve2_head = nullptr;
  surface->curve2_tail = nullptr;
}

// Surfaces, curves and points go before the container that holds their heads. The caller's pointer
// is not cleared; DestroyGeometry_3D does that for a model.
void DestroyGeometry_3DOnly(Geometry_3D *geo) {
  if (geo == nullptr) return;
  DestroySurfaces(geo);
  DestroyCurves(geo->curve_head);
  geo->num_curves = 0;
  geo->curve_head = nullptr;
  geo->curve_tail = nullptr;
  DestroyPoints(geo->point_head);
  geo->num_points = 0;
  geo->point_head = nullptr;
  geo->point_tail = nullptr;
  std::free(geo);
}

void DestroyGeometry_3D(Model *model) {
  if (model == nullptr) return;
  DestroyGeometry_3DOnly(model->geometry);
  model->geometry = nullptr;
}

int DispDlgYN(void) { return 0; }

// Copies n integers between arrays that must not overlap. The result is 0 whether or not anything
// was copied.
int ResetDefaultValList(const int *source, int n, int *target) {
  if (source != nullptr && target != nullptr && n > 0)
    std::memcpy(target, source, static_cast<std::size_t>(n) * sizeof(int));
  return 0;
}
