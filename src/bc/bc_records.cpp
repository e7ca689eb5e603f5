// The boundary-condition records a model can own. Lines, line conditions and
// solver-form conditions are never filled in a profile run; their destroy
// operations still release whatever a model holds.
#include <cstdlib>

#include "bc.h"
#include "model.h"
#include "qalloc.h"

BCLineState *CreateBCLineState(void) { return QenNew<BCLineState>(); }

int BCDestroyAllBoundaryConditions(Model *model) {
  if (!model) return 1;
  LineBoundaryCondition *bc = model->line_bcs;
  while (bc && bc->prev) bc = bc->prev;
  while (bc) {
    LineBoundaryCondition *next = bc->next;
    std::free(bc);
    bc = next;
  }
  model->line_bcs = nullptr;
  return 0;
}

BoundaryCondition *CreateBoundaryCondition(int kind) {
  BoundaryCondition *bc = QenNew<BoundaryCondition>();
  if (!bc) return nullptr;
  bc->kind = kind;
  bc->kind_default = -1;
  return bc;
}

int DestroyBoundaryCondition(BoundaryCondition *bc) {
  if (!bc) return 1;
  if (bc->prev) bc->prev->next = bc->next;
  if (bc->next) bc->next->prev = bc->prev;
  std::free(bc);
  return 0;
}

void BCDestroyPadPieces(BCPadPiece *newest) {
  while (newest) {
    BCPadPiece *older = newest->prev;
    std::free(newest);
    newest = older;
  }
}
