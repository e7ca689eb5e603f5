// The bridge: callers' strings into fixed fields, one fresh run record per call.
#include <cstring>
#include <new>

#include "solver_ops.h"
#include "vell.h"

// Turns one caller's request into one solver run and returns the run's status, 0 for success. Both
// mainForVell3d forms pack their arguments into a vell_call for vell3d_bridge. The bridge checks
// and blank-pads the texts, creates a run record, sets its channels, calls vell3d and destroys the
// record. Texts are checked before the record exists, so a name that does not fit costs no run and
// returns 1.
int ConvertStringToArray(const char *text, char *buffer, int capacity) {
  std::size_t len = text ? std::strlen(text) : 0;
  // One place is kept for the terminator: capacity 8 takes at most 7 characters. A longer text is
  // refused, not cut, and the buffer stays untouched; null counts as empty text.
  if (capacity < 1 || len >= static_cast<std::size_t>(capacity)) return 1;
  if (len) std::memcpy(buffer, text, len);
  buffer[len] = '\0';
  return 0;
}

char *PadFieldString(char *buffer, int capacity) {
  if (!buffer || capacity < 2) return buffer;
  std::size_t len = std::strlen(buffer);
  // Blanks overwrite the terminator too: "abc" with capacity 8 gets blanks at 3 to 7 and no end
  // mark, so the caller must add one.
  for (std::size_t k = len; k < static_cast<std::size_t>(capacity); ++k) buffer[k] = ' ';
  return buffer;
}

namespace {

enum { HHMMSS = 6 };

std::size_t TrimmedLength(const char *text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

struct Fields {
  char input[SOLVER_TEXT + 1];
  char job[SOLVER_TEXT + 1];
  char output[SOLVER_TEXT + 1];
  char directory[SOLVER_TEXT + 1];
  char version[SOLVER_VERSION_TEXT + 1];
  char outline[SOLVER_TEXT + 1];
};

// Copies and checks every text; 1 when one does not fit.
int FillFields(const vell_call *call, Fields *f) {
  if (!SolverNamesFit(call->input_path, call->output_path, call->directory, call->job_name)) return 1;
  if (ConvertStringToArray(call->input_path, f->input, SOLVER_TEXT) ||
      ConvertStringToArray(call->job_name, f->job, SOLVER_TEXT) ||
      ConvertStringToArray(call->output_path, f->output, SOLVER_TEXT) ||
      ConvertStringToArray(call->directory, f->directory, SOLVER_TEXT) ||
      ConvertStringToArray(call->version, f->version, SOLVER_VERSION_TEXT))
    return 1;
  if (ConvertStringToArray(call->thickmod ? call->outline_path : "", f->outline, SOLVER_TEXT)) return 1;
  char *texts[] = {f->input, f->job, f->output, f->directory, f->outline};
  for (char *t : texts) {
    PadFieldString(t, SOLVER_TEXT);
    // The arrays have one byte beyond the padded width, and the terminator goes there because
    // PadFieldString has just overwritten the old one.
    t[SOLVER_TEXT] = '\0';
  }
  PadFieldString(f->version, SOLVER_VERSION_TEXT);
  f->version[SOLVER_VERSION_TEXT] = '\0';
  return 0;
}

}  // namespace

bool SolverNamesFit(const char *input_path, const char *output_path, const char *directory, const char *job_name) {
  const char *texts[] = {input_path, output_path, directory, job_name};
  for (const char *t : texts)
    if (t && std::strlen(t) >= static_cast<std::size_t>(SOLVER_TEXT)) return false;
  // The scratch files of the frontal solver are named directory + "zz_" +
  // job + "_" + hhmmss + a number; that base must fit its field.
  const std::size_t dir = directory ? TrimmedLength(directory) : 0, job = job_name ? TrimmedLength(job_name) : 0;
  // Trailing blanks are not counted. A directory of 20 characters and a job of 8 need 20 + 3 + 8 +
  // 1 + 6 = 38.
  return dir + 3 + job + 1 + HHMMSS <= kSolverScratchNameLimit;
}

int vell3d_bridge(const vell_call *call, const solver_hooks *hooks, int *out_of_memory) {
  int ignored = 0;
  if (!out_of_memory) out_of_memory = &ignored;
  *out_of_memory = 0;
  if (!call) return 1;
  Fields f;
  if (FillFields(call, &f)) return 1;
  solver_run *run = create_solver_run();
  if (!run) {
    *out_of_memory = 1;
    return 1;
  }
  if (hooks) run->hooks = *hooks;
  // The driver reads this flag throughout the run, so it and the two channels must be set before
  // vell3d starts.
  run->thickmod_build = call->thickmod ? 1 : 0;
  run->input_channel = call->thickmod ? 30 : 10;
  run->message_channel = call->thickmod ? 32 : SOLVER_MESSAGES;
  int status = call->thickmod ? 0 : 1;
  // The driver ends a run whose memory ran out itself; this is for its last
  // lines, which may find no memory either.
  try {
    vell3d(run, &status, call->memory_size, f.input, f.job, f.output, f.directory, f.version, f.outline, 0,
           call);
  } catch (const std::bad_alloc &) {
    run->out_of_memory = 1;
    // An error code already in status is kept; only an apparent success is turned into the memory
    // error.
    if (status == 0) status = SOLVER_NO_MEMORY;
  }
  *out_of_memory = status != 0 && run->out_of_memory ? 1 : 0;
  // The memory flag had to be taken from the record before this call; status is a local and
  // outlives it.
  destroy_solver_run(run);
  return status;
}

int mainForVell3d(const char *input_path, const char *output_path, const char *directory, int memory_size,
                  const char *version, const char *job_name) {
  vell_call call = {input_path, output_path, directory, memory_size, version, job_name,
                    0,          nullptr,     nullptr,   nullptr,     nullptr, 0};
  return vell3d_bridge(&call, nullptr);
}

int mainForVell3d(const char *input_path, const char *output_path, const char *directory, int memory_size,
                  const char *version, const char *job_name, const char *outline_path, int *node_labels,
                  double *node_thicknesses, int *unit_box, double *, double *) {
  // unit_box carries two things: element 0 is the unit code used at the end of the run, element 1
  // the node count. Without it the count is 0.
  vell_call call = {input_path, output_path,  directory,   memory_size,      version,  job_name,
                    1,          outline_path, node_labels, node_thicknesses, unit_box, unit_box ? unit_box[1] : 0};
  return vell3d_bridge(&call, nullptr);
}
