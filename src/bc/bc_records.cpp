// The boundary-condition records a model can own. Lines, line conditions and
// solver-form conditions are never filled in a profile run; their destroy
// operations still release whatever a model holds.
#include <cstdlib>

#include "bc.h"
#include "model.h"
#include "qalloc.h"

BCLineState *CreateBCLineState(void) { return QenMake<BCLineState>(); }

int BCDestroyAllBoundaryConditions(Model *model) {
  if (!model) return 1;
  LineBoundaryCondition *bc = model->line_bcs;
  while (bc && bc->prev) bc = bc->prev;
  while (bc) {
    LineBoundaryCondition *next = bc->next;
    BCDestroyBoundaryCondition(bc);
    bc = next;
  }
  model->line_bcs = nullptr;
  return 0;
}

void BCDestroyPadPieces(BCPadPiece *newest) {
  while (newest) {
    BCPadPiece *older = newest->prev;
    std::free(newest);
    newest = older;
  }
}
