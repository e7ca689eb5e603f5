// The update of one line boundary condition by its kind, and the resets the
// solver-file writer runs before the updates.
#include "bc.h"
#include "kmi_control.h"
#include "linebc.h"
#include "model.h"
#include "qalloc.h"

namespace {

// The last line of the set with the id.
BCLine *FindLine(const Model *model, int id) {
  // Id 0 stands for no line, so a condition with line_id 0 gets null even if the set holds a line
  // with that id.
  if (id == 0 || !model->line_state) return nullptr;
  BCLine *l = model->line_state->first;
  while (l && l->prev) l = l->prev;
  BCLine *found = nullptr;
  for (; l; l = l->next)
    if (l->id == id) found = l;
  return found;
}

}  // namespace

void UpdateBoundaryCondition(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !model) return;
  // The pointer is looked up again from the id on each call, before the dispatch, because the
  // handlers read bc->line. With a null result UpdateDisplacement, for one, clears its node lists
  // and stops.
  bc->line = FindLine(model, bc->line_id);
  switch (bc->kind) {
    case LBC_FEATURE_LINE:
    case LBC_FEATURE_LINE2:
      BCUpdateOneFeatureLine(model, bc);
      break;
    case LBC_DRAWBEAD:
      UpdateDrawbead(bc, model);
      break;
    case LBC_LOCKBEAD:
      UpdateLockbead(bc, model);
      break;
    case LBC_BENDLINE:
      UpdateBendline(bc, model);
      break;
    case LBC_BLANKHOLDER:
      UpdateBlankholder(bc, model);
      break;
    case LBC_DISPLACEMENT:
    case LBC_DIRECTED_DISPLACEMENT:
      UpdateDisplacement(bc, model);
      break;
    case LBC_TAILOR_BLANK:
    case LBC_TAILOR_BLANK2:
    case LBC_MINIMUM_PART:
    case LBC_PRESSURE_PAD:
      // One handler serves these four kinds and switches on bc->kind again to pick the data block
      // and the side.
      BCUpdatePressurePad(bc, model);
      break;
    case LBC_DESIGN_LINE:
      BCUpdateDesignLine(bc, model);
      break;
    default:
      break;
  }
  // Unknown kinds reach this line too, so the type follows the kind even where no handler ran.
  if (bc->line) bc->line->type = bc->kind;
}

void ResetMaterials(Model *model) {
  if (!model) return;
  for (int id = 1; id <= model->num_elems; ++id) {
    Element *el = ModelElement(model, id);
    if (!el) continue;
    el->material = 1;
    // The loop variable is a reference, so the writes land in the element's own per-point entries.
    for (short &m : el->ip_material) m = 1;
  }
  if (!model->control) return;
  *KMILineValue(model->control, 27) = 0;
  *KMILineValue(model->control, 29) = 0;
}

// Flag 1 is the starting state. BCUpdatePressurePad calls this for a minimum part and then sets 0
// on the elements wholly inside the line.
void ResetGeometry(Model *model) {
  if (!model) return;
  for (int id = 1; id <= model->num_elems; ++id)
    if (Element *el = ModelElement(model, id)) el->geom_flag = 1;
}

void CopyLinesegs(LineSegment **dest, const LineSegment *src) {
  // An empty source leaves *dest as it was, so a caller that wants an empty result must null it
  // first.
  if (!dest || !src) return;
  while (src->prev) src = src->prev;
  LineSegment *head = nullptr, *tail = nullptr;
  for (; src; src = src->next) {
    LineSegment *c = QenMake<LineSegment>();
    *c = *src;
    // The struct copy also brought the source's links. Both must be replaced, or the new list
    // would run on into the source list.
    c->next = nullptr;
    c->prev = tail;
    if (tail) tail->next = c;
    else head = c;
    tail = c;
  }
  *dest = head;
}
