// Mesh status records and the failure-list bookkeeping.

#include <gtest/gtest.h>

#include <cstdlib>

#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "meshstatus.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Owns one status block for the length of a scope, so a failed ASSERT that leaves the test early
// still releases it. No model is attached, so calls that need ms->model cannot be used with it.
struct StatusOnly {
  MeshStatus *ms = CreateMeshStatus();
  ~StatusOnly() { DestroyMeshStatus(ms); }
};

using Entry = std::pair<int, unsigned int>;

TEST(MeshStatusRecords, CreatedWithTheDefaultSettings) {
  StatusOnly s;
  ASSERT_NE(s.ms, nullptr);
  EXPECT_EQ(s.ms->model, nullptr);
  EXPECT_EQ(s.ms->node_capacity, 0);
  const ConfigStatus *c = s.ms->config;
  EXPECT_EQ(c->tolerance, 0.0f);
  for (int k = 0; k < MAX_CHECK; k++) EXPECT_EQ(c->switches[k], 1) << k;
  const float limits[] = {c->tri_min_angle,  c->tri_max_angle,      c->quad_min_angle,
                          c->quad_max_angle, c->warpage_limit,      c->aspect_ratio_limit,
                          c->spare_limits[0], c->spare_limits[1],   c->spare_limits[2],
                          c->fold_angle,     c->jacobian_limit};
  // Matched to the array above by position. A new limit has to go into both arrays at the same
  // place, and the 11 in the loop has to grow with them.
  const float expected[] = {15.0f, 150.0f, 15.0f, 150.0f, 25.0f, 16.0f, 0.2f, 0.5f, 5.0f, 15.0f, 0.25f};
  for (int k = 0; k < 11; k++) EXPECT_EQ(limits[k], expected[k]) << k;
  EXPECT_EQ(s.ms->edit->word, 0);
  EXPECT_EQ(s.ms->repair->word, 19);
  EXPECT_EQ(s.ms->check->summary_selection, -1);
  EXPECT_EQ(s.ms->check->summary_count, 0);
  EXPECT_STREQ(check_msg[7], "Connectivity Splits");
  EXPECT_STREQ(check_msg[20], "Updating Mesh Check");
}

TEST(MeshStatusRecords, DestroyClearsTheModelLink) {
  Model *model = BuildGrid(1, 1);
  MeshStatus *ms = CreateMeshStatus();
  ms->model = model;
  model->mesh_status = ms;
  // Leaves an entry in a failure list, so the destroy below works on a status that is not empty.
  SetCheckFailure(ms, 1, 2);
  DestroyMeshStatus(ms);
  // The model outlives its status. A link left in place would point at freed memory when the model
  // is destroyed next.
  EXPECT_EQ(model->mesh_status, nullptr);
  DestroyModel(model);
}

TEST(CheckFailures, EachEntityKindHasItsOwnList) {
  struct Case {
    int check;
    int kind;  // 0 nodes, 1 edges, 2 elements
  };
  // Covers checks from each kind's range: 1 and 3 are node checks, 4 and 8 edge checks, 9 and 18
  // element checks. Check 0 is the odd one, an element check numbered just before the node checks.
  const Case cases[] = {{0, 2}, {1, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {18, 2}};
  for (const Case &c : cases) {
    StatusOnly s;
    CheckStatus *chk = s.ms->check;
    // Addresses of the list heads, because GetFailureList and GetUpdateList return the head's
    // address rather than the first entry. That lets a caller insert or unlink at the front.
    CheckListLink **failures[3] = {&chk->node_failures, &chk->edge_failures, &chk->elem_failures};
    CheckListLink **updates[3] = {&chk->node_updates, &chk->edge_updates, &chk->elem_updates};
    EXPECT_EQ(GetFailureList(s.ms, c.check), failures[c.kind]) << c.check;
    EXPECT_EQ(GetUpdateList(s.ms, c.check), updates[c.kind]) << c.check;
    SetCheckFailure(s.ms, c.check, 5);
    for (int k = 0; k < 3; k++) {
      // Just the list of the case's own kind may gain the entry. For check 4 the edge list holds
      // entity 5 with bit 4 set, while the node and element lists stay empty.
      const std::vector<Entry> want = k == c.kind ? std::vector<Entry>{{5, CheckBits({c.check})}} : std::vector<Entry>{};
      EXPECT_EQ(FailureEntries(*failures[k]), want) << c.check;
    }
  }
}

TEST(CheckFailures, CountersCountDistinctEntities) {
  StatusOnly s;
  CheckStatus *chk = s.ms->check;
  SetCheckFailure(s.ms, 11, 3);
  // The bit is already set for element 3, so the repeat adds neither an entry nor a count.
  SetCheckFailure(s.ms, 11, 3);
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{3, CheckBits({11})}}));
  EXPECT_EQ(chk->counters[11], 1);
  SetCheckFailure(s.ms, 17, 3);
  SetCheckFailure(s.ms, 11, 4);
  // A second check on element 3 joins the mask of its existing entry, while element 4 gets a new
  // entry at the head. The counter of 11 is now 2, for elements 3 and 4.
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{4, CheckBits({11})}, {3, CheckBits({11, 17})}}));
  EXPECT_EQ(chk->counters[11], 2);
  EXPECT_EQ(chk->counters[17], 1);

  // Clearing keeps the entry, even when its mask runs empty; clearing twice
  // does not count twice.
  ClearCheckFailure(s.ms, 11, 3);
  ClearCheckFailure(s.ms, 17, 3);
  ClearCheckFailure(s.ms, 17, 3);
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{4, CheckBits({11})}, {3, 0u}}));
  EXPECT_EQ(chk->counters[11], 1);
  EXPECT_EQ(chk->counters[17], 0);
  // Compacting is the step that unlinks entries whose mask is zero: element 3 goes, element 4
  // stays.
  CompactCheckFailures(s.ms, &chk->elem_failures);
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{4, CheckBits({11})}}));

  EXPECT_EQ(*FindCheckListByCheck(&chk->elem_failures, 11), chk->elem_failures);
  // The search returns the address of a link, so a miss is an address holding null, not a null
  // result. Both outcomes can be dereferenced.
  EXPECT_EQ(*FindCheckListByCheck(&chk->elem_failures, 17), nullptr);
}

TEST(CheckSummary, ListsFailingChecksInOrderOnce) {
  StatusOnly s;
  CheckStatus *chk = s.ms->check;
  SetCheckFailure(s.ms, 17, 1);
  SetCheckFailure(s.ms, 2, 1);
  SetCheckFailure(s.ms, 2, 2);
  SetCheckFailure(s.ms, 9, 1);
  FillMeshDialogList(s.ms);
  ASSERT_EQ(chk->summary_count, 3);
  // The order comes from the check numbers, not from the order of the failures. Check 2 failed for
  // two nodes and still takes one line.
  EXPECT_EQ(std::vector<int>(chk->summary, chk->summary + 3), (std::vector<int>{2, 9, 17}));

  // A filled list is kept until it is cleared.
  SetCheckFailure(s.ms, 0, 1);
  FillMeshDialogList(s.ms);
  EXPECT_EQ(chk->summary_count, 3);
  ClearDialogList(s.ms);
  EXPECT_EQ(chk->summary_count, 0);
  FillMeshDialogList(s.ms);
  // The refill after the clear picks up check 0 as well, giving 0, 2, 9 and 17.
  EXPECT_EQ(chk->summary_count, 4);
  EXPECT_EQ(chk->summary[0], 0);

  // A frozen summary is left alone by both.
  chk->summary_frozen = 1;
  ClearDialogList(s.ms);
  EXPECT_EQ(chk->summary_count, 4);

  // The leading number is right-aligned in count_width columns, so a width of 3 puts two blanks
  // before the 2.
  chk->count_width = 3;
  char line[64];
  FormatCheckSummaryLine(chk, 2, line, sizeof line);
  EXPECT_STREQ(line, "  2 - Coincident Node");
  // Six bytes hold five characters and the terminator, so the text is cut after the dash and stays
  // a valid string.
  char tiny[6];
  FormatCheckSummaryLine(chk, 2, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "  2 -");
}

TEST(CheckSummary, ClearCheckTypeRemovesTheCheckEverywhere) {
  StatusOnly s;
  CheckStatus *chk = s.ms->check;
  SetCheckFailure(s.ms, 11, 1);
  SetCheckFailure(s.ms, 17, 1);
  SetCheckFailure(s.ms, 11, 2);
  // Update entries are built by hand because SetCheckFailure fills the failure lists. They do not
  // touch the counters.
  CheckListLink *marked = QenNew<CheckListLink>();
  marked->id = 7;
  marked->checks = CheckBits({11});
  InsertCheckListLink(&chk->elem_updates, marked);
  CheckListLink *other = QenNew<CheckListLink>();
  other->id = 8;
  other->checks = CheckBits({17});
  InsertCheckListLink(&chk->elem_updates, other);
  FillMeshDialogList(s.ms);

  ClearCheckType(s.ms, 11);
  EXPECT_EQ(chk->counters[11], 0);
  EXPECT_EQ(chk->counters[17], 1);
  ASSERT_EQ(chk->summary_count, 1);
  EXPECT_EQ(chk->summary[0], 17);
  // Element 1 failed 11 and 17 and keeps its entry with 17 alone. Element 2 failed just 11, so its
  // entry is removed with its last bit, and update entry 7 goes the same way.
  EXPECT_EQ(FailureEntries(chk->elem_failures), (std::vector<Entry>{{1, CheckBits({17})}}));
  EXPECT_EQ(FailureEntries(chk->elem_updates), (std::vector<Entry>{{8, CheckBits({17})}}));

  // A check without failures is not touched at all.
  CheckListLink *bare = QenNew<CheckListLink>();
  bare->id = 9;
  InsertCheckListLink(&chk->elem_updates, bare);
  // The counter of 12 is zero, so the update list is not swept. A sweep would drop entry 9, which
  // was given no checks, and leave one entry instead of two.
  ClearCheckType(s.ms, 12);
  EXPECT_EQ(FailureEntries(chk->elem_updates).size(), 2u);
}

TEST(CheckUpdates, MarkedNodesMoveToTheUpdateList) {
  CheckedModel s(BuildGrid(1, 1));
  CheckStatus *chk = s.ms->check;
  SetCheckFailure(s.ms, 1, 2);
  SetCheckFailure(s.ms, 2, 2);
  SetCheckFailure(s.ms, 2, 4);
  MarkNodeForUpdate(s.ms, 2);
  EXPECT_EQ(FailureEntries(chk->node_failures), (std::vector<Entry>{{4, CheckBits({2})}}));
  // The entry moves with its whole mask, so node 2 still carries checks 1 and 2 in the update
  // list.
  EXPECT_EQ(FailureEntries(chk->node_updates), (std::vector<Entry>{{2, CheckBits({1, 2})}}));
  // Moving is not clearing: the counter of check 2 still covers node 2 as well as node 4.
  EXPECT_EQ(chk->counters[2], 2);
  MarkNodeForUpdate(s.ms, 3);
  MarkNodeForUpdate(s.ms, 3);
  MarkNodeForUpdate(s.ms, 2);
  // Node 3 has no failures and gets an entry with an empty mask. Marking it again, or marking node
  // 2 again, changes neither the entries nor their order.
  EXPECT_EQ(FailureEntries(chk->node_updates), (std::vector<Entry>{{3, 0u}, {2, CheckBits({1, 2})}}));
}

TEST(CheckUpdates, RemoveCheckAndRenumberEdges) {
  StatusOnly s;
  CheckStatus *chk = s.ms->check;
  SetCheckFailure(s.ms, 6, 7);
  SetCheckFailure(s.ms, 8, 7);
  SetCheckFailure(s.ms, 8, 9);
  // Takes edge 7 off the list and lowers the counter of each check in its mask: check 6 goes from
  // 1 to 0 and check 8 from 2 to 1.
  RemoveCheck(s.ms, &chk->edge_failures, 7);
  EXPECT_EQ(chk->counters[6], 0);
  EXPECT_EQ(chk->counters[8], 1);
  // An id that is not in the list leaves list and counters as they are.
  RemoveCheck(s.ms, &chk->edge_failures, 99);
  EXPECT_EQ(FailureEntries(chk->edge_failures), (std::vector<Entry>{{9, CheckBits({8})}}));
  // Only the id changes; the mask stays with the entry.
  RenumberEdgeCheck(s.ms, 9, 12);
  EXPECT_EQ(FailureEntries(chk->edge_failures), (std::vector<Entry>{{12, CheckBits({8})}}));
}

TEST(CheckUpdates, ClearCheckStatusEmptiesEverything) {
  StatusOnly s;
  CheckStatus *chk = s.ms->check;
  // One failure of each kind, so that all three failure lists have something to lose.
  SetCheckFailure(s.ms, 1, 1);
  SetCheckFailure(s.ms, 6, 1);
  SetCheckFailure(s.ms, 9, 1);
  FillMeshDialogList(s.ms);
  chk->count_width = 4;
  ClearCheckStatus(s.ms);
  EXPECT_EQ(chk->node_failures, nullptr);
  EXPECT_EQ(chk->edge_failures, nullptr);
  EXPECT_EQ(chk->elem_failures, nullptr);
  EXPECT_EQ(chk->counters[9], 0);
  EXPECT_EQ(chk->summary_count, 0);
  EXPECT_EQ(chk->count_width, 0);
}

TEST(MeshStatusRecords, ExpandModelNodesLeavesRoomWithNullEntries) {
  CheckedModel s(BuildGrid(1, 1));
  ASSERT_EQ(ExpandModelNodes(s.ms, 2), 1);
  EXPECT_EQ(s.model->num_nodes, 6);
  // Four nodes plus two asked for make 6, and the array is allocated with 1000 spare entries on
  // top.
  EXPECT_EQ(s.ms->node_capacity, 1006);
  EXPECT_NE(s.model->nodes[3], nullptr);
  EXPECT_EQ(s.model->nodes[4], nullptr);
  EXPECT_EQ(s.model->nodes[1005], nullptr);
  // 6 + 1000 is exactly the capacity of 1006, so the array is not enlarged.
  ASSERT_EQ(ExpandModelNodes(s.ms, 1000), 1);
  EXPECT_EQ(s.ms->node_capacity, 1006);
  ASSERT_EQ(ExpandModelNodes(s.ms, 1), 1);
  // One more node makes 1007, which no longer fits; the new capacity is 1007 + 1000.
  EXPECT_EQ(s.ms->node_capacity, 2007);
  EXPECT_EQ(s.model->nodes[2006], nullptr);
  s.model->num_nodes = 4;  // the new entries hold no nodes

  // A reader replaces the array with one of exactly the node count: the old
  // capacity no longer holds.
  Node **exact = QenNew<Node *>(4);
  for (int i = 0; i < 4; i++) exact[i] = s.model->nodes[i];
  // Frees just the old array. The nodes themselves live on through the pointers copied into the
  // new one.
  std::free(s.model->nodes);
  s.model->nodes = exact;
  ASSERT_EQ(ExpandModelNodes(s.ms, 1), 1);
  // 4 + 1 + 1000. Relying on the old capacity of 2007 would have written past the end of a
  // four-entry array.
  EXPECT_EQ(s.ms->node_capacity, 1005);
  EXPECT_EQ(s.model->nodes[4], nullptr);
  s.model->num_nodes = 4;
}

TEST(MeshStatusDeathTest, PreconditionsStopWithTheirText) {
  StatusOnly s;
  // Value initialization makes its pointers null, which is what the two calls on it need. It lives
  // on the stack and is not handed to DestroyMeshStatus.
  MeshStatus bare{};  // no records at all
  struct Case {
    std::function<void()> call;
    const char *text;
  };
  const Case cases[] = {
      {[] { SetCheckFailure(nullptr, 0, 1); }, "ms != NULL"},
      {[&] { SetCheckFailure(s.ms, MAX_CHECK, 1); }, "check >= 0 && check < MAX_CHECK"},
      {[&] { GetUpdateList(s.ms, -1); }, "check >= 0 && check < MAX_CHECK"},
      {[&] { FillMeshDialogList(&bare); }, "chk != NULL"},
      {[&] { ClearCheckType(&bare, 3); }, "ms->check != NULL"},
      {[&] { ExpandModelNodes(s.ms, 1); }, "model != NULL"},
      {[] { DestroyMeshStatus(nullptr); }, "ms != NULL"},
  };
  // Each call runs in a child process, so its abort leaves s and bare intact for the next case.
  // The text is matched as a regular expression against the child's error output.
  for (const Case &c : cases) EXPECT_DEATH(c.call(), c.text);
}

}  // namespace
