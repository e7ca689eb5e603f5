// Node-label index kinds and the label lookups.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "fixtures.h"
#include "model.h"
#include "nastran.h"

namespace {

// A model with nodes of the given labels and one triangle on its first nodes.
Model *LabelModel(const std::vector<int> &labels) {
  std::vector<std::array<float, 3>> xyz;
  // Node i+1 lies at x = i with y alternating between 0 and 1, so the first three nodes, (0,0),
  // (1,1) and (2,0), form a real triangle. At least three labels are needed, since the element
  // names nodes 1 to 3.
  for (std::size_t i = 0; i < labels.size(); ++i) xyz.push_back({static_cast<float>(i), (i % 2) * 1.0f, 0.0f});
  return BuildModel(xyz, {{ELEM_TRIA3, {1, 2, 3}}}, labels);
}

// For example, Range(7, 10, 100) gives 7, 107 and so on up to 907.
std::vector<int> Range(int first, int count, int step = 1) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(first + i * step);
  return v;
}

struct KindCase {
  const char *name;
  std::vector<int> labels;
  int kind;
  // 1 for a direct table; for a chained one an entry above the node count, such as 5 for 3 nodes
  // and 11 for 5 or 10.
  int buckets;
  // The label span divided by the node count, rounded down.
  int factor;
};

// Ten labels from 1 to 45 span 45, and 45 / 10 gives 4, which stays direct. With 50 as the last
// label the factor is 5 and the index is chained.
TEST(InitialHashTable, ChoosesKindByLabelSpread) {
  const KindCase cases[] = {
      {"dense from 1", Range(1, 10), NAS_INDEX_DIRECT_LOW, 1, 1},
      {"dense from 0", Range(0, 10), NAS_INDEX_DIRECT_LOW, 1, 1},
      {"100 labels from 1000", Range(1000, 100), NAS_INDEX_DIRECT, 1, 1},
      {"factor 4 stays direct", {1, 2, 3, 4, 5, 6, 7, 8, 9, 45}, NAS_INDEX_DIRECT_LOW, 1, 1},
      {"factor 5 is chained", {1, 2, 3, 4, 5, 6, 7, 8, 9, 50}, NAS_INDEX_CHAINED, 11, 5},
      {"spread labels", Range(7, 10, 100), NAS_INDEX_CHAINED, 11, 90},
      {"bucket count just above the node count", Range(0, 5, 1000), NAS_INDEX_CHAINED, 11, 800},
      {"full 32-bit span", {0, 2147483647, 5}, NAS_INDEX_CHAINED, 5, 715827882},
  };
  for (const KindCase &c : cases) {
    Model *m = LabelModel(c.labels);
    NumberingHashTable index;
    ASSERT_EQ(InitialHashTable(m, &index), 0) << c.name;
    EXPECT_EQ(index.kind, c.kind) << c.name;
    EXPECT_EQ(index.buckets, c.buckets) << c.name;
    // Computed in long long, because the span from 0 to 2147483647 is 2147483648, one more than an
    // int holds.
    if (c.kind == NAS_INDEX_CHAINED)
      EXPECT_EQ(index.factor, (static_cast<long long>(index.largest) - index.smallest + 1) / index.count) << c.name;
    else
      EXPECT_EQ(index.factor, c.factor) << c.name;
    // Ids count from 1 in node order, so the label at position i must give i + 1.
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      int id = -1;
      EXPECT_EQ(ConvertNodeLabelToID(&index, c.labels[i], &id), 0) << c.name;
      EXPECT_EQ(id, static_cast<int>(i) + 1) << c.name;
    }
    EXPECT_EQ(DeleteNumberingHashTable(&index), 0);
    // Deleting clears both pointers, whichever kind of table was built.
    EXPECT_EQ(index.direct, nullptr);
    EXPECT_EQ(index.chained, nullptr);
    DestroyModel(m);
  }
}

TEST(InitialHashTable, BucketCountFromTable) {
  // 65537 nodes take the first entry above them, 131301.
  Model *m = LabelModel(Range(0, 65537, 7));
  NumberingHashTable index;
  ASSERT_EQ(InitialHashTable(m, &index), 0);
  EXPECT_EQ(index.kind, NAS_INDEX_CHAINED);
  EXPECT_EQ(index.buckets, 131301);
  int id = 0;
  // The last label, 458752, belongs to the last node. The labels span 458753, which gives a factor
  // of 6 and so a chained index.
  EXPECT_EQ(ConvertNodeLabelToID(&index, 7 * 65536, &id), 0);
  EXPECT_EQ(id, 65537);
  DeleteNumberingHashTable(&index);
  DestroyModel(m);
}

// The return code alone doesn't tell whether a label exists: a gap in a direct table and an absent
// label in a chained one both return 0. The id does tell, as it is 0 for each absent label. Label
// 41 lies above the largest chained label and still returns 0, while 6 above a direct table
// returns 1.
TEST(ConvertNodeLabelToID, AbsentLabelsClearTheId) {
  struct Case {
    std::vector<int> labels;
    int label;
    int rc;
  } cases[] = {
      {{1, 2, 4, 5}, 3, 0},        // gap of a direct table
      {{1, 2, 4, 5}, 6, 1},        // outside a direct table
      {{1, 2, 4, 5}, 0, 1},
      {{10, 20, 30, 40}, 25, 0},   // chained, absent
      {{10, 20, 30, 40}, 41, 0},
      {{10, 20, 30, 40}, -10, 1},  // negative
      {{1, 2, 4, 5}, -1, 1},
  };
  for (const Case &c : cases) {
    Model *m = LabelModel(c.labels);
    NumberingHashTable index;
    ASSERT_EQ(InitialHashTable(m, &index), 0);
    // Starts at a nonzero value, so the 0 checked below must have been written by the lookup.
    int id = 99;
    EXPECT_EQ(ConvertNodeLabelToID(&index, c.label, &id), c.rc) << c.label;
    EXPECT_EQ(id, 0) << c.label;
    DeleteNumberingHashTable(&index);
    DestroyModel(m);
  }
}

TEST(InitialHashTable, LaterNodeOfRepeatedLabelWins) {
  const std::vector<int> dense = {1, 2, 3, 2};
  const std::vector<int> spread = {10, 200, 3000, 200};
  // The first list spans 3 labels and gets a direct table, the second spans 2991 for 4 nodes and
  // gets a chained one. Both kinds must resolve a repeat the same way.
  for (const std::vector<int> &labels : {dense, spread}) {
    Model *m = LabelModel(labels);
    NumberingHashTable index;
    NastranState *state = CreateNastranState();
    ASSERT_EQ(NasBuildLabelIndex(m, &index, state), 0);
    int id = 0;
    ConvertNodeLabelToID(&index, labels[1], &id);
    // The repeated label stands at nodes 2 and 4, and the later one wins.
    EXPECT_EQ(id, 4);
    EXPECT_EQ(index.duplicates, 1);
    ASSERT_EQ(state->num_messages, 1);
    EXPECT_STREQ(state->messages[0], labels[1] == 2
                                         ? "Node label 2 is defined more than once; the last GRID card is used."
                                         : "Node label 200 is defined more than once; the last GRID card is used.");
    DeleteNumberingHashTable(&index);
    DestroyNastranState(state);
    DestroyModel(m);
  }
}

TEST(InitialHashTable, RefusesEmptyModelsAndBadArguments) {
  NumberingHashTable index;
  EXPECT_EQ(InitialHashTable(nullptr, &index), 1);
  Model *m = CreateModel(nullptr, 0, 0, 0);
  EXPECT_EQ(InitialHashTable(m, &index), 1);
  EXPECT_EQ(InitialHashTable(m, nullptr), 1);
  DestroyModel(m);

  int id = 0;
  EXPECT_EQ(ConvertNodeLabelToID(nullptr, 1, &id), 1);
  // No table was built in this index, so a kind that matches none of the valid ones is set by
  // hand. Lookup and delete must both refuse it.
  index.kind = 0;
  EXPECT_EQ(ConvertNodeLabelToID(&index, 1, &id), 1);
  EXPECT_EQ(DeleteNumberingHashTable(&index), 1);
  EXPECT_EQ(DeleteNumberingHashTable(nullptr), 1);
}

TEST(LabelLookups, ScanNodesAndElements) {
  Model *m = LabelModel({50, 10, 30, 10, 41});
  int out = 0;
  EXPECT_EQ(GetNodeLabelFromID(m, 3, &out), 0);
  EXPECT_EQ(out, 30);
  // Ids 6 and 0 lie just outside the valid range of 1 to 5.
  EXPECT_EQ(GetNodeLabelFromID(m, 6, &out), 1);
  EXPECT_EQ(GetNodeLabelFromID(m, 0, &out), 1);
  // This scan returns the first node with the label, whereas the label index returns the last.
  EXPECT_EQ(GetNodeIDFromLabel(m, 10, &out), 0);
  EXPECT_EQ(out, 2);  // the first of the two
  EXPECT_EQ(GetNodeIDFromLabel(m, 11, &out), 1);
  EXPECT_EQ(GetElmentIDFromLabel(m, 1, &out), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(GetElmentIDFromLabel(m, 2, &out), 1);

  int exact = -1, closest = -1;
  EXPECT_EQ(GetNodeIDOrCloestIDFromLabel(m, 30, &exact, &closest), 0);
  EXPECT_EQ(exact, 3);
  EXPECT_EQ(closest, 3);
  // A return of 1 means no exact match; the closest id is set all the same.
  EXPECT_EQ(GetNodeIDOrCloestIDFromLabel(m, 35, &exact, &closest), 1);
  EXPECT_EQ(exact, 0);
  EXPECT_EQ(closest, 3);  // 30 and 41 are 5 and 6 away; ties keep the first
  EXPECT_EQ(GetNodeIDOrCloestIDFromLabel(m, 20, &exact, &closest), 1);
  // Label 20 is 10 away from both 10 and 30, so the tie goes to node 2, which comes first.
  EXPECT_EQ(closest, 2);
  // Unlike the node search, this one returns 1 on an exact hit as well, so the answer is read from
  // exact.
  EXPECT_EQ(GetElmentIDOrCloestIDFromLabel(m, 1, &exact, &closest), 1);
  EXPECT_EQ(exact, 1);
  EXPECT_EQ(GetNodeIDOrCloestIDFromLabel(nullptr, 1, &exact, &closest), 1);

  EXPECT_EQ(FindNodeMinLabel(m), 10);
  EXPECT_EQ(FindElmentMinLabel(m), 1);
  DestroyModel(m);

  Model *empty = CreateModel(nullptr, 0, 0, 0);
  // Without nodes or elements each search returns its own start value, and the two differ.
  EXPECT_EQ(FindNodeMinLabel(empty), 1000000000);
  EXPECT_EQ(FindElmentMinLabel(empty), INT_MAX);
  DestroyModel(empty);
}

}  // namespace
