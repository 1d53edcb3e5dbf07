// The layouts of blocks made from pictures and sounds, and the way back from a block's bytes to
// a picture or a sound. Every number in a header is 32-bit little-endian; the bytes follow it.
//   picture: width, height, depth in bits per pixel (12 bytes), then the rows
//   sound:   the seven wave-format fields, each widened to 32 bits (28 bytes), then the samples
// The readers take any bytes at all (they are what the fuzz targets drive).
#pragma once

#include <cstddef>
#include <cstdint>

namespace memblock {

constexpr std::uint32_t kPictureHeaderBytes = 12;
constexpr std::uint32_t kSoundHeaderBytes = 28;

inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

struct PictureHeader {
  std::uint32_t width = 0, height = 0, depth = 0;
};

// A wave format with its 16-bit fields widened, in the order of the block header.
struct SoundFormat {
  std::uint32_t formatTag = 0, channels = 0, samplesPerSecond = 0, averageBytesPerSecond = 0,
                blockAlign = 0, bitsPerSample = 0, extraSize = 0;
};

// Makes a picture (image or screen) from rows; 1 when made.
using PictureMake = std::int32_t (*)(std::int32_t id, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t depth, const std::uint8_t* data,
                                     std::uint32_t size);
// Makes a sound from samples; 1 when made.
using SoundMake = std::int32_t (*)(std::int32_t id, const SoundFormat& format,
                                   const std::uint8_t* data, std::uint32_t size);

void WritePictureHeader(std::uint8_t* to, const PictureHeader& header);
void WriteSoundHeader(std::uint8_t* to, const SoundFormat& format);

// The picture a block holds: false unless width and height are at least 1, the depth is a
// whole number of bytes per pixel, and width x height x depth / 8 bytes follow the header.
bool ReadPictureBlock(const std::uint8_t* block, std::size_t size, PictureHeader& header,
                      std::uint32_t& pixelBytes);
// The sound a block holds: false when the header is cut short or a 16-bit field does not fit
// 16 bits. The samples are every byte after the header.
bool ReadSoundBlock(const std::uint8_t* block, std::size_t size, SoundFormat& format,
                    std::uint32_t& sampleBytes);

// Block bytes to a picture or a sound through the library's make function: 0 when made,
// otherwise invalidCode (the block does not hold one, or the library refused it).
std::int32_t PictureFromBlock(const std::uint8_t* block, std::size_t size, std::int32_t id,
                              PictureMake make, std::int32_t invalidCode);
std::int32_t SoundFromBlock(const std::uint8_t* block, std::size_t size, std::int32_t id,
                            SoundMake make, std::int32_t invalidCode);

}  // namespace memblock
