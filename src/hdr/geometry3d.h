#ifndef QEN_GEOMETRY3D_H
#define QEN_GEOMETRY3D_H
// Geometry held by a model: single points, curves and B-spline surfaces.

struct Model;

struct GeometryPoint {
  int id;
  int point_number;
  int flag;
  float parameter;
  float x, y, z;
  float u, v;
  int extra[3];
  int extra_int;
  GeometryPoint *next;
  GeometryPoint *prev;
};

struct Curve {
  int id;
  int num_points;
  int state;
  float min[3];
  float max[3];
  GeometryPoint *first;
  GeometryPoint *last;
  GeometryPoint *current;  // reference into the list, not owned
  Curve *next;
  Curve *prev;
};

struct Surface {
  int id;
  int nu, nv;
  int pu, pv;
  float min[3];
  float max[3];
  float *knots_u;    // nu + pu + 1 values
  float *knots_v;    // nv + pv + 1 values
  float *weights;    // one per control point, null when not rational
  float (*ctrl)[3];  // point (iu, iv) at iu + nu * iv
  Curve *bound_head;
  Curve *bound_tail;
  int num_bounds;
  Curve *curve2_head;
  Curve *curve2_tail;
  Surface *next;
  Surface *prev;
};

struct Geometry_3D {
  int words[4];
  int next_curve_id;
  int num_surfaces;
  Surface *surf_head;
  Surface *surf_tail;
  int num_curves;
  Curve *curve_head;
  Curve *curve_tail;
  int num_points;
  GeometryPoint *point_head;
  GeometryPoint *point_tail;
};

// Container life cycle.
Geometry_3D *CreateGeometry_3D(void);
void DestroyGeometry_3DOnly(Geometry_3D *geo);
void DestroyGeometry_3D(Model *model);
void DestroyPoints(GeometryPoint *first);
void DestroyCurvePoints(Curve *curve);
void DestroyCurves(Curve *first);
void DestroySurfaceCurves(Surface *surface);
void DestroySurfaces(Geometry_3D *geo);
int DispDlgYN(void);
int ResetDefaultValList(const int *source, int n, int *target);

// List building: append at the tail and increment *count.
void DefineDoubleListCurvePoints(Curve *curve, GeometryPoint *point, int *count);
void DefineDoubleListOfBoundaries(Surface *surface, Curve *curve, int *count);
void DefineDoubleListSinglePoints(Geometry_3D *geo, GeometryPoint *point, int *count);
void DefineDoubleListSingleCurves(Geometry_3D *geo, Curve *curve, int *count);
void DefineDoubleListOfSurfaces(Geometry_3D *geo, Surface *surface, int *count);
// A null insert-after entry is allowed only on an empty list.
void InsertPointInList(GeometryPoint *after, GeometryPoint *point, GeometryPoint **head,
                       GeometryPoint **tail);
void InsertCurveInList(Curve *after, Curve *curve, Curve **head, Curve **tail);

// Deleting.
void DeletePointInList(GeometryPoint *point, GeometryPoint **head, GeometryPoint **tail);
void DeleteListOfPoints(GeometryPoint **head, GeometryPoint **tail);
// For curves that belong to no container list only.
void DeleteACurve(Curve **curve);
void DeleteCurveInList(Curve *curve, Curve **head, Curve **tail);
void DeleteListOfCurves(Curve **head, Curve **tail);
void DeleteSurfaceInList(Surface *surface, Surface **head, Surface **tail);

// Copying; null when memory runs out.
GeometryPoint *CopyGeometryPoint(const GeometryPoint *point);
// 0, or 1 when a copy could not be made (the points copied so far stay).
int CopyGeometryLine(const Curve *source, Curve *target);
Curve *CopyGeometryLine2(const Curve *source);

// Surface evaluation. basis holds p + 2 floats.
void BSplineBasis(float t, int p, int n, const float *knots, int *first, float *basis);
void PointToWorld(const Surface *surface, float u, float v, float *basis_u, float *basis_v,
                  float *x, float *y, float *z);
// 0, or 1 when the basis buffers could not be allocated.
int ParametricToWorld(Surface *surface);
// counters[1] the next curve id, counters[2] the next point id; null when
// memory runs out or nu, nv are not positive.
Curve *GenerateBoundary(float umin, float vmin, float umax, float vmax, int nu, int nv,
                        int *counters);

// Intersection of segments p1-p2 and p3-p4 in the plane; 0 found, 1 parallel,
// 2-6 the crossing lies outside a segment (see the mode rules).
int LineIntersection2D_UV(const float *p1, const float *p2, const float *p3, const float *p4,
                          float *out, int mode);

// Bounding boxes, written to the model's minimum and maximum. An empty model
// gets an inverted box (minimum FLT_MAX, maximum -FLT_MAX); do not rely on it.
void UpdateMaxMin(Model *model);
int FindMeshMinMax(Model *model);
void ComputeMinMaxAndBounds(Model *model);
void SetPointMinMax(Model *model);
void GetLineMinMax(Model *model, Curve *curve);
void GetSurfaceMinMax(Model *model, Surface *surface);

#endif
