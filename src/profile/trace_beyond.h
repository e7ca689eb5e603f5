#ifndef QEN_TRACE_BEYOND_H
#define QEN_TRACE_BEYOND_H
// The binder carried on beyond where a trace's landings end, as a binder
// that reaches further would go on: along the top-view line of the last
// segment, its slope changing as the last segments' slopes change (a
// crown falls away ever steeper), straight where they do not.

#include "profile_shape.h"

struct TraceBeyond {
  SectionPoint end;   // where the landings end
  double dx, dy, dz;  // the last segment, to the end
  double chord, run;  // its length and its top-view length
  double slope;       // its slope, positive downwards
  double bend;        // change of slope per length along the trace; 0 straight
  double steepest;    // the slope the bend stops at, either way
};

// The continuation of the trace from its landing end; false when it has no
// segment to land on or its last one stands with no top-view direction.
bool TraceBeyondEnd(const SectionPoint *first, TraceBeyond *out);
// The same from any trace point with a segment before it.
bool TraceBeyondPoint(const SectionPoint *end, TraceBeyond *out);
// The point t beyond the end along the continuation (its length from the
// trace's first point, and the continuation's slope there).
SectionPoint PointBeyond(const TraceBeyond &b, double t);
// The top-view distance from the end to the point t beyond it.
double TopViewBeyond(const TraceBeyond &b, double t);
// The length along the continuation at which it lies `reach` beyond the end
// in top view.
double LengthBeyond(const TraceBeyond &b, double reach);

#endif
