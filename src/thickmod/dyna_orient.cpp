// One orientation for the selected elements: neighbours across a shared
// edge must run that edge in opposite directions.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dyna_internal.h"

namespace {

// One element's use of an edge, by node record indices.
struct EdgeUse {
  int low, high;  // node records, low < high
  int element;    // element record
  bool forward;   // the element runs the edge from low to high
};

// A neighbour across an edge; flip: the two must differ in their reversal.
struct Link {
  int element;
  bool flip;
};

// Every edge of the selected elements, grouped by edge: a counting sort by
// the low node, then by the high node within each (short) run.
std::vector<EdgeUse> EdgeUses(const Dyna *dyna) {
  const MeshTable *et = dyna->element_table, *nt = dyna->node_table;
  std::vector<EdgeUse> uses;
  for (int i = 0; i < et->count; ++i) {
    const DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    const int n = e.node_count < 4 ? e.node_count : 4;
    int record[4];
    for (int k = 0; k < n; ++k) record[k] = MeshIndex(nt, e.nodes[k]);
    for (int k = 0; k < n; ++k) {
      const int a = record[k], b = record[(k + 1) % n];
      if (a < 0 || b < 0 || a == b) continue;  // a node not read, a collapsed side: no edge
      uses.push_back({a < b ? a : b, a < b ? b : a, i, a < b});
    }
  }
  std::vector<int> start(static_cast<std::size_t>(nt->count) + 1, 0);
  for (const EdgeUse &u : uses) ++start[static_cast<std::size_t>(u.low) + 1];
  for (std::size_t n = 1; n < start.size(); ++n) start[n] += start[n - 1];
  std::vector<EdgeUse> sorted(uses.size());
  std::vector<int> next(start.begin(), start.end() - 1);
  for (const EdgeUse &u : uses) sorted[static_cast<std::size_t>(next[static_cast<std::size_t>(u.low)]++)] = u;
  for (std::size_t n = 0; n + 1 < start.size(); ++n) {
    // Insertion sort: a node has a handful of edges.
    for (int j = start[n] + 1; j < start[n + 1]; ++j) {
      const EdgeUse u = sorted[static_cast<std::size_t>(j)];
      int k = j;
      for (; k > start[n] && sorted[static_cast<std::size_t>(k - 1)].high > u.high; --k)
        sorted[static_cast<std::size_t>(k)] = sorted[static_cast<std::size_t>(k - 1)];
      sorted[static_cast<std::size_t>(k)] = u;
    }
  }
  return sorted;
}

int Refuse(Dyna *dyna, const char *text) {
  std::snprintf(dyna->fault.text, sizeof dyna->fault.text, "%s", text);
  dyna->fault.line = 0;
  return DYNA_NOT_ORIENTABLE;
}

// Neighbour lists of the selected elements (CSR by element record); 0 or
// 57 for an edge of three or more elements.
int Links(Dyna *dyna, std::vector<int> *first, std::vector<Link> *links) {
  const MeshTable *et = dyna->element_table, *nt = dyna->node_table;
  const std::vector<EdgeUse> uses = EdgeUses(dyna);
  std::vector<std::pair<int, Link>> pairs;
  for (std::size_t j = 0; j < uses.size();) {
    std::size_t k = j + 1;
    while (k < uses.size() && uses[k].low == uses[j].low && uses[k].high == uses[j].high) ++k;
    if (k - j > 2) {
      char text[96];
      std::snprintf(text, sizeof text, "element %d: its edge %d-%d is shared by %d elements",
                    et->elements[uses[j + 2].element].id, nt->nodes[uses[j].low].id, nt->nodes[uses[j].high].id,
                    static_cast<int>(k - j));
      return Refuse(dyna, text);
    }
    if (k - j == 2) {
      const EdgeUse &a = uses[j], &b = uses[j + 1];
      const bool flip = a.forward == b.forward;
      pairs.push_back({a.element, {b.element, flip}});
      pairs.push_back({b.element, {a.element, flip}});
    }
    j = k;
  }
  first->assign(static_cast<std::size_t>(et->count) + 1, 0);
  for (const auto &p : pairs) ++(*first)[static_cast<std::size_t>(p.first) + 1];
  for (std::size_t n = 1; n < first->size(); ++n) (*first)[n] += (*first)[n - 1];
  links->resize(pairs.size());
  std::vector<int> next(first->begin(), first->end() - 1);
  for (const auto &p : pairs) (*links)[static_cast<std::size_t>(next[static_cast<std::size_t>(p.first)]++)] = p.second;
  return 0;
}

// Walks the patch of the root; marks each element 0 (kept) or 1 (to be
// reversed) relative to the root. 0 or 57 when the patch is one-sided.
int WalkPatch(Dyna *dyna, int root, const std::vector<int> &first, const std::vector<Link> &links,
              std::vector<signed char> *mark, std::vector<int> *patch) {
  patch->clear();
  (*mark)[static_cast<std::size_t>(root)] = 0;
  patch->push_back(root);
  for (std::size_t q = 0; q < patch->size(); ++q) {
    const int e = (*patch)[q];
    const signed char m = (*mark)[static_cast<std::size_t>(e)];
    for (int j = first[static_cast<std::size_t>(e)]; j < first[static_cast<std::size_t>(e) + 1]; ++j) {
      const Link &l = links[static_cast<std::size_t>(j)];
      const signed char want = static_cast<signed char>(m ^ (l.flip ? 1 : 0));
      signed char &other = (*mark)[static_cast<std::size_t>(l.element)];
      if (other < 0) {
        other = want;
        patch->push_back(l.element);
      } else if (other != want) {
        char text[96];
        std::snprintf(text, sizeof text, "element %d cannot face the side its neighbours face (a one-sided surface)",
                      dyna->element_table->elements[l.element].id);
        return Refuse(dyna, text);
      }
    }
  }
  return 0;
}

// 57 for two selected elements of the same corner nodes, in whatever
// order: one element given twice, which would be unfolded twice.
int CheckCopies(Dyna *dyna) {
  const MeshTable *et = dyna->element_table;
  // Distinct corners, sorted, after their count; then the element record.
  std::vector<std::pair<std::array<int, 5>, int>> keys;
  for (int i = 0; i < et->count; ++i) {
    const DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    const int n = e.node_count == 3 ? 3 : 4;
    int corners[4];
    std::copy(e.nodes, e.nodes + n, corners);
    std::sort(corners, corners + n);
    const int distinct = static_cast<int>(std::unique(corners, corners + n) - corners);
    std::array<int, 5> key = {distinct, 0, 0, 0, 0};
    std::copy(corners, corners + distinct, key.begin() + 1);
    keys.push_back({key, i});
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t k = 1; k < keys.size(); ++k) {
    if (keys[k].first != keys[k - 1].first) continue;
    const DynaElement &a = et->elements[std::min(keys[k].second, keys[k - 1].second)];
    const DynaElement &b = et->elements[std::max(keys[k].second, keys[k - 1].second)];
    std::string nodes;
    for (int j = 0; j < (a.node_count == 3 ? 3 : 4); ++j) nodes += (j ? ", " : "") + std::to_string(a.nodes[j]);
    char text[160];
    if (a.id == b.id)
      std::snprintf(text, sizeof text, "element %d stands twice with the same nodes %s: an element given twice",
                    a.id, nodes.c_str());
    else
      std::snprintf(text, sizeof text, "elements %d and %d have the same nodes %s: an element given twice", a.id,
                    b.id, nodes.c_str());
    return Refuse(dyna, text);
  }
  return 0;
}

// Sign of the element's orientation in the x-y plane: +1, -1, or 0 (also
// for a node not read).
int OrientationSign(const MeshTable *nt, const DynaElement &e) {
  int n[3];
  for (int k = 0; k < 3; ++k) {
    n[k] = MeshIndex(nt, e.nodes[k]);
    if (n[k] < 0) return 0;
  }
  const DynaNode &a = nt->nodes[n[0]], &b = nt->nodes[n[1]], &c = nt->nodes[n[2]];
  const double z = (b.x - a.x) * (c.y - b.y) - (c.x - b.x) * (b.y - a.y);
  return z > 0.0 ? 1 : z < 0.0 ? -1 : 0;
}

// Turns the (consistent) patch when most of its elements face down.
void VotePatch(Dyna *dyna, const std::vector<int> &patch) {
  DynaElement *elements = dyna->element_table->elements;
  long long sum = 0;
  for (int e : patch) sum += OrientationSign(dyna->node_table, elements[e]);
  if (sum >= 0) return;
  for (int e : patch) ReverseElement(&elements[e]);
}

}  // namespace

void ReverseElement(DynaElement *e) {
  if (e->node_count == 4) {
    std::swap(e->nodes[0], e->nodes[3]);
    std::swap(e->nodes[1], e->nodes[2]);
  } else {
    std::swap(e->nodes[0], e->nodes[2]);
  }
}

int OrientPatches(Dyna *dyna) {
  MeshTable *et = dyna->element_table;
  if (!et || !dyna->node_table || et->selected_count == 0) return 0;
  std::vector<int> first;
  std::vector<Link> links;
  int rc = CheckCopies(dyna);
  if (rc == 0) rc = Links(dyna, &first, &links);
  std::vector<signed char> mark(static_cast<std::size_t>(et->count), -1);
  std::vector<int> patch;
  for (int i = 0; rc == 0 && i < et->count; ++i) {
    if (!et->elements[i].selected || mark[static_cast<std::size_t>(i)] >= 0) continue;
    rc = WalkPatch(dyna, i, first, links, &mark, &patch);
    if (rc != 0) break;
    // The side most of the patch already faces is kept.
    std::size_t reversed = 0;
    for (int e : patch) reversed += mark[static_cast<std::size_t>(e)] == 1;
    const signed char turn = reversed * 2 > patch.size() ? 0 : 1;
    for (int e : patch)
      if (mark[static_cast<std::size_t>(e)] == turn) ReverseElement(&et->elements[e]);
    VotePatch(dyna, patch);
  }
  return rc;
}
