#ifndef QEN_SOLVER_CAUSE_H
#define QEN_SOLVER_CAUSE_H
// What a failed solve tells the console: the solver's own account from its
// summary file and what the user changes for the causes one can mend.

#include <string>

struct Model;

// The words after "the solver returned status N": the summary's account
// (the summary is the input with "sum" for its last three characters) and
// what to change: a binder that does not cover the part, a read-only output
// of an earlier run. Empty when the summary gives no cause. Where the part
// and the binder are given, a binder that does not cover the part says
// where the nodes the summary lists stand over the binder in top view.
std::string SolverStatusCause(int status, const std::string &input_path, const std::string &output_path,
                              const Model *part = nullptr, const Model *binder = nullptr);

#endif
