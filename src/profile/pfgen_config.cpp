// Reader of the run's configuration file: the line-1 integer, three texts
// (first text, second text, working directory) and twenty numbers.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "PmxRecord.h"
#include "console_text.h"
#include "pfgen_run.h"
#include "textio.h"
#include "working_files.h"

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum { kConfigNumbers = 20 };

// The most of a refused token a message shows.
constexpr std::size_t kTokenShown = 32;

// White space as the C locale has it.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The stream with the file's line of the next character, for the messages.
struct In {
  std::FILE *f;
  int line;
};

int Get(In *in) {
  const int c = std::getc(in->f);
  if (c == '\n') ++in->line;
  return c;
}

void Unget(In *in, int c) {
  if (c == EOF) return;
  if (c == '\n') --in->line;
  std::ungetc(c, in->f);
}

int SkipBlanks(In *in) {
  int c;
  do c = Get(in);
  while (c != EOF && IsBlank(c));
  return c;
}

// The next white-space separated token and the file's line it stands on;
// false at end of file.
bool ReadToken(In *in, std::string *token, int *line) {
  token->clear();
  int c = SkipBlanks(in);
  *line = in->line;
  while (c != EOF && !IsBlank(c)) {
    token->push_back(static_cast<char>(c));
    c = Get(in);
  }
  Unget(in, c);
  return !token->empty();
}

// Optional sign and digits, clamped to the int range; false for any other
// token.
bool ParseWholeNumber(const std::string &token, int *out) {
  std::size_t i = token.empty() || (token[0] != '+' && token[0] != '-') ? 0 : 1;
  if (i == token.size()) return false;
  long long value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    if (value <= INT_MAX) value = value * 10 + (token[i] - '0');
  }
  if (token[0] == '-') value = -value;
  *out = static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
  return true;
}

enum Parsed { kNumber, kNotANumber, kOutOfRange };

// The whole token as a finite decimal number, independent of the locale.
Parsed ParseNumber(const std::string &token, float *out) {
  const char *first = token.data();
  const char *last = first + token.size();
  if (first != last && *first == '+') ++first;
  float value = 0.0f;
  const std::from_chars_result r = std::from_chars(first, last, value);
  if (r.ptr != last) return kNotANumber;
  if (r.ec == std::errc::result_out_of_range) return kOutOfRange;
  if (r.ec != std::errc() || !std::isfinite(value)) return kNotANumber;
  *out = value;
  return kNumber;
}

std::int32_t TruncateToInt(float value) {
  const double v = value;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<std::int32_t>(v);
}

void StoreNumbers(const float v[kConfigNumbers], DesignParameters *dp, RunMaterial *m) {
  m->thickness = v[0];
  m->n = v[1];
  m->r = v[2];
  m->K = v[3];
  m->yield = v[4];
  dp->radius1 = v[5];
  dp->radius2 = v[6];
  dp->max_raise = v[7];
  dp->third_line_offset = v[8];
  dp->punch_line_offset = v[9];
  dp->vell_node = TruncateToInt(v[10]);
  dp->vell_strain = v[11];
  dp->wall_angle_limit = v[12];
  dp->bead_value = v[13];
  dp->drawbead_distance = v[14];
  dp->max_shelf_length = v[15];
  dp->trim_tolerance = v[16];
  dp->die_line_offset = v[17];
  dp->positioning = TruncateToInt(v[18]);
  dp->word19 = TruncateToInt(v[19]);
}

void Say(std::string *problem, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Say(std::string *problem, const char *format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  *problem = text;
}

// The three texts, each a whole line; 0, or 2 with what is missing.
int ReadTexts(In *in, std::string *first_text, std::string *second_text, std::string *work_dir,
              std::string *problem) {
  std::string *texts[3] = {first_text, second_text, work_dir};
  const char *names[3] = {"the first text", "the second text", "the working directory"};
  for (int k = 0; k < 3; ++k) {
    if (ReadLine(in->f, texts[k]) != 0) {
      Say(problem, "the file ends before line %d, %s", k + 2, names[k]);
      return 2;
    }
    // A folder name ends at a NUL: the run would write somewhere else.
    if (texts[k] == work_dir && texts[k]->find('\0') != std::string::npos) {
      Say(problem, "%s on the file's line %d, \"%s\", holds a NUL byte, which no folder name can", names[k],
          in->line, ConsoleText(*texts[k]).c_str());
      return 2;
    }
    ++in->line;
  }
  return 0;
}

// The twenty numbers of lines 5 to 8 as one stream, each named by the line
// and place the layout gives it; 0, or 2 with the first one missing.
int ReadNumbers(In *in, float values[kConfigNumbers], std::string *problem) {
  std::string token;
  for (int count = 0; count < kConfigNumbers; ++count) {
    const int line = 5 + count / 5, place = count % 5 + 1;
    int at = 0;
    if (!ReadToken(in, &token, &at)) {
      Say(problem, "the file ends before value %d of line %d", place, line);
      return 2;
    }
    const Parsed parsed = ParseNumber(token, &values[count]);
    if (parsed == kNotANumber) {
      Say(problem, "value %d of line %d, \"%s\" on the file's line %d, is not a number", place, line,
          ConsoleText(token, kTokenShown).c_str(), at);
      return 2;
    }
    if (parsed == kOutOfRange) {
      Say(problem,
          "value %d of line %d, \"%s\" on the file's line %d, is out of range: a float holds 0 and "
          "magnitudes from 1.4e-45 to 3.4e38",
          place, line, ConsoleText(token, kTokenShown).c_str(), at);
      return 2;
    }
  }
  return 0;
}

// The line-1 integer, and the white space after it, line ends included;
// 0, or 2 when its token is not a whole number. A file without it gives 0
// and ends before its texts.
int ReadLine1(In *in, int *value, std::string *problem) {
  std::string token;
  int at = 0;
  *value = 0;
  if (!ReadToken(in, &token, &at)) return 0;
  if (!ParseWholeNumber(token, value)) {
    Say(problem, "line 1, \"%s\" on the file's line %d, is not a whole number",
        ConsoleText(token, kTokenShown).c_str(), at);
    return 2;
  }
  Unget(in, SkipBlanks(in));
  return 0;
}

// Texts and numbers after the line-1 integer; 0 complete, 2 not.
int ReadBody(In *in, DesignParameters *dp, RunMaterial *material, std::string *first_text,
             std::string *second_text, std::string *work_dir, std::string *problem) {
  if (ReadTexts(in, first_text, second_text, work_dir, problem) != 0) return 2;
  float values[kConfigNumbers] = {};
  const int rc = ReadNumbers(in, values, problem);
  StoreNumbers(values, dp, material);
  return rc;
}

}  // namespace

int ReadLine(std::FILE *stream, std::string *line) {
  int c = std::getc(stream);
  if (c == EOF) return 1;
  line->clear();
  while (c != EOF && c != '\n') {
    line->push_back(static_cast<char>(c));
    c = std::getc(stream);
  }
  if (c == '\n' && !line->empty() && line->back() == '\r') line->pop_back();
  return 0;
}

int ReadConfigParameters(const std::string &path, DesignParameters *dp, RunMaterial *material,
                         std::string *first_text, std::string *second_text, std::string *work_dir,
                         int *line1, std::string *problem) {
  FilePtr stream(OpenInputStream(path, "rb"));
  if (!stream) return 1;
  *dp = DesignParameters{};
  *material = RunMaterial{};
  first_text->clear();
  second_text->clear();
  work_dir->clear();
  std::string ignored;
  if (!problem) problem = &ignored;
  problem->clear();
  // A mark an editor put before line 1 is no part of it.
  QenSkipByteOrderMark(stream.get());
  In in{stream.get(), 1};
  int rc = ReadLine1(&in, line1, problem);
  // Blank lines after line 1 are skipped: they shift the later lines.
  const bool skipped = in.line > 2;
  if (rc == 0) rc = ReadBody(&in, dp, material, first_text, second_text, work_dir, problem);
  // A file that cannot be read (a directory, say) counts as not there.
  if (std::ferror(stream.get())) return 1;
  if (rc != 0 && skipped) *problem += " (blank lines after line 1 are skipped)";
  return rc;
}
