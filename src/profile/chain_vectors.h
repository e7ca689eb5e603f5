#ifndef QEN_CHAIN_VECTORS_H
#define QEN_CHAIN_VECTORS_H
// Double-precision vectors of the chain tests, from the float points that
// profiles and the profile file carry.

#include <array>
#include <cmath>

using ChainV3 = std::array<double, 3>;

inline ChainV3 ChainMinus(const float *a, const float *b) {
  return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
}
inline double ChainDot(const ChainV3 &a, const ChainV3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline ChainV3 ChainCross(const ChainV3 &a, const ChainV3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double ChainNorm(const ChainV3 &a) { return std::sqrt(ChainDot(a, a)); }
inline double ChainAngle(const ChainV3 &a, const ChainV3 &b) {
  return std::atan2(ChainNorm(ChainCross(a, b)), ChainDot(a, b));
}

#endif
