#ifndef QEN_OUTLINE_H
#define QEN_OUTLINE_H
// Points, segments and lists of outlines. The head segment is the list; an
// empty list is a head without points. Every copy makes new points. The list
// operations expect open lists; the walks also stop when they come back to
// the head, so a circular list does not make them run forever.

#include "bc.h"

// ---- Points and segments --------------------------------------------------

// New point: flag byte 1, everything else zero. Null when memory runs out.
BCPoint *CreateBCPoint(void);
// Copies line, position, offset direction, flag, node and point number; keeps
// links, view direction and user-point number. 1 when either is null.
int UpdateBCPointNotPointers(BCPoint *target, const BCPoint *source);
// New empty line segment. Null when memory runs out.
Outline *CreateOutline(void);
// Frees the whole chain that holds the point. Always 0.
int DeleteListPoints(BCPoint *point);
// Frees the segment's points and the segment; it must not be linked. 0.
int DeleteAnOutline(Outline *segment);
// Mode 2 copies only the end points of an arc; a line always gets only its
// end points. The target keeps its links. 1 when either is null, the source
// has no points (the target is then left without points) or memory runs out.
int CopyAnOutline(const Outline *source, Outline *target, int mode);
// As CopyAnOutline mode 0, and the target takes the source's links.
int CopyAWholeOutline(const Outline *source, Outline *target);
// Links the point after the last point of the chain. 1 for a null chain; a
// null point: 0, nothing done.
int AppendPointInTail(BCPoint *first, BCPoint *point);
// Exchanges the contents (not the links) of two points. Mode 2 also makes q
// follow p: p's prev becomes null, q keeps its next. 1 when either is null.
int SwapTwoBCPoints(BCPoint *p, BCPoint *q, int mode);
// Puts the first two points of a segment of up to three points in x, y, z
// order. 1 for a null segment or more than three points.
int SortAnLineInCounterClockwise(Outline *segment);
// out = 1 when b turns left of a. 1 when either segment lacks two points.
int ShouldReOrderNextLineOrNot(const Outline *a, const Outline *b, int *out);
// 1 when |a - b| < tolerance, else 0.
int IsTwoFloatsSame(float a, float b, float tolerance);
// 1 when x, y and z each differ by less than 5e-05; 0 when not; -1 for null.
int IsTwoCoordPointsSame(const float *a, const float *b);

// ---- Lists ----------------------------------------------------------------

// The last segment; null for a null list.
Outline *GetOutlineListTail(Outline *list);
// Into an empty head the segment's content moves (its points become the
// head's and the segment is left without points); the bare segment record
// stays the caller's to free. Otherwise the segment is linked after the last
// segment. 1 for a null list or segment.
int AppendOutLine(Outline *list, Outline *segment);
// Replaces the target's segments by copies of the source's. The target's head
// gets no prev link. 1 for a null list or when memory runs out (what was
// copied stays).
int CopyOutLineList(const Outline *source, Outline *target);
// Copies first..last (following next links) onto the target's segments in
// order, appending new ones when the target is shorter, then cuts the target
// after its first segment whose first point carries the node of last's first
// point. Always 1.
int CopyPartialOutLineList(Outline *list, Outline *first, Outline *last, Outline *target);
// Removes one segment. The head record always stays: the head of a longer
// list takes the second segment's content, the only segment is emptied.
// 1 for a null list or a segment not in the list; null segment: 0.
int DeleteAnOutlineFromList(Outline *list, Outline *segment);
// The same on a circular list, which is circular again after a removal.
int DeleteAnOutlineFromCircleList(Outline *list, Outline *segment);
// Frees all segments after the head and the head's points; the head becomes
// an empty line segment without links. 0.
int DeleteOutLineListToEmpty(Outline *list);
// Frees the list with all its segments and points. 0.
int DeleteOutLineList(Outline *list);

#endif
