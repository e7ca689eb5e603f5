// The fast forms of the checks give what the plain walks give: coincident
// nodes against the chain walk, split loops against the loop rule, re-checks
// against a full check, duplicate stripping against the pairwise scan.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "connectivity.h"
#include "fixtures.h"
#include "fullcheck.h"
#include "meshcheck.h"
#include "meshstatus.h"
#include "model.h"
#include "qalloc.h"
#include "topology.h"

namespace {

using Points = std::vector<std::array<float, 3>>;
using Elems = std::vector<FixtureElement>;

struct Lcg {
  unsigned state;
  int Next(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
  }
};

// Nodes on a coarse lattice of step `step`, so that many share x, y or z
// and many differences equal the step exactly.
Points LatticeCloud(unsigned seed, int count, int span, float step, bool flat_x) {
  Lcg r{seed};
  Points xyz;
  for (int i = 0; i < count; i++) {
    const float x = flat_x ? 0.0f : step * r.Next(span);
    xyz.push_back({x, step * r.Next(span), step * r.Next(span)});
  }
  return xyz;
}

TEST(CoincidentNodes, EveryNodeAtOnceAgreesWithTheChainWalk) {
  struct Case {
    const char *name;
    Points xyz;
  };
  Points near;  // differences just below, at and above 0.1 after rounding
  for (int i = 0; i < 30; i++) near.push_back({0.1f * (i % 4), 0.1f * (i % 7) + 0.3f, 0.7f - 0.1f * (i % 5)});
  const Case cases[] = {
      {"lattice", LatticeCloud(1, 300, 12, 0.25f, false)},
      {"plane x = 0", LatticeCloud(2, 300, 30, 0.25f, true)},
      {"dense", LatticeCloud(3, 200, 4, 0.1f, false)},
      {"tenths", near},
  };
  for (const Case &c : cases) {
    Model *m = BuildModel(c.xyz, {});
    ASSERT_EQ(SortNodesInModel(m), 1);
    for (float tol : {0.0f, 0.01f, 0.1f, 0.25f, 0.5f, 3.0f}) {
      std::vector<unsigned char> flags(c.xyz.size(), 7);
      ASSERT_EQ(CoincidentNodes(m, tol, flags.data()), 1) << c.name;
      int hits = 0;
      for (int i = 0; i < m->num_nodes; i++) {
        EXPECT_EQ(flags[i], IsCoincidentNode(m, i, tol)) << c.name << " tol " << tol << " node " << i + 1;
        hits += flags[i];
      }
      if (tol == 0.25f) {
        EXPECT_GT(hits, 0) << c.name;
      }
    }
    DestroyModel(m);
  }
}

TEST(CoincidentNodes, RefusesAChainThatIsNotSorted) {
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {});
  unsigned char flags[3];
  EXPECT_EQ(CoincidentNodes(m, 0.1f, flags), 0);  // never sorted
  ASSERT_EQ(SortNodesInModel(m), 1);
  EXPECT_EQ(CoincidentNodes(m, -1.0f, flags), 0);
  m->nodes[1]->coord[0][0] = -5.0f;  // moved without re-sorting
  EXPECT_EQ(CoincidentNodes(m, 0.1f, flags), 0);
  DestroyModel(m);
}

// Strips of three quads; skewed ones have two sharp corners. The strips lie
// inside a frame of quads whose outer loop is the longest.
Model *StripsInFrame() {
  Points xyz;
  Elems elems;
  auto node = [&](float x, float y) {
    xyz.push_back({x, y, 0.0f});
    return static_cast<int>(xyz.size());
  };
  for (int s = 0; s < 6; s++) {
    const float x0 = 6.0f * s, skew = s % 2 ? 1.5f : 0.0f;
    int bottom[4], top[4];
    for (int i = 0; i < 4; i++) bottom[i] = node(x0 + i, 0.0f);
    for (int i = 0; i < 4; i++) top[i] = node(x0 + i + skew, 1.0f);
    const int strip_quads = s == 4 ? 1 : 3;  // one short loop of 4 edges
    for (int i = 0; i < strip_quads; i++) elems.push_back({ELEM_QUAD4, {bottom[i], bottom[i + 1], top[i + 1], top[i]}});
  }
  int ring[2][40];
  for (int k = 0; k < 40; k++) {
    ring[0][k] = node(-5.0f + k, -5.0f);
    ring[1][k] = node(-5.0f + k, -4.0f);
  }
  for (int k = 0; k + 1 < 40; k++) elems.push_back({ELEM_QUAD4, {ring[0][k], ring[0][k + 1], ring[1][k + 1], ring[1][k]}});
  return BuildModel(xyz, elems);
}

// The split rule on the loops as numbered: the outer loop fails at its sharp
// ends; a short hole loop fails whole; a longer one fails whole when any of
// its edges has a sharp end.
std::set<int> SplitRule(const Model *m) {
  std::map<int, std::vector<int>> loops;
  for (int i = 0; i < m->num_edges; i++)
    if (m->edges[i]->loop >= 2) loops[m->edges[i]->loop].push_back(i + 1);
  auto sharp = [m](int id) {
    const Edge *e = m->edges[id - 1];
    return ComputeFreeEdgeAngle(m, e->low, e->high) <= 50.0f || ComputeFreeEdgeAngle(m, e->high, e->low) <= 50.0f;
  };
  std::set<int> failing;
  for (const auto &loop : loops) {
    bool any = false;
    for (int id : loop.second) any = any || sharp(id);
    for (int id : loop.second)
      if (loop.first == 2 ? sharp(id) : (loop.second.size() < 7 || any)) failing.insert(id);
  }
  return failing;
}

std::set<int> Failing(const CheckListLink *list, int check) {
  std::set<int> ids;
  for (; list; list = list->next)
    if (list->checks & (1u << check)) ids.insert(list->id);
  return ids;
}

TEST(SplitLoops, BucketedLoopsFailAsTheLoopRuleSays) {
  CheckedModel s(StripsInFrame());
  ASSERT_EQ(SortNodesInModel(s.model), 1);
  FullMeshCheck(s.ms);
  const std::set<int> expected = SplitRule(s.model);
  EXPECT_EQ(Failing(s.ms->check->edge_failures, 7), expected);
  EXPECT_EQ(s.ms->check->counters[7], static_cast<int>(expected.size()));
  EXPECT_GT(expected.size(), 24u);  // the three skewed strips at least
}

// One of everything: folded pairs, a sliver, a free and a coincident node, a
// repeated corner, a bifurcation, a duplicate and a second region.
Model *Mixed() {
  Points xyz = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0.05f}, {0, 1, 0.05f},  // fold
                {3, 0, 0}, {13, 0, 0}, {8, 0.5f, 0},                                     // sliver
                {20, 20, 0},                                                            // free
                {3, 0, 0},                                                              // on node 7
                {0, 3, 0}, {1, 3, 0}, {1, 4, 0},                                        // a b c c
                {5, 3, 0}, {6, 3, 0}, {6, 4, 0}, {5, 4, 0}, {7, 3.5f, 0}, {5.5f, 2, 1},
                {10, 10, 0}, {12, 9.8f, 0}, {14, 10, 0}, {12, 12, 0}};  // a kite, 169 degrees
  Elems elems = {{ELEM_QUAD4, {1, 2, 3, 4}},     {ELEM_QUAD4, {2, 5, 6, 3}},  {ELEM_TRIA3, {7, 8, 9}},
                 {ELEM_QUAD4, {12, 13, 14, 14}}, {ELEM_QUAD4, {15, 16, 17, 18}}, {ELEM_TRIA3, {16, 19, 17}},
                 {ELEM_TRIA3, {16, 17, 20}},     {ELEM_QUAD4, {16, 17, 18, 15}}, {ELEM_TRIA3, {9, 11, 8}},
                 {ELEM_QUAD4, {21, 22, 23, 24}}};
  return BuildModel(xyz, elems);
}

using Snapshot = std::pair<std::map<int, unsigned>, std::vector<int>>;

// The failure masks of every entity, per kind, and the counters.
Snapshot Take(const CheckStatus *chk) {
  Snapshot s;
  const CheckListLink *lists[3] = {chk->node_failures, chk->edge_failures, chk->elem_failures};
  for (int kind = 0; kind < 3; kind++)
    for (const CheckListLink *l = lists[kind]; l; l = l->next) {
      EXPECT_EQ(s.first.count(kind * 1000000 + l->id), 0u) << "two entries for " << l->id;
      if (l->checks) s.first[kind * 1000000 + l->id] |= l->checks;
    }
  s.second.assign(chk->counters, chk->counters + MAX_CHECK);
  return s;
}

TEST(Recheck, EachCheckTypeAgainGivesTheFullCheckResult) {
  CheckedModel s(Mixed());
  ASSERT_EQ(SortNodesInModel(s.model), 1);
  FullMeshCheck(s.ms);
  const Snapshot full = Take(s.ms->check);
  for (int check : {0, 1, 2, 6, 7, 8, 9, 12, 13, 14, 15, 17, 18}) EXPECT_GT(full.second[check], 0) << check;
  for (int check = 0; check < MAX_CHECK; check++) {
    PerformCheckType(s.ms, check);
    EXPECT_EQ(Take(s.ms->check), full) << "after check " << check;
  }
  // A new fold limit takes effect on every edge.
  s.ms->config->fold_angle = 2.0f;
  UpdateEdgeAngles(s.ms);
  std::set<int> folded;
  for (int pos = 0; pos < s.model->num_edges; pos++)
    if (AdjacencyAngle(s.model, pos) > 178.0f) folded.insert(pos + 1);
  EXPECT_EQ(Failing(s.ms->check->edge_failures, 8), folded);
  EXPECT_EQ(s.ms->check->counters[8], static_cast<int>(folded.size()));
  EXPECT_EQ(static_cast<int>(folded.size()), full.second[8] - 1);  // the 177-degree fold passes now
}

// Every entity marked, some twice over (a fresh mark next to the entry that
// a check recorded meanwhile): the update ends where a full check ends.
TEST(Recheck, UpdatingEverythingMergesEntriesAndMatchesAFullCheck) {
  CheckedModel s(Mixed());
  ASSERT_EQ(SortNodesInModel(s.model), 1);
  FullMeshCheck(s.ms);
  CheckStatus *chk = s.ms->check;
  // Nothing left: every check has to come back through the update.
  for (int check = 0; check < MAX_CHECK; check++) ClearCheckType(s.ms, check);
  for (int id = 1; id <= s.model->num_nodes; id++) MarkNodeForUpdate(s.ms, id);
  for (int id = 1; id <= s.model->num_edges; id++) {
    CheckListLink *mark = QenNew<CheckListLink>();
    mark->id = id;
    InsertCheckListLink(&chk->edge_updates, mark);
  }
  for (int id = 1; id <= s.model->num_elems; id++) {
    CheckListLink *mark = QenNew<CheckListLink>();
    mark->id = id;
    InsertCheckListLink(&chk->elem_updates, mark);
  }
  // A check run meanwhile records element failures afresh.
  PerformCheckType(s.ms, 17);
  PerformCheckType(s.ms, 0);
  UpdateChecks(s.ms);
  const Snapshot updated = Take(chk);
  FullMeshCheck(s.ms);
  const Snapshot full = Take(chk);
  EXPECT_EQ(updated, full);
  for (int check : {2, 6, 8, 14, 15, 18}) EXPECT_GT(full.second[check], 0) << check;
}

std::vector<int> PairwiseStrip(std::vector<int> ids) {
  std::vector<int> kept;
  for (int v : ids) {
    if (v == 0) continue;
    bool seen = false;
    for (int k : kept) seen = seen || k == v;
    if (!seen) kept.push_back(v);
  }
  return kept;
}

TEST(StripZerosAndDuplicates, SameResultAsThePairwiseScan) {
  Lcg r{9};
  for (int n : {0, 1, 5, 16, 17, 40, 300}) {
    for (int range : {3, 50, 100000}) {
      std::vector<int> ids(static_cast<std::size_t>(n));
      for (int &v : ids) v = r.Next(range) - range / 3;  // zeros and negatives too
      int count = n;
      std::vector<int> work = ids;
      StripZerosAndDuplicates(work.data(), &count);
      work.resize(static_cast<std::size_t>(count));
      EXPECT_EQ(work, PairwiseStrip(ids)) << n << " " << range;
    }
  }
}

}  // namespace
