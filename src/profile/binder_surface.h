#ifndef QEN_BINDER_SURFACE_H
#define QEN_BINDER_SURFACE_H
// The height of a binder mesh under a point in top view: the element under
// the point, found through a grid of cells over the binder, interpolated
// with its own shape functions; a warped quadrilateral is the two
// triangles of its fold (quad_surface.h), the trace's facets.

#include "quad_surface.h"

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
// the element under the point on either side: the slopes of the triangles
// (a quadrilateral's two of its fold) that the line crosses or runs along
// the edge of there. A trace of the section has one chord across each
// element, or each triangle of a warped one, and its slope lies within
// these. 0, or 1 when no element lies under the point or the line crosses
// none.
int BinderSlopesAlong(const BinderSurface *surface, double x, double y, double ux, double uy, double *lo,
                      double *hi);

// The height under (px, py) of a quadrilateral taken as the two triangles
// of its fold (quad_surface.h); false outside them.
bool FoldedQuadHeight(const float x[4], const float y[4], const float z[4], QuadFold fold, double px, double py,
                      double *z_out);

#endif
