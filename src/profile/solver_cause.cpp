// The cause of a failed solve, from the solver's summary file.
#include "solver_cause.h"

#include <cstdio>

#include "binder_cover.h"
#include "console_text.h"
#include "profile_quill.h"
#include "solver_summary.h"

namespace {

// A binder that does not cover the part as the solve lays it on the
// binder: where the nodes the summary lists stand over the binder's mesh,
// where the run has both meshes.
std::string BinderCover(int status, const std::string &summary, const Model *part, const Model *binder) {
  const NodesOverBinder w = WhereNodesStand(part, binder, SolverSummaryNumbers(summary));
  char text[400];
  if (w.outside > 0) {
    std::snprintf(text, sizeof text,
                  "%d of the %d nodes listed stand%s over no binder, up to %g beyond its edge in top view: the "
                  "solve needs a binder under the whole part, and under it as it unfolds; use a binder under the whole "
                  "part that reaches beyond it on every side",
                  w.outside, w.found, w.outside == 1 ? "s" : "", HintUp(w.beyond));
    return text;
  }
  if (w.found > 0) {
    std::snprintf(text, sizeof text, "the %d node%s listed stand%s over the binder, the nearest %g inside its edge in top view",
                  w.found, w.found == 1 ? "" : "s", w.found == 1 ? "s" : "", HintDown(w.nearest));
    const char *them = w.found == 1 ? "it" : "them";
    // Status 19: the blank as the solve unfolds it falls off the binder.
    // 191 and 511: the part in top view, which stands over the binder, was
    // found over none of its elements: no binder's reach mends that.
    if (status == 19)
      return std::string(text) + ", but the solve needs a binder under the part as it unfolds it onto the binder, and "
             "that carries " + them + " beyond its edge; use a binder that reaches further beyond " + them;
    return std::string(text) + ", yet the solve's test found " + them +
           " over no element of its mesh; a binder that reaches further does not change that";
  }
  if (status == 19)
    return "the binder does not cover the part as the solve unfolds it onto the binder; use a binder that reaches "
           "further beyond the part on every side";
  return "the binder does not cover the part; use a binder that reaches beyond the part on every side";
}

// What the user changes for a status, when the run's input can mend it.
std::string WhatToChange(int status, const std::string &summary, const std::string &output_path, const Model *part,
                         const Model *binder) {
  switch (status) {
    case 19:
    case 191:
    case 511:
      return BinderCover(status, summary, part, binder);
    case 2713:
      return ConsoleText(output_path) + ", left by an earlier run, is read-only; remove it or make it writable";
    default:
      return std::string();
  }
}

}  // namespace

std::string SolverStatusCause(int status, const std::string &input_path, const std::string &output_path,
                              const Model *part, const Model *binder) {
  const std::string summary = input_path.size() >= 3 ? input_path.substr(0, input_path.size() - 3) + "sum" : "";
  const std::string cause = summary.empty() ? std::string() : SolverSummaryCause(summary);
  if (cause.empty()) return std::string();
  const std::string change = WhatToChange(status, summary, output_path, part, binder);
  // The summary's own words, cut already, keep their length.
  return " (" + ConsoleText(summary) + ": " + ConsoleText(cause, cause.size()) + ")" +
         (change.empty() ? "" : ": " + change);
}
