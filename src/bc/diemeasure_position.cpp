// Vertical positioning of part and binder, model translation, matrix
// comparison and the refresh of the measures after a move or an edit.
#include <cmath>

#include "PmxRecord.h"
#include "bc.h"
#include "diemeasure.h"
#include "dieface_internal.h"
#include "geometry3d.h"
#include "matrix.h"
#include "mmodel.h"
#include "model.h"
#include "outline.h"
#include "topology.h"

namespace {

// Shifts part or binder in z to a set distance from each other, compares matrices within a
// tolerance, and brings the measures up to date after a move. PositionPartBinderInZ builds a pure
// z translation and hands it to TranslateModelDblM, which moves nodes and matrix together and, in
// binder mode 1, calls ReFlushDieFaceResults on the main model. That refresh reads edit_op and the
// edit marks to decide whether a recompute is due, so the order of clearing and moving matters.
const double kMatrixTolerance = 0.001;
enum { kTz = 11 };  // row 3, column 4 of a row-major 4x4 matrix

void Translation(double dz, double *T) {
  SetDM4by4ToI(T);
  T[kTz] = dz;
}

void CopyMatrix(const Model *m, double *snapshot) {
  if (m && m->matrix) Matrix4by4Copy(m->matrix, snapshot);
}

// The lowest start point of the boundary, else the lowest node.
float LowestBoundaryZ(Model *part, const Outline *boundary) {
  float lo;
  if (FindMaxAndMinZCoInOutline(boundary, nullptr, &lo) == 0) return lo;
  UpdateMaxMin(part);
  return part->min[2];
}

bool EditOpMarksAnEdit(const Model *m) { return m && m->edit_op >= 2 && m->edit_op <= 10; }

}  // namespace

void UpdateModelAverage(Model *model) {
  for (int i = 0; i < 3; ++i) model->center[i] = 0.5f * (model->min[i] + model->max[i]);
}

int FindMaxAndMinZCoInOutline(const Outline *list, float *max_z, float *min_z) {
  if (!list) return 1;
  float hi = -1.0e30f, lo = 1.0e30f;
  bool counted = false;
  const Outline *s = list;
  do {
    // Segments with fewer than two points are passed over, and of the others only the first point
    // is read.
    if (s->points && s->points->next) {
      const float z = s->points->pos[2];
      if (z > hi) hi = z;
      if (z < lo) lo = z;
      counted = true;
    }
    s = s->next;
  } while (s && s != list);
  // The outputs stay untouched in this case, and LowestBoundaryZ falls back to the nodes.
  if (!counted) return 1;
  if (max_z) *max_z = hi;
  if (min_z) *min_z = lo;
  return 0;
}

// The result has three values, so callers must compare it with 1: the -1 for a missing matrix
// would also pass as true. Elements are compared one by one; a difference of 0.0005 still counts
// as the same, 0.002 does not.
int IsTwoMatrixSame(const double *a, const double *b) {
  if (!a || !b) return -1;
  for (int i = 0; i < 16; ++i)
    if (std::fabs(a[i] - b[i]) > kMatrixTolerance) return 0;
  return 1;
}

int IsIdenticalMatrix(const double *m) {
  if (!m) return -1;
  double identity[16];
  SetDM4by4ToI(identity);
  return IsTwoMatrixSame(m, identity);
}

void TranslateModelDblM(Model *model, const double *T) {
  if (!model || !T) return;
  for (int i = 0; i < model->num_nodes; ++i) {
    Node *n = model->nodes ? model->nodes[i] : nullptr;
    if (!n) continue;
    // Only the fourth column of T reaches the nodes, while the matrix below takes the whole of T.
    // T must therefore be a pure translation, or the two drift apart.
    for (int k = 0; k < 3; ++k) n->coord[0][k] = static_cast<float>(n->coord[0][k] + T[4 * k + 3]);
  }
  if (model->matrix) MatMultDb4by4(T, model->matrix, model->matrix);
  UpdateMaxMin(model);
  ElementCenterPosition(model);
  // The centre is the middle of min and max, so it has to follow UpdateMaxMin.
  UpdateModelAverage(model);
  BCUnTip(model, T);
  const MModel *mm = model->mmodel;
  if (mm && mm->main && mm->main->pmx && mm->binder_mode == 1) ReFlushDieFaceResults(mm->main);
}

int PositionPartBinderInZ(Model *model) {
  Model *part, *binder;
  if (FindPartAndBinder(model, &part, &binder) != 0 || !part->pmx) return 1;
  PmxRecord *rc = part->pmx;
  double T[16];
  if (!binder) {
    // Brings the lowest boundary point to max_raise: with max_raise 5 and a lowest point at 12 the
    // shift is -7.
    Translation(rc->dp.max_raise - LowestBoundaryZ(part, rc->lists[PMX_PART_BOUNDARY]), T);
    // Cleared before the move, because the move can trigger the refresh, which would take a value
    // from 2 to 10 as an edit and ask for a recompute.
    part->edit_op = 0;
    if (rc->dp.positioning >= 2) TranslateModelDblM(part, T);
    CopyMatrix(part, rc->part_matrix_pos);
    return 0;
  }
  // When there is a binder, it is the one that moves, and only on a call made for another model
  // than the binder itself.
  if (model == binder) return 0;
  UpdateMaxMin(part);
  float pz = part->min[2], bz = part->min[2];
  const int status = GetInitialContactPointZCoord(part, &pz, &bz);
  // Puts the binder max_raise below the part at the contact point: pz = 50, bz = 20 and max_raise
  // = 5 give a shift of 25, which lifts the binder there to 45.
  Translation((pz - rc->dp.max_raise) - bz, T);
  binder->edit_op = 0;
  if (rc->dp.positioning >= 2) TranslateModelDblM(binder, T);
  CopyMatrix(binder, rc->binder_matrix_pos);
  return status;
}

int ReFlushDieFaceResults(Model *model) {
  if (!model) return 1;
  const MModel *mm = model->mmodel;
  Model *main = mm && mm->main ? mm->main : model;
  Model *binder = nullptr;
  if (mm && mm->list1) {
    const ModelListMember *m = mm->list1;
    // The binder is the first list member, or the second when the main model comes first.
    if (m->model == main) m = m->next;
    binder = m ? m->model : nullptr;
  }
  ComputeLiftHeight(main);
  const int status = ComputeMinDrawDepth(main);
  PmxRecord *rc = main->pmx;
  if (!rc) return status;
  unsigned char *marks = rc->edit_marks;
  const bool marked = marks[0] == 1 || marks[1] == 1 || marks[4] == 1;
  // A mark alone is not enough; one of the two models must also carry an edit operation. The marks
  // are cleared once they have led to a request, so one edit does not ask twice.
  if (marked && (EditOpMarksAnEdit(main) || EditOpMarksAnEdit(binder))) {
    rc->recompute = 1;
    rc->params_processed = 0;
    marks[0] = marks[1] = marks[4] = 0;
  }
  return status;
}
