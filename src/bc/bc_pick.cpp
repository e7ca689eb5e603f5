// Picking in window pixels. Neither program has a view to pick in.
#include "bc_pick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bc.h"
#include "gl_layer.h"
#include "model.h"
#include "shape.h"
#include "trace_internal.h"

namespace {

// Cross product of pq and px, twice the signed area of triangle pqx. Its sign tells on which side
// of pq the point x lies.
double Edge2(const double *p, const double *q, const double *x) {
  return (q[0] - p[0]) * (x[1] - p[1]) - (q[1] - p[1]) * (x[0] - p[0]);
}

double PixelDist2(const double *a, const double *b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

bool Between(double x, double a, double b) { return x >= std::min(a, b) && x <= std::max(a, b); }

// Even-odd test on the element's window outline: an odd number of edges crossed by the pixel's ray
// means inside. A pixel exactly on a perimeter node counts as inside at once.
bool ContainsPixel(const BCPickInput *in, const Element *el, const double *pix) {
  const int np = PerimeterCount(el);
  int crossings = 0;
  for (int i = 0; i < np; ++i) {
    const double *p = in->node_win[el->conn[i] - 1];
    // Node ids start at 1 and the window array at 0; the modulo closes the outline from the last
    // node to the first.
    const double *q = in->node_win[el->conn[(i + 1) % np] - 1];
    if (p[0] == pix[0] && p[1] == pix[1]) return true;
    crossings += BCPixelCrossLine(pix, p, q);
  }
  return crossings % 2 == 1;
}

// Guards the id-based lookups that follow: an element with even one node the model does not hold
// is rejected.
bool NodesInRange(const Model *model, const Element *el) {
  for (int i = 0; i < el->nodes; ++i)
    if (!ModelNode(model, el->conn[i])) return false;
  return true;
}

// Sub-triangles of an element, as connectivity positions.
std::vector<std::array<int, 3>> SubTriangles(const Element *el) {
  switch (el->nodes) {
    case 3: return {{0, 1, 2}};
    case 4: return {{0, 1, 2}, {0, 2, 3}};
    // Six-node elements run corner, midside, corner around the edge, so this gives three corner
    // triangles and the middle one joining midsides 1, 3 and 5.
    case 6: return {{0, 1, 5}, {1, 2, 3}, {3, 4, 5}, {1, 3, 5}};
    case 9: {
      std::vector<std::array<int, 3>> t;
      // A fan around the centre node at position 8, using the eight perimeter nodes in turn; the
      // last triangle wraps from 7 to 0.
      for (int i = 0; i < 8; ++i) t.push_back({8, i, (i + 1) % 8});
      return t;
    }
    default: return {};
  }
}

}  // namespace

// For (0,0), (4,0), (0,4) and pixel (1,1) the weights are 0.5, 0.25 and 0.25, so the result is
// -0.25. Pixel (4,4) has weights -1, 1 and 1 and gives 1.
double BCPixelDistFromTriangle(const double *pix, const double *a, const double *b, const double *c) {
  const double *v[3] = {a, b, c};
  double worst = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double *p = v[(i + 1) % 3], *q = v[(i + 2) % 3];
    const double at_vertex = Edge2(p, q, v[i]);
    // Dividing by the value at the opposite vertex cancels the winding, so both orientations work.
    // A flat triangle gets 10000.0 so that it loses to usable ones.
    const double d = at_vertex == 0.0 ? 10000.0 : -Edge2(p, q, pix) / at_vertex;
    if (i == 0 || d > worst) worst = d;
  }
  return worst;
}

// Intersects the two infinite lines, then checks that the point lies on both pieces. For pixel
// (0,0) and the segment (-2,0) to (0,-2), the lines y = x and y = -x - 2 meet at (-1,-1), which
// gives 1.
int BCPixelCrossLine(const double *pix, const double *p, const double *q) {
  double far[2] = {-10000.0, -10000.0};
  while (far[0] == pix[0] || far[1] == pix[1]) far[1] -= 1000.0;
  const double m1 = (far[1] - pix[1]) / (far[0] - pix[0]);
  const double b1 = pix[1] - m1 * pix[0];
  double x, y;
  // A vertical segment has no slope, so x is known and the range test is made on y instead.
  if (p[0] == q[0]) {
    x = p[0];
    y = m1 * x + b1;
    if (!Between(y, p[1], q[1])) return 0;
  } else {
    const double m2 = (q[1] - p[1]) / (q[0] - p[0]);
    // Near-parallel lines count as not crossing, which also keeps the division below away from
    // zero.
    if (std::fabs(m1 - m2) < 1e-6) return 0;
    const double b2 = p[1] - m2 * p[0];
    x = (b2 - b1) / (m1 - m2);
    y = m1 * x + b1;
    if (!Between(x, p[0], q[0])) return 0;
  }
  return Between(x, pix[0], far[0]) && Between(y, pix[1], far[1]) ? 1 : 0;
}

// Gathers usable elements by centre distance, keeps the closest 40, then tests them in key order.
// The pairs compare by squared distance and then by id, so ties go to the lower id.
int BCFindNearElement(const Model *model, const BCPickInput *in, const double *pix) {
  if (!model || !in || !pix || !in->centre_win || !in->node_win || !in->elem_key) return 0;
  std::vector<std::pair<double, int>> near;
  for (int id = 1; id <= model->num_elems; ++id) {
    const Element *el = ModelElement(model, id);
    if (!el || (in->elem_skip && in->elem_skip[id - 1]) || !NodesInRange(model, el)) continue;
    near.push_back({PixelDist2(in->centre_win[id - 1], pix), id});
  }
  if (near.empty()) return 0;
  const std::size_t keep = std::min<std::size_t>(40, near.size());
  std::partial_sort(near.begin(), near.begin() + keep, near.end());
  near.resize(keep);
  // Taken before the reordering, while the front is still the closest centre.
  const int nearest = near.front().second;
  // The stable sort keeps the distance order among equal keys, so of those the closer element is
  // tested first.
  std::stable_sort(near.begin(), near.end(), [&](const std::pair<double, int> &a, const std::pair<double, int> &b) {
    return in->elem_key[a.second - 1] < in->elem_key[b.second - 1];
  });
  for (const auto &c : near)
    if (ContainsPixel(in, ModelElement(model, c.second), pix)) return c.second;
  return nearest;
}

// Projects the nodes, chooses the sub-triangle that contains the pixel or comes nearest to doing
// so, finds the depth of its plane at the pixel and unprojects that window point. Node counts
// other than 3, 4, 6 and 9 also give 1.
int BCFindPointInElement(const Model *model, int elem, const double *pix, int set, double *out) {
  const Element *el = model ? ModelElement(model, elem) : nullptr;
  if (!el || !pix || !out || set < 0 || set > 2 || !NodesInRange(model, el)) return 1;
  BCGLView view;
  BCGLReadView(&view);
  double win[9][3];
  for (int i = 0; i < el->nodes; ++i) {
    const float *c = NodeXYZ(model, el->conn[i], set);
    const double p[3] = {c[0], c[1], c[2]};
    BCGLProject(&view, p, win[i]);
  }
  const std::vector<std::array<int, 3>> tris = SubTriangles(el);
  if (tris.empty()) return 1;
  std::size_t pick = 0;
  double pick_d = 0.0;
  for (std::size_t k = 0; k < tris.size(); ++k) {
    const double d = BCPixelDistFromTriangle(pix, win[tris[k][0]], win[tris[k][1]], win[tris[k][2]]);
    // The smallest value wins, so a pixel outside every sub-triangle still gets one and its plane
    // is extended to the pixel.
    if (k == 0 || d < pick_d) {
      pick = k;
      pick_d = d;
    }
  }
  const double *a = win[tris[pick][0]], *b = win[tris[pick][1]], *c = win[tris[pick][2]];
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  double nz = n[2];
  // An edge-on triangle has almost no window area. The normal's z is held at 1e-6 with its sign
  // kept, so the division stays finite.
  if (std::fabs(nz) < 1e-6) nz = nz < 0 ? -1e-6 : 1e-6;
  // Solves the plane equation for z. With a = (0,0,0.5), b = (10,0,0.6), c = (0,10,0.5) the normal
  // is (-1,0,100), and pixel (5,2) gets depth 0.55.
  const double depth = a[2] - (n[0] * (pix[0] - a[0]) + n[1] * (pix[1] - a[1])) / nz;
  const double w[3] = {pix[0], pix[1], depth};
  BCGLUnProject(&view, w, out);
  return 0;
}

// Four- and nine-node elements span -1 to 1 in r and s; others use r, s >= 0 and r + s <= 1. With
// tol 0.01, r = 1.005 still passes in a quadrilateral. The limit on t is fixed and ignores tol.
int NatParamInElem(const Element *el, double r, double s, double t, double tol) {
  if (!el || t < -0.01 || t > 0.01) return 0;
  if (el->nodes == 4 || el->nodes == 9)
    return r >= -(1 + tol) && r <= 1 + tol && s >= -(1 + tol) && s <= 1 + tol;
  return r >= -tol && s >= -tol && r + s <= 1 + tol && r <= 1 + tol && s <= 1 + tol;
}

int BCNearPoint(const Model *model, const BCPickInput *in, const double *pix, int set, double *out) {
  if (!model || !out) return 0;
  int elem = BCFindNearElement(model, in, pix);
  // Without a candidate, element 1 is tried, so the point can still be computed on its extended
  // surface.
  if (elem == 0) elem = 1;
  if (BCFindPointInElement(model, elem, pix, set, out) != 0) return 0;
  // Start values outside every accepted range, so coordinates left unset cannot pass the test. The
  // output point stays filled even when the result is 0.
  double r = -10.0, s = -10.0, t = -10.0;
  GetNaturalCoordinates(out[0], out[1], out[2], elem, model, set, &r, &s, &t);
  return NatParamInElem(ModelElement(model, elem), r, s, t, 0.01);
}

int BCNearPointSnapNodes(const Model *model, const BCPickInput *in, const double *pix, int set, double *out,
                         double *dist) {
  // Set ahead of the checks so that each early return leaves the no-hit distance behind.
  if (dist) *dist = 1000000.0;
  const Element *el = model ? ModelElement(model, BCFindNearElement(model, in, pix)) : nullptr;
  if (!el || !out || !dist) return 0;
  int node = 0;
  double best = 0.0;
  for (int i = 0; i < el->nodes; ++i) {
    // Squared distances are enough for comparing; the root is taken once for the winner.
    const double d = PixelDist2(in->node_win[el->conn[i] - 1], pix);
    if (node == 0 || d < best) {
      node = el->conn[i];
      best = d;
    }
  }
  const float *c = NodeXYZ(model, node, set);
  if (!c) return 0;
  for (int k = 0; k < 3; ++k) out[k] = c[k];
  *dist = std::sqrt(best);
  return node;
}

// Projects each user point and compares window distances; depth plays no part.
double BCNearNode(const Model *model, const double *pix, BCLine **line, BCPoint **point) {
  if (line) *line = nullptr;
  if (point) *point = nullptr;
  double best = 1000000.0;
  if (!model || !pix || !model->line_state) return best;
  const int mode = model->dialog ? model->dialog->mode : 0;
  BCGLView view;
  BCGLReadView(&view);
  // These mode bits limit the search to the current line. If the set has no current line, all
  // lines are searched.
  BCLine *only = (mode & 0x60) ? model->line_state->current : nullptr;
  bool found = false;
  for (BCLine *l = only ? only : model->line_state->first; l; l = only ? nullptr : l->next)
    for (BCPoint *p = l->first; p; p = p->next) {
      if (p->flag & BCPOINT_AUTO) continue;
      const double xyz[3] = {p->pos[0], p->pos[1], p->pos[2]};
      double win[3];
      BCGLProject(&view, xyz, win);
      const double d = std::sqrt(PixelDist2(win, pix));
      // The first point is accepted at any distance, so a found point can never be mistaken for
      // none.
      if (!found || d < best) {
        found = true;
        best = d;
        if (line) *line = l;
        if (point) *point = p;
      }
    }
  return best;
}
