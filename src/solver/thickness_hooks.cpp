// thickmod's hooks after the last step: nodal thicknesses in the model's
// length unit and the predicted blank outline as a line file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fortfmt.h"
#include "output_files.h"
#include "solver_ops.h"

namespace {

enum {
  OUTLINE_CHANNEL = 37,
  THICKNESS_COUNTS_NOT_CREATED = 241,
  NO_ELEMENT_THICKNESSES = 242,
  NODE_ARRAYS_TOO_SHORT = 243
};

void Summary(solver_run *run, std::initializer_list<solver_out> values) {
  chan_write_free(run, SOLVER_SUMMARY, values);
}

// The value of element e at its j-th node: a 4-node quadrilateral has one
// integration point per corner, every other type takes its first.
double NodeValue(const solver_geometry_data &g, int type, int j, int e) {
  return g.part_thickness(type == 1 ? j : 1, e);
}

std::string OutlinePoint(solver_run *run, int node, double factor) {
  std::string line;
  for (int k = 1; k <= 3; ++k) line += "    " + FortE(16, 9, run->finite_elements.nodes_on_blank(k, node) * factor);
  return line;
}

}  // namespace

// Codes 1 to 3 are millimetre models; every other code is a metre model.
void convert_from_dyna_unit(int unit_code, double *factor) {
  *factor = unit_code >= 1 && unit_code <= 3 ? 25.4 : 0.0254;
}

void average_thickness_atnode(solver_run *run, int *status, int *node_labels, double *node_thicknesses,
                              int node_count, double factor) {
  if (*status) return;
  const solver_commons &c = run->commons;
  solver_geometry_data &g = run->geometry_data;
  if (!node_labels || !node_thicknesses || node_count < c.npoin) {
    Summary(run, {"ERROR: Node arrays shorter than the model:", node_count < 0 ? 0 : node_count, c.npoin});
    Summary(run, {"       Detected in -average_thickness_atnode-"});
    *status = NODE_ARRAYS_TOO_SHORT;
    return;
  }
  if (!g.part_thickness.exists()) {
    Summary(run, {"ERROR: No element thicknesses"});
    Summary(run, {"       Detected in -average_thickness_atnode-"});
    *status = NO_ELEMENT_THICKNESSES;
    return;
  }
  SolverArray<double> count{};
  if (solver_create(run, THICKNESS_COUNTS_NOT_CREATED, count, {c.npoin})) {
    Summary(run, {"ERROR: Memory Allocation Failure"});
    Summary(run, {"       Detected in -average_thickness_atnode-"});
    *status = THICKNESS_COUNTS_NOT_CREATED;
    return;
  }
  for (int i = 0; i < c.npoin; ++i) node_thicknesses[i] = 0.0;
  for (int e = 1; e <= c.nelem; ++e) {
    const int t = g.ntype(e);
    if (t <= 0) continue;
    for (int j = 1; j <= ntype_to_nodes_number(t); ++j) {
      const int n = std::abs(g.lnods(j, e));
      if (n < 1 || n > c.npoin) continue;
      node_thicknesses[n - 1] += NodeValue(g, t, j, e);
      count(n) += 1.0;
    }
  }
  for (int i = 1; i <= c.npoin; ++i) {
    if (count(i) < 1.0) continue;
    node_thicknesses[i - 1] = node_thicknesses[i - 1] / count(i) * factor;
    node_labels[i - 1] = g.node_label(i);
  }
  solver_array_release(count);
  solver_array_release(g.part_thickness);
}

void create_blank_outline(solver_run *run, int *status, const char *outline_path, double factor, OutputFile *held) {
  if (*status) return;
  // No name until whole, so that a run cut short leaves no part of an
  // outline under the final name, and a file put there meanwhile stays.
  const std::string final_path = outline_path ? outline_path : "";
  OutputFile own;
  OutputFile *out = held ? held : &own;
  const int fd = BeginOutput(final_path, out);
  const int opened = fd < 0 ? (errno ? errno : EIO) : chan_open_descriptor(run, OUTLINE_CHANNEL, fd, final_path);
  if (opened) {
    FinishOutput(final_path, false, out);
    Summary(run, {});
    Summary(run, {"error while attempting to open a file"});
    Summary(run, {"file # 37: Blank outline line "});
    Summary(run, {});
    Summary(run, {"Vell3d was stopped: Please check the summary file"});
    *status = opened;
    return;
  }
  chan_write_line(run, OUTLINE_CHANNEL, "TOLV DATA (LARGE FORMAT)");
  chan_write_line(run, OUTLINE_CHANNEL, "PART QEN00001:Created by QEN Blank Size and Thickness Module");
  const solver_commons &c = run->commons;
  for (int i = 1; i <= c.number_of_free_edges; ++i) {
    const solver_free_edge &edge = run->autobc.free_edge(i);
    chan_write_line(run, OUTLINE_CHANNEL, "LINE" + FortI(8, i));
    chan_write_line(run, OUTLINE_CHANNEL, OutlinePoint(run, edge.node1, factor));
    chan_write_line(run, OUTLINE_CHANNEL, OutlinePoint(run, edge.node2, factor));
  }
  if (chan_close(run, OUTLINE_CHANNEL, CHAN_KEEP)) {
    // A partial outline must not pass for a result.
    FinishOutput(final_path, false, out);
    Summary(run, {"ERROR: could not write file ", final_path});
    *status = SOLVER_IOS_ERROR;
    return;
  }
  if (held) return;
  const int finished = FinishOutput(final_path, true, out);
  if (finished != OUTPUT_DONE) {
    Summary(run, {"ERROR: could not write file ", final_path, ": ", OutputFaultText(finished, final_path, errno)});
    *status = SOLVER_IOS_ERROR;
  }
}
