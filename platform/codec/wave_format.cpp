/*
 * Converts the wave-format header to and from little-endian bytes; toBytes always writes the
 * 18-byte header from the fields and the length of extra, while fromBytes accepts a bare 16-byte
 * block and reads an extra size and extra bytes only when at least 18 bytes are given.
 */
#include "platform/codec/wave_format.h"

namespace codec {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

WaveFormat WaveFormat::pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  WaveFormat f;
  f.formatTag = tag::Pcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  // Bytes per sample round up, so 2 channels of 12 bits give 2 * ((12+7)/8) = 4 bytes per frame.
  f.blockAlign = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  // For 44100 Hz and a 4-byte block this gives 176400 bytes per second.
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

std::vector<std::uint8_t> WaveFormat::toBytes(bool withExtra) const {
  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes + (withExtra ? extra.size() : 0));
  Put16(out, formatTag);
  Put16(out, channels);
  Put32(out, samplesPerSec);
  Put32(out, avgBytesPerSec);
  Put16(out, blockAlign);
  Put16(out, bitsPerSample);
  // The size field follows extra even when its bytes are left out; a caller wanting only the fixed
  // part takes the first kFixedBytes.
  Put16(out, static_cast<std::uint16_t>(extra.size()));
  if (withExtra) out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

bool WaveFormat::fromBytes(std::span<const std::uint8_t> bytes, WaveFormat& out) {
  if (bytes.size() < kFixedBytes) return false;
  const std::uint8_t* p = bytes.data();
  WaveFormat f;
  f.formatTag = Get16(p);
  f.channels = Get16(p + 2);
  f.samplesPerSec = Get32(p + 4);
  f.avgBytesPerSec = Get32(p + 8);
  f.blockAlign = Get16(p + 12);
  f.bitsPerSample = Get16(p + 14);
  if (bytes.size() >= kHeaderBytes) {
    const std::size_t extraBytes = Get16(p + 16);
    // The subtraction cannot wrap since at least kHeaderBytes are present; a declared extra size
    // longer than what follows rejects the block.
    if (bytes.size() - kHeaderBytes < extraBytes) return false;
    f.extra.assign(p + kHeaderBytes, p + kHeaderBytes + extraBytes);
  }
  // The output is written only once everything parsed, so a failure leaves it unchanged.
  out = std::move(f);
  return true;
}

}  // namespace codec
