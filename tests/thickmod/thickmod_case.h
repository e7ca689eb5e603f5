#ifndef QEN_THICKMOD_CASE_H
#define QEN_THICKMOD_CASE_H
// A committed deck and its mesh copied into a fresh directory as the
// program's deck, "QEN_blank_est.dyn"; the case works in that directory.

#include <string>

#include "fixtures.h"
#include "solver_test_util.h"

struct ThickmodCase {
  TempDir dir;
  WorkIn in;
  // Data: "thickmod/cup_plain" (tests/data) or an examples directory name.
  explicit ThickmodCase(const std::string &variant);
  static std::string Text(const std::string &path);
};

#endif
