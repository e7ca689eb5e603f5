// Card reading of the NASTRAN reader: physical lines, the three field formats,
// continuation lines, and the conversion of field texts.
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

// The fields one physical line gives.
struct LineFields {
  NasField f[NAS_MAX_FIELDS];
  int count = 0;
  bool truncated = false;
};

void AddField(LineFields &lf, const char *text, std::size_t n) {
  if (lf.count >= NAS_MAX_FIELDS) return;  // later fields are never read
  if (n >= NAS_FIELD_SIZE) {
    n = NAS_FIELD_SIZE - 1;
    lf.truncated = true;
  }
  std::memcpy(lf.f[lf.count], text, n);
  lf.f[lf.count][n] = '\0';
  ++lf.count;
}

// Reads one physical line into buf (NAS_READ_SIZE bytes); false at end of file.
bool ReadPhysical(NastranState *state, char *buf) {
  buf[0] = '\0';
  if (!state->stream || !std::fgets(buf, NAS_READ_SIZE, state->stream)) return false;
  ++state->line_number;
  return true;
}

void SetCurrentLine(NastranState *state, const char *buf) {
  std::snprintf(state->line, sizeof state->line, "%s", buf);
}

void AppendCurrentLine(NastranState *state, const char *buf) {
  std::size_t used = std::strlen(state->line);
  if (used + 1 < sizeof state->line)
    std::snprintf(state->line + used, sizeof state->line - used, "%s", buf);
}

bool IsComment(const char *buf) { return buf[0] == '$' || buf[0] == '/'; }

Format DetectFormat(const char *buf) {
  for (int i = 0; i < SMALL_WIDTH && buf[i]; ++i) {
    if (buf[i] == ',') return FORMAT_FREE;
    if (buf[i] == '*') return FORMAT_LARGE;
  }
  return FORMAT_SMALL;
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

void SplitFree(const char *buf, LineFields &lf) {
  std::string field;
  for (const char *p = buf; *p; ++p) {
    if (*p == ',') {
      AddField(lf, field.data(), field.size());
      field.clear();
    } else if (*p != '\n') {
      field += *p;
    }
  }
  if (!field.empty()) AddField(lf, field.data(), field.size());
}

// The second line of a large-field card; its columns continue the card at
// field 6 whatever the first line gave.
void ReadLargeContinuation(NastranState *state, LineFields &lf) {
  char buf[NAS_READ_SIZE];
  if (!ReadPhysical(state, buf)) return;
  AppendCurrentLine(state, buf);
  if (IsComment(buf)) return;
  LineFields more;
  SplitColumns(buf, SMALL_WIDTH, LARGE_WIDTH, LARGE_LINE_FIELDS, more);
  if (more.count == 0) return;
  while (lf.count < 1 + LARGE_LINE_FIELDS) AddField(lf, "", 0);
  for (int i = 0; i < more.count; ++i) AddField(lf, more.f[i], std::strlen(more.f[i]));
  lf.truncated = lf.truncated || more.truncated;
}

// Splits one line already read; large field reads its continuation line.
Format SplitLine(NastranState *state, const char *buf, LineFields &lf) {
  Format format = DetectFormat(buf);
  if (format == FORMAT_FREE) {
    SplitFree(buf, lf);
  } else if (format == FORMAT_LARGE) {
    std::size_t len = std::strlen(buf);
    AddField(lf, buf, len < std::size_t(SMALL_WIDTH) ? len : std::size_t(SMALL_WIDTH));
    SplitColumns(buf, SMALL_WIDTH, LARGE_WIDTH, LARGE_LINE_FIELDS, lf);
    ReadLargeContinuation(state, lf);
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

bool AllowedInNumber(unsigned char c) {
  return std::isdigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || c == ' ';
}

// The text cut at its first control character, or false when it holds any
// other character outside a number (or a control character in its first two).
bool NumberText(const char *text, std::string &out) {
  out.clear();
  for (std::size_t i = 0; text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (AllowedInNumber(c)) {
      out += text[i];
      continue;
    }
    return c < 32 && i >= 2;
  }
  return true;
}

// Decimal conversion; without an exponent letter a sign between two digits
// starts the exponent (1.5-3 is 1.5e-3). False for values outside float.
bool ConvertNumber(std::string text, float *out) {
  if (text.find_first_of("eE") == std::string::npos) {
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      bool sign = text[i] == '+' || text[i] == '-';
      if (sign && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
          std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        text.insert(i, 1, 'e');
        break;
      }
    }
  }
  double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
  *out = static_cast<float>(v);
  return true;
}

char AxisLetter(int axis) { return axis == 1 ? 'X' : axis == 2 ? 'Y' : 'Z'; }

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
  return 0;
}

int Getline(NastranState *state, NasField *fields, int slots) {
  if (!state || !fields || slots < 0) return 0;
  state->card_truncated = 0;
  state->card_large = 0;
  int offset = 0;  // where the next line's fields go
  int count = 0;
  char buf[NAS_READ_SIZE];
  for (;;) {
    if (!ReadPhysical(state, buf)) break;
    SetCurrentLine(state, buf);
    if (IsComment(buf)) break;
    LineFields lf;
    Format format = SplitLine(state, buf, lf);
    if (offset == 0 && format == FORMAT_LARGE) state->card_large = 1;
    if (lf.truncated) state->card_truncated = 1;
    int room = slots - offset;
    int take = lf.count < room ? lf.count : room;
    for (int i = 0; i < take; ++i) std::memcpy(fields[offset + i], lf.f[i], NAS_FIELD_SIZE);
    count = offset + take;
    if (format == FORMAT_LARGE || lf.count < SMALL_FIELDS || !Continues(lf.f[SMALL_FIELDS - 1])) break;
    // A continuation line's fields follow field 10; beyond the last slot they
    // are read and dropped.
    offset = offset + SMALL_FIELDS < slots ? offset + SMALL_FIELDS : slots;
    count = offset;
  }
  return count;
}

float CheckNastranNumber(const char *text, int axis, NastranState *state) {
  if (!text) return 0.0f;
  std::string number;
  float value = 0.0f;
  if (NumberText(text, number) && ConvertNumber(number, &value)) return value;
  if (state) {
    char quoted[NAS_MESSAGE_SIZE];
    NasPrintable(state->line, 95, quoted, sizeof quoted);
    NasAddMessage(state, "%s", quoted);
    char field[NAS_MESSAGE_SIZE];
    NasPrintable(text, NAS_MESSAGE_SIZE - 1, field, sizeof field);
    NasAddMessage(state, "Error converting %c coordinate %s on line %i ", AxisLetter(axis), field,
                  state->line_number);
    ++state->nan_count;
  }
  return 0.0f;
}
