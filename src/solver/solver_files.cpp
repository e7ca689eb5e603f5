// The run's files: opening and closing, the record reader and small helpers.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console_text.h"
#include "qclock.h"
#include "solver_ops.h"

#ifndef QEN_SUPPORT_ADDRESS
// A build may define its own text; with this fallback the last message line of rdline ends in the
// plain word.
#define QEN_SUPPORT_ADDRESS "support"
#endif

namespace {

std::string Trimmed(const char *field) { return solver_field_text(field); }

// The path without its last `cut` characters followed by the suffix; a path
// that short leaves the suffix alone.
std::string Compose(const std::string &path, std::size_t cut, const char *suffix) {
  // With cut 3 and suffix "sum", "part.kmi" becomes "part.sum"; with cut 4 and "-binder.kmi" it
  // becomes "part-binder.kmi". The suffix must bring its own dot when the cut removes one.
  std::string stem = path.size() > cut ? path.substr(0, path.size() - cut) : std::string();
  return stem + suffix;
}

// The console line of a run file that could not be opened: its name and the
// system's reason (a folder or a device under the name, say).
void SayNotOpened(const std::string &path, int rc) {
  std::printf(" ERROR: could not open file %s: %s\n", ConsoleText(path).c_str(), std::strerror(rc));
  std::fflush(stdout);
}

// The same in the summary file, after the lines of the channel.
void OpenFailure(solver_run *run, const char *which, const std::string &path, int rc) {
  // The summary channel must already be open here, which is why filop1 reports a failure of the
  // summary itself through SayNotOpened alone.
  SayNotOpened(path, rc);
  chan_write_free(run, SOLVER_SUMMARY, {});
  chan_write_free(run, SOLVER_SUMMARY, {"error while attempting to open a file"});
  chan_write_free(run, SOLVER_SUMMARY, {which});
  chan_write_free(run, SOLVER_SUMMARY, {path + ": " + std::strerror(rc)});
  chan_write_free(run, SOLVER_SUMMARY, {});
}

void BinderOpenFailure(solver_run *run, const char *suffix, const std::string &path) {
  chan_write_free(run, SOLVER_SUMMARY, {std::string("Error: Failed to open ") + suffix + " file"});
  chan_write_free(run, SOLVER_SUMMARY, {"     Make sure the file  ", path, "  exists"});
}

}  // namespace

// Fills a blank-padded field of n characters, so destination needs n + 1 bytes. At most n - 1
// characters of text are taken, and a null pointer, n below 2 or a blank source leaves destination
// as it was. With n = 6, "ab" becomes "ab" and four blanks, with the terminator at index 6.
void copy_string(const char *source, char *destination, int n) {
  if (!source || !destination || n < 2) return;
  int k = 0;
  // k ends one past the last non-blank character, so trailing blanks are dropped while inner ones
  // are kept.
  for (int i = 0; i < n - 1 && source[i]; ++i)
    if (source[i] != ' ') k = i + 1;
  if (k == 0) return;
  std::memcpy(destination, source, static_cast<std::size_t>(k));
  std::memset(destination + k, ' ', static_cast<std::size_t>(n - k));
  destination[n] = '\0';
}

bool solver_is_separator(const char *line) {
  if (!line) return false;
  // A line shorter than ten characters fails at its terminator, so nothing behind it is read.
  for (int i = 0; i < 10; ++i)
    if (line[i] != '*') return false;
  return true;
}

// Mode 1 reads on until a separator line and leaves that separator in line; another mode returns
// after one record. The outcome stays in the run's ios: 0 after a record, nonzero when reading
// failed or ended, so callers that care must look there.
void rdline(solver_run *run, int channel, int message_channel, int mode, char *line, int echo_flag) {
  int &ios = run->file_io_numbers.ios;
  for (;;) {
    ios = chan_read_record(run, channel, line);
    if (ios) break;
    // Comes before the separator test, so records skipped in mode 1 are echoed too.
    if (echo_flag == 1 && run->thickmod_build) chan_write_record(run, message_channel, line);
    if (mode != 1 || solver_is_separator(line)) return;
  }
  // Reached only by the break, when the input ran out or could not be read before the wanted
  // record.
  chan_write_free(run, message_channel, {"The format of this file may not be up to date"});
  chan_write_free(run, message_channel, {"Please load it through the Graphic ", "Interface to update it."});
  chan_write_free(run, message_channel, {"However, if it persists, please send the "});
  chan_write_free(run, message_channel, {"filename.kmi file to ", QEN_SUPPORT_ADDRESS});
}

// Expects abs_partkmi, abs_partkmo and ipost to be set. Each failure puts a nonzero code in status
// and returns at once, leaving the channels opened so far open for destroy_solver_run to close.
void filop1(solver_run *run, int *status) {
  solver_file_io_numbers &io = run->file_io_numbers;
  std::string kmi = Trimmed(io.abs_partkmi);
  solver_set_field(io.abs_partsum, SOLVER_TEXT, Compose(kmi, 3, "sum").c_str());
  solver_set_field(io.abs_partjad, SOLVER_TEXT, Compose(kmi, 3, "jad").c_str());
  const std::string summary = Trimmed(io.abs_partsum);
  // The summary opens first because the failures of all later files are written into it.
  int rc = chan_open(run, SOLVER_SUMMARY, summary, CHAN_UNKNOWN);
  if (rc) {
    SayNotOpened(summary, rc);
    *status = rc;
    return;
  }
  chan_rewind(run, SOLVER_SUMMARY);
  if (run->thickmod_build) {
    rc = chan_open(run, 13, Trimmed(io.abs_partjad), CHAN_UNKNOWN);
    if (rc) {
      OpenFailure(run, "file # 13", Trimmed(io.abs_partjad), rc);
      *status = rc;
      return;
    }
  }
  rc = chan_open(run, run->input_channel, kmi, CHAN_OLD);
  if (rc) {
    OpenFailure(run, "file # 10: input file was not found", kmi, rc);
    *status = rc;
    return;
  }
  rc = chan_open(run, io.ipost, Trimmed(io.abs_partkmo), CHAN_UNKNOWN);
  if (rc) {
    OpenFailure(run, "file # 11", Trimmed(io.abs_partkmo), rc);
    *status = rc;
    return;
  }
  // An open that succeeded does not yet mean that results can be written, so the output channel is
  // also asked whether it allows both directions.
  if (!chan_is_read_write(run, io.ipost)) {
    chan_write_free(run, SOLVER_SUMMARY, {});
    chan_write_free(run, SOLVER_SUMMARY, {"Error: output file already exists as READ-ONLY."});
    chan_write_free(run, SOLVER_SUMMARY, {"Please rename the file or change file properties."});
    chan_write_free(run, SOLVER_SUMMARY, {"RIRUZIDI3V was stopped."});
    chan_write_free(run, SOLVER_SUMMARY, {});
    *status = 2713;
    return;
  }
  if (run->thickmod_build) {
    // The field is reused for the debug file's path, so after this line abs_partsum no longer
    // names the summary; the open summary channel is not affected.
    solver_set_field(io.abs_partsum, SOLVER_TEXT, Compose(kmi, 3, "dbg").c_str());
    rc = chan_open(run, 32, Trimmed(io.abs_partsum), CHAN_UNKNOWN);
    if (rc) {
      OpenFailure(run, "file # 12", Trimmed(io.abs_partsum), rc);
      *status = rc;
      return;
    }
  }
  *status = 0;
}

// Both binder files must exist already. They are named after the input path without its last four
// characters, and status tells which one failed: 30 for the .kmi, 31 for the .kmo, the first then
// staying open.
void filop2(solver_run *run, int *status, const char *input_path) {
  std::string path = Trimmed(input_path);
  std::string kmi = Compose(path, 4, "-binder.kmi");
  if (chan_open(run, 77, kmi, CHAN_OLD)) {
    BinderOpenFailure(run, "-binder.kmi", kmi);
    *status = 30;
    return;
  }
  std::string kmo = Compose(path, 4, "-binder.kmo");
  if (chan_open(run, 78, kmo, CHAN_OLD)) {
    BinderOpenFailure(run, "-binder.kmo", kmo);
    *status = 31;
    return;
  }
  *status = 0;
}

// Closes every listed unit even after a failure, and reports only the first one that failed;
// failed_path may be null. The summary channel is not in the list, so it can still take messages
// afterwards.
int filcls(solver_run *run, std::string *failed_path) {
  std::vector<int> units = {run->input_channel, run->file_io_numbers.ipost};
  if (run->thickmod_build) units.push_back(13);
  if (run->file_io_numbers.kmo_for_each_step == 1) {
    units.push_back(24);
    units.push_back(25);
  }
  int rc = 0;
  for (int unit : units) {
    // Copied before the close, so the reported name does not depend on what the close leaves in
    // the channel entry.
    const std::string path = run->file_io_numbers.channels[unit].path;
    // The close stands left of the && so that it still runs once rc is set.
    if (chan_close(run, unit, CHAN_KEEP) && rc == 0) {
      rc = SOLVER_IOS_ERROR;
      if (failed_path) *failed_path = path;
    }
  }
  return rc;
}

// Channels 34 and 35 hold files that are not kept: closing them deletes them.
void filcl3(solver_run *run) {
  chan_close(run, 34, CHAN_DELETE);
  chan_close(run, 35, CHAN_DELETE);
}

void echo(solver_run *run) {
  if (run->thickmod_build) {
    chan_write_line(run, SOLVER_MESSAGES, "");
    chan_write_line(run, SOLVER_MESSAGES, "");
    chan_write_line(run, SOLVER_MESSAGES, " listing of data cards after the error ");
    chan_write_line(run, SOLVER_MESSAGES, "");
  }
  char line[SOLVER_RECORD + 1];
  // The remaining input is read to its end in every build; only the listing depends on
  // thickmod_build.
  while (chan_read_record(run, run->input_channel, line) == 0)
    if (run->thickmod_build) chan_write_line(run, SOLVER_MESSAGES, std::string(" ") + line);
}

// The calls below walk through the fixed head of the file: mode 1 skips to a separator, mode 0
// takes one record. What follows the separator found by the last call is copied unchanged. The
// target is not rewound, so the copy lands at its current position.
void dumpbc(solver_run *run, int from_channel, int to_channel) {
  char line[SOLVER_RECORD + 1];
  chan_rewind(run, from_channel);
  rdline(run, from_channel, 0, 1, line, 0);
  rdline(run, from_channel, 0, 0, line, 0);
  rdline(run, from_channel, 0, 0, line, 0);
  rdline(run, from_channel, 0, 1, line, 0);
  rdline(run, from_channel, 0, 1, line, 0);
  rdline(run, from_channel, 0, 0, line, 0);
  rdline(run, from_channel, 0, 1, line, 0);
  while (chan_read_record(run, from_channel, line) == 0) chan_write_record(run, to_channel, line);
}

void time_diff(const int *start, int *end, int *seconds) {
  double t0 = start[7] / 1000.0 + 3600.0 * start[4] + 60.0 * start[5] + start[6];
  double t1 = end[7] / 1000.0 + 3600.0 * end[4] + 60.0 * end[5] + end[6];
  // An earlier clock time at the end means that midnight passed: 23:59:50 to 00:00:10 gives 20 s.
  // The date is not looked at, so whole days are lost.
  if (t1 < t0) t1 += 86400.0;
  double d = t1 - t0;
  int hours = static_cast<int>(std::trunc(d / 3600.0));
  double rest = d - 3600.0 * hours;
  int minutes = static_cast<int>(std::trunc(rest / 60.0));
  end[4] = hours;
  end[5] = minutes;
  end[6] = static_cast<int>(std::trunc(rest - 60.0 * minutes));
  *seconds = static_cast<int>(std::trunc(d));
}

void solver_take_time(int *v) {
  QenClockReading r = QenDateAndTime();
  // The order matters: time_diff picks the clock values by index, and v needs room for eight.
  const int values[8] = {r.year, r.month, r.day, r.zone_minutes, r.hour, r.minute, r.second, r.millisecond};
  for (int k = 0; k < 8; ++k) v[k] = values[k];
}

// Progress of the frontal solve, every 200 elements: the time since the run
// began. Its line is written only with status reporting on, which no build
// of the solver has.
void dscrn(solver_run *run, int count) {
  if (count % 200 != 0 || run->file_io_numbers.nokmo >= 1) return;
  // A local copy, since time_diff replaces the clock time in it by the elapsed time; val_time1
  // stays intact for the next call.
  int now[8], seconds = 0;
  solver_take_time(now);
  time_diff(run->file_io_numbers.val_time1, now, &seconds);
  chan_write_free(run, 13, {"elements processed", count, "  seconds", seconds});
}
