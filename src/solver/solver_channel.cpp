// The numbered text channels of a solver run.
#include "solver_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "solver_run.h"
#include "textio.h"
#include "working_files.h"

namespace {

// Null for a missing run or a unit outside 0 to SOLVER_CHANNELS - 1. Callers test for it and
// answer in their own terms: EBADF from an open, 0 from a close, SOLVER_IOS_ERROR from a read.
solver_channel *Channel(solver_run *run, int unit) {
  if (!run || unit < 0 || unit >= SOLVER_CHANNELS) return nullptr;
  return &run->file_io_numbers.channels[unit];
}

const solver_channel *Channel(const solver_run *run, int unit) {
  if (!run || unit < 0 || unit >= SOLVER_CHANNELS) return nullptr;
  return &run->file_io_numbers.channels[unit];
}

// The fallback to EIO keeps a failure from being returned as 0, which callers take for success.
int ErrorCode() { return errno ? errno : EIO; }

// Switches a channel that was written to reading.
void ToReading(solver_channel *ch) {
  if (ch->writing) {
    std::fflush(ch->fp);
    // A stdio update stream needs a flush or a seek between output and input; the zero seek meets
    // that without moving the position.
    std::fseek(ch->fp, 0, SEEK_CUR);
    ch->writing = 0;
  }
}

// A sequential write ends the file: cut the tail behind the position (a
// channel holds a regular file only).
bool ToWriting(solver_run *run, int unit, solver_channel *ch) {
  if (ch->read_only) return false;
  if (!ch->writing) {
    // Flushing first brings the descriptor into step with the stream, which may have read ahead of
    // the caller. The hook forces a failure on one chosen channel and cannot choose unit 0.
    if (std::fflush(ch->fp) != 0 || (unit != 0 && run->hooks.fail_switch_channel == unit)) return false;
    long pos = std::ftell(ch->fp);
    if (pos < 0) return false;
    // After reading the first line of "a\nb\nc\n" the position is 2, so the file is cut to "a\n"
    // and the new text follows it. Later writes skip this block until a read or a rewind clears
    // writing.
    if (ftruncate(fileno(ch->fp), static_cast<off_t>(pos)) != 0) return false;
    if (std::fseek(ch->fp, pos, SEEK_SET) != 0) return false;
    ch->writing = 1;
  }
  return true;
}

// The channel a write goes to; null when it is not open. An open channel
// that cannot take the write (a file that cannot be cut or sought, a
// read-only file) counts the write as failed, so that its close reports it.
solver_channel *WriteChannel(solver_run *run, int unit) {
  // Messages have no stream of their own here: they land in the summary channel, in call order.
  if (unit == SOLVER_MESSAGES) unit = SOLVER_SUMMARY;
  solver_channel *ch = Channel(run, unit);
  if (!ch || !ch->fp) return nullptr;
  if (ToWriting(run, unit, ch)) return ch;
  // chan_close reports a failure only when written is set as well, so both flags are needed
  // although no byte went out.
  ch->written = 1;
  ch->write_failed = 1;
  return nullptr;
}

bool IsSeparatorChar(char c) { return c == ' ' || c == ',' || c == '\t'; }

// Next token of a free-format statement, line after line; quoted tokens lose
// their quotes. Returns the ios.
int NextToken(solver_free_read *rd, std::string *tok, bool *quoted) {
  // Both names are references into the reader, so the refill below replaces the text being scanned
  // and the position outlives the call.
  const std::string &line = rd->line;
  std::size_t &pos = rd->pos;
  for (;;) {
    while (pos < line.size() && IsSeparatorChar(line[pos])) ++pos;
    // Separators run together, so "1,,2" yields 1 and then 2 with no empty item between; blank
    // lines are passed over too.
    if (pos < line.size()) break;
    int ios = chan_read_line(rd->run, rd->unit, &rd->line);
    pos = 0;
    if (ios) return ios;
  }
  char c = line[pos];
  *quoted = (c == '\'' || c == '"');
  if (*quoted) {
    std::size_t end = line.find(c, pos + 1);
    // A quote left open takes the rest of the line, and the next token then comes from a new line.
    if (end == std::string::npos) end = line.size();
    *tok = line.substr(pos + 1, end - pos - 1);
    pos = end < line.size() ? end + 1 : end;
    return 0;
  }
  std::size_t start = pos;
  while (pos < line.size() && !IsSeparatorChar(line[pos])) ++pos;
  *tok = line.substr(start, pos - start);
  return 0;
}

bool WholeInt(const std::string &tok, int *out) {
  // The digits are checked by hand because strtoll would accept "12x" as 12. A lone sign, "3.0"
  // and values outside int are refused as well, with *out left untouched.
  if (tok.empty()) return false;
  std::size_t i = (tok[0] == '+' || tok[0] == '-') ? 1 : 0;
  if (i == tok.size()) return false;
  for (std::size_t k = i; k < tok.size(); ++k)
    if (tok[k] < '0' || tok[k] > '9') return false;
  // strtoll sets errno on overflow but does not clear it on success.
  errno = 0;
  long long v = std::strtoll(tok.c_str(), nullptr, 10);
  if (errno || v > INT_MAX || v < INT_MIN) return false;
  *out = static_cast<int>(v);
  return true;
}

bool WholeReal(const std::string &tok, double *out) {
  std::string num(tok);
  // Fortran double exponents: "1.5D+03" is checked as "1.5e+03".
  for (char &c : num)
    if (c == 'D' || c == 'd') c = 'e';
  // The character set shuts out forms strtod would take, such as "inf", "nan" and hexadecimal.
  if (num.empty() || num.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  char *end = nullptr;
  std::strtod(num.c_str(), &end);
  // strtod serves only as a syntax check: "1e" stops before the "e" and fails. The value itself
  // comes from QenParseReal, which gets the token as it was written.
  if (end != num.c_str() + num.size()) return false;
  return QenParseReal(tok.c_str(), out);
}

int ReadItem(solver_free_read *rd, const solver_item &it) {
  std::string tok;
  bool quoted = false;
  int ios = NextToken(rd, &tok, &quoted);
  if (ios) return ios;
  switch (it.kind) {
    case solver_item::INT:
      // A quoted '5' is no number. The token is already consumed when the conversion fails, so a
      // retry would see the one after it.
      return !quoted && WholeInt(tok, it.i) ? 0 : SOLVER_IOS_ERROR;
    case solver_item::REAL:
      return !quoted && WholeReal(tok, it.r) ? 0 : SOLVER_IOS_ERROR;
    case solver_item::TEXT:
      solver_set_field(it.t, it.cap, tok.c_str());
      return 0;
  }
  return SOLVER_IOS_ERROR;
}

std::string Number(const solver_out &v) {
  char buf[64];
  if (v.kind == solver_out::INT)
    std::snprintf(buf, sizeof buf, "%ld", v.i);
  else
    std::snprintf(buf, sizeof buf, "%.6g", v.r);
  return buf;
}

// The channel on an open descriptor, which it then owns (closed when it
// cannot be a stream). 0 or the system's error code.
int Adopt(solver_channel *ch, int fd, const std::string &path, int read_only, int unnamed) {
  // Neither mode creates or truncates, so existing contents survive until the first write cuts
  // them.
  std::FILE *fp = fdopen(fd, read_only ? "r" : "r+");
  if (!fp) {
    const int rc = ErrorCode();
    close(fd);
    return rc;
  }
  ch->fp = fp;
  ch->unnamed = unnamed;
  ch->read_only = read_only;
  ch->writing = 0;
  ch->path = path;
  ch->record_bytes = 0;
  ch->written = 0;
  ch->write_failed = 0;
  return 0;
}

}  // namespace

int chan_open(solver_run *run, int unit, const std::string &path, int mode) {
  solver_channel *ch = Channel(run, unit);
  if (!ch) return EBADF;
  // The previous occupant goes first, since Adopt overwrites the stream pointer and flags.
  chan_close(run, unit, CHAN_KEEP);
  errno = 0;
  int read_only = 0, fd = -1;
  if (mode == CHAN_SCRATCH) {
    fd = CreateUnnamedFile(path);
  } else if (mode == CHAN_OLD) {
    fd = OpenExistingFile(path, &read_only);
  } else {
    fd = OpenOwnFile(path, &read_only);
  }
  if (fd < 0) return ErrorCode();
  return Adopt(ch, fd, path, read_only, mode == CHAN_SCRATCH ? 1 : 0);
}

int chan_open_descriptor(solver_run *run, int unit, int fd, const std::string &path) {
  solver_channel *ch = Channel(run, unit);
  if (!ch || fd < 0) {
    // The descriptor is taken over even on failure, so the caller must not close it again.
    if (fd >= 0) close(fd);
    return EBADF;
  }
  chan_close(run, unit, CHAN_KEEP);
  errno = 0;
  // Marked unnamed, so closing with CHAN_DELETE leaves the path alone.
  return Adopt(ch, fd, path, 0, 1);
}

int chan_close(solver_run *run, int unit, int disposition) {
  solver_channel *ch = Channel(run, unit);
  // Closing a channel that is not open is harmless, so opens and chan_close_all need not check
  // first.
  if (!ch || (!ch->fp && !ch->direct)) return 0;
  bool failed = ch->write_failed != 0;
  // Memory records go first: a kept channel writes them to its file.
  if (ch->direct && !chan_direct_release(run, ch, disposition)) failed = true;
  // Tested only now because releasing the memory records may just have created the stream.
  if (ch->fp) {
    if (ch->written && (std::fflush(ch->fp) != 0 || std::ferror(ch->fp))) failed = true;
    if (std::fclose(ch->fp) != 0 && ch->written) failed = true;
    if (ch->written && run->hooks.fail_close_channel == unit && unit != 0) failed = true;
    if (disposition == CHAN_DELETE && !ch->unnamed) std::remove(ch->path.c_str());
  }
  // Worked out before the flags are reset; trouble on a channel that was only read is not
  // reported.
  const bool report = failed && ch->written;
  ch->fp = nullptr;
  ch->direct = 0;
  ch->unnamed = 0;
  ch->record_bytes = 0;
  ch->read_only = 0;
  ch->writing = 0;
  ch->written = 0;
  ch->write_failed = 0;
  ch->path.clear();
  return report ? SOLVER_IOS_ERROR : 0;
}

void chan_close_all(solver_run *run) {
  for (int u = 0; u < SOLVER_CHANNELS; ++u) chan_close(run, u, CHAN_KEEP);
}

void chan_rewind(solver_run *run, int unit) {
  solver_channel *ch = Channel(run, unit);
  if (!ch || !ch->fp) return;
  std::fflush(ch->fp);
  std::rewind(ch->fp);
  // With the flag cleared, a write straight after a rewind cuts the file to nothing, while a read
  // starts at the first line.
  ch->writing = 0;
}

bool chan_is_open(const solver_run *run, int unit) {
  const solver_channel *ch = Channel(run, unit);
  // A direct channel may hold its records in memory with no stream yet, and still counts as open;
  // chan_descriptor gives -1 for it.
  return ch && (ch->fp || ch->direct);
}

int chan_descriptor(const solver_run *run, int unit) {
  const solver_channel *ch = Channel(run, unit);
  return ch && ch->fp ? fileno(ch->fp) : -1;
}

bool chan_is_read_write(const solver_run *run, int unit) {
  const solver_channel *ch = Channel(run, unit);
  return ch && (ch->fp || ch->direct) && !ch->read_only;
}

int chan_read_line(solver_run *run, int unit, std::string *line) {
  line->clear();
  solver_channel *ch = Channel(run, unit);
  if (!ch || !ch->fp) return SOLVER_IOS_ERROR;
  ToReading(ch);
  int c;
  bool any = false;
  while ((c = std::getc(ch->fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  // Tells an empty line, which is a success, from the end of the file. A last line without a
  // newline is still delivered, and the next call returns SOLVER_IOS_EOF.
  if (!any) return std::ferror(ch->fp) ? SOLVER_IOS_ERROR : SOLVER_IOS_EOF;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return 0;
}

int chan_peek_char(solver_run *run, int unit, int *c) {
  solver_channel *ch = Channel(run, unit);
  if (!ch || !ch->fp) return SOLVER_IOS_ERROR;
  ToReading(ch);
  int got = std::getc(ch->fp);
  if (got == EOF) return std::ferror(ch->fp) ? SOLVER_IOS_ERROR : SOLVER_IOS_EOF;
  std::ungetc(got, ch->fp);
  *c = got;
  return 0;
}

int chan_read_record(solver_run *run, int unit, char *rec) {
  std::string line;
  int ios = chan_read_line(run, unit, &line);
  solver_set_field(rec, SOLVER_RECORD, ios ? "" : line.c_str());
  return ios;
}

// Each statement starts on a fresh line, and whatever the previous one left unread on its line is
// dropped.
int chan_free_begin(solver_run *run, int unit, solver_free_read *rd) {
  rd->run = run;
  rd->unit = unit;
  rd->pos = 0;
  return chan_read_line(run, unit, &rd->line);
}

int chan_free_next(solver_free_read *rd, const solver_item &item) { return ReadItem(rd, item); }

int chan_read_free(solver_run *run, int unit, std::initializer_list<solver_item> items) {
  solver_free_read rd;
  int ios = chan_free_begin(run, unit, &rd);
  // Stops at the first failure, leaving later items as they were. An empty list still consumes one
  // line.
  for (auto it = items.begin(); ios == 0 && it != items.end(); ++it) ios = ReadItem(&rd, *it);
  return ios;
}

int chan_read_free_ints(solver_run *run, int unit, int *values, int count) {
  solver_free_read rd;
  int ios = chan_free_begin(run, unit, &rd);
  for (int k = 0; ios == 0 && k < count; ++k) ios = ReadItem(&rd, solver_item(&values[k]));
  return ios;
}

// Nothing is returned: a channel that is not open swallows the text, and a failed write shows up
// only in the result of chan_close.
void chan_write_line(solver_run *run, int unit, const std::string &text) {
  solver_channel *ch = WriteChannel(run, unit);
  if (!ch) return;
  ch->written = 1;
  if (std::fputs(text.c_str(), ch->fp) < 0 || std::fputc('\n', ch->fp) == EOF) ch->write_failed = 1;
}

void chan_write_record(solver_run *run, int unit, const std::string &text) {
  // Longer text is cut and shorter text padded with blanks, so each record has SOLVER_RECORD
  // characters before its newline.
  std::string rec = text.substr(0, SOLVER_RECORD);
  rec.resize(SOLVER_RECORD, ' ');
  chan_write_line(run, unit, rec);
}

std::string free_format_line(std::initializer_list<solver_out> values) {
  if (values.size() == 0) return std::string();
  std::string out(" ");
  for (const solver_out &v : values) {
    if (v.kind == solver_out::TEXT) {
      out += v.t;
    } else {
      // Only numbers bring a blank, and the leading one serves the first: "n=", 5, "x" gives " n=
      // 5x", while 3, 4 gives " 3 4".
      if (out.size() > 1) out += ' ';
      out += Number(v);
    }
  }
  return out;
}

void chan_write_free(solver_run *run, int unit, std::initializer_list<solver_out> values) {
  chan_write_line(run, unit, free_format_line(values));
}
