#ifndef QEN_NORMALS_H
#define QEN_NORMALS_H
// Corner, element and node normals, and the consistent orientation of the
// element node order.

struct Model;
struct Element;
struct Edge;

// Makes the node order of every connected region agree with its
// lowest-numbered element (flood fill over shared edges).
void CheckAndFlip(Model *model);

// 1 when A and B run through the shared edge in opposite directions
// (consistent orientation), 0 when not.
int IsCorrectDirection(const Element *a, const Element *b, const Edge *edge);

// Reverses the node order of one element (node 1 and a centre node stay) and
// recomputes its normals.
void FlipOneNormal(Model *model, int elem_id);
void FlipNormal(Model *model);
// Flips the whole mesh when it faces down on average.
void FlipNormalIfNecessary(Model *model);
// 1 when the area-weighted z component of the facet normals is negative.
int DownwardOpenModelNormal(const Model *model);

// Signed area of the element's corner polygon in its own plane (positive for
// a node order counter-clockwise about the facet normal).
double ElementArea(const Model *model, const Element *element);

// Rotation (3 x 3 doubles, row-major) whose third row is the unit normal.
void Matrix33DblM(double *out, const float *normal);
// Writes into the 4 x 4 float matrix m (row-major) the rotation whose third
// row is the unit normal; a normal along the y axis leaves m as it was.
void MatrixGen(float *m, float nx, float ny, float nz);

// Recomputes one element's facet, corner and set normals and the set normals
// of its nodes.
void SingleElementNormalFormation(Model *model, int elem_id);
// Recomputes all corner, element and node normals of coordinate sets 0-2.
void CalculateAllNormalsStriped(Model *model);

#endif
