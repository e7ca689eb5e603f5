// Physical lines of a NASTRAN file: bounded reading, Windows line ends, read
// errors, and one line of look-ahead for continuation lines.
#include <cstdio>
#include <cstring>

#include "nastran.h"

namespace {

enum { KEPT = NAS_READ_SIZE - 1 };

const char kMark[] = "\xEF\xBB\xBF";

// Reads one line into buf, its line end kept when it fits and a carriage
// return before it dropped. Characters beyond the buffer are read and lost
// (cut). Byte-order marks before the line's text are read as nothing: an
// editor saves one before a file's first line, and files joined end to end
// leave it before any line. False when nothing was left to read.
bool ReadRaw(std::FILE *stream, char *buf, bool *cut) {
  int n = 0;
  int c = EOF;
  bool any = false;
  bool marks = true;  // nothing but marks read so far
  *cut = false;
  while ((c = std::getc(stream)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (n < KEPT)
      buf[n++] = static_cast<char>(c);
    else if (c != '\r')
      *cut = true;
    if (marks && n <= 3 && buf[n - 1] != kMark[n - 1]) marks = false;
    if (marks && n == 3) n = 0;
  }
  if (!any) {
    buf[0] = '\0';
    return false;
  }
  if (!*cut && n > 0 && buf[n - 1] == '\r') --n;
  if (c == '\n' && n < KEPT) buf[n++] = '\n';
  buf[n] = '\0';
  return true;
}

void NoteReadError(NastranState *state) {
  if (state->read_error || !std::ferror(state->stream)) return;
  state->read_error = 1;
  state->failed = 1;
  NasAddMessage(state, "Error reading file.");
}

}  // namespace

const char *NasPeekLine(NastranState *state) {
  if (state->has_pending) return state->pending;
  if (!state->stream) return nullptr;
  bool cut = false;
  bool got = ReadRaw(state->stream, state->pending, &cut);
  NoteReadError(state);
  if (!got) return nullptr;
  state->has_pending = 1;
  state->pending_cut = cut;
  return state->pending;
}

bool NasTakeLine(NastranState *state, char *buf) {
  if (!NasPeekLine(state)) {
    buf[0] = '\0';
    return false;
  }
  std::memcpy(buf, state->pending, NAS_READ_SIZE);
  state->has_pending = 0;
  ++state->line_number;
  if (state->pending_cut)
    NasAddMessage(state, "Line %i is longer than %d characters; the rest is dropped.", state->line_number, KEPT);
  return true;
}
