// DDS reading and writing: level 0 of uncompressed (any channel masks of 8 to 32 bits) and
// DXT1-5 files. Compression uses stb_dxt; the one-bit-alpha blocks of DXT1 are finished here
// because stb_dxt only writes four-colour blocks.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/imagefile/codecs.h"

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

namespace imagefile::detail {
namespace {

using Rgb = std::array<int, 3>;

// Packs four 8-bit channels into one 0xAARRGGBB word. Callers keep each argument within 0..255,
// because a larger value would spill into the next channel.
constexpr std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// Widens 5:6:5 to 8 bits per channel by copying each field's top bits into the freed low bits. The
// maximum of each field (31 or 63) becomes 255 and 0 stays 0. For example, red 16 gives 16<<3 |
// 16>>2 = 128 | 4 = 132.
Rgb expand565(unsigned c) {
  const unsigned r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
  return {int(r << 3 | r >> 2), int(g << 2 | g >> 4), int(b << 3 | b >> 2)};
}

// The four colours of a block; a DXT1 block with c0 <= c1 has three and transparent black.
void blockPalette(const std::uint8_t* block, bool allowThreeColour, std::uint32_t pal[4]) {
  // The two endpoints are compared as raw 16-bit words, not as expanded colours. Only the order in
  // which they are stored chooses the block's mode.
  const unsigned c0 = le16(block), c1 = le16(block + 2);
  const Rgb a = expand565(c0), b = expand565(c1);
  pal[0] = argb(255, a[0], a[1], a[2]);
  pal[1] = argb(255, b[0], b[1], b[2]);
  // Without allowThreeColour (the colour half of DXT2-5), a block always decodes with four
  // colours, whatever the endpoint order. The two inner colours sit at thirds with integer
  // truncation, so endpoints 255 and 0 give 170 and 85.
  if (c0 > c1 || !allowThreeColour) {
    pal[2] = argb(255, (2 * a[0] + b[0]) / 3, (2 * a[1] + b[1]) / 3, (2 * a[2] + b[2]) / 3);
    pal[3] = argb(255, (a[0] + 2 * b[0]) / 3, (a[1] + 2 * b[1]) / 3, (a[2] + 2 * b[2]) / 3);
  } else {
    // In three-colour mode, index 2 is the midpoint and index 3 is transparent black (0x00000000).
    // This is the only way a DXT1 block carries alpha.
    pal[2] = argb(255, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    pal[3] = 0;
  }
}

// Sixteen 2-bit indices, lowest bits first, pick palette entries for the 4x4 pixels in row-major
// order.
void decodeColourBlock(const std::uint8_t* block, bool dxt1, std::uint32_t out[16]) {
  std::uint32_t pal[4];
  blockPalette(block, dxt1, pal);
  const std::uint32_t indices = le32(block + 4);
  for (int i = 0; i < 16; ++i) out[i] = pal[indices >> (2 * i) & 3];
}

// The block holds two 8-bit alpha endpoints followed by 48 bits of 3-bit indices.
void decodeAlphaBlock(const std::uint8_t* block, std::uint8_t out[16]) {
  const unsigned a0 = block[0], a1 = block[1];
  unsigned pal[8] = {a0, a1};
  // When a0 > a1 there are eight levels: the endpoints and six values at sevenths. Otherwise there
  // are four values at fifths plus 0 and 255 at indices 6 and 7. For example, a0=10 and a1=60 give
  // 10, 60, 20, 30, 40, 50, 0, 255.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) pal[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) pal[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    pal[6] = 0;
    pal[7] = 255;
  }
  // The six index bytes are joined little-endian into one 48-bit value, so indices that straddle a
  // byte boundary still read as one 3-bit field.
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i] = std::uint8_t(pal[bits >> (3 * i) & 7]);
}

// Undoes premultiplied alpha with rounding, and a fully transparent pixel becomes 0. The min
// clamps colours stored brighter than their alpha allows. For example, alpha 128 with stored red
// 64 gives (16320 + 64) / 128 = 128.
std::uint32_t unpremultiply(std::uint32_t c) {
  const unsigned a = c >> 24;
  if (a == 0) return 0;
  auto ch = [&](int shift) { return std::min(255u, ((c >> shift & 255) * 255 + a / 2) / a); };
  return argb(a, ch(16), ch(8), ch(0));
}

void decodeDxt(const std::uint8_t* data, PixelFormat format, ArgbImage& out) {
  const bool dxt1 = format == PixelFormat::Dxt1;
  // DXT2 and DXT4 store colour premultiplied by alpha. DXT2 and DXT3 store explicit 4-bit alpha;
  // DXT4 and DXT5 store interpolated alpha blocks.
  const bool premultiplied = format == PixelFormat::Dxt2 || format == PixelFormat::Dxt4;
  const bool explicitAlpha = format == PixelFormat::Dxt2 || format == PixelFormat::Dxt3;
  // Block counts round up, so a 5x3 picture has 2x1 blocks. probeDds has already checked that
  // level 0 holds that many blocks.
  const int blocksX = (out.width + 3) / 4, blocksY = (out.height + 3) / 4;
  const std::uint8_t* block = data;
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      std::uint32_t px[16];
      if (dxt1) {
        // Only DXT1 allows three-colour mode; the colour half of DXT2-5 is always read as four
        // colours.
        decodeColourBlock(block, true, px);
        block += 8;
      } else {
        std::uint8_t alpha[16];
        if (explicitAlpha) {
          // Explicit alpha is one 4-bit value per pixel, with the earlier pixel in the low nibble.
          // Each value is widened by *17, so 15 becomes 255 and 8 becomes 136.
          for (int i = 0; i < 16; ++i) alpha[i] = std::uint8_t((block[i / 2] >> (4 * (i & 1)) & 15) * 17);
        } else {
          decodeAlphaBlock(block, alpha);
        }
        decodeColourBlock(block + 8, false, px);
        for (int i = 0; i < 16; ++i) {
          // The colour palette is always opaque, so its alpha is replaced by the block's own alpha
          // before any unpremultiply.
          px[i] = (px[i] & 0xFFFFFF) | std::uint32_t(alpha[i]) << 24;
          if (premultiplied) px[i] = unpremultiply(px[i]);
        }
        block += 16;
      }
      // Pixels of an edge block that fall outside the picture are decoded but not stored.
      for (int y = 0; y < 4 && by * 4 + y < out.height; ++y)
        for (int x = 0; x < 4 && bx * 4 + x < out.width; ++x)
          out.pixels[std::size_t(by * 4 + y) * out.width + std::size_t(bx * 4 + x)] = px[y * 4 + x];
    }
  }
}

// Describes one channel of an uncompressed masked DDS pixel: its mask, the shift to the mask's
// lowest set bit, and the field width in bits.
struct Channel {
  std::uint32_t mask;
  int shift;
  int bits;
  unsigned get(std::uint32_t px, unsigned missing) const {
    // A channel the file lacks (mask 0) yields `missing`. Otherwise the field is widened to 8
    // bits, so a 5-bit 31 gives 255, and a 10-bit field keeps its top 8 bits.
    return mask ? widenChannel((px & mask) >> shift, bits) : missing;
  }
};

// The width counts from the lowest to the highest set bit, so a mask with gaps is treated as
// contiguous. For example, 0xF800 gives shift 11 and 5 bits.
Channel channel(std::uint32_t mask) {
  if (!mask) return {0, 0, 0};
  const int shift = std::countr_zero(mask);
  return {mask, shift, int(std::bit_width(mask >> shift))};
}

void decodeMasked(const std::uint8_t* data, const std::uint8_t* header, ArgbImage& out) {
  const std::uint32_t flags = le32(header + 80), bits = le32(header + 88);
  const bool luminance = flags & 0x20000;
  // The red mask doubles as luminance when the luminance flag is set. Green and blue are read only
  // with the RGB flag (0x40), and alpha only with either alpha flag.
  const Channel r = channel(flags & (0x40 | 0x20000) ? le32(header + 92) : 0);
  const Channel g = channel(flags & 0x40 ? le32(header + 96) : 0);
  const Channel b = channel(flags & 0x40 ? le32(header + 100) : 0);
  const Channel a = channel(flags & (0x1 | 0x2) ? le32(header + 104) : 0);
  // Each pixel is bits/8 bytes, read little-endian into a 32-bit word. probeDds admits only 8, 16,
  // 24 and 32 bits, so step is 1 to 4.
  const std::size_t step = bits / 8;
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    const std::uint8_t* p = data + i * step;
    std::uint32_t px = 0;
    for (std::size_t k = 0; k < step; ++k) px |= std::uint32_t(p[k]) << (8 * k);
    const unsigned red = r.get(px, 0);
    // Missing alpha reads as 255 (opaque) and missing colour channels read as 0. A luminance value
    // is copied into all three colours.
    out.pixels[i] = luminance ? argb(a.get(px, 255), red, red, red) : argb(a.get(px, 255), red, g.get(px, 0), b.get(px, 0));
  }
}

// 4x4 RGBA bytes for stb_dxt; blocks over the edge repeat the last row and column.
void gatherBlock(const ArgbView& v, int bx, int by, bool premultiply, std::uint8_t rgba[64]) {
  // Rows and columns past the picture are clamped to the last one. Edge blocks therefore repeat
  // the edge pixels and bring in no colours from beyond the picture.
  for (int y = 0; y < 4; ++y) {
    const int sy = std::min(by * 4 + y, v.height - 1);
    const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(v.pixels) + std::ptrdiff_t(sy) * v.pitchBytes);
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t c = row[std::min(bx * 4 + x, v.width - 1)];
      unsigned a = c >> 24, r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
      // For DXT2 and DXT4, each colour is scaled by alpha/255 with rounding. For example, red 200
      // at alpha 128 gives (25600 + 127) / 255 = 100.
      if (premultiply) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      // stb_dxt takes bytes in R, G, B, A order.
      std::uint8_t* d = rgba + 4 * (y * 4 + x);
      d[0] = std::uint8_t(r);
      d[1] = std::uint8_t(g);
      d[2] = std::uint8_t(b);
      d[3] = std::uint8_t(a);
    }
  }
}

// DXT1 block with transparent pixels: three-colour mode (c0 <= c1), index 3 transparent.
void encodeDxt1Transparent(std::uint8_t rgba[64], std::uint8_t out[8]) {
  // A pixel with alpha below 128 counts as transparent, the same test encodeBlock uses to pick
  // this path.
  int firstOpaque = -1;
  for (int i = 0; i < 16; ++i)
    if (rgba[4 * i + 3] >= 128) { firstOpaque = i; break; }
  // An all-transparent block gets both endpoints 0, so c0 <= c1 selects three-colour mode, and
  // every index is 3, which decodes to transparent black.
  if (firstOpaque < 0) {
    std::memset(out, 0, 4);
    std::memset(out + 4, 0xFF, 4);
    return;
  }
  // Transparent pixels take the first opaque pixel's colour, so stb_dxt fits its endpoints to
  // opaque colours only.
  std::uint8_t filled[64];
  std::memcpy(filled, rgba, 64);
  for (int i = 0; i < 16; ++i)
    if (rgba[4 * i + 3] < 128) std::memcpy(filled + 4 * i, rgba + 4 * firstOpaque, 4);
  // Only the two endpoints of stb_dxt's block are kept. Its indices are meant for four-colour mode
  // and are recomputed below.
  stb_compress_dxt_block(out, filled, 0, STB_DXT_HIGHQUAL);
  unsigned c0 = le16(out), c1 = le16(out + 2);
  // Putting the smaller endpoint first forces three-colour mode; equal endpoints also decode as
  // three-colour.
  if (c0 > c1) std::swap(c0, c1);
  const Rgb e0 = expand565(c0), e1 = expand565(c1);
  // The midpoint is computed exactly as blockPalette decodes it, so each chosen index matches the
  // colour that will be decoded.
  const Rgb mid = {(e0[0] + e1[0]) / 2, (e0[1] + e1[1]) / 2, (e0[2] + e1[2]) / 2};
  const Rgb* choices[3] = {&e0, &e1, &mid};
  std::uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    // Transparent pixels keep index 3. Opaque pixels take the nearest of the three colours by
    // squared RGB distance, with ties going to the lower index.
    unsigned best = 3;
    if (rgba[4 * i + 3] >= 128) {
      int bestDist = 1 << 30;
      for (unsigned k = 0; k < 3; ++k) {
        int d = 0;
        for (int ch = 0; ch < 3; ++ch) {
          const int diff = rgba[4 * i + ch] - (*choices[k])[ch];
          d += diff * diff;
        }
        if (d < bestDist) { bestDist = d; best = k; }
      }
    }
    indices |= std::uint32_t(best) << (2 * i);
  }
  // The reordered endpoints overwrite stb_dxt's, little-endian, followed by the 32 index bits.
  out[0] = std::uint8_t(c0);
  out[1] = std::uint8_t(c0 >> 8);
  out[2] = std::uint8_t(c1);
  out[3] = std::uint8_t(c1 >> 8);
  for (int k = 0; k < 4; ++k) out[4 + k] = std::uint8_t(indices >> (8 * k));
}

// Fills `out` with one block: 8 bytes for DXT1, or 16 for the others (the alpha half, then the
// colour half).
void encodeBlock(SaveFormat format, std::uint8_t rgba[64], std::uint8_t* out) {
  switch (format) {
    case SaveFormat::DdsDxt1: {
      bool transparent = false;
      // Any pixel with alpha under 128 requires three-colour mode. Otherwise stb_dxt's four-colour
      // block is used as it is.
      for (int i = 0; i < 16; ++i) transparent |= rgba[4 * i + 3] < 128;
      if (transparent) encodeDxt1Transparent(rgba, out);
      else stb_compress_dxt_block(out, rgba, 0, STB_DXT_HIGHQUAL);
      break;
    }
    case SaveFormat::DdsDxt2:
    case SaveFormat::DdsDxt3:
      for (int i = 0; i < 8; ++i) {
        // Two pixels share each byte, the earlier one in the low nibble. Alpha is rounded to 4
        // bits, so 255 gives 15 and 128 gives 2047 / 255 = 8.
        const unsigned lo = (rgba[4 * (2 * i) + 3] * 15u + 127) / 255, hi = (rgba[4 * (2 * i + 1) + 3] * 15u + 127) / 255;
        out[i] = std::uint8_t(lo | hi << 4);
      }
      // stb_dxt is called with its alpha argument 0, so these 8 bytes hold colour only, after the
      // explicit alpha.
      stb_compress_dxt_block(out + 8, rgba, 0, STB_DXT_HIGHQUAL);
      break;
    default:
      // For DXT4 and DXT5, stb_dxt with its alpha argument set writes an interpolated alpha block
      // and then the colour block, 16 bytes in all.
      stb_compress_dxt_block(out, rgba, 1, STB_DXT_HIGHQUAL);
      break;
  }
}

}  // namespace

// Only level 0 of the first face is decoded; any further mip levels or cube faces are ignored.
Status decodeDds(Bytes bytes, const ImageInfo& info, ArgbImage& out) {
  out.width = info.width;
  out.height = info.height;
  out.pixels.assign(std::size_t(info.width) * std::size_t(info.height), 0);
  // The 128 bytes skipped are the magic and the 124-byte header that probeDds checked.
  const std::uint8_t* data = bytes.data() + 128;  // level 0 of the first face comes first
  switch (info.format) {
    case PixelFormat::Dxt1: case PixelFormat::Dxt2: case PixelFormat::Dxt3: case PixelFormat::Dxt4: case PixelFormat::Dxt5:
      decodeDxt(data, info.format, out);
      break;
    // Every non-DXT layout that probeDds accepts is decoded through its masks, including layouts
    // it reports as Unknown.
    default:
      decodeMasked(data, bytes.data(), out);
      break;
  }
  return Status::Ok;
}

// Writes the 128-byte header and then level 0 only, as raw A8R8G8B8 pixels or as DXT blocks.
Status encodeDds(SaveFormat format, const ArgbView& view, std::vector<std::uint8_t>& out) {
  const bool compressed = format != SaveFormat::DdsArgb;
  const int blockBytes = format == SaveFormat::DdsDxt1 ? 8 : 16;
  const std::size_t blocksX = std::size_t(view.width + 3) / 4, blocksY = std::size_t(view.height + 3) / 4;
  // For example, 10x6 in DXT1 is 3x2 blocks of 8, which is 48 bytes. Uncompressed rows are packed
  // at 4 bytes a pixel whatever the view's pitch.
  const std::size_t dataBytes = compressed ? blocksX * blocksY * blockBytes : std::size_t(view.width) * view.height * 4;
  out.clear();
  out.reserve(128 + dataBytes);
  out.insert(out.end(), {'D', 'D', 'S', ' '});
  put32(out, 124);
  put32(out, compressed ? 0x81007 : 0x100F);  // caps, height, width, pixel format + linear size or pitch
  put32(out, std::uint32_t(view.height));
  put32(out, std::uint32_t(view.width));
  // This field holds the whole level's byte count when compressed, and one row's byte count
  // otherwise.
  put32(out, compressed ? std::uint32_t(dataBytes) : std::uint32_t(view.width) * 4);
  put32(out, 0);  // depth
  put32(out, 0);  // mip levels
  // Eleven reserved words bring the output to offset 76, where the pixel-format block starts with
  // its size of 32, as probeDds expects.
  for (int i = 0; i < 11; ++i) put32(out, 0);
  put32(out, 32);
  if (compressed) {
    // The digit follows the SaveFormat order, so DdsDxt1 to DdsDxt5 must stay consecutive; DdsDxt3
    // gives '3'.
    const char digit = char('1' + (int(format) - int(SaveFormat::DdsDxt1)));
    put32(out, 0x4);
    out.insert(out.end(), {'D', 'X', 'T', std::uint8_t(digit)});
    // With a FourCC, the bit count and the four masks are left zero.
    for (int i = 0; i < 5; ++i) put32(out, 0);
  } else {
    put32(out, 0x41);  // RGB with alpha
    put32(out, 0);
    put32(out, 32);
    // These masks are the ones ddsMaskFormat reads back as A8R8G8B8.
    put32(out, 0xFF0000);
    put32(out, 0xFF00);
    put32(out, 0xFF);
    put32(out, 0xFF000000);
  }
  put32(out, 0x1000);  // a plain texture
  // The caps2, caps3, caps4 and reserved words end the header at byte 128. No cube or volume bits
  // are set.
  for (int i = 0; i < 4; ++i) put32(out, 0);

  if (!compressed) {
    for (int y = 0; y < view.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(view.pixels) + std::ptrdiff_t(y) * view.pitchBytes;
      for (int x = 0; x < view.width; ++x) {
        std::uint32_t c;
        // memcpy reads the pixel without relying on the alignment of the row. put32 then stores it
        // little-endian as B, G, R, A bytes.
        std::memcpy(&c, row + 4 * x, 4);
        put32(out, c);
      }
    }
    return Status::Ok;
  }
  // DXT2 and DXT4 are premultiplied here, the inverse of the unpremultiply in decodeDxt.
  const bool premultiply = format == SaveFormat::DdsDxt2 || format == SaveFormat::DdsDxt4;
  std::uint8_t rgba[64];
  for (std::size_t by = 0; by < blocksY; ++by) {
    for (std::size_t bx = 0; bx < blocksX; ++bx) {
      gatherBlock(view, int(bx), int(by), premultiply, rgba);
      const std::size_t at = out.size();
      // Each block is appended and then filled in place, in the same row-major block order that
      // decodeDxt reads.
      out.resize(at + blockBytes);
      encodeBlock(format, rgba, out.data() + at);
    }
  }
  return Status::Ok;
}

}  // namespace imagefile::detail
