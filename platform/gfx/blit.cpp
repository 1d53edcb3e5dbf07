// Clears and copies of whole rectangles: no triangles, no render states.
#include "platform/gfx/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/pixel_format.h"
#include "platform/gfx/raster_math.h"
#include "platform/gfx/span_kernels.h"

namespace gfx {

// The colour is packed into the target's format once. The fill then picks a path by pixel size:
// 4-byte pixels, 2-byte pixels written in pairs, or single bytes.
void fillRect(Surface* target, const Rect& r, std::uint32_t argb) {
  const int bytes = formatBytes(target->format());
  const std::uint32_t p = packPixel(target->format(), argb);
  const auto fill = spanKernels().fill;
  const int w = r.right - r.left;
  std::uint8_t* const base = target->data();
  const std::size_t pitch = static_cast<std::size_t>(target->pitch());
  // When the rectangle's width covers the whole pitch, its rows lie end to end in memory and one
  // fill call covers them all. For a 640-pixel-wide surface with a 2560-byte pitch, rows 10 to 20
  // become a single run of 6400 pixels.
  if (bytes == 4 && static_cast<std::size_t>(w) * 4 == pitch) {  // whole rows: one run
    fill(reinterpret_cast<std::uint32_t*>(base + r.top * pitch), w * (r.bottom - r.top), p);
    target->contentChanged();
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = base + static_cast<std::size_t>(y) * pitch;
    if (bytes == 4) {
      fill(reinterpret_cast<std::uint32_t*>(row) + r.left, w, p);
    } else if (bytes == 2) {
      // 16-bit pixels are filled two at a time as 32-bit words. The row is first brought to a
      // 4-byte boundary with one pixel, and any odd pixel left over is written at the end.
      const auto v = static_cast<std::uint16_t>(p);
      std::uint8_t* q = row + 2 * static_cast<std::size_t>(r.left);
      int n = w;
      if (n > 0 && (reinterpret_cast<std::uintptr_t>(q) & 2) != 0) {  // to a 4-byte boundary
        std::memcpy(q, &v, 2);
        q += 2;
        --n;
      }
      // v * 0x10001 puts the 16-bit value in both halves of the word. With n = 5 after alignment,
      // two words cover four pixels and the fifth pixel is written at q + 8.
      fill(reinterpret_cast<std::uint32_t*>(q), n / 2, v * 0x10001u);
      if (n & 1) std::memcpy(q + 2 * static_cast<std::size_t>(n - 1), &v, 2);
    } else {
      // One-byte formats take the low byte of the packed value.
      std::memset(row + r.left, static_cast<int>(p & 255), static_cast<std::size_t>(w));
    }
  }
  // The surface is told its content changed after the write, on every path.
  target->contentChanged();
}

void fillDepth(Surface* depth, const Rect& r, float z) {
  // The frame's depth clear is usually never read (2D drawing tests no depth): defer it.
  if (r.left == 0 && r.top == 0 && r.right == depth->width() && r.bottom == depth->height()) {
    depth->clearWholeDepth(z);
    return;
  }
  for (int y = r.top; y < r.bottom; ++y)
    std::fill_n(depth->depth() + static_cast<std::size_t>(y) * depth->width() + r.left,
                r.right - r.left, z);
}

void copyRect(Surface* src, const Rect& sr, Surface* dst, const Rect& dr, bool linear) {
  const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  const int sb = formatBytes(src->format()), db = formatBytes(dst->format());
  // Same size and same format need no conversion, so each row is copied as raw bytes.
  if (sw == dw && sh == dh && src->format() == dst->format()) {
    // memmove: source and destination may be the same surface
    if (src == dst && sr.top < dr.top) {
      for (int y = sh - 1; y >= 0; --y)
        std::memmove(dst->data() + static_cast<std::size_t>(dr.top + y) * dst->pitch() + dr.left * db,
                     src->data() + static_cast<std::size_t>(sr.top + y) * src->pitch() + sr.left * sb,
                     static_cast<std::size_t>(dw) * db);
    } else {
      for (int y = 0; y < sh; ++y)
        std::memmove(dst->data() + static_cast<std::size_t>(dr.top + y) * dst->pitch() + dr.left * db,
                     src->data() + static_cast<std::size_t>(sr.top + y) * src->pitch() + sr.left * sb,
                     static_cast<std::size_t>(dw) * db);
    }
    dst->contentChanged();
    return;
  }
  // General case through ARGB; the source is read whole first, so overlap is harmless.
  const std::uint32_t* s = src->argb();
  // Without an ARGB copy of the source there is nothing to read, so nothing is copied.
  if (!s) return;
  const int sp = src->argbPitchPixels();
  std::vector<std::uint32_t> copy;
  // When source and destination are the same surface, its ARGB pixels are snapshotted first, so
  // the rows written below never feed later reads.
  if (src == dst) {
    copy.assign(s, s + static_cast<std::size_t>(sp) * src->height());
    s = copy.data();
  }
  std::vector<std::uint32_t> line(static_cast<std::size_t>(dw));
  for (int y = 0; y < dh; ++y) {
    // Each destination pixel centre is mapped to source coordinates. With sw = 2 and dw = 4, x =
    // 0, 1, 2 and 3 sample at -0.25, 0.25, 0.75 and 1.25.
    const double fy = (y + 0.5) * sh / dh - 0.5;
    for (int x = 0; x < dw; ++x) {
      const double fx = (x + 0.5) * sw / dw - 0.5;
      if (!linear) {
        // The nearest source pixel is taken, clamped to the rectangle: -0.25 rounds to 0.
        const int ix = std::clamp(static_cast<int>(std::floor(fx + 0.5)), 0, sw - 1);
        const int iy = std::clamp(static_cast<int>(std::floor(fy + 0.5)), 0, sh - 1);
        line[static_cast<std::size_t>(x)] = s[static_cast<std::size_t>(sr.top + iy) * sp + sr.left + ix];
      } else {
        const double flx = std::floor(fx), fly = std::floor(fy);
        // The fractional position is kept in 1/256 steps for lerpArgb; 1.25 gives 64.
        const auto fu = static_cast<std::uint32_t>((fx - flx) * 256.0);
        const auto fv = static_cast<std::uint32_t>((fy - fly) * 256.0);
        // The two neighbours are clamped to the rectangle, so at the last column xb equals xa and
        // the edge pixel is repeated.
        const int xa = std::clamp(static_cast<int>(flx), 0, sw - 1), xb = std::min(xa + 1, sw - 1);
        const int ya = std::clamp(static_cast<int>(fly), 0, sh - 1), yb = std::min(ya + 1, sh - 1);
        const std::uint32_t* ra = s + static_cast<std::size_t>(sr.top + ya) * sp + sr.left;
        const std::uint32_t* rb = s + static_cast<std::size_t>(sr.top + yb) * sp + sr.left;
        line[static_cast<std::size_t>(x)] = lerpArgb(lerpArgb(ra[xa], ra[xb], fu), lerpArgb(rb[xa], rb[xb], fu), fv);
      }
    }
    // Each finished ARGB line is converted into the destination's format at the destination
    // rectangle's position.
    rowFromArgb(dst->format(), line.data(),
                dst->data() + static_cast<std::size_t>(dr.top + y) * dst->pitch() + dr.left * db, dw);
  }
  dst->contentChanged();
}

}  // namespace gfx
