// Curves of the die-face record's outlines, and the normal buffer.
#include <cstdlib>

#include "PmxRecord.h"
#include "boundary_curve.h"
#include "geometry3d.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"

namespace {

// A one-point curve holding a copy of the point.
Curve *SinglePointCurve(const GeometryPoint *point) {
  Curve *c = QenMake<Curve>();
  if (c && point) CreatePointCopyOnLine(c, point);
  return c;
}

bool HasPoints(const Outline *list) { return list && list->points; }

}  // namespace

// The buffer holds the pairs flat, x before y, so six floats are three pairs; a null buffer counts
// as empty.
int NormalCount(const NormalBuffer *buffer) { return buffer ? static_cast<int>(buffer->xy.size() / 2) : 0; }

void ResizeNormals(NormalBuffer *buffer, int pairs) {
  // Pairs below the new count keep their values and added ones start at zero; a negative count
  // changes nothing.
  if (buffer && pairs >= 0) buffer->xy.resize(2 * static_cast<std::size_t>(pairs), 0.0f);
}

bool GetNormalPair(const NormalBuffer *buffer, int i, float *x, float *y) {
  // NormalCount gives 0 for a null buffer, so this range check also covers that case, and x and y
  // stay untouched.
  if (i < 0 || i >= NormalCount(buffer)) return false;
  *x = buffer->xy[2 * i];
  *y = buffer->xy[2 * i + 1];
  return true;
}

void SetNormalPair(NormalBuffer *buffer, int i, float x, float y) {
  if (i < 0 || i >= NormalCount(buffer)) return;
  buffer->xy[2 * i] = x;
  buffer->xy[2 * i + 1] = y;
}

int GetCurvesFromPmxRcStruct(Model *model, Curve **first, Curve **last, int *symmetry, Curve **start_end,
                             Curve **end_end) {
  if (!first || !last || !symmetry || !start_end || !end_end) return 1;
  *first = *last = *start_end = *end_end = nullptr;
  *symmetry = 0;
  if (!model) return 4;
  if (!model->geometry) model->geometry = CreateGeometry_3D();
  if (!model->geometry) return 1;
  const int kind = GetSymmetryFlagFromPmxRc(model->pmx);
  if (kind == -1) return 4;
  *symmetry = kind != 0 ? 1 : 0;
  Outline *const *lists = model->pmx->lists;
  // With the boundary certain to have points, the first curve made below is the boundary's, which
  // the test on made relies on.
  if (!HasPoints(lists[PMX_PART_BOUNDARY])) return 2;
  const int order[] = {PMX_PART_BOUNDARY, PMX_DELIVERED_POL, PMX_DELIVERED_DOL, PMX_THIRD_LINE};
  int made = 0;
  for (int which : order) {
    if (!HasPoints(lists[which])) continue;
    Curve *c = QenMake<Curve>();
    ConvertOutlineListToGEOline(model, lists[which], c, *symmetry);
    // Without symmetry the outline is a full loop and gets closed. With symmetry it stays open,
    // and the boundary's two end points are handed out as one-point curves.
    if (!*symmetry) {
      CloseGeoLine(c);
    } else if (made == 0) {
      *start_end = SinglePointCurve(c->first);
      *end_end = SinglePointCurve(c->last);
    }
    InsertCurveInList(*last, c, first, last);
    ++made;
  }
  if (*start_end && *end_end) {
    (*start_end)->next = *end_end;
    (*end_end)->prev = *start_end;
  }
  // Success takes at least three of the four outlines. With fewer the result is 3, but the curves
  // already made stay in the caller's list.
  return made >= 3 ? 0 : 3;
}
