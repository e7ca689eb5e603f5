// The full mesh check and the re-checking operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "connectivity.h"
#include "fixtures.h"
#include "fullcheck.h"
#include "meshcheck.h"
#include "meshstatus.h"
#include "model.h"
#include "qalloc.h"

namespace {

using Points = std::vector<std::array<float, 3>>;
using Entry = std::pair<int, unsigned int>;

// A model with its check status that can be sorted and checked in one step. The inherited
// constructors let it be built straight from a Model, like its base.
struct Linked : CheckedModel {
  using CheckedModel::CheckedModel;
  // Sorting comes first because the coincident node check relies on the sorted chain. The function
  // returns void since a failing ASSERT_EQ leaves it with a plain return, and the full check is
  // then not run.
  void Check() {
    ASSERT_EQ(SortNodesInModel(model), 1);
    FullMeshCheck(ms);
  }
};

std::vector<int> Summary(const CheckStatus *chk) {
  // Only the first summary_count entries are taken; the order is kept, so the comparisons below
  // also fix the order of the checks.
  return std::vector<int>(chk->summary, chk->summary + chk->summary_count);
}

std::string Line(const CheckStatus *chk, int check) {
  char buf[64];
  FormatCheckSummaryLine(chk, check, buf, sizeof buf);
  return buf;
}

// A triangle with two 5.7-degree corners: fails checks 12, 13 and 17, and
// its three boundary edges fail check 7.
Model *Sliver(const Points &extra = {}) {
  // Both base angles are atan(0.5 / 5), about 5.7 degrees, which leaves about 168.6 at the top.
  // The limits changed in the recheck tests are chosen around these two values.
  Points xyz = {{0, 0, 0}, {10, 0, 0}, {5, 0.5f, 0}};
  // Extra nodes get ids from 4 on and no element uses them, so they are free nodes.
  xyz.insert(xyz.end(), extra.begin(), extra.end());
  return BuildModel(xyz, {{ELEM_TRIA3, {1, 2, 3}}});
}

// Free edges on the bounding rectangle of the nodes get loop 2, other free
// edges 3, the rest 0.
int ExpectedLoop(const Model *m, const Edge *e) {
  if (e->num_elems != 1) return 0;
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (int i = 0; i < m->num_nodes; i++)
    for (int k = 0; k < 2; k++) {
      lo[k] = std::min(lo[k], m->nodes[i]->coord[0][k]);
      hi[k] = std::max(hi[k], m->nodes[i]->coord[0][k]);
    }
  const float *a = m->nodes[e->low - 1]->coord[0], *b = m->nodes[e->high - 1]->coord[0];
  for (int k = 0; k < 2; k++) {
    // The midpoint is used so that an edge that only touches the rectangle with one end is not
    // taken for a boundary edge. An edge along the left side has a mid x equal to lo[0].
    const float mid = 0.5f * (a[k] + b[k]);
    if (mid == lo[k] || mid == hi[k]) return 2;
  }
  return 3;
}

TEST(FullCheck, CleanMeshesFailNothingAndAreLabelled) {
  struct Case {
    const char *name;
    std::function<Model *()> build;
  };
  const Case cases[] = {
      {"2x2 patch", [] { return BuildGrid(2, 2); }},
      {"plate with hole", [] { return PlateWithHole(false, 0); }},
      {"plate with hole, hole edges first", [] { return PlateWithHole(true, 0); }},
  };
  for (const Case &c : cases) {
    Linked s(c.build());
    s.Check();
    const CheckStatus *chk = s.ms->check;
    for (int k = 0; k < MAX_CHECK; k++) EXPECT_EQ(chk->counters[k], 0) << c.name << " check " << k;
    EXPECT_EQ(chk->node_failures, nullptr) << c.name;
    EXPECT_EQ(chk->edge_failures, nullptr) << c.name;
    EXPECT_EQ(chk->elem_failures, nullptr) << c.name;
    EXPECT_EQ(chk->summary_count, 0) << c.name;
    // The width is the number of digits of the node count: the 2x2 patch has 9 nodes and needs
    // one.
    EXPECT_EQ(chk->count_width, s.model->num_nodes < 10 ? 1 : 2) << c.name;
    // After a full check the tolerance in the configuration is a hundredth of the model's
    // characteristic length.
    EXPECT_FLOAT_EQ(s.ms->config->tolerance, CharacteristicLength(s.model) / 100.0f) << c.name;
    EXPECT_GT(s.ms->config->tolerance, 0.0f) << c.name;
    for (int e = 0; e < s.model->num_elems; e++) EXPECT_EQ(s.model->elements[e]->region, 1) << c.name;
    // The numbering is checked on meshes without failures too, because the loop labels are left on
    // the edges whether or not a check fails.
    for (int i = 0; i < s.model->num_edges; i++)
      EXPECT_EQ(s.model->edges[i]->loop, ExpectedLoop(s.model, s.model->edges[i])) << c.name << " edge " << i + 1;
  }
}

TEST(FullCheck, AnElementFailingSeveralChecksHasOneEntry) {
  Linked s(Sliver());
  s.Check();
  const CheckStatus *chk = s.ms->check;
  // Three failed checks share one entry, as bits of a single mask, so the list holds an entity
  // once however many checks it fails.
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{1, CheckBits({12, 13, 17})}}));
  EXPECT_EQ(chk->counters[12], 1);  // two sharp corners, one failing element
  EXPECT_EQ(chk->counters[7], 3);
  EXPECT_EQ(Summary(chk), (std::vector<int>{7, 12, 13, 17}));
  EXPECT_EQ(Line(chk, 7), "3 - Connectivity Splits");
}

// 1-based id of the edge between two nodes, 0 when there is none.
int EdgeId(const Model *m, int a, int b) {
  for (int i = 0; i < m->num_edges; i++) {
    const Edge *e = m->edges[i];
    // Both orders are tried, so callers may name the end nodes either way.
    if ((e->low == a && e->high == b) || (e->low == b && e->high == a)) return i + 1;
  }
  // Ids start at 1, so the 0 for a missing edge matches no reported id and makes the comparison in
  // the caller fail.
  return 0;
}

// Ids of the entities whose entry in the check's failure list has its bit.
std::set<int> FailingIds(MeshStatus *ms, int check) {
  std::set<int> ids;
  // GetFailureList picks the node, edge or element list that belongs to the check and gives the
  // address of its head, hence the dereference.
  for (const Entry &e : FailureEntries(*GetFailureList(ms, check)))
    if (e.second & CheckBits({check})) ids.insert(e.first);
  return ids;
}

TEST(FullCheck, EachCheckReportsItsOwnEntities) {
  const Points square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Each x adds a lower and an upper node, so the square has nodes 1 to 4 and the strip nodes 5 to
  // 12.
  Points two_patches;  // a unit square, and far off a strip of three
  for (float x : {0.0f, 1.0f, 10.0f, 11.0f, 12.0f, 13.0f})
    for (float y : {0.0f, 1.0f}) two_patches.push_back({x, y, 0});
  struct Case {
    const char *name;
    std::function<Model *()> build;
    int check;
    std::vector<int> ids;                     // nodes or elements
    std::vector<std::pair<int, int>> edges;   // edges by their end nodes
  };
  // Each case looks at one check only; others may fail on the same mesh. Both trapezoid cases use
  // the same shape, once for its sharp corners and once for its blunt ones.
  const Case cases[] = {
      {"repeated node", [&] { return BuildModel(square, {{ELEM_QUAD4, {1, 2, 3, 3}}}); }, 0, {1}, {}},
      {"duplicate element",
       [&] { return BuildModel(square, {{ELEM_QUAD4, {1, 2, 3, 4}}, {ELEM_QUAD4, {2, 3, 4, 1}}}); }, 9, {1, 2}, {}},
      {"bifurcation",
       [] {
         return BuildModel({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {0, 1, 1}, {0, 0, 1}},
                           {{ELEM_QUAD4, {1, 3, 4, 2}}, {ELEM_QUAD4, {2, 5, 6, 1}}, {ELEM_QUAD4, {1, 2, 7, 8}}});
       },
       6, {}, {{1, 2}}},
      {"folded back",
       [&] {
         // The second quadrilateral hangs on the side 2-3 and runs back over the first, rising 0.1
         // over a run of 0.8. That is about 7 degrees short of lying flat on it, near enough to
         // count as folded.
         Points xyz = square;
         xyz.push_back({0.2f, 1, 0.1f});
         xyz.push_back({0.2f, 0, 0.1f});
         return BuildModel(xyz, {{ELEM_QUAD4, {1, 2, 3, 4}}, {ELEM_QUAD4, {3, 2, 6, 5}}});
       },
       8, {}, {{2, 3}}},
      {"bent at a right angle",
       [&] {
         // The counterpart to the folded case: a bend of 90 degrees at the same side must leave
         // check 8 without any failure.
         Points xyz = square;
         xyz.push_back({1, 1, 1});
         xyz.push_back({1, 0, 1});
         return BuildModel(xyz, {{ELEM_QUAD4, {1, 2, 3, 4}}, {ELEM_QUAD4, {3, 2, 6, 5}}});
       },
       8, {}, {}},
      {"warped quadrilateral",
       [] { return BuildModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}); }, 10, {1}, {}},
      {"long quadrilateral",
       [] { return BuildModel({{0, 0, 0}, {20, 0, 0}, {20, 1, 0}, {0, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}); }, 11, {1}, {}},
      {"trapezoid, sharp corners",
       [] { return BuildModel({{0, 0, 0}, {10, 0, 0}, {5.5f, 1, 0}, {4.5f, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}); }, 14, {1}, {}},
      {"trapezoid, blunt corners",
       [] { return BuildModel({{0, 0, 0}, {10, 0, 0}, {5.5f, 1, 0}, {4.5f, 1, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}); }, 15, {1}, {}},
      {"reflex corner, Jacobian",
       [] { return BuildModel({{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {0, 4, 0}}, {{ELEM_QUAD4, {1, 2, 3, 4}}}); }, 16, {1}, {}},
      {"small patch first",
       [&] {
         return BuildModel(two_patches, {{ELEM_QUAD4, {1, 3, 4, 2}}, {ELEM_QUAD4, {5, 7, 8, 6}},
                                         {ELEM_QUAD4, {7, 9, 10, 8}}, {ELEM_QUAD4, {9, 11, 12, 10}}});
       },
       18, {1}, {}},
  };
  for (const Case &c : cases) {
    Linked s(c.build());
    s.Check();
    std::set<int> want(c.ids.begin(), c.ids.end());
    // Edge ids are assigned when the model is built, so the cases name edges by their nodes and
    // the ids are looked up here.
    for (const auto &e : c.edges) want.insert(EdgeId(s.model, e.first, e.second));
    EXPECT_EQ(FailingIds(s.ms, c.check), want) << c.name;
    EXPECT_EQ(s.ms->check->counters[c.check], (int)want.size()) << c.name;
  }
}

TEST(FullCheck, JacobianCheckSkipsQuadraticElements) {
  // A 9-node trapezoid, top side 0.2 against 10 below: a poor Jacobian ratio
  // that only 4-node quadrilaterals are checked for.
  Linked s(BuildModel({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {7.55f, 0.5f, 0}, {5.1f, 1, 0}, {5, 1, 0}, {4.9f, 1, 0},
                       {2.45f, 0.5f, 0}, {5, 0.5f, 0}},
                      {{ELEM_QUAD9, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}));
  // This shows that the ratio really is below the limit. Without it, a count of 0 for check 16
  // could also mean that the element had passed.
  ASSERT_LT(PlanarJacobian(s.model, 0), s.ms->config->jacobian_limit);
  s.Check();
  EXPECT_EQ(s.ms->check->counters[16], 0);
  EXPECT_EQ(s.ms->check->counters[14], 1);  // its corners are still checked
}

TEST(FullCheck, CountWidthFollowsTheNodeCount) {
  struct Case {
    int nodes;
    int width;
    const char *free_line;
  };
  // Three nodes belong to the triangle and the rest are free, so 10 nodes give a count of 7. It is
  // padded to two places because the width comes from the number of nodes, not from the count
  // printed.
  const Case cases[] = {{7, 1, "4 - Free Node"}, {10, 2, " 7 - Free Node"}, {12000, 5, "11997 - Free Node"}};
  for (const Case &c : cases) {
    Points xyz = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The free nodes are spaced one unit apart and away from the triangle, so that they are not
    // coincident as well.
    for (int i = 3; i < c.nodes; i++) xyz.push_back({10.0f + i, 5, 0});
    Linked s(BuildModel(xyz, {{ELEM_TRIA3, {1, 2, 3}}}));
    s.Check();
    EXPECT_EQ(s.ms->check->count_width, c.width) << c.nodes;
    EXPECT_EQ(Line(s.ms->check, 1), c.free_line) << c.nodes;
  }
}

TEST(FullCheck, SwitchedOffChecksLeaveNoTrace) {
  // The extra node would fail check 1 and the triangle checks 7 and 12, so the zeros below come
  // from the switches and not from a clean mesh.
  Linked s(Sliver({{20, 20, 0}}));
  for (int k : {1, 7, 12, 18}) s.ms->config->switches[k] = 0;
  // Marker values for loop and region show whether the numbering ran: with checks 7 and 18 off
  // they have to survive the full check.
  for (int i = 0; i < s.model->num_edges; i++) s.model->edges[i]->loop = 42;
  s.model->elements[0]->region = 5;
  s.Check();
  const CheckStatus *chk = s.ms->check;
  for (int k : {1, 7, 12, 18}) EXPECT_EQ(chk->counters[k], 0) << k;
  EXPECT_EQ(chk->node_failures, nullptr);
  EXPECT_EQ(chk->edge_failures, nullptr);
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{1, CheckBits({13, 17})}}));
  for (int i = 0; i < s.model->num_edges; i++) EXPECT_EQ(s.model->edges[i]->loop, 42);
  EXPECT_EQ(s.model->elements[0]->region, 5);
}

TEST(Recheck, PerformCheckTypeRerunsOneCheck) {
  Linked s(Sliver());
  s.Check();
  CheckStatus *chk = s.ms->check;
  // The top angle of about 168.6 degrees is now within the limit, so bit 13 goes while the entry
  // stays for its other two bits.
  s.ms->config->tri_max_angle = 170.0f;
  PerformCheckType(s.ms, 13);
  EXPECT_EQ(chk->counters[13], 0);
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{1, CheckBits({12, 17})}}));
  EXPECT_EQ(Summary(chk), (std::vector<int>{7, 12, 17}));

  s.ms->config->tri_max_angle = 150.0f;
  PerformCheckType(s.ms, 13);
  PerformCheckType(s.ms, 7);
  EXPECT_EQ(chk->counters[13], 1);
  EXPECT_EQ(chk->counters[7], 3);
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{1, CheckBits({12, 13, 17})}}));
  PerformCheckType(s.ms, MAX_CHECK);  // summary already filled: kept
  // Re-running a check takes it out of the summary and does not put it back, even if it fails
  // again. That is why 7 and 13 are absent although their counters are 1 and 3 in the expectations
  // above.
  EXPECT_EQ(Summary(chk), (std::vector<int>{12, 17}));
  // Once the summary is emptied, the call with MAX_CHECK fills it again from the current results.
  ClearDialogList(s.ms);
  PerformCheckType(s.ms, MAX_CHECK);
  EXPECT_EQ(Summary(chk), (std::vector<int>{7, 12, 13, 17}));

  s.ms->config->switches[12] = 0;
  // With this limit the 5.7-degree corners would pass, so a count still at 1 proves that the check
  // was not run.
  s.ms->config->tri_min_angle = 1.0f;
  PerformCheckType(s.ms, 12);  // switched off: the old result stays
  EXPECT_EQ(chk->counters[12], 1);
}

TEST(Recheck, UpdateChecksRetestsMarkedAndCoincidentNodes) {
  Points xyz;
  for (int j = 0; j <= 2; j++)
    for (int i = 0; i <= 2; i++) xyz.push_back({float(i), float(j), 0});
  xyz.push_back({0, 0, 0});  // node 10, free and on top of node 1
  std::vector<FixtureElement> quads;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++) {
      // The lower left corner of the cell: for i = 1, j = 1 it is 5, and the element becomes 5, 6,
      // 9, 8.
      const int a = j * 3 + i + 1;
      quads.push_back({ELEM_QUAD4, {a, a + 1, a + 4, a + 3}});
    }
  Linked s(BuildModel(xyz, quads));
  s.Check();
  CheckStatus *chk = s.ms->check;
  EXPECT_EQ(chk->counters[1], 1);
  // Coincidence counts both partners, nodes 1 and 10.
  EXPECT_EQ(chk->counters[2], 2);

  s.model->nodes[9]->coord[0][0] = 5.0f;
  // The moved node has to be put back into the sorted chain before the update, because the
  // coincidence test relies on that order.
  SortInsertNode(s.ms, 10);
  MarkNodeForUpdate(s.ms, 10);
  UpdateChecks(s.ms);
  EXPECT_EQ(chk->counters[1], 1);
  // Node 1 was never marked, yet its failure has to go too: the update also retests nodes recorded
  // as coincident, since moving one partner changes the result of the other.
  EXPECT_EQ(chk->counters[2], 0);
  EXPECT_EQ(FailureEntries(chk->node_failures), (std::vector<Entry>{{10, CheckBits({1})}}));
  EXPECT_EQ(chk->node_updates, nullptr);
  EXPECT_EQ(Summary(chk), (std::vector<int>{1}));
}

TEST(Recheck, UpdateChecksRetestsMarkedElements) {
  Linked s(Sliver());
  s.Check();
  CheckStatus *chk = s.ms->check;
  // Half the base times the square root of 3 is 8.66, so all three angles are about 60 degrees.
  s.model->nodes[2]->coord[0][1] = 8.66f;  // now about equilateral
  // Mark the element the way the node marking does: its entry moves over.
  InsertCheckListLink(&chk->elem_updates, RemoveCheckListLink(&chk->elem_failures));
  UpdateChecks(s.ms);
  EXPECT_EQ(chk->elem_updates, nullptr);
  EXPECT_EQ(chk->elem_failures, nullptr);  // emptied entries are freed
  EXPECT_EQ(chk->edge_failures, nullptr);  // check 7 re-run over the model
  for (int k = 0; k < MAX_CHECK; k++) EXPECT_EQ(chk->counters[k], 0) << k;
  EXPECT_EQ(chk->summary_count, 0);

  // Back to the sliver: only the marked element's checks come back; the
  // whole-model check 7 is re-run regardless.
  s.model->nodes[2]->coord[0][1] = 0.5f;
  // The earlier entry was freed once it had no failures left, so a new mark is allocated. The
  // update list takes it over, and the test does not free it.
  CheckListLink *mark = QenNew<CheckListLink>();
  mark->id = 1;
  InsertCheckListLink(&chk->elem_updates, mark);
  // With check 17 off the sliver gets back only bits 12 and 13, which shows that an update
  // respects the switches.
  s.ms->config->switches[17] = 0;
  UpdateChecks(s.ms);
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{1, CheckBits({12, 13})}}));
  EXPECT_EQ(Summary(chk), (std::vector<int>{7, 12, 13}));
}

TEST(RecheckDeathTest, PreconditionsStopWithTheirText) {
  Linked s(BuildGrid(1, 1));
  // Each copy lacks just one pointer, so the call stops at the precondition meant, while s.ms
  // itself stays complete for the last case.
  MeshStatus no_model = *s.ms;
  no_model.model = nullptr;
  MeshStatus no_config = *s.ms;
  no_config.config = nullptr;
  struct Case {
    std::function<void()> call;
    const char *text;
  };
  const Case cases[] = {
      {[&] { FullMeshCheck(&no_model); }, "ms->model != NULL"},
      {[&] { PerformCheckType(&no_config, 1); }, "ms->config"},
      {[] { UpdateChecks(nullptr); }, "ms != NULL"},
      {[&] { MarkNodeForUpdate(s.ms, 5); }, "node_id >= 1 && node_id <= ms->model->num_nodes"},
  };
  // The text is matched as a pattern anywhere in the output of the child process, so a fragment
  // such as "ms->config" is enough.
  for (const Case &c : cases) EXPECT_DEATH(c.call(), c.text);
}

}  // namespace
