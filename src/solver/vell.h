#ifndef QEN_VELL_H
#define QEN_VELL_H
// Entry of the one-step solver: the bridge from the callers' terminated
// strings and the driver of one run.

#include "solver_run.h"

struct OutputFile;

// pfgen's form. Returns 0, 1 when a text does not fit its field, otherwise
// the run status.
int mainForVell3d(const char *input_path, const char *output_path, const char *directory,
                  int memory_size, const char *version, const char *job_name);

// thickmod's form: also the outline path and the arrays the thickness hooks
// fill (node labels and thicknesses, one per node), the unit box (the unit
// code, then the length of the node arrays and of the element arrays) and
// two arrays the solver does not use.
int mainForVell3d(const char *input_path, const char *output_path, const char *directory,
                  int memory_size, const char *version, const char *job_name,
                  const char *outline_path, int *node_labels, double *node_thicknesses,
                  int *unit_box, double *unused1, double *unused2);

// Everything one bridge call passes on.
struct vell_call {
  const char *input_path;
  const char *output_path;
  const char *directory;
  int memory_size;
  const char *version;
  const char *job_name;
  int thickmod;               // 1: thickmod's form, with the fields below
  const char *outline_path;
  int *node_labels;
  double *node_thicknesses;
  int *unit_box;
  int node_count;             // entries of node_labels and node_thicknesses
  // The outline's output file, which the caller names once the whole run
  // has succeeded; null: the outline is named when written.
  OutputFile *outline_file = nullptr;
};

// The bridge with test seams (null: none): makes a fresh run record, runs
// vell3d on it and frees it. *out_of_memory, when given, is 1 when the run
// failed and memory ran out in it (its status is then the allocation's code
// in the summary file), else 0.
int vell3d_bridge(const vell_call *call, const solver_hooks *hooks, int *out_of_memory = nullptr);

// The driver on fixed-length fields (256, 256, 256, 256, 80, 256 characters,
// blank-padded). Sets *status to 0 or the code that ended the run.
void vell3d(solver_run *run, int *status, int memory_size, const char *input_path,
            const char *job_name, const char *output_path, const char *directory,
            const char *version, const char *outline_path, int record_length_flag,
            const vell_call *call);

// The longest name, in bytes, of a scratch file the solver makes in its
// directory.
const int kSolverScratchNameLimit = 254;

// Whether the names fit the solver's fixed fields, its scratch files' names
// in the directory included; the bridge refuses a call whose names do not.
bool SolverNamesFit(const char *input_path, const char *output_path, const char *directory, const char *job_name);

// Text helpers of the bridge.
int ConvertStringToArray(const char *text, char *buffer, int capacity);
char *PadFieldString(char *buffer, int capacity);

#endif
