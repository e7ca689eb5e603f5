#ifndef QEN_SHAPE_H
#define QEN_SHAPE_H
// Isoparametric shape functions of the shell elements, and the conversions
// between natural coordinates of an element and positions in space.

struct Model;

// Natural coordinates (r, s) of the element nodes in connectivity order. The
// first eight entries of node9 are the nodes of the 8-node quadrilateral.
extern const double node3[3][2];
extern const double node4[4][2];
extern const double node6[6][2];
extern const double node9[9][2];

// Blocks of the output of Shape, each n values long.
enum {
  SHAPE_N = 0,  // values N_i
  SHAPE_DR,     // dN_i/dr
  SHAPE_DS,     // dN_i/ds
  SHAPE_DRR,    // second derivatives, 6 and 9 nodes only
  SHAPE_DRS,
  SHAPE_DSS,
  SHAPE_BLOCKS
};

// Fills out[SHAPE_BLOCKS * n] for n = 3, 4, 6, 8 and 9 nodes; for any other
// n the array is only zero-filled.
void Shape(double r, double s, int n, double *out);

// Position at (r, s) in coordinate set 0-2. 0, or 1 bad argument or set,
// 2 element id out of range, 3 null element, 4 unsupported node count,
// 5 / 6 a node id out of range / a null node (skipped; the last one counts).
int GetRealCoordinatesRS(double r, double s, int elem_id, const Model *model, int set, double *x,
                         double *y, double *z);

// As above at thickness coordinate t along the node vectors of the set; set 3
// is allowed here.
int GetRealCoordinatesRST(double r, double s, double t, int elem_id, const Model *model, int set,
                          double *x, double *y, double *z);

// Natural coordinates of a point by Newton iteration. 0, or 1 bad argument,
// 2 element id or set out of range, 3 null element, 4 unsupported node count,
// 5 singular Jacobian, 6 no convergence, 7 bad node. Outputs: untouched for 1
// and 2, 0 for 3 and 4, -10.0 for 5 to 7.
int GetNaturalCoordinates(double x, double y, double z, int elem_id, const Model *model, int set,
                          double *r, double *s, double *t);

#endif
