// The entry points of the die-face lines: the boundary extraction, the
// one-time preparation after the record is made, and the line computation.
#include <cmath>
#include <cstdlib>

#include "PmxRecord.h"
#include "bc.h"
#include "boundary_curve.h"
#include "connectivity.h"
#include "diemeasure.h"
#include "dieface_internal.h"
#include "dieface_lines.h"
#include "fullcheck.h"
#include "geometry3d.h"
#include "linebc.h"
#include "matrix.h"
#include "meshstatus.h"
#include "model.h"
#include "outline.h"
#include "outline_internal.h"
#include "qalloc.h"

namespace {

// A model without a matrix leaves the corresponding snapshot in the record unchanged.
void SnapshotMatrices(const Model *part, const Model *binder, PmxRecord *rc) {
  if (part->matrix) Matrix4by4Copy(part->matrix, rc->part_matrix_pos);
  if (binder && binder->matrix) Matrix4by4Copy(binder->matrix, rc->binder_matrix_pos);
}

// The binder's mesh status as the run gives it, so its outer loop is marked.
void CheckBinder(Model *binder) {
  // An existing status is reused, so the full check runs once per binder. A new one stays attached
  // to the binder after the call.
  if (binder->mesh_status) return;
  MeshStatus *ms = CreateMeshStatus();
  if (!ms) return;
  binder->mesh_status = ms;
  ms->model = binder;
  SortNodesInModel(binder);
  FullMeshCheck(ms);
}

void TakeOverSavedLines(PmxRecord *rc) {
  Outline **l = rc->lists;
  // Each pair is the target followed by the saved input it is replaced from.
  const int pairs[3][2] = {{PMX_POL, PMX_KIND3_INPUT}, {PMX_DOL, PMX_KIND4_INPUT}, {PMX_THIRD_LINE, PMX_KIND5_INPUT}};
  for (const auto &p : pairs) {
    DeleteOutLineListToEmpty(l[p[0]]);
    CopyOutLineList(l[p[1]], l[p[0]]);
  }
}

// The three edit states are handled independently: an edited line replaces its computed one, while
// a line whose state is not positive keeps what it had.
void TakeOverEditedLines(Model *part, Model *binder, PmxRecord *rc) {
  Outline **l = rc->lists;
  if (rc->edit_states[2] > 0) {
    ReCalculateAllLinesFromEditPOL(part, binder, 0);
    DeleteOutLineListToEmpty(l[PMX_KIND3_INPUT]);
  }
  if (rc->edit_states[3] > 0) {
    ReCalculateAllLinesFromEditDOL(part, binder, 0);
    DeleteOutLineListToEmpty(l[PMX_KIND4_INPUT]);
  }
  // A third line needs at least two segments to be taken over. The input is projected in place
  // first, so the copy carries the binder heights.
  if (rc->edit_states[4] > 0 && CountSegments(l[PMX_KIND5_INPUT]) > 1) {
    DeleteOutLineListToEmpty(l[PMX_THIRD_LINE]);
    ProjectOutLineOntoBinder(part, binder, l[PMX_KIND5_INPUT], l[PMX_KIND5_INPUT]);
    CopyOutLineList(l[PMX_KIND5_INPUT], l[PMX_THIRD_LINE]);
    BCConvertOutlineToBC(part, l[PMX_THIRD_LINE], 5);
  }
}

}  // namespace

// A list of one segment or none is left as it is. The constant 0 lets callers add the call to a
// status sum.
int EmptyLongList(Outline *list) {
  if (list && CountSegments(list) > 1) DeleteOutLineListToEmpty(list);
  return 0;
}

// Takes the outer edge through three forms: edge curve, boundary-condition line, then outline. The
// model is positioned in z beforehand, so the call changes the model as well as the list. If no
// outer edge is found, the positioning status is returned and the list is not written.
int GetOutBouPartPOL(Model *model, Outline *list) {
  if (!model) return 1;
  const int positioned = PositionPartBinderInZ(model);
  BCLine *line = QenMake<BCLine>();
  Curve *curve = QenMake<Curve>();
  int status = 1;
  if (line && curve) {
    if (GetOutsideEdgeLine(model, curve) < 0) {
      status = positioned;
    } else {
      ConvertGEOlineToBCline(model, curve, line);
      status = ConvertBCLineToOutline(line, list, 0);
    }
  }
  // The points are separate allocations and have to go before the curve that leads to them.
  if (curve) DestroyCurvePoints(curve);
  std::free(curve);
  BCDestroyLine(line);
  return status;
}

// Stops at the boundary-condition line and, unlike GetOutBouPartPOL, does not position the model.
// The result is 1 whether or not an edge was found; without one the line stays as passed in.
int GetOutBouPartInBCLn(Model *model, BCLine *line) {
  Curve *curve = QenMake<Curve>();
  if (GetOutsideEdgeLine(model, curve) >= 0) ConvertGEOlineToBCline(model, curve, line);
  DestroyCurvePoints(curve);
  std::free(curve);
  return 1;
}

int ProcessMinDesignParms(Model *model) {
  Model *part, *binder;
  if (FindPartAndBinder(model, &part, &binder) != 0 || !part->pmx) return 1;
  // A binder without nodes or elements is treated as no binder at all.
  if (binder && (binder->num_nodes < 1 || binder->num_elems < 1)) binder = nullptr;
  PmxRecord *rc = part->pmx;
  Outline **l = rc->lists;
  SnapshotMatrices(part, binder, rc);
  EmptyLongList(l[PMX_PART_BOUNDARY]);
  GetOutBouPartPOL(part, l[PMX_PART_BOUNDARY]);
  // The copy has to be taken here, because the boundary list is emptied again a few lines below
  // and extracted afresh by ComputeMeshLines.
  CopyOutLineList(l[PMX_PART_BOUNDARY], l[PMX_BOUNDARY_COPY]);
  DesignParameters &dp = rc->dp;
  dp.radius_sum = std::fabs(dp.radius1 + dp.radius2);
  dp.min_radius1 = dp.radius1;
  dp.min_radius2 = dp.radius2;
  EmptyLongList(l[PMX_PART_BOUNDARY]);
  if (binder) {
    CheckBinder(binder);
    Outline *outline = CreateOutline();
    if (outline) GetOutBouPartPOL(binder, outline);
    DeleteOutLineList(outline);
  }
  EmptyLongList(l[PMX_POL]);
  EmptyLongList(l[PMX_DOL]);
  // Raises the third line's offset to radius2 when that is larger: with radius2 = 10 an offset of
  // 6 becomes 10, while 12 stays. A radius2 at or below the threshold changes nothing.
  if (dp.radius2 > 3.937008f && dp.radius2 > dp.third_line_offset) dp.third_line_offset = dp.radius2;
  return 0;
}

// Prepares the record once, extracts the boundary and trims it at the symmetry planes, then gets
// the lines in one of three ways: saved lines as they are, edited lines taken over, or a full
// automatic computation.
int ComputeMeshLines(Model *model) {
  Model *part, *binder;
  if (FindPartAndBinder(model, &part, &binder) != 0 || !part->pmx) return 1;
  PmxRecord *rc = part->pmx;
  Outline **l = rc->lists;
  ShowDieFaceProgress(part, "Start to compute punch opening line, die opening line, etc.");
  rc->recompute = 0;
  SnapshotMatrices(part, binder, rc);
  part->edit_op = 0;
  // Runs once per record, since the flag is set right after whatever the preparation returned. It
  // must precede the extraction below because it empties the boundary list.
  if (rc->params_processed == 0) ProcessMinDesignParms(part);
  rc->params_processed = 1;
  EmptyLongList(l[PMX_PART_BOUNDARY]);
  // MarkupSymmetryLinesOnOutline returns without writing to the record when there are no
  // conditions, so values from an earlier run would survive without this reset.
  ResetSymmetryInforToInitial(rc);
  GetOutBouPartPOL(part, l[PMX_PART_BOUNDARY]);
  MarkupSymmetryLinesOnOutline(part, l[PMX_PART_BOUNDARY], part->line_bcs);
  int v = 0;
  if (rc->from_saved > 0) v = GetInputLinesFromSavedBCDesignLines(part);
  else GetInputLinesFromEditBCDesignLines(part);
  const int *e = rc->edit_states;
  // Saved lines are used unchanged only if none of them was edited. This path returns early,
  // without setting the major dimensions or showing the finishing text.
  if (rc->from_saved == 1 && v > 0 && e[2] == 0 && e[3] == 0 && e[4] == 0) {
    TakeOverSavedLines(rc);
    rc->from_saved = 0;
    return 0;
  }
  // Any nonzero edit state, or saved input that did not qualify above, rules out the automatic
  // computation, which would overwrite the user's lines.
  if (e[2] != 0 || e[3] != 0 || e[4] != 0 || v > 0) TakeOverEditedLines(part, binder, rc);
  else AutoComputeAllLines(part, binder);
  SetupMajorDimensions(part);
  ShowDieFaceProgress(part, "Finish computing punch opening line, die opening line, etc.");
  rc->from_saved = 0;
  return 0;
}
