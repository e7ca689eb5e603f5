/*
 * Searches and edits plain int arrays whose length the caller keeps. The searches and the swap
 * leave the array's size alone, while append and remove resize it and therefore take the addresses
 * of both the pointer and the count. Those two are updated only after the reallocation has
 * succeeded, so a failure leaves the caller's array usable.
 */
#include <cstdlib>

#include "matrix.h"
#include "qassert.h"

int FindPosOfIndex(int index, const int *indicies, int num_indicies) {
  QEN_ASSERT(num_indicies >= 0);
  QEN_ASSERT(indicies || num_indicies == 0);
  QEN_ASSERT(index >= 0);
  for (int i = 0; i < num_indicies; ++i)
    if (indicies[i] == index) return i;
  return -1;
}

// Finds the first entry that differs from index: {3, 3, 5} with index 3 gives 2. An empty array or
// one holding nothing else gives -1.
int FindPosOfNotIndex(int index, const int *indicies, int num_indicies) {
  QEN_ASSERT(num_indicies >= 0);
  QEN_ASSERT(indicies || num_indicies == 0);
  QEN_ASSERT(index >= 0);
  for (int i = 0; i < num_indicies; ++i)
    if (indicies[i] != index) return i;
  return -1;
}

int SwapIndex(int old_index, int new_index, int *indicies, int num_indicies) {
  QEN_ASSERT(indicies);
  QEN_ASSERT(old_index >= 0);
  QEN_ASSERT(new_index >= 0);
  QEN_ASSERT(num_indicies >= 0);
  for (int i = 0; i < num_indicies; ++i)
    if (indicies[i] == old_index) {
      indicies[i] = new_index;
      return 1;
    }
  return 0;
}

int AppendIndex(int index, int **indicies, int *num_indicies) {
  QEN_ASSERT(indicies);
  QEN_ASSERT(num_indicies && *num_indicies >= 0);
  int *grown = static_cast<int *>(std::realloc(*indicies, (static_cast<std::size_t>(*num_indicies) + 1) * sizeof(int)));
  // A failed realloc leaves the old block allocated, and neither pointer nor count has changed
  // yet.
  if (!grown) return 0;
  grown[*num_indicies] = index;
  *indicies = grown;
  ++*num_indicies;
  return 1;
}

// Fills the gap with the last entry, so the order is not kept, and returns that entry rather than
// the removed one. Removing position 0 from {4, 7, 9} leaves {9, 7} and returns 9.
int RemovePosOfIndex(int pos, int **indicies, int *num_indicies) {
  QEN_ASSERT(indicies);
  QEN_ASSERT(num_indicies && *num_indicies >= 0);
  QEN_ASSERT(pos >= 0 && pos < *num_indicies);
  // Read before the realloc, which cuts this slot off.
  int last = (*indicies)[*num_indicies - 1];
  if (*num_indicies == 1) {
    std::free(*indicies);
    *indicies = nullptr;
    *num_indicies = 0;
    return last;
  }
  int *shrunk = static_cast<int *>(std::realloc(*indicies, (static_cast<std::size_t>(*num_indicies) - 1) * sizeof(int)));
  if (!shrunk) return -1;
  // Move the last entry into the gap before the block shrinks it away.
  if (pos != *num_indicies - 1) shrunk[pos] = last;
  *indicies = shrunk;
  --*num_indicies;
  return last;
}
