/*
 * Writes the 32-bit little-endian headers that begin picture and sound blocks, and reads them back
 * with checks before a block's bytes go to a library's make function. The writers need 12 or 28
 * bytes of room at the destination. The readers fill the header fields as they go, so these can
 * hold values even when false comes back, while the byte count is set only on success.
 * PictureFromBlock and SoundFromBlock turn a missing make function, a failed read and a refusal
 * into the same invalidCode.
 */
#include "engine/memblock/memblock_layout.h"

namespace memblock {

void WritePictureHeader(std::uint8_t* to, const PictureHeader& header) {
  StoreLe32(to, header.width);
  StoreLe32(to + 4, header.height);
  StoreLe32(to + 8, header.depth);
}

void WriteSoundHeader(std::uint8_t* to, const SoundFormat& f) {
  const std::uint32_t fields[7] = {f.formatTag,  f.channels,      f.samplesPerSecond,
                                   f.averageBytesPerSecond,       f.blockAlign,
                                   f.bitsPerSample, f.extraSize};
  for (int i = 0; i < 7; ++i) StoreLe32(to + 4 * i, fields[i]);
}

bool ReadPictureBlock(const std::uint8_t* block, std::size_t size, PictureHeader& header,
                      std::uint32_t& pixelBytes) {
  if (!block || size < kPictureHeaderBytes) return false;
  header.width = LoadLe32(block);
  header.height = LoadLe32(block + 4);
  header.depth = LoadLe32(block + 8);
  // Depth 24 gives 3 bytes per pixel; depth 4 gives 0 and depth 12 leaves a remainder, so both of
  // those are rejected.
  const std::uint32_t bytesPerPixel = header.depth / 8;
  if (header.width < 1 || header.height < 1 || bytesPerPixel < 1 || header.depth % 8 != 0)
    return false;
  // Each factor is below 2^32 and the room is below 2^32, so the test cannot overflow.
  const std::uint64_t room = size - kPictureHeaderBytes;
  const std::uint64_t rowBytes = std::uint64_t{header.width} * bytesPerPixel;
  // With width 2 at depth 32 a row takes 8 bytes; 20 bytes of room hold only 2 rows, so height 3
  // fails. Bytes past the last row are allowed.
  if (rowBytes > room || header.height > room / rowBytes) return false;
  pixelBytes = static_cast<std::uint32_t>(rowBytes * header.height);
  return true;
}

bool ReadSoundBlock(const std::uint8_t* block, std::size_t size, SoundFormat& f,
                    std::uint32_t& sampleBytes) {
  if (!block || size < kSoundHeaderBytes || size - kSoundHeaderBytes > 0xFFFFFFFFu) return false;
  f.formatTag = LoadLe32(block);
  f.channels = LoadLe32(block + 4);
  f.samplesPerSecond = LoadLe32(block + 8);
  f.averageBytesPerSecond = LoadLe32(block + 12);
  f.blockAlign = LoadLe32(block + 16);
  f.bitsPerSample = LoadLe32(block + 20);
  f.extraSize = LoadLe32(block + 24);
  // Only the fields that are 16-bit in a wave format are limited; the two per-second rates may
  // take any 32-bit value.
  if (f.formatTag > 0xFFFF || f.channels > 0xFFFF || f.blockAlign > 0xFFFF ||
      f.bitsPerSample > 0xFFFF || f.extraSize > 0xFFFF)
    return false;
  sampleBytes = static_cast<std::uint32_t>(size - kSoundHeaderBytes);
  return true;
}

std::int32_t PictureFromBlock(const std::uint8_t* block, std::size_t size, std::int32_t id,
                              PictureMake make, std::int32_t invalidCode) {
  PictureHeader h;
  std::uint32_t bytes = 0;
  if (!make || !ReadPictureBlock(block, size, h, bytes)) return invalidCode;
  // Any nonzero result from make counts as made.
  return make(id, h.width, h.height, h.depth, block + kPictureHeaderBytes, bytes) ? 0
                                                                                   : invalidCode;
}

std::int32_t SoundFromBlock(const std::uint8_t* block, std::size_t size, std::int32_t id,
                            SoundMake make, std::int32_t invalidCode) {
  SoundFormat f;
  std::uint32_t bytes = 0;
  if (!make || !ReadSoundBlock(block, size, f, bytes)) return invalidCode;
  return make(id, f, block + kSoundHeaderBytes, bytes) ? 0 : invalidCode;
}

}  // namespace memblock
