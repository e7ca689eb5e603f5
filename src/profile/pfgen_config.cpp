// Reader of the run's configuration file: the line-1 integer, three texts
// (first text, second text, working directory) and twenty numbers.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "PmxRecord.h"
#include "pfgen_run.h"

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum { kConfigNumbers = 20 };

// White space as the C locale has it.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int SkipBlanks(std::FILE *stream) {
  int c;
  do c = std::getc(stream);
  while (c != EOF && IsBlank(c));
  return c;
}

// Optional sign and digits, clamped to the int range; 0 without digits.
// The white space after it, line ends included, is consumed.
int ReadLeadingInt(std::FILE *stream) {
  int c = SkipBlanks(stream);
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = std::getc(stream);
  }
  long long value = 0;
  while (c >= '0' && c <= '9') {
    if (value <= INT_MAX) value = value * 10 + (c - '0');
    c = std::getc(stream);
  }
  if (IsBlank(c)) c = SkipBlanks(stream);
  if (c != EOF) std::ungetc(c, stream);
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The next white-space separated token; false at end of file.
bool ReadToken(std::FILE *stream, std::string *token) {
  token->clear();
  int c = SkipBlanks(stream);
  while (c != EOF && !IsBlank(c)) {
    token->push_back(static_cast<char>(c));
    c = std::getc(stream);
  }
  return !token->empty();
}

// The whole token as a finite decimal number, independent of the locale.
bool ParseNumber(const std::string &token, float *out) {
  const char *first = token.data();
  const char *last = first + token.size();
  if (first != last && *first == '+') ++first;
  float value = 0.0f;
  const std::from_chars_result r = std::from_chars(first, last, value);
  if (r.ec != std::errc() || r.ptr != last || !std::isfinite(value)) return false;
  *out = value;
  return true;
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

// Texts and numbers after the line-1 integer; 0 complete, 2 not.
int ReadBody(std::FILE *stream, DesignParameters *dp, RunMaterial *material, std::string *first_text,
             std::string *second_text, std::string *work_dir) {
  if (ReadLine(stream, first_text) != 0) return 2;
  if (ReadLine(stream, second_text) != 0) return 2;
  if (ReadLine(stream, work_dir) != 0) return 2;
  float values[kConfigNumbers] = {};
  std::string token;
  int count = 0;
  while (count < kConfigNumbers && ReadToken(stream, &token) && ParseNumber(token, &values[count])) ++count;
  StoreNumbers(values, dp, material);
  return count == kConfigNumbers ? 0 : 2;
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
                         int *line1) {
  FilePtr stream(std::fopen(path.c_str(), "rb"));
  if (!stream) return 1;
  *dp = DesignParameters{};
  *material = RunMaterial{};
  first_text->clear();
  second_text->clear();
  work_dir->clear();
  *line1 = ReadLeadingInt(stream.get());
  const int rc = ReadBody(stream.get(), dp, material, first_text, second_text, work_dir);
  // A file that cannot be read (a directory, say) counts as not there.
  if (std::ferror(stream.get())) return 1;
  return rc;
}
