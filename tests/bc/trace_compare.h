/*
 * Lets a test demand that two trace chains agree to the last bit, and destroys a trace index when
 * its owner leaves scope.
 */
#ifndef QEN_TEST_TRACE_COMPARE_H
#define QEN_TEST_TRACE_COMPARE_H
// Trace chains compared piece by piece, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "trace.h"

struct TraceIndexOwner {
  TraceIndex *index;
  explicit TraceIndexOwner(TraceIndex *i) : index(i) {}
  ~TraceIndexOwner() { BCDestroyTraceIndex(index); }
  TraceIndexOwner(const TraceIndexOwner &) = delete;
  TraceIndexOwner &operator=(const TraceIndexOwner &) = delete;
};

// Unlike ==, this tells 0.0 from -0.0 and accepts a NaN with the same bits.
inline bool SameBits(const double *a, const double *b) { return std::memcmp(a, b, 3 * sizeof(double)) == 0; }

// Every piece of the two chains equal; where names the trace.
inline void ExpectSameChain(const TraceElement *a, const TraceElement *b, const std::string &where) {
  int k = 0;
  for (; a && b; a = a->next, b = b->next, ++k) {
    SCOPED_TRACE(where + " piece " + std::to_string(k));
    // A different element ends the comparison, since the pieces after it no longer correspond. It
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(a->elem, b->elem);
    EXPECT_EQ(a->neighbour, b->neighbour);
    EXPECT_EQ(a->closed, b->closed);
    EXPECT_TRUE(SameBits(a->entry, b->entry));
    EXPECT_TRUE(SameBits(a->exit, b->exit));
    EXPECT_TRUE(SameBits(a->entry_rs, b->entry_rs));
    EXPECT_TRUE(SameBits(a->exit_rs, b->exit_rs));
  }
  EXPECT_EQ(a, nullptr) << where << ": the first chain has more pieces";
  EXPECT_EQ(b, nullptr) << where << ": the second chain has more pieces";
}

#endif
