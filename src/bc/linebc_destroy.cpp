// Destroyers of line boundary conditions, their per-kind blocks and lists.
#include <cstdlib>

#include "bc.h"
#include "linebc.h"

namespace {

// Frees line boundary conditions together with the blocks and lists hanging from them. FreeList
// does the work for the linked lists, the block destroyers add the block itself, and
// BCDestroyBoundaryCondition calls them one after another before it frees the condition.
template <class T>
void FreeList(T *cell) {
  while (cell && cell->prev) cell = cell->prev;
  while (cell) {
    // The link is read before the cell is freed, since the cell may not be touched afterwards.
    T *next = cell->next;
    std::free(cell);
    cell = next;
  }
}

}  // namespace

// These four take any cell of a list, not just the head, because FreeList first goes back to the
// start. Null is accepted and does nothing.
void BCDestroyNodeList(BCNodeCell *cell) { FreeList(cell); }
void BCDestroyLineSegmentList(LineSegment *list) { FreeList(list); }
void BCDestroyEdgeList(BCEdgeEntry *list) { FreeList(list); }
void BCDestroyElementList(BCElementCell *list) { FreeList(list); }

// A block destroyer frees the block's list, then the block.
#define QEN_BLOCK_DESTROYER(name, type, list_destroyer, field) \
  void name(type *data) {                                      \
    if (!data) return;                                         \
    list_destroyer(data->field);                               \
    std::free(data);                                           \
  }

// Each of these accepts null, so a condition can pass all its block pointers without checking
// which kind it is. The caller's pointer is not cleared.
QEN_BLOCK_DESTROYER(BCDestroyDisplacement, BCDisplacementData, BCDestroyNodeList, nodes)
QEN_BLOCK_DESTROYER(BCDestroyDirection, BCDirectionData, BCDestroyNodeList, nodes)
QEN_BLOCK_DESTROYER(BCDestroyDrawbead, BCDrawbeadData, BCDestroyLineSegmentList, segments)
QEN_BLOCK_DESTROYER(BCDestroyLockbead, BCLockbeadData, BCDestroyNodeList, nodes)
QEN_BLOCK_DESTROYER(BCDestroyBendline, BCBendlineData, BCDestroyLineSegmentList, segments)
QEN_BLOCK_DESTROYER(BCDestroyBlankholder, BCBlankholderData, BCDestroyEdgeList, edges)
QEN_BLOCK_DESTROYER(BCDestroyMinimumPart, BCMinimumPartData, BCDestroyLineSegmentList, segments)
QEN_BLOCK_DESTROYER(BCDestroyUDB, BCUDBData, BCDestroyLineSegmentList, segments)
QEN_BLOCK_DESTROYER(BCDestroyPressurePad, BCPressurePadData, BCDestroyElementList, elements)

#undef QEN_BLOCK_DESTROYER

// The condition keeps its (now dangling) reference; callers clear it.
void BCDestroyTailorBlank(LineBoundaryCondition *bc) {
  if (!bc || !bc->tailor) return;
  BCDestroyLineSegmentList(bc->tailor->segments);
  std::free(bc->tailor);
}

void BCDestroyCAPMX(BCCapmxData *data) {
  if (!data) return;
  BCDestroyLineSegmentList(data->segments);
  BCDestroyLine(data->line);  // points, then the line
  std::free(data);
}

void DestroyDrawbeadLines(LineBoundaryCondition *bc) {
  if (!bc || !bc->drawbead) return;
  BCDestroyLineSegmentList(bc->drawbead->segments);
  // Only the segments go, while the block stays in use. The null keeps a later BCDestroyDrawbead
  // from freeing the same list again.
  bc->drawbead->segments = nullptr;
}

// The record is not unlinked: the caller walks the list.
void BCDestroyBoundaryCondition(LineBoundaryCondition *bc) {
  if (!bc) return;
  // This one takes the condition instead of the block, and the pointer it leaves behind is not
  // read again before the condition itself is freed.
  BCDestroyTailorBlank(bc);
  BCDestroyLineSegmentList(bc->segments);
  BCDestroyDrawbead(bc->drawbead);
  BCDestroyLockbead(bc->lockbead);
  BCDestroyBendline(bc->bendline);
  BCDestroyBlankholder(bc->blankholder);
  BCDestroyDisplacement(bc->displacement);
  BCDestroyMinimumPart(bc->minimum_part);
  BCDestroyUDB(bc->udb);
  BCDestroyDirection(bc->direction);
  BCDestroyPressurePad(bc->pressure_pad);
  BCDestroyCAPMX(bc->capmx);
  // The trace is released as one plain allocation, and free accepts null. The condition must come
  // last, because the calls above read their pointers from it.
  std::free(bc->trace);
  std::free(bc);
}
