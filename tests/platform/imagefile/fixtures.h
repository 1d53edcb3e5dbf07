// Byte-level builders for tiny image files, so each test shows the exact bytes it feeds in.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/imagefile/image_file.h"

namespace imagefile {
inline void PrintTo(Status s, std::ostream* os) { *os << statusText(s); }
}  // namespace imagefile

namespace imagefile::test {

using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<std::uint32_t>>;  // top row first

inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Palette indices (bpp 1, 4, 8) or raw little-endian pixel values (bpp 16, 24, 32), packed into
// rows padded to four bytes, bottom row first unless topDown.
inline Bytes packBmpRows(int bpp, const Rows& rows, bool topDown) {
  Bytes out;
  const int n = int(rows.size());
  for (int i = 0; i < n; ++i) {
    const auto& row = rows[topDown ? i : n - 1 - i];
    const std::size_t start = out.size();
    if (bpp < 8) {
      std::uint32_t acc = 0;
      int used = 0;
      for (std::uint32_t v : row) {
        acc = acc << bpp | v;
        used += bpp;
        if (used == 8) { out.push_back(std::uint8_t(acc)); acc = 0; used = 0; }
      }
      if (used) out.push_back(std::uint8_t(acc << (8 - used)));
    } else {
      for (std::uint32_t v : row)
        for (int k = 0; k < bpp / 8; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
    }
    while ((out.size() - start) % 4) out.push_back(0);
  }
  return out;
}

struct BmpSpec {
  int width = 0;
  int height = 0;  // negative: top-down
  int bpp = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  Bytes data;
  std::uint32_t headerSize = 40;       // 12: OS/2 core header; 108: with masks incl. alpha
  std::array<std::uint32_t, 4> masks{};  // R, G, B, A
};

inline Bytes makeBmp(const BmpSpec& s) {
  Bytes info;
  put32(info, s.headerSize);
  if (s.headerSize == 12) {
    put16(info, std::uint32_t(s.width));
    put16(info, std::uint32_t(s.height));
    put16(info, 1);
    put16(info, std::uint32_t(s.bpp));
  } else {
    put32(info, std::uint32_t(s.width));
    put32(info, std::uint32_t(s.height));
    put16(info, 1);
    put16(info, std::uint32_t(s.bpp));
    put32(info, s.compression);
    put32(info, std::uint32_t(s.data.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, std::uint32_t(s.palette.size()));
    put32(info, 0);
    if (s.headerSize >= 56)
      for (std::uint32_t m : s.masks) put32(info, m);
    while (info.size() < s.headerSize) info.push_back(0);
    if (s.headerSize == 40 && s.compression == 3)
      for (int i = 0; i < 3; ++i) put32(info, s.masks[i]);
  }
  for (std::uint32_t c : s.palette) {
    info.push_back(std::uint8_t(c));
    info.push_back(std::uint8_t(c >> 8));
    info.push_back(std::uint8_t(c >> 16));
    if (s.headerSize != 12) info.push_back(0);
  }
  Bytes file = {'B', 'M'};
  put32(file, std::uint32_t(14 + info.size() + s.data.size()));
  put32(file, 0);
  put32(file, std::uint32_t(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), s.data.begin(), s.data.end());
  return file;
}

// A PNG whose IHDR claims w x h, then an ancillary chunk of `filler` zero bytes when asked for,
// then an empty IDAT. Checksums are left zero: only decoding looks at them.
inline Bytes makePngHeader(std::uint32_t w, std::uint32_t h, std::uint8_t depth = 8, std::uint8_t colourType = 6,
                           std::size_t filler = 0) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&b](const char* type, const Bytes& body) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(body.size() >> s));
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), body.begin(), body.end());
    b.insert(b.end(), 4, 0);
  };
  Bytes ihdr;
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(std::uint8_t(v >> s));
  ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
  chunk("IHDR", ihdr);
  if (filler) chunk("zzZz", Bytes(filler));
  chunk("IDAT", {});
  return b;
}

// An 18-byte TGA header followed by optional colour map and data.
inline Bytes makeTga(int type, int width, int height, int bpp, std::uint8_t descriptor, const Bytes& colourMap,
                     int mapEntries, int mapBits, const Bytes& data) {
  Bytes b = {0, std::uint8_t(mapEntries ? 1 : 0), std::uint8_t(type)};
  put16(b, 0);
  put16(b, std::uint32_t(mapEntries));
  b.push_back(std::uint8_t(mapBits));
  put16(b, 0);
  put16(b, 0);
  put16(b, std::uint32_t(width));
  put16(b, std::uint32_t(height));
  b.push_back(std::uint8_t(bpp));
  b.push_back(descriptor);
  b.insert(b.end(), colourMap.begin(), colourMap.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A 128-byte DDS header: pixel-format flags, four-character code or bit count and masks.
inline Bytes makeDds(int width, int height, std::uint32_t pfFlags, const char* fourCc, std::uint32_t bits,
                     std::array<std::uint32_t, 4> masks, const Bytes& data, std::uint32_t mipLevels = 0) {
  Bytes b = {'D', 'D', 'S', ' '};
  put32(b, 124);
  put32(b, 0x1007 | (mipLevels ? 0x20000 : 0));
  put32(b, std::uint32_t(height));
  put32(b, std::uint32_t(width));
  put32(b, 0);
  put32(b, 0);
  put32(b, mipLevels);
  for (int i = 0; i < 11; ++i) put32(b, 0);
  put32(b, 32);
  put32(b, pfFlags);
  for (int i = 0; i < 4; ++i) b.push_back(fourCc ? std::uint8_t(fourCc[i]) : 0);
  put32(b, bits);
  for (std::uint32_t m : masks) put32(b, m);
  put32(b, 0x1000);
  for (int i = 0; i < 4; ++i) put32(b, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

}  // namespace imagefile::test
