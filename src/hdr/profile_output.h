#ifndef QEN_PROFILE_OUTPUT_H
#define QEN_PROFILE_OUTPUT_H
// The line-geometry file of the profiles and the arc sampling behind it.

#include <cstdio>

struct OutputFile;

struct GeometryPoint;
struct Curve;
struct Geometry_3D;
struct Profile;

// Number of interior points put on each sampled arc.
constexpr int kArcSamples = 6;
// Arcs of a smaller radius are written as their start point only.
constexpr float kMinSampledRadius = 0.001f;

// Links kArcSamples interior points between the start and the end point of
// every arc of the profile (start->next ... ->end). 0, or 1 when a point
// cannot be allocated (the points of that arc are then freed).
int SmoothProfile(Profile *profile);
int SmoothRadius(GeometryPoint *start, GeometryPoint *end, const GeometryPoint *centre, float axis_x,
                 float axis_y, int count);
int GenerateMorePointsOnRadius(GeometryPoint *start, GeometryPoint *end, const GeometryPoint *centre,
                               const float *rotation, const float *inverse, int count);
struct Line_Arc;
// True when the segment is an arc that SmoothProfile samples.
bool ArcSampled(const Line_Arc *seg);
// Frees the interior points that SmoothProfile linked and clears the links.
void FreeArcSamples(Profile *profile);

// 0 written; 1 when the file cannot be created, written or closed.
int WriteTestGeometry(const Geometry_3D *container, const char *file_name, OutputFile *made = nullptr);
// Single-point records numbered from *counter on; *counter ends after them.
// 0, or 1 on a write error.
int WriteTestPoint(const Geometry_3D *container, std::FILE *stream, int *counter);
int WriteTPoints(const GeometryPoint *point, std::FILE *stream, int number);
// Polyline records numbered from counter on.
int WriteTestLine(const Geometry_3D *container, std::FILE *stream, int counter);
int WriteTLines(const Curve *curve, std::FILE *stream, int number);

#endif
