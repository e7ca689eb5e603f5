#ifndef QEN_BCOND_TEST_UTIL_H
#define QEN_BCOND_TEST_UTIL_H
// Running a block reader on a text and looking at the tables it made.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "model.h"

struct ReaderRun {
  int result;
  std::string err;   // standard error of the call
  std::string rest;  // the next line left in the stream
};

inline ReaderRun RunReader(BCState *state, const std::string &text,
                           const std::function<int(BCState *, std::FILE *)> &reader) {
  File f = TextStream(text);
  testing::internal::CaptureStderr();
  int result = reader(state, f.get());
  std::fflush(stderr);
  ReaderRun run{result, testing::internal::GetCapturedStderr(), NextLine(f.get())};
  return run;
}

inline std::vector<BoundaryCondition *> Tables(const BCState *state) {
  std::vector<BoundaryCondition *> out;
  BoundaryCondition *bc = state->first;
  while (bc && bc->prev) bc = bc->prev;
  for (; bc; bc = bc->next) out.push_back(bc);
  return out;
}

inline std::vector<BCElement *> Entries(const BoundaryCondition *bc) {
  std::vector<BCElement *> out;
  BCElement *e = bc->first;
  while (e && e->prev) e = e->prev;
  for (; e; e = e->next) out.push_back(e);
  return out;
}

// A state that frees its tables at the end of the test.
struct StateHolder {
  BCState *state = CreateBCState();
  ~StateHolder() { DestroyBCState(state); }
};

inline uint32_t Bit(int b) { return 1u << b; }

#endif
