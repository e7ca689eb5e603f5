#ifndef QEN_FUZZ_BCREAD_INPUT_H
#define QEN_FUZZ_BCREAD_INPUT_H
// One input of the block-reader fuzz target: the leading byte picks the
// reader (byte mod 12) and its counts (byte / 12), the rest is the block text.
// Shared by the fuzz target and the test that replays its corpus.

#include <climits>
#include <cstdint>
#include <cstdio>

#include "bc.h"
#include "bcond.h"
#include "model.h"

namespace bcread_fuzz {

struct Counts {
  int tables;
  int entries;
};

const Counts kCounts[] = {
    {0, 0}, {1, 1}, {2, 3}, {3, 0}, {0, 5}, {1, 10}, {INT_MAX, INT_MAX}, {-1, -1}, {5, 2}, {10, 10}, {INT_MAX, 0},
    {0, INT_MAX}, {1, INT_MAX}, {2, 1}, {4, 4}, {20, 20}, {-5, 3}, {3, -5}, {1, 0}, {0, 1}, {7, 7}, {INT_MIN, INT_MIN}};
const int kNumCounts = sizeof kCounts / sizeof kCounts[0];
const int kNumReaders = 12;

inline int RunReader(int reader, BCState *state, std::FILE *f, Counts c) {
  switch (reader) {
    case 0: return LoadDBC(state, f, c.tables, c.entries);
    case 1: return LoadConstraint(state, f, c.tables);
    case 2: return LoadRigid(state, f, c.tables);
    case 3: return LoadFBC(state, f, c.tables, c.entries);
    case 4: return LoadEDGE(state, f, c.tables, c.entries);
    case 5: return LoadFriction(state, f, c.tables, c.entries);
    case 6: return LoadBending(state, f, c.tables, c.entries);
    case 7: return LoadDrawBead(state, f, c.tables, c.entries);
    case 8: return LoadNeutral(state, f, c.entries);
    case 9: return LoadSetMatl(state, f, c.tables, c.entries);
    case 10: return LoadMatBound(state, f, c.tables, c.entries);
    default: return LoadEmboss(state, f, c.tables, c.entries);
  }
}

// The reader's result, or -1 when the input could not be staged.
inline int RunInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const int reader = data[0] % kNumReaders;
  const Counts counts = kCounts[(data[0] / kNumReaders) % kNumCounts];
  std::FILE *f = std::tmpfile();
  if (!f) return -1;
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::rewind(f);
  BCState *state = CreateBCState();
  int result = RunReader(reader, state, f, counts);
  // A second call appends behind the first one's tables.
  RunReader(reader, state, f, counts);
  DestroyBCState(state);
  std::fclose(f);
  return result;
}

}  // namespace bcread_fuzz

#endif
