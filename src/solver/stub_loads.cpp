// Load input, blocks XI to XXII. Blank-holder tables, bend lines and beads
// are not built yet; the walk over the blocks is, so that empty blocks pass.
#include "solver_ops.h"

namespace {

struct Walk {
  solver_run *run;
  int *status;
  char line[SOLVER_RECORD + 1];

  void Record(int mode) { rdline(run, run->input_channel, run->message_channel, mode, line, 0); }
  void Skip() {  // title, then on to the separator
    Record(0);
    Record(1);
  }
  // Header of a table block: header lines h, items m, active count. Returns
  // false when the run stops.
  bool TableBlock(const char *block, const char *name, const char *what) {
    int h = 0, m = 0, active = 0;
    if (chan_read_free(run, run->input_channel, {&h, &m, &active})) {
      solver_input_error(run, status, block, 1, "table header cannot be read");
      return false;
    }
    if (h < 0 || m < 0) {
      solver_input_error(run, status, block, 1, "negative table count " + std::to_string(h < 0 ? h : m));
      return false;
    }
    if (m > 0 && active > 0) {
      solver_not_built(run, status, name, std::to_string(m) + " " + what);
      return false;
    }
    for (int k = 0; k < h + m; ++k) Record(0);
    Record(1);
    return true;
  }
};

bool Create(solver_run *run, int *status, int code, SolverArray<int> &a, int fill) {
  *status = solver_create(run, code, a, {run->commons.nelem});
  if (*status) return false;
  solver_array_fill(a, fill);
  return true;
}

}  // namespace

void loads_input(solver_run *run, int *status) {
  Walk w{run, status, {}};
  *status = 0;
  solver_array_fill(run->boundary_conditions.rload, 0.0);
  w.Skip();      // XI
  w.Record(0);   // title of XII
  if (run->commons.ntrac > 0) {
    solver_not_built(run, status, "epress", std::to_string(run->commons.ntrac) + " blank-holder force tables");
    return;
  }
  w.Record(1);
  w.Skip();  // XIII
  w.Skip();  // XIV
  w.Record(0);
  if (!Create(run, status, 67, run->boundary_conditions.bendline_flag, 0)) return;
  if (!w.TableBlock("XV", "rdbend", "bend-line items")) return;
  w.Record(0);
  if (!Create(run, status, 61, run->blankholding_force.drawbead_flag, 1)) return;
  if (!w.TableBlock("XVII", "rdbead", "drawbead items")) return;
  w.Record(0);
  if (!w.TableBlock("XVIII", "rdbead", "locked-bead items")) return;
  if (run->commons.nblck > 18) w.Skip();  // XIX
  if (run->commons.nblck > 19) w.Skip();  // XX
  if (run->commons.nblck > 20) {
    w.Skip();  // XXI
    w.Skip();  // XXII
  }
}
