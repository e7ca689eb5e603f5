#ifndef QEN_THICKMOD_CASE_H
#define QEN_THICKMOD_CASE_H
// A committed deck and its mesh copied into a fresh directory as the
// program's deck, "QEN_blank_est.dyn"; the case works in that directory.

#include <string>
#include <vector>

#include "dyna.h"
#include "fixtures.h"
#include "solver_test_util.h"

struct ThickmodCase {
  TempDir dir;
  WorkIn in;
  // Data: "thickmod/cup_plain" (tests/data) or an examples directory name.
  explicit ThickmodCase(const std::string &variant);
  static std::string Text(const std::string &path);
};

// The loops of an outline file's two-point lines, chained end to end: the
// area each encloses in x-y (shoelace) and the bounding box.
struct LinOutline {
  std::vector<double> loop_areas;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
};
LinOutline ReadOutline(const std::string &text);

// The thickness cards of a thickness copy read as a reader of fixed fields
// reads them: the card after each element line of its thickness blocks, in
// 16-column fields (20 in the long format); a field that is not blank or
// one number, or a card whose numbers split at blanks differ, fails the
// test.
std::vector<std::vector<double>> CopyCards(const std::string &copy);

// The thickness values of those cards that are not 0.0 (the nodes of the
// punch).
std::vector<double> PunchThicknesses(const std::string &copy);

// Surface area of the selected elements of a read job.
double SelectedArea(const Dyna *d);

#endif
