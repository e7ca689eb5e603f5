#include "textio.h"

#include <cctype>
#include <charconv>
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

void QenTokensInto(const char *line, std::vector<std::string> *tokens, bool split_newlines) {
  std::size_t count = 0;
  for (const char *p = line; p && *p;) {
    while (*p && IsDelimiter(*p, split_newlines)) ++p;
    if (!*p) break;
    const char *start = p;
    while (*p && !IsDelimiter(*p, split_newlines)) ++p;
    const std::size_t len = static_cast<std::size_t>(p - start);
    if (count < tokens->size()) (*tokens)[count].assign(start, len);
    else tokens->emplace_back(start, len);
    ++count;
  }
  tokens->resize(count);
}

std::vector<std::string> QenTokens(const char *line, bool split_newlines) {
  std::vector<std::string> tokens;
  QenTokensInto(line, &tokens, split_newlines);
  return tokens;
}

int QenToInt(const char *text) {
  if (!text) return 0;
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

namespace {

// The characters of a decimal number by their part in it.
enum { CHAR_OTHER, CHAR_MANTISSA, CHAR_SIGN, CHAR_LETTER };
struct NumberChars {
  unsigned char kind[256];
  constexpr NumberChars() : kind() {
    for (int c = '0'; c <= '9'; ++c) kind[c] = CHAR_MANTISSA;
    kind[static_cast<unsigned char>('.')] = CHAR_MANTISSA;
    kind[static_cast<unsigned char>('+')] = kind[static_cast<unsigned char>('-')] = CHAR_SIGN;
    for (char c : {'E', 'e', 'D', 'd'}) kind[static_cast<unsigned char>(c)] = CHAR_LETTER;
  }
};
constexpr NumberChars kNumberChars;

int Kind(char c) { return kNumberChars.kind[static_cast<unsigned char>(c)]; }

// Longest number the direct conversion takes; longer ones go to strtod.
enum { NUMBER_CAP = 64 };

// The number's characters from text on, exponent letters as 'e': the
// characters of a decimal number only, which keeps "inf", "nan" and
// hexadecimal forms out.
std::string NumberText(const char *text) {
  std::string num;
  for (const char *p = text; Kind(*p) != CHAR_OTHER; ++p) num += Kind(*p) == CHAR_LETTER ? 'e' : *p;
  return num;
}

// A signed exponent right after the mantissa, without letter ("0.100-119").
std::size_t LetterlessExponent(const char *num, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i)
    if (Kind(num[i]) == CHAR_SIGN && Kind(num[i - 1]) == CHAR_MANTISSA) return i;
  return 0;
}

// The C library's conversion of the number at text.
bool StrtodReal(const char *text, double *out) {
  std::string num = NumberText(text);
  if (num.empty()) return false;
  if (num.find('e') == std::string::npos) {
    const std::size_t at = LetterlessExponent(num.data(), num.size());
    if (at != 0) num.insert(at, 1, 'e');
  }
  char *end = nullptr;
  double v = std::strtod(num.c_str(), &end);
  if (end == num.c_str() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

// std::from_chars takes the pattern of strtod (apart from a leading '+') and
// rounds as exactly, without the locale; it converts the common tokens, and
// strtod the letterless exponents, long digit strings and results out of
// range, so that every token keeps the value strtod gave it.
bool QenParseReal(const char *text, double *out) {
  double dummy = 0.0;
  if (!out) out = &dummy;
  *out = 0.0;
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  char num[NUMBER_CAP];
  std::size_t n = 0;
  bool letter = false, inner_sign = false;
  for (const char *p = text;; ++p) {
    char c = *p;
    const int kind = Kind(c);
    if (kind == CHAR_OTHER) break;
    if (kind == CHAR_LETTER) {
      c = 'e';
      letter = true;
    } else if (kind == CHAR_SIGN) {
      inner_sign = inner_sign || (n > 0 && Kind(num[n - 1]) == CHAR_MANTISSA);
    }
    if (n == sizeof num) return StrtodReal(text, out);
    num[n++] = c;
  }
  if (n == 0) return false;
  if (!letter && inner_sign) return StrtodReal(text, out);
  const char *first = num;
  if (n > 1 && num[0] == '+' && Kind(num[1]) == CHAR_MANTISSA) ++first;
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(first, num + n, v);
  if (r.ec == std::errc::invalid_argument) return false;
  if (r.ec != std::errc() || !std::isfinite(v)) return StrtodReal(text, out);
  *out = v;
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
