/*
 * Runs the solver on a mesh written to a temporary directory and turns its text output back into
 * numbers. SolverCase writes the input, and Run hands the bridge a call record and hooks whose
 * user pointer leads back to the case, so the callbacks can count calls and log steps there. The
 * summary readers then look in the same directory. ReadModel goes without the bridge and calls the
 * input steps itself, for tests that need the run record.
 */
#include "solver_test_util.h"

#include <unistd.h>

#include <sstream>

#include "solver_ops.h"

namespace {

// Takes the place of the frontal solve: call k shifts every node by increments[k] in x and by
// nothing in y. With {0.5, 0.1} the third and later calls give 0.1. The list must hold at least
// one value, since the last index is size() - 1.
void ScriptedFrontal(solver_run *run, int *status, void *user) {
  SolverCase *c = static_cast<SolverCase *>(user);
  std::size_t k = static_cast<std::size_t>(c->frontal_calls++);
  double dx = c->increments[k < c->increments.size() ? k : c->increments.size() - 1];
  for (int n = 1; n <= run->commons.npoin; ++n) {
    run->finite_elements.displacements_correction(1, n) = dx;
    run->finite_elements.displacements_correction(2, n) = 0.0;
  }
  *status = 0;
}

void CountOutput(solver_run *run, int *, void *user) {
  static_cast<SolverCase *>(user)->output_steps.push_back(run->commons.istep);
}

}  // namespace

// The name must end in a three-letter extension, because the last three characters are swapped:
// part.kmi gives part.kmo.
SolverCase::SolverCase(const TestKmi &k, const std::string &name) {
  kmi = WriteKmi(dir.Path(name), k);
  kmo = dir.Path(name.substr(0, name.size() - 3) + "kmo");
  node_labels.assign(k.nodes.size(), 0);
  node_thicknesses.assign(k.nodes.size(), 0.0);
  outline = dir.Path("blank.lin");
}

int SolverCase::Run(bool scripted, int thickmod) {
  hooks.user = this;
  hooks.output = CountOutput;
  if (scripted) hooks.frontal = ScriptedFrontal;
  // The call record holds bare pointers, so this string has to live until the bridge returns.
  std::string dirname = dir.dir.string() + "/";
  int unit_box[3] = {1, static_cast<int>(node_labels.size()), 0};
  vell_call call = {kmi.c_str(),        kmo.c_str(),
                    dirname.c_str(),    16384,
                    "test",             "part",
                    thickmod,           outline.c_str(),
                    node_labels.data(), node_thicknesses.data(),
                    unit_box,           static_cast<int>(node_labels.size())};
  return vell3d_bridge(&call, &hooks);
}

std::string SolverCase::Summary() const {
  std::string sum = kmi.substr(0, kmi.size() - 3) + "sum";
  std::string name = sum.substr(sum.find_last_of('/') + 1);
  return dir.Read(name);
}

std::vector<std::string> SolverCase::SummaryLines() const {
  std::vector<std::string> lines;
  std::istringstream in(Summary());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

namespace {

// Takes the last line with the label, so a summary that reports a value more than once yields the
// final one.
double SummaryValue(const std::string &sum, const std::string &label) {
  const std::size_t p = sum.rfind(label);
  return p == std::string::npos ? -1 : std::stod(sum.substr(p + label.size()));
}

}  // namespace

Solved ReadResultRows(const std::string &kmo) {
  Solved s;
  std::istringstream in(kmo);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.compare(0, 10, "**********") == 0) {
      section = line.substr(10, 5);
      continue;
    }
    for (char &ch : line)
      if (ch == 'D') ch = 'E';
    std::istringstream f(line);
    int label = 0;
    if (section == "node ") {
      double v[6] = {};
      f >> label >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
      // A row with too few numbers is left out whole, which keeps the lists in step with each
      // other.
      if (!f) continue;
      s.part.push_back({v[0], v[1], v[2]});
      // The sixth number is read only to prove the row complete; the blank is stored flat.
      s.blank.push_back({v[3], v[4], 0});
    } else if (section == "elem ") {
      double v[9] = {};
      f >> label;
      for (double &x : v) f >> x;
      if (!f) continue;
      s.row_element.push_back(label);
      s.thickness.push_back(v[0]);
      s.minor.push_back(v[1]);
      s.major.push_back(v[2]);
      // Three strains per row: those of row i, from 0, start at strain[3 * i].
      for (int i = 6; i < 9; ++i) s.strain.push_back(v[i]);
    }
  }
  return s;
}

Solved ReadResults(const std::string &kmo, const std::string &summary) {
  Solved s = ReadResultRows(kmo);
  s.area = SummaryValue(summary, "part surface area  is:");
  s.blank_size = SummaryValue(summary, "blank  size  is: .....");
  s.energy = SummaryValue(summary, "total energy is: .....");
  s.force = SummaryValue(summary, "Estimated Punch Force:");
  return s;
}

WorkIn::WorkIn(const std::string &dir) {
  char cwd[4096];
  // The old directory is remembered only if the change succeeded, so the destructor has nothing to
  // undo otherwise.
  if (getcwd(cwd, sizeof cwd) && chdir(dir.c_str()) == 0) previous = cwd;
}

WorkIn::~WorkIn() {
  if (!previous.empty() && chdir(previous.c_str()) != 0) previous.clear();
}

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Each step runs only while the status is zero. The run is returned after a failure too, so the
// caller can look at it and must release it in either case.
solver_run *ReadModel(const std::string &kmi_path, int *status, const solver_hooks *hooks, int thickmod) {
  solver_run *run = create_solver_run();
  if (hooks) run->hooks = *hooks;
  if (thickmod) {
    run->thickmod_build = 1;
    run->input_channel = 30;
    run->message_channel = 32;
  }
  solver_set_field(run->file_io_numbers.abs_partkmi, SOLVER_TEXT, kmi_path.c_str());
  std::string kmo = kmi_path.substr(0, kmi_path.size() - 3) + "kmo";
  solver_set_field(run->file_io_numbers.abs_partkmo, SOLVER_TEXT, kmo.c_str());
  run->file_io_numbers.ipost = 11;
  *status = 0;
  filop1(run, status);
  if (!*status) preproc1(run, status);
  if (!*status) check1(run, status, 2, 9);
  if (!*status) {
    run->commons.ntotv = 2 * run->commons.npoin;
    run->commons.nevab = 18;
    *status = solver_allocate_first_list(run);
  }
  if (!*status) input_geometry_data(run, status);
  return run;
}
