// The outline of a user-defined blank: blocks XXX to XXXII of the input.
#include "solver_ops.h"

namespace {

// Header type 10 marks a line whose points form the outline. The value 100 is the status of every
// failure here and also the code handed to solver_create.
enum { kOutlineLine = 10, kUdbFailure = 100 };

void NotEnoughPoints(solver_run *run, int *status) {
  chan_write_free(run, SOLVER_SUMMARY, {"ERROR: Not enough points defining user blank"});
  chan_write_free(run, SOLVER_SUMMARY, {"   Review UDB line definition in the B.C. dialog"});
  chan_write_free(run, SOLVER_SUMMARY, {"   or uncheck UDB analysis button(will be ignored)"});
  *status = kUdbFailure;
}

void MemoryFailure(solver_run *run, int *status) {
  chan_write_free(run, SOLVER_SUMMARY, {"ERROR: Memory Allocation Failure in read UDB"});
  *status = kUdbFailure;
}

// Reads past one record and drops its text. Nothing is returned, so callers look for a read error
// in file_io_numbers.ios.
void Record(solver_run *run, int mode) {
  char line[SOLVER_RECORD + 1];
  rdline(run, run->input_channel, run->message_channel, mode, line, 1);
}

// Fills the line table from the headers; false when a header cannot be
// read or names a line outside the table.
bool ReadHeaders(solver_run *run, int count, int *outline_points) {
  solver_user_defined_blank &u = run->user_defined_blank;
  *outline_points = 0;
  for (int r = 1; r <= count; ++r) {
    int line = 0, points = 0, a = 0, b = 0, type = 0;
    if (chan_read_free(run, run->input_channel, {&line, &points, &a, &b, &type})) return false;
    // Columns are addressed by line number, not by header order, so a number outside 1 to count
    // would write outside the table.
    if (line < 1 || line > count || points < 0) return false;
    u.boundary_line_table(1, line) = line;
    u.boundary_line_table(2, line) = points;
    u.boundary_line_table(5, line) = type;
    if (type != kOutlineLine) continue;
    // Subtracting first keeps the sum from overflowing. The cap of 2^28 points also holds the 2 x
    // total entries of udb_boundary to 2^29, which fits an int.
    if (points > (1 << 28) - *outline_points) return false;
    *outline_points += points;
  }
  return true;
}

// Reads the point records of every line; keeps the outline points that
// are not automatic. False when a point record cannot be read.
bool ReadPoints(solver_run *run, int count) {
  solver_user_defined_blank &u = run->user_defined_blank;
  int kept = 0;
  for (int r = 1; r <= count; ++r) {
    const int points = u.boundary_line_table(2, r);
    if (u.boundary_line_table(5, r) != kOutlineLine) {
      // Points of other lines are still read, one record each, so that the next line starts at its
      // own first point.
      for (int k = 1; k <= points && run->file_io_numbers.ios == 0; ++k) Record(run, 0);
      if (run->file_io_numbers.ios) return false;
      continue;
    }
    for (int k = 1; k <= points; ++k) {
      int line = 0, index = 0;
      double x = 0, y = 0, z = 0;
      if (chan_read_free(run, run->input_channel, {&line, &index, &x, &y, &z})) return false;
      // Kept points close up: six records with two negative indices fill columns 1 to 4 of an
      // array sized for six.
      if (index < 0) continue;
      ++kept;
      u.udb_boundary(1, kept) = x;
      u.udb_boundary(2, kept) = y;
    }
  }
  u.number_of_udb_boundary_points = kept;
  return true;
}

}  // namespace

void read_udb_boundary(solver_run *run, int *status) {
  solver_user_defined_blank &u = run->user_defined_blank;
  for (int block = 0; block < 2; ++block) {
    Record(run, 0);
    Record(run, 1);
  }
  Record(run, 0);
  // Cleared before the first exit and set again only when ReadPoints succeeds, so a failed read
  // leaves a count of zero.
  u.number_of_udb_boundary_points = 0;
  int count = 0, a = 0, b = 0;
  if (run->file_io_numbers.ios || chan_read_free(run, run->input_channel, {&count, &a, &b}) || count < 1) {
    NotEnoughPoints(run, status);
    return;
  }
  if (solver_create(run, kUdbFailure, u.boundary_line_table, {5, count})) {
    MemoryFailure(run, status);
    return;
  }
  int total = 0;
  // The headers come first because their total sizes the point array. Automatic points count
  // towards the four, as only ReadPoints can tell them apart.
  if (!ReadHeaders(run, count, &total) || total < 4) {
    NotEnoughPoints(run, status);
    return;
  }
  if (solver_create(run, kUdbFailure, u.udb_boundary, {2, total})) {
    MemoryFailure(run, status);
    return;
  }
  if (!ReadPoints(run, count)) {
    NotEnoughPoints(run, status);
    return;
  }
  *status = 0;
}
