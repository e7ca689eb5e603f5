// The cause of a failed solve, from the solver's summary file.
#include "solver_cause.h"

#include "console_text.h"
#include "solver_summary.h"

namespace {

// What the user changes for a status, when the run's input can mend it.
std::string WhatToChange(int status, const std::string &output_path) {
  switch (status) {
    case 19:
    case 191:
    case 511:
      return "the binder does not cover the part; use a binder that reaches beyond the part on every side";
    case 2713:
      return ConsoleText(output_path) + ", left by an earlier run, is read-only; remove it or make it writable";
    default:
      return std::string();
  }
}

}  // namespace

std::string SolverStatusCause(int status, const std::string &input_path, const std::string &output_path) {
  const std::string summary = input_path.size() >= 3 ? input_path.substr(0, input_path.size() - 3) + "sum" : "";
  const std::string cause = summary.empty() ? std::string() : SolverSummaryCause(summary);
  if (cause.empty()) return std::string();
  const std::string change = WhatToChange(status, output_path);
  // The summary's own words, cut already, keep their length.
  return " (" + ConsoleText(summary) + ": " + ConsoleText(cause, cause.size()) + ")" +
         (change.empty() ? "" : ": " + change);
}
