// Card reading of the NASTRAN reader: the three field formats, continuation
// lines, and the conversion of field texts.
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nastran.h"

namespace {

enum { SMALL_WIDTH = 8, LARGE_WIDTH = 16, SMALL_FIELDS = 10, LARGE_LINE_FIELDS = 4 };
enum Format { FORMAT_SMALL, FORMAT_LARGE, FORMAT_FREE };

// The fields of one logical line (a small or free line, or the two lines of
// a large-field pair) go to the card from field base on; fields beyond the
// slots are read and dropped.
struct LineFields {
  NasField *f;
  int slots;
  int base;
  int count = 0;       // fields the line gave
  NasField marker{};   // its field 10, which may say that the card continues
  LineFields(NasField *fields, int slot_count, int first) : f(fields), slots(slot_count), base(first) {}
};

void CopyField(char *to, const char *text, std::size_t n) {
  std::memcpy(to, text, n);
  to[n] = '\0';
}

void AddField(LineFields &lf, const char *text, std::size_t n) {
  if (n >= NAS_FIELD_SIZE) n = NAS_FIELD_SIZE - 1;  // a line never holds more
  if (lf.base + lf.count < lf.slots) CopyField(lf.f[lf.base + lf.count], text, n);
  if (lf.count == SMALL_FIELDS - 1) CopyField(lf.marker, text, n);
  ++lf.count;
}

// Length of text, at most max.
std::size_t PrefixLength(const char *text, std::size_t max) {
  std::size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

// The current line keeps what fits of the card's text.
void AppendCurrentLine(NastranState *state, const char *buf) {
  std::size_t used = std::strlen(state->line);
  std::size_t n = PrefixLength(buf, sizeof state->line - 1 - used);
  std::memcpy(state->line + used, buf, n);
  state->line[used + n] = '\0';
}

void SetCurrentLine(NastranState *state, const char *buf) {
  state->line[0] = '\0';
  AppendCurrentLine(state, buf);
}

bool IsComment(const char *buf) { return buf[0] == '$' || buf[0] == '/'; }

Format DetectFormat(const char *buf) {
  for (int i = 0; i < SMALL_WIDTH && buf[i]; ++i) {
    if (buf[i] == ',') return FORMAT_FREE;
    if (buf[i] == '*') return FORMAT_LARGE;
  }
  return FORMAT_SMALL;
}

bool IsBlankOrEnd(char c) { return c == ' ' || c == '\n'; }

// A line whose first field is a continuation marker ('+', '*') or blank with
// something after it continues the card before it and never starts one.
bool IsContinuationLine(const char *buf) {
  if (buf[0] == '+' || buf[0] == '*') return true;
  std::size_t first = DetectFormat(buf) == FORMAT_FREE ? std::strcspn(buf, ",") : PrefixLength(buf, SMALL_WIDTH);
  for (std::size_t i = 0; i < first; ++i)
    if (!IsBlankOrEnd(buf[i])) return false;
  for (const char *p = buf + first; *p; ++p)
    if (!IsBlankOrEnd(*p)) return true;
  return false;
}

// The next line continues the card: the card's field 10 says so, or the line
// is a continuation line. A comment ends the card either way.
bool NextContinues(NastranState *state, bool marked) {
  const char *next = NasPeekLine(state);
  if (!next || IsComment(next)) return false;
  return marked || IsContinuationLine(next);
}

// Fields of width columns from column start on, while they start before the
// line end (the line end character belongs to the line).
void SplitColumns(const char *buf, std::size_t start, int width, int max_fields, LineFields &lf) {
  std::size_t len = std::strlen(buf);
  for (int i = 0; i < max_fields; ++i) {
    std::size_t at = start + static_cast<std::size_t>(i) * width;
    if (at >= len) break;
    std::size_t n = len - at < static_cast<std::size_t>(width) ? len - at : width;
    AddField(lf, buf + at, n);
  }
}

// Comma-separated fields without their newline characters; the text after
// the last comma is a field only when it is not empty.
void SplitFree(const char *buf, LineFields &lf) {
  char field[NAS_FIELD_SIZE];
  std::size_t n = 0;
  for (const char *p = buf;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (*p == ',' || n > 0) AddField(lf, field, n);
      if (*p == '\0') return;
      n = 0;
    } else if (*p != '\n' && n + 1 < sizeof field) {
      field[n++] = *p;
    }
  }
}

// The second line of a large-field pair gives fields 6 to 9 of the pair. A
// card's first pair takes the next line whatever it starts with (but a
// comment); a continuation pair only a continuation line.
void ReadLargeSecondLine(NastranState *state, bool first_pair, LineFields &lf) {
  const char *next = NasPeekLine(state);
  if (!next || IsComment(next) || (!first_pair && !IsContinuationLine(next))) return;
  char buf[NAS_READ_SIZE];
  NasTakeLine(state, buf);
  AppendCurrentLine(state, buf);
  if (std::strlen(buf) <= SMALL_WIDTH) return;
  while (lf.count < 1 + LARGE_LINE_FIELDS) AddField(lf, "", 0);
  SplitColumns(buf, SMALL_WIDTH, LARGE_WIDTH, LARGE_LINE_FIELDS, lf);
}

// Splits one line already taken; a large-field line reads its pair's second line.
Format SplitLine(NastranState *state, const char *buf, bool first_pair, LineFields &lf) {
  Format format = DetectFormat(buf);
  if (format == FORMAT_FREE) {
    SplitFree(buf, lf);
  } else if (format == FORMAT_LARGE) {
    AddField(lf, buf, PrefixLength(buf, SMALL_WIDTH));
    SplitColumns(buf, SMALL_WIDTH, LARGE_WIDTH, LARGE_LINE_FIELDS, lf);
    ReadLargeSecondLine(state, first_pair, lf);
  } else {
    SplitColumns(buf, 0, SMALL_WIDTH, SMALL_FIELDS, lf);
  }
  return format;
}

// Field 10 of a line: '+' first, or a digit before any letter, continues.
bool Continues(const char *field) {
  if (field[0] == '+') return true;
  for (const char *p = field; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalpha(c)) return false;
    if (std::isdigit(c)) return true;
  }
  return false;
}

// A continuation line's fields follow the last whole line of ten fields the
// card has so far: its own first field, the marker, becomes field 11, 21, ...
int NextBase(int base, int count, int slots) {
  int lines = count > SMALL_FIELDS ? (count + SMALL_FIELDS - 1) / SMALL_FIELDS : 1;
  return base < slots - lines * SMALL_FIELDS ? base + lines * SMALL_FIELDS : slots;
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Digits from *i on, appended to out; their count.
std::size_t TakeDigits(const std::string &text, std::size_t *i, std::string *out) {
  const std::size_t from = *i;
  while (*i < text.size() && IsDigit(text[*i])) out->push_back(text[(*i)++]);
  return *i - from;
}

// The number the field holds, as strtod reads it ("1.5e-3" for 1.5-3 or
// 1.5D-3), or false when the field holds anything else.
bool NumberText(const char *field, std::string *out) {
  std::string text(field, std::strcspn(field, "\r\n"));
  std::size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && IsBlank(text[b - 1])) --b;
  text = text.substr(a, b - a);
  out->clear();
  if (text.empty()) {
    *out = "0";
    return true;
  }
  std::size_t i = 0;
  if (IsSign(text[i])) out->push_back(text[i++]);
  std::size_t digits = TakeDigits(text, &i, out);
  if (i < text.size() && text[i] == '.') {
    out->push_back(text[i++]);
    digits += TakeDigits(text, &i, out);
  }
  if (digits == 0) return false;
  if (i == text.size()) return true;
  const char c = text[i];
  // An exponent letter (E, or D as double-precision writers put it), or
  // NASTRAN's sign alone.
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
  else if (!IsSign(c)) return false;
  out->push_back('e');
  if (i < text.size() && IsSign(text[i])) out->push_back(text[i++]);
  return TakeDigits(text, &i, out) > 0 && i == text.size();
}

}  // namespace

void NasPrintable(const char *text, int max, char *out, int out_size) {
  if (!out || out_size < 1) return;
  int n = 0;
  for (int i = 0; text && text[i] && i < max && n + 1 < out_size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c != 127) out[n++] = text[i];
  }
  out[n] = '\0';
}

void NasLabelText(const char *field, char *out, int out_size) {
  if (!out || out_size < 1) return;
  const char *p = field ? field + std::strspn(field, " ") : "";
  std::size_t n = (*p == '-' || *p == '+') ? 1 : 0;
  n += std::strspn(p + n, "0123456789");
  NasPrintable(p, static_cast<int>(n), out, out_size);
}

void NasAddMessage(NastranState *state, const char *format, ...) {
  if (!state || state->num_messages < 0 || state->num_messages >= NAS_MAX_MESSAGES) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(state->messages[state->num_messages], NAS_MESSAGE_SIZE, format, args);
  va_end(args);
  ++state->num_messages;
}

int NasFieldToInt(const char *text, int *value) {
  *value = 0;
  if (!text) return 1;
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text) return 1;
  if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
    *value = v < 0 ? INT_MIN : INT_MAX;
    return 2;
  }
  *value = static_cast<int>(v);
  // "21x0" or "3.5" is no whole number, whatever its digits begin with.
  return end[std::strspn(end, " \t\r\n")] == '\0' ? 0 : 3;
}

int Getline(NastranState *state, NasField *fields, int slots) {
  if (!state || !fields || slots < 0) return 0;
  state->card_large = 0;
  state->card_include = 0;
  char buf[NAS_READ_SIZE];
  if (!NasTakeLine(state, buf)) return 0;
  SetCurrentLine(state, buf);
  state->card_line = state->line_number;
  // The whole line decides, blanks before the name included: a field of
  // the first eight columns may hold only part of the name.
  state->card_include = NasIncludeCard(buf) ? 1 : 0;
  if (state->card_include) std::memcpy(state->card_first, state->line, sizeof state->card_first);
  if (IsComment(buf) || IsContinuationLine(buf)) return 0;
  int base = 0;
  int count = 0;
  for (;;) {
    LineFields lf(fields, slots, base);
    Format format = SplitLine(state, buf, base == 0, lf);
    if (base == 0 && format == FORMAT_LARGE) state->card_large = 1;
    count = base + lf.count < slots ? base + lf.count : slots;
    bool marked = format != FORMAT_LARGE && lf.count >= SMALL_FIELDS && Continues(lf.marker);
    if (!NextContinues(state, marked)) break;
    base = NextBase(base, lf.count, slots);
    for (int i = count; i < base; ++i) fields[i][0] = '\0';
    NasTakeLine(state, buf);
    SetCurrentLine(state, buf);
  }
  return count;
}

char NasAxisLetter(int axis) { return axis == 1 ? 'X' : axis == 2 ? 'Y' : 'Z'; }

int NasConvertCoordinate(const char *text, float *value) {
  *value = 0.0f;
  std::string number;
  if (!text || !NumberText(text, &number)) return NAS_NOT_A_NUMBER;
  const double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return NAS_NUMBER_OUT_OF_RANGE;
  *value = static_cast<float>(v);
  return 0;
}

float CheckNastranNumber(const char *text, int axis, NastranState *state) {
  if (!text) return 0.0f;
  float value = 0.0f;
  if (NasConvertCoordinate(text, &value) == 0) return value;
  if (state) {
    char quoted[NAS_MESSAGE_SIZE];
    NasPrintable(state->line, 95, quoted, sizeof quoted);
    NasAddMessage(state, "%s", quoted);
    char field[NAS_MESSAGE_SIZE];
    NasPrintable(text, NAS_MESSAGE_SIZE - 1, field, sizeof field);
    NasAddMessage(state, "Error converting %c coordinate %s on line %i ", NasAxisLetter(axis), field,
                  state->line_number);
    ++state->nan_count;
  }
  return 0.0f;
}
