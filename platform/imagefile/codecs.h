// Internal pieces of the image-file layer: header probing, per-format decoders and encoders,
// resampling. Decoders are only called on bytes that probeImage accepted.
#pragma once

#include "platform/imagefile/image_file.h"

namespace imagefile::detail {

using Bytes = std::span<const std::uint8_t>;

// Detects the format from the content, reads the header into `info` and checks the limits and
// that the data the header promises can be present. Allocates nothing.
Status probeImage(Bytes bytes, const Limits& limits, ImageInfo& info);
// The same on the start of a file of fileSize bytes (at least 128 of them, or the whole file).
// Truncated with needMore set: the answer needs bytes past `bytes`, which the file has.
Status probeImage(Bytes bytes, std::uint64_t fileSize, const Limits& limits, ImageInfo& info, bool& needMore);

// Each decoder fills `out` with info.width x info.height ARGB pixels or fails.
Status decodeWithSdl(Bytes bytes, const ImageInfo& info, ArgbImage& out);  // BMP, PNG, JPEG
Status decodeTga(Bytes bytes, const ImageInfo& info, ArgbImage& out);
Status decodeDds(Bytes bytes, const ImageInfo& info, ArgbImage& out);

Status encodeBmp(const ArgbView& view, std::vector<std::uint8_t>& out);
Status encodePng(const ArgbView& view, std::vector<std::uint8_t>& out);
Status encodeJpeg(const ArgbView& view, std::vector<std::uint8_t>& out);
Status encodeDds(SaveFormat format, const ArgbView& view, std::vector<std::uint8_t>& out);

// The whole of `src` stretched onto width x height.
ArgbImage resample(const ArgbImage& src, int width, int height, Filter filter);

// Widens an n-bit channel value to 8 bits by repeating its bits (31 -> 255, 16 -> 132); wider
// values keep their top 8 bits.
inline unsigned widenChannel(std::uint32_t value, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return unsigned(value >> (bits - 8)) & 255;
  unsigned out = 0;
  for (int shift = 8 - bits;; shift -= bits) {
    out |= shift >= 0 ? value << shift : value >> -shift;
    if (shift <= 0) break;
  }
  return out & 255;
}

// Little-endian field readers; callers check bounds first.
inline std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}
inline void put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(std::uint8_t(x));
  v.push_back(std::uint8_t(x >> 8));
}
inline void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

}  // namespace imagefile::detail
