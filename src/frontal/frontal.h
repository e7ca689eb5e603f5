#ifndef QEN_FRONTAL_H
#define QEN_FRONTAL_H
// Operations of the frontal equation solver. Every operation takes the run
// (its groups and its FrontalState) and returns 0 or a status code, having
// written its messages to the summary file.

#include <string>
#include <vector>

#include "solver_run.h"

enum {
  FRONTAL_NRHS = 1,
  FRONTAL_NMASTER = 1,
  FRONTAL_BLOCK = 512,
  FRONTAL_PACKED = 171,  // values of a packed element stiffness record (18 variables)
  FRONTAL_PRESCRIBED = 10000,
  // codes the element pass and the solver passes give
  FRONTAL_LIST_FULL = 831,
  FRONTAL_PREFRONT_WIDTH = 832,
  FRONTAL_BUFFER = 833,
  FRONTAL_PARTITIONS_EXCEEDED = 834,
  FRONTAL_WIDTH = 835,
  FRONTAL_OPTBUF = 836,
  FRONTAL_PRESCRIBED_MISSING = 837,
  FRONTAL_TRANSFER = 839,
  FRONTAL_BAD_TYPE = 916
};

// Channels of the scratch files by file number.
enum {
  CH_STIFFNESS = 93, CH_LOAD = 96, CH_CONSTRAINTS = 51, CH_MPC1 = 81, CH_MPC2 = 82,
  CH_MPC3 = 83, CH_MPC4 = 84, CH_PREFRONT = 92, CH_EQUATIONS = 94, CH_PARTITIONS = 95,
  CH_RESULTS = 86
};

// Per-call work arrays of one frontal solve.
struct FrontalWork {
  SolverArray<int> ncode;     // (nelem, nnode)
  SolverArray<int> fixflag;   // (nelem), by order position after the pass
  SolverArray<int> loadflag;  // (nelem)
  SolverArray<int> mpcflag;   // (nelem)
  int nmpc;
};

// One solve; lbuf > 0 replaces the work-buffer length of the memory size.
int frontal_solve(solver_run *run, int istep, const std::string &scratch_base, int memory_size,
                  int record_length_flag, int lbuf);
// The state fields every solve sets before its passes (channels, record
// lengths, the caller's node count).
void frontal_set_state(solver_run *run);
// The work-buffer length for a front of kfron and ne element variables.
int frontal_buffer_length(int kfron, int ne, int memory_size);
// Scratch file name: the base without trailing blanks and the file number.
std::string frontal_file_name(const std::string &base, int file);

int transf(solver_run *run, FrontalWork *w);
// The stiffness of one element as the element pass writes it: stifrm, then
// the variables degree by degree, packed by columns into FRONTAL_PACKED
// values (zeros past the element's own). 0, 916 for a node count other than
// 3, 4, 6 or 9 (stifrm is then not called), or the status of stifrm.
int getelementstiffness(solver_run *run, int element, double *packed);
int prefr(solver_run *run, FrontalWork *w, int kfron, long long list_length);
int sfront(solver_run *run, FrontalWork *w, int kfron, int lbuf);
int resol(solver_run *run, FrontalWork *w, int kfron, int lbuf);
int glores(solver_run *run, FrontalWork *w);
int optbuf(solver_run *run, int nrhs);
// Partition bounds b(0..count) of a front of maxpa columns; 1 on overflow.
int pali(int maxpa, int lrsbuf, int *bounds, int *count);
// Constraint step and flag rewrite of the constraint elements.
void mpc(solver_run *run, FrontalWork *w, int *status);
void rew_flags(solver_run *run, FrontalWork *w, int *status);

// --- record tools ---
inline long long ladst(int i, int j) {
  long long m = i > j ? i : j, k = i > j ? j : i;
  return m * (m - 1) / 2 + k;
}
inline long long laddr(const FrontalState &fs, int j) {
  long long p = fs.partfirst - 1, d = j - p;
  return d * p + d * (d + 1) / 2 + fs.frontbase;
}
// col[r] -= f[0] w[0][r], then f[1] w[1][r], ... for r0 <= r <= r1.
void front_update_rows(double *col, long long r0, long long r1, int n, const double *const *w, const double *f);

// A group of k waiting pivots and the front columns first..last it updates.
// Column first holds rows 1..first at front[1..first], column j + 1 follows
// column j; pivot m's entry in row r is rows[m * ld + r] and its factor of
// column j factors[m * ld + j] (r, j <= last).
struct FrontGroupUpdate {
  double *front;
  int first, last, k;
  const double *rows, *factors;
  long long ld;
};
// Work of front_update_group, kept between calls; flops is the count of the
// last call (two per product with a non-zero factor).
struct FrontUpdateWork {
  std::vector<double> factors;
  std::vector<double *> cols;
  std::vector<int> index;
  double flops = 0.0;
};
// Registers of the group update: chosen by the processor, or forced.
enum { FRONT_PATH_AUTO = 0, FRONT_PATH_NARROW = 1, FRONT_PATH_WIDE = 2 };
// Every column with a non-zero factor takes the pivots 0..k-1 in turn in
// each of its rows 1..j, as front_update_rows would; the other columns stay
// as they are. 0, or 1 when the wide path is asked for and the processor has
// none (nothing is updated).
int front_update_group(const FrontGroupUpdate &u, int path, FrontUpdateWork *work);

// Restraint-code digits, most significant first; the remainder stays in code.
void dcode(int ndof, int *digits, int *code);
void dcoden(int *digits, int *code);

// Direct-access transfers: false (with a summary line, once per solve, and
// transfer_failed set) when the transfer fails or falls short.
bool wrda(solver_run *run, int channel, long long record, const int *a, int n);
bool lsda(solver_run *run, int channel, long long record, int *a, int n);
bool xlsda(solver_run *run, int channel, long long record, double *a, int n);
bool writefd(solver_run *run, long long record, int channel, const double *a, int n);
// The nmpc rows of the constraint list (file 4) into table (nmpc, lrow),
// each read through line (lrow): 0, or the first row that cannot be read.
int frontal_read_constraints(solver_run *run, SolverArray<double> &table, SolverArray<double> &line, int nmpc,
                             int lrow);
// A scratch record whose contents cannot be right: the summary line (once
// per solve) and FRONTAL_TRANSFER.
int frontal_bad_record(solver_run *run, const char *where, long long record);
// Mode 1 reads, mode 2 writes `count` blocks of blokl reals from a (0-based
// pointer to the first real) as records first, first + 1, ...
bool blkio(solver_run *run, int mode, int channel, long long first, int count, double *a);

// Work arrays counted in the solver's live and peak allocation.
template <class T>
int frontal_create(solver_run *run, int code, SolverArray<T> &a, std::initializer_list<int> extents) {
  int rc = solver_create(run, code, a, extents);
  if (rc == 0) {
    FrontalState &fs = run->frontal;
    fs.live_bytes += a.count * static_cast<long long>(sizeof(T));
    if (fs.live_bytes > fs.peak_bytes) fs.peak_bytes = fs.live_bytes;
  }
  return rc;
}
template <class T>
void frontal_release(solver_run *run, SolverArray<T> &a) {
  if (!a.exists()) return;
  run->frontal.live_bytes -= a.count * static_cast<long long>(sizeof(T));
  solver_array_release(a);
}

// Runs a pass's release of its work arrays however the pass ends, an
// exception for memory included.
template <class F>
struct FrontalRelease {
  F release;
  ~FrontalRelease() { release(); }
};
template <class F>
FrontalRelease<F> frontal_on_exit(F release) {
  return {release};
}

// Free-format summary lines of the frontal messages.
void frontal_free(solver_run *run, std::initializer_list<solver_out> values);
void frontal_line(solver_run *run, const std::string &text);
// An empty line, the text, an optional code, an empty line.
void frontal_block(solver_run *run, const std::string &text, int code, bool with_code);
// The lines of a scratch file that could not be opened, with its code.
void frontal_open_failure(solver_run *run, int code, bool constraint_files);

#endif
