#ifndef QEN_DYNA_IDTREE_H
#define QEN_DYNA_IDTREE_H
// Sets of ids kept as search trees whose shape the ids alone decide (each
// node's priority is a hash of its key) and whose nodes are made once and
// shared: one set is one node, so that two sets are compared by their
// roots, and a set made from another and a few more ids shares all but a
// few nodes with it. Part sets that add each other are expanded this way
// in time and memory that grow with the deck, not with their expansions.

#include <cstdint>
#include <unordered_map>
#include <vector>

// A key: a run of ids lo to hi (step 1), or a range lo to hi with a step.
struct IdKey {
  long long lo, hi;
  int step;
};

// The trees of one job, every node kept until it goes; the slots find a
// node by its key and children (open addressing, half of them free at the
// most).
struct IdForest {
  struct Node {
    IdKey key;
    int left, right;  // 0: none
  };
  std::vector<Node> nodes = std::vector<Node>(1);  // node 0 is the empty tree
  std::vector<int> slots = std::vector<int>(64, 0);
  // The unions of two sets made so far, by their roots: many sets add the
  // same two.
  std::unordered_map<std::uint64_t, int> unions[2];
};

// The ids of a set: its runs (touching runs merged) and its ranges with a
// step above 1, each a tree of the forest.
struct IdTrees {
  int runs = 0, steps = 0;
  bool operator==(const IdTrees &o) const { return runs == o.runs && steps == o.steps; }
};

// The set of the keys, in order, none touching or overlapping the next:
// the tree the keys added one by one give, made in one pass.
int IdTreeOfSorted(IdForest &f, const std::vector<IdKey> &keys);
// The set with the run lo to hi joined to it.
int IdTreeAddRun(IdForest &f, int runs, long long lo, long long hi);
// The set with the range joined to it (a range there already is kept once).
int IdTreeAddStep(IdForest &f, int steps, IdKey range);
// The union of two sets.
IdTrees IdTreesUnion(IdForest &f, IdTrees a, IdTrees b);
// The keys of a tree in order.
void IdTreeKeys(const IdForest &f, int tree, std::vector<IdKey> *keys);

#endif
