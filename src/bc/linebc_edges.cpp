// Free-boundary geometry of the line updates: the in-plane edge normal at a
// node between two free edges, and the loops of free edges.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "linebc.h"
#include "model.h"
#include "qalloc.h"

namespace {

const double kPiF = 3.1415927410125732;       // single-precision pi
// A quarter turn of pi, 45 degrees: the least angle between the chord and the inside-to-node
// direction at which that direction is taken without comparing candidates.
const double kQuarterPiF = 0.7853981852531433;
const double kLongestFold = 1.0e6;            // beyond this, stepping by pi never ends

const float *Coord(const Model *model, int node, int set) {
  const Node *n = ModelNode(model, node);
  if (!n) return nullptr;
  // A set outside 0 to 3 falls back to set 0.
  return n->coord[set >= 0 && set <= 3 ? set : 0];
}

int OtherEnd(const Edge *e, int node) { return e->low == node ? e->high : e->low; }

// A possible reference direction for the side the normal should face. len is the length of the x-y
// part alone, and present stays false for the zero-initialised entries that were not filled.
struct Candidate {
  double x, y, len;
  bool present;
};

Candidate FromXY(double x, double y) { return {x, y, std::sqrt(x * x + y * y), true}; }

// Edge normal (dy, -dx) divided by the given length, turned away from R.
bool EdgeNormal(double dx, double dy, double len, const double r[2], double out[2]) {
  // An edge this short in both x and y has no usable direction in the plane. Returning here also
  // avoids a division by zero, and out stays unset.
  if (!(std::fabs(dx) > 1e-4 || std::fabs(dy) > 1e-4)) return false;
  out[0] = dy / len;
  out[1] = -dx / len;
  // Compares the squared distances from R to the normal and to its opposite, and keeps the farther
  // one. For dx 1, dy 0 and R = (0, 1) the normal (0, -1) has distance 4 against 0 and stays.
  double minus = (r[0] - out[0]) * (r[0] - out[0]) + (r[1] - out[1]) * (r[1] - out[1]);
  double plus = (r[0] + out[0]) * (r[0] + out[0]) + (r[1] + out[1]) * (r[1] + out[1]);
  if (minus < plus) {
    out[0] = -out[0];
    out[1] = -out[1];
  }
  return true;
}

}  // namespace

// Works on the difference alone, so the stepping always moves.
double CompVectorAngles(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a - b;  // the loop would never end
  double x = a - b;
  if (std::fabs(x) > kLongestFold) x = std::fmod(x, kPiF);
  // Stepping has the sign of x, so d moves towards zero first and then past it.
  const double step = x > 0.0 ? kPiF : -kPiF;
  double best = x;
  double t = 0.0;
  double d;
  // While d nears zero, best follows it and the gap is 0. After that d moves away by pi per step
  // and the loop ends once it is 10 or more from best, four steps further on.
  do {
    d = x - t;
    if (std::fabs(d) < std::fabs(best)) best = d;
    t += step;
  } while (std::fabs(d - best) < 10.0);
  return best;
}

// With every node excluded the mean of all of them.
void BCCalcInteriorPoint(const Model *model, const Element *elem, int set, double *out, int n1, int n2, int n3) {
  // A null element leaves out untouched, so callers preset it.
  if (!model || !elem || !out) return;
  // The first pass skips the excluded nodes and the second takes them all. A quad 1, 2, 3, 4
  // without 1, 2 and 4 gives node 3, while a triangle made of just the excluded nodes gives its
  // centroid.
  for (int pass = 0; pass < 2; ++pass) {
    double sum[3] = {0.0, 0.0, 0.0};
    int count = 0;
    for (int i = 0; elem->conn && i < elem->nodes; ++i) {
      int id = elem->conn[i];
      if (pass == 0 && (id == n1 || id == n2 || id == n3)) continue;
      const float *c = Coord(model, id, set);
      if (!c) continue;
      for (int k = 0; k < 3; ++k) sum[k] += c[k];
      ++count;
    }
    if (count > 0) {
      for (int k = 0; k < 3; ++k) out[k] = sum[k] / count;
      return;
    }
  }
  out[0] = out[1] = out[2] = 0.0;
}

// Finds a reference direction r pointing out of the mesh, turns both edge normals away from it,
// adds them and finally turns the sum towards it. For a square corner at (0, 0) with neighbours
// (1, 0) and (0, 1) and inner node (1, 1), r is about (-0.71, -0.71). The edge normals are (0, 1)
// and (1, 0), and their sum is flipped to (-0.71, -0.71).
void BCCalcEdgeNormal(const Model *model, Edge *const edges[2], int node, double *nx, double *ny, int set) {
  if (!model || !edges || !edges[0] || !edges[1] || !nx || !ny) return;
  *nx = *ny = 0.0;
  const int na = OtherEnd(edges[0], node), nb = OtherEnd(edges[1], node);
  const float *p1 = Coord(model, na, set), *p2 = Coord(model, node, set), *p4 = Coord(model, nb, set);
  if (!p1 || !p2 || !p4) return;
  const Element *ea = ModelElement(model, edges[0]->num_elems > 0 && edges[0]->elems ? edges[0]->elems[0] : 0);
  const Element *eb = ModelElement(model, edges[1]->num_elems > 0 && edges[1]->elems ? edges[1]->elems[0] : 0);
  // A mark for no chord, used when both neighbours coincide in the plane. atan2 stays within plus
  // or minus pi, so a test against -10 tells the two cases apart.
  double chord = -1000.0;
  if (std::fabs(p1[0] - p4[0]) > 1e-6 || std::fabs(p1[1] - p4[1]) > 1e-6)
    chord = std::atan2(static_cast<double>(p4[1]) - p1[1], static_cast<double>(p4[0]) - p1[0]);
  Candidate cand[3] = {};
  if (set == 0) {
    // For a unit normal, a z part below 0.99 means a tilt of more than about 8 degrees from +z.
    // Only then does its x-y part serve as a hint.
    if (ea && ea->normal[2] < 0.99) cand[0] = FromXY(ea->normal[0], ea->normal[1]);
    if (eb && eb->normal[2] < 0.99) cand[1] = FromXY(eb->normal[0], eb->normal[1]);
  }
  double ia[3] = {0, 0, 0}, ib[3] = {0, 0, 0};
  BCCalcInteriorPoint(model, ea, set, ia, node, na, nb);
  BCCalcInteriorPoint(model, eb, set, ib, node, na, nb);
  double v[3];
  // Runs from the mean of the two interior points to the node, so it points away from the
  // elements.
  for (int k = 0; k < 3; ++k) v[k] = p2[k] - 0.5 * (ia[k] + ib[k]);
  double vlen = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (vlen > 1e-10)
    for (double &x : v) x /= vlen;
  // Taken after scaling to unit length, so len is the in-plane share: near 1 for a flat region and
  // small where the direction is mostly vertical.
  cand[2] = FromXY(v[0], v[1]);
  double r[2] = {0.0, 0.0};
  // The inside-to-node direction is used directly if there is no chord, or if it is mostly
  // in-plane and clearly crosses the chord. On a straight edge along x with the elements below, it
  // is (0, 1) at 90 degrees to the chord.
  if ((cand[2].len > 0.9 && chord > -10.0 &&
       std::fabs(CompVectorAngles(chord, std::atan2(cand[2].y, cand[2].x))) > kQuarterPiF) ||
      chord < -10.0) {
    r[0] = cand[2].x;
    r[1] = cand[2].y;
  } else {
    int best = -1;
    // Otherwise the longest candidate wins, the earlier one on a tie. With none longer than 1e-4,
    // r stays zero.
    for (int i = 0; i < 3; ++i)
      if (cand[i].present && cand[i].len > 1e-4 && (best < 0 || cand[i].len > cand[best].len)) best = i;
    if (best >= 0) {
      r[0] = cand[best].x / cand[best].len;
      r[1] = cand[best].y / cand[best].len;
    }
  }
  double da[3], db[3];
  for (int k = 0; k < 3; ++k) {
    // Both differences run from the first neighbour through the node to the second.
    da[k] = static_cast<double>(p2[k]) - p1[k];
    db[k] = static_cast<double>(p4[k]) - p2[k];
  }
  double n_a[2], n_b[2];
  bool has_a = EdgeNormal(da[0], da[1], std::sqrt(da[0] * da[0] + da[1] * da[1] + da[2] * da[2]), r, n_a);
  bool has_b = EdgeNormal(db[0], db[1], std::sqrt(db[0] * db[0] + db[1] * db[1]), r, n_b);
  double n[2] = {0.0, 0.0};
  if (has_a) { n[0] += n_a[0]; n[1] += n_a[1]; }
  if (has_b) { n[0] += n_b[0]; n[1] += n_b[1]; }
  if (has_a && has_b) {
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1]);
    if (len > 1e-10) { n[0] /= len; n[1] /= len; }  // zero when the edge normals cancel
  }
  // With both edges too short in the plane, the reference direction itself serves as the normal.
  if (!has_a && !has_b) {
    n[0] = r[0];
    n[1] = r[1];
  } else {
    // EdgeNormal turned the parts away from r, so this step brings the sum round to the side of r.
    double flipped = (-n[0] - r[0]) * (-n[0] - r[0]) + (-n[1] - r[1]) * (-n[1] - r[1]);
    double kept = (n[0] - r[0]) * (n[0] - r[0]) + (n[1] - r[1]) * (n[1] - r[1]);
    if (flipped < kept) { n[0] = -n[0]; n[1] = -n[1]; }
  }
  double len = std::sqrt(n[0] * n[0] + n[1] * n[1]);
  if (len > 1e-10) { n[0] /= len; n[1] /= len; }
  *nx = n[0];
  *ny = n[1];
}

// Writes only the first two components; the third keeps the value it had in the cell.
void BCGetEdgeNormal(const Model *model, Edge *const edges[2], BCNodeCell *cell, int set) {
  if (!model || !cell) return;
  double nx = 0.0, ny = 0.0;
  BCCalcEdgeNormal(model, edges, cell->node, &nx, &ny, set);
  cell->vec[0] = static_cast<float>(nx);
  cell->vec[1] = static_cast<float>(ny);
}

// Each loop follows its edges from the high node of its first edge, taking
// the first pool cell (in edge order) at the current node; a per-node index
// finds it without scanning the pool.
BCEdgeLoop *BCGenerateAllEdgeLists(Model *model) {
  if (!model) return nullptr;
  BCEdgeLoop *first = QenMake<BCEdgeLoop>();
  // The first record refers to itself, and later records point to it, so the destroy function can
  // find the start from any of them.
  first->first_loop = first;
  std::vector<Edge *> free_edges;
  for (int id = 1; id <= model->num_edges; ++id) {
    Edge *e = ModelEdge(model, id);
    if (e && e->num_elems == 1) free_edges.push_back(e);
  }
  // All cells come from one block owned by first->cells. They must not be freed one by one, and
  // their order is the edge order.
  BCEdgeCell *cells = free_edges.empty() ? nullptr : QenMake<BCEdgeCell>(free_edges.size());
  if (!cells) {
    std::free(first);
    return nullptr;
  }
  const int n = static_cast<int>(free_edges.size());
  // One slot more than there are nodes, as ids start at 1 and slot 0 stays empty.
  std::vector<std::vector<int>> at_node(static_cast<std::size_t>(model->num_nodes) + 1);
  for (int i = 0; i < n; ++i) {
    cells[i].edge = free_edges[i];
    for (int node : {free_edges[i]->low, free_edges[i]->high})
      if (node >= 1 && node <= model->num_nodes) at_node[node].push_back(i);
  }
  std::vector<char> placed(n, 0);
  first->cells = cells;
  BCEdgeLoop *loop = nullptr;
  int next_pool = 0;
  // Each round builds one loop from the first unplaced cell. Placed marks are not taken back, so
  // next_pool only moves forward.
  while (true) {
    while (next_pool < n && placed[next_pool]) ++next_pool;
    if (next_pool >= n) break;
    // The record allocated at the top takes the first loop, and later loops get their own.
    BCEdgeLoop *rec = loop ? QenMake<BCEdgeLoop>() : first;
    if (!rec) break;
    if (loop) {
      rec->first_loop = first;
      rec->prev = loop;
      loop->next = rec;
    }
    loop = rec;
    BCEdgeCell *tail = &cells[next_pool];
    placed[next_pool] = 1;
    tail->prev = tail->next = nullptr;
    loop->first = tail;
    int current = tail->edge->high;
    // A loop ends when no unplaced edge is left at the current node, not by comparison with its
    // start. Edges 1-2, 2-3 and 1-3 begin at node 2, go on to 3 and then 1, and stop there.
    for (;;) {
      int found = -1;
      if (current >= 1 && current <= model->num_nodes)
        for (int i : at_node[current])
          if (!placed[i]) {
            found = i;
            break;
          }
      if (found < 0) break;
      BCEdgeCell *c = &cells[found];
      placed[found] = 1;
      c->prev = tail;
      c->next = nullptr;
      tail->next = c;
      tail = c;
      current = c->edge->low == current ? c->edge->high : c->edge->low;
    }
  }
  first->pool = nullptr;
  return first;
}

void BCDestroyAllEdgeLists(BCEdgeLoop *loop) {
  if (!loop) return;
  BCEdgeLoop *first = loop->first_loop ? loop->first_loop : loop;
  while (first->prev) first = first->prev;
  // The cell block goes first, because its pointer is in the first record, which the loop below
  // frees.
  std::free(first->cells);
  while (first) {
    BCEdgeLoop *next = first->next;
    std::free(first);
    first = next;
  }
}
