#ifndef QEN_PFGEN_CHECK_H
#define QEN_PFGEN_CHECK_H
// Structure checks of the two output files of a pfgen run: the profile file
// and the line-geometry file, optionally against the part and binder meshes.

#include <string>
#include <vector>

namespace pfcheck {

struct Inputs {
  std::string profile_file;
  std::string line_file;
  std::string part_nas;    // empty: no check of the start nodes
  std::string binder_nas;  // empty: no check of the end height
};

struct Report {
  int profiles = 0;
  int boundary_nodes = 0;  // outer-boundary nodes of the part, 0 without it
  int line_points = 0;     // single-point records of the line file
  float offset = 0.0f;
  std::vector<std::string> errors;
};

// Fills the report; true when no error was found.
bool CheckOutputs(const Inputs &in, Report *report);

}  // namespace pfcheck

#endif
