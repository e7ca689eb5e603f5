#ifndef QEN_BINDER_HEIGHT_H
#define QEN_BINDER_HEIGHT_H
// The height of a binder mesh under a point in top view: the element under
// the point, found through a grid of cells over the binder, interpolated
// with its own shape functions.

struct Model;

namespace pfcheck {

struct BinderSurface;

// Null when the model has no element with valid corners or memory runs out.
BinderSurface *CreateBinderSurface(const Model *binder);
void DestroyBinderSurface(BinderSurface *surface);
// 0 with the height under (x, y); 1 when no element lies under the point.
int BinderHeightUnder(const BinderSurface *surface, double x, double y, double *z);
// The least and largest slope dz/dt of the binder along the top-view unit
// direction (ux, uy) from (x, y), over t from two sizes of the element under
// the point behind it to `ahead` plus two sizes beyond: every chord of the
// binder's section there, as a trace of it has them, climbs within these.
// 0, or 1 when no element lies under the point.
int BinderSlopesAlong(const BinderSurface *surface, double x, double y, double ux, double uy, double ahead,
                      double *lo, double *hi);

}  // namespace pfcheck

#endif
