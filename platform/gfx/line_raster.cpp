// Lines: which pixels a line covers, and a direct write for the common solid, unblended line.
//
// Rule: endpoints snap to 1/256 pixel; a line of major-axis length L covers ceil(L) pixels, the
// i-th at a + (b - a) * i / ceil(L) rounded half up on each axis (pixel centres at integers), so
// the last pixel is left out. Positions are exact integer arithmetic and never depend on the
// clip rectangle, so drawing a line in pieces (viewports, horizontal bands) gives the same pixels
// as drawing it whole.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/pixel_format.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/span_kernels.h"

namespace gfx {

namespace {

constexpr int kSub = 256;
// Endpoints farther out are first clipped to this box, which keeps every product in 64 bits.
constexpr double kLineGuard = 16384.0;

inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

bool depthPasses(std::uint32_t func, float a, float b) {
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

bool finiteXy(const RasterVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.u) &&
         std::isfinite(v.v);
}

RasterVertex mix(const RasterVertex& a, const RasterVertex& b, double t) {
  auto m = [t](float p, float q) {
    return static_cast<float>(static_cast<double>(p) + (static_cast<double>(q) - p) * t);
  };
  RasterVertex r;
  r.x = m(a.x, b.x);
  r.y = m(a.y, b.y);
  r.z = m(a.z, b.z);
  r.u = m(a.u, b.u);
  r.v = m(a.v, b.v);
  r.colour = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const double ca = (a.colour >> sh) & 255;
    const double cb = (b.colour >> sh) & 255;
    const auto c = static_cast<std::uint32_t>(std::clamp(std::lround(ca + (cb - ca) * t), 0l, 255l));
    r.colour |= c << sh;
  }
  return r;
}

// floor(p_i + 1/2) for p_i = (A + D i / n) / kSub, stepped without division.
struct AxisWalk {
  std::int64_t q = 0, r = 0, sq = 0, sr = 0, den = 1;
  void start(std::int64_t a, std::int64_t d, std::int64_t n, std::int64_t i) {
    den = 2 * kSub * n;
    const std::int64_t num = 2 * (a * n + d * i) + kSub * n;
    q = floorDiv(num, den);
    r = num - q * den;
    const std::int64_t step = 2 * d;
    sq = floorDiv(step, den);
    sr = step - sq * den;
  }
  void next() {
    q += sq;
    r += sr;
    if (r >= den) {
      ++q;
      r -= den;
    }
  }
};

// Clips the segment to the guard box; false when nothing of it is left.
bool clipToGuard(RasterVertex& a, RasterVertex& b) {
  double t0 = 0, t1 = 1;
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  auto axis = [&](double p, double d) {
    if (d == 0) {
      if (p < -kLineGuard || p > kLineGuard) t1 = -1;
      return;
    }
    double ta = (-kLineGuard - p) / d, tb = (kLineGuard - p) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  };
  axis(a.x, dx);
  axis(a.y, dy);
  if (t0 > t1) return false;
  const RasterVertex na = t0 > 0 ? mix(a, b, t0) : a;
  const RasterVertex nb = t1 < 1 ? mix(a, b, t1) : b;
  a = na;
  b = nb;
  a.x = std::clamp(a.x, static_cast<float>(-kLineGuard), static_cast<float>(kLineGuard));
  a.y = std::clamp(a.y, static_cast<float>(-kLineGuard), static_cast<float>(kLineGuard));
  b.x = std::clamp(b.x, static_cast<float>(-kLineGuard), static_cast<float>(kLineGuard));
  b.y = std::clamp(b.y, static_cast<float>(-kLineGuard), static_cast<float>(kLineGuard));
  return true;
}

}  // namespace

void Rasterizer::line(const RasterVertex& from, const RasterVertex& to) {
  if (!finiteXy(from) || !finiteXy(to)) return;
  const Rect& clip = s_.clip;
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  RasterVertex a = from, b = to;
  auto far = [](const RasterVertex& v) {
    return std::fabs(v.x) > kLineGuard || std::fabs(v.y) > kLineGuard;
  };
  if ((far(a) || far(b)) && !clipToGuard(a, b)) return;

  const std::int64_t ax = std::llround(static_cast<double>(a.x) * kSub);
  const std::int64_t ay = std::llround(static_cast<double>(a.y) * kSub);
  const std::int64_t dx = std::llround(static_cast<double>(b.x) * kSub) - ax;
  const std::int64_t dy = std::llround(static_cast<double>(b.y) * kSub) - ay;
  const std::int64_t major = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  const std::int64_t n = (major + kSub - 1) / kSub;  // pixels: ceil of the major length
  if (n < 1) return;

  // Only the steps whose major coordinate lies in the clip rectangle (the walk's positions
  // are exact, so this range changes nothing else).
  std::int64_t first = 0, last = n;  // [first, last)
  {
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t a0 = xMajor ? ax : ay, d = xMajor ? dx : dy;
    const double lo = (xMajor ? clip.left : clip.top) - 1.0;
    const double hi = (xMajor ? clip.right : clip.bottom) + 1.0;
    if (d != 0) {
      // p(i) = (a0 + d i / n) / kSub, linear in i.
      double ia = (lo * kSub - a0) * static_cast<double>(n) / static_cast<double>(d);
      double ib = (hi * kSub - a0) * static_cast<double>(n) / static_cast<double>(d);
      if (ia > ib) std::swap(ia, ib);
      first = std::max<std::int64_t>(first, static_cast<std::int64_t>(std::floor(ia)) - 1);
      last = std::min<std::int64_t>(last, static_cast<std::int64_t>(std::ceil(ib)) + 2);
    }
  }
  if (first >= last) return;

  AxisWalk wx, wy;
  wx.start(ax, dx, n, first);
  wy.start(ay, dy, n, first);

  // One colour written as it is: no texture, no alpha test, no blend (or an opaque source-alpha
  // blend), and a depth that stays the same along the line.
  const bool solid = (!tex_ || (rgb_ == Part::Diff && alpha_ == Part::Diff)) &&
                     (s_.flat || a.colour == b.colour) && !s_.alphaTest &&
                     (!s_.blend || (over_ && (a.colour >> 24) == 255)) &&
                     (!s_.depth || a.z == b.z);
  const int bytes = formatBytes(s_.target->format());
  if (solid && (bytes == 4 || bytes == 2)) {
    std::uint8_t* const base = s_.target->data();
    const std::size_t pitch = static_cast<std::size_t>(s_.target->pitch());
    // As the span path writes: 32-bit rows take the colour word as it is.
    const std::uint32_t packed = bytes == 4 ? a.colour : packPixel(s_.target->format(), a.colour);
    const auto p16 = static_cast<std::uint16_t>(packed);
    float* const depth = s_.depth ? s_.depth->depth() : nullptr;
    const std::size_t depthPitch = s_.depth ? static_cast<std::size_t>(s_.depth->width()) : 0;
    const float z = a.z;
    for (std::int64_t i = first; i < last; ++i, wx.next(), wy.next()) {
      if (wx.q < clip.left || wx.q >= clip.right || wy.q < clip.top || wy.q >= clip.bottom)
        continue;
      if (depth) {
        float& stored = depth[static_cast<std::size_t>(wy.q) * depthPitch + static_cast<std::size_t>(wx.q)];
        if (s_.depthTest && !depthPasses(s_.zFunc, z, stored)) continue;
        if (s_.depthWrite) stored = z;
      }
      std::uint8_t* row = base + static_cast<std::size_t>(wy.q) * pitch;
      if (bytes == 4)
        reinterpret_cast<std::uint32_t*>(row)[wx.q] = packed;
      else
        std::memcpy(row + 2 * static_cast<std::size_t>(wx.q), &p16, 2);
    }
    return;
  }
  for (std::int64_t i = first; i < last; ++i, wx.next(), wy.next()) {
    if (wx.q < clip.left || wx.q >= clip.right || wy.q < clip.top || wy.q >= clip.bottom)
      continue;
    RasterVertex p = mix(a, b, static_cast<double>(i) / static_cast<double>(n));
    if (s_.flat) p.colour = a.colour;
    p.x = static_cast<float>(wx.q);
    p.y = static_cast<float>(wy.q);
    point(p);
  }
}

}  // namespace gfx
