// The fixed-width writers against the printf path they replaced: the same
// bytes for every value, field by field, in every form the solver writes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decimal_round.h"
#include "fortfmt.h"

namespace {

// The former writers, built on snprintf, as the reference.
namespace printf_path {

std::string Stars(int width) { return std::string(width > 0 ? width : 0, '*'); }

std::string Fit(const char *text, int width) {
  std::string s(text);
  if (static_cast<int>(s.size()) > width) return Stars(width);
  return std::string(width - s.size(), ' ') + s;
}

std::string FortI(int width, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  return Fit(buf, width);
}

bool DecimalsFit(int decimals) { return decimals >= 0 && decimals <= 30; }

std::string FortF(int width, int decimals, double value) {
  if (!std::isfinite(value) || !DecimalsFit(decimals)) return Stars(width);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s(buf);
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (decimals == 0) s += '.';
  if (static_cast<int>(s.size()) > width) {
    if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    else if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
  }
  return Fit(s.c_str(), width);
}

double ScaleDown(double value, int exponent) {
  if (exponent >= -300 && exponent <= 300) return value / std::pow(10.0, exponent);
  const int half = exponent / 2;
  return value / std::pow(10.0, half) / std::pow(10.0, exponent - half);
}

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
  if (mant[0] == '1') {
    ++exponent;
    scaled = ScaleDown(value, exponent);
    std::snprintf(mant, sizeof mant, "%.*f", decimals, std::fabs(scaled));
  }
  if (decimals == 0) std::strcat(mant, ".");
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

}  // namespace printf_path

struct Form {
  char kind;  // 'F' or 'D'
  int width, decimals;
};

// Every real field of the solver's files, summary and messages, and the
// edges of the range.
const Form kForms[] = {{'F', 10, 3}, {'F', 12, 4}, {'F', 12, 6}, {'F', 13, 2}, {'F', 13, 4}, {'F', 15, 4},
                       {'F', 15, 6}, {'F', 20, 3}, {'D', 11, 3}, {'D', 15, 3}, {'D', 16, 9}, {'F', 5, 0},
                       {'D', 10, 0}, {'F', 40, 30}, {'D', 40, 30}, {'D', 4, 3}};

std::string Field(const Form &f, double v) {
  std::string via_string = f.kind == 'F' ? FortF(f.width, f.decimals, v) : FortD(f.width, f.decimals, v);
  std::string via_buffer(static_cast<std::size_t>(f.width), '?');
  if (f.kind == 'F') FortFField(&via_buffer[0], f.width, f.decimals, v);
  else FortDField(&via_buffer[0], f.width, f.decimals, v);
  EXPECT_EQ(via_string, via_buffer);
  return via_string;
}

std::string Reference(const Form &f, double v) {
  return f.kind == 'F' ? printf_path::FortF(f.width, f.decimals, v) : printf_path::FortD(f.width, f.decimals, v);
}

// Compares every form over the values; stops a form at its first difference.
void ExpectSameBytes(const std::vector<double> &values, const char *what) {
  for (const Form &f : kForms) {
    for (double v : values) {
      const std::string want = Reference(f, v), got = Field(f, v);
      if (got != want) {
        ADD_FAILURE() << what << ": " << f.kind << f.width << '.' << f.decimals << " of " << std::hexfloat << v
                      << std::defaultfloat << " (" << v << ") gives '" << got << "', printf '" << want << "'";
        break;
      }
    }
  }
}

double FromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

TEST(FortranFieldBytes, RandomBitPatternsOverTheWholeRange) {
  std::mt19937_64 rng(20240613);
  std::vector<double> values;
  for (int k = 0; k < 6000; ++k) values.push_back(FromBits(rng()));
  // Finite magnitudes near the solver's values, where the digits show.
  std::uniform_real_distribution<double> decade(-14.0, 14.0);
  for (int k = 0; k < 6000; ++k) values.push_back((k % 2 ? -1 : 1) * std::pow(10.0, decade(rng)));
  // Single-precision values widened, as the model side hands them over.
  for (int k = 0; k < 3000; ++k) values.push_back(static_cast<float>(std::pow(10.0, decade(rng))));
  ExpectSameBytes(values, "random");
}

// Exact binary ties at d decimals are odd multiples of 2^-(d+1): printf
// rounds them to even, and so must the writers, in the field and in the
// mantissa of a D field (a tie scaled by a power of ten).
TEST(FortranFieldBytes, TiesRoundToEven) {
  std::vector<double> values;
  for (int d = 0; d <= 9; ++d)
    for (long odd = 1; odd < 400; odd += 2) {
      const double tie = std::ldexp(static_cast<double>(odd), -(d + 1));
      values.push_back(tie);
      values.push_back(-tie);
      values.push_back(tie + 1024.0);
      for (int e = -3; e <= 6; ++e) values.push_back(tie * std::pow(10.0, e));
    }
  EXPECT_EQ(FortF(10, 3, 0.0625), "     0.062");
  EXPECT_EQ(FortF(10, 3, 0.1875), "     0.188");
  EXPECT_EQ(FortD(11, 3, 0.5625), "  0.562D+00");
  EXPECT_EQ(FortF(5, 0, 2.5), "   2.");
  ExpectSameBytes(values, "ties");
}

// Where a field switches form: the width limit and the dropped leading
// zero of F fields, rounding across a power of ten and the two- and
// three-digit exponents of D fields, signed zeros, subnormals, non-finite.
TEST(FortranFieldBytes, SwitchPointsOfEachForm) {
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  auto around = [&](double v, int steps) {
    double up = v, down = v;
    for (int k = 0; k < steps; ++k) {
      up = std::nextafter(up, HUGE_VAL);
      down = std::nextafter(down, -HUGE_VAL);
      for (double w : {up, down, -up, -down}) values.push_back(w);
    }
    values.push_back(v);
    values.push_back(-v);
  };
  // Powers of ten over the whole range (the exponent forms and the scaling
  // in two steps beyond 10^300), and the roundings across them where the
  // solver's values lie and at the two-digit exponent limit.
  for (int e = -325; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    around(p, 1);
    if (std::abs(e) > 20 && std::abs(std::abs(e) - 100) > 2) continue;
    for (double m : {0.5, 0.9995, 0.99995, 0.9999995, 0.95, 0.995, 9.995, 0.0005, 0.00005}) around(m * p, 2);
  }
  // The largest values of each F field and the rounding of its last decimal.
  for (const Form &f : kForms)
    for (int extra = -2; extra <= 1; ++extra) {
      const double limit = std::pow(10.0, f.width - f.decimals - 1 + extra);
      around(limit, 3);
      around(limit - std::pow(10.0, -f.decimals) / 2, 3);
      around(std::pow(10.0, -f.decimals) / 2, 3);
    }
  ExpectSameBytes(values, "switch points");
}

// The integer rounding behind the fields, over every precision it takes,
// against std::to_chars where it claims a value.
TEST(FortranFieldBytes, ExactRoundingAsToChars) {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> decade(-25.0, 25.0);
  std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, 999.5, 9995.0, 0.125, 1e22, 1.8e19, 1.9e19};
  for (int k = 0; k < 4000; ++k) {
    values.push_back((k % 2 ? -1 : 1) * std::pow(10.0, decade(rng)));
    values.push_back(FromBits(rng()));
    values.push_back(std::ldexp(static_cast<double>(rng() % 4096 * 2 + 1), -static_cast<int>(rng() % 24)));
  }
  int claimed = 0;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    for (int d = 0; d <= 23; ++d) {
      char got[400], want[400];
      const int n = ExactFixed(got, sizeof got, d, v);
      if (n < 0) continue;
      ++claimed;
      char *end = std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, d).ptr;
      ASSERT_EQ(std::string(got, n), std::string(want, end)) << std::hexfloat << v << " %." << d << "f";
    }
    for (int digits = 1; digits <= 18; ++digits) {
      int exponent = 0;
      if (!ExactScientificExponent(v, digits, &exponent)) continue;
      ++claimed;
      char text[64];
      char *end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, digits - 1).ptr;
      ASSERT_EQ(exponent, std::atoi(std::string(std::strchr(text, 'e') + 1, end).c_str()))
          << std::hexfloat << v << " %." << digits - 1 << "e";
    }
  }
  EXPECT_GT(claimed, 100000);  // the integer path takes the common magnitudes
  char buf[8];
  EXPECT_EQ(ExactFixed(buf, 5, 3, 12.5), -1);  // "12.500" does not fit
}

TEST(FortranFieldBytes, IntegersAsPrintf) {
  std::vector<long> values = {0, 1, -1, 9, 10, -9, -10, 99, 100, 999, 1000, -999, -1000, 9999999, 10000000,
                              -9999999, 99999999, 100000000, -99999999, std::numeric_limits<long>::max(),
                              std::numeric_limits<long>::min()};
  std::mt19937_64 rng(7);
  for (int k = 0; k < 2000; ++k) values.push_back(static_cast<long>(rng()) >> (k % 60));
  for (int width : {2, 3, 4, 5, 6, 8, 9, 10, 0, -1})
    for (long v : values) {
      std::string buffered(static_cast<std::size_t>(width > 0 ? width : 0), '?');
      if (width > 0) FortIField(&buffered[0], width, v);
      EXPECT_EQ(FortI(width, v), printf_path::FortI(width, v)) << width << ' ' << v;
      EXPECT_EQ(buffered, printf_path::FortI(width, v)) << width << ' ' << v;
    }
}

}  // namespace
