#ifndef QEN_SOLVER_CHANNEL_H
#define QEN_SOLVER_CHANNEL_H
// Numbered channels of a solver run: sequential text files of 80-column
// records, read in free format or record by record and written as records or
// free-format lines. The table lives in the run record (file_io_numbers).

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct solver_run;

enum {
  SOLVER_CHANNELS = 100,  // channel numbers 0..99
  SOLVER_RECORD = 80,     // columns of a record
  SOLVER_SUMMARY = 9,     // summary file
  SOLVER_MESSAGES = 12    // never opened: its lines go to the summary file
};

// Open: a file that must exist / existing or new / a scratch file without a
// name.
enum { CHAN_OLD = 0, CHAN_UNKNOWN = 1, CHAN_SCRATCH = 2 };
enum { CHAN_KEEP = 0, CHAN_DELETE = 1 };  // close disposition

// Read status (ios): 0 read, SOLVER_IOS_EOF at the end of the file,
// SOLVER_IOS_ERROR for a value that is not of the asked kind or a channel
// that is not open.
enum { SOLVER_IOS_EOF = -1, SOLVER_IOS_ERROR = 5010 };

// A block of memory records, freed with it.
// Chunks are mapped directly, not taken from malloc: freed 2 MB blocks of
// the heap raise its mapping threshold, and the heap of a later solve then
// keeps what this one gave back.
struct solver_chunk_free {
  std::size_t size = 0;
  void operator()(char *p) const;
};
typedef std::unique_ptr<char, solver_chunk_free> solver_chunk;

struct solver_channel {
  std::FILE *fp;
  int read_only;     // opened without write access
  int writing;       // last operation was a write (no tail cut needed)
  std::string path;
  long long record_bytes;  // direct access: bytes per record (0: sequential)
  int unnamed;       // its file has no name: nothing of it outlives the channel
  int written;       // a write reached the channel since it was opened
  int write_failed;  // a write, flush or close did not go through
  // Direct access: the first records stay in memory while the run's scratch
  // budget lasts, in chunks of whole records; later ones go to the file,
  // which is created when the first of them is written.
  int direct;               // open for direct access (fp may still be null)
  int memory_full;          // a record did not fit: the memory part is final
  int open_failed;          // the file a record needed could not be created
  int refuse_file;          // test seam: the file cannot be created
  long long memory_bytes;   // records 1 .. memory_bytes / record_bytes are in memory
  long long slot_bytes;     // memory kept per record: its first bytes, the rest zeros
  std::vector<solver_chunk> memory;
};

// Bytes of direct-access records a run keeps in memory by default: enough
// for every record of a part solve of 1.6e4 quadrilaterals (9 MB of element
// records in their slots, 83 MB of equation stream; the run peaks at 179 MB
// and writes no scratch file). Beyond that, memory bought no CPU in paired
// runs: a budget of 256 MB took 1.05 and 1.08 times the CPU of the streams
// on file at 6.4e4 and 1.0e5 quadrilaterals, with 146 and 89 MB more peak,
// and 1 GB moved the cost from filling the file's pages to clearing fresh
// memory (kernel 25 % of a 6.4e4 profile against 26 % with no budget).
constexpr long long SOLVER_SCRATCH_BUDGET = 128LL << 20;

// Opens the channel on path (an open channel is closed first). CHAN_OLD
// opens a regular file that exists, and refuses a FIFO or device without
// waiting on it (ENXIO). CHAN_UNKNOWN keeps the regular file that stands
// under the name with no other link, not truncated, so that a run can read
// its earlier result before writing; anything else there (a link, FIFO,
// device or a file with other links) is removed and a new file made. A file
// without write permission is opened read-only. CHAN_SCRATCH makes a new
// file without a name in path's folder; path names it in messages only, and
// no close removes a file by that name. Returns 0 or the system's error code
// (never 0 on failure).
int chan_open(solver_run *run, int unit, const std::string &path, int mode);
// Opens the channel on a descriptor open for reading and writing, which the
// channel then owns (a failed open closes it): a file made by the caller,
// such as an output without a name yet. path names it in messages only;
// no close removes a file by that name. 0 or the system's error code.
int chan_open_descriptor(solver_run *run, int unit, int fd, const std::string &path);
// Closes with keep or delete; nothing happens when the channel is closed.
// Returns 0, or SOLVER_IOS_ERROR when the channel was written and a write,
// the flush or the close failed (the file is then not whole).
int chan_close(solver_run *run, int unit, int disposition);
// The memory records of a direct-access channel given back to the run's
// budget, written to the file first when it is kept; false when that write
// failed.
bool chan_direct_release(solver_run *run, solver_channel *ch, int disposition);
// Back to the start; the next write cuts the old tail off.
void chan_rewind(solver_run *run, int unit);
bool chan_is_open(const solver_run *run, int unit);
// The file descriptor of an open sequential channel, -1 when it has none.
int chan_descriptor(const solver_run *run, int unit);
// The read-and-write query: open and writable.
bool chan_is_read_write(const solver_run *run, int unit);
// Closes every open channel, keeping the files.
void chan_close_all(solver_run *run);

// One whole line of any length, without its CR/LF. Returns the ios.
int chan_read_line(solver_run *run, int unit, std::string *line);
// One record: the line cut or blank-padded to 80 columns, terminated
// (rec holds SOLVER_RECORD + 1 chars). Returns the ios.
int chan_read_record(solver_run *run, int unit, char *rec);

// The next character of the channel without reading it (the one-character
// look-ahead); returns the ios.
int chan_peek_char(solver_run *run, int unit, int *c);

// One target of a free-format read.
struct solver_item {
  enum Kind { INT, REAL, TEXT } kind;
  int *i;
  double *r;
  char *t;   // blank-padded field of cap characters, terminated at cap
  int cap;
  solver_item(int *p) : kind(INT), i(p), r(nullptr), t(nullptr), cap(0) {}
  solver_item(double *p) : kind(REAL), i(nullptr), r(p), t(nullptr), cap(0) {}
  solver_item(char *p, int n) : kind(TEXT), i(nullptr), r(nullptr), t(p), cap(n) {}
};

// One free-format read statement: starts on a new line, takes blank- or
// comma-separated values across as many lines as it needs and ignores the
// rest of its last line. Numbers must be whole tokens (reals take E or D
// exponents); texts are quoted ('...' or "...") or bare up to a blank or
// comma. Returns the ios; on an error the items already read keep their values.
int chan_read_free(solver_run *run, int unit, std::initializer_list<solver_item> items);

// The same statement taken item by item, for lists whose length depends on a
// value read earlier in the statement.
struct solver_free_read {
  solver_run *run;
  int unit;
  std::string line;
  std::size_t pos;
};
int chan_free_begin(solver_run *run, int unit, solver_free_read *rd);
int chan_free_next(solver_free_read *rd, const solver_item &item);
int chan_read_free_ints(solver_run *run, int unit, int *values, int count);

// One value of a free-format write.
struct solver_out {
  enum Kind { INT, REAL, TEXT } kind;
  long i;
  double r;
  std::string t;
  solver_out(int v) : kind(INT), i(v), r(0), t() {}
  solver_out(long v) : kind(INT), i(v), r(0), t() {}
  solver_out(double v) : kind(REAL), i(0), r(v), t() {}
  solver_out(const char *v) : kind(TEXT), i(0), r(0), t(v ? v : "") {}
  solver_out(const std::string &v) : kind(TEXT), i(0), r(0), t(v) {}
};

// Writes one line as given (a formatted record: build it with FortI, FortF,
// FortD of fortfmt.h). Channel 12 writes to the summary file.
void chan_write_line(solver_run *run, int unit, const std::string &text);
// Writes the text cut or blank-padded to 80 columns.
void chan_write_record(solver_run *run, int unit, const std::string &text);
// A free-format line: one leading blank, numbers separated by a blank from
// what precedes them, texts as given.
void chan_write_free(solver_run *run, int unit, std::initializer_list<solver_out> values);
// The text of such a line (without line end), for tests and callers that
// build a line in parts.
std::string free_format_line(std::initializer_list<solver_out> values);

// Direct-access binary files of fixed-length records, numbered from 1. The
// record length is in bytes, or with words = 1 in 4-byte words. Opening
// takes the file as CHAN_UNKNOWN does (with a memory budget, when the first
// record goes there). Transfers return 0, or
// non-zero when the channel is not a direct one, the data exceed the record
// (a shorter record is written padded with zeros)
// or the system transfers less than asked (a short read past the end too).
int chan_open_direct(solver_run *run, int unit, const std::string &path, long long length, int words);
// The same keeping only the first slot_bytes of each record in memory, for
// records whose tail is zeros (element records sized for the largest element
// type); the file, when records reach it, has whole records. A record with
// other bytes past the slot fails (EINVAL) where it would go to memory.
int chan_open_direct_slots(solver_run *run, int unit, const std::string &path, long long length, int words,
                           long long slot_bytes);
// The same with every record in the file whatever the budget: for streams
// moved in long runs of records, which memory does not make faster.
int chan_open_direct_file(solver_run *run, int unit, const std::string &path, long long length, int words);
// Either of the two as scratch: the file, when one is needed, is made
// without a name in path's folder (as CHAN_SCRATCH), so that nothing of it
// outlives the run even when the run is killed, and no close removes a file
// by that name.
int chan_open_scratch_slots(solver_run *run, int unit, const std::string &path, long long length, int words,
                            long long slot_bytes);
int chan_open_scratch_file(solver_run *run, int unit, const std::string &path, long long length, int words);
// True when the channel's last transfer failed because its file, deferred
// while the records fitted in memory, could not be created.
bool chan_direct_open_failed(const solver_run *run, int unit);
int chan_write_direct(solver_run *run, int unit, long long record, const void *data, long long bytes);
int chan_read_direct(solver_run *run, int unit, long long record, void *data, long long bytes);
// count whole records from `first`, one after the other in data, in one
// transfer where they reach the file; EINVAL when a record is not `bytes` long.
int chan_write_direct_records(solver_run *run, int unit, long long first, long long count, const void *data,
                              long long bytes);
int chan_read_direct_records(solver_run *run, int unit, long long first, long long count, void *data,
                             long long bytes);

#endif
