// Header parsing for every readable format. Everything here reads at most the headers (and for
// PNG and JPEG walks the chunk or marker list, for run-length BMP and TGA the commands) and
// allocates nothing, so it is safe on any input; the decoders run only after this has checked
// sizes against the limits and the file. It may see only the start of a file: sizes are checked
// against the whole file, and a read past the part it has asks for more.
#include <algorithm>
#include <cstring>

#include "platform/imagefile/codecs.h"

namespace imagefile::detail {
namespace {

// Packs four characters little-endian, the value le32 reads from those four bytes in a file, so
// fourCc('D','X','T','1') equals the stored code.
constexpr std::uint32_t fourCc(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
         std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// The bytes at hand (the whole file or its start) and the whole file's size.
struct Input {
  // The bytes at hand, which may be only the start of the file.
  Bytes b;
  // The whole file's size; probeImage makes it at least b.size().
  std::uint64_t size;
  // Set by has(); once set, it stays set for the rest of the probe.
  mutable bool more = false;  // a read went past b where the file has more

  const std::uint8_t* p() const { return b.data(); }
  // Whether [pos, pos + n) is at hand; when not but the file has it, asks for more.
  bool has(std::uint64_t pos, std::uint64_t n) const {
    // Bytes are read only after has() returns true. A false result with `more` unset means the
    // file itself ends too soon.
    if (pos + n <= b.size()) return true;
    // probeImage turns Truncated plus this flag into needMore, so the caller reads further and
    // probes again.
    if (pos + n <= size) more = true;
    return false;
  }
};

bool startsWith(Bytes b, const char* magic, std::size_t n) {
  return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// A zero or negative size is Corrupt. Sizes are int64, so w * h cannot overflow. For example,
// 16384 x 16384 is 268,435,456 pixels, beyond the default 67,108,864, and gives TooLarge.
Status checkSize(std::int64_t w, std::int64_t h, const Limits& limits) {
  if (w <= 0 || h <= 0) return Status::Corrupt;
  if (w > limits.maxDimension || h > limits.maxDimension || w * h > limits.maxPixels) return Status::TooLarge;
  return Status::Ok;
}

// Walks the run-length commands from `pos` so that data ending early fails here: SDL would
// leave the missing rows black. Runs longer than a row are the decoder's to clip.
Status walkBmpRle(const Input& in, std::uint64_t pos, std::int64_t rows, bool fourBit) {
  // `row` counts end-of-line codes and delta steps down. Reaching `rows` without an end-of-bitmap
  // code is accepted.
  std::int64_t row = 0;
  while (row < rows) {
    if (!in.has(pos, 2)) return Status::Truncated;
    const unsigned count = in.b[pos], code = in.b[pos + 1];
    pos += 2;
    // A nonzero count is an encoded run: the second byte is the value, and nothing follows.
    if (count != 0) continue;  // a run of one value
    if (code == 0) ++row;  // end of line
    else if (code == 1) return Status::Ok;  // end of bitmap
    else if (code == 2) {  // move right and down
      if (!in.has(pos, 2)) return Status::Truncated;
      // The delta's second byte steps down rows; the first byte, the step to the right, is not
      // checked.
      row += in.b[pos + 1];
      pos += 2;
    } else {  // literal pixels, padded to a 16-bit boundary
      // The literal count is in pixels, and at 4 bits two pixels share a byte. Code 5 at 4 bits is
      // 3 bytes padded to 4; code 3 at 8 bits is also padded to 4.
      const std::uint64_t bytes = fourBit ? (code + 1) / 2 : code;
      pos += (bytes + 1) & ~std::uint64_t{1};
      // Literal runs are checked against the file size, not with has(), so their bytes need not be
      // at hand; only command bytes are read.
      if (pos > in.size) return Status::Truncated;
    }
  }
  return Status::Ok;
}

Status probeBmp(const Input& in, const Limits& limits, ImageInfo& info) {
  const std::uint8_t* p = in.p();
  // The 18 bytes are the 14-byte file header plus the info header's size word.
  if (!in.has(0, 18)) return Status::Truncated;
  const std::uint32_t offBits = le32(p + 10);
  const std::uint32_t headerSize = le32(p + 14);
  std::int64_t w = 0, h = 0;
  unsigned bpp = 0, compression = 0;
  // The 12-byte header has unsigned 16-bit width and height and no compression field. Headers of
  // 40 to 124 bytes have signed 32-bit sizes.
  if (headerSize == 12) {
    if (!in.has(0, 26)) return Status::Truncated;
    w = le16(p + 18);
    h = le16(p + 20);
    bpp = le16(p + 24);
  } else if (headerSize >= 40 && headerSize <= 124) {
    if (!in.has(0, 54)) return Status::Truncated;
    w = std::int32_t(le32(p + 18));
    h = std::int32_t(le32(p + 22));  // negative: rows stored top-down
    bpp = le16(p + 28);
    compression = le32(p + 30);
  } else {
    return Status::Corrupt;
  }
  // h is int64, so negating the most negative int32 cannot overflow.
  if (h < 0) h = -h;
  if (Status s = checkSize(w, h, limits); s != Status::Ok) return s;

  // Compression 1 and 2 are run-length coding at 8 and 4 bits; 3 and 6 are bit fields, with 6 also
  // giving an alpha mask.
  const bool rle = compression == 1 || compression == 2;
  const bool bitfields = compression == 3 || compression == 6;
  if (compression > 3 && compression != 6) return Status::Unsupported;  // embedded JPEG/PNG, OS/2 Huffman
  if ((compression == 1 && bpp != 8) || (compression == 2 && bpp != 4)) return Status::Corrupt;
  if (bitfields && bpp != 16 && bpp != 32) return Status::Corrupt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return Status::Corrupt;
  // The pixel data must start after both headers and within the file, though it need not be at
  // hand.
  if (offBits < 14 + headerSize) return Status::Corrupt;
  if (offBits > in.size) return Status::Truncated;

  // Masks sit at the same offsets whether inside a V2+ header or after a 40-byte one.
  auto maskAt = [&](std::size_t off) -> std::uint32_t { return in.has(off, 4) ? le32(p + off) : 0; };
  std::uint32_t rMask = 0, gMask = 0, aMask = 0;
  if (bitfields) {
    // maskAt returns 0 for bytes not at hand, but has() also sets `more`. The check below then
    // returns Truncated rather than keeping a wrong mask.
    rMask = maskAt(54);
    gMask = maskAt(58);
  }
  // An alpha mask is read only from a header of 56 bytes or more, or after a 40-byte header with
  // compression 6.
  if ((bitfields && headerSize >= 56) || compression == 6) aMask = maskAt(66);
  if (in.more) return Status::Truncated;

  info.fileType = FileType::Bmp;
  info.width = int(w);
  info.height = int(h);
  info.bitsPerPixel = int(bpp);
  // hasAlpha follows the alpha mask alone, so a 32-bit BMP without bit fields reports no alpha.
  info.hasAlpha = aMask != 0;
  switch (bpp) {
    case 1: case 4: case 8: info.format = PixelFormat::P8; break;
    case 24: info.format = PixelFormat::R8G8B8; break;
    case 16:
      // Without bit fields, 16 bits means 5:5:5. Masks are told apart by red and green only; blue
      // is not compared.
      if (!bitfields || (rMask == 0x7C00 && gMask == 0x3E0)) info.format = aMask ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5;
      else if (rMask == 0xF800 && gMask == 0x7E0) info.format = PixelFormat::R5G6B5;
      else if (rMask == 0xF00 && gMask == 0xF0) info.format = aMask ? PixelFormat::A4R4G4B4 : PixelFormat::X4R4G4B4;
      else info.format = PixelFormat::Unknown;
      break;
    case 32:
      // Without bit fields, 32 bits means red in the third byte.
      if (!bitfields || rMask == 0xFF0000) info.format = aMask ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
      else if (rMask == 0xFF) info.format = aMask ? PixelFormat::A8B8G8R8 : PixelFormat::X8B8G8R8;
      else info.format = PixelFormat::Unknown;
      break;
  }
  // For run-length data, the size is found by walking the commands instead of by row arithmetic.
  if (rle) return walkBmpRle(in, offBits, h, compression == 2);
  {
    // Rows are padded to 4 bytes. For example, w=3 at 24 bpp is 72 bits, so each row takes (72 +
    // 31) / 32 * 4 = 12 bytes, and the last row needs only 9.
    const std::int64_t rowBytes = (w * bpp + 31) / 32 * 4;
    const std::int64_t lastRow = (w * bpp + 7) / 8;  // the final row's padding may be missing
    // checkSize guarantees h >= 1, so h - 1 is never negative.
    if (std::uint64_t(offBits) + std::uint64_t(rowBytes * (h - 1) + lastRow) > in.size) return Status::Truncated;
  }
  return Status::Ok;
}

Status probePng(const Input& in, const Limits& limits, ImageInfo& info) {
  const std::uint8_t* p = in.p();
  // The 33 bytes are the 8-byte signature, IHDR's length and type, its 13 data bytes and its CRC.
  if (!in.has(0, 33)) return Status::Truncated;
  // IHDR must be the first chunk and be exactly 13 bytes long.
  if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return Status::Corrupt;
  const std::uint32_t w = be32(p + 16), h = be32(p + 20);
  const unsigned depth = p[24], colourType = p[25];
  // Sizes above 2^31 - 1 are not valid PNG and are Corrupt rather than TooLarge.
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return Status::Corrupt;
  if (Status s = checkSize(w, h, limits); s != Status::Ok) return s;
  int channels = 0;
  bool depthOk = false;
  // Lists the bit depths PNG allows for each colour type. `channels` is the number of samples per
  // pixel, used in the size estimate below.
  switch (colourType) {
    case 0: channels = 1; depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 2: channels = 3; depthOk = depth == 8 || depth == 16; break;
    case 3: channels = 1; depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 4: channels = 2; depthOk = depth == 8 || depth == 16; break;
    case 6: channels = 4; depthOk = depth == 8 || depth == 16; break;
    default: return Status::Corrupt;
  }
  // The compression and filter methods must be 0, and interlace must be 0 or 1.
  if (!depthOk || p[26] != 0 || p[27] != 0 || p[28] > 1) return Status::Corrupt;

  bool transparency = false, sawData = false;
  // Walks the chunks from IHDR to the first IDAT. The loop stops when a chunk header is not at
  // hand, with `more` set if the file has it.
  for (std::uint64_t pos = 8; in.has(pos, 8);) {
    const std::uint32_t len = be32(p + pos);
    if (len > 0x7FFFFFFF) return Status::Corrupt;
    // Only chunks before the first IDAT are examined; a tRNS among them makes hasAlpha true.
    if (std::memcmp(p + pos + 4, "IDAT", 4) == 0) { sawData = true; break; }
    if (std::memcmp(p + pos + 4, "tRNS", 4) == 0) transparency = true;
    // Each chunk takes its length plus 12 bytes for the length, type and CRC.
    pos += 12 + std::uint64_t(len);
  }
  // Running out of bytes before IDAT is Truncated; when `more` is set, the caller reads further
  // and probes again.
  if (!sawData) return Status::Truncated;
  // Deflate expands at most about 1032 to 1: a small file cannot hold a large picture.
  const std::uint64_t raw = std::uint64_t(h) * (1 + (std::uint64_t(w) * channels * depth + 7) / 8);
  // The raw size is one filter byte per row plus the packed samples. For example, 1000x1000 RGBA8
  // gives 1000 x 4001 = 4,001,000 bytes, so a file of 3,577 bytes or fewer is Truncated.
  if (raw > in.size * 1100 + 65536) return Status::Truncated;

  info.fileType = FileType::Png;
  info.width = int(w);
  info.height = int(h);
  // Counts bits as stored, so 16-bit RGB gives 48.
  info.bitsPerPixel = channels * int(depth);
  info.hasAlpha = colourType == 4 || colourType == 6 || transparency;
  switch (colourType) {
    case 0: info.format = depth == 16 ? PixelFormat::L16 : PixelFormat::L8; break;
    // Every 16-bit colour type maps to A16B16G16R16; hasAlpha tells whether the alpha is real.
    case 2: info.format = depth == 16 ? PixelFormat::A16B16G16R16 : PixelFormat::R8G8B8; break;
    case 3: info.format = PixelFormat::P8; break;
    case 4: info.format = depth == 16 ? PixelFormat::A16B16G16R16 : PixelFormat::A8L8; break;
    case 6: info.format = depth == 16 ? PixelFormat::A16B16G16R16 : PixelFormat::A8R8G8B8; break;
  }
  return Status::Ok;
}

Status probeJpeg(const Input& in, const Limits& limits, ImageInfo& info) {
  const std::uint8_t* p = in.p();
  // Starts just past the FF D8 start-of-image marker.
  std::uint64_t pos = 2;
  for (;;) {
    while (in.has(pos, 1) && p[pos] != 0xFF) ++pos;  // tolerate junk between segments
    while (in.has(pos, 1) && p[pos] == 0xFF) ++pos;
    if (!in.has(pos, 1)) return Status::Truncated;
    const unsigned marker = p[pos++];
    // These markers carry no length field: TEM, a repeated SOI and the restart markers.
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9 || marker == 0xDA) return Status::Corrupt;  // image end or scan before any frame
    if (!in.has(pos, 2)) return Status::Truncated;
    // The segment length is big-endian and counts its own two bytes, so pos + len is the next
    // segment.
    const unsigned len = unsigned(p[pos] << 8 | p[pos + 1]);
    if (len < 2) return Status::Corrupt;
    // Frame markers are C0 to CF except C4 (Huffman tables), C8 and CC (arithmetic conditioning).
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // The frame header needs 8 bytes from the length field: length, precision, height, width and
      // component count.
      if (len < 8 || !in.has(pos, 8)) return Status::Truncated;
      // Height comes before width. The precision byte at pos + 2 is not checked.
      const std::int64_t h = p[pos + 3] << 8 | p[pos + 4];
      const std::int64_t w = p[pos + 5] << 8 | p[pos + 6];
      const int components = p[pos + 7];
      // A height of 0 in the frame fails here as Corrupt.
      if (Status s = checkSize(w, h, limits); s != Status::Ok) return s;
      if (components != 1 && components != 3 && components != 4) return Status::Unsupported;
      info.fileType = FileType::Jpeg;
      info.width = int(w);
      info.height = int(h);
      info.bitsPerPixel = 8 * components;
      info.hasAlpha = false;
      // Four components probe as Ok with format Unknown.
      info.format = components == 1 ? PixelFormat::L8 : components == 3 ? PixelFormat::X8R8G8B8 : PixelFormat::Unknown;
      return Status::Ok;
    }
    // Every other segment is skipped whole.
    pos += len;
  }
}

// TGA has no signature: a header is accepted only when every field is one the format allows.
bool looksLikeTga(Bytes b) {
  if (b.size() < 18) return false;
  const std::uint8_t* p = b.data();
  const unsigned mapType = p[1], type = p[2], mapBits = p[7], bpp = p[16], descriptor = p[17];
  // The colour-map type must be 0 or 1, and the descriptor's top two bits must be clear.
  if (mapType > 1 || (descriptor & 0xC0) != 0) return false;
  if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
  // Types 1, 2 and 3 are colour-mapped, true-colour and grey; 9, 10 and 11 are their run-length
  // forms.
  switch (type) {
    // Colour-mapped images need a map with at least one entry and 8-bit indices.
    case 1: case 9: return mapType == 1 && bpp == 8 && le16(p + 5) > 0;
    case 2: case 10: return bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
    case 3: case 11: return bpp == 8 || bpp == 16;
    default: return false;
  }
}

Status probeTga(const Input& in, const Limits& limits, ImageInfo& info) {
  // looksLikeTga has already required 18 bytes at hand, so the header fields are read directly.
  const std::uint8_t* p = in.p();
  const unsigned type = p[2], bpp = p[16];
  const std::int64_t w = le16(p + 12), h = le16(p + 14);
  if (Status s = checkSize(w, h, limits); s != Status::Ok) return s;
  // The colour map is its entry count times the bytes per entry; for example, 256 entries of 24
  // bits take 768 bytes.
  const std::int64_t mapBytes = p[1] ? std::int64_t(le16(p + 5)) * ((p[7] + 7) / 8) : 0;
  // Pixel data starts after the 18-byte header, the image ID (whose length is in byte 0) and the
  // colour map.
  const std::int64_t start = 18 + p[0] + mapBytes;
  const std::int64_t available = std::int64_t(in.size) - start;
  const std::int64_t pixelBytes = (bpp + 7) / 8;
  if (available <= 0) return Status::Truncated;
  // For uncompressed types, every pixel must lie within the file.
  if (type < 9 && w * h * pixelBytes > available) return Status::Truncated;
  if (type >= 9) {
    // stb_image reads zeros past the end of the data; check the packets cover every pixel.
    std::int64_t pos = start, pixels = 0;
    // In each packet, the low 7 bits are the count minus one. A run packet (top bit set) holds one
    // pixel value and a raw packet holds `count` values; 0x83 is four pixels from one value.
    while (pixels < w * h) {
      if (!in.has(std::uint64_t(pos), 1)) return Status::Truncated;
      const unsigned packet = p[pos++];
      const std::int64_t count = (packet & 0x7F) + 1;
      pos += packet & 0x80 ? pixelBytes : count * pixelBytes;
      // Positions are checked against the file size, not with has(), so packet bodies need not be
      // at hand; only packet headers are read.
      if (pos > std::int64_t(in.size)) return Status::Truncated;
      // The last packet may reach past w * h; the packets need only cover every pixel.
      pixels += count;
    }
  }

  info.fileType = FileType::Tga;
  info.width = int(w);
  info.height = int(h);
  info.bitsPerPixel = int(bpp);
  switch (type) {
    // For colour-mapped images, alpha comes only from 32-bit map entries.
    case 1: case 9: info.format = PixelFormat::P8; info.hasAlpha = p[7] == 32; break;
    case 3: case 11:
      info.format = bpp == 16 ? PixelFormat::A8L8 : PixelFormat::L8;
      info.hasAlpha = bpp == 16;
      break;
    default:
      if (bpp == 32) info.format = PixelFormat::A8R8G8B8;
      else if (bpp == 24) info.format = PixelFormat::R8G8B8;
      else info.format = PixelFormat::X1R5G5B5;  // the top bit is read as unused, not as alpha
      info.hasAlpha = bpp == 32;
      break;
  }
  return Status::Ok;
}

struct DdsLayout {
  PixelFormat format;
  bool alpha;
};

// Matches on bit count and masks. Luminance is tested first because luminance files keep grey in
// the red mask.
DdsLayout ddsMaskFormat(unsigned bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a, bool lum) {
  const bool alpha = a != 0;
  if (lum) {
    if (bits == 8 && r == 0xFF) return {PixelFormat::L8, false};
    if (bits == 16 && r == 0xFF && a == 0xFF00) return {PixelFormat::A8L8, true};
    if (bits == 16 && r == 0xFFFF) return {PixelFormat::L16, false};
    // An unknown layout still reports whether an alpha mask was given.
    return {PixelFormat::Unknown, alpha};
  }
  if (bits == 8 && r == 0 && g == 0 && b == 0 && a == 0xFF) return {PixelFormat::A8, true};
  if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return {alpha ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8, alpha};
  if (bits == 32 && r == 0xFF && g == 0xFF00 && b == 0xFF0000) return {alpha ? PixelFormat::A8B8G8R8 : PixelFormat::X8B8G8R8, alpha};
  // The 10-bit layouts match on the red mask alone.
  if (bits == 32 && r == 0x3FF00000) return {PixelFormat::A2R10G10B10, alpha};
  if (bits == 32 && r == 0x3FF) return {PixelFormat::A2B10G10R10, alpha};
  // G16R16 reports no alpha even when an alpha mask is present.
  if (bits == 32 && r == 0xFFFF && g == 0xFFFF0000) return {PixelFormat::G16R16, false};
  if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return {PixelFormat::R8G8B8, false};
  if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) return {PixelFormat::R5G6B5, false};
  if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) return {alpha ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5, alpha};
  if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF) return {alpha ? PixelFormat::A4R4G4B4 : PixelFormat::X4R4G4B4, alpha};
  return {PixelFormat::Unknown, alpha};
}

Status probeDds(const Input& in, const Limits& limits, ImageInfo& info) {
  const std::uint8_t* p = in.p();
  // The magic and the 124-byte header must be at hand.
  if (!in.has(0, 128)) return Status::Truncated;
  // The header's size field must be 124 and the pixel-format size field 32.
  if (le32(p + 4) != 124 || le32(p + 76) != 32) return Status::Corrupt;
  // Height precedes width in the header.
  const std::int64_t h = le32(p + 12), w = le32(p + 16);
  if (Status s = checkSize(w, h, limits); s != Status::Ok) return s;
  const std::uint32_t pfFlags = le32(p + 80), code = le32(p + 84), bits = le32(p + 88);
  const std::uint32_t caps2 = le32(p + 112);
  if (caps2 & 0x200000) return Status::Unsupported;  // volume texture

  std::int64_t level0 = 0;
  // With the FourCC flag, only the codes DXT1 to DXT5 are accepted.
  if (pfFlags & 0x4) {
    const PixelFormat dxt[] = {PixelFormat::Dxt1, PixelFormat::Dxt2, PixelFormat::Dxt3, PixelFormat::Dxt4, PixelFormat::Dxt5};
    const char digits[] = "12345";
    info.format = PixelFormat::Unknown;
    for (int i = 0; i < 5; ++i)
      if (code == fourCc('D', 'X', 'T', digits[i])) info.format = dxt[i];
    if (info.format == PixelFormat::Unknown) return Status::Unsupported;
    const bool dxt1 = info.format == PixelFormat::Dxt1;
    info.bitsPerPixel = dxt1 ? 4 : 8;
    info.hasAlpha = true;  // DXT1 may hold one-bit alpha in any block
    // For example, 10x6 in DXT5 is 3 x 2 blocks of 16 bytes, which is 96 bytes.
    level0 = ((w + 3) / 4) * ((h + 3) / 4) * (dxt1 ? 8 : 16);
  } else if (pfFlags & (0x40 | 0x20000 | 0x2)) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Status::Unsupported;
    // The alpha mask is read only when an alpha flag is set.
    const std::uint32_t aMask = (pfFlags & (0x1 | 0x2)) ? le32(p + 104) : 0;
    const DdsLayout layout = ddsMaskFormat(bits, le32(p + 92), le32(p + 96), le32(p + 100), aMask, pfFlags & 0x20000);
    info.format = layout.format;
    info.hasAlpha = layout.alpha;
    info.bitsPerPixel = int(bits);
    level0 = w * h * (bits / 8);
  } else {
    return Status::Unsupported;
  }
  // Only level 0 of the first face must fit in the file; further mip levels and faces are not
  // checked here.
  if (128 + level0 > std::int64_t(in.size)) return Status::Truncated;

  info.fileType = FileType::Dds;
  info.width = int(w);
  info.height = int(h);
  const std::uint32_t mips = le32(p + 28);
  // The stored count is used only when the header flags have 0x20000 set and the count is 1 to 32;
  // otherwise it is 1.
  info.mipLevels = (le32(p + 8) & 0x20000) && mips > 0 && mips <= 32 ? int(mips) : 1;
  info.cubeMap = (caps2 & 0x200) != 0;
  return Status::Ok;
}

}  // namespace

Status probeImage(Bytes bytes, std::uint64_t fileSize, const Limits& limits, ImageInfo& info, bool& needMore) {
  // `info` is reset on every call and written only on Ok, so a failed probe leaves it at its
  // defaults.
  info = ImageInfo{};
  needMore = false;
  // The signatures and TGA's header fit in what the caller reads first.
  const Input in{bytes, std::max<std::uint64_t>(fileSize, bytes.size())};
  ImageInfo found;
  Status s;
  // Signatures are tried in turn. TGA, which has none, is tried last, and only when every header
  // field is one it allows.
  if (startsWith(bytes, "BM", 2)) s = probeBmp(in, limits, found);
  else if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) s = probePng(in, limits, found);
  else if (startsWith(bytes, "\xFF\xD8\xFF", 3)) s = probeJpeg(in, limits, found);
  else if (startsWith(bytes, "DDS ", 4)) s = probeDds(in, limits, found);
  else if (looksLikeTga(bytes)) s = probeTga(in, limits, found);
  else return Status::UnknownFormat;
  // needMore is set only when Truncated came from a read past the bytes at hand. Truncated without
  // it means the file itself is too short.
  needMore = s == Status::Truncated && in.more;
  if (s == Status::Ok) info = found;
  return s;
}

// The whole file is at hand, so `more` can never be set and needMore stays false.
Status probeImage(Bytes bytes, const Limits& limits, ImageInfo& info) {
  bool needMore = false;
  return probeImage(bytes, bytes.size(), limits, info, needMore);
}

}  // namespace imagefile::detail
