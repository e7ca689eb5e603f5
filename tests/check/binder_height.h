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

}  // namespace pfcheck

#endif
