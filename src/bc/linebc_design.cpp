// Design-line conditions: the traced line turned into the die-face record's
// input outlines.
#include <cstdlib>

#include "PmxRecord.h"
#include "bc.h"
#include "linebc.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"
#include "shape.h"

namespace {

// Turns design-line conditions into the input outlines of the die-face record. Kinds 1 and 2 are
// traced over the part's elements first, and the outline comes from the traced segments; kinds 3
// to 5 pass the drawn line on as it is. The two GetInputLines functions walk all conditions of a
// model, empty the input list of the matching kind and refill it, one for lines in an edited state
// and the other for saved ones.
Outline *InputList(PmxRecord *rc, int kind) {
  static const int kList[6] = {-1, PMX_KIND1_INPUT, PMX_KIND2_INPUT, PMX_KIND3_INPUT, PMX_KIND4_INPUT,
                               PMX_KIND5_INPUT};
  return kind >= 1 && kind <= 5 ? rc->lists[kList[kind]] : nullptr;
}

void ClearDesignBlock(BCCapmxData *data) {
  BCDestroyLineSegmentList(data->segments);
  // The block lives on and is filled again, so the pointers must not keep pointing at freed lists.
  data->segments = nullptr;
  BCDestroyLine(data->line);
  data->line = nullptr;
}

bool AppendPoint(BCLine *line, double x, double y, double z) {
  BCPoint *p = CreateBCPoint();
  if (!p) return false;
  p->pos[0] = static_cast<float>(x);
  p->pos[1] = static_cast<float>(y);
  p->pos[2] = static_cast<float>(z);
  p->line = line;
  p->prev = line->last;
  if (line->last) line->last->next = p;
  else line->first = p;
  line->last = line->current = p;
  // Numbers start at 1, and count grows only when a point was really created.
  p->point_num = p->user_point_num = ++line->count;
  return true;
}

// Entry, midpoints between consecutive segments, and the last exit.
BCLine *LineFromSegments(const Model *model, const LineSegment *segs) {
  if (!segs) return nullptr;
  BCLine *line = QenMake<BCLine>();
  auto real = [&](int elem, double r, double s, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    GetRealCoordinatesRS(r, s, elem, model, 0, &out[0], &out[1], &out[2]);
  };
  double p[3], q[3];
  real(segs->elem, segs->entry_r, segs->entry_s, p);
  AppendPoint(line, p[0], p[1], p[2]);
  const LineSegment *s = segs;
  // The exit of one segment and the entry of the next become a single point halfway between them:
  // x values of 10.0 and 10.2 give 10.1. Three segments thus yield four points.
  for (; s->next; s = s->next) {
    real(s->elem, s->exit_r, s->exit_s, p);
    real(s->next->elem, s->next->entry_r, s->next->entry_s, q);
    AppendPoint(line, 0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1]), 0.5 * (p[2] + q[2]));
  }
  real(s->elem, s->exit_r, s->exit_s, p);
  AppendPoint(line, p[0], p[1], p[2]);
  return line;
}

bool IsDesignLine(const LineBoundaryCondition *bc) { return bc->kind == LBC_DESIGN_LINE && bc->capmx; }

// Starts from the head, whichever condition the model points to. The visitor may overwrite result,
// so the last write is returned, and the starting value comes back when nothing was written. The
// visitor must not free the condition, whose next link is read afterwards.
template <class Visit>
int ForEachDesignLine(Model *model, int result, Visit visit) {
  if (!model || !model->line_bcs) return result;
  LineBoundaryCondition *bc = model->line_bcs;
  while (bc->prev) bc = bc->prev;
  for (; bc; bc = bc->next) {
    if (!IsDesignLine(bc)) continue;
    if (!model->pmx) return result;
    visit(bc, bc->capmx->kind, &result);
  }
  return result;
}

}  // namespace

void BCUpdateDesignLine(LineBoundaryCondition *bc, Model *model) {
  if (!bc || !model || bc->kind != LBC_DESIGN_LINE) return;
  // The record is made on demand, so that the recompute request has a place to be stored.
  if (!model->pmx) model->pmx = CreatePmxRecord();
  if (model->pmx) model->pmx->recompute = 1;
}

int MapClassAOnBinder(BCCapmxData *block, Model *model) {
  if (!block || !model) return 1;
  Model *part = model, *binder = nullptr;
  FindPartAndBinder(model, &part, &binder);
  if (!part->pmx) return 1;
  // Below this state the input list is left as it is.
  if (GetModelState(part, STATE_RESULTS) < 2) return 0;
  const int set = binder ? 1 : 3;
  const int s = IsSymmetryInBoudaryCondition(part);
  BCLine *line = QenMake<BCLine>();
  for (const LineSegment *seg = block->segments; seg; seg = seg->next) {
    double x = 0, y = 0, z = 0;
    // A segment whose position cannot be computed is left out, and the others still form the line.
    if (GetRealCoordinatesRST(seg->entry_r, seg->entry_s, 0.0, seg->elem, part, set, &x, &y, &z) != 0) continue;
    if (!AppendPoint(line, x, y, z)) {
      BCDestroyLine(line);
      return 1;
    }
  }
  ConvertBCLineToOutline(line, part->pmx->lists[PMX_KIND1_INPUT], s);
  BCDestroyLine(line);
  return 1;
}

void BCUpdateDesignLinesOnPart(LineBoundaryCondition *bc, Model *model, int kind) {
  if (!bc || !model || !IsDesignLine(bc)) return;
  BCCapmxData *data = bc->capmx;
  ClearDesignBlock(data);
  // Tracing has to come first: kind 1 reads the segments and kind 2 the line built from them.
  // Without a drawn line the block stays empty.
  if (bc->line) data->segments = BCTraceSegments(bc, model, false);
  data->line = LineFromSegments(model, data->segments);
  const int s = IsSymmetryInBoudaryCondition(model);
  if (kind == 1) MapClassAOnBinder(data, model);
  else if (kind == 2 && model->pmx && data->line)
    ConvertBCLineToOutline(data->line, InputList(model->pmx, 2), s);
}

void BCUpdateDesignLinesOutsidePart(LineBoundaryCondition *bc, Model *model, int kind) {
  if (!bc || !model || !IsDesignLine(bc)) return;
  const int s = IsSymmetryInBoudaryCondition(model);
  // These kinds keep no trace, so whatever the block still holds is dropped even when no outline
  // is made.
  ClearDesignBlock(bc->capmx);
  if (bc->line && model->pmx && kind >= 3 && kind <= 5) ConvertBCLineToOutline(bc->line, InputList(model->pmx, kind), s);
}

int GetInputLinesFromEditBCDesignLines(Model *model) {
  return ForEachDesignLine(model, 1, [&](LineBoundaryCondition *bc, int k, int *result) {
    // Kinds count from 1 and the states from 0, so kind 3 reads entry 2. Any other kind gets state
    // 0 and matches neither branch.
    const int state = k >= 1 && k <= 5 ? model->pmx->edit_states[k - 1] : 0;
    // Kinds 1 and 2 need state 2 and leave the result alone; kinds 3 to 5 also accept state 1 and
    // turn the result from 1 to 0.
    if ((k == 1 || k == 2) && state == 2) {
      DeleteOutLineListToEmpty(InputList(model->pmx, k));
      BCUpdateDesignLinesOnPart(bc, model, k);
    } else if (k >= 3 && k <= 5 && (state == 1 || state == 2)) {
      DeleteOutLineListToEmpty(InputList(model->pmx, k));
      *result = 0;
      BCUpdateDesignLinesOutsidePart(bc, model, k);
    }
  });
}

int GetInputLinesFromSavedBCDesignLines(Model *model) {
  // The result is -1 when no condition matched; otherwise the last match decides, so kind 4
  // followed by kind 2 gives 0.
  return ForEachDesignLine(model, -1, [&](LineBoundaryCondition *bc, int k, int *result) {
    if (k == 1 || k == 2) {
      DeleteOutLineListToEmpty(InputList(model->pmx, k));
      *result = 0;
      BCUpdateDesignLinesOnPart(bc, model, k);
    } else if (k >= 3 && k <= 5) {
      DeleteOutLineListToEmpty(InputList(model->pmx, k));
      *result = 1;
      BCUpdateDesignLinesOutsidePart(bc, model, k);
    }
  });
}
