// Record tools of the frontal solver: restraint codes, scratch transfers and
// message lines.
#include <cstring>
#include <vector>

#include "frontal.h"

// Takes each decimal place off the code at most twice, so digits are 0, 1 or 2. With ndof 3, code
// 120 gives 1, 2, 0 and leaves 0, while 300 gives 2, 2, 2 and leaves 78. A non-zero remainder thus
// tells the caller that the code held a larger digit or too many places. The code is changed in
// place, so pass a copy if it is needed later.
void dcode(int ndof, int *digits, int *code) {
  int place = 1;
  for (int d = 1; d < ndof; ++d) place *= 10;
  for (int d = 0; d < ndof; ++d) {
    digits[d] = 0;
    if (*code >= place) {
      digits[d] = 1;
      *code -= place;
      if (*code >= place) {
        digits[d] = 2;
        *code -= place;
      }
    }
    place /= 10;
  }
}

void dcoden(int *digits, int *code) { dcode(6, digits, code); }

void frontal_free(solver_run *run, std::initializer_list<solver_out> values) {
  // A channel number of 0 counts as not set and sends the line to the summary.
  chan_write_free(run, run->frontal.nout ? run->frontal.nout : SOLVER_SUMMARY, values);
}

void frontal_line(solver_run *run, const std::string &text) {
  chan_write_line(run, run->frontal.nfmt ? run->frontal.nfmt : SOLVER_SUMMARY, text);
}

void frontal_block(solver_run *run, const std::string &text, int code, bool with_code) {
  frontal_free(run, {});
  if (with_code)
    frontal_free(run, {text, code});
  else
    frontal_free(run, {text});
  frontal_free(run, {});
}

void frontal_open_failure(solver_run *run, int code, bool constraint_files) {
  frontal_free(run, {});
  frontal_free(run, {constraint_files ? "ERROR while attempting to open a file"
                                      : "ERROR WHILE ATTEMPTING TO OPEN A FILE"});
  frontal_free(run, {constraint_files ? "file # " : "FILE # ", code});
  frontal_free(run, {});
}

namespace {

// The open code of a scratch file, as the solve reports it when the open
// fails; 0 for a channel that is not one of its files.
int OpenCode(int channel) {
  switch (channel) {
    case CH_STIFFNESS: return 811;
    case CH_LOAD: return 812;
    case CH_MPC1: return 815;
    case CH_MPC2: return 816;
    case CH_MPC3: return 817;
    case CH_MPC4: return 818;
    case CH_PREFRONT: return 819;
    case CH_EQUATIONS: return 820;
    case CH_PARTITIONS: return 821;
    case CH_RESULTS: return 822;
    default: return 0;
  }
}

// Common path of the single-record transfers. True means the whole transfer succeeded; a failure
// is written out only if none was recorded before in transfer_failed, which keeps one fault from
// filling the summary with lines.
bool Transfer(solver_run *run, int channel, long long record, void *data, long long bytes, bool write) {
  FrontalState &fs = run->frontal;
  // A channel equal to fail_channel fails here without its file being touched; 0 means no such
  // channel.
  int rc = fs.fail_channel != 0 && fs.fail_channel == channel
               ? 1
               : (write ? chan_write_direct(run, channel, record, data, bytes)
                        : chan_read_direct(run, channel, record, data, bytes));
  if (rc == 0) return true;
  // A file kept back while its records fitted in memory fails to open only
  // now: report it as the open it is, with its own code.
  const int open_code = OpenCode(channel);
  if (!fs.transfer_failed && open_code && chan_direct_open_failed(run, channel)) {
    // Codes 815 to 818 are the four constraint files, which have their own wording of the message.
    frontal_open_failure(run, open_code, open_code >= 815 && open_code <= 818);
    fs.transfer_failed = open_code;
    return false;
  }
  if (!fs.transfer_failed)
    frontal_free(run, {write ? "ERROR WRITING SCRATCH FILE CHANNEL" : "ERROR READING SCRATCH FILE CHANNEL",
                       channel, "RECORD", static_cast<long>(record)});
  fs.transfer_failed = 1;
  return false;
}

}  // namespace

// Shares transfer_failed with the transfers, so a bad record after a failed transfer adds no
// second message. The status is returned for the caller to pass on.
int frontal_bad_record(solver_run *run, const char *where, long long record) {
  FrontalState &fs = run->frontal;
  if (!fs.transfer_failed) frontal_free(run, {"SCRATCH RECORD INCONSISTENT IN ", where, " RECORD", static_cast<long>(record)});
  fs.transfer_failed = 1;
  return FRONTAL_TRANSFER;
}

// On failure the rows before the returned one are complete in the table, and that row holds the
// values read up to the fault. Rows count from 1, which leaves 0 free to mean success.
int frontal_read_constraints(solver_run *run, SolverArray<double> &table, SolverArray<double> &line, int nmpc,
                             int lrow) {
  // Rewinding makes the call repeatable: each one starts at the first row.
  chan_rewind(run, CH_CONSTRAINTS);
  for (int m = 1; m <= nmpc; ++m) {
    solver_free_read rd{};
    if (chan_free_begin(run, CH_CONSTRAINTS, &rd)) return m;
    for (int v = 1; v <= lrow; ++v) {
      if (chan_free_next(&rd, solver_item(&line(v)))) return m;
      table(m, v) = line(v);
    }
  }
  return 0;
}

bool wrda(solver_run *run, int channel, long long record, const int *a, int n) {
  // The cast only fits the shared data pointer of Transfer; with write set the buffer goes to the
  // write call. Lengths are in bytes, 4 for an int.
  return Transfer(run, channel, record, const_cast<int *>(a), 4LL * n, true);
}

bool lsda(solver_run *run, int channel, long long record, int *a, int n) {
  return Transfer(run, channel, record, a, 4LL * n, false);
}

bool xlsda(solver_run *run, int channel, long long record, double *a, int n) {
  return Transfer(run, channel, record, a, 8LL * n, false);
}

// Note the order of the arguments: the record comes before the channel, the reverse of wrda.
bool writefd(solver_run *run, long long record, int channel, const double *a, int n) {
  return Transfer(run, channel, record, const_cast<double *>(a), 8LL * n, true);
}

// Tries the blocks as one transfer and falls back to single ones, so a false return means that one
// block failed on its own and the later ones were not tried. A count of 0 does nothing and returns
// true.
bool blkio(solver_run *run, int mode, int channel, long long first, int count, double *a) {
  FrontalState &fs = run->frontal;
  const int blokl = FRONTAL_BLOCK;
  // All blocks in one transfer; after a failure the blocks go one by one,
  // which finds and reports the record that fails.
  if (count > 1 && fs.fail_channel != channel &&
      (mode == 2 ? chan_write_direct_records(run, channel, first, count, a, 8LL * blokl)
                 : chan_read_direct_records(run, channel, first, count, a, 8LL * blokl)) == 0) {
    // The byte totals grow on successful writes to these two files, not on reads: three blocks add
    // 3 * 4096 = 12288.
    if (mode == 2 && channel == CH_EQUATIONS) fs.bytes_file10 += 8LL * blokl * count;
    if (mode == 2 && channel == CH_PARTITIONS) fs.bytes_file11 += 8LL * blokl * count;
    return true;
  }
  for (int r = 0; r < count; ++r) {
    // Block r starts 512 reals after the one before, so block 2 begins at a[1024]; the product is
    // formed in long long to hold large offsets.
    if (!Transfer(run, channel, first + r, a + static_cast<long long>(r) * blokl, 8LL * blokl, mode == 2))
      return false;
    // Counted block by block here, so the blocks written before a failure stay in the total.
    if (mode == 2 && channel == CH_EQUATIONS) fs.bytes_file10 += 8LL * blokl;
    if (mode == 2 && channel == CH_PARTITIONS) fs.bytes_file11 += 8LL * blokl;
  }
  return true;
}
