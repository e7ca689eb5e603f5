// Node-label index: a direct table when the labels are dense, else a chained
// hash. Built per label conversion and deleted after it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model.h"
#include "nastran.h"
#include "qalloc.h"

namespace {

// The counts must stay in ascending order, because BucketCount takes the first one that exceeds
// the node count.
const int kBucketCounts[] = {5,    11,   23,    41,    73,    139,    271,    523,    1033,
                             2083, 4129, 8221, 16453, 32803, 65537, 131301, 262147, 524287};

// Labels five or more times as many as the nodes go to the chained kind.
const std::int64_t kDirectFactorLimit = 5;

// Picks a table with more buckets than nodes, so that chains stay short: 100 nodes get 139
// buckets, and 139 nodes get 271. From 524287 nodes on no listed count is larger, and the node
// count itself serves.
int BucketCount(int count) {
  for (int b : kBucketCounts)
    if (b > count) return b;
  return count;
}

// Counts repeats, not labels: a label on three nodes adds two.
void NoteDuplicate(NumberingHashTable *index, NastranState *state, int label) {
  ++index->duplicates;
  NasAddMessage(state, "Node label %d is defined more than once; the last GRID card is used.", label);
}

// Smallest and largest label of the nodes; false when no node can be indexed.
bool LabelRange(const Model *model, int *smallest, int *largest) {
  bool any = false;
  for (int i = 0; i < model->num_nodes; ++i) {
    const Node *node = model->nodes[i];
    // Negative labels are left out here and in both builders, so slot offsets and the bucket
    // remainder are never negative.
    if (!node || node->label < 0) continue;
    if (!any || node->label < *smallest) *smallest = node->label;
    if (!any || node->label > *largest) *largest = node->label;
    any = true;
  }
  return any;
}

bool BuildDirect(Model *model, NumberingHashTable *index, std::int64_t span, NastranState *state) {
  LabelPair *pairs = QenNew<LabelPair>(static_cast<std::size_t>(span));
  // Nothing in the index has been set yet, so the caller can still try the chained kind.
  if (!pairs) return false;
  for (int i = 0; i < model->num_nodes; ++i) {
    const Node *node = model->nodes[i];
    if (!node || node->label < 0) continue;
    // The slot is the distance from the smallest label: with labels from 100 on, label 103 lies in
    // slot 3.
    LabelPair &pair = pairs[node->label - index->smallest];
    // Id 0 means an empty slot, which is why ids are array positions plus one. The test relies on
    // the new table starting out zeroed.
    if (pair.id != 0) NoteDuplicate(index, state, node->label);
    pair.label = node->label;
    pair.id = i + 1;
  }
  index->kind = index->smallest <= 1 ? NAS_INDEX_DIRECT_LOW : NAS_INDEX_DIRECT;
  index->factor = 1;
  index->buckets = 1;
  index->direct = pairs;
  return true;
}

// The first entry of each bucket lies inside the bucket array and goes with it at the end; only
// the entries linked behind it are freed one by one.
void FreeChains(LabelEntry *buckets, int count) {
  for (int b = 0; b < count; ++b) {
    LabelEntry *entry = buckets[b].next;
    while (entry) {
      LabelEntry *next = entry->next;
      std::free(entry);
      entry = next;
    }
  }
  std::free(buckets);
}

// Puts one node into its bucket; the later node of a repeated label wins.
bool Insert(NumberingHashTable *index, int label, int id, NastranState *state) {
  // With 5 buckets, labels 7 and 1002 both fall into bucket 2; the first is stored in the array
  // itself, the second is linked behind it.
  LabelEntry *entry = &index->chained[label % index->buckets];
  if (entry->id == 0) {
    entry->label = label;
    entry->id = id;
    return true;
  }
  for (;; entry = entry->next) {
    if (entry->label == label) {
      NoteDuplicate(index, state, label);
      entry->id = id;
      return true;
    }
    if (!entry->next) break;
  }
  // The loop stopped at the last entry of the chain, so the new one is appended there.
  LabelEntry *added = QenNew<LabelEntry>();
  if (!added) return false;
  added->label = label;
  added->id = id;
  entry->next = added;
  return true;
}

bool BuildChained(Model *model, NumberingHashTable *index, std::int64_t factor, NastranState *state) {
  index->buckets = BucketCount(index->count);
  index->chained = QenNew<LabelEntry>(static_cast<std::size_t>(index->buckets));
  if (!index->chained) return false;
  index->kind = NAS_INDEX_CHAINED;
  index->factor = factor > INT32_MAX ? INT32_MAX : static_cast<int>(factor);
  for (int i = 0; i < model->num_nodes; ++i) {
    const Node *node = model->nodes[i];
    if (!node || node->label < 0) continue;
    if (!Insert(index, node->label, i + 1, state)) {
      FreeChains(index->chained, index->buckets);
      index->chained = nullptr;
      // Kind 0 makes lookups and DeleteNumberingHashTable refuse the index, so the freed chains
      // are not touched again.
      index->kind = 0;
      return false;
    }
  }
  return true;
}

}  // namespace

// Returns 0 when the index is ready, else 1. A model without nodes or without elements gets no
// index, and its kind stays 0.
int NasBuildLabelIndex(Model *model, NumberingHashTable *index, NastranState *state) {
  if (!model || !index) return 1;
  std::memset(index, 0, sizeof *index);
  if (model->num_nodes < 1 || model->num_elems < 1 || !model->nodes) return 1;
  int smallest = 0, largest = 0;
  if (!LabelRange(model, &smallest, &largest)) return 1;
  index->count = model->num_nodes;
  index->smallest = smallest;
  index->largest = largest;
  // In 64 bits: the span of labels 0..2147483647 does not fit 32.
  std::int64_t span = static_cast<std::int64_t>(largest) - smallest + 1;
  // Whole division: 100 nodes labelled 1 to 499 give 4 and a direct table, while 1 to 500 give 5
  // and the chained kind.
  std::int64_t factor = span / index->count;
  // The factor limit keeps a direct table below five entries per node; when
  // even that cannot be had the chained kind is tried.
  if (factor < kDirectFactorLimit && BuildDirect(model, index, span, state)) return 0;
  return BuildChained(model, index, factor, state) ? 0 : 1;
}

// Without a state, repeated labels are still counted but no message is kept.
int InitialHashTable(Model *model, NumberingHashTable *index) {
  return NasBuildLabelIndex(model, index, nullptr);
}

// A return of 0 does not mean that the label was found: a gap in the direct table, or a label
// missing from its chain, gives 0 with *id 0. Callers must test the id.
int ConvertNodeLabelToID(NumberingHashTable *index, int label, int *id) {
  if (!id) return 1;
  *id = 0;
  if (!index || label < 0) return 1;
  if (index->kind == NAS_INDEX_CHAINED) {
    if (!index->chained || index->buckets < 1) return 1;
    for (const LabelEntry *e = &index->chained[label % index->buckets]; e; e = e->next)
      if (e->id != 0 && e->label == label) {
        *id = e->id;
        break;
      }
    return 0;
  }
  if (index->kind != NAS_INDEX_DIRECT_LOW && index->kind != NAS_INDEX_DIRECT) return 1;
  // The range is checked first because the label is used as an offset into the table.
  if (!index->direct || label < index->smallest || label > index->largest) return 1;
  *id = index->direct[static_cast<std::int64_t>(label) - index->smallest].id;
  return 0;
}

// Frees the tables but not the index structure, which belongs to the caller. The kind stays set
// while the pointers are cleared, so a second call frees nothing.
int DeleteNumberingHashTable(NumberingHashTable *index) {
  if (!index) return 1;
  if (index->kind == NAS_INDEX_DIRECT_LOW || index->kind == NAS_INDEX_DIRECT) {
    std::free(index->direct);
  } else if (index->kind == NAS_INDEX_CHAINED) {
    if (index->chained) FreeChains(index->chained, index->buckets);
  } else {
    return 1;
  }
  index->direct = nullptr;
  index->chained = nullptr;
  return 0;
}
