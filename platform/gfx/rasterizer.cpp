#include "platform/gfx/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/pixel_format.h"
#include "platform/gfx/raster_math.h"
#include "platform/gfx/span_kernels.h"

namespace gfx {

namespace {

constexpr float kGuard = 16384.0f;  // beyond this, triangles are clipped geometrically
constexpr int kChunk = 256;         // pixels per kernel call
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr double kLimitPos = 1125899906842624.0;  // 2^50
constexpr double kLimitStep = 1099511627776.0;    // 2^40

inline std::int64_t toFixed(double v, double limit) {
  if (!(v > -limit)) v = -limit;  // also catches NaN
  if (v > limit) v = limit;
  return static_cast<std::int64_t>(v < 0 ? v - 0.5 : v + 0.5);
}

// Pixel column where an edge enters each row (ceil of its x at the row's centre line),
// exact for snapped coordinates, stepped without division.
struct EdgeWalk {
  std::int64_t q = 0, r = 0, sq = 0, sr = 0, den = 1;
  void start(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb, int row) {
    const std::int64_t dy = yb - ya;
    den = kSub * dy;
    const std::int64_t num = xa * dy + (static_cast<std::int64_t>(row) * kSub - ya) * (xb - xa);
    q = ceilDiv(num, den);
    r = q * den - num;
    const std::int64_t step = kSub * (xb - xa);
    sq = ceilDiv(step, den);
    sr = sq * den - step;
  }
  void next() {
    q += sq;
    r += sr;
    if (r >= den) {
      --q;
      r -= den;
    }
  }
};

inline std::uint32_t channel(std::uint32_t c, int i) { return (c >> (24 - 8 * i)) & 255; }  // a r g b

inline std::uint32_t modulate(std::uint32_t a, std::uint32_t b) {
  return mul255(a >> 24, b >> 24) << 24 | mul255((a >> 16) & 255, (b >> 16) & 255) << 16 |
         mul255((a >> 8) & 255, (b >> 8) & 255) << 8 | mul255(a & 255, b & 255);
}

inline std::uint32_t blendFactor(std::uint32_t f, std::uint32_t s, std::uint32_t d, int ch) {
  switch (f) {
    case blend::Zero: return 0;
    case blend::One: return 255;
    case blend::SrcColor: return channel(s, ch);
    case blend::InvSrcColor: return 255 - channel(s, ch);
    case blend::SrcAlpha: return s >> 24;
    case blend::InvSrcAlpha: return 255 - (s >> 24);
    case blend::DestAlpha: return d >> 24;
    case blend::InvDestAlpha: return 255 - (d >> 24);
    case blend::DestColor: return channel(d, ch);
    case blend::InvDestColor: return 255 - channel(d, ch);
    default: return 0;
  }
}

// ---- texture sampling ----------------------------------------------------------------------
struct TexView {
  const std::uint32_t* p;
  int pitch, w, h;
};

enum Addr { kClamp, kWrapPow2, kWrap };

template <int A>
inline std::int64_t wrapIndex(std::int64_t i, int size) {
  if constexpr (A == kClamp) {
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
  } else if constexpr (A == kWrapPow2) {
    return i & (size - 1);
  } else {
    const std::int64_t r = i % size;
    return r < 0 ? r + size : r;
  }
}

// U, V: 16.16 texel coordinates (linear: already shifted by half a texel and rounded).
template <bool Linear, int AU, int AV>
void sampleRow(std::uint32_t* out, int n, std::int64_t u, std::int64_t v, std::int64_t du,
               std::int64_t dv, const TexView& t) {
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    if constexpr (!Linear) {
      const std::int64_t x = wrapIndex<AU>(u >> 16, t.w), y = wrapIndex<AV>(v >> 16, t.h);
      out[i] = t.p[y * t.pitch + x];
    } else {
      const std::int64_t xi = u >> 16, yi = v >> 16;
      const std::uint32_t fu = static_cast<std::uint32_t>(u >> 8) & 255;
      const std::uint32_t fv = static_cast<std::uint32_t>(v >> 8) & 255;
      const std::int64_t x0 = wrapIndex<AU>(xi, t.w), x1 = wrapIndex<AU>(xi + 1, t.w);
      const std::uint32_t* r0 = t.p + wrapIndex<AV>(yi, t.h) * t.pitch;
      const std::uint32_t* r1 = t.p + wrapIndex<AV>(yi + 1, t.h) * t.pitch;
      out[i] = lerpArgb(lerpArgb(r0[x0], r0[x1], fu), lerpArgb(r1[x0], r1[x1], fu), fv);
    }
  }
}

using SampleFn = void (*)(std::uint32_t*, int, std::int64_t, std::int64_t, std::int64_t,
                          std::int64_t, const TexView&);

template <bool L>
constexpr SampleFn kSamplers[3][3] = {
    {sampleRow<L, 0, 0>, sampleRow<L, 0, 1>, sampleRow<L, 0, 2>},
    {sampleRow<L, 1, 0>, sampleRow<L, 1, 1>, sampleRow<L, 1, 2>},
    {sampleRow<L, 2, 0>, sampleRow<L, 2, 1>, sampleRow<L, 2, 2>},
};

// Texel index under an addressing kind chosen at run time.
inline std::int64_t wrapAny(int kind, std::int64_t i, int size) {
  switch (kind) {
    case kClamp: return wrapIndex<kClamp>(i, size);
    case kWrapPow2: return wrapIndex<kWrapPow2>(i, size);
    default: return wrapIndex<kWrap>(i, size);
  }
}

int addrKind(std::uint32_t mode, int size) {
  if (mode == address::Clamp) return kClamp;
  return (size & (size - 1)) == 0 ? kWrapPow2 : kWrap;
}

// Whether n steps of a 16.16 walk from a by d (and, for the linear filter, each next texel)
// stay inside 0..size-1.
inline bool walkInside(std::int64_t a, std::int64_t d, int n, int size, bool linear) {
  const std::int64_t b = a + d * (n - 1);
  const std::int64_t lo = std::min(a, b) >> 16, hi = (std::max(a, b) >> 16) + (linear ? 1 : 0);
  return lo >= 0 && hi < size;
}

// Wrapping costs a division per texel unless the size is a power of two; a chunk whose texels
// all lie inside the texture needs no wrapping and takes the clamping sampler instead.
inline SampleFn chunkSampler(SampleFn general, int au, int av, bool linear, std::int64_t u,
                             std::int64_t v, std::int64_t du, std::int64_t dv, int n, int w,
                             int h) {
  if (au != kWrap && av != kWrap) return general;
  const int cu = (au == kWrap && walkInside(u, du, n, w, linear)) ? kClamp : au;
  const int cv = (av == kWrap && walkInside(v, dv, n, h, linear)) ? kClamp : av;
  return linear ? kSamplers<true>[cu][cv] : kSamplers<false>[cu][cv];
}

// Texels onto a row: blended or copied, tinted unless the tint is white.
inline void writeTexels(const SpanKernels& kern, std::uint32_t* dst, const std::uint32_t* sp,
                        int n, bool over, std::uint32_t mod) {
  if (over) {
    if (mod == kWhite)
      kern.over(dst, sp, n);
    else
      kern.overModulate(dst, sp, n, mod);
  } else if (mod == kWhite) {
    kern.copy(dst, sp, n);
  } else {
    kern.modulate(dst, sp, n, mod);
  }
}

// Whether the texel walk down the rows, ((v + dv * py) * size - half) * 65536 for py = py0,
// py0 + 1, ..., is exact in double at every row, so that it can be stepped by the whole number
// `step` and each row still rounds as the per-row arithmetic does. It is when v and dv are
// multiples of 2^-14 below 4 in size (py is a multiple of 2^-8 below 2^15, size at most 4096: no
// product or sum needs more than 53 bits), and the first row's value is not halfway between two
// integers (rounding half away from zero would then depend on the sign).
inline bool exactRowStep(double v, double dv, int size, double half, double py0, std::int64_t& step) {
  auto fits = [](double x) {
    const double scaled = x * 16384.0;
    return std::fabs(x) < 4.0 && scaled == std::floor(scaled);
  };
  if (!fits(v) || !fits(dv) || size > kMaxTextureSize || std::fabs(py0) >= 16384.0) return false;
  const double first = ((v + dv * py0) * size - half) * 65536.0;
  if (first - std::floor(first) == 0.5) return false;
  step = static_cast<std::int64_t>(dv * size * 65536.0);
  return true;
}

}  // namespace

bool finiteVertex(const RasterVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.u) &&
         std::isfinite(v.v);
}

RasterVertex lerpVertex(const RasterVertex& a, const RasterVertex& b, double t) {
  // double: the difference of two huge floats overflows in float
  auto mix = [t](float p, float q) {
    return static_cast<float>(static_cast<double>(p) + (static_cast<double>(q) - p) * t);
  };
  RasterVertex r;
  r.x = mix(a.x, b.x);
  r.y = mix(a.y, b.y);
  r.z = mix(a.z, b.z);
  r.u = mix(a.u, b.u);
  r.v = mix(a.v, b.v);
  r.colour = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const double ca = (a.colour >> sh) & 255;
    const double cb = (b.colour >> sh) & 255;
    const auto c = static_cast<std::uint32_t>(std::clamp(std::lround(ca + (cb - ca) * t), 0l, 255l));
    r.colour |= c << sh;
  }
  return r;
}

// ---- set-up --------------------------------------------------------------------------------

Rasterizer::Rasterizer(const RasterSetup& setup) : s_(setup) {
  Surface* texture = s_.texture;
  s_.texture = nullptr;
  bindTexture(texture);
  // Blending (One, Zero) is a plain write.
  bool plain = !s_.blend || (s_.srcBlend == blend::One && s_.destBlend == blend::Zero);
  path_.over = !plain && s_.srcBlend == blend::SrcAlpha && s_.destBlend == blend::InvSrcAlpha;
  path_.fastWrite = !s_.alphaTest && !s_.depth && (plain || path_.over);
  if (plain) s_.blend = false;
  path_.target32 = s_.target && formatBytes(s_.target->format()) == 4;
}

void Rasterizer::bindTexture(Surface* texture) {
  s_.texture = texture;
  tex_ = nullptr;
  texPitch_ = texW_ = texH_ = 0;
  path_.texOpaque = false;
  if (texture) {
    tex_ = texture->argb();
    texPitch_ = texture->argbPitchPixels();
    texW_ = texture->width();
    texH_ = texture->height();
    const Format f = texture->format();
    path_.texOpaque = f == Format::X8R8G8B8 || f == Format::R5G6B5 ||
                      f == Format::X1R5G5B5 || f == Format::X4R4G4B4 || f == Format::L8;
  }
  auto classify = [&](std::uint32_t o, std::uint32_t a1, std::uint32_t a2) {
    if (!tex_) return Part::Diff;
    auto isTex = [](std::uint32_t a) { return a == arg::Texture; };
    switch (o) {
      case op::SelectArg1: return isTex(a1) ? Part::Tex : Part::Diff;
      case op::SelectArg2: return isTex(a2) ? Part::Tex : Part::Diff;
      case op::Modulate:
        if (isTex(a1) != isTex(a2)) return Part::TexDiff;
        return Part::Other;
      default: return Part::Diff;
    }
  };
  path_.rgb = classify(s_.colorOp, s_.colorArg1, s_.colorArg2);
  path_.alpha = classify(s_.alphaOp, s_.alphaArg1, s_.alphaArg2);
}

void Rasterizer::limitRows(int top, int bottom) {
  s_.clip.top = std::max(s_.clip.top, top);
  s_.clip.bottom = std::min(s_.clip.bottom, bottom);
}

// ---- triangles -----------------------------------------------------------------------------

void Rasterizer::triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                          bool flip) {
  if (!finiteVertex(a) || !finiteVertex(b) || !finiteVertex(c)) return;
  // Winding in screen space (y down): positive area is clockwise on screen.
  const double area = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                      (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
  const double signedArea = flip ? -area : area;
  if (s_.cull == cull::Clockwise && signedArea > 0) return;
  if (s_.cull == cull::CounterClockwise && signedArea < 0) return;
  const std::uint32_t flatColour = a.colour;
  auto inside = [](const RasterVertex& v) {
    return std::fabs(v.x) <= kGuard && std::fabs(v.y) <= kGuard;
  };
  if (inside(a) && inside(b) && inside(c)) {
    rasterTriangle(a, b, c, flatColour);
    return;
  }
  const RasterVertex poly[3] = {a, b, c};
  clippedTriangle(poly, 3, flatColour);
}

// Clips against the guard box (Sutherland-Hodgman) and draws the result as a fan.
void Rasterizer::clippedTriangle(const RasterVertex* in, int n, std::uint32_t flatColour) {
  RasterVertex bufA[8], bufB[8];
  std::copy(in, in + n, bufA);
  RasterVertex* cur = bufA;
  RasterVertex* out = bufB;
  for (int plane = 0; plane < 4 && n > 0; ++plane) {
    auto dist = [plane](const RasterVertex& v) -> double {
      switch (plane) {
        case 0: return static_cast<double>(v.x) + kGuard;
        case 1: return kGuard - static_cast<double>(v.x);
        case 2: return static_cast<double>(v.y) + kGuard;
        default: return kGuard - static_cast<double>(v.y);
      }
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const RasterVertex& p = cur[i];
      const RasterVertex& q = cur[(i + 1) % n];
      const double dp = dist(p), dq = dist(q);
      if (dp >= 0) out[m++] = p;
      if ((dp >= 0) != (dq >= 0)) {
        RasterVertex r = lerpVertex(p, q, dp / (dp - dq));
        // Exactly on the plane, whatever rounding did to the far vertex's coordinate.
        if (plane < 2)
          r.x = plane == 0 ? -kGuard : kGuard;
        else
          r.y = plane == 2 ? -kGuard : kGuard;
        out[m++] = r;
      }
    }
    n = m;
    std::swap(cur, out);
  }
  for (int i = 1; i + 1 < n; ++i) rasterTriangle(cur[0], cur[i], cur[i + 1], flatColour);
}

void Rasterizer::rasterTriangle(const RasterVertex& a, const RasterVertex& b,
                                const RasterVertex& c, std::uint32_t flatColour) {
  const RasterVertex* v[3] = {&a, &b, &c};
  rasterPolygon(v, 3, flatColour);
}

// Convex polygon of 3 or 4 vertices; a 4-vertex one must be a parallelogram (one attribute
// plane). Its pixels are exactly those of the triangles it splits into under the fill rule.
void Rasterizer::rasterPolygon(const RasterVertex* const* v, int n, std::uint32_t flatColour) {
  const Rect& clip = s_.clip;
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  const RasterVertex& a = *v[0];
  const RasterVertex& b = *v[1];
  const RasterVertex& c = *v[2];
  std::int64_t X[4], Y[4];
  for (int i = 0; i < n; ++i) {
    X[i] = roundHalfAway(static_cast<double>(v[i]->x) * kSub);  // |x| <= kGuard
    Y[i] = roundHalfAway(static_cast<double>(v[i]->y) * kSub);
  }
  std::int64_t area2 = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    area2 += X[i] * Y[j] - X[j] * Y[i];
  }
  if (area2 == 0) return;

  // Attribute planes over the snapped positions.
  const double x0 = X[0] / double(kSub), y0 = Y[0] / double(kSub);
  const double ex1 = X[1] / double(kSub) - x0, ey1 = Y[1] / double(kSub) - y0;
  const double ex2 = X[2] / double(kSub) - x0, ey2 = Y[2] / double(kSub) - y0;
  const double det = ex1 * ey2 - ex2 * ey1;
  Attr at0{}, ddx{}, ddy{};
  auto plane = [&](double a0, double a1, double a2, double& base, double& gx, double& gy) {
    base = a0;
    gx = ((a1 - a0) * ey2 - (a2 - a0) * ey1) / det;
    gy = ((a2 - a0) * ex1 - (a1 - a0) * ex2) / det;
  };
  plane(a.u, b.u, c.u, at0.u, ddx.u, ddy.u);
  plane(a.v, b.v, c.v, at0.v, ddx.v, ddy.v);
  plane(a.z, b.z, c.z, at0.z, ddx.z, ddy.z);

  const bool constColour = s_.flat || (a.colour == b.colour && b.colour == c.colour);
  const std::uint32_t colour = s_.flat ? flatColour : a.colour;
  if (!constColour) {
    for (int ch = 0; ch < 4; ++ch)
      plane(channel(a.colour, ch), channel(b.colour, ch), channel(c.colour, ch), at0.c[ch],
            ddx.c[ch], ddy.c[ch]);
  }

  // How the source colour is made for this triangle, and the constant multiplier.
  Src src;
  std::uint32_t k = kWhite;
  if (!tex_ || (path_.rgb == Part::Diff && path_.alpha == Part::Diff)) {
    src = constColour ? Src::Solid : Src::Gouraud;
    k = colour;
  } else if (constColour && path_.rgb != Part::Diff && path_.rgb != Part::Other &&
             path_.alpha != Part::Diff && path_.alpha != Part::Other) {
    src = Src::TexK;
    k = ((path_.alpha == Part::TexDiff) ? (colour & 0xFF000000u) : 0xFF000000u) |
        ((path_.rgb == Part::TexDiff) ? (colour & 0xFFFFFFu) : 0xFFFFFFu);
  } else {
    src = Src::Generic;
    k = colour;
  }

  // Filter: magnification when a pixel covers at most one texel.
  bool linear = false;
  if (tex_ && src != Src::Solid && src != Src::Gouraud) {
    if (s_.magFilter == s_.minFilter) {
      linear = s_.magFilter == filter::Linear;
    } else {
      const double tx = ddx.u * texW_, ty = ddx.v * texH_, sx = ddy.u * texW_, sy = ddy.v * texH_;
      const bool minify = std::max(tx * tx + ty * ty, sx * sx + sy * sy) > 1.0;
      linear = (minify ? s_.minFilter : s_.magFilter) == filter::Linear;
    }
  }

  // Edges from top to bottom; with positive area (clockwise on screen) edges going down are
  // on the right.
  struct Edge {
    std::int64_t xa, ya, xb, yb;
  };
  Edge left[4], right[4];
  int nl = 0, nr = 0;
  std::int64_t minY = Y[0], maxY = Y[0];
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    minY = std::min(minY, Y[i]);
    maxY = std::max(maxY, Y[i]);
    if (Y[i] == Y[j]) continue;
    const bool down = Y[i] < Y[j];
    const Edge e = down ? Edge{X[i], Y[i], X[j], Y[j]} : Edge{X[j], Y[j], X[i], Y[i]};
    if (down == (area2 > 0))
      right[nr++] = e;
    else
      left[nl++] = e;
  }
  auto byTop = [](const Edge& p, const Edge& q) { return p.ya < q.ya; };
  std::sort(left, left + nl, byTop);
  std::sort(right, right + nr, byTop);

  int yTop = static_cast<int>(ceilDiv(minY, kSub));
  int yEnd = static_cast<int>(ceilDiv(maxY, kSub));
  yTop = std::max(yTop, clip.top);
  yEnd = std::min(yEnd, clip.bottom);
  if (yTop >= yEnd) return;

  const SpanPlan sp = plan(ddx, src, k, linear, !constColour);
  if (n == 4 && ddx.v == 0.0 && ddy.u == 0.0 && axisAligned(X, Y) &&
      alignedRect(X, yTop, yEnd, at0, ddx, ddy, x0, y0, sp))
    return;
  // Point-sampled, constant-tinted rows written by the fast kernels (a rotated sprite) sample
  // and write each row here when its texels all lie inside the texture; span() takes the rest.
  // Both do the same arithmetic, so the pixels are the same.
  const bool quickRows = sp.src == Src::TexK && !sp.linear && !sp.interp && sp.narrow &&
                         sp.target32 && path_.fastWrite && !s_.referenceOnly &&
                         !(sp.dU == 65536 && sp.dV == 0);
  const SpanKernels& kern = spanKernels();
  std::uint8_t* const base = quickRows ? s_.target->data() : nullptr;
  const std::size_t pitch = static_cast<std::size_t>(s_.target->pitch());
  alignas(32) std::uint32_t texels[kChunk];
  int li = -1, ri = -1;
  EdgeWalk lw, rw;
  for (int y = yTop; y < yEnd; ++y) {
    const std::int64_t ys = static_cast<std::int64_t>(y) * kSub;
    if (li < 0 || ys >= left[li].yb) {
      do ++li; while (li < nl && ys >= left[li].yb);
      if (li >= nl) break;
      lw.start(left[li].xa, left[li].ya, left[li].xb, left[li].yb, y);
    }
    if (ri < 0 || ys >= right[ri].yb) {
      do ++ri; while (ri < nr && ys >= right[ri].yb);
      if (ri >= nr) break;
      rw.start(right[ri].xa, right[ri].ya, right[ri].xb, right[ri].yb, y);
    }
    std::int64_t xl = std::max<std::int64_t>(lw.q, clip.left);
    std::int64_t xr = std::min<std::int64_t>(rw.q, clip.right);
    if (xl < xr) {
      const double px = static_cast<double>(xl) - x0, py = static_cast<double>(y) - y0;
      const int n = static_cast<int>(xr - xl);
      if (quickRows && n <= kChunk) {
        const double u = at0.u + ddx.u * px + ddy.u * py;
        const double v = at0.v + ddx.v * px + ddy.v * py;
        const std::int64_t U = toFixed((u * texW_ - 0.0) * 65536.0, kLimitPos);
        const std::int64_t V = toFixed((v * texH_ - 0.0) * 65536.0, kLimitPos);
        if (walkInside(U, sp.dU, n, texW_, false) && walkInside(V, sp.dV, n, texH_, false)) {
          kern.sampleNearest(texels, n, static_cast<std::int32_t>(U), static_cast<std::int32_t>(V),
                             n > 1 ? static_cast<std::int32_t>(sp.dU) : 0,
                             n > 1 ? static_cast<std::int32_t>(sp.dV) : 0, tex_, texPitch_);
          writeTexels(kern, reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(y) * pitch) + xl,
                      texels, n, sp.over, sp.k);
          lw.next();
          rw.next();
          continue;
        }
      }
      Attr at;
      at.u = at0.u + ddx.u * px + ddy.u * py;
      at.v = at0.v + ddx.v * px + ddy.v * py;
      at.z = at0.z + ddx.z * px + ddy.z * py;
      if (sp.interp)
        for (int ch = 0; ch < 4; ++ch) at.c[ch] = at0.c[ch] + ddx.c[ch] * px + ddy.c[ch] * py;
      span(y, static_cast<int>(xl), static_cast<int>(xr), at, sp);
    }
    lw.next();
    rw.next();
  }
}

bool Rasterizer::axisAligned(const std::int64_t* X, const std::int64_t* Y) {
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) & 3;
    if (X[i] != X[j] && Y[i] != Y[j]) return false;
  }
  return true;
}

// A rectangle whose u follows x alone and v follows y alone: every row covers the same columns
// and samples the same texel columns, so the row set-up is done once here. Each value is worked
// out with the same arithmetic as the row-by-row path, so the pixels are the same. Returns false
// (nothing drawn) for the cases left to that path.
bool Rasterizer::alignedRect(const std::int64_t* X, int yTop, int yEnd, const Attr& at0,
                             const Attr& ddx, const Attr& ddy, double x0, double y0,
                             const SpanPlan& p) {
  if (!path_.fastWrite || !p.target32 || p.interp || s_.referenceOnly) return false;
  if (p.src != Src::Solid && p.src != Src::TexK) return false;
  const std::int64_t minX = std::min(std::min(X[0], X[1]), std::min(X[2], X[3]));
  const std::int64_t maxX = std::max(std::max(X[0], X[1]), std::max(X[2], X[3]));
  const int xl = static_cast<int>(std::max<std::int64_t>(ceilDiv(minX, kSub), s_.clip.left));
  const int xr = static_cast<int>(std::min<std::int64_t>(ceilDiv(maxX, kSub), s_.clip.right));
  if (xl >= xr) return true;
  const int n = xr - xl;
  const SpanKernels& kern = spanKernels();
  Surface* t = s_.target;
  std::uint8_t* const base = t->data() + static_cast<std::size_t>(xl) * 4;
  const std::size_t pitch = static_cast<std::size_t>(t->pitch());
  const std::uint32_t k = p.k;
  const bool over = p.over;
  auto row = [&](int y) { return reinterpret_cast<std::uint32_t*>(base + y * pitch); };
  if (p.src == Src::Solid) {
    for (int y = yTop; y < yEnd; ++y) {
      if (over)
        kern.overSolid(row(y), n, k);
      else
        kern.fill(row(y), n, k);
    }
    return true;
  }
  // The texel walk as the row path starts it. A linear filter whose samples all fall on texel
  // centres is point sampling there; rows where it is not are left to the row path.
  const double half = p.linear ? 0.5 : 0.0;
  const std::int64_t bias = p.linear ? 128 : 0;
  const double px = static_cast<double>(xl) - x0;
  const double au = at0.u + ddx.u * px;
  const std::int64_t U = toFixed((au * texW_ - half) * 65536.0, kLimitPos) + bias;
  if (p.linear && ((U & 0xFF00) != 0 || (p.dU & 0xFFFF) != 0 || (p.dV & 0xFFFF) != 0))
    return false;
  const bool contiguous = p.dU == 65536 && (U >> 16) >= 0 && (U >> 16) + n <= texW_;
  // Texel columns, the same for every row.
  thread_local std::vector<std::int32_t> cols;
  thread_local std::vector<std::uint32_t> texels;
  if (!contiguous) {
    if (cols.size() < static_cast<std::size_t>(n)) {
      cols.resize(static_cast<std::size_t>(n));
      texels.resize(static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i)
      cols[static_cast<std::size_t>(i)] =
          static_cast<std::int32_t>(wrapAny(p.addrU, (U + p.dU * i) >> 16, texW_));
  }
  const std::uint32_t mod = k;
  // The texel row of each screen row: stepped in whole 16.16 steps where that is exact,
  // worked out per row as the row path does otherwise.
  const double vx = at0.v + ddx.v * px;
  std::int64_t stepV = 0;
  const bool stepped =
      exactRowStep(vx, ddy.v, texH_, half, static_cast<double>(yTop) - y0, stepV);
  std::int64_t V = 0;
  for (int y = yTop; y < yEnd; ++y) {
    const double py = static_cast<double>(y) - y0;
    if (stepped && y > yTop) {
      V += stepV;
    } else {
      const double av = vx + ddy.v * py;
      V = toFixed((av * texH_ - half) * 65536.0, kLimitPos) + bias;
    }
    if (p.linear && (V & 0xFF00) != 0) {
      Attr at;
      at.u = at0.u + ddx.u * px + ddy.u * py;
      at.v = vx + ddy.v * py;
      at.z = at0.z + ddx.z * px + ddy.z * py;
      span(y, xl, xr, at, p);
      continue;
    }
    const std::int64_t ty = wrapAny(p.addrV, V >> 16, texH_);
    const std::uint32_t* trow = tex_ + ty * static_cast<std::int64_t>(texPitch_);
    const std::uint32_t* sp;
    if (contiguous) {
      sp = trow + (U >> 16);
    } else {
      for (int i = 0; i < n; ++i) texels[static_cast<std::size_t>(i)] = trow[cols[static_cast<std::size_t>(i)]];
      sp = texels.data();
    }
    writeTexels(kern, row(y), sp, n, over, mod);
  }
  return true;
}

// Strip order (a, b, c, d): triangles abc and bcd. A parallelogram with one colour is drawn as
// one polygon (one span a row instead of two); anything else as the two triangles.
void Rasterizer::quad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                      const RasterVertex& d) {
  if (parallelogram(a, b, c, d)) return;
  triangle(a, b, c, false);
  triangle(b, c, d, true);
}

bool Rasterizer::parallelogram(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                               const RasterVertex& d) {
  auto near = [](float p, float q, float r, float s, float tol) {
    return std::fabs((static_cast<double>(p) + s) - (static_cast<double>(q) + r)) <= tol;
  };
  auto inside = [](const RasterVertex& v) {
    return std::fabs(v.x) <= kGuard && std::fabs(v.y) <= kGuard;
  };
  const bool simple =
      finiteVertex(a) && finiteVertex(b) && finiteVertex(c) && finiteVertex(d) && inside(a) && inside(b) && inside(c) &&
      inside(d) && a.colour == b.colour && b.colour == c.colour && c.colour == d.colour &&
      near(a.x, b.x, c.x, d.x, 1.0 / 512) && near(a.y, b.y, c.y, d.y, 1.0 / 512) &&
      near(a.u, b.u, c.u, d.u, 1e-6) && near(a.v, b.v, c.v, d.v, 1e-6) &&
      near(a.z, b.z, c.z, d.z, 1e-6);
  if (!simple) return false;
  const double area = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                      (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
  if (s_.cull == cull::Clockwise && area > 0) return true;
  if (s_.cull == cull::CounterClockwise && area < 0) return true;
  const RasterVertex* poly[4] = {&a, &b, &d, &c};
  rasterPolygon(poly, 4, a.colour);
  return true;
}

// ---- spans ---------------------------------------------------------------------------------

Rasterizer::SpanPlan Rasterizer::plan(const Attr& dx, Src src, std::uint32_t k, bool linear,
                                      bool gouraud) const {
  SpanPlan p;
  p.src = src;
  p.k = k;
  p.linear = linear;
  p.target32 = path_.target32;
  p.dz = dx.z;
  if (src == Src::TexK || src == Src::Generic) {
    p.dU = toFixed(dx.u * texW_ * 65536.0, kLimitStep);
    p.dV = toFixed(dx.v * texH_ * 65536.0, kLimitStep);
    p.addrU = addrKind(s_.addressU, texW_);
    p.addrV = addrKind(s_.addressV, texH_);
  }
  p.narrow = texW_ <= 32767 && texH_ <= 32767 &&
             static_cast<std::int64_t>(texPitch_) * texH_ < (std::int64_t{1} << 31);
  p.interp = gouraud && (src == Src::Gouraud || src == Src::Generic);
  if (p.interp)
    for (int ch = 0; ch < 4; ++ch) p.dC[ch] = toFixed(dx.c[ch] * 65536.0, kLimitStep);
  // Treat an opaque texture drawn with opaque modulation as a plain copy.
  p.over = path_.over;
  if (p.over && src == Src::TexK && path_.texOpaque && (k >> 24) == 255) p.over = false;
  if (p.over && src == Src::Solid && (k >> 24) == 255) p.over = false;
  return p;
}

void Rasterizer::span(int y, int x0, int x1, const Attr& at, const SpanPlan& p) {
  const SpanKernels& kern = spanKernels();
  const Src src = p.src;
  const std::uint32_t k = p.k;
  Surface* t = s_.target;
  const bool target32 = p.target32;
  std::uint8_t* row = t->data() + static_cast<std::size_t>(y) * t->pitch();
  float* zrow = s_.depth ? s_.depth->depth() + static_cast<std::size_t>(y) * s_.depth->width()
                         : nullptr;

  alignas(32) std::uint32_t buf[kChunk];
  alignas(32) std::uint32_t dbuf[kChunk];
  alignas(32) std::uint32_t cbuf[kChunk];

  // Fixed-point texture walk.
  std::int64_t U = 0, V = 0;
  const std::int64_t dU = p.dU, dV = p.dV;
  const int au = p.addrU, av = p.addrV;
  bool linear = p.linear;
  SampleFn sample = nullptr;
  const TexView tv{tex_, texPitch_, texW_, texH_};
  bool direct = false;  // rows of the texture are used as they are
  if (src == Src::TexK || src == Src::Generic) {
    const double half = linear ? 0.5 : 0.0;
    U = toFixed((at.u * texW_ - half) * 65536.0, kLimitPos);
    V = toFixed((at.v * texH_ - half) * 65536.0, kLimitPos);
    if (linear) {  // round to the 8-bit weights used by the filter
      U += 128;
      V += 128;
      // Whole-texel steps from a texel centre are point sampling.
      if ((U & 0xFF00) == 0 && (V & 0xFF00) == 0 && (dU & 0xFFFF) == 0 && (dV & 0xFFFF) == 0)
        linear = false;
    }
    sample = linear ? kSamplers<true>[au][av] : kSamplers<false>[au][av];
    if (!linear && dU == 65536 && dV == 0) {
      const std::int64_t tx = U >> 16, ty = V >> 16;
      direct = tx >= 0 && tx + (x1 - x0) <= texW_ && ty >= 0 && ty < texH_;
    }
  }
  // Point sampling in 32-bit steps for chunks that stay inside the texture (no addressing
  // needed); the general sampler takes the rest.
  const bool narrow = !linear && p.narrow;
  auto sampleChunk = [&](int n) {
    if (narrow && walkInside(U, dU, n, texW_, false) && walkInside(V, dV, n, texH_, false)) {
      kern.sampleNearest(buf, n, static_cast<std::int32_t>(U), static_cast<std::int32_t>(V),
                         n > 1 ? static_cast<std::int32_t>(dU) : 0,
                         n > 1 ? static_cast<std::int32_t>(dV) : 0, tv.p, tv.pitch);
    } else {
      chunkSampler(sample, au, av, linear, U, V, dU, dV, n, texW_, texH_)(buf, n, U, V, dU, dV, tv);
    }
  };

  // Gouraud colours in 16.16 with rounding.
  std::int64_t C[4] = {};
  const std::int64_t* const dC = p.dC;
  const bool interp = p.interp;
  if (interp)
    for (int ch = 0; ch < 4; ++ch) C[ch] = toFixed(at.c[ch] * 65536.0, kLimitPos) + 32768;
  double z = at.z;
  const bool over = p.over;
  const bool blendFast = path_.fastWrite;

  for (int x = x0; x < x1; x += kChunk) {
    const int n = std::min(kChunk, x1 - x);
    std::uint32_t* dst;
    if (target32) {
      dst = reinterpret_cast<std::uint32_t*>(row) + x;
    } else {
      rowToArgb(t->format(), row + static_cast<std::size_t>(x) * 2, dbuf, n);
      dst = dbuf;
    }

    const std::uint32_t* sp = nullptr;
    std::uint32_t mod = kWhite;
    switch (src) {
      case Src::Solid:
        break;
      case Src::Gouraud:
        for (int i = 0; i < n; ++i) {
          std::uint32_t c = 0;
          for (int ch = 0; ch < 4; ++ch) {
            const std::int64_t val = (C[ch] + dC[ch] * i) >> 16;
            c |= static_cast<std::uint32_t>(std::clamp<std::int64_t>(val, 0, 255)) << (24 - 8 * ch);
          }
          buf[i] = c;
        }
        sp = buf;
        break;
      case Src::TexK:
        if (direct) {
          sp = tv.p + (V >> 16) * tv.pitch + (U >> 16);
        } else {
          sampleChunk(n);
          sp = buf;
        }
        mod = k;
        break;
      case Src::Generic: {
        sampleChunk(n);
        for (int i = 0; i < n; ++i) {
          std::uint32_t d = k;
          if (interp) {
            d = 0;
            for (int ch = 0; ch < 4; ++ch) {
              const std::int64_t val = (C[ch] + dC[ch] * i) >> 16;
              d |= static_cast<std::uint32_t>(std::clamp<std::int64_t>(val, 0, 255))
                   << (24 - 8 * ch);
            }
          }
          cbuf[i] = d;
        }
        auto pick = [](std::uint32_t a, std::uint32_t tx, std::uint32_t d) {
          return a == arg::Texture ? tx : d;
        };
        auto combine = [&](std::uint32_t o, std::uint32_t a1, std::uint32_t a2, std::uint32_t tx,
                           std::uint32_t d) {
          switch (o) {
            case op::SelectArg1: return pick(a1, tx, d);
            case op::SelectArg2: return pick(a2, tx, d);
            case op::Modulate: return modulate(pick(a1, tx, d), pick(a2, tx, d));
            default: return d;
          }
        };
        for (int i = 0; i < n; ++i) {
          const std::uint32_t rgb = combine(s_.colorOp, s_.colorArg1, s_.colorArg2, buf[i], cbuf[i]);
          const std::uint32_t al = combine(s_.alphaOp, s_.alphaArg1, s_.alphaArg2, buf[i], cbuf[i]);
          buf[i] = (al & 0xFF000000u) | (rgb & 0xFFFFFFu);
        }
        sp = buf;
        break;
      }
    }

    if (blendFast) {
      if (!sp) {
        if (over)
          kern.overSolid(dst, n, k);
        else
          kern.fill(dst, n, k);
      } else {
        writeTexels(kern, dst, sp, n, over, mod);
      }
    } else {
      if (sp && mod != kWhite) {
        kern.modulate(buf, sp, n, mod);
        sp = buf;
      }
      writeGeneric(dst, zrow ? zrow + x : nullptr, sp, k, n, z, p.dz);
    }

    if (!target32) rowFromArgb(t->format(), dbuf, row + static_cast<std::size_t>(x) * 2, n);

    U += dU * n;
    V += dV * n;
    if (interp)
      for (int ch = 0; ch < 4; ++ch) C[ch] += dC[ch] * n;
    z += p.dz * n;
  }
}

// Per-pixel path: alpha test, depth, any blend factors. src null: the solid colour.
void Rasterizer::writeGeneric(std::uint32_t* dst, float* zrow, const std::uint32_t* src,
                              std::uint32_t solid, int n, double z, double dz) {
  const bool destNoAlpha = s_.target->format() == Format::X8R8G8B8 ||
                           s_.target->format() == Format::R5G6B5 ||
                           s_.target->format() == Format::X1R5G5B5;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t sc = src ? src[i] : solid;
    if (s_.alphaTest && !comparePasses<std::uint32_t>(s_.alphaFunc, sc >> 24, s_.alphaRef & 255)) continue;
    if (zrow) {
      const float zi = static_cast<float>(z + dz * i);
      if (s_.depthTest && !comparePasses(s_.zFunc, zi, zrow[i])) continue;
      if (s_.depthWrite) zrow[i] = zi;
    }
    if (!s_.blend) {
      dst[i] = sc;
      continue;
    }
    const std::uint32_t d = destNoAlpha ? (dst[i] | 0xFF000000u) : dst[i];
    std::uint32_t r = 0;
    for (int ch = 0; ch < 4; ++ch) {
      const std::uint32_t v = channel(sc, ch) * blendFactor(s_.srcBlend, sc, d, ch) +
                              channel(d, ch) * blendFactor(s_.destBlend, sc, d, ch);
      r |= std::min<std::uint32_t>(255, div255(v)) << (24 - 8 * ch);
    }
    dst[i] = r;
  }
}

// ---- lines and points ----------------------------------------------------------------------

// Rasterizer::line is in line_raster.cpp.

void Rasterizer::point(const RasterVertex& p) {
  if (!finiteVertex(p)) return;
  const double px = std::floor(static_cast<double>(p.x) + 0.5);
  const double py = std::floor(static_cast<double>(p.y) + 0.5);
  if (px < s_.clip.left || px >= s_.clip.right || py < s_.clip.top || py >= s_.clip.bottom) return;
  const int x = static_cast<int>(px), y = static_cast<int>(py);
  Attr at{}, none{};
  at.u = p.u;
  at.v = p.v;
  at.z = p.z;
  Src src;
  std::uint32_t k = p.colour;
  if (!tex_ || (path_.rgb == Part::Diff && path_.alpha == Part::Diff)) {
    src = Src::Solid;
  } else {
    src = Src::Generic;
  }
  bool linear = s_.magFilter == filter::Linear;
  span(y, x, x + 1, at, plan(none, src, k, linear, false));
}

}  // namespace gfx
