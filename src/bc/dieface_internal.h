#ifndef QEN_DIEFACE_INTERNAL_H
#define QEN_DIEFACE_INTERNAL_H
// Helpers shared by the die-face measure and line files of this directory.

struct Model;
struct Outline;
struct PmxRecord;

// The part's record, made and stored when it has none; null when it cannot
// be made.
PmxRecord *TakeOrMakeRecord(Model *part);
// Vertical positioning and the positioning snapshots; called by the boundary
// extraction only.
int PositionPartBinderInZ(Model *model);
// Sets the model's centre to the mean of its minimum and maximum.
void UpdateModelAverage(Model *model);
// Empties the list when it has more than one segment.
void EmptyLongList(Outline *list);

#endif
