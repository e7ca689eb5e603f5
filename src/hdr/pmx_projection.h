#ifndef QEN_PMX_PROJECTION_H
#define QEN_PMX_PROJECTION_H
// Height of a mesh surface straight below or above a point (coordinate set 0).

struct Model;
struct Node;

// 0 on success. 1 for a null argument or a mesh without a node that belongs
// to an element (height not written). Any other value: the element search or
// the iteration failed; the height is then the best found (the nearest
// node's height when no element holds the point).
int GetProjectedZFromOneModelToAnother(const Model *mesh, const float *point, float *height);
// The node of at least one element nearest to (x, y) in the plane; the first
// in id order on a tie. Null for a null model or none.
Node *FindClosestNodeOnModel(const Model *model, float x, float y);
// An element of the node that holds the point in the x-y plane, or 0.
int FindElementFromCloseNode(const Model *model, const Node *node, const float *point);
// Whether the ray from p towards larger x along the line a x + c y + b = 0
// crosses the segment AB: 1 it does, 0 it does not, 2 it passes through an
// end, -1 the lines are parallel.
int IsLine1PosVecCrossingInLine2Seg(const float *A, const float *B, const float *p, float a, float c, float b);

#endif
