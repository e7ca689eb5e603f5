#ifndef QEN_LINEBC_INTERNAL_H
#define QEN_LINEBC_INTERNAL_H
// Node-list building shared by the line-kind updates.

#include "linebc.h"

// Natural coordinates of the nodes for 3, 4, 6 and 9 nodes, else null.
const double (*BCNaturalNodes(int num_nodes))[2];

void BCAppendNodeCell(BCNodeCell *&head, BCNodeCell *&tail, int node);
// Appends unless the node repeats the last or last-but-one node of the list.
void BCAppendNewNode(BCNodeCell *&head, BCNodeCell *&tail, int node);
// Node list along a traced line (lockbeads; displacements in trace mode).
BCNodeCell *BCTraceNodes(LineBoundaryCondition *bc, Model *model);

#endif
