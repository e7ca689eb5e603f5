// Node renumbering by Sloan's algorithm (weights 1 for the distance, 2 for
// the degree) and the element order that follows from it.
#include <algorithm>
#include <new>
#include <numeric>

#include "order.h"
#include "solver_ops.h"
#include "solver_run.h"

namespace {

// An inactive node is not queued yet. A pre-active one is queued, but its neighbours have not been
// credited for it. An active one is queued with its neighbours credited, and a post-active one is
// numbered. The split between the middle two makes sure a node credits its neighbours once.
enum { INACTIVE = 0, PREACTIVE = 1, ACTIVE = 2, POSTACTIVE = 3 };

// Level L occupies nodes[start[L]] up to, but not including, nodes[start[L + 1]]. The path 1-2-3
// rooted at 1 gives start = {0, 1, 2, 3, 4}, depth 3 and width 1. An aborted structure lacks the
// closing entry of start, so its last level must not be read.
struct LevelStructure {
  OrderList nodes;   // level after level
  OrderList start;   // start of each level, one past the last
  int depth = 0, width = 0;
  bool aborted = false;
};

// Rooted level structure among the unnumbered nodes; visits are stamped so
// that no full reset is needed between builds.
void rootls1(int root, int limit, const OrderList &xadj, const OrderList &adj, const OrderList &newnum,
             OrderList *stamp, int mark, LevelStructure *ls) {
  ls->nodes.assign(1, 0);
  ls->start.assign(1, 0);
  ls->depth = 0;
  ls->width = 0;
  ls->aborted = false;
  (*stamp)[root] = mark;
  ls->nodes.push_back(root);
  int begin = 1;
  while (begin < static_cast<int>(ls->nodes.size())) {
    int end = static_cast<int>(ls->nodes.size());
    ls->start.push_back(begin);
    ++ls->depth;
    ls->width = std::max(ls->width, end - begin);
    // A width equal to the limit aborts too, so a trial that finishes is strictly narrower than
    // the best one before it.
    if (ls->width >= limit) {
      ls->aborted = true;
      return;
    }
    for (int q = begin; q < end; ++q) {
      int i = ls->nodes[q];
      for (int a = xadj[i]; a < xadj[i + 1]; ++a) {
        int j = adj[a];
        if (newnum[j] != 0 || (*stamp)[j] == mark) continue;
        (*stamp)[j] = mark;
        ls->nodes.push_back(j);
      }
    }
    begin = end;
  }
  ls->start.push_back(begin);
}

int Degree(const OrderList &xadj, int i) { return xadj[i + 1] - xadj[i]; }

// State that diamtr1 and number1 share across all components; label1 sizes the lists before the
// first call. A zero in newnum marks a node still to be numbered.
struct Labeller {
  int n;
  const OrderList &xadj;
  const OrderList &adj;
  OrderList *newnum;
  OrderList stamp, dist, degree, prior, status;
  OrderList by_degree;  // nodes by ascending degree, ties by number
  int scan = 0;         // entries of by_degree before it are numbered
  // Raised before each rootls1 call, so the first build uses 1 and cannot match the initial zeros
  // in stamp.
  int mark = 0;
  int next = 1;
};

// Start and end node of a pseudo-diameter of the component of the
// unnumbered node of smallest degree; dist gets the distance from the end.
void diamtr1(Labeller &lb, int *snode, OrderList *component) {
  const OrderList &num = *lb.newnum;
  // Numbered nodes stay numbered, so the scan never has to step back.
  while (num[lb.by_degree[lb.scan]] != 0) ++lb.scan;
  int start = lb.by_degree[lb.scan];
  LevelStructure ls, trial;
  // No level can hold n + 1 nodes, so this build runs to the end and size is the full size of the
  // component.
  rootls1(start, lb.n + 1, lb.xadj, lb.adj, num, &lb.stamp, ++lb.mark, &ls);
  const int size = static_cast<int>(ls.nodes.size()) - 1;
  int end = 0;
  bool end_is_last = false;
  for (;;) {
    OrderList last(1, 0);
    for (int q = ls.start[ls.depth]; q < ls.start[ls.depth + 1]; ++q) last.push_back(ls.nodes[q]);
    int count = static_cast<int>(last.size()) - 1;
    isorti1(count, &last, lb.degree);
    // Keeps one candidate per distinct degree: last-level nodes of degrees 2, 2, 3, 3, 5 give
    // three trials. The list must be sorted first, since only neighbouring entries are compared.
    OrderList kept(1, 0);
    for (int q = 1; q <= count; ++q)
      if (q == 1 || lb.degree[last[q]] != lb.degree[last[q - 1]]) kept.push_back(last[q]);
    // Wider than any level can be, so the first trial never aborts. It either forces a restart or
    // sets end, which therefore holds a real node after the loop.
    int best = size + 1;
    bool restart = false;
    for (size_t q = 1; q < kept.size(); ++q) {
      int node = kept[q];
      rootls1(node, best, lb.xadj, lb.adj, num, &lb.stamp, ++lb.mark, &trial);
      end_is_last = false;
      if (trial.aborted) continue;
      // A deeper structure means a longer diameter, so the search starts again from this node.
      // Depth grows with each restart and cannot exceed the component size, which bounds the loop.
      if (trial.depth > ls.depth) {
        start = node;
        ls = trial;
        restart = true;
        break;
      }
      end = node;
      best = trial.width;
      end_is_last = true;
    }
    if (!restart) break;
  }
  // A later, rejected candidate has overwritten trial, so the structure of the chosen end is built
  // again before the distances are read from it.
  if (!end_is_last) rootls1(end, lb.n + 1, lb.xadj, lb.adj, num, &lb.stamp, ++lb.mark, &trial);
  component->assign(1, 0);
  for (int level = 1; level <= trial.depth; ++level)
    for (int q = trial.start[level]; q < trial.start[level + 1]; ++q) {
      // The end node itself gets distance 0. On the path 1-2-3 with end 3, nodes 3, 2, 1 get 0, 1,
      // 2.
      lb.dist[trial.nodes[q]] = level - 1;
      component->push_back(trial.nodes[q]);
    }
  *snode = start;
}

// Repeatedly numbers the queued node of highest priority, then credits the nodes around it. A far
// distance from the end raises the priority and a high degree lowers it. On the path 1-2-3 with
// start 1 the initial priorities are -2, -5, -4, and the nodes are numbered 1, 2, 3.
void number1(Labeller &lb, int snode, const OrderList &component) {
  OrderList &num = *lb.newnum;
  const OrderList &xadj = lb.xadj, &adj = lb.adj;
  OrderList &prior = lb.prior;
  // Only this component's nodes change status; they all end post-active.
  OrderList &status = lb.status;
  for (size_t q = 1; q < component.size(); ++q) {
    int i = component[q];
    prior[i] = lb.dist[i] - 2 * (lb.degree[i] + 1);
  }
  OrderList queue(1, snode);
  status[snode] = PREACTIVE;
  while (!queue.empty()) {
    size_t at = 0;
    for (size_t q = 1; q < queue.size(); ++q)
      if (prior[queue[q]] > prior[queue[at]]) at = q;
    int i = queue[at];
    // The last entry fills the gap, so the queue does not keep its order of arrival. Ties go to
    // the first entry found, so another way of removing entries could change the numbering.
    queue[at] = queue.back();
    queue.pop_back();
    if (status[i] == PREACTIVE)
      for (int a = xadj[i]; a < xadj[i + 1]; ++a) {
        int j = adj[a];
        // Gives back the weight of one degree, as the initial priority took off 2 for each
        // neighbour.
        prior[j] += 2;
        if (status[j] == INACTIVE) {
          status[j] = PREACTIVE;
          queue.push_back(j);
        }
      }
    num[i] = lb.next++;
    status[i] = POSTACTIVE;
    for (int a = xadj[i]; a < xadj[i + 1]; ++a) {
      int j = adj[a];
      // No neighbour is inactive by now: the loop above queued them if i was pre-active, and an
      // active i had them queued when it became active.
      if (status[j] != PREACTIVE) continue;
      prior[j] += 2;
      status[j] = ACTIVE;
      for (int b = xadj[j]; b < xadj[j + 1]; ++b) {
        int k = adj[b];
        // This also reaches numbered nodes, i among them, which does no harm because priorities
        // are read only for queued nodes.
        prior[k] += 2;
        if (status[k] == INACTIVE) {
          status[k] = PREACTIVE;
          queue.push_back(k);
        }
      }
    }
  }
}

}  // namespace

void isorti1(int n, OrderList *list, const OrderList &key) {
  OrderList &l = *list;
  for (int i = 2; i <= n; ++i) {
    int v = l[i], j = i - 1;
    // The strict comparison stops at an equal key, which is what keeps the sort stable.
    while (j >= 1 && key[v] < key[l[j]]) {
      l[j + 1] = l[j];
      --j;
    }
    l[j + 1] = v;
  }
}

int graph1(int n, int nelem, const OrderList &xnod, const OrderList &enod, OrderList *xadj, OrderList *adj) {
  OrderList estimate(static_cast<size_t>(n) + 2, 0);
  for (int e = 1; e <= nelem; ++e) {
    int ne = xnod[e + 1] - xnod[e];
    // An upper bound, since a neighbour shared by several elements is counted in each. Where two
    // four-node elements share an edge, a node on it gets 6 slots for 5 neighbours.
    for (int q = xnod[e]; q < xnod[e + 1]; ++q) estimate[enod[q]] += ne - 1;
  }
  OrderList start(static_cast<size_t>(n) + 2, 0), fill(static_cast<size_t>(n) + 2, 0);
  start[1] = 1;
  for (int i = 1; i <= n; ++i) start[i + 1] = start[i] + estimate[i];
  OrderList slots(static_cast<size_t>(start[n + 1]), 0);
  for (int e = 1; e <= nelem; ++e)
    for (int a = xnod[e]; a < xnod[e + 1]; ++a) {
      int j = enod[a];
      for (int b = a + 1; b < xnod[e + 1]; ++b) {
        int k = enod[b];
        if (k == j) continue;
        bool present = false;
        // Searching the list of j is enough, because each edge is entered at both of its ends.
        for (int s = start[j]; s < start[j] + fill[j]; ++s)
          if (slots[s] == k) {
            present = true;
            break;
          }
        if (present) continue;
        if (fill[j] >= estimate[j]) return 1;
        if (fill[k] >= estimate[k]) return 2;
        slots[start[j] + fill[j]++] = k;
        slots[start[k] + fill[k]++] = j;
      }
    }
  xadj->assign(static_cast<size_t>(n) + 2, 0);
  adj->assign(1, 0);
  (*xadj)[1] = 1;
  // Closes the gaps left by the estimate. The neighbours of i end up at xadj[i] to xadj[i + 1] -
  // 1, which is why xadj has an entry n + 1.
  for (int i = 1; i <= n; ++i) {
    for (int s = start[i]; s < start[i] + fill[i]; ++s) adj->push_back(slots[s]);
    (*xadj)[i + 1] = (*xadj)[i] + fill[i];
  }
  return 0;
}

// Each node adds one for itself plus the distance down to its lowest-numbered neighbour. The path
// 1-2-3 numbered in order gives 3 + 0 + 1 + 1 = 5.
long long profil1(int n, const OrderList &xadj, const OrderList &adj, const OrderList &num) {
  long long profile = n;
  for (int i = 1; i <= n; ++i) {
    int low = num[i];
    for (int a = xadj[i]; a < xadj[i + 1]; ++a) low = std::min(low, num[adj[a]]);
    profile += std::max(0, num[i] - low);
  }
  return profile;
}

void label1(int n, const OrderList &xadj, const OrderList &adj, OrderList *newnum) {
  Labeller lb{n, xadj, adj, newnum, {}, {}, {}, {}, {}, {}};
  newnum->assign(static_cast<size_t>(n) + 1, 0);
  lb.stamp.assign(static_cast<size_t>(n) + 1, 0);
  lb.dist.assign(static_cast<size_t>(n) + 1, 0);
  lb.degree.assign(static_cast<size_t>(n) + 1, 0);
  lb.prior.assign(static_cast<size_t>(n) + 1, 0);
  lb.status.assign(static_cast<size_t>(n) + 1, INACTIVE);
  for (int i = 1; i <= n; ++i) lb.degree[i] = Degree(xadj, i);
  lb.by_degree.resize(static_cast<size_t>(n));
  std::iota(lb.by_degree.begin(), lb.by_degree.end(), 1);
  std::stable_sort(lb.by_degree.begin(), lb.by_degree.end(),
                   [&lb](int a, int b) { return lb.degree[a] < lb.degree[b]; });
  OrderList component;
  // Each pass numbers one whole component and moves next on by its size.
  while (lb.next <= n) {
    int snode = 0;
    diamtr1(lb, &snode, &component);
    number1(lb, snode, component);
  }
  OrderList compact(static_cast<size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) compact[i] = i;
  // The incoming numbering is kept only if its profile is strictly smaller; on a tie the new one
  // stays.
  if (profil1(n, xadj, adj, compact) < profil1(n, xadj, adj, *newnum)) *newnum = compact;
}

void qsorto1(int n, const std::vector<double> &keys, OrderList *list) {
  OrderList &l = *list;
  auto key = [&](int i) { return keys[l[i]]; };
  int left = 1, right = n;
  int stack[2 * 32 + 2];
  int top = 0;
  for (;;) {
    while (right - left >= 1) {
      int mid = (left + right) / 2;
      double pivot = key(mid);
      int i = left, j = right;
      for (;;) {
        while (key(i) < pivot) ++i;
        while (pivot < key(j)) --j;
        if (i < j - 1) {
          std::swap(l[i], l[j]);
          ++i;
          --j;
          continue;
        }
        // The scans have met or stand side by side. After this step i lies above j, and left..j
        // and i..right are the parts still to be sorted.
        if (i <= j) {
          if (i < j) std::swap(l[i], l[j]);
          ++i;
          --j;
        }
        break;
      }
      if (top + 2 > 2 * 32) {  // deeper than the stack: finish by insertion
        for (int a = left + 1; a <= right; ++a) {
          int v = l[a], b = a - 1;
          while (b >= left && keys[v] < keys[l[b]]) {
            l[b + 1] = l[b];
            --b;
          }
          l[b + 1] = v;
        }
        // Leaves the while loop, as this range is fully sorted; the ranges on the stack are still
        // to come.
        break;
      }
      // The longer part is stacked and the shorter one sorted next, which keeps the stack shallow.
      // For the range 1..10 with mid 5, j = 3 and i = 4, it stacks 4..10 and goes on with 1..3.
      if (j < mid) {
        stack[top++] = i;
        stack[top++] = right;
        right = j;
      } else {
        stack[top++] = left;
        stack[top++] = j;
        left = i;
      }
    }
    if (top == 0) return;
    // Pairs were pushed left end first, so the right end comes off first.
    right = stack[--top];
    left = stack[--top];
  }
}

int wfront1(int nelem, const OrderList &list, const OrderList &xnod, const OrderList &enod, int n) {
  OrderList first(static_cast<size_t>(n) + 1, 0), last(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= nelem; ++k) {
    int e = list[k];
    for (int q = xnod[e]; q < xnod[e + 1]; ++q) {
      int v = enod[q];
      if (first[v] == 0) first[v] = k;
      last[v] = k;
    }
  }
  int front = 0, largest = 0;
  for (int k = 1; k <= nelem; ++k) {
    int e = list[k];
    for (int q = xnod[e]; q < xnod[e + 1]; ++q)
      if (first[enod[q]] == k) ++front;
    // Measured after the element's new nodes enter and before its finished ones leave, since all
    // of them are in the front together. Two four-node elements sharing an edge give 4, then 4 - 2
    // + 2 = 4.
    largest = std::max(largest, front);
    for (int q = xnod[e]; q < xnod[e + 1]; ++q)
      if (last[enod[q]] == k) --front;
  }
  return largest;
}

int optim1_lists(const int *lnods, int ld, const int *nnodes, int nelem, int *ipoint, int *input_front,
                 int *new_front) {
  *input_front = 0;
  *new_front = 0;
  try {
    OrderList xnod(static_cast<size_t>(nelem) + 2, 0), enod(1, 0);
    int largest = 0;
    xnod[1] = 1;
    for (int e = 1; e <= nelem; ++e) {
      int ne = nnodes[e - 1];
      if (ne < 0 || ne > ld) return 10;
      for (int j = 0; j < ne; ++j) {
        int v = lnods[static_cast<long long>(e - 1) * ld + j];
        if (v < 1) return 10;
        largest = std::max(largest, v);
        enod.push_back(v);
      }
      xnod[e + 1] = static_cast<int>(enod.size());
    }
    OrderList compact(static_cast<size_t>(largest) + 1, 0);
    int n = 0;
    for (size_t q = 1; q < enod.size(); ++q) {
      // Numbers nodes by first appearance, so 40, 7, 40 becomes 1, 2, 1. This removes gaps, and
      // every number 1..n belongs to some element.
      int &c = compact[enod[q]];
      if (c == 0) c = ++n;
      enod[q] = c;
    }
    OrderList xadj, adj, newnum;
    int rc = graph1(n, nelem, xnod, enod, &xadj, &adj);
    if (rc) return rc;
    label1(n, xadj, adj, &newnum);
    OrderList list(static_cast<size_t>(nelem) + 1, 0);
    for (int e = 1; e <= nelem; ++e) list[e] = e;
    *input_front = wfront1(nelem, list, xnod, enod, n);
    std::vector<double> keys(static_cast<size_t>(nelem) + 1, 0.0);
    for (int e = 1; e <= nelem; ++e) {
      // An element without nodes keeps n + 1 and so sorts behind all the others.
      int low = n + 1;
      for (int q = xnod[e]; q < xnod[e + 1]; ++q) low = std::min(low, newnum[enod[q]]);
      keys[e] = low;
    }
    qsorto1(nelem, keys, &list);
    *new_front = wfront1(nelem, list, xnod, enod, n);
    // Entry k names the element to be taken at place k, not the place of element k. The new order
    // is written even if its front is larger than the input one; on a nonzero status ipoint is
    // left untouched.
    for (int e = 1; e <= nelem; ++e) ipoint[e - 1] = list[e];
  } catch (const std::bad_alloc &) {
    return 10;
  }
  return 0;
}

void optim1(solver_run *run, int *status, int *input_front, int *new_front) {
  solver_geometry_data &g = run->geometry_data;
  const int nelem = run->commons.nelem;
  // Returns before the address of the first entry of each array is formed below.
  if (nelem <= 0) {
    *status = 0;
    *input_front = *new_front = 0;
    return;
  }
  *status = optim1_lists(&g.lnods(1, 1), g.lnods.size(1), &g.number_of_nodes(1), nelem, &g.ipoint(1),
                         input_front, new_front);
}
