// Top-view geometry and the vertical projection of points onto the binder.

#include <algorithm>
#include <cmath>
#include <vector>

#include "binder_projection.h"
#include "model.h"
#include "quad_surface.h"

float DistanceBetweenTopView(const float a[3], const float b[3]) {
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  return std::sqrt(dx * dx + dy * dy);
}

float Det3by3Lib(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32,
                 float a33) {
  return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
}

int GetPlaneThrough3PointsLib(const float p1[3], const float p2[3], const float p3[3], float abc_out[3],
                              float *d_out) {
  const float a = Det3by3Lib(p1[1], p1[2], 1, p2[1], p2[2], 1, p3[1], p3[2], 1);
  const float b = Det3by3Lib(p1[2], p1[0], 1, p2[2], p2[0], 1, p3[2], p3[0], 1);
  const float c = Det3by3Lib(p1[0], p1[1], 1, p2[0], p2[1], 1, p3[0], p3[1], 1);
  const float d = Det3by3Lib(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2]);
  if (std::fabs(a) < 1e-4f && std::fabs(b) < 1e-4f && std::fabs(c) < 1e-4f) {
    abc_out[0] = abc_out[1] = abc_out[2] = *d_out = kNoValue;
    return -1;
  }
  abc_out[0] = a;
  abc_out[1] = b;
  abc_out[2] = c;
  *d_out = d;
  return 0;
}

int InterpolateZ(const float p1[3], const float p2[3], const float p3[3], const float point[3], float *z_out) {
  float abc[3], d;
  if (GetPlaneThrough3PointsLib(p1, p2, p3, abc, &d) != 0 || std::fabs(abc[2]) < 1e-6f) return 1;
  *z_out = (d - abc[0] * point[0] - abc[1] * point[1]) / abc[2];
  return 0;
}

int PointInPolyForFloat(float x, float y, const float *polygon, int n) {
  if (polygon == nullptr || n < 3) return 0;
  int crossings = 0;
  float lo[2] = {polygon[0], polygon[1]}, hi[2] = {polygon[0], polygon[1]};
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const float xi = polygon[2 * i] - x, yi = polygon[2 * i + 1] - y;
    const float xj = polygon[2 * j] - x, yj = polygon[2 * j + 1] - y;
    if ((yi > 0) != (yj > 0) && (yi * xj - yj * xi) * (yi - yj) > 0) ++crossings;
    lo[0] = std::min(lo[0], polygon[2 * i]);
    lo[1] = std::min(lo[1], polygon[2 * i + 1]);
    hi[0] = std::max(hi[0], polygon[2 * i]);
    hi[1] = std::max(hi[1], polygon[2 * i + 1]);
  }
  if (crossings % 2 == 0) return 0;
  return x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1] ? 1 : 0;
}

namespace {

// Corner k of an element; quadratic kinds keep their corners at even places.
int CornerNode(const Element *el, int k) {
  const bool quadratic = el->kind == ELEM_QUAD9 || el->kind == ELEM_TRIA6;
  return el->conn[quadratic ? 2 * k : k];
}

int CornerCount(const Element *el) {
  switch (el->kind) {
    case ELEM_QUAD4:
    case ELEM_QUAD9: return 4;
    case ELEM_TRIA3:
    case ELEM_TRIA6: return 3;
    default: return 0;
  }
}

// The element's corners in top view, at most four; 0 when a corner is no
// node.
int CornerPolygon(const Model *model, const Element *el, float xy[8], const float *corners[4]) {
  const int n = CornerCount(el);
  const bool quadratic = el->kind == ELEM_QUAD9 || el->kind == ELEM_TRIA6;
  if (n == 0 || el->conn == nullptr || el->nodes < (quadratic ? 2 * n - 1 : n)) return 0;
  for (int k = 0; k < n; ++k) {
    const Node *node = ModelNode(model, CornerNode(el, k));
    if (node == nullptr) return 0;
    corners[k] = node->coord[0];
    xy[2 * k] = node->coord[0][0];
    xy[2 * k + 1] = node->coord[0][1];
  }
  return n;
}

// The fold of a quadrilateral of the corners c.
QuadFold CornersFold(const float *const c[4]) {
  const float x[4] = {c[0][0], c[1][0], c[2][0], c[3][0]}, y[4] = {c[0][1], c[1][1], c[2][1], c[3][1]};
  const float z[4] = {c[0][2], c[1][2], c[2][2], c[3][2]};
  return QuadFoldOf(x, y, z);
}

// The surface height at the point from the first element of the node that
// holds it in top view; the node's own height when none does or the plane
// fails.
float HeightNearNode(const Model *binder, int node_id, const float point[3]) {
  const Node *node = ModelNode(binder, node_id);
  float z = node->coord[0][2];
  float xy[8];
  const float *c[4];
  for (int i = 0; i < node->num_elems; ++i) {
    const Element *el = ModelElement(binder, node->elems[i]);
    const int n = el != nullptr ? CornerPolygon(binder, el, xy, c) : 0;
    if (n == 0 || !PointInPolyForFloat(point[0], point[1], xy, n)) continue;
    // A quadrilateral folds on the diagonal its corners choose, the
    // trace's surface; a plane one on that from its first corner.
    int tri[2][3] = {{0, 1, 2}, {0, 1, 2}};
    if (n == 4) QuadTriangles(CornersFold(c), tri);
    float first[6];
    for (int k = 0; k < 3; ++k) first[2 * k] = xy[2 * tri[0][k]], first[2 * k + 1] = xy[2 * tri[0][k] + 1];
    const int *t = n != 4 || PointInPolyForFloat(point[0], point[1], first, 3) ? tri[0] : tri[1];
    InterpolateZ(c[t[0]], c[t[1]], c[t[2]], point, &z);
    return z;
  }
  return z;
}

struct NearestNode {
  int id = 0;
  float distance = kNoValue;
  float height_gap = kNoValue;
};

// Within 0.001 of the chosen distance the node nearer in z wins.
void Consider(const Node *node, int id, const float point[3], NearestNode *best) {
  const float r = DistanceBetweenTopView(point, node->coord[0]);
  const float dz = std::fabs(point[2] - node->coord[0][2]);
  if (best->id != 0 && std::fabs(r - best->distance) < 0.001f) {
    if (dz >= best->height_gap) return;
  } else if (r >= best->distance) {
    return;
  }
  best->id = id;
  best->distance = r;
  best->height_gap = dz;
}

// The start node may lie on either side of the point.
bool InWindow(const Node *node, const float point[3], float w) {
  return std::fabs(node->coord[0][0] - point[0]) <= w && std::fabs(point[1] - node->coord[0][1]) < w;
}

// Nodes of the sorted chain within the window around the point, walked both
// ways from the start node; the chain is in x order, so each walk stops at
// the first node beyond the window.
int NearestInWindow(const Model *binder, int start, const float point[3], float w) {
  NearestNode best;
  int steps = binder->num_nodes;
  for (int id = start; id != 0 && steps-- > 0;) {
    const Node *node = ModelNode(binder, id);
    if (node == nullptr || node->coord[0][0] - point[0] > w) break;
    if (InWindow(node, point, w)) Consider(node, id, point, &best);
    id = node->sorted_next;
  }
  steps = binder->num_nodes;
  const Node *s = ModelNode(binder, start);
  for (int id = s ? s->sorted_prev : 0; id != 0 && steps-- > 0;) {
    const Node *node = ModelNode(binder, id);
    if (node == nullptr || point[0] - node->coord[0][0] > w) break;
    if (InWindow(node, point, w)) Consider(node, id, point, &best);
    id = node->sorted_prev;
  }
  return best.id;
}

float ProjectFromStart(const Model *binder, int start, const float point[3]) {
  const int chosen = NearestInWindow(binder, start, point, 1.5f * binder->longest_edge);
  return chosen == 0 ? kNoValue : HeightNearNode(binder, chosen, point);
}

bool Projectable(const Model *binder) {
  return binder != nullptr && binder->nodes != nullptr && binder->num_nodes > 0 &&
         ModelNode(binder, binder->first_sorted) != nullptr;
}

// The sorted chain as an array, for many projections.
struct ChainIndex {
  std::vector<int> ids;
  std::vector<float> x;
};

void BuildChainIndex(const Model *binder, ChainIndex *index) {
  int steps = binder->num_nodes;
  for (int id = binder->first_sorted; id != 0 && steps-- > 0;) {
    const Node *node = ModelNode(binder, id);
    if (node == nullptr) break;
    index->ids.push_back(id);
    index->x.push_back(node->coord[0][0]);
    id = node->sorted_next;
  }
}

// The first chained node whose x exceeds the point's, else the last.
int StartNode(const ChainIndex &index, float x) {
  const auto it = std::upper_bound(index.x.begin(), index.x.end(), x);
  const size_t k = it == index.x.end() ? index.x.size() - 1 : size_t(it - index.x.begin());
  return index.ids[k];
}

}  // namespace

float ComputeProjectPointOnZ(Model *binder, const float point[3]) {
  if (!Projectable(binder) || point == nullptr) return kNoValue;
  int start = binder->first_sorted, steps = binder->num_nodes;
  for (const Node *node = ModelNode(binder, start); node && node->coord[0][0] <= point[0] && steps-- > 0;) {
    if (ModelNode(binder, node->sorted_next) == nullptr) break;
    start = node->sorted_next;
    node = ModelNode(binder, start);
  }
  return ProjectFromStart(binder, start, point);
}

int PositionBinderPart(Model *part, Model *binder, float *offset_out) {
  float offset = 0.0f;
  int rc = 0;
  if (part != nullptr && part->nodes != nullptr && part->num_nodes > 0) {
    float lowest = kNoValue;
    if (binder == nullptr) {
      for (int i = 0; i < part->num_nodes; ++i) lowest = std::min(lowest, part->nodes[i]->coord[0][2]);
    } else if (Projectable(binder)) {
      ChainIndex index;
      BuildChainIndex(binder, &index);
      for (int i = 0; i < part->num_nodes && !index.ids.empty(); ++i) {
        const float *p = part->nodes[i]->coord[0];
        const float z = ProjectFromStart(binder, StartNode(index, p[0]), p);
        if (z != kNoValue) lowest = std::min(lowest, p[2] - z);
      }
    }
    if (lowest == kNoValue) {
      rc = binder != nullptr ? 1 : 0;
    } else {
      offset = lowest;
      for (int i = 0; i < part->num_nodes; ++i) part->nodes[i]->coord[0][2] -= offset;
    }
  } else if (binder != nullptr) {
    rc = 1;
  }
  if (offset_out != nullptr) *offset_out = offset;
  return rc;
}
