// Blankholder-force, drawbead and lockbead tables: the edges or nodes of the
// selected mesh that lie on a drawbead contact's node set.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "dyna_internal.h"

namespace {

// Sorts the drawbead contacts by the sign of their depth and builds one table per contact. Bead
// and blankholder contacts get the edges of selected elements, lockbeads the selected nodes. Each
// contact's node set is hashed into a grid whose cell edge comes from the section thicknesses, and
// mesh nodes are then looked up in it. A result object is made at the first contact of its kind,
// so it stays as it was when there is none.
const double kOnSet = 0.001;  // squared distance below which a node is on the set

enum BeadKind { KIND_BHF, KIND_DRAWBEAD, KIND_LOCKBEAD };

// A depth within 1e-7 of zero counts as no bead, so a contact whose card gives no depth falls to
// the blankholder kind. A depth of 4.0 is a drawbead, -1.0 a lockbead.
int KindOf(double depth) {
  if (std::fabs(depth) < 1e-7) return KIND_BHF;
  return depth > 0.0 ? KIND_DRAWBEAD : KIND_LOCKBEAD;
}

// The set's nodes bucketed in cubic cells, so that a mesh node is compared
// with the set nodes near it only.
class SetGrid {
 public:
  // Entries point into the node table, which must stay in place while the grid is used. A null set
  // gives an empty grid that matches nothing, and an id listed twice in the set is entered, and
  // counted, twice.
  SetGrid(const Dyna *dyna, const DynaNodeSet *set, double cell) : cell_(cell) {
    if (!set) return;
    for (int k = 0; k < set->node_count; ++k) {
      const int n = MeshIndex(dyna->node_table, set->node_ids[k]);
      if (n < 0) continue;  // not a node of the mesh
      const DynaNode &p = dyna->node_table->nodes[n];
      entries_.push_back({{Cell(p.x), Cell(p.y), Cell(p.z)}, k, &p});
    }
    // Sorting by cell puts the nodes of a cell side by side, which the binary search in
    // MatchesInCell relies on.
    std::sort(entries_.begin(), entries_.end(), [](const Entry &a, const Entry &b) {
      return a.cell != b.cell ? a.cell < b.cell : a.pos < b.pos;
    });
  }

  // Number of set nodes whose squared distance to p, divided by the
  // thickness when it is positive, is below the tolerance.
  int Matches(const DynaNode &p, double thickness, bool firstOnly) const {
    if (entries_.empty()) return 0;
    const double scale = thickness > 0.0 ? thickness : 1.0;
    // The test d2 / thickness < kOnSet solved for distance: thickness 2.5 gives sqrt(0.0025) =
    // 0.05. The small surplus keeps rounding from leaving out a cell at the rim; the exact test is
    // still made per node.
    const double reach = std::sqrt(kOnSet * scale) * (1.0 + 1e-6);
    int found = 0;
    const double c[3] = {p.x, p.y, p.z};
    long long lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = Cell(c[a] - reach);
      hi[a] = Cell(c[a] + reach);
    }
    for (long long i = lo[0]; i <= hi[0]; ++i) {
      for (long long j = lo[1]; j <= hi[1]; ++j) {
        for (long long k = lo[2]; k <= hi[2]; ++k) {
          // With firstOnly the search stops at the first hit, so the result is 0 or 1 and not a
          // count.
          found += MatchesInCell({i, j, k}, p, thickness, firstOnly && found == 0 ? 1 : 0);
          if (firstOnly && found > 0) return found;
        }
      }
    }
    return found;
  }

 private:
  struct Entry {
    std::array<long long, 3> cell;
    int pos;
    const DynaNode *node;
  };

  long long Cell(double v) const {
    double c = std::floor(v / cell_);
    // Casting a double outside the range of long long is undefined, hence the clamp. The negated
    // comparisons also catch NaN. Far nodes may share a clamped cell, but the distance test still
    // tells them apart.
    if (!(c > -1e15)) c = -1e15;
    if (!(c < 1e15)) c = 1e15;
    return static_cast<long long>(c);
  }

  int MatchesInCell(const std::array<long long, 3> &cell, const DynaNode &p, double thickness, int stopAt) const {
    auto first = std::lower_bound(entries_.begin(), entries_.end(), cell,
                                  [](const Entry &e, const std::array<long long, 3> &c) { return e.cell < c; });
    int found = 0;
    for (auto it = first; it != entries_.end() && it->cell == cell; ++it) {
      const double dx = p.x - it->node->x, dy = p.y - it->node->y, dz = p.z - it->node->z;
      double d2 = dx * dx + dy * dy + dz * dz;
      if (thickness > 0.0) d2 /= thickness;
      if (d2 < kOnSet) ++found;
      if (stopAt && found >= stopAt) break;
    }
    return found;
  }

  double cell_;
  std::vector<Entry> entries_;
};

// Cell edge of the grids: the widest reach of any section's thickness.
double GridCell(const Dyna *dyna) {
  // Starting at 1.0 covers the unscaled test used when the thickness is not positive. A cell no
  // smaller than the reach keeps a lookup to three cells or fewer per axis.
  double t = 1.0;
  if (dyna->sections) {
    for (int i = 0; i < dyna->sections->count; ++i) t = std::max(t, dyna->sections->records[i].t[0]);
  }
  return std::sqrt(kOnSet * t) * (1.0 + 1e-6);
}

// Without a part or section the result is 0.0, which makes Matches use the unscaled tolerance.
double SectionThickness(const DynaElement &e) {
  return e.part && e.part->section ? e.part->section->t[0] : 0.0;
}

// Parallel arrays, one index per edge. The ids are ordered low to high, while first and second are
// the local node positions in element order; unique is filled later by MarkRepeats.
struct EdgeList {
  std::vector<int> element, low, high, first, second, unique;
};

// The edges of the selected elements along the set: consecutive matched
// nodes of an element, each node matched at most once.
void CollectEdges(const Dyna *dyna, const SetGrid &grid, EdgeList *out) {
  const MeshTable *et = dyna->element_table, *nt = dyna->node_table;
  for (int i = 0; i < et->count; ++i) {
    const DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    const double t = SectionThickness(e);
    int matched = 0, lastId = 0, lastLocal = 0;
    for (int k = 0; k < e.node_count; ++k) {
      const int n = MeshIndex(nt, e.nodes[k]);
      if (n < 0 || grid.Matches(nt->nodes[n], t, true) == 0) continue;
      // A node id repeated within an element must not give an edge from a node to itself. For
      // nodes 40, 12, 30 with 40 and 12 matched, the edge is low 12, high 40, first 0, second 1.
      if (matched && lastId != e.nodes[k]) {
        out->element.push_back(e.id);
        out->low.push_back(std::min(lastId, e.nodes[k]));
        out->high.push_back(std::max(lastId, e.nodes[k]));
        out->first.push_back(lastLocal);
        out->second.push_back(k);
      }
      matched = 1;
      lastId = e.nodes[k];
      lastLocal = k;
    }
  }
}

// Unique flags: the first edge of each node pair is 1, repeats 0.
int MarkRepeats(EdgeList *edges) {
  const std::size_t n = edges->low.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (edges->low[a] != edges->low[b]) return edges->low[a] < edges->low[b];
    if (edges->high[a] != edges->high[b]) return edges->high[a] < edges->high[b];
    return a < b;
  });
  edges->unique.assign(n, 0);
  int unique = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k], p = k ? order[k - 1] : 0;
    if (k == 0 || edges->low[i] != edges->low[p] || edges->high[i] != edges->high[p]) {
      edges->unique[i] = 1;
      ++unique;
    }
  }
  return unique;
}

int FillEdgeTable(const EdgeList &edges, bool locals, BeadEdgeTable *t) {
  if (edges.low.size() > 0x7fffffff) return DYNA_NO_MEMORY;
  t->edge_count = static_cast<int>(edges.low.size());
  bool ok = CopyToArray(edges.element, &t->element_ids) && CopyToArray(edges.unique, &t->unique) &&
            CopyToArray(edges.low, &t->low_ids) && CopyToArray(edges.high, &t->high_ids);
  if (ok && locals) ok = CopyToArray(edges.first, &t->first_local) && CopyToArray(edges.second, &t->second_local);
  return ok ? 0 : DYNA_NO_MEMORY;
}

// One table of edges per contact of the kind; 0 or 21.
int BuildEdgeTables(Dyna *dyna, int kind, BeadEdgeTables **out) {
  if (!dyna->drawbeads || !dyna->element_table || !dyna->node_table) return 0;
  const double cell = GridCell(dyna);
  for (int c = 0; c < dyna->drawbeads->count; ++c) {
    DynaDrawbead &db = dyna->drawbeads->records[c];
    if (KindOf(db.depth) != kind) continue;
    if (!*out) *out = QenNew<BeadEdgeTables>();
    if (!*out) return DYNA_NO_MEMORY;
    BeadEdgeTable *t = AppendRecord(&(*out)->tables, &(*out)->count);
    if (!t) return DYNA_NO_MEMORY;
    // Points into the drawbead records, so these must not move while the table is in use.
    t->contact = &db;
    t->force = CurvePeak(db.force_curve);
    t->normal_force = CurvePeak(db.normal_curve);
    EdgeList edges;
    CollectEdges(dyna, SetGrid(dyna, db.node_set, cell), &edges);
    t->unique_count = MarkRepeats(&edges);
    const int rc = FillEdgeTable(edges, kind == KIND_DRAWBEAD, t);
    // On failure the appended table remains in the list, but its edges are not in the totals.
    if (rc != 0) return rc;
    (*out)->total_edges += t->edge_count;
    (*out)->total_unique += t->unique_count;
  }
  return 0;
}

}  // namespace

// Returns the ordinate of largest magnitude with its sign; the first wins a tie, so 3, -5, 5 gives
// -5. A missing or empty curve gives 0.0.
double CurvePeak(const DynaCurve *curve) {
  double peak = 0.0;
  if (!curve || !curve->y) return peak;
  for (int i = 0; i < curve->point_count; ++i) {
    if (std::fabs(curve->y[i]) > std::fabs(peak)) peak = curve->y[i];
  }
  return peak;
}

int SetBHF(Dyna *dyna) { return BuildEdgeTables(dyna, KIND_BHF, &dyna->bhf); }
int SetDB(Dyna *dyna) { return BuildEdgeTables(dyna, KIND_DRAWBEAD, &dyna->beads); }

int SetLB(Dyna *dyna) {
  if (!dyna->drawbeads || !dyna->node_table) return 0;
  const MeshTable *nt = dyna->node_table;
  const double cell = GridCell(dyna);
  for (int c = 0; c < dyna->drawbeads->count; ++c) {
    DynaDrawbead &db = dyna->drawbeads->records[c];
    if (KindOf(db.depth) != KIND_LOCKBEAD) continue;
    if (!dyna->lockbeads) dyna->lockbeads = QenNew<LockbeadTables>();
    if (!dyna->lockbeads) return DYNA_NO_MEMORY;
    LockbeadTable *t = AppendRecord(&dyna->lockbeads->tables, &dyna->lockbeads->count);
    if (!t) return DYNA_NO_MEMORY;
    t->contact = &db;
    const SetGrid grid(dyna, db.node_set, cell);
    std::vector<int> ids;
    for (int i = 0; i < nt->count; ++i) {
      if (!nt->nodes[i].selected) continue;
      // Thickness 0.0 selects the unscaled tolerance here. The id is added once per matching set
      // node, so a node close to two of them is listed twice and node_count includes the repeat.
      ids.insert(ids.end(), static_cast<std::size_t>(grid.Matches(nt->nodes[i], 0.0, false)), nt->nodes[i].id);
    }
    if (ids.size() > 0x7fffffff || !CopyToArray(ids, &t->node_ids)) return DYNA_NO_MEMORY;
    t->node_count = static_cast<int>(ids.size());
    dyna->lockbeads->total_nodes += t->node_count;
  }
  return 0;
}
