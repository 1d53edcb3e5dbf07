// Circle and ellipse outlines, plotted pixel by pixel into the open surface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/core_data.h"
#include "engine/draw2d/draw2d_state.h"
#include "engine/draw2d/pixel_rule.h"
#include "engine/tread.h"

namespace {

using i64 = std::int64_t;
using i128 = __int128;

// Plots points of an outline: skipped when a coordinate is negative or beyond the surface's
// width or height, then written by the pixel rule.
struct Plotter {
  PixelTarget target;
  i64 surfaceWidth, surfaceHeight;
  std::uint32_t colour;
  void operator()(i64 x, i64 y) const {
    if (x < 0 || y < 0 || x > surfaceWidth || y > surfaceHeight) return;
    target.write(x, y, colour);
  }
};

// The circle walk keeps d = F(x, y) = x^2 - x + y^2 + y - (r^2 + 2r - 1) at every step (each
// branch adds exactly F's change), and while it runs y is the largest value with
// F(x - 1, y) < 0. So the state at any x can be had without walking there, and only the
// stretches of x that can reach the surface need walking: every point has cx +- x or cy +- x
// as a coordinate.
i128 CircleF(i64 x, i64 y, i64 r) {
  return i128(x) * x - x + i128(y) * y + y - (i128(r) * r + 2 * i128(r) - 1);
}

i64 CircleY(i64 x, i64 r) {  // x >= 1, inside the walk
  const i128 t = i128(r) * r + 2 * i128(r) - 1 - i128(x - 1) * (x - 2);  // y^2 + y < t
  if (t <= 0) return -1;
  i64 y = static_cast<i64>((std::sqrt(4.0L * static_cast<long double>(t) + 1.0L) - 1.0L) / 2.0L);
  if (y < 0) y = 0;
  while (i128(y + 1) * (y + 1) + (y + 1) < t) ++y;
  while (y > 0 && i128(y) * y + y >= t) --y;
  return y;
}

// The walk's last x: the first x >= 1 whose y is at most x.
i64 CircleEnd(i64 r) {
  i64 lo = 1, hi = r + 1;
  while (lo < hi) {
    const i64 mid = lo + (hi - lo) / 2;
    if (CircleY(mid, r) <= mid)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void Circle(const Plotter& plot, i64 cx, i64 cy, i64 r) {
  auto eight = [&](i64 x, i64 y) {
    plot(cx + x, cy + y);
    plot(cx - x, cy + y);
    plot(cx + x, cy - y);
    plot(cx - x, cy - y);
    plot(cx + y, cy + x);
    plot(cx - y, cy + x);
    plot(cx + y, cy - x);
    plot(cx - y, cy - x);
  };
  if (r <= 0) {  // the walk plots its start and stops
    eight(0, r);
    return;
  }
  const i64 end = CircleEnd(r);
  // Stretches of x whose points can land on the surface.
  const i64 w = plot.surfaceWidth, h = plot.surfaceHeight;
  std::pair<i64, i64> spans[4] = {{-cx, w - cx}, {cx - w, cx}, {-cy, h - cy}, {cy - h, cy}};
  for (auto& s : spans) s = {std::max<i64>(s.first, 0), std::min<i64>(s.second, end)};
  std::sort(std::begin(spans), std::end(spans));
  i64 next = 0;  // first x not yet walked
  for (const auto& [a0, b] : spans) {
    const i64 a = std::max(a0, next);
    if (a > b) continue;
    i64 x = a, y = a == 0 ? r : CircleY(a, r);
    i64 d = static_cast<i64>(CircleF(x, y, r));
    eight(x, y);
    while (x < b) {
      if (d < 0) {
        d += 2 * x;
      } else {
        d += 2 * (x - y);
        --y;
      }
      ++x;
      eight(x, y);
    }
    next = b + 1;
  }
}

// Steps k = lo..hi (inclusive) for which p0 + s k lies in [a, b]; s is -1, 0 or 1.
std::pair<i64, i64> StepsInside(i64 p0, i64 s, i64 lo, i64 hi, i64 a, i64 b) {
  if (s == 0) return (p0 >= a && p0 <= b) ? std::pair{lo, hi} : std::pair{i64{1}, i64{0}};
  const i64 k0 = s > 0 ? a - p0 : p0 - b, k1 = s > 0 ? b - p0 : p0 - a;
  return {std::max(lo, k0), std::min(hi, k1)};
}

// One unit at a time towards the target in x and y together, four mirrored points after each
// step. Only the steps whose points can reach the surface are walked: within a run each
// offset moves by one a step or stands still, so those steps are a few ranges.
void Ellipse(const Plotter& plot, i64 cx, i64 cy, i64 rx, i64 ry) {
  const i64 w = plot.surfaceWidth, h = plot.surfaceHeight;
  // Offsets whose mirrored coordinate can be on the surface: c + p or c - p in [0, limit].
  const std::pair<i64, i64> xWindows[2] = {{-cx, w - cx}, {cx - w, cx}};
  const std::pair<i64, i64> yWindows[2] = {{-cy, h - cy}, {cy - h, cy}};
  auto four = [&](i64 px, i64 py) {
    plot(cx + px, cy + py);
    plot(cx - px, cy + py);
    plot(cx + px, cy - py);
    plot(cx - px, cy - py);
  };
  i64 px = 0, py = ry;
  const float fx = static_cast<float>(rx), fy = static_cast<float>(ry);
  for (float t = 0.0f; t < 2.0f; t += 0.001f) {
    const i64 tx = static_cast<i64>(std::trunc(std::sin(t) * fx));
    const i64 ty = static_cast<i64>(std::trunc(std::cos(t) * fy));
    const i64 ax = tx > px ? tx - px : px - tx, ay = ty > py ? ty - py : py - ty;
    const i64 sx = tx > px ? 1 : (tx < px ? -1 : 0), sy = ty > py ? 1 : (ty < py ? -1 : 0);
    // Steps 1..min both offsets move; after that only the one with further to go.
    const i64 both = std::min(ax, ay), all = std::max(ax, ay);
    const std::pair<i64, i64> parts[2] = {{1, both}, {both + 1, all}};
    for (int part = 0; part < 2; ++part) {
      const auto [lo, hi] = parts[part];
      if (lo > hi) continue;
      // Within a part an offset is p + s k while it moves, its target once it has arrived.
      const bool xMoves = hi <= ax, yMoves = hi <= ay;
      const i64 x0 = xMoves ? px : tx, xs = xMoves ? sx : 0;
      const i64 y0 = yMoves ? py : ty, ys = yMoves ? sy : 0;
      std::pair<i64, i64> ranges[4];
      int n = 0;
      for (const auto& xw : xWindows)
        for (const auto& yw : yWindows) {
          const auto a = StepsInside(x0, xs, lo, hi, xw.first, xw.second);
          const auto b = StepsInside(y0, ys, lo, hi, yw.first, yw.second);
          const std::pair<i64, i64> r{std::max(a.first, b.first), std::min(a.second, b.second)};
          if (r.first <= r.second) ranges[n++] = r;
        }
      for (int i = 1; i < n; ++i)  // in order of their first step, so overlaps plot once
        for (int j = i; j > 0 && ranges[j] < ranges[j - 1]; --j) std::swap(ranges[j], ranges[j - 1]);
      i64 next = lo;
      for (int i = 0; i < n; ++i) {
        for (i64 k = std::max(ranges[i].first, next); k <= ranges[i].second; ++k)
          four(x0 + xs * k, y0 + ys * k);
        next = std::max(next, ranges[i].second + 1);
      }
    }
    px = tx;
    py = ty;
  }
}

Plotter MakePlotter(const Draw2dState& s) {
  return Plotter{PixelTarget(s), s.surfaceWidth, s.surfaceHeight,
                 s.coreData ? s.coreData->inkColour : 0xFFFFFFFFu};
}

}  // namespace

void DrawCircle(int x, int y, int radius) {
  Draw2dState& s = Draw2dLibraryState();
  LockPixels();
  if (s.locked) Circle(MakePlotter(s), x, y, radius);
  UnlockPixels();
}

void DrawEllipse(int x, int y, int xRadius, int yRadius) {
  Draw2dState& s = Draw2dLibraryState();
  LockPixels();
  if (s.locked) Ellipse(MakePlotter(s), x, y, xRadius, yRadius);
  UnlockPixels();
}
