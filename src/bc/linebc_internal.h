#ifndef QEN_LINEBC_INTERNAL_H
#define QEN_LINEBC_INTERNAL_H
// Node-list building shared by the line-kind updates.

#include "linebc.h"

struct TraceElement;

// A double narrowed to float, clamped to the float range (the plain cast of
// a larger value is undefined).
inline float BCFloatOf(double v) {
  if (v > 3.4028234663852886e38) return 3.4028234663852886e38f;
  if (v < -3.4028234663852886e38) return -3.4028234663852886e38f;
  return static_cast<float>(v);
}

void BCAppendNodeCell(BCNodeCell *&head, BCNodeCell *&tail, int node);
// Appends unless the node repeats the last or last-but-one node of the list.
void BCAppendNewNode(BCNodeCell *&head, BCNodeCell *&tail, int node);
// Nodes of each piece with an element record: the corners nearest its entry
// and exit and, in 6- and 9-node elements, the node between them.
BCNodeCell *BCNodesFromPieces(const Model *model, const TraceElement *chain);
// Node list along a traced line (lockbeads; displacements in trace mode).
BCNodeCell *BCTraceNodes(LineBoundaryCondition *bc, Model *model);

#endif
