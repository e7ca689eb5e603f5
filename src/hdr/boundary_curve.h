#ifndef QEN_BOUNDARY_CURVE_H
#define QEN_BOUNDARY_CURVE_H
// The part's outer boundary as a curve of geometry points, the conversions
// between curves, boundary-condition lines and outline lists, the in-plane
// normals of the boundary points (held in u, v of the points) with the fans
// at convex corners, and the projection of the points along their normals
// onto an outer design line.

#include <vector>

struct BCLine;
struct BCPoint;
struct Curve;
struct Geometry_3D;
struct GeometryPoint;
struct Model;
struct Outline;

// One (x, y) pair per curve point, in curve order; zero-filled when it grows.
// Reads past the end give nothing and writes past it are dropped.
struct NormalBuffer {
  std::vector<float> xy;
};
int NormalCount(const NormalBuffer *buffer);
// Grows (zero-filled) or shrinks to the number of pairs.
void ResizeNormals(NormalBuffer *buffer, int pairs);
// false when i lies outside the buffer.
bool GetNormalPair(const NormalBuffer *buffer, int i, float *x, float *y);
void SetNormalPair(NormalBuffer *buffer, int i, float x, float y);

// ---- Boundary walk and conversions ------------------------------------------

// Appends the outer boundary's corner nodes to the curve (counter-clockwise
// for elements running counter-clockwise from +z); the number of points in
// the curve, or -1 (no model, edge or node table, no outer edge, or the walk
// broke off).
int GetOutsideEdgeLine(Model *model, Curve *curve);
void ConvertBCpointToGEOpoint(const BCPoint *bc, GeometryPoint *geo);
void ConvertGEOpointToBCpoint(const GeometryPoint *geo, BCPoint *bc);
// Appends the point at the end of the line and increments the count.
void DefineDoubleListBCPoints(BCLine *line, BCPoint *point, int *count);
void ConvertGEOlineToBCline(Model *model, const Curve *curve, BCLine *line);
Geometry_3D *ConvertBClineToGEOline(Model *model, const BCLine *line, Curve *curve);
void ConvertOutlineCurveToGEOline(Model *model, const Outline *segment, Curve *curve);
// The segments' first points, with open set also the last segment's end.
Geometry_3D *ConvertOutlineListToGEOline(Model *model, const Outline *list, Curve *curve, int open);
void CloseGeoLine(Curve *curve);
void CreatePointCopyOnLine(Curve *curve, const GeometryPoint *point);
// The three curves into the part boundary and the delivered punch and die
// opening lines of the record.
void ConvertGEOlinesToOutlines(Model *model, const Curve *boundary, const Curve *pol, const Curve *dol);

// The curves of the part boundary and the delivered lines (the list the
// caller's, also on status 3): 0; 1 no memory; 2 empty boundary; 3 fewer
// than three curves; 4 no record. With symmetry, the one-point start-end and
// end-end curves are linked.
int GetCurvesFromPmxRcStruct(Model *model, Curve **first, Curve **last, int *symmetry, Curve **start_end,
                             Curve **end_end);

// ---- Normals ----------------------------------------------------------------

// One pair per curve point: the unnormalised sum of the unit outward normals
// of the two sides; at the ends of a symmetric curve the direction from the
// symmetry centre.
void DefineSubRegionsOfMeshEdge(Model *model, const Curve *curve, NormalBuffer *buffer, int symmetry,
                                Curve *start_end, Curve *end_end);
// The buffer's pairs onto the points, then every convex corner of 30 to 179
// degrees replaced by a fan of coincident points about 10 degrees apart.
// *count bounds the new number of points.
void RefineCorners(Curve *curve, const NormalBuffer *buffer, int symmetry, int start_node, int end_node,
                   int *count);
// k > 0 when p was fanned: k + 1 copies inserted after prev.
int CheckPointForRefinement(Curve *curve, GeometryPoint *p, const GeometryPoint *prev, const GeometryPoint *next);
void RedefineNormalsInNorm_storage(Curve *curve, NormalBuffer *buffer);
void RedefineNormalsInPara_pos(Curve *curve, const NormalBuffer *buffer);
// Appends to the list (*first, *last) one two-point curve (the point, its
// hit on the target) per point whose ray along its pair hits the target; the
// curve's id is the point's slot in the buffer.
void ProjectParametrizePol_head(const Curve *curve, const Curve *target, const NormalBuffer *buffer, Curve **first,
                                Curve **last, int symmetry);
// Each ray of the list into its point's slot, then the ray deleted.
void NormalCorrection(Curve **first, Curve **last, NormalBuffer *buffer, int symmetry);

// ---- Operations without a caller --------------------------------------------

// stats[0] mean distance between consecutive points; the others 0.
void ProjectFromLine1ToLine2(const Curve *curve, Curve **head, Curve **tail, float *stats, int closed);
void CheckNormalForVerticalWall(const Model *model, const GeometryPoint *a, const GeometryPoint *b, float *nx,
                                float *ny);
// Rays from first to last (inclusive) that cross a following ray get their
// end points spread evenly between the end points of the rays around the
// crossing run. 1 when anything moved.
int CorrectVertices(Curve *first, Curve *last);
// CorrectVertices repeated over the whole chain until nothing moves.
int CorrectVerticesOfMeshEdge(Curve *head, Curve *tail);
// One pass over the whole chain.
int CorrectVerticesOfMeshEdge1(Curve *head, Curve *tail);

#endif
