// KMI blocks after the boundary conditions: material curves (XXVI, XXVII),
// welded-blank points (XXVIII), friction (XXIX), development table (XXX) and
// the transformation matrix (XXXIII).
#include <cstdio>

#include "kmi_write.h"
#include "kmi_writer.h"
#include "material.h"
#include "model.h"

namespace {

// Selects the title, the material's curve and the header layout in WriteCurveBlock, which serves
// both curve blocks.
enum CurveKind { CURVE_SSC, CURVE_FLC };

// The curve a block writes for the material, or null when its selector does
// not ask for it.
const XYCurve *SelectedCurve(const MatPrp *m, CurveKind kind) {
  // Selector 1 asks for the forming limit curve, 2 for the stress-strain curve and 3 for both. Any
  // other value gives null, as does a selected curve the material does not have.
  if (kind == CURVE_SSC) return m->curve_selector == 2 || m->curve_selector == 3 ? m->ssc : nullptr;
  return m->curve_selector == 1 || m->curve_selector == 3 ? m->flc : nullptr;
}

// Points held by a curve; a last index outside the table counts as far as it holds.
int CurvePoints(const XYCurve *c) {
  // The field last is an index, not a count: -1 is an empty curve and 0 is one point.
  if (!c || c->last < 0) return 0;
  return c->last < XY_CURVE_POINTS ? c->last + 1 : XY_CURVE_POINTS;
}

int WriteCurveBlock(Model *model, std::FILE *stream, CurveKind kind) {
  if (!model || !stream) return 1;
  std::fputs(kind == CURVE_SSC ? "block XXVI:  User Defined Stress-Strain Curves\n"
                               : "block XXVII:  User Defined Forming Limit Curves\n",
             stream);
  MatPrp *head = model->materials ? model->materials->head : nullptr;
  for (MatPrp *m = head; m; m = m->next) {
    // Materials with id 0 get no header. The point loop below repeats this test, so the two stay
    // in step.
    if (m->id == 0) continue;
    const int points = CurvePoints(SelectedCurve(m, kind));
    if (kind == CURVE_SSC) {
      // Ends both texts inside their arrays so that %s cannot run past them. This writes to the
      // model's own material, and a text that fills its array loses its last character.
      m->name[sizeof m->name - 1] = '\0';
      m->description[sizeof m->description - 1] = '\0';
      std::fprintf(stream, "%d %d %d %d %d %f %f \"%s\" \"%s\"\n", m->id, points, 0, 0, 0, 0.0, 0.0, m->name,
                   m->description);
    } else {
      std::fprintf(stream, "%d %d %d %d %d %f %f \n", m->id, points, 0, 0, 0, 0.0, 0.0);
    }
  }
  // Point lines carry no material id. With header counts of 3 and 2, the first three lines belong
  // to the first material and the next two to the second, so the order must not change.
  for (const MatPrp *m = head; m; m = m->next) {
    if (m->id == 0) continue;
    const XYCurve *c = SelectedCurve(m, kind);
    // A null curve counts as 0 points, so c is not followed when no curve was selected.
    for (int i = 0; i < CurvePoints(c); ++i) std::fprintf(stream, "%f %f\n", c->pts[i][0], c->pts[i][1]);
  }
  KMIEndBlock(stream);
  return 0;
}

// Integration points of an element by its node count.
int PointCount(int nodes) {
  // The result is not simply the node count: 6 nodes give 7 points. An unlisted count gives 0, and
  // the element's line then holds only its id and 0.
  switch (nodes) {
    case 3: return 1;
    case 4: return 4;
    case 6: return 7;
    case 9: return 9;
    default: return 0;
  }
}

}  // namespace

int SaveKMIBlockXXVI(Model *model, std::FILE *stream) { return WriteCurveBlock(model, stream, CURVE_SSC); }

int SaveKMIBlockXXVII(Model *model, std::FILE *stream) { return WriteCurveBlock(model, stream, CURVE_FLC); }

int SaveKMIBlockXXVIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XXVIII: Integration Point Information \n", stream);
  int welded = 0;
  for (int id = 1; id <= model->num_elems; ++id) {
    const Element *e = ModelElement(model, id);
    // A negative material number marks the elements this block lists. They are counted first
    // because the count stands in the line above them.
    if (e && e->material < 0) ++welded;
  }
  std::fprintf(stream, "%d  %d  %d  %g  %g\n", welded, 0, 0, 0.0, 0.0);
  // Skips the second scan when nothing was counted. Element ids run from 1 to num_elems inclusive.
  for (int id = 1; welded && id <= model->num_elems; ++id) {
    const Element *e = ModelElement(model, id);
    if (!e || e->material >= 0) continue;
    const int points = PointCount(e->nodes);
    std::fprintf(stream, "%d  %d", id, points);
    // Reads as many entries of ip_material as PointCount gave, at most 9.
    for (int k = 0; k < points; ++k) std::fprintf(stream, "  %d", e->ip_material[k]);
    std::fputs("\n", stream);
  }
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXXIX(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("block XXIX: Friction Table \n", stream);
  if (model->friction)
    std::fprintf(stream, "%g  0  0\n", model->friction->coefficient);
  else
    std::fputs("0.0  0  0\n", stream);
  KMIEndBlock(stream);
  return 0;
}

// The model is not used, so only the stream is checked. The content is fixed.
int SaveKMIBlockXXX(Model *, std::FILE *stream) {
  if (!stream) return 1;
  std::fputs("block XXX: Development Table \n", stream);
  std::fputs("1  1\n", stream);
  const double g = 0.0;
  std::fprintf(stream, "%g  %g  %g  %g  %g  %g  %g  %g  %g  %g\n", g, g, g, g, g, g, g, g, g, g);
  const int d = 0;
  std::fprintf(stream, "%d  %d  %d  %d  %d  %d  %d  %d  %d  %d\n", d, d, d, d, d, d, d, d, d, d);
  KMIEndBlock(stream);
  return 0;
}

int SaveKMIBlockXXXIII(Model *model, std::FILE *stream) {
  if (!model || !stream) return 1;
  std::fputs("BLOCK XXXIII: Transformation Matrix \n", stream);
  if (model->matrix) {
    for (int r = 0; r < 4; ++r) {
      // The matrix is stored row by row in 16 values: row 1, column 3, both counted from 0, is
      // matrix[7].
      for (int c = 0; c < 4; ++c) std::fprintf(stream, "%20.15g  ", model->matrix[4 * r + c]);
      std::fputs("\n", stream);
    }
  } else {
    std::fputs("1.0  0.0  0.0  0.0\n0.0  1.0  0.0  0.0\n0.0  0.0  1.0  0.0\n0.0  0.0  0.0  1.0\n", stream);
  }
  // The translation is written only together with a matrix. Without one, the flag is ignored and
  // the zero line follows the identity matrix.
  if (model->matrix && model->translation_flag >= 1)
    std::fprintf(stream, "1 %20.15g %20.15g %20.15g \n", model->translation[0], model->translation[1],
                 model->translation[2]);
  else
    std::fputs("0    0.0  0.0  0.0\n", stream);
  KMIEndBlock(stream);
  return 0;
}
