#include <cmath>

#include "matrix.h"
#include "model.h"
#include "normals.h"
#include "qalloc.h"
#include "qassert.h"
#include "topology.h"

namespace {

// Sides whose corners can be read: bounded by the kind, the corners table
// and the connectivity.
int UsableSides(const Element *e) {
  if (!e || !e->conn || e->kind > 5) return 0;
  int sides = e->sides < ElementSides(e->kind) ? e->sides : ElementSides(e->kind);
  for (int i = 0; i < sides; ++i)
    if (corners[e->kind][i] >= e->nodes || corners[e->kind][i + 1] >= e->nodes) return i;
  return sides;
}

// Start and end node of the element's side on the edge; 0, 0 when none.
void SideOnEdge(const Element *e, const Edge *edge, int *start, int *end) {
  *start = *end = 0;
  if (!edge) return;
  for (int i = 0; i < UsableSides(e); ++i) {
    int a = e->conn[corners[e->kind][i]];
    int b = e->conn[corners[e->kind][i + 1]];
    if (a == b) continue;  // a collapsed side joins no neighbour
    if ((a == edge->low && b == edge->high) || (a == edge->high && b == edge->low)) {
      *start = a;
      *end = b;
      return;
    }
  }
}

// New connectivity as 1-based positions of the old one, per kind; node 1 and
// the centre node keep their place.
struct Reversal {
  int count;
  int order[9];
};
const Reversal kReversal[6] = {
    {0, {0}},                                // kind 0
    {4, {1, 4, 3, 2}},                       // 4-node quadrilateral
    {3, {1, 3, 2}},                          // 3-node triangle
    {0, {0}},                                // kind 3: unchanged
    {9, {1, 8, 7, 6, 5, 4, 3, 2, 9}},        // 9-node quadrilateral
    {6, {1, 6, 5, 4, 3, 2}},                 // 6-node triangle
};

void ReverseConnectivity(Element *e) {
  if (!e->conn || e->kind > 5) return;
  const Reversal &rev = kReversal[e->kind];
  // A connectivity that does not match its kind is left alone rather than
  // permuted out of bounds.
  if (rev.count == 0 || e->nodes != rev.count) return;
  int old[9];
  for (int i = 0; i < rev.count; ++i) old[i] = e->conn[i];
  for (int i = 0; i < rev.count; ++i) e->conn[i] = old[rev.order[i] - 1];
}

// The neighbour of element e across its side i, or 0.
int NeighbourAcross(const Model *model, int e_id, const Element *e, int side, const Edge **edge_out) {
  *edge_out = nullptr;
  if (!e->edges || !model->edges) return 0;
  int edge_id = e->edges[side];
  if (edge_id < 1 || edge_id > model->num_edges) return 0;
  const Edge *edge = model->edges[edge_id - 1];
  if (!edge || edge->num_elems <= 0 || !edge->elems) return 0;
  int pos = FindPosOfNotIndex(e_id, edge->elems, edge->num_elems);
  if (pos < 0) return 0;
  int f = edge->elems[pos];
  if (f < 1 || f > model->num_elems) return 0;
  *edge_out = edge;
  return f;
}

}  // namespace

int IsCorrectDirection(const Element *a, const Element *b, const Edge *edge) {
  int a_start, a_end, b_start, b_end;
  SideOnEdge(a, edge, &a_start, &a_end);
  SideOnEdge(b, edge, &b_start, &b_end);
  return (a_start == b_end || a_end == b_start) ? 1 : 0;
}

void CheckAndFlip(Model *model) {
  if (!model || model->num_elems <= 0 || !model->elements) return;
  const int n = model->num_elems;
  unsigned char *visited = QenNew<unsigned char>(static_cast<size_t>(n) + 1);
  int *stack = QenNew<int>(static_cast<size_t>(n) + 1);
  if (!visited || !stack) {
    std::free(visited);
    std::free(stack);
    return;
  }
  int s = 0;
  stack[s++] = 1;
  visited[1] = 1;
  int count = 1;
  int lowest = 1;  // every element below it has been visited
  while (count < n) {
    if (s == 0) {
      while (visited[lowest]) ++lowest;
      stack[s++] = lowest;
      visited[lowest] = 1;
      ++count;
    }
    int e_id = stack[--s];
    const Element *e = ModelElement(model, e_id);
    if (!e) continue;
    const int sides = e->edges ? UsableSides(e) : 0;
    for (int i = 0; i < sides; ++i) {
      const Edge *edge;
      int f_id = NeighbourAcross(model, e_id, e, i, &edge);
      if (f_id == 0 || visited[f_id]) continue;
      stack[s++] = f_id;
      QEN_ASSERT(s <= model->num_elems);
      visited[f_id] = 1;
      ++count;
      if (!IsCorrectDirection(e, ModelElement(model, f_id), edge)) FlipOneNormal(model, f_id);
    }
  }
  std::free(visited);
  std::free(stack);
}

void FlipOneNormal(Model *model, int elem_id) {
  if (!model) return;
  Element *e = ModelElement(model, elem_id);
  if (!e) return;
  ReverseConnectivity(e);
  SingleElementNormalFormation(model, elem_id);
}

void FlipNormal(Model *model) {
  if (!model) return;
  for (int id = 1; id <= model->num_elems; ++id) FlipOneNormal(model, id);
}

void FlipNormalIfNecessary(Model *model) {
  if (!model || !model->control || model->num_elems < 1) return;
  if (DownwardOpenModelNormal(model) == 1) FlipNormal(model);
}

int DownwardOpenModelNormal(const Model *model) {
  if (!model) return 0;
  double sum = 0.0;
  for (int id = 1; id <= model->num_elems; ++id) {
    const Element *e = ModelElement(model, id);
    if (e) sum += ElementArea(model, e) * e->normal[2];
  }
  return sum < 0.0 ? 1 : 0;
}

double ElementArea(const Model *model, const Element *element) {
  if (!model || !element || !element->conn) return 0.0;
  const int n = element->nodes;
  const int count = (n == 3 || n == 6) ? 3 : 4;
  const int step = (n == 6 || n == 9) ? 2 : 1;
  if ((count - 1) * step >= n) return 0.0;
  double R[9];
  Matrix33DblM(R, element->normal);
  const Node *first = ModelNode(model, element->conn[0]);
  if (!first) return 0.0;
  double u[4], v[4];
  for (int k = 0; k < count; ++k) {
    const Node *node = ModelNode(model, element->conn[k * step]);
    if (!node) return 0.0;
    float d[3];
    for (int c = 0; c < 3; ++c) d[c] = node->coord[0][c] - first->coord[0][c];
    u[k] = R[0] * d[0] + R[1] * d[1] + R[2] * d[2];
    v[k] = R[3] * d[0] + R[4] * d[1] + R[5] * d[2];
  }
  double sum = 0.0;
  for (int k = 0; k < count; ++k) {
    int m = (k + 1) % count;
    sum += u[k] * v[m] - u[m] * v[k];
  }
  return 0.5 * sum;
}

void Matrix33DblM(double *out, const float *normal) {
  float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  MatrixGen(m, normal[0], normal[1], normal[2]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[3 * i + j] = m[4 * i + j];
}

void MatrixGen(float *m, float nx, float ny, float nz) {
  double x = nx, y = ny, z = nz;
  double len = std::sqrt(x * x + y * y + z * z);
  if (len < 1e-12) len = 1e-12;
  x /= len;
  y /= len;
  z /= len;
  // Along the y axis the rotation is not defined by the two angles.
  if (std::fabs(y) > 1.001 || (std::fabs(x) < 1e-10 && std::fabs(z) < 1e-10)) return;
  if (y > 1.0) y = 1.0;
  if (y < -1.0) y = -1.0;
  // atan2 also for a tiny x, so the third row is always the normal.
  double ax = std::asin(-y), ay = std::atan2(x, z);
  double sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay);
  const double rows[16] = {cy,      0.0, -sy,     0.0, sy * sx, cx,  cy * sx, 0.0,
                           sy * cx, -sx, cy * cx, 0.0, 0.0,     0.0, 0.0,     1.0};
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(rows[i]);
}
