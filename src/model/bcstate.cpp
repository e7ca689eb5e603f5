/*
 * Creates a BCState and destroys it with its whole list of conditions, whichever link of the list
 * first points at.
 */
#include <cstdlib>

#include "bc.h"
#include "model.h"
#include "qalloc.h"

BCState *CreateBCState(void) { return QenNew<BCState>(); }

int DestroyBCState(BCState *state) {
  if (!state) return 1;
  BoundaryCondition *bc = state->first;
  while (bc && bc->prev) bc = bc->prev;
  while (bc) {
    BoundaryCondition *next = bc->next;
    DestroyBoundaryCondition(bc);
    bc = next;
  }
  std::free(state);
  return 0;
}
