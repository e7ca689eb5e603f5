#ifndef QEN_SHAPE_SEARCH_H
#define QEN_SHAPE_SEARCH_H
// The bisection the shape searches share: both ends first, no search without
// a bracket, midpoints until the bracket is narrower than 0.001 or 999 tried.

#include "trace_tolerances.h"

// Value of the searched function at p; a non-zero return stops the search
// at that point.
typedef int (*SearchFunction)(double p, void *context, double *value);

struct Bisection {
  double a, b;    // the current ends
  double fa, fb;  // their values
  double mid;     // last midpoint tried; the first one when none was
  int midpoints;  // midpoints tried
  int stopped;    // the function stopped the search at mid
};

constexpr int kSearchMidpoints = 999;

// The width of the bracket is |b - a| * scale. Returns -1 when the ends do
// not bracket (or an end stopped the search), else 0 with the search done.
int bisect(double a, double b, double scale, SearchFunction f, void *context, Bisection *out);

#endif
