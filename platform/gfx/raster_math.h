// Arithmetic shared by the triangle and line rasterizers: the sub-pixel grid vertices snap to,
// integer division that rounds down or up, and the compare functions of the alpha and depth
// tests.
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

}  // namespace gfx
