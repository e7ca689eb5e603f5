#ifndef QEN_SECTION_INTERNAL_H
#define QEN_SECTION_INTERNAL_H
// Steps of the section-plane construction shared by its files.

struct Curve;
struct GeometryPoint;
struct Model;
struct Profile;
struct TraceIndex;

// Direction, axes and plane normal of the profile of boundary point p
// (node id k) on the boundary curve.
void SetSectionFrame(Model *part, const Curve *boundary, const GeometryPoint *p, Profile *profile);

// End point on the binder outline along p's normal and the trace of the
// section over the binder (through the binder's trace index, which may be
// null); a miss gives an end point at the start and an empty trace. 0, or
// 1 when memory runs out.
int TraceOverBinder(Model *binder, TraceIndex *index, const Curve *outline, const GeometryPoint *p,
                    Profile *profile);

#endif
