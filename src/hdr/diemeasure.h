#ifndef QEN_DIEMEASURE_H
#define QEN_DIEMEASURE_H
// Measures of the part against the binder kept in the die-face record: draw
// class and depth per node (node result slots 7 and 8), minimum draw depth,
// lift height, opening-line sizes, and the vertical placement of part and
// binder with the matrix snapshots that tell whether anything moved.

struct Model;
struct Outline;

enum { RESULT_DRAW_CLASS = 7, RESULT_DRAW_DEPTH = 8 };

// Class 1, 3, 5, 7 or 9 of a node from the z of its averaged unit normal.
int DrawClassOfNormalZ(float nz);

// Draw class and depth of every part node; the smallest depth to *minimum.
// 1 when the part or the output is null or a result cannot be made.
int ComputeDrawDepthPerNode(Model *part, Model *binder, float *minimum);
// Recomputes the draw depth when part or binder moved or none is stored.
int ComputeMinDrawDepth(Model *model);
int ComputeLiftHeight(Model *model);
// The lowest point of the part and the binder height below it. Outputs stay
// untouched when no node qualifies; callers set them first.
int GetInitialContactPointZCoord(Model *model, float *part_z, float *binder_z);
// Largest and smallest z of the start points of segments with two points or
// more. 1 when the list is null or no segment counts.
int FindMaxAndMinZCoInOutline(const Outline *list, float *max_z, float *min_z);
// Moves the nodes by the matrix's translation column and accumulates the
// matrix into the model's transformation.
void TranslateModelDblM(Model *model, const double *T);
// 1 when no element differs by more than 0.001; -1 for a null matrix.
int IsTwoMatrixSame(const double *a, const double *b);
int IsIdenticalMatrix(const double *m);
// x-y extents of all points of the list, the larger as major. 1 for a null
// argument.
int ComputeMajorDimension(const Outline *list, float *major, float *minor);
int ComputePunchMajorDimension(Model *model);
int ComputeDieMajorDimension(Model *model);
int SetupMajorDimensions(Model *model);
int ReFlushDieFaceResults(Model *model);

#endif
