#ifndef QEN_DIEFACE_INTERNAL_H
#define QEN_DIEFACE_INTERNAL_H
// Helpers shared by the die-face measure and line files of this directory.

struct LineBoundaryCondition;
struct Model;
struct Outline;
struct PmxRecord;

// The part's record, made and stored when it has none; null when it cannot
// be made.
PmxRecord *TakeOrMakeRecord(Model *part);
// A progress text, formatted "\t %s", for the model's window.
void ShowDieFaceProgress(Model *model, const char *text);
// Vertical positioning and the positioning snapshots; called by the boundary
// extraction only.
int PositionPartBinderInZ(Model *model);
// Sets the model's centre to the mean of its minimum and maximum.
void UpdateModelAverage(Model *model);
// Empties the list when it has more than one segment; 0.
int EmptyLongList(Outline *list);

// The automatic computation of the three lines; the summed status of its
// steps (0 for a part without record).
int AutoComputeAllLines(Model *part, Model *binder);
// The z of every point: the binder height below it, 0 without binder.
int SetUp3rdLnZCoord(Model *binder, Outline *list);
// The edited punch or die opening line taken over.
int ReCalculateAllLinesFromEditPOL(Model *part, Model *binder, int flag);
int ReCalculateAllLinesFromEditDOL(Model *part, Model *binder, int flag);
// Counts the symmetry conditions, removes the boundary segments lying on a
// symmetry plane and finds kind, start and end node and centre. The
// reference node is never written.
int FilterSymmetryLinesOnOutline(Outline *boundary, const Outline *copy, LineBoundaryCondition *conditions,
                                 int *count, int *kind, int *start_node, int *end_node, int *ref_node,
                                 float *centre);

#endif
