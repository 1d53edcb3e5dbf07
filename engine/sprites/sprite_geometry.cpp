// Quad corners, texture coordinates and the trigonometry behind them.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/sprites/sprite_table.h"

namespace {
constexpr double kPi = 3.1415927410125732;
constexpr double kDegToRad = 0.01745329238474369;
}  // namespace

// Entry i holds the cosine and sine of i whole degrees, converted to radians through float first;
// AngleCosSin reads them for whole-degree angles.
void FillTrigTables(SpriteModule& m) {
  for (int i = 0; i < 360; ++i) {
    const float arg = static_cast<float>(i * kPi / 180.0);
    m.cosTable[i] = static_cast<float>(std::cos(static_cast<double>(arg)));
    m.sinTable[i] = static_cast<float>(std::sin(static_cast<double>(arg)));
  }
}

void AngleCosSin(float angle, float& c, float& s) {
  // The range test comes first so that huge, negative and NaN angles never reach the index.
  if (angle >= 0.0f && angle < 360.0f && std::trunc(angle) == angle) {
    // Only whole degrees 0 to 359 reach here, e.g. 90 reads entry 90; 360, -90 and 45.5 go through
    // the computed path below.
    const int a = static_cast<int>(angle);
    c = TheSpriteState().cosTable[a];
    s = TheSpriteState().sinTable[a];
    return;
  }
  const float r = static_cast<float>(static_cast<double>(angle) * kDegToRad);
  c = static_cast<float>(std::cos(static_cast<double>(r)));
  s = static_cast<float>(std::sin(static_cast<double>(r)));
  if (!std::isfinite(c) || !std::isfinite(s)) {
    c = 1.0f;
    s = 0.0f;
  }
}

std::int32_t TruncToInt(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

void ComputeQuadAt(SpriteRecord& r, float x, float y) {
  // Whole pixels of the position; kept in floating point so that no size or offset overflows.
  const float px = std::trunc(x), py = std::trunc(y);

  // The rectangle relative to the hot spot's pixel.
  double left, right, top, bottom;
  // Scaled case: width 32, offsetX 16 and scaleX 1.5 give ox 24 and w 48, so left is -24 and right
  // is 24; offset and size are truncated separately, so the hot spot stays on a whole pixel.
  if (r.sizeX == 0) {
    const float ox = std::trunc(static_cast<float>(r.offsetX) * r.scaleX);
    const float oy = std::trunc(static_cast<float>(r.offsetY) * r.scaleY);
    const float w = std::trunc(static_cast<float>(r.width) * r.scaleX);
    const float h = std::trunc(static_cast<float>(r.height) * r.scaleY);
    left = -static_cast<double>(ox);
    right = left + w;
    top = -static_cast<double>(oy);
    bottom = top + h;
  } else {
    // An explicit size uses the unscaled offset, so the hot spot is not scaled with it.
    left = -static_cast<double>(r.offsetX);
    right = left + r.sizeX;
    top = -static_cast<double>(r.offsetY);
    bottom = top + r.sizeY;
  }
  // The half-pixel shift puts texel centres on pixel centres.
  left -= 0.5;
  right -= 0.5;
  top -= 0.5;
  bottom -= 0.5;

  SpriteVertex* q = r.quad;
  // Without rotation the corners are the rectangle added to the pixel position: at px 100 the
  // example spans x 75.5 to 123.5.
  if (r.angle == 0.0f) {
    const float l = static_cast<float>(px + left), rt = static_cast<float>(px + right);
    const float t = static_cast<float>(py + top), b = static_cast<float>(py + bottom);
    q[0].x = l, q[0].y = t;
    q[1].x = rt, q[1].y = t;
    q[2].x = l, q[2].y = b;
    q[3].x = rt, q[3].y = b;
    return;
  }
  float c, s;
  AngleCosSin(r.angle, c, s);
  const float cx[4] = {static_cast<float>(left), static_cast<float>(right),
                       static_cast<float>(left), static_cast<float>(right)};
  const float cy[4] = {static_cast<float>(top), static_cast<float>(top),
                       static_cast<float>(bottom), static_cast<float>(bottom)};
  // Each corner is rotated about the hot spot's pixel; with y pointing down, 90 degrees (c 0, s 1)
  // moves the top-right corner (23.5, -24.5) to (24.5, 23.5), which is clockwise on screen.
  for (int i = 0; i < 4; ++i) {
    q[i].x = (cx[i] * c - cy[i] * s) + px;
    q[i].y = (cx[i] * s + cy[i] * c) + py;
  }
}

void ComputeTextureCoords(SpriteRecord& r) {
  SpriteVertex* q = r.quad;
  float u0 = 0.0f, u1 = r.uLimit, v0 = 0.0f, v1 = r.vLimit;
  if (r.kind == 1 && r.across > 0 && r.down > 0) {
    // Clamped so that a stale frame index can never point outside the strip.
    std::int64_t frame = r.frame;
    // The product is taken in 64 bits so that large across and down values cannot overflow.
    const std::int64_t count = static_cast<std::int64_t>(r.across) * r.down;
    if (frame < 0) frame = 0;
    if (frame >= count) frame = count - 1;
    // Example: across 4, down 2 and frame 5 give column 1 and row 1, so u runs 0.25 to 0.5 and v
    // runs 0.5 to 1 at limits 1; frame 9 is clamped to 7.
    const std::int64_t column = frame % r.across, row = frame / r.across;
    const float fu = r.uLimit / static_cast<float>(r.across);
    const float fv = r.vLimit / static_cast<float>(r.down);
    u0 = static_cast<float>(column) * fu;
    u1 = u0 + fu;
    // v1 is counted back from vLimit, so the bottom row ends exactly at vLimit.
    v1 = r.vLimit - static_cast<float>(r.down - row - 1) * fv;
    v0 = v1 - fv;
  }
  // Mirroring and flipping swap the coordinates, not the corners, so the quad's positions stay
  // put.
  if (r.mirrored) std::swap(u0, u1);
  if (r.flipped) std::swap(v0, v1);
  q[0].u = u0, q[0].v = v0;
  q[1].u = u1, q[1].v = v0;
  q[2].u = u0, q[2].v = v1;
  q[3].u = u1, q[3].v = v1;
}

void SetDiffuse(SpriteRecord& r) {
  // Packed as ARGB: alpha 255 with red 255, green 0 and blue 0 gives 0xFFFF0000, the same on all
  // four corners.
  const std::uint32_t d = static_cast<std::uint32_t>(r.alpha) << 24 |
                          static_cast<std::uint32_t>(r.red) << 16 |
                          static_cast<std::uint32_t>(r.green) << 8 |
                          static_cast<std::uint32_t>(r.blue);
  for (SpriteVertex& v : r.quad) v.diffuse = d;
}
