// Joining a mesh in pieces along its seams: the free edges that two pieces
// lay on one line, node on node, become the edges they share.
#include "mesh_seams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include "model.h"
#include "topology.h"

namespace {

// Classes of node ids (1-based), each led by its lowest id.
struct Classes {
  std::vector<int> up;
  explicit Classes(int n) : up(static_cast<std::size_t>(n) + 1) {
    for (std::size_t i = 0; i < up.size(); ++i) up[i] = static_cast<int>(i);
  }
  int Lead(int id) {
    while (up[static_cast<std::size_t>(id)] != id) id = up[static_cast<std::size_t>(id)] = up[up[static_cast<std::size_t>(id)]];
    return id;
  }
  void Join(int a, int b) {
    a = Lead(a), b = Lead(b);
    if (a != b) up[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
  }
};

const float *At(const Model *m, int id) { return ModelNode(m, id)->coord[0]; }

bool Coincide(const Model *m, int a, int b, float tol) {
  const float *p = At(m, a), *q = At(m, b);
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(double(p[k]) - double(q[k])) <= tol)) return false;
  return true;
}

bool UsableEdge(const Model *m, const Edge *e) {
  return e && ModelNode(m, e->low) && ModelNode(m, e->high) && (e->mid < 0 || ModelNode(m, e->mid)) &&
         ModelElement(m, e->elems ? e->elems[0] : 0);
}

// The nodes on free edges that coincide with each other, in classes: a grid
// of cells three tolerances wide hands each node the others near it.
Classes CoincidentOnFreeEdges(const Model *m, const std::vector<const Edge *> &free_edges, float tol) {
  Classes c(m->num_nodes);
  std::vector<int> nodes;
  for (const Edge *e : free_edges)
    for (int id : {e->low, e->mid, e->high})
      if (id > 0) nodes.push_back(id);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  const double cell = std::max(3.0 * double(tol), 1e-12);
  // Cell indices held within 2^52 and hashed unsigned: coordinates as large
  // as the reader takes neither overflow nor leave the integers.
  auto index = [&](float v, int d) {
    const double c = std::floor(double(v) / cell);
    return std::uint64_t(std::int64_t(std::max(-4.5e15, std::min(4.5e15, c))) + d);
  };
  auto key = [&](const float *p, int dx, int dy, int dz) {
    return std::int64_t((index(p[0], dx) * 73856093u) ^ (index(p[1], dy) * 19349663u) ^ (index(p[2], dz) * 83492791u));
  };
  std::unordered_map<std::int64_t, std::vector<int>> grid;
  for (int id : nodes) grid[key(At(m, id), 0, 0, 0)].push_back(id);
  for (int id : nodes)
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto cell_nodes = grid.find(key(At(m, id), dx, dy, dz));
          if (cell_nodes == grid.end()) continue;
          for (int other : cell_nodes->second)
            if (other > id && Coincide(m, id, other, tol)) c.Join(id, other);
        }
  return c;
}

void Centre(const Model *m, const Element *el, double c[3]) {
  c[0] = c[1] = c[2] = 0.0;
  int n = 0;
  for (int k = 0; k < el->nodes; ++k) {
    const Node *p = ModelNode(m, el->conn[k]);
    if (!p) continue;
    for (int d = 0; d < 3; ++d) c[d] += p->coord[0][d];
    ++n;
  }
  for (int d = 0; n > 0 && d < 3; ++d) c[d] /= n;
}

// The unit direction, square to the edge, from it towards the element's centre.
bool Away(const Model *m, const Edge *e, double u[3]) {
  const float *a = At(m, e->low), *b = At(m, e->high);
  double d[3], c[3], len = 0.0;
  Centre(m, ModelElement(m, e->elems[0]), c);
  for (int k = 0; k < 3; ++k) d[k] = double(b[k]) - a[k], len += d[k] * d[k];
  if (!(len > 0.0)) return false;
  double along = 0.0;
  for (int k = 0; k < 3; ++k) along += (c[k] - 0.5 * (double(a[k]) + b[k])) * d[k] / len;
  double norm = 0.0;
  for (int k = 0; k < 3; ++k) {
    u[k] = c[k] - 0.5 * (double(a[k]) + b[k]) - along * d[k];
    norm += u[k] * u[k];
  }
  norm = std::sqrt(norm);
  if (!(norm > 0.0)) return false;
  for (int k = 0; k < 3; ++k) u[k] /= norm;
  return true;
}

// Two elements on either side of their common line: the surface goes on
// across it, or bends there by less than 120 degrees.
bool Across(const Model *m, const Edge *e, const Edge *f) {
  double u[3], v[3];
  if (!Away(m, e, u) || !Away(m, f, v)) return false;
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2] < 0.5;
}

// The seams: pairs of free edges on the same classes of nodes.
std::vector<std::array<const Edge *, 2>> Seams(const Model *m, const std::vector<const Edge *> &free_edges,
                                               Classes *c) {
  std::map<std::array<int, 3>, std::vector<const Edge *>> by_nodes;
  for (const Edge *e : free_edges) {
    const int a = c->Lead(e->low), b = c->Lead(e->high);
    by_nodes[{std::min(a, b), std::max(a, b), e->mid > 0 ? c->Lead(e->mid) : 0}].push_back(e);
  }
  std::vector<std::array<const Edge *, 2>> seams;
  for (const auto &entry : by_nodes) {
    const std::vector<const Edge *> &edges = entry.second;
    if (edges.size() != 2 || entry.first[0] == entry.first[1]) continue;
    if (edges[0]->elems[0] == edges[1]->elems[0] || !Across(m, edges[0], edges[1])) continue;
    seams.push_back({edges[0], edges[1]});
  }
  return seams;
}

// For every node id, the id it is joined into (itself for most); empty when
// no seam is found or a join would put one node twice in an element.
std::vector<int> SeamLeads(const Model *m, float tol, int *sides) {
  std::vector<const Edge *> free_edges;
  for (int id = 1; id <= m->num_edges; ++id) {
    const Edge *e = ModelEdge(m, id);
    if (e && e->num_elems == 1 && UsableEdge(m, e)) free_edges.push_back(e);
  }
  Classes near = CoincidentOnFreeEdges(m, free_edges, tol);
  const std::vector<std::array<const Edge *, 2>> seams = Seams(m, free_edges, &near);
  *sides = static_cast<int>(seams.size());
  if (seams.empty()) return {};
  Classes joined(m->num_nodes);
  for (const auto &s : seams)
    for (int p : {s[0]->low, s[0]->mid, s[0]->high})
      for (int q : {s[1]->low, s[1]->mid, s[1]->high})
        if (p > 0 && q > 0 && near.Lead(p) == near.Lead(q)) joined.Join(p, q);
  std::vector<int> lead(static_cast<std::size_t>(m->num_nodes) + 1);
  for (int id = 0; id <= m->num_nodes; ++id) lead[static_cast<std::size_t>(id)] = id > 0 ? joined.Lead(id) : 0;
  for (int e = 1; e <= m->num_elems; ++e) {
    const Element *el = ModelElement(m, e);
    if (!el || !el->conn) continue;
    std::vector<int> ids;
    for (int k = 0; k < el->nodes; ++k)
      if (el->conn[k] >= 1 && el->conn[k] <= m->num_nodes) ids.push_back(lead[static_cast<std::size_t>(el->conn[k])]);
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return {};
  }
  return lead;
}

// The elements put onto the leading nodes, the others taken out of the
// node array, which keeps its order. No allocation: it cannot fail half way.
int Apply(Model *m, std::vector<int> *lead) {
  std::vector<int> &to = *lead;  // in: the leading id; out: the new id
  int kept = 0, removed = 0;
  for (int id = 1; id <= m->num_nodes; ++id) {
    const std::size_t i = static_cast<std::size_t>(id);
    Node *n = m->nodes[id - 1];
    if (to[i] != id) {
      to[i] = to[static_cast<std::size_t>(to[i])];  // a lower id, renumbered already
      DestroyNodes(&n, 1);
      ++removed;
      continue;
    }
    m->nodes[kept++] = n;
    to[i] = kept;
  }
  for (int e = 1; e <= m->num_elems; ++e) {
    Element *el = ModelElement(m, e);
    for (int k = 0; el && el->conn && k < el->nodes; ++k)
      if (el->conn[k] >= 1 && el->conn[k] <= m->num_nodes) el->conn[k] = to[static_cast<std::size_t>(el->conn[k])];
  }
  for (int i = kept; i < m->num_nodes; ++i) m->nodes[i] = nullptr;
  m->num_nodes = kept;
  return removed;
}

}  // namespace

int JoinMeshSeams(Model *model, float tolerance, SeamJoin *join) {
  *join = SeamJoin{};
  if (!model || !model->nodes || !model->elements || !model->edges || !(tolerance >= 0.0f)) return 0;
  std::vector<int> lead;
  try {
    lead = SeamLeads(model, tolerance, &join->sides);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  if (lead.empty()) {
    join->sides = 0;
    return 0;
  }
  join->nodes = Apply(model, &lead);
  return EdgeFormation(model) ? 0 : 1;
}
