#ifndef QEN_SOLVER_RUNS_H
#define QEN_SOLVER_RUNS_H
// The solver runs of a profile run on the input files already written.

#include <cstdio>

struct Model;
struct RunModels;

// Runs the solver on the model's type-1 input file with the solve's
// arguments (output name from the input's, scratch files under `directory`)
// and prints the summary file and the status. Returns the solver's status,
// or -1 when the model has no input file ending in "kmi" (nothing is run).
int RunSolverOnInput(std::FILE *out, Model *model, const char *directory);

// The binder's run (when present), then the part's; the results are printed
// only, the part runs whatever the binder's status.
void RunSolverPasses(std::FILE *out, RunModels *run, const char *directory);

#endif
