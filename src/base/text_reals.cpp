// Conversion of the solver files' real tokens, value for value as strtod
// converts them in the C locale.
#include "textio.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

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

// Exact powers of ten of a double.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number whose characters (up to the first that cannot be part of one)
// are exactly a sign, digits with one point and an exponent with digits,
// with at most 2^53 in its digits and a power of ten up to 10^22: the
// digits and the power are exact doubles, so one multiplication or division
// rounds the value exactly. False for any other form.
bool ShortDecimal(const char *p, double *out) {
  const bool negative = *p == '-';
  if (*p == '+' || negative) ++p;
  std::uint64_t digits = 0;
  int significant = 0, scale = 0;
  bool any = false, point = false;
  for (; Kind(*p) == CHAR_MANTISSA; ++p) {
    if (*p == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    any = true;
    if (point) --scale;
    if (digits == 0 && *p == '0') continue;
    if (++significant > 19) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (!any) return false;
  // A letter without exponent digits leaves the mantissa, as strtod reads it.
  if (Kind(*p) == CHAR_LETTER) {
    const bool down = *++p == '-';
    if (*p == '+' || *p == '-') ++p;
    int exponent = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (exponent > 1000) return false;
      exponent = exponent * 10 + (*p - '0');
    }
    scale += down ? -exponent : exponent;
  }
  if (Kind(*p) != CHAR_OTHER) return false;
  if (digits > (std::uint64_t(1) << 53) || (digits != 0 && (scale < -22 || scale > 22))) return false;
  double v = static_cast<double>(digits);
  if (digits != 0) v = scale < 0 ? v / kExactTens[-scale] : v * kExactTens[scale];
  *out = negative ? -v : v;
  return true;
}

}  // namespace

// The short exact form converts the common tokens; std::from_chars, which
// takes the pattern of strtod (apart from a leading '+') and rounds as
// exactly without the locale, the longer ones; strtod the letterless
// exponents, long digit strings and results out of range: every token keeps
// the value strtod gave it.
bool QenParseReal(const char *text, double *out) {
  double dummy = 0.0;
  if (!out) out = &dummy;
  *out = 0.0;
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  if (ShortDecimal(text, out)) return true;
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

double QenToReal(const char *text) {
  double v = 0.0;
  QenParseReal(text, &v);
  return v;
}
