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
#include "platform/gfx/raster_math.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/span_kernels.h"

namespace gfx {

namespace {

// Endpoints farther out are first clipped to this box, which keeps every product in 64 bits.
constexpr double kLineGuard = 16384.0;

// floor(p_i + 1/2) for p_i = (A + D i / n) / kSub, stepped without division.
struct AxisWalk {
  std::int64_t q = 0, r = 0, sq = 0, sr = 0, den = 1;
  // |d| <= kSub n always (n is the major length rounded up), so a step moves at most one.
  void start(std::int64_t a, std::int64_t d, std::int64_t n, std::int64_t i) {
    den = 2 * kSub * n;
    const std::int64_t num = 2 * (a * n + d * i) + kSub * n;
    // From the start the division is by 2 kSub alone: a shift.
    q = i == 0 ? (2 * a + kSub) >> 9 : floorDiv(num, den);
    r = num - q * den;
    const std::int64_t step = 2 * d;
    sq = step == den ? 1 : (step < 0 ? -1 : 0);
    sr = step - sq * den;
  }
  void next() {  // without a branch: the carry is as often taken as not on a slanted line
    q += sq;
    r += sr;
    const std::int64_t over = r - den;
    const bool carry = over >= 0;
    r = carry ? over : r;
    q += carry;
  }
};

// The direct write of a solid line: Bytes 4 or 2 per pixel; Depth 0 none, 1 tested, 2 written,
// 3 tested and written.
template <int Bytes, int Depth>
void solidLine(AxisWalk wx, AxisWalk wy, std::int64_t count, const Rect& clip,
               std::uint8_t* base, std::size_t pitch, std::uint32_t packed, float* depth,
               std::size_t depthPitch, std::uint32_t zFunc, float z) {
  const std::int64_t left = clip.left, right = clip.right, top = clip.top, bottom = clip.bottom;
  for (std::int64_t i = 0; i < count; ++i, wx.next(), wy.next()) {
    const std::int64_t x = wx.q, y = wy.q;
    if (x < left || x >= right || y < top || y >= bottom) continue;
    if constexpr (Depth != 0) {
      float& stored = depth[static_cast<std::size_t>(y) * depthPitch + static_cast<std::size_t>(x)];
      if constexpr ((Depth & 1) != 0)
        if (!comparePasses(zFunc, z, stored)) continue;
      if constexpr ((Depth & 2) != 0) stored = z;
    }
    std::uint8_t* p = base + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * Bytes;
    if constexpr (Bytes == 4) {
      std::memcpy(p, &packed, 4);
    } else {
      const auto v = static_cast<std::uint16_t>(packed);
      std::memcpy(p, &v, 2);
    }
  }
}

// The same for a line whose every pixel is inside the clip rectangle: a pointer walk (in the
// target and, with depth, in the depth surface), one step along the major axis and a carry
// along the minor one per pixel.
template <int Bytes, int Depth>
void solidLineInside(std::uint8_t* p, std::int64_t count, std::ptrdiff_t step,
                     std::ptrdiff_t carryStep, std::int64_t r, std::int64_t sr, std::int64_t den,
                     std::uint32_t packed, float* dp, std::ptrdiff_t dStep,
                     std::ptrdiff_t dCarryStep, std::uint32_t zFunc, float z) {
  for (std::int64_t i = 0; i < count; ++i) {
    bool draw = true;
    if constexpr ((Depth & 1) != 0) draw = comparePasses(zFunc, z, *dp);
    if (draw) {
      if constexpr ((Depth & 2) != 0) *dp = z;
      if constexpr (Bytes == 4) {
        std::memcpy(p, &packed, 4);
      } else {
        const auto v = static_cast<std::uint16_t>(packed);
        std::memcpy(p, &v, 2);
      }
    }
    r += sr;
    const std::int64_t over = r - den;
    const bool carry = over >= 0;
    r = carry ? over : r;
    p += step + (carry ? carryStep : 0);
    if constexpr (Depth != 0) dp += dStep + (carry ? dCarryStep : 0);
  }
}

using InsideLineFn = void (*)(std::uint8_t*, std::int64_t, std::ptrdiff_t, std::ptrdiff_t,
                              std::int64_t, std::int64_t, std::int64_t, std::uint32_t, float*,
                              std::ptrdiff_t, std::ptrdiff_t, std::uint32_t, float);
constexpr InsideLineFn kInsideLines[2][4] = {
    {solidLineInside<2, 0>, solidLineInside<2, 1>, solidLineInside<2, 2>, solidLineInside<2, 3>},
    {solidLineInside<4, 0>, solidLineInside<4, 1>, solidLineInside<4, 2>, solidLineInside<4, 3>}};

using SolidLineFn = void (*)(AxisWalk, AxisWalk, std::int64_t, const Rect&, std::uint8_t*,
                             std::size_t, std::uint32_t, float*, std::size_t, std::uint32_t,
                             float);
constexpr SolidLineFn kSolidLines[2][4] = {
    {solidLine<2, 0>, solidLine<2, 1>, solidLine<2, 2>, solidLine<2, 3>},
    {solidLine<4, 0>, solidLine<4, 1>, solidLine<4, 2>, solidLine<4, 3>}};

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
  const RasterVertex na = t0 > 0 ? lerpVertex(a, b, t0) : a;
  const RasterVertex nb = t1 < 1 ? lerpVertex(a, b, t1) : b;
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
  if (!finiteVertex(from) || !finiteVertex(to)) return;
  const Rect& clip = s_.clip;
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  RasterVertex a = from, b = to;
  auto far = [](const RasterVertex& v) {
    return std::fabs(v.x) > kLineGuard || std::fabs(v.y) > kLineGuard;
  };
  if ((far(a) || far(b)) && !clipToGuard(a, b)) return;

  auto snap = [](float v) {  // to 1/kSub, halves away from zero; |v| <= kLineGuard here
    const double s = static_cast<double>(v) * kSub;
    return s < 0 ? -static_cast<std::int64_t>(0.5 - s) : static_cast<std::int64_t>(s + 0.5);
  };
  const std::int64_t ax = snap(a.x), ay = snap(a.y);
  const std::int64_t dx = snap(b.x) - ax, dy = snap(b.y) - ay;
  const std::int64_t major = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  const std::int64_t n = (major + kSub - 1) / kSub;  // pixels: ceil of the major length
  if (n < 1) return;

  auto in = [&](std::int64_t x, std::int64_t y) {
    return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
  };
  // The walk is monotonic on both axes and stops short of the end point's pixel, so when the
  // start's and the end's pixels are inside, every pixel is.
  const bool inside = in((2 * ax + kSub) >> 9, (2 * ay + kSub) >> 9) &&
                      in((2 * (ax + dx) + kSub) >> 9, (2 * (ay + dy) + kSub) >> 9);

  // Otherwise only the steps whose major coordinate lies in the clip rectangle (the walk's
  // positions are exact, so this range changes nothing else).
  std::int64_t first = 0, last = n;  // [first, last)
  if (!inside) {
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
  const bool solid = (!tex_ || (path_.rgb == Part::Diff && path_.alpha == Part::Diff)) &&
                     (s_.flat || a.colour == b.colour) && !s_.alphaTest &&
                     (!s_.blend || (path_.over && (a.colour >> 24) == 255)) &&
                     (!s_.depth || a.z == b.z);
  const int bytes = formatBytes(s_.target->format());
  if (solid && (bytes == 4 || bytes == 2)) {
    // As the span path writes: 32-bit rows take the colour word as it is.
    const std::uint32_t packed = bytes == 4 ? a.colour : packPixel(s_.target->format(), a.colour);
    int depthMode = 0;
    float* depth = nullptr;
    std::size_t depthPitch = 0;
    if (s_.depth && (s_.depthTest || s_.depthWrite)) {
      depthMode = (s_.depthTest ? 1 : 0) | (s_.depthWrite ? 2 : 0);
      float pending = 0;
      // A depth cleared whole and only tested needs no per-pixel values.
      if (depthMode == 1 && s_.depth->pendingDepth(pending)) {
        if (!comparePasses(s_.zFunc, a.z, pending)) return;
        depthMode = 0;
      } else {
        depth = s_.depth->depth();
        depthPitch = static_cast<std::size_t>(s_.depth->width());
      }
    }
    const std::size_t pitch = static_cast<std::size_t>(s_.target->pitch());
    const bool xMajor = wx.sr == 0, yMajor = wy.sr == 0;  // the axis stepping whole pixels
    if (inside && (xMajor || yMajor)) {
      const std::ptrdiff_t unitY = static_cast<std::ptrdiff_t>(pitch);
      const AxisWalk& minor = xMajor ? wy : wx;
      const std::ptrdiff_t step = wx.sq * bytes + wy.sq * unitY;
      std::uint8_t* p = s_.target->data() + static_cast<std::size_t>(wy.q) * pitch +
                        static_cast<std::size_t>(wx.q) * static_cast<std::size_t>(bytes);
      const std::ptrdiff_t dUnitY = static_cast<std::ptrdiff_t>(depthPitch);
      float* dp = depth ? depth + static_cast<std::size_t>(wy.q) * depthPitch +
                              static_cast<std::size_t>(wx.q)
                        : nullptr;
      kInsideLines[bytes == 4][depthMode](p, last - first, step, xMajor ? unitY : bytes, minor.r,
                                          minor.sr, minor.den, packed, dp,
                                          wx.sq + wy.sq * dUnitY, xMajor ? dUnitY : 1, s_.zFunc,
                                          a.z);
      return;
    }
    kSolidLines[bytes == 4][depthMode](wx, wy, last - first, clip, s_.target->data(),
                                       pitch, packed, depth,
                                       depthPitch, s_.zFunc, a.z);
    return;
  }
  for (std::int64_t i = first; i < last; ++i, wx.next(), wy.next()) {
    if (wx.q < clip.left || wx.q >= clip.right || wy.q < clip.top || wy.q >= clip.bottom)
      continue;
    RasterVertex p = lerpVertex(a, b, static_cast<double>(i) / static_cast<double>(n));
    if (s_.flat) p.colour = a.colour;
    p.x = static_cast<float>(wx.q);
    p.y = static_cast<float>(wy.q);
    point(p);
  }
}

}  // namespace gfx
