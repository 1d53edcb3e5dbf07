// Stretching a whole ARGB picture onto another size: point sampling (pixel centres) or a box
// filter that averages each destination pixel's exact footprint. Works row by row so the extra
// memory stays one source row.
#include <algorithm>
#include <cmath>

#include "platform/imagefile/codecs.h"

namespace imagefile::detail {
namespace {

// Describes one destination pixel's reach along one axis: the first source index, and one weight
// for each consecutive source pixel from there.
struct Taps {
  int first = 0;
  std::vector<float> weights;
};

// Destination i covers the source span [i*scale, (i+1)*scale), and each overlapped source pixel is
// weighted by its overlap divided by scale, so the weights sum to 1. With src 3 and dst 2, scale
// is 1.5: pixel 0 gets weights 0.667 and 0.333 from sources 0 and 1, and pixel 1 gets 0.333 and
// 0.667 from sources 1 and 2.
std::vector<Taps> boxTaps(int src, int dst) {
  std::vector<Taps> taps(static_cast<std::size_t>(dst));
  const double scale = double(src) / dst;
  for (int i = 0; i < dst; ++i) {
    const double lo = i * scale, hi = (i + 1) * scale;
    const int first = int(std::floor(lo));
    // The clamp keeps a hi that rounds a hair past src from reaching a source pixel that does not
    // exist.
    const int last = std::min(src - 1, int(std::ceil(hi)) - 1);
    taps[i].first = first;
    for (int j = first; j <= last; ++j)
      taps[i].weights.push_back(float((std::min(double(j + 1), hi) - std::max(double(j), lo)) / scale));
  }
  return taps;
}

// Works as a separable filter: each destination row first sums its vertical taps into a float copy
// of one source row (four channels per pixel), and the horizontal taps then read that row.
ArgbImage boxResample(const ArgbImage& src, int width, int height) {
  ArgbImage dst{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
  const std::vector<Taps> across = boxTaps(src.width, width), down = boxTaps(src.height, height);
  std::vector<float> column(std::size_t(src.width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(column.begin(), column.end(), 0.0f);
    const Taps& ty = down[y];
    for (std::size_t k = 0; k < ty.weights.size(); ++k) {
      const std::uint32_t* row = src.pixels.data() + std::size_t(ty.first + int(k)) * src.width;
      const float w = ty.weights[k];
      for (int x = 0; x < src.width; ++x)
        for (int c = 0; c < 4; ++c) column[std::size_t(x) * 4 + c] += w * float(row[x] >> (8 * c) & 255);
    }
    std::uint32_t* out = dst.pixels.data() + std::size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const Taps& tx = across[x];
      float sum[4] = {};
      for (std::size_t k = 0; k < tx.weights.size(); ++k)
        for (int c = 0; c < 4; ++c) sum[c] += tx.weights[k] * column[std::size_t(tx.first + int(k)) * 4 + c];
      std::uint32_t px = 0;
      // Rounded to nearest and clamped to 0..255, since float sums can stray just past the ends.
      for (int c = 0; c < 4; ++c) px |= std::uint32_t(std::clamp(int(sum[c] + 0.5f), 0, 255)) << (8 * c);
      out[x] = px;
    }
  }
  return dst;
}

// Takes the source pixel under each destination pixel's centre: floor((2x+1)*src / (2*dst)). With
// src 3 and dst 2, x=0 gives 3/4 = 0 and x=1 gives 9/4 = 2. The 64-bit product keeps large sizes
// from overflowing.
ArgbImage pointResample(const ArgbImage& src, int width, int height) {
  ArgbImage dst{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
  std::vector<int> columns(static_cast<std::size_t>(width));
  // Source columns are worked out once and reused for every row.
  for (int x = 0; x < width; ++x) columns[x] = int((std::int64_t(2 * x + 1) * src.width) / (std::int64_t(2) * width));
  for (int y = 0; y < height; ++y) {
    const int sy = int((std::int64_t(2 * y + 1) * src.height) / (std::int64_t(2) * height));
    const std::uint32_t* row = src.pixels.data() + std::size_t(sy) * src.width;
    std::uint32_t* out = dst.pixels.data() + std::size_t(y) * width;
    for (int x = 0; x < width; ++x) out[x] = row[columns[x]];
  }
  return dst;
}

}  // namespace

ArgbImage resample(const ArgbImage& src, int width, int height, Filter filter) {
  // When the size already matches, a copy comes back and neither filter runs.
  if (width == src.width && height == src.height) return src;
  return filter == Filter::Point ? pointResample(src, width, height) : boxResample(src, width, height);
}

}  // namespace imagefile::detail
