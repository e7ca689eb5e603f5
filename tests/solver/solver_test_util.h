#ifndef QEN_SOLVER_TEST_UTIL_H
#define QEN_SOLVER_TEST_UTIL_H
// Running the solver on a test KMI file in a temporary directory.

#include <array>
#include <string>
#include <vector>

#include "fixtures.h"
#include "kmi_test_writer.h"
#include "solver_run.h"
#include "vell.h"

struct SolverCase {
  TempDir dir;
  std::string kmi, kmo;
  solver_hooks hooks{};
  int frontal_calls = 0;
  std::vector<int> output_steps;
  // Displacement x of every node per frontal call (the last value repeats).
  std::vector<double> increments = {0.0};
  // thickmod's form: the node arrays (one entry per node of the file) and
  // the outline file, in the directory.
  std::vector<int> node_labels;
  std::vector<double> node_thicknesses;
  std::string outline;

  explicit SolverCase(const TestKmi &k, const std::string &name = "part.kmi");
  // Runs the bridge with a frontal solve scripted by the increments.
  int Run(bool scripted = true, int thickmod = 0);
  std::string Summary() const;
  std::vector<std::string> SummaryLines() const;
};

// What the KMO rows and the summary lines of a solve hold.
struct Solved {
  int status = -1;
  std::vector<std::array<double, 3>> part, blank;       // by node, blank z = 0
  std::vector<int> row_element;                         // element label of every element row
  std::vector<double> thickness, minor, major, strain;  // every row's values
  double area = 0, blank_size = 0, energy = 0, force = 0;
};
// Reads the node and element rows of the KMO text and the summary's area,
// blank size, energy and punch force (-1 when a line is absent).
Solved ReadResults(const std::string &kmo, const std::string &summary);
// Only the node and element rows (complete ones); the summary values stay 0.
Solved ReadResultRows(const std::string &kmo);

// Works in the directory while it lives: runs with no scratch directory then
// leave their files there, not in the directory the test programs share.
struct WorkIn {
  std::string previous;
  explicit WorkIn(const std::string &dir);
  ~WorkIn();
  WorkIn(const WorkIn &) = delete;
  WorkIn &operator=(const WorkIn &) = delete;
};

bool Contains(const std::string &text, const std::string &part);

// A run record that has read the control section and the model of a file,
// as the driver does up to its model input (in thickmod's form: its
// channels); status through *status.
solver_run *ReadModel(const std::string &kmi_path, int *status, const solver_hooks *hooks = nullptr,
                      int thickmod = 0);

#endif
