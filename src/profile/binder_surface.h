#ifndef QEN_BINDER_SURFACE_H
#define QEN_BINDER_SURFACE_H
// The height of a binder mesh under a point in top view: the element under
// the point, found through a grid of cells over the binder, interpolated
// with its own shape functions; a warped quadrilateral is its two
// triangles, the trace's facets.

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
// (a quadrilateral's two on the diagonal from its first corner) that the
// line crosses or runs along the edge of there. A trace of the section has one chord across each
// element, or each triangle of a warped one, and its slope lies within
// these. 0, or 1 when no element lies under the point or the line crosses
// none.
int BinderSlopesAlong(const BinderSurface *surface, double x, double y, double ux, double uy, double *lo,
                      double *hi);

// A quadrilateral whose two diagonals, where they cross in top view, stand
// apart in height by more than the rounding of written coordinates is
// warped: its surface is then its two triangles on the diagonal from its
// first corner to its third (as the binder projection takes it), which the
// trace follows and the height here takes, so that a landing on the trace
// lies on the binder. A plane one is its own plane.
bool QuadIsWarped(const float x[4], const float y[4], const float z[4]);
// The height of a warped quadrilateral's triangles under (px, py); false
// outside them.
bool WarpedQuadHeight(const float x[4], const float y[4], const float z[4], double px, double py, double *z_out);

#endif
