/*
 * Converts between an element's natural coordinates and points in space. The forward functions
 * share one routine, which weights nodal positions by shape functions and can add an offset along
 * the nodal normals. The inverse starts from the natural origin, calls the thick forward function
 * for the current point, and corrects its guess from the remaining distance until the two points
 * nearly meet. Results come back through pointers and an int status, where 0 means success.
 */
#include <cmath>

#include "model.h"
#include "shape.h"

namespace {

const int MAX_NODES = 9;
const int MAX_ITERATIONS = 1000;
// Compared with a squared length, so the search stops within 0.001 model units of the target.
const double kTolerance = 1e-6;   // squared distance
const double kSingular = 1e-10;   // |det J|
const double kFailed = -10.0;

bool SupportedCount(int n) { return n == 3 || n == 4 || n == 6 || n == 9; }

// Element ids start at 1, and the callers must check the range before coming here.
const Element *ElementOf(const Model *model, int elem_id) {
  if (!model->elements) return nullptr;
  const Element *e = model->elements[elem_id - 1];
  // An element without connectivity is as unusable as a missing one.
  return (e && e->conn) ? e : nullptr;
}

// Codes 1 to 4 stop before any summing. Codes 5 and 6 mark an unusable node but let the loop go
// on, so x, y and z then hold a partial sum, and the last bad node decides the code.
int Position(double r, double s, double t, bool thick, int elem_id, const Model *model, int set,
             int max_set, double *x, double *y, double *z) {
  if (!model || !x || !y || !z || set < 0 || set > max_set) return 1;
  *x = *y = *z = 0.0;
  if (elem_id < 1 || elem_id > model->num_elems) return 2;
  const Element *e = ElementOf(model, elem_id);
  if (!e) return 3;
  int n = e->nodes;
  if (!SupportedCount(n)) return 4;
  // Each block holds n values, not MAX_NODES: with n = 4, node i = 2 of block b is at 4 * b + 2.
  double sh[SHAPE_BLOCKS * MAX_NODES];
  Shape(r, s, n, sh);
  int status = 0;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < n; ++i) {
    int id = e->conn[i];
    if (id < 1 || id > model->num_nodes) {
      status = 5;
      continue;
    }
    const Node *node = ModelNode(model, id);
    if (!node) {
      status = 6;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      double p = node->coord[set][k];
      // A normal component of 0.2 at t = 1 shifts the node by 0.5 * 1 * 0.2 = 0.1.
      if (thick) p += 0.5 * t * node->normal[set][k];
      sum[k] += sh[SHAPE_N * n + i] * p;
    }
  }
  *x = sum[0];
  *y = sum[1];
  *z = sum[2];
  return status;
}

// Determinant of the 3 x 3 matrix with columns a, b, c.
double Det3(const double *a, const double *b, const double *c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - b[0] * (a[1] * c[2] - a[2] * c[1]) +
         c[0] * (a[1] * b[2] - a[2] * b[1]);
}

int Fail(int code, double *r, double *s, double *t, double value) {
  *r = *s = *t = value;
  return code;
}

}  // namespace

int GetRealCoordinatesRS(double r, double s, int elem_id, const Model *model, int set, double *x,
                         double *y, double *z) {
  return Position(r, s, 0.0, false, elem_id, model, set, 2, x, y, z);
}

int GetRealCoordinatesRST(double r, double s, double t, int elem_id, const Model *model, int set,
                          double *x, double *y, double *z) {
  return Position(r, s, t, true, elem_id, model, set, 3, x, y, z);
}

// Codes 1 and 2 leave the outputs unwritten, 3 and 4 set them to 0, and 5 to 7 set them to
// kFailed, so a caller must test the status before using them.
int GetNaturalCoordinates(double x, double y, double z, int elem_id, const Model *model, int set,
                          double *r, double *s, double *t) {
  if (!model || !r || !s || !t) return 1;
  if (elem_id < 1 || elem_id > model->num_elems || set < 0 || set > 2) return 2;
  const Element *e = ElementOf(model, elem_id);
  if (!e) return Fail(3, r, s, t, 0.0);
  const int n = e->nodes;
  if (!SupportedCount(n)) return Fail(4, r, s, t, 0.0);
  const Node *nodes[MAX_NODES];
  for (int i = 0; i < n; ++i) {
    nodes[i] = ModelNode(model, e->conn[i]);
    if (!nodes[i]) return Fail(7, r, s, t, kFailed);
  }

  double q[3] = {0.0, 0.0, 0.0};  // r, s, t
  double sh[SHAPE_BLOCKS * MAX_NODES];
  int evaluations = 0;
  for (;;) {
    Shape(q[0], q[1], n, sh);
    double p[3];
    GetRealCoordinatesRST(q[0], q[1], q[2], elem_id, model, set, &p[0], &p[1], &p[2]);
    ++evaluations;
    double d[3] = {x - p[0], y - p[1], z - p[2]};
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= kTolerance) break;

    double jr[3] = {0.0, 0.0, 0.0}, js[3] = {0.0, 0.0, 0.0}, jt[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        jr[k] += sh[SHAPE_DR * n + i] * nodes[i]->coord[set][k];
        js[k] += sh[SHAPE_DS * n + i] * nodes[i]->coord[set][k];
        jt[k] += sh[SHAPE_N * n + i] * nodes[i]->normal[set][k];
      }
    double det = Det3(jr, js, jt);
    // Tested before the divisions below, which a vanishing determinant would blow up.
    if (std::fabs(det) <= kSingular) return Fail(5, r, s, t, kFailed);
    // Cramer's rule: the distance vector takes the place of the column that belongs to the unknown
    // being solved.
    q[0] += Det3(d, js, jt) / det;
    q[1] += Det3(jr, d, jt) / det;
    q[2] += Det3(jr, js, d) / det;
    if (evaluations >= MAX_ITERATIONS) break;
  }
  // The last allowed evaluation counts as a failure even when it converged.
  if (evaluations >= MAX_ITERATIONS) return Fail(6, r, s, t, kFailed);
  *r = q[0];
  *s = q[1];
  *t = q[2];
  return 0;
}
