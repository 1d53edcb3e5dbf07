// Image files: picture information, loading into 32-bit ARGB buffers (colour key, resizing,
// mip chains) and saving ARGB buffers. Works on plain memory; callers copy into textures.
// Formats read: BMP, PNG, JPEG, TGA, DDS. Formats written: BMP/DIB, PNG, JPEG, DDS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace imagefile {

enum class Status : std::uint8_t {
  Ok,
  OpenFailed,       // missing, unreadable, a directory, or a name the system rejects
  UnknownFormat,    // content matches none of the readable formats
  Corrupt,          // header or data inconsistent, or the decoder refused the data
  Truncated,        // the header promises more data than the file holds
  TooLarge,         // dimensions beyond the limits (refused before any pixel allocation), or
                    // memory for the pixels could not be had
  Unsupported,      // a valid file using a variant this reader does not handle
  InvalidArgument,  // bad sizes, null or empty names, views without pixels
  WriteFailed,
};
const char* statusText(Status status);

enum class FileType : std::uint8_t { Unknown, Bmp, Png, Jpeg, Tga, Dds };

// Pixel layout of the data stored in the file, named from the most significant channel.
enum class PixelFormat : std::uint8_t {
  Unknown,
  P8,  // palette indices (1, 4 or 8 bits in the file)
  L8,
  A8,
  A8L8,
  L16,
  R5G6B5,
  X1R5G5B5,
  A1R5G5B5,
  A4R4G4B4,
  X4R4G4B4,
  R8G8B8,
  X8R8G8B8,
  A8R8G8B8,
  X8B8G8R8,
  A8B8G8R8,
  A2R10G10B10,
  A2B10G10R10,
  G16R16,
  A16B16G16R16,
  Dxt1,
  Dxt2,
  Dxt3,
  Dxt4,
  Dxt5,
};

struct ImageInfo {
  int width = 0;
  int height = 0;
  FileType fileType = FileType::Unknown;
  PixelFormat format = PixelFormat::Unknown;
  int bitsPerPixel = 0;  // as stored (4 for DXT1, 8 for DXT2-5, 48 for 16-bit RGB PNG ...)
  bool hasAlpha = false;
  int mipLevels = 1;  // levels stored in the file (DDS); 1 elsewhere
  bool cubeMap = false;
};

// Refused before allocating: beyond either limit a load fails with TooLarge.
// The pixel budget is the area of four 4096 x 4096 textures, the largest there are: a larger
// picture is only of use divided (8192 x 8192 by 2, 16384 x 4096 by 4). Decoding it takes up to
// 256 MB of ARGB plus the decoder's own copy; 16384 x 16384 would take 1 GB of each, and
// run-length BMP or deflate data can claim that in a few bytes or kilobytes.
struct Limits {
  int maxDimension = 16384;
  std::int64_t maxPixels = std::int64_t{8192} * 8192;
  std::size_t maxFileBytes = std::size_t{1} << 30;
};

// One ARGB level, rows packed (pitch = width pixels).
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// A read-only rectangle of ARGB pixels with a row pitch in bytes (e.g. part of a locked level).
struct ArgbView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;

  static ArgbView of(const ArgbImage& image) {
    return {image.pixels.data(), image.width, image.height, image.width * 4};
  }
  // The rectangle (x, y, w, h) of this view; callers keep it inside.
  ArgbView sub(int x, int y, int w, int h) const {
    auto* base = reinterpret_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitchBytes;
    return {reinterpret_cast<const std::uint32_t*>(base) + x, w, h, pitchBytes};
  }
};

enum class Filter : std::uint8_t {
  Point,  // nearest source pixel: a same-size load copies pixel for pixel
  Box,    // area average over each destination pixel's footprint
};

struct LoadOptions {
  // Opaque ARGB colour (0xFFRRGGBB): source pixels equal to it become 0x00000000.
  std::optional<std::uint32_t> colourKey;
  // Size of level 0; 0 keeps the picture's own width or height. The whole picture is
  // stretched onto it with `filter`.
  int width = 0;
  int height = 0;
  Filter filter = Filter::Point;
  // Levels to make: 1 = level 0 only, 0 = the full chain down to 1 by 1. Each further level
  // halves the previous one (never below 1) with `mipFilter`.
  int mipLevels = 1;
  Filter mipFilter = Filter::Box;
  Limits limits;
};

struct LoadedImage {
  ImageInfo info;                  // of the file
  std::vector<ArgbImage> levels;  // level 0 first
};

// Picture information from the headers only; no pixels are decoded.
Status readInfo(std::string_view path, ImageInfo& info, const Limits& limits = {});
Status readInfo(std::span<const std::uint8_t> bytes, ImageInfo& info, const Limits& limits = {});

Status loadImage(std::string_view path, const LoadOptions& options, LoadedImage& out);
Status loadImage(std::span<const std::uint8_t> bytes, const LoadOptions& options, LoadedImage& out);

enum class SaveFormat : std::uint8_t {
  Bmp,
  Dib,  // a BMP file under another name
  Png,
  Jpeg,
  DdsArgb,  // uncompressed A8R8G8B8
  DdsDxt1,
  DdsDxt2,
  DdsDxt3,
  DdsDxt4,
  DdsDxt5,
};

Status encodeImage(SaveFormat format, const ArgbView& view, std::vector<std::uint8_t>& out);
Status saveImage(std::string_view path, SaveFormat format, const ArgbView& view);

}  // namespace imagefile
