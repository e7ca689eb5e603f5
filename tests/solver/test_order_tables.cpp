// The prescribed-displacement table of the frontal solver and the frontal
// element order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "order.h"
#include "solver_ops.h"

namespace {

struct Entry {
  int node;
  double ux, uy;
};

// A run of npoin nodes with the given restraint flags (node, fx, fy) and
// old table entries.
struct TableRun {
  solver_run *run = create_solver_run();
  TableRun(int npoin, const std::vector<std::array<int, 3>> &flags, const std::vector<Entry> &entries) {
    solver_commons &c = run->commons;
    solver_geometry_data &g = run->geometry_data;
    c.npoin = npoin;
    c.nvfix = static_cast<int>(entries.size());
    solver_create(run, 0, g.iffix, {2 * npoin});
    solver_create(run, 0, g.nofix, {c.nvfix});
    solver_create(run, 0, g.pres_disp, {5, c.nvfix});
    solver_create(run, 0, g.treac, {2, c.nvfix});
    for (const auto &f : flags) {
      g.iffix(2 * f[0] - 1) = f[1];
      g.iffix(2 * f[0]) = f[2];
    }
    for (int i = 1; i <= c.nvfix; ++i) {
      g.nofix(i) = entries[i - 1].node;
      g.pres_disp(1, i) = entries[i - 1].ux;
      g.pres_disp(2, i) = entries[i - 1].uy;
      g.pres_disp(3, i) = 9.0;
    }
  }
  ~TableRun() { destroy_solver_run(run); }
  std::vector<Entry> Table() const {
    std::vector<Entry> t;
    for (int i = 1; i <= run->commons.nvfix; ++i)
      t.push_back({run->geometry_data.nofix(i), run->geometry_data.pres_disp(1, i), run->geometry_data.pres_disp(2, i)});
    return t;
  }
};

bool Same(const std::vector<Entry> &a, const std::vector<Entry> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].node != b[i].node || a[i].ux != b[i].ux || a[i].uy != b[i].uy) return false;
  return true;
}

}  // namespace

TEST(DisplacementTable, Rebuild) {
  struct Case {
    const char *name;
    std::vector<std::array<int, 3>> flags;
    std::vector<Entry> old_entries;
    std::vector<Entry> bead;
    std::vector<Entry> expected;
  };
  const std::vector<Case> cases = {
      {"two entries add up", {{3, 1, 1}}, {{3, 1.0, 0.0}, {3, 0.0, 2.0}}, {}, {{3, 1.0, 2.0}}},
      {"zero entry keeps its node", {{2, 1, 0}, {4, 0, 1}}, {{4, 0.0, 0.0}, {2, 0.5, 0.0}}, {},
       {{2, 0.5, 0.0}, {4, 0.0, 0.0}}},
      {"sliding entry dropped", {{1, 1, 1}}, {{0, 0.0, 0.0}, {1, 0.25, 0.0}}, {}, {{1, 0.25, 0.0}}},
      {"locked bead replaces the sum", {{2, 1, 1}, {5, 1, 1}}, {{2, 1.0, 1.0}}, {{2, -3.0, 4.0}},
       {{2, -3.0, 4.0}, {5, 0.0, 0.0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TableRun t(6, c.flags, c.old_entries);
    solver_boundary_conditions &b = t.run->boundary_conditions;
    b.active_lockedbead_nodes = static_cast<int>(c.bead.size());
    solver_create(t.run, 0, b.lockedbead, {b.active_lockedbead_nodes});
    for (int k = 1; k <= b.active_lockedbead_nodes; ++k)
      b.lockedbead(k) = {c.bead[k - 1].node, {c.bead[k - 1].ux, c.bead[k - 1].uy, 7.0}};
    int status = -1;
    preproc_disp_bc_for_frt_solver(t.run, &status);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(Same(c.expected, t.Table()));
    for (int i = 1; i <= t.run->commons.nvfix; ++i) {
      EXPECT_EQ(0.0, t.run->geometry_data.pres_disp(3, i));
      EXPECT_EQ(0.0, t.run->geometry_data.treac(2, i));
    }
  }
}

TEST(DisplacementTable, NothingRestrainedKeepsOrEmptiesTheTable) {
  {
    TableRun t(4, {}, {});
    int status = -1;
    preproc_disp_bc_for_frt_solver(t.run, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, t.run->commons.nvfix);
  }
  TableRun t(4, {}, {{0, 0.0, 0.0}, {0, 1.0, 0.0}});
  int status = -1;
  preproc_disp_bc_for_frt_solver(t.run, &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, t.run->commons.nvfix);
  EXPECT_EQ(2, t.run->geometry_data.nofix.count);  // the old arrays stay
}

TEST(DisplacementTable, AllocationFailures) {
  for (int code : {25, 26, 27, 28}) {
    TableRun t(4, {{1, 1, 1}}, {{1, 1.0, 1.0}});
    t.run->hooks.fail_allocation = code;
    int status = 0;
    preproc_disp_bc_for_frt_solver(t.run, &status);
    EXPECT_EQ(code, status);
  }
}

namespace {

struct Conn {
  std::vector<int> lnods, counts;
  int nelem = 0;
  void Add(std::initializer_list<int> nodes) {
    std::vector<int> col(9, 0);
    std::copy(nodes.begin(), nodes.end(), col.begin());
    lnods.insert(lnods.end(), col.begin(), col.end());
    counts.push_back(static_cast<int>(nodes.size()));
    ++nelem;
  }
};

Conn Strip(int n, const std::vector<int> &order) {
  Conn c;
  for (int e : order) c.Add({e, e + 1, n + 2 + e, n + 1 + e});
  return c;
}

}  // namespace

TEST(ElementOrder, FrontsOfGridsAndStrips) {
  Conn grid;
  grid.Add({1, 2, 5, 4});
  grid.Add({2, 3, 6, 5});
  grid.Add({4, 5, 8, 7});
  grid.Add({5, 6, 9, 8});
  std::vector<int> ipoint(4);
  int in = 0, out = 0;
  ASSERT_EQ(0, optim1_lists(grid.lnods.data(), 9, grid.counts.data(), 4, ipoint.data(), &in, &out));
  EXPECT_EQ(5, in);
  EXPECT_EQ(5, out);
  // A strip of 12 quads given in scrambled order.
  std::vector<int> scrambled = {7, 1, 12, 4, 9, 2, 11, 5, 3, 10, 6, 8};
  Conn strip = Strip(12, scrambled);
  ipoint.assign(12, 0);
  ASSERT_EQ(0, optim1_lists(strip.lnods.data(), 9, strip.counts.data(), 12, ipoint.data(), &in, &out));
  EXPECT_LT(out, in);
  EXPECT_EQ(4, out);
  std::vector<int> sorted = ipoint;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 12; ++k) EXPECT_EQ(k + 1, sorted[k]);
}

TEST(ElementOrder, PiecesAreNumberedOneAfterTheOther) {
  Conn c;
  c.Add({1, 2, 5, 4});
  c.Add({10, 11, 14, 13});
  c.Add({2, 3, 6, 5});
  c.Add({11, 12, 15, 14});
  std::vector<int> ipoint(4);
  int in = 0, out = 0;
  ASSERT_EQ(0, optim1_lists(c.lnods.data(), 9, c.counts.data(), 4, ipoint.data(), &in, &out));
  // The pieces follow each other: elements 1 and 3, then 2 and 4 (or the other way).
  auto piece = [](int e) { return e % 2; };
  EXPECT_EQ(piece(ipoint[0]), piece(ipoint[1]));
  EXPECT_EQ(piece(ipoint[2]), piece(ipoint[3]));
  EXPECT_NE(piece(ipoint[0]), piece(ipoint[2]));
  EXPECT_EQ(4, out);
  EXPECT_EQ(6, in);
}

TEST(ElementOrder, BadNodeNumberFallsBack) {
  Conn c;
  c.Add({1, 2, 0, 4});
  std::vector<int> ipoint(1);
  int in = 0, out = 0;
  EXPECT_NE(0, optim1_lists(c.lnods.data(), 9, c.counts.data(), 1, ipoint.data(), &in, &out));
}

TEST(ElementOrder, QuicksortOfTiedKeys) {
  const std::vector<double> keys = {0, 3, 1, 3, 2, 1, 3, 1, 2, 1, 3};
  OrderList list(11);
  std::iota(list.begin(), list.end(), 0);
  qsorto1(10, keys, &list);
  EXPECT_EQ((OrderList{0, 5, 7, 9, 2, 4, 8, 1, 10, 6, 3}), list);
  for (int i = 2; i <= 10; ++i) EXPECT_LE(keys[list[i - 1]], keys[list[i]]);
}

TEST(ElementOrder, InsertionSortIsStable) {
  OrderList list = {0, 4, 1, 3, 2};
  const OrderList key = {0, 2, 1, 2, 1};
  isorti1(4, &list, key);
  EXPECT_EQ((OrderList{0, 4, 2, 1, 3}), list);
}

namespace {

// Largest number of nodes in use while the elements are taken in order:
// a node is in use from the element that brings it to the one that last has it.
int FrontOf(const Conn &c, const std::vector<int> &order) {
  std::map<int, int> first, last;
  for (size_t k = 0; k < order.size(); ++k)
    for (int j = 0; j < c.counts[order[k] - 1]; ++j) {
      const int v = c.lnods[(order[k] - 1) * 9 + j];
      if (!first.count(v)) first[v] = static_cast<int>(k);
      last[v] = static_cast<int>(k);
    }
  int largest = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    int live = 0;
    for (const auto &f : first)
      if (f.second <= static_cast<int>(k) && last[f.first] >= static_cast<int>(k)) ++live;
    largest = std::max(largest, live);
  }
  return largest;
}

// nx by ny quads given row after row along x, nodes numbered the same way.
Conn Grid(int nx, int ny) {
  Conn c;
  for (int r = 0; r < ny; ++r)
    for (int i = 1; i <= nx; ++i) {
      const int a = r * (nx + 1) + i;
      c.lnods.insert(c.lnods.end(), {a, a + 1, a + nx + 2, a + nx + 1, 0, 0, 0, 0, 0});
      c.counts.push_back(4);
      ++c.nelem;
    }
  return c;
}

}  // namespace

TEST(ElementOrder, GridsAreTakenAcrossTheirShortSide) {
  // Row after row along the long side keeps nx + 3 nodes in use; the order
  // across the short side keeps ny + 3 (the ny + 1 nodes of a column line,
  // the next column's first node and the one being added).
  struct Case {
    int nx, ny, in, out;
  } cases[] = {{6, 2, 9, 5}, {7, 3, 10, 6}, {5, 4, 8, 7}, {3, 1, 4, 4}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.nx << "x" << k.ny);
    Conn c = Grid(k.nx, k.ny);
    std::vector<int> given(c.nelem), ipoint(c.nelem);
    std::iota(given.begin(), given.end(), 1);
    EXPECT_EQ(k.in, FrontOf(c, given));
    int in = 0, out = 0;
    ASSERT_EQ(0, optim1_lists(c.lnods.data(), 9, c.counts.data(), c.nelem, ipoint.data(), &in, &out));
    EXPECT_EQ(k.in, in);
    EXPECT_EQ(k.out, out);
    EXPECT_EQ(k.out, FrontOf(c, ipoint));
    std::vector<int> sorted = ipoint;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(given, sorted);
  }
}

namespace {

// The adjacency arrays of a graph given as neighbour lists of nodes 1 to n.
void Adjacency(const std::vector<std::vector<int>> &nbrs, OrderList *xadj, OrderList *adj) {
  xadj->assign(nbrs.size() + 2, 0);
  adj->assign(1, 0);
  (*xadj)[1] = 1;
  for (size_t i = 0; i < nbrs.size(); ++i) {
    adj->insert(adj->end(), nbrs[i].begin(), nbrs[i].end());
    (*xadj)[i + 2] = static_cast<int>(adj->size());
  }
}

}  // namespace

TEST(ElementOrder, NumberingTiesFollowTheirRules) {
  struct Case {
    const char *name;
    std::vector<std::vector<int>> nbrs;
    OrderList numbers;  // new number of nodes 1 to n
  } cases[] = {
      // Start 1, end 3; after 1 the queue holds 2 and 4 at the same priority:
      // the earlier (2) wins. Both numberings have the compact profile 9, which
      // is not strictly smaller, so Sloan's stays.
      {"four-cycle", {{2, 4}, {1, 3}, {2, 4}, {3, 1}}, {0, 1, 2, 4, 3}},
      // From 1 the last level is 5 (degree 1) and 6 (degree 2). 5 gives width
      // 2 and becomes the end; 6 reaches width 2 and is aborted there. After
      // 1 and 4 the queue holds 2 and 6 at priority 0: 2 wins.
      {"branch", {{2}, {1, 3, 4}, {2, 5, 6}, {2, 6}, {3}, {4, 3}}, {0, 1, 3, 5, 2, 6, 4}},
      // The same with the last level met as 6, 5: sorted by degree, 5 is
      // still tried first, and the numbering does not change.
      {"branch met in reverse", {{2}, {1, 3, 4}, {2, 6, 5}, {2, 6}, {3}, {4, 3}}, {0, 1, 3, 5, 2, 6, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    OrderList xadj, adj, numbers;
    Adjacency(c.nbrs, &xadj, &adj);
    label1(static_cast<int>(c.nbrs.size()), xadj, adj, &numbers);
    EXPECT_EQ(c.numbers, numbers);
  }
}
