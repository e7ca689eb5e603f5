// The shared id trees against sets of ids kept one by one: runs that touch
// join, one set has one root whatever order its ids came in (or made in one
// pass from its runs), and a union is the union of the ids.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "dyna_idtree.h"

namespace {

using Ids = std::set<long long>;

// The runs of consecutive ids of a set.
std::vector<std::pair<long long, long long>> RunsOf(const Ids &ids) {
  std::vector<std::pair<long long, long long>> runs;
  for (long long id : ids) {
    if (!runs.empty() && runs.back().second + 1 == id) runs.back().second = id;
    else runs.push_back({id, id});
  }
  return runs;
}

std::vector<std::pair<long long, long long>> TreeRuns(const IdForest &f, int tree) {
  std::vector<IdKey> keys;
  IdTreeKeys(f, tree, &keys);
  std::vector<std::pair<long long, long long>> runs;
  for (const IdKey &k : keys) runs.push_back({k.lo, k.hi});
  return runs;
}

}  // namespace

TEST(IdTrees, OneSetOneRootAndUnionsOfTheIds) {
  std::mt19937 random(71);
  IdForest f;
  std::vector<Ids> sets;
  std::vector<int> roots;
  // Runs of ids below 60, so that many touch and overlap.
  for (int k = 0; k < 300; ++k) {
    Ids ids;
    int tree = 0;
    const int runs = 1 + static_cast<int>(random() % 6);
    for (int r = 0; r < runs; ++r) {
      const long long lo = random() % 60, hi = lo + random() % 5;
      for (long long id = lo; id <= hi; ++id) ids.insert(id);
      tree = IdTreeAddRun(f, tree, lo, hi);
    }
    // Every run again, in the order of the set's ids, or one id at a time.
    int again = 0;
    for (long long id : ids) again = IdTreeAddRun(f, again, id, id);
    ASSERT_EQ(TreeRuns(f, tree), RunsOf(ids));
    ASSERT_EQ(again, tree);
    // And the runs made in one pass.
    std::vector<IdKey> sorted;
    for (const auto &run : RunsOf(ids)) sorted.push_back({run.first, run.second, 1});
    ASSERT_EQ(IdTreeOfSorted(f, sorted), tree);
    sets.push_back(ids);
    roots.push_back(tree);
  }
  for (int k = 0; k < 2000; ++k) {
    const std::size_t a = random() % sets.size(), b = random() % sets.size();
    Ids ids = sets[a];
    ids.insert(sets[b].begin(), sets[b].end());
    const int tree = IdTreesUnion(f, {roots[a], 0}, {roots[b], 0}).runs;
    ASSERT_EQ(TreeRuns(f, tree), RunsOf(ids));
    ASSERT_EQ(tree, IdTreesUnion(f, {roots[b], 0}, {roots[a], 0}).runs);
    sets.push_back(ids);
    roots.push_back(tree);
  }
  for (std::size_t a = 0; a < sets.size(); a += 7)
    for (std::size_t b = 0; b < sets.size(); b += 5) ASSERT_EQ(sets[a] == sets[b], roots[a] == roots[b]);
  // Ranges with a step are kept as given, each once.
  const IdKey odd{1, 9, 2}, even{2, 10, 2};
  const int steps = IdTreeAddStep(f, IdTreeAddStep(f, 0, odd), even);
  EXPECT_EQ(steps, IdTreeAddStep(f, IdTreeAddStep(f, IdTreeAddStep(f, 0, even), odd), even));
  std::vector<IdKey> keys;
  IdTreeKeys(f, steps, &keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].lo, 1);
  EXPECT_EQ(keys[1].lo, 2);
}
