// Debug drawing of one trace piece over its element.
#include "gl_layer.h"
#include "model.h"
#include "trace.h"
#include "trace_internal.h"

void BCShowCurrent(const Model *model, const TraceElement *x, int set, int mode) {
  const Element *el = (model && x) ? ModelElement(model, x->elem) : nullptr;
  if (!el) return;
  float outline[9][3];
  int count = 0;
  for (int i = 0; i < PerimeterCount(el); ++i) {
    const float *p = NodeXYZ(model, el->conn[i], set);
    if (!p) return;
    for (int k = 0; k < 3; ++k) outline[count][k] = p[k];
    ++count;
  }
  // Mode 0 draws a walk piece, any other a cut piece.
  BCGLPieceDrawing d = {outline, count, {0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {1, 1, 0}};
  if (mode != 0) {
    d.point_rgb[0] = 0.0f;
    d.point_rgb[2] = 1.0f;
    d.segment_rgb[0] = 0.0f;
  }
  for (int k = 0; k < 3; ++k) {
    d.entry[k] = x->entry[k];
    d.exit[k] = x->exit[k];
  }
  BCGLDrawPiece(&d);
}
