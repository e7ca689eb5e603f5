#include "fortfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static std::string Stars(int width) { return std::string(width > 0 ? width : 0, '*'); }

static std::string Fit(const char *text, int width) {
  std::string s(text);
  if (static_cast<int>(s.size()) > width) return Stars(width);
  return std::string(width - s.size(), ' ') + s;
}

std::string FortI(int width, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  return Fit(buf, width);
}

// Decimals beyond any field of the solver files are refused like overflow.
static bool DecimalsFit(int decimals) { return decimals >= 0 && decimals <= 30; }

std::string FortF(int width, int decimals, double value) {
  if (!std::isfinite(value) || !DecimalsFit(decimals)) return Stars(width);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s(buf);
  // A value that rounds to zero prints without its minus sign, as the
  // solver's own output does.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (decimals == 0) s += '.';  // Fw.0 keeps its point
  // Fortran drops the leading zero when the field is otherwise too narrow.
  if (static_cast<int>(s.size()) > width) {
    if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    else if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
  }
  return Fit(s.c_str(), width);
}

// value / 10^exponent; in two steps where 10^exponent itself would overflow
// or lose digits near the ends of the double range.
static double ScaleDown(double value, int exponent) {
  if (exponent >= -300 && exponent <= 300) return value / std::pow(10.0, exponent);
  const int half = exponent / 2;
  return value / std::pow(10.0, half) / std::pow(10.0, exponent - half);
}

// Dw.d: optional sign, "0.", d digits, 'D', exponent sign and two digits
// (three digits replace the letter when the exponent needs them).
std::string FortD(int width, int decimals, double value) {
  if (!std::isfinite(value) || !DecimalsFit(decimals)) return Stars(width);
  char mant[64];
  int exponent = 0;
  if (value != 0.0) {
    char probe[64];
    std::snprintf(probe, sizeof probe, "%.*e", decimals > 0 ? decimals - 1 : 0, value);
    exponent = static_cast<int>(std::strtol(std::strchr(probe, 'e') + 1, nullptr, 10)) + 1;
  }
  double scaled = value == 0.0 ? 0.0 : ScaleDown(value, exponent);
  std::snprintf(mant, sizeof mant, "%.*f", decimals, std::fabs(scaled));
  if (mant[0] == '1') {  // rounding reached 1.000: renormalise
    ++exponent;
    scaled = ScaleDown(value, exponent);
    std::snprintf(mant, sizeof mant, "%.*f", decimals, std::fabs(scaled));
  }
  if (decimals == 0) std::strcat(mant, ".");  // Dw.0 keeps its point
  char out[96];
  int absexp = std::abs(exponent);
  const char *sign = value < 0.0 ? "-" : "";
  if (absexp <= 99) {
    std::snprintf(out, sizeof out, "%s%sD%c%02d", sign, mant, exponent < 0 ? '-' : '+', absexp);
  } else if (absexp <= 999) {
    std::snprintf(out, sizeof out, "%s%s%c%03d", sign, mant, exponent < 0 ? '-' : '+', absexp);
  } else {
    return Stars(width);
  }
  return Fit(out, width);
}

std::string FortE(int width, int decimals, double value) {
  std::string field = FortD(width, decimals, value);
  std::size_t at = field.rfind('D');
  if (at != std::string::npos) field[at] = 'E';
  return field;
}
