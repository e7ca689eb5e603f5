// Prefront: the front position and elimination of every element variable,
// once per solver run, as the records of file 9.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fortfmt.h"
#include "frontal.h"

namespace {

struct PrefrontLists {
  SolverArray<int> slots, nodes, codes;
};

void Release(solver_run *run, PrefrontLists &l) {
  frontal_release(run, l.slots);
  frontal_release(run, l.nodes);
  frontal_release(run, l.codes);
}

void FrontWidthMessage(solver_run *run, int width, int kfron) {
  frontal_block(run, "ERROR IN SUB PREFR - 3 - check front or ifw", 0, false);
  frontal_free(run, {"*** ERROR IN PREFRONT"});
  frontal_line(run, "  FRONT WIDTH" + FortI(5, width) + " >" + FortI(5, kfron));
}

// Node list in elimination order (entries 1..count) and the node count of
// order position k at entry length - k + 1.
int ListNodes(solver_run *run, FrontalWork *w, PrefrontLists &l, int length, int *count,
              std::vector<int> *element_of, std::vector<int> *local_of) {
  solver_geometry_data &g = run->geometry_data;
  FrontalState &fs = run->frontal;
  const int nelem = fs.nelem;
  int q = 0;
  for (int k = 1; k <= nelem; ++k) {
    int e = g.ipoint(k), n = 0;
    const int *nodes = nullptr, *codes = nullptr;
    std::vector<int> rec;
    if (w->mpcflag(k) == 0) {
      n = g.number_of_nodes(e);
      rec.assign(2 * static_cast<size_t>(n), 0);
      for (int j = 1; j <= n; ++j) {
        rec[j - 1] = g.lnods2(e, j);
        rec[n + j - 1] = w->ncode(e, j);
      }
    } else {
      // A constraint record has four leading integers, the second being its node count, then the
      // nodes and then their codes. The count is capped at what fits in the record, so that both
      // lists stay inside rec: with lrecmpc = 24 at most 10 nodes are taken.
      rec.assign(static_cast<size_t>(fs.lrecmpc), 0);
      if (!lsda(run, CH_MPC1, e, rec.data(), fs.lrecmpc)) return FRONTAL_TRANSFER;
      n = std::min(rec[1], (fs.lrecmpc - 4) / 2);
      rec.erase(rec.begin(), rec.begin() + 4);
    }
    nodes = rec.data();
    codes = rec.data() + n;
    for (int j = 0; j < n; ++j) {
      // Entries grow up from 1 while the element counts grow down from length, in one array. The
      // list is full when the next entry would reach the place of this element's count: with
      // length 10 and k = 2 that place is 9, so entry 8 is the last one accepted.
      if (q + 1 >= length - k + 1) {
        frontal_block(run, "ERROR IN SUB PREFR - 1 - check front or ifw", 0, false);
        frontal_free(run, {static_cast<long>(length), q + 1, k, e, fs.nnode});
        frontal_free(run, {"*** ERROR IN PREFRONT"});
        frontal_line(run, " BUFFER SPACE (" + FortI(5, length) + " ) EXHAUSTED @ ELEM." + FortI(5, e));
        return FRONTAL_LIST_FULL;
      }
      ++q;
      l.codes(q) = codes[j];
      // A zero code means no active variable, so the node is zeroed and takes no slot later.
      l.nodes(q) = codes[j] == 0 ? 0 : nodes[j];
      (*element_of)[q] = k;
      (*local_of)[q] = j + 1;
    }
    l.nodes(length - k + 1) = n;
  }
  *count = q;
  return 0;
}

}  // namespace

int prefr(solver_run *run, FrontalWork *w, int kfron, long long list_length) {
  FrontalState &fs = run->frontal;
  solver_geometry_data &g = run->geometry_data;
  const int nelem = fs.nelem, ndof = fs.ndof;
  const int length = static_cast<int>(std::min<long long>(list_length, 0x7fffffff));
  PrefrontLists l{};
  const auto release = frontal_on_exit([&] { Release(run, l); });
  int rc = frontal_create(run, 824, l.slots, {kfron});
  if (!rc) rc = frontal_create(run, 825, l.nodes, {length});
  if (!rc) rc = frontal_create(run, 826, l.codes, {length});
  if (rc) {
    frontal_block(run, "ERROR IN ALLOCATION OF MEMORY IN PREFR", 0, false);
    frontal_free(run, {"ERROR =", rc});
    frontal_free(run, {});
    return rc;
  }
  fs.maxpa = fs.lcureq = fs.nvabz = 0;
  int count = 0;
  std::vector<int> element_of(static_cast<size_t>(length) + 1, 0), local_of(element_of);
  rc = ListNodes(run, w, l, length, &count, &element_of, &local_of);
  // Later appearances of a node: each entry's next entry of the same node.
  int largest = 0;
  for (int q = 1; q <= count; ++q) largest = std::max(largest, std::abs(l.nodes(q)));
  // Scanning backwards lets last_at hold the nearest following entry of a node. For node 7 at
  // entries 2, 5 and 9 this gives next[2] = 5, next[5] = 9 and next[9] = 0.
  std::vector<int> next(static_cast<size_t>(count) + 1, 0), last_at(static_cast<size_t>(largest) + 1, 0);
  for (int q = count; q >= 1 && rc == 0; --q) {
    int v = l.nodes(q);
    if (v <= 0) continue;
    next[q] = last_at[v];
    last_at[v] = q;
  }
  // Slots held by each node, in ascending position.
  std::vector<int> held(static_cast<size_t>(largest + 1) * ndof, 0), held_count(static_cast<size_t>(largest) + 1, 0);
  int width = 0, q = 0;
  for (int k = 1; k <= nelem && rc == 0; ++k) {
    const int e = g.ipoint(k), n = l.nodes(length - k + 1);
    fs.lpreq = fs.lcureq = fs.nvabz;
    std::vector<int> kept_code(static_cast<size_t>(n) + 1), kept_node(static_cast<size_t>(n) + 1);
    std::vector<int> last_pos(static_cast<size_t>(n) + 1, 0);
    std::vector<char> first(static_cast<size_t>(n) + 1, 0);
    for (int j = 1; j <= n; ++j) {
      const int entry = q + j;
      kept_code[j] = l.codes(entry);
      int v = l.nodes(entry);
      // A first appearance still has an unnegated code, because the walk below negates the codes
      // along the whole chain. It also negates the node at the chain's end, and that sign marks
      // the element after which the variables are eliminated. First and last appearance can
      // coincide, so kept_node is read after the walk.
      if (v > 0 && l.codes(entry) >= 0) {
        first[j] = 1;
        int at = entry, ref = l.codes(entry);
        for (int r = entry; r != 0; r = next[r]) {
          if (l.codes(r) != ref) {
            frontal_block(run, "ERROR IN SUB PREFR - 2 - ", 0, false);
            frontal_free(run, {"*** ERROR IN PREFRONT"});
            frontal_line(run, " INCONSISTENT RESTRAINT CODE (" + FortI(5, l.codes(r)) + " ) @ ELEM." +
                                  FortI(5, g.ipoint(element_of[r])) + " NODE" + FortI(5, local_of[r]));
          }
          l.codes(r) = -l.codes(r);
          at = r;
        }
        l.nodes(at) = -l.nodes(at);
        last_pos[j] = at;
      }
      kept_node[j] = l.nodes(entry);
    }
    // Old nodes in local order, then new ones by decreasing last appearance.
    std::vector<int> order;
    for (int j = 1; j <= n; ++j)
      if (!first[j]) order.push_back(j);
    std::vector<int> fresh;
    for (int j = 1; j <= n; ++j)
      if (first[j]) fresh.push_back(j);
    // Nodes that stay longest take the lowest free slots, so the short-lived ones sit higher and
    // the front can shrink when they leave.
    std::stable_sort(fresh.begin(), fresh.end(), [&](int a, int b) { return last_pos[a] > last_pos[b]; });
    order.insert(order.end(), fresh.begin(), fresh.end());
    int search = 0;  // last position found for the new nodes
    bool first_new = true;
    for (int j : order) {
      int v = kept_node[j];
      if (v == 0) {
        // Destinations run over the nodes first and then over the variables: with n = 8, variable
        // 2 of node 3 is at index 10.
        for (int d = 1; d <= ndof; ++d) fs.ldest[(d - 1) * n + j - 1] = 0;
        continue;
      }
      int node = std::abs(v), code = std::abs(kept_code[j]);
      int digits[8] = {};
      dcode(ndof, digits, &code);
      const bool is_new = first[j] != 0;
      if (is_new && first_new) {
        search = 0;
        first_new = false;
      }
      int taken = 0;
      for (int d = 1; d <= ndof; ++d) {
        int &dest = fs.ldest[(d - 1) * n + j - 1];
        if (digits[d - 1] == 0) {
          dest = 0;
          continue;
        }
        int p = 0;
        if (is_new) {
          // The search goes on from the last slot found, as no slot is freed before the element is
          // finished and the lower ones are taken. If none is free, p ends at kfron + 1 and the
          // width test stops the run.
          p = search + 1;
          while (p <= kfron && l.slots(p) != 0) ++p;
          search = p;
        } else {
          // A known node reuses its slots in the order they were given. More active digits than
          // slots held gives kfron + 1, which fails the width test.
          p = taken < held_count[node] ? held[static_cast<size_t>(node) * ndof + taken] : kfron + 1;
        }
        ++taken;
        width = std::max(width, p);
        if (p > kfron) {
          FrontWidthMessage(run, p, kfron);
          rc = FRONTAL_PREFRONT_WIDTH;
          break;
        }
        l.slots(p) = node;
        if (is_new && held_count[node] < ndof) held[static_cast<size_t>(node) * ndof + held_count[node]++] = p;
        // A positive destination stays in the front; a negative one is eliminated after this
        // element, with FRONTAL_PRESCRIBED added for a prescribed variable. Slot 5 thus becomes 5,
        // -5 or -(5 + FRONTAL_PRESCRIBED).
        dest = v < 0 ? (digits[d - 1] == 1 ? -p : -(p + FRONTAL_PRESCRIBED)) : p;
      }
      if (rc) break;
    }
    if (rc) break;
    // Taken before slots are freed, since variables eliminated here still share the front with the
    // new ones.
    fs.maxpa = std::max(fs.maxpa, width);
    fs.kurel = n * ndof;
    for (int m = 0; m < fs.kurel; ++m) {
      int dest = fs.ldest[m];
      if (dest >= 0) continue;
      int p = dest < -FRONTAL_PRESCRIBED ? -dest - FRONTAL_PRESCRIBED : -dest;
      l.slots(p) = 0;
      ++fs.nvabz;
    }
    for (int j = 1; j <= n; ++j)
      if (kept_node[j] < 0) held_count[-kept_node[j]] = 0;
    while (width > 0 && l.slots(width) == 0) --width;
    // The record starts with the number of variables eliminated before this element and the
    // destination count. It is stored under the element number, not the order position.
    std::vector<int> rec(static_cast<size_t>(fs.kurel) + 2);
    rec[0] = fs.lpreq;
    rec[1] = fs.kurel;
    std::copy(fs.ldest, fs.ldest + fs.kurel, rec.begin() + 2);
    if (!wrda(run, CH_PREFRONT, e, rec.data(), fs.kurel + 2)) rc = FRONTAL_TRANSFER;
    q += n;
  }
  return rc;
}
