#ifndef QEN_PMX_PROJECTION_H
#define QEN_PMX_PROJECTION_H
// Height of a mesh surface straight below or above a point (coordinate set 0).

struct Model;
struct Node;

// Planar grid of the nodes that belong to an element, for many nearest-node
// searches on one mesh. It holds the node positions at creation: make it
// again after the nodes moved. Create/destroy pair; the cells are filled in
// node id order.
struct NodeGrid {
  double x0, y0;  // lower corner of the nodes' x-y box
  double cell;    // cell edge
  int nx, ny;
  int *start;     // nx * ny + 1 offsets into nodes, cell by cell, row by row
  Node **nodes;
  int *ids;       // each node's index in the model's node array
};
NodeGrid *CreateNodeGrid(const Model *model);
void DestroyNodeGrid(NodeGrid *grid);
// What FindClosestNodeOnModel gives for the model the grid was made of.
Node *FindClosestNodeInGrid(const NodeGrid *grid, float x, float y);
// GetProjectedZFromOneModelToAnother with the nearest node taken from the
// grid of the mesh (a null grid: the plain search).
int GetProjectedZOverGrid(const Model *mesh, const NodeGrid *grid, const float *point, float *height);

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
