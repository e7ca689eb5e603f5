#ifndef QEN_LINEBC_H
#define QEN_LINEBC_H
// Line boundary conditions: the per-kind data blocks, the entity lists the
// update builds against the mesh, and the update operations. Every list cell
// starts with its next and prev links; a list is held by its first cell.

#include <vector>

#include "bc.h"

struct Model;
struct Element;
struct Edge;
struct Outline;

struct LineSegment {
  LineSegment *next;
  LineSegment *prev;
  int elem;
  int neighbour;  // element across the side the piece runs along, 0 none
  double entry_r, entry_s, exit_r, exit_s;
};

struct BCEdgeEntry {
  BCEdgeEntry *next;
  BCEdgeEntry *prev;
  int elem;
  int low, mid, high;  // mid -1 for a linear edge
};

struct BCElementCell {
  BCElementCell *next;
  BCElementCell *prev;
  int elem;
  unsigned char inside[9];  // per integration point, 1 = inside
};

struct BCEdgeCell {
  BCEdgeCell *next;
  BCEdgeCell *prev;
  Edge *edge;
};

// Free-boundary loop; all cells of one result live in the first loop's array.
struct BCEdgeLoop {
  BCEdgeLoop *next;
  BCEdgeLoop *prev;
  BCEdgeLoop *first_loop;
  BCEdgeCell *cells;  // held by the first loop only
  BCEdgeCell *pool;   // working
  BCEdgeCell *first;  // first cell of this loop
};

struct BCDrawbeadData {
  BCValuePair values[2];
  LineSegment *segments;
};

struct BCLockbeadData {
  BCValuePair values[2];
  BCNodeCell *nodes;
};

struct BCBendlineData {
  BCValuePair values[3];
  LineSegment *segments;
};

struct BCBlankholderData {
  BCValuePair values[4];  // d1, d2, force d3, edge value d4
  BCEdgeEntry *edges;
};

struct BCTailorBlankData {
  int side;  // non-zero: the other side of the line is inside
  int material;
  int value;
  LineSegment *segments;
};

struct BCMinimumPartData {
  int subtype;  // also the side selector of the region update
  int words[2];
  LineSegment *segments;
};

struct BCUDBData {
  LineSegment *segments;
};

struct BCPressurePadData {
  BCValuePair pressure;
  BCElementCell *elements;
};

struct BCCapmxData {
  int kind;      // design-line kind 1-5
  BCLine *line;  // owned, made from the trace
  LineSegment *segments;
};

// Destroyers: each accepts null; list destroyers take any cell of the list.
void BCDestroyLineSegmentList(LineSegment *list);
void BCDestroyEdgeList(BCEdgeEntry *list);
void BCDestroyElementList(BCElementCell *list);
void BCDestroyDrawbead(BCDrawbeadData *data);
void BCDestroyLockbead(BCLockbeadData *data);
void BCDestroyBendline(BCBendlineData *data);
void BCDestroyBlankholder(BCBlankholderData *data);
void BCDestroyTailorBlank(LineBoundaryCondition *bc);
void BCDestroyMinimumPart(BCMinimumPartData *data);
void BCDestroyUDB(BCUDBData *data);
void BCDestroyPressurePad(BCPressurePadData *data);
void BCDestroyCAPMX(BCCapmxData *data);
void DestroyDrawbeadLines(LineBoundaryCondition *bc);

// Opening of a model's condition set; 1 for a null model, else 0.
int BCIgesOpen(Model *model);
void BCConvertOutlineToBC(Model *model, Outline *list, int kind);
// 1 when the symmetry conditions hold two or more nodes; -1 without model or list.
int IsSymmetryInBoudaryCondition(const Model *model);

// Updates of the line kinds.
void BCUpdateOneFeatureLine(Model *model, LineBoundaryCondition *bc);
void UpdateDrawbead(LineBoundaryCondition *bc, Model *model);
void UpdateBendline(LineBoundaryCondition *bc, Model *model);
void UpdateLockbead(LineBoundaryCondition *bc, Model *model);
void UpdateDisplacement(LineBoundaryCondition *bc, Model *model);
void UpdateSymmetry(LineBoundaryCondition *bc, Model *model);
int CloseNodeElementNaturalCoords(int num_nodes, double r, double s);
// The symmetry update's node order: the values (low, mid-side, high node of
// each free edge; -1 skipped) without a repeat of the list's end as it was
// when this value or either of the two values before came up.
std::vector<int> BCSymmetryNodeOrder(const std::vector<int> &values);
// Segment list of a traced line, one segment per run of pieces in an element;
// copy_neighbour also copies the pieces' neighbour ids.
LineSegment *BCTraceSegments(LineBoundaryCondition *bc, Model *model, bool copy_neighbour);
int BCTraceSet(const LineBoundaryCondition *bc);

// In-plane edge normal at a node where two free edges meet.
void BCGetEdgeNormal(const Model *model, Edge *const edges[2], BCNodeCell *cell, int set);
void BCCalcEdgeNormal(const Model *model, Edge *const edges[2], int node, double *nx, double *ny, int set);
void BCCalcInteriorPoint(const Model *model, const Element *elem, int set, double *out, int n1, int n2, int n3);
double CompVectorAngles(double a, double b);

BCEdgeLoop *BCGenerateAllEdgeLists(Model *model);
void BCDestroyAllEdgeLists(BCEdgeLoop *loop);

// Update of one condition by its kind; the line is found anew by its id.
void UpdateBoundaryCondition(LineBoundaryCondition *bc, Model *model);
// Material 1 everywhere (and line 1 values 27 and 29 of the control record 0).
void ResetMaterials(Model *model);
// Geometry flag 1 everywhere.
void ResetGeometry(Model *model);
void CopyLinesegs(LineSegment **dest, const LineSegment *src);

// Regions: tailor blanks, minimum part, pressure pads.
void BCUpdatePressurePad(LineBoundaryCondition *bc, Model *model);
// Signed distance of (r, s) from the element's pad pieces, left positive
// (negated with flip); no_piece 1 when no piece counts (the value is then 0).
double domain_function(const Element *elem, int flip, double r, double s, int *no_piece);
void BCElementListIntegrationPoints(Model *model, Element *elem, BCElementCell **list, int elem_id, int flip);

void UpdateBlankholder(LineBoundaryCondition *bc, Model *model);
void UpdateBlankholderForce(LineBoundaryCondition *bc, Model *model, int flag);

// Design lines (kind 13) and the refills of the die-face record's inputs.
void BCUpdateDesignLine(LineBoundaryCondition *bc, Model *model);
void BCUpdateDesignLinesOnPart(LineBoundaryCondition *bc, Model *model, int kind);
void BCUpdateDesignLinesOutsidePart(LineBoundaryCondition *bc, Model *model, int kind);
// 1 for a null argument or a part without die-face record, 0 for unloaded
// results; otherwise 1 after the outline is written.
int MapClassAOnBinder(BCCapmxData *block, Model *model);
int GetInputLinesFromEditBCDesignLines(Model *model);
int GetInputLinesFromSavedBCDesignLines(Model *model);

// Material means; no caller in the programs.
double FindThickness(const Model *model);
double FindYieldStress(const Model *model);

#endif
