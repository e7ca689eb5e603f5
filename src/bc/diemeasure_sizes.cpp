// Major and minor sizes of the punch and die opening lines.
#include "PmxRecord.h"
#include "diemeasure.h"
#include "dieface_internal.h"
#include "model.h"
#include "outline.h"
#include "outline_internal.h"

namespace {

// The edited line when it holds more than one segment, else the computed one;
// null when the edited list itself is missing.
const Outline *SizedLine(const PmxRecord *rc, int edited, int computed) {
  const Outline *e = rc->lists[edited];
  if (!e) return nullptr;
  return CountSegments(e) > 1 ? e : rc->lists[computed];
}

// Returns 0 also when there is no line to measure; the record then keeps the sizes it had.
int LineSizes(Model *model, bool punch) {
  Model *part, *binder;
  if (FindPartAndBinder(model, &part, &binder) != 0) return 1;
  PmxRecord *rc = TakeOrMakeRecord(part);
  if (!rc || !model->matrix) return 1;
  const Outline *line = punch ? SizedLine(rc, PMX_KIND3_INPUT, PMX_POL) : SizedLine(rc, PMX_KIND4_INPUT, PMX_DOL);
  if (line) ComputeMajorDimension(line, punch ? &rc->pol_major : &rc->dol_major, punch ? &rc->pol_minor : &rc->dol_minor);
  return 0;
}

}  // namespace

int ComputeMajorDimension(const Outline *list, float *major, float *minor) {
  if (!list || !major || !minor) return 1;
  float lo[2] = {1.0e30f, 1.0e30f}, hi[2] = {-1.0e30f, -1.0e30f};
  const Outline *s = list;
  // The walk ends at a null link or back at the head, so open lists and rings both work.
  do {
    for (const BCPoint *p = s->points; p; p = p->next)
      for (int k = 0; k < 2; ++k) {
        if (p->pos[k] < lo[k]) lo[k] = p->pos[k];
        if (p->pos[k] > hi[k]) hi[k] = p->pos[k];
      }
    s = s->next;
  } while (s && s != list);
  const float dx = hi[0] - lo[0], dy = hi[1] - lo[1];
  *major = dx > dy ? dx : dy;
  *minor = dx > dy ? dy : dx;
  return 0;
}

int ComputePunchMajorDimension(Model *model) { return LineSizes(model, true); }

int ComputeDieMajorDimension(Model *model) { return LineSizes(model, false); }

int SetupMajorDimensions(Model *model) {
  if (!model || !model->pmx) return 1;
  // The sum counts the failed measurements: 0 when both went through, 2 when neither did.
  return ComputePunchMajorDimension(model) + ComputeDieMajorDimension(model);
}
