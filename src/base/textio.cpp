#include "textio.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

int QenReadLine(std::FILE *stream, char *buf, int size) {
  if (!buf || size < 2) return QEN_LINE_EOF;
  buf[0] = '\0';
  if (!stream || !std::fgets(buf, size, stream)) {
    buf[0] = '\0';
    return QEN_LINE_EOF;
  }
  return QenIsSeparator(buf) ? QEN_LINE_SEPARATOR : QEN_LINE_TEXT;
}

bool QenIsSeparator(const char *line) { return line && line[0] == '*'; }

static bool IsDelimiter(char c, bool split_newlines) {
  return c == ',' || c == ' ' || c == '*' || c == '\t' || (split_newlines && c == '\n');
}

std::vector<std::string> QenTokens(const char *line, bool split_newlines) {
  std::vector<std::string> tokens;
  if (!line) return tokens;
  const char *p = line;
  while (*p) {
    while (*p && IsDelimiter(*p, split_newlines)) ++p;
    if (!*p) break;
    const char *start = p;
    while (*p && !IsDelimiter(*p, split_newlines)) ++p;
    tokens.emplace_back(start, static_cast<std::size_t>(p - start));
  }
  return tokens;
}

int QenToInt(const char *text) {
  if (!text) return 0;
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool QenParseReal(const char *text, double *out) {
  if (out) *out = 0.0;
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  // Only the characters of a decimal number may take part; this keeps
  // "inf", "nan" and hexadecimal forms out.
  std::string num;
  for (const char *p = text; *p; ++p) {
    char c = *p;
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.') {
      num += c;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      num += 'e';
    } else {
      break;
    }
  }
  if (num.empty()) return false;
  // A three-digit exponent stands without its letter ("0.100-119"): a sign
  // right after the mantissa starts the exponent.
  if (num.find('e') == std::string::npos) {
    for (std::size_t i = 1; i < num.size(); ++i) {
      const char before = num[i - 1];
      if ((num[i] == '+' || num[i] == '-') && (std::isdigit(static_cast<unsigned char>(before)) || before == '.')) {
        num.insert(i, 1, 'e');
        break;
      }
    }
  }
  char *end = nullptr;
  double v = std::strtod(num.c_str(), &end);
  if (end == num.c_str() || !std::isfinite(v)) return false;
  if (out) *out = v;
  return true;
}

bool QenParseFloat(const char *text, float *out) {
  double v = 0.0;
  if (out) *out = 0.0f;
  if (!QenParseReal(text, &v) || std::fabs(v) > FLT_MAX) return false;
  if (out) *out = static_cast<float>(v);
  return true;
}

float QenToFloat(const char *text) {
  float v = 0.0f;
  QenParseFloat(text, &v);
  return v;
}

float QenTokenFloat(const std::vector<std::string> &tokens, std::size_t i, float fallback) {
  return i < tokens.size() ? QenToFloat(tokens[i].c_str()) : fallback;
}

double QenToReal(const char *text) {
  double v = 0.0;
  QenParseReal(text, &v);
  return v;
}

int QenTokenInt(const std::vector<std::string> &tokens, std::size_t i, int fallback) {
  return i < tokens.size() ? QenToInt(tokens[i].c_str()) : fallback;
}

double QenTokenReal(const std::vector<std::string> &tokens, std::size_t i, double fallback) {
  return i < tokens.size() ? QenToReal(tokens[i].c_str()) : fallback;
}

bool QenHasTitlePrefix(const char *line, const char *prefix) {
  if (!line || !prefix) return false;
  for (; *prefix; ++prefix, ++line) {
    if (!*line) return false;
    if (std::toupper(static_cast<unsigned char>(*line)) != *prefix) return false;
  }
  return true;
}

int QenSkipToSeparator(std::FILE *stream) {
  char buf[QEN_LINE_SIZE];
  for (;;) {
    int kind = QenReadLine(stream, buf, sizeof buf);
    if (kind != QEN_LINE_TEXT) return kind;
  }
}
