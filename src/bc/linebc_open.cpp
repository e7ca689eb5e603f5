// Opening of a model's condition set, outlines written into design-line
// conditions, and the symmetry query.
#include <cstdlib>

#include "bc.h"
#include "linebc.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"

namespace {

const LineBoundaryCondition *Head(const LineBoundaryCondition *bc) {
  while (bc && bc->prev) bc = bc->prev;
  return bc;
}

}  // namespace

// Returns 0 on success and 1 without a model or when the line set cannot be made. Existing
// conditions are left as they are.
int BCIgesOpen(Model *model) {
  if (!model) return 1;
  SetModelState(model, STATE_BC_OPENED, 1);
  if (model->line_bcs) return 0;
  LineBoundaryCondition *bc = QenMake<LineBoundaryCondition>();
  bc->kind = LBC_FEATURE_LINE;
  bc->active = 1;
  model->line_bcs = bc;
  if (model->line_state) return 0;
  BCLineState *set = CreateBCLineState();
  BCLine *line = QenMake<BCLine>();
  if (!set || !line) {
    BCDestroyLineState(set);
    std::free(line);
    return 1;
  }
  set->display = 1;
  line->id = 1;
  line->display = 3;
  line->state = set;
  // A set with one line has all three pointers on it and a count of 1.
  set->first = set->last = set->current = line;
  set->count = 1;
  model->line_state = set;
  // The id is stored along with the pointer because UpdateBoundaryCondition looks the line up
  // again by id, and there 0 would mean no line.
  bc->line_id = 1;
  bc->line = line;
  return 0;
}

void BCConvertOutlineToBC(Model *model, Outline *list, int kind) {
  if (!model || !list || kind < 1 || kind > 5 || !model->window) return;
  if (!model->dialog) BCIgesOpen(model);
  LineBoundaryCondition *bc = model->line_bcs;
  while (bc && bc->prev) bc = bc->prev;
  // The first design-line condition of the wanted kind takes the outline. If none matches, or it
  // has no line, nothing is written.
  for (; bc; bc = bc->next)
    if (bc->kind == LBC_DESIGN_LINE && bc->capmx && bc->capmx->kind == kind) break;
  if (!bc || !bc->line) return;
  ConvertOutlineToBCLine(list, bc->line);
  // Keeps the id in step with the line, so the next update by id finds this line again.
  bc->line_id = bc->line->id;
}

int IsSymmetryInBoudaryCondition(const Model *model) {
  if (!model || !model->line_bcs) return -1;
  // The count runs over all symmetry conditions together, so one node in each of two conditions is
  // enough for 1. Fewer than two nodes give 0, and a model without conditions gives -1.
  int nodes = 0;
  for (const LineBoundaryCondition *bc = Head(model->line_bcs); bc; bc = bc->next) {
    const BCDisplacementData *d = bc->displacement;
    if (!d || !d->symmetry) continue;
    const BCNodeCell *c = d->nodes;
    while (c && c->prev) c = c->prev;
    for (; c; c = c->next) ++nodes;
  }
  return nodes >= 2 ? 1 : 0;
}
