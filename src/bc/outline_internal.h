#ifndef QEN_OUTLINE_INTERNAL_H
#define QEN_OUTLINE_INTERNAL_H
// Helpers shared by the outline and die-face files of this directory.

struct BCPoint;
struct GeometryPoint;
struct Model;
struct Outline;

// Unit planar direction from a segment's start point to its second point;
// false when it lacks two points.
bool PlanarDirection(const Outline *s, float *d);
// True when the point carries the symmetry node (0 is no node).
bool AtSymmetryNode(const BCPoint *p, int node);
// The segment's second point, null when it has fewer than two.
BCPoint *SecondPoint(const Outline *s);
// The segment's last point, null when it has none.
BCPoint *EndPoint(const Outline *s);
// The number of segments of a list (a circular one counted once).
int CountSegments(const Outline *list);
// New zero point at the position; null when memory runs out.
GeometryPoint *NewGeometryPointAt(float x, float y, float z);

// Gives every point of a copy of the boundary the unit bisector of the
// outward normals of the two edges meeting there; the boundary's own points
// keep their single edge normals. 1 when a list is null.
int ComputeOutwardTangentFromPartEdge(Model *part, Outline *boundary, Outline *out);
// Unit normal of the last element of node a that also holds node b; element
// 1 when none does, a zero normal without it. 0.
int GetElementNormalVectorFromTwoEdgeNodes(const Model *model, int a, int b, float *out);

#endif
