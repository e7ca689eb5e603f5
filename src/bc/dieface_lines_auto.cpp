// The automatic computation of the punch opening line, the die opening line
// and the third line, and the take-over of edited lines.
#include <new>
#include <cstdlib>

#include "PmxRecord.h"
#include "bc.h"
#include "dieface_internal.h"
#include "dieface_lines.h"
#include "linebc.h"
#include "mmodel.h"
#include "model.h"
#include "outline.h"
#include "outline_internal.h"
#include "outline_ops.h"
#include "pmx_projection.h"

namespace {

// Shared by every concave pass here, so the punch, die and third lines are treated with the same
// settings.
const float kConcaveSettings[2] = {150.0f, 1.0f};
const int kOrientation = 2;

// Without a binder the status stays 0; the point count lets callers tell an empty list from a
// projected one.
struct Laid {
  int status = 0;  // of the last projection
  int points = 0;
};

// Every point of the list at the binder height below it (0 without binder);
// a projection that delivers no height keeps the previous point's.
Laid LayOntoBinder(const Model *binder, Outline *list) {
  Laid laid;
  float height = 0.0f;
  NodeGrid *grid = binder ? CreateNodeGrid(binder) : nullptr;
  for (Outline *s = list; s; s = s->next == list ? nullptr : s->next)
    for (BCPoint *p = s->points; p; p = p->next) {
      ++laid.points;
      if (!binder) {
        p->pos[2] = 0.0f;
        continue;
      }
      // The projection writes to a scratch value so that a status of 1 cannot disturb the last
      // good height. Heights 5, miss, 7 give 5, 5, 7; a miss on the very first point gives 0.
      float h = height;
      laid.status = GetProjectedZOverGrid(binder, grid, p->pos, &h);
      if (laid.status != 1) height = h;
      p->pos[2] = height;
    }
  DestroyNodeGrid(grid);
  return laid;
}

// Compares the list's address, not its content: a copy of the delivered die line does not count.
bool IsMainDeliveredDOL(const Model *binder, const Outline *list) {
  const MModel *mm = binder ? binder->mmodel : nullptr;
  const Model *main = mm ? mm->main : nullptr;
  return main && main->pmx && main->pmx->lists[PMX_DELIVERED_DOL] == list;
}

// Removes loops, then concave stretches, in place, undoing ring links after each step. The result
// is the sum of the two removal statuses, so 0 means both succeeded.
int CleanUp(const PmxRecord *rc, Outline *target) {
  int s = RemoveLocalLoopInOutline(target, target);
  ConvertCircleListToNoCircle(target, target);
  s += RemoveConcave(rc, target, target, kConcaveSettings, kOrientation);
  ConvertCircleListToNoCircle(target, target);
  return s;
}

// The edited line copied (an offset of zero) into both targets.
int CopyEdited(Model *part, const Outline *edited, Outline *a, Outline *b) {
  return OffsetForFirstPOL(part, edited, a, 0.0) + OffsetForFirstPOL(part, edited, b, 0.0);
}

}  // namespace

// Reports the projection status only for the main model's delivered die line. For other lists a
// failed projection still returns 0, so callers summing statuses do not see it.
int SetUp3rdLnZCoord(Model *binder, Outline *list) {
  if (!list) return 1;
  const Laid laid = LayOntoBinder(binder, list);
  if (!IsMainDeliveredDOL(binder, list)) return 0;
  return laid.points > 0 ? laid.status : 1;
}

// Passing the same list as source and target projects it in place. A failed copy returns before
// any height is touched; otherwise the result is the status of the last point, or 1 for a list
// without points. Without a binder the heights become 0 and the result is 0.
int ProjectOutLineOntoBinder(Model *part, Model *binder, const Outline *source, Outline *target) {
  if (!part || !source || !target) return 1;
  if (source != target) {
    const int copied = CopyOutLineList(source, target);
    if (copied != 0) return copied;
  }
  const Laid laid = LayOntoBinder(binder, target);
  if (!binder) return 0;
  return laid.points > 0 ? laid.status : 1;
}

int ComputeFirstSmoothPOL(Model *part, const Outline *source, Outline *target, float offset) {
  if (!part || !source || !target || !part->pmx) return 1;
  // The offset reads from a private copy, so source and target may be the same list.
  Outline *temp = CreateOutline();
  // A copy cut short would be offset as if whole.
  if (!temp || CopyOutLineList(source, temp) != 0) {
    DeleteOutLineList(temp);
    throw std::bad_alloc();
  }
  int s = OffsetForFirstPOL(part, temp, target, offset);
  // Only a real outward offset is smoothed. At 0.01 or less, negative values included, the line is
  // left as the offset step made it.
  if (offset > 0.01f) {
    s += RemoveLocalLoopInOutline(target, target);
    ConvertCircleListToNoCircle(target, target);
    for (int pass = 0; pass < 3; ++pass) {
      s += RemoveConcave(part->pmx, target, target, kConcaveSettings, kOrientation);
      ConvertCircleListToNoCircle(target, target);
    }
  }
  DeleteOutLineList(temp);
  return s;
}

// The source argument is ignored: the die line is offset from the punch line in the record, so
// PMX_POL must be computed first. With binder_mode 1 and at least two models, the main model's
// record supplies that line instead of the part's.
int ComputeFirstSmoothDOL(Model *part, const Outline *, Outline *target, float offset) {
  if (!part || !target) return 1;
  const MModel *mm = part->mmodel;
  if (mm && mm->binder_mode == 1 && mm->count >= 2 && mm->main) part = mm->main;
  if (!part->pmx) return 1;
  int s = ComputeFirstSmoothPOL(part, part->pmx->lists[PMX_POL], target, offset);
  // These passes run for any offset, on top of the smoothing ComputeFirstSmoothPOL does for
  // offsets above 0.01.
  for (int pass = 0; pass < 3; ++pass) s += CleanUp(part->pmx, target);
  return s;
}

// Each line is built from the one before: the part boundary gives the punch line, the punch line
// the die line, and the die line the third line. The order of the steps is therefore fixed.
// Statuses are summed in s, though some steps are deliberately left out of the sum.
int AutoComputeAllLines(Model *part, Model *binder) {
  PmxRecord *rc = part ? part->pmx : nullptr;
  if (!rc) return 0;
  Outline **l = rc->lists;
  const DesignParameters &dp = rc->dp;
  Outline *binder_outline = CreateOutline(), *directions = CreateOutline();
  if (!binder_outline || !directions) {
    DeleteOutLineList(binder_outline);
    DeleteOutLineList(directions);
    return 1;
  }
  // Fetched up front as the fallback for the third line further down.
  if (binder) GetOutBouPartPOL(binder, binder_outline);
  EmptyLongList(l[PMX_POL]);
  // The result goes to a separate list first and then replaces the boundary, which is still being
  // read while it is computed.
  ComputeOutwardTangentFromPartEdge(part, l[PMX_PART_BOUNDARY], directions);
  int s = CopyOutLineList(directions, l[PMX_PART_BOUNDARY]);
  s += ComputeFirstSmoothPOL(part, l[PMX_PART_BOUNDARY], l[PMX_POL], dp.punch_line_offset);
  s += CopyOutLineList(l[PMX_POL], l[PMX_POL_COPY2]);
  s += EmptyLongList(l[PMX_DOL]);
  s += ComputeFirstSmoothDOL(part, l[PMX_SPARE_A], l[PMX_DOL], dp.die_line_offset);
  s += SetUp3rdLnZCoord(binder, l[PMX_DOL]);
  EmptyLongList(l[PMX_DELIVERED_POL]);
  CopyOutLineList(l[PMX_POL], l[PMX_DELIVERED_POL]);
  s += EmptyLongList(l[PMX_DELIVERED_DOL]);
  CopyOutLineList(l[PMX_DOL], l[PMX_DELIVERED_DOL]);
  s += EmptyLongList(l[PMX_KIND5_INPUT]);
  s += OffsetAnOutlineList(rc, l[PMX_DOL], l[PMX_THIRD_LINE], dp.third_line_offset);
  // Leaves the head's prev link set, so the concave pass walks the whole outline.
  s += RemoveLocalLoopInOutline(l[PMX_THIRD_LINE], l[PMX_THIRD_LINE]);
  s += RemoveConcave(rc, l[PMX_THIRD_LINE], l[PMX_THIRD_LINE], kConcaveSettings, kOrientation);
  s += SetUp3rdLnZCoord(binder, l[PMX_THIRD_LINE]);
  // A nonzero sum from any counted step, not just those of the third line, replaces the third line
  // with the binder's outline. The earlier sum is then dropped and s reports only this copy.
  if (s != 0 && binder) {
    DeleteOutLineListToEmpty(l[PMX_THIRD_LINE]);
    s = CopyOutLineList(binder_outline, l[PMX_THIRD_LINE]);
  }
  // The input lists are emptied before the fresh lines are converted under the matching kinds 3, 4
  // and 5, so that old input does not linger beside them.
  EmptyLongList(l[PMX_KIND3_INPUT]);
  EmptyLongList(l[PMX_KIND4_INPUT]);
  EmptyLongList(l[PMX_KIND5_INPUT]);
  BCConvertOutlineToBC(part, l[PMX_POL], 3);
  BCConvertOutlineToBC(part, l[PMX_DOL], 4);
  BCConvertOutlineToBC(part, l[PMX_THIRD_LINE], 5);
  rc->edit_states[0] = rc->edit_states[1] = 0;
  DeleteOutLineList(binder_outline);
  DeleteOutLineList(directions);
  return s;
}

// Both the punch line and its delivered version are rebuilt from the edited input, which must
// still be filled at this point; the caller empties it afterwards. A flag of 0 or less also
// converts the input to a boundary condition of kind 3.
int ReCalculateAllLinesFromEditPOL(Model *part, Model *, int flag) {
  PmxRecord *rc = part ? part->pmx : nullptr;
  if (!rc) return 0;
  Outline **l = rc->lists;
  DeleteOutLineListToEmpty(l[PMX_POL]);
  DeleteOutLineListToEmpty(l[PMX_DELIVERED_POL]);
  if (flag <= 0) BCConvertOutlineToBC(part, l[PMX_KIND3_INPUT], 3);
  const int s = CopyEdited(part, l[PMX_KIND3_INPUT], l[PMX_POL], l[PMX_DELIVERED_POL]);
  rc->edit_states[2] = 0;
  return s;
}

int ReCalculateAllLinesFromEditDOL(Model *part, Model *binder, int flag) {
  PmxRecord *rc = part ? part->pmx : nullptr;
  if (!rc) return 0;
  Outline **l = rc->lists;
  int s = 0;
  // Heights are set on the edited input before it is copied, so both die lines start from the same
  // z values.
  if (flag < 1) s += SetUp3rdLnZCoord(binder, l[PMX_KIND4_INPUT]);
  s += CopyEdited(part, l[PMX_KIND4_INPUT], l[PMX_DOL], l[PMX_DELIVERED_DOL]);
  // Only the delivered line has its loops removed and its heights laid again; PMX_DOL stays a
  // plain copy of the edit.
  s += RemoveLocalLoopInOutline(l[PMX_DELIVERED_DOL], l[PMX_DELIVERED_DOL]);
  s += SetUp3rdLnZCoord(binder, l[PMX_DELIVERED_DOL]);
  rc->edit_states[3] = 0;
  return s;
}
