#include "fortfmt.h"

#include "decimal_round.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The digits come from exact integer rounding or, outside its range, from
// std::to_chars; both round the exact binary value like printf in the C
// locale (ties to even) without printf's locale and stream machinery: the
// solver writes millions of these fields per run.

namespace {

// Longest text of a field before it is fitted: %.30f of the largest double.
// Longest mantissa of a D field: "1." and 30 decimals.
enum { TEXT_CAP = 400, MANTISSA_CAP = 40 };

void Stars(char *out, int width) {
  if (width > 0) std::memset(out, '*', static_cast<std::size_t>(width));
}

// Right-aligns text of length n in width columns, or stars when it is wider.
void Fit(char *out, int width, const char *text, int n) {
  if (width <= 0) return;
  if (n > width) return Stars(out, width);
  std::memset(out, ' ', static_cast<std::size_t>(width - n));
  std::memcpy(out + (width - n), text, static_cast<std::size_t>(n));
}

// Decimals beyond any field of the solver files are refused like overflow.
bool DecimalsFit(int decimals) { return decimals >= 0 && decimals <= 30; }

// %.*f into buf of cap characters (not terminated); the length.
int Fixed(char *buf, int cap, int decimals, double value) {
  const int n = ExactFixed(buf, cap, decimals, value);
  if (n >= 0) return n;
  return static_cast<int>(std::to_chars(buf, buf + cap, value, std::chars_format::fixed, decimals).ptr - buf);
}

// Decimal exponent of value rounded to digits significant digits (%.*e).
int RoundedExponent(double value, int digits) {
  int exponent = 0;
  if (ExactScientificExponent(value, digits, &exponent)) return exponent;
  char probe[64];
  const char *end =
      std::to_chars(probe, probe + sizeof probe, value, std::chars_format::scientific, digits - 1).ptr;
  const char *p = static_cast<const char *>(std::memchr(probe, 'e', static_cast<std::size_t>(end - probe)));
  const bool negative = p[1] == '-';
  for (p += 2; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  return negative ? -exponent : exponent;
}

// value / 10^exponent; in two steps where 10^exponent itself would overflow
// or lose digits near the ends of the double range.
double ScaleDown(double value, int exponent) {
  if (exponent >= -300 && exponent <= 300) return value / std::pow(10.0, exponent);
  const int half = exponent / 2;
  return value / std::pow(10.0, half) / std::pow(10.0, exponent - half);
}

// The D field's text: optional sign, "0.", decimals digits, 'D', exponent
// sign and two digits (three digits replace the letter when the exponent
// needs them); 0 when the exponent has more than three digits.
int DText(char *text, int decimals, double value) {
  int exponent = value == 0.0 ? 0 : RoundedExponent(value, decimals > 0 ? decimals : 1) + 1;
  double scaled = value == 0.0 ? 0.0 : ScaleDown(value, exponent);
  int n = 0;
  if (value < 0.0) text[n++] = '-';
  int m = Fixed(text + n, MANTISSA_CAP, decimals, std::fabs(scaled));
  if (text[n] == '1') {  // rounding reached 1.000: renormalise
    ++exponent;
    scaled = ScaleDown(value, exponent);
    m = Fixed(text + n, MANTISSA_CAP, decimals, std::fabs(scaled));
  }
  n += m;
  if (decimals == 0) text[n++] = '.';  // Dw.0 keeps its point
  const int absexp = std::abs(exponent);
  if (absexp > 999) return 0;
  if (absexp <= 99) text[n++] = 'D';
  text[n++] = exponent < 0 ? '-' : '+';
  if (absexp > 99) text[n++] = static_cast<char>('0' + absexp / 100);
  text[n++] = static_cast<char>('0' + absexp / 10 % 10);
  text[n++] = static_cast<char>('0' + absexp % 10);
  return n;
}

}  // namespace

void FortIField(char *out, int width, long value) {
  char text[24];
  Fit(out, width, text, static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

void FortFField(char *out, int width, int decimals, double value) {
  if (!std::isfinite(value) || !DecimalsFit(decimals)) return Stars(out, width);
  char buf[TEXT_CAP + 2];
  char *s = buf;
  int n = Fixed(buf, TEXT_CAP, decimals, value);
  buf[n] = '\0';
  // A value that rounds to zero prints without its minus sign, as the
  // solver's own output does.
  if (s[0] == '-' && std::strspn(s + 1, "0.") == static_cast<std::size_t>(n - 1)) ++s, --n;
  if (decimals == 0) s[n++] = '.';  // Fw.0 keeps its point
  // Fortran drops the leading zero when the field is otherwise too narrow.
  if (n > width) {
    if (n >= 2 && s[0] == '0' && s[1] == '.') {
      ++s, --n;
    } else if (n >= 3 && s[0] == '-' && s[1] == '0' && s[2] == '.') {
      s[1] = '-';
      ++s, --n;
    }
  }
  Fit(out, width, s, n);
}

void FortDField(char *out, int width, int decimals, double value) {
  if (!std::isfinite(value) || !DecimalsFit(decimals)) return Stars(out, width);
  char text[MANTISSA_CAP + 8];
  const int n = DText(text, decimals, value);
  if (n == 0) return Stars(out, width);
  Fit(out, width, text, n);
}

// Room for a field of width columns at the end of the row; null for none.
static char *Room(std::string *row, int width) {
  if (width <= 0) return nullptr;
  const std::size_t at = row->size();
  row->append(static_cast<std::size_t>(width), ' ');
  return &(*row)[at];
}

void FortAppendI(std::string *row, int width, long value) {
  if (char *out = Room(row, width)) FortIField(out, width, value);
}

void FortAppendF(std::string *row, int width, int decimals, double value) {
  if (char *out = Room(row, width)) FortFField(out, width, decimals, value);
}

void FortAppendD(std::string *row, int width, int decimals, double value) {
  if (char *out = Room(row, width)) FortDField(out, width, decimals, value);
}

std::string FortI(int width, long value) {
  std::string s;
  FortAppendI(&s, width, value);
  return s;
}

std::string FortF(int width, int decimals, double value) {
  std::string s;
  FortAppendF(&s, width, decimals, value);
  return s;
}

std::string FortD(int width, int decimals, double value) {
  std::string s;
  FortAppendD(&s, width, decimals, value);
  return s;
}

std::string FortE(int width, int decimals, double value) {
  std::string field = FortD(width, decimals, value);
  std::size_t at = field.rfind('D');
  if (at != std::string::npos) field[at] = 'E';
  return field;
}
