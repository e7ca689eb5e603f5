#include "decimal_round.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 u128;

// 10^k for k = 0 .. 38, the powers below 2^127; m 10^k with m < 2^53 stays
// below 2^127 up to k = 22.
enum { POWERS = 39, MAX_SCALE_UP = 22 };

struct Powers {
  u128 p[POWERS];
  constexpr Powers() : p() {
    u128 v = 1;
    for (int k = 0; k < POWERS; ++k, v *= 10) p[k] = v;
  }
};
constexpr Powers kTen;

// "00" to "99".
struct Pairs {
  char text[200];
  constexpr Pairs() : text() {
    for (int k = 0; k < 100; ++k) {
      text[2 * k] = static_cast<char>('0' + k / 10);
      text[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
  }
};
constexpr Pairs kPairs;

int BitLength(u128 x) {
  const std::uint64_t hi = static_cast<std::uint64_t>(x >> 64), lo = static_cast<std::uint64_t>(x);
  if (hi) return 128 - __builtin_clzll(hi);
  return lo ? 64 - __builtin_clzll(lo) : 0;
}

// |value| = m 2^e exactly, m < 2^53.
void Split(double value, std::uint64_t *m, int *e) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int field = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  *m = field == 0 ? fraction : fraction | (std::uint64_t(1) << 52);
  *e = (field == 0 ? 1 : field) - 1075;
}

// q rounded up when the remainder r of the divisor d passes one half, or is
// one half and q is odd.
u128 HalfToEven(u128 q, u128 r, u128 d) {
  const u128 rest = d - r;
  return r > rest || (r == rest && (q & 1)) ? q + 1 : q;
}

u128 DivideRounded(u128 n, u128 d) {
  if ((n >> 64) == 0 && (d >> 64) == 0) {
    const std::uint64_t a = static_cast<std::uint64_t>(n), b = static_cast<std::uint64_t>(d);
    return HalfToEven(a / b, a % b, b);
  }
  return HalfToEven(n / d, n % d, d);
}

// n / 2^s rounded, s in 1 .. 127.
u128 ShiftRounded(u128 n, int s) {
  const u128 d = u128(1) << s;
  return HalfToEven(n >> s, n & (d - 1), d);
}

// m 2^e 10^j rounded to an integer, ties to even; false when the exact
// product or quotient does not fit.
bool RoundScaled(std::uint64_t m, int e, int j, u128 *q) {
  *q = 0;
  if (m == 0) return true;
  if (j >= 0) {
    if (j > MAX_SCALE_UP) return false;
    const u128 n = u128(m) * kTen.p[j];
    if (e >= 0) {
      if (BitLength(n) + e > 127) return false;
      *q = n << e;
      return true;
    }
    if (-e >= 128) return true;  // n < 2^127: below one half
    *q = ShiftRounded(n, -e);
    return true;
  }
  if (-j >= POWERS) return false;
  const u128 d = kTen.p[-j];
  if (e >= 0) {
    if (e > 127 - 53) return false;
    *q = DivideRounded(u128(m) << e, d);
    return true;
  }
  if (BitLength(d) - e > 127) return true;  // d 2^-e >= 2^127 > 2 m: below one half
  *q = DivideRounded(m, d << -e);
  return true;
}

}  // namespace

int ExactFixed(char *buf, int cap, int decimals, double value) {
  if (decimals < 0 || decimals > MAX_SCALE_UP) return -1;
  std::uint64_t m;
  int e;
  Split(value, &m, &e);
  u128 q;
  if (!RoundScaled(m, e, decimals, &q) || (q >> 64) != 0) return -1;
  // The digits from the right, two at a time, padded to one before the point.
  char digits[24];
  char *first = digits + sizeof digits;
  for (std::uint64_t n = static_cast<std::uint64_t>(q); n != 0; n /= 100) {
    first -= 2;
    std::memcpy(first, kPairs.text + 2 * (n % 100), 2);
  }
  if (first < digits + sizeof digits && *first == '0') ++first;
  while (digits + sizeof digits - first <= decimals) *--first = '0';
  const int len = static_cast<int>(digits + sizeof digits - first);
  const bool negative = std::signbit(value);
  if (negative + len + (decimals > 0) > cap) return -1;
  int at = 0;
  if (negative) buf[at++] = '-';
  std::memcpy(buf + at, first, static_cast<std::size_t>(len - decimals));
  at += len - decimals;
  if (decimals > 0) {
    buf[at++] = '.';
    std::memcpy(buf + at, first + len - decimals, static_cast<std::size_t>(decimals));
    at += decimals;
  }
  return at;
}

// The exponent is the smallest P at which |value| 10^(digits - 1 - P)
// rounds below 10^digits. With 2^b <= |value|, floor(b log10(2)) is no
// larger, and (b 78913) >> 18 is that floor for every binary exponent of a
// double; from there the exponent is at most two steps up.
bool ExactScientificExponent(double value, int digits, int *exponent) {
  if (digits < 1 || digits > 17 || value == 0.0) return false;
  std::uint64_t m;
  int e;
  Split(value, &m, &e);
  const int b = e + 63 - __builtin_clzll(m);
  int p = (b * 78913) >> 18;
  for (int pass = 0; pass < 3; ++pass, ++p) {
    u128 n;
    if (!RoundScaled(m, e, digits - 1 - p, &n)) return false;
    if (n < kTen.p[digits]) {
      *exponent = p;
      return true;
    }
  }
  return false;
}
