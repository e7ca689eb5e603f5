#ifndef QEN_OUTLINE_OPS_H
#define QEN_OUTLINE_OPS_H
// Offsetting outlines and cleaning up what the offset makes: planar normals,
// the two offsets, local-loop and concave-corner removal, and the opening of
// lists made circular. Points are float triples (x, y, z).

struct Model;
struct Outline;
struct PmxRecord;

// Planar unit normals at the ends of a line (its right-hand normal) or an
// arc (radial). 1 for a null argument, no points or an unknown kind; an arc
// whose centre cannot be found gives that status.
int ComputeOutlinePointNormalIn2D(const Outline *segment, float *start_normal, float *end_normal);
// The normals averaged with those of the neighbouring segments (the list
// taken as closed), except at the symmetry start and end nodes. The sum of
// the normal statuses; 1 for a null argument or a segment without neighbour.
int ComputeOutlinePointAveNormalIn2D(const Outline *segment, float *start_out, float *end_out, int start_node,
                                     int end_node);
// Centre about which q, turned counter-clockwise, reaches p on a circle of
// the radius. 1 for a null argument, |radius| < 5e-05, a chord longer than
// the diameter or a failed solution.
int GetArcCenter(const float *p, const float *q, float radius, float *centre);
// Copies the source and moves each point by the offset along its stored
// offset direction. 1 when a list is null or a segment has no points.
int OffsetForFirstPOL(Model *part, const Outline *source, Outline *target, double offset);
// Copies the source and moves each point in x and y by the offset along the
// averaged planar normal; points at the symmetry nodes move radially from
// the symmetry centre. 1 for a null argument.
int OffsetAnOutlineList(const PmxRecord *rc, const Outline *source, Outline *target, double offset);
// Copies the source and moves each end point to the midpoint with the
// neighbouring segment's end point. 1 when a list is null or a segment has
// no points.
int StetchOutlineList(Model *part, const Outline *source, Outline *target);
// Cuts out local loops of the target (a copy of the source when they
// differ). Post-condition: the list is open and the head's prev link names
// the last segment, so a RemoveConcave after it walks all pairs.
int RemoveLocalLoopInOutline(const Outline *source, Outline *target);
// Crossing of the infinite lines P1P2 and Q1Q2 in the x-y plane (z 0);
// non-zero when they are parallel.
int GetIntersectPointsInTwoLines(const float *P1, const float *P2, const float *Q1, const float *Q2, float *out);
// The line A x + B y + C = 0 through two points; A = 1, B = 0 when their x
// differ by less than 0.001.
int GetLineEquation(const float *p1, const float *p2, float *A, float *B, float *C);
// Solves a x + b y = c, d x + e y = f; 1 for a null output or |det| < 5e-05.
int SoveLinearEqsSet2(float a, float b, float c, float d, float e, float f, float *x, float *y);
// Where X lies on the segment P1P2: 1 inside, 2 at an end, 0 outside, -1 when
// P1 and P2 coincide.
int IsIntersectPntInSegmentMiddle(const float *P1, const float *P2, const float *X);
// Merges pairs of lines meeting at a concave corner of at most settings[0]
// degrees. 1 for a null argument, a source of one segment or a line without
// two points.
int RemoveConcave(const PmxRecord *rc, const Outline *source, Outline *target, const float *settings,
                  int orientation);
// Turn of b against a: orientation 1 gives 1 for a right turn, orientation 0
// for a left turn; -1 when collinear, for another orientation or a segment
// without two points.
int IsConcave(const Outline *a, const Outline *b, int orientation);
// Opens a circular list (clears the head's prev link and the tail's next);
// a separate target gets an open copy. 1 for a null list or a source of one
// segment (opened all the same).
int ConvertCircleListToNoCircle(Outline *source, Outline *target);

#endif
