// Destroyers of line boundary conditions and the per-kind blocks made so far.
#include <cstdlib>

#include "bc.h"

void BCDestroyNodeList(BCNodeCell *cell) {
  while (cell && cell->prev) cell = cell->prev;
  while (cell) {
    BCNodeCell *next = cell->next;
    std::free(cell);
    cell = next;
  }
}

void BCDestroyDisplacement(BCDisplacementData *data) {
  if (!data) return;
  BCDestroyNodeList(data->nodes);
  std::free(data);
}

void BCDestroyDirection(BCDirectionData *data) {
  if (!data) return;
  BCDestroyNodeList(data->nodes);
  std::free(data);
}

// The record is not unlinked: the caller walks the list.
void BCDestroyBoundaryCondition(LineBoundaryCondition *bc) {
  if (!bc) return;
  BCDestroyDisplacement(bc->displacement);
  BCDestroyDirection(bc->direction);
  std::free(bc->trace);
  std::free(bc);
}
