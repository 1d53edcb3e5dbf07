/*
 * Builds RIFF/WAVE file bytes: waveFileHeader lays out the RIFF, "fmt " and "data" chunk headers
 * around a caller's format block, and pcm16WaveFile pairs it with a 16-byte PCM format block and
 * appends the samples little-endian.
 */
#include "platform/codec/wave_file.h"

#include "platform/codec/wave_format.h"

namespace codec {
namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutId(std::vector<std::uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

}  // namespace

std::vector<std::uint8_t> waveFileHeader(std::span<const std::uint8_t> fmtChunk,
                                         std::uint32_t dataBytes) {
  const std::uint64_t fmtBytes = fmtChunk.size();
  // The RIFF size counts "WAVE" (4), the fmt chunk header (8), its contents and pad byte, and the
  // data chunk header (8) plus the data; a 16-byte fmt block and 100 data bytes give
  // 4+8+16+0+8+100 = 136.
  const std::uint64_t riffBytes = 4 + 8 + fmtBytes + (fmtBytes & 1u) + 8 + std::uint64_t{dataBytes};
  // Computed in 64 bits and rejected here, so the whole file, RIFF size plus its own 8-byte
  // header, still fits in 32 bits.
  if (riffBytes > 0xFFFFFFFFull - 8) return {};
  std::vector<std::uint8_t> h;
  h.reserve(static_cast<std::size_t>(20 + fmtBytes + 1 + 8));
  PutId(h, "RIFF");
  Put32(h, static_cast<std::uint32_t>(riffBytes));
  PutId(h, "WAVE");
  PutId(h, "fmt ");
  Put32(h, static_cast<std::uint32_t>(fmtBytes));
  h.insert(h.end(), fmtChunk.begin(), fmtChunk.end());
  if (fmtBytes & 1u) h.push_back(0);
  PutId(h, "data");
  Put32(h, dataBytes);
  return h;
}

std::vector<std::uint8_t> pcm16WaveFile(std::span<const std::int16_t> samples,
                                        std::uint16_t channels, std::uint32_t rate) {
  if (channels == 0 || rate == 0 || samples.size() > 0x7FFFFFFFu) return {};
  const std::vector<std::uint8_t> format = WaveFormat::pcm(channels, rate, 16).toBytes(false);
  // Cannot wrap: the sample count was capped at 0x7FFFFFFF above, so twice it fits in 32 bits.
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> file =
      waveFileHeader(std::span(format).first(WaveFormat::kFixedBytes), bytes);
  if (file.empty()) return {};
  file.reserve(file.size() + bytes);
  for (std::int16_t s : samples) {
    const auto v = static_cast<std::uint16_t>(s);
    file.push_back(static_cast<std::uint8_t>(v));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return file;
}

}  // namespace codec
