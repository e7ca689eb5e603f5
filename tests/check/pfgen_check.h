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
  std::string binder_nas;  // empty: a run without binder, landing on one level
};

struct Report {
  int profiles = 0;
  int boundary_nodes = 0;  // outer-boundary nodes of the part, 0 without it
  std::vector<int> without_profile;  // GRID ids of the outer-boundary nodes that start no profile
  int line_points = 0;     // single-point records of the line file
  float offset = 0.0f;
  double shortest = 0.0, longest = 0.0;  // developed lengths
  double largest_rise = 0.0;             // highest climb of a profile above its node
  int largest_rise_label = 0;
  int arcs_off_circle = 0;  // profiles with an arc whose ends miss its circle
  bool on_binder = false;  // landings checked against a binder mesh
  int overhangs = 0;       // final straights ending beyond the binder's edge
  double level = 0.0;      // without binder: the level of every landing and end
  std::vector<std::string> errors;
};

// Fills the report; true when no error was found.
bool CheckOutputs(const Inputs &in, Report *report);

}  // namespace pfcheck

#endif
