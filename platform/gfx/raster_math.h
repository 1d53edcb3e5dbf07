// Arithmetic shared by the triangle and line rasterizers and the blits: the sub-pixel grid
// vertices snap to, integer division that rounds down or up, the compare functions of the alpha
// and depth tests, and the bilinear filter's channel step.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace gfx {

constexpr int kSub = 256;  // sub-pixel steps per pixel (2 kSub = 1 << 9)

inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}
inline std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

// std::llround (halfway cases away from zero) without the library call, for |v| < 2^52: the
// cast truncates and the remainder v - i is exact.
inline std::int64_t roundHalfAway(double v) {
  const auto i = static_cast<std::int64_t>(v);
  const double f = v - static_cast<double>(i);
  return i + (f >= 0.5 ? 1 : 0) - (f <= -0.5 ? 1 : 0);
}

// a against b under a compare:: function; an unknown function passes.
template <typename T>
inline bool comparePasses(std::uint32_t func, T a, T b) {
  switch (func) {
    case compare::Never: return false;
    case compare::Less: return a < b;
    case compare::Equal: return a == b;
    case compare::LessEqual: return a <= b;
    case compare::Greater: return a > b;
    case compare::NotEqual: return a != b;
    case compare::GreaterEqual: return a >= b;
    default: return true;
  }
}

// Per channel, f/256 of the way from a to b (the bilinear filter's step, truncating).
inline std::uint32_t lerpArgb(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0xFF00FF) * g + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
  const std::uint32_t ag = (((a >> 8) & 0xFF00FF) * g + ((b >> 8) & 0xFF00FF) * f) & 0xFF00FF00;
  return rb | ag;
}

}  // namespace gfx
