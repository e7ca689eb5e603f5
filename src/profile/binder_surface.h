#ifndef QEN_BINDER_SURFACE_H
#define QEN_BINDER_SURFACE_H
// The height of a binder mesh under a point in top view: the element under
// the point, found through a grid of cells over the binder, interpolated
// with its own shape functions.

struct Model;
struct BinderSurface;

// Null when the model has no element with valid corners or memory runs out
// (*no_memory, when given, then tells which).
BinderSurface *CreateBinderSurface(const Model *binder, bool *no_memory = nullptr);
void DestroyBinderSurface(BinderSurface *surface);
// 0 with the height under (x, y); 1 when no element lies under the point.
int BinderHeightUnder(const BinderSurface *surface, double x, double y, double *z);
// The least and largest slope dz/dt of the binder along the top-view unit
// direction (ux, uy) through (x, y), over t within one and a half sizes of
// the element under the point on either side: a trace of the section has
// one chord across that element, and its slope lies within these. 0, or 1
// when no element lies under the point or no two samples lie on the binder.
int BinderSlopesAlong(const BinderSurface *surface, double x, double y, double ux, double uy, double *lo,
                      double *hi);

#endif
