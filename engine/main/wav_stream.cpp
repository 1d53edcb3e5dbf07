/*
 * Streams 16-bit PCM into a file that is written beside the target as samples arrive. open writes
 * a header with zero sizes, append writes little-endian samples until the byte limit is reached or
 * a write fails, and finish rewrites the header with the real size and commits the file.
 */
#include "engine/main/wav_stream.h"

#include <algorithm>
#include <span>

#include "platform/codec/wave_file.h"
#include "platform/codec/wave_format.h"

// Only the format's fixed bytes go into the file header, with the channels and rate from open and
// 16 bits per sample.
std::vector<std::uint8_t> WavStream::header(std::uint32_t dataBytes) const {
  const std::vector<std::uint8_t> format =
      codec::WaveFormat::pcm(static_cast<std::uint16_t>(channels_), rate_, 16).toBytes(false);
  return codec::waveFileHeader(std::span(format).first(codec::WaveFormat::kFixedBytes),
                               dataBytes);
}

bool WavStream::open(const std::string& path, int channels, int rate, std::uint64_t limitBytes) {
  if (channels < 1 || channels > 8 || rate < 1) return false;
  channels_ = static_cast<unsigned>(channels);
  rate_ = static_cast<unsigned>(rate);
  frameBytes_ = channels_ * 2;
  // The limit is rounded down to whole frames so that a clamped append never splits a frame: for
  // stereo (4-byte frames), 4294967251 becomes 4294967248.
  limit_ = std::min(limitBytes, kFormatLimitBytes) / frameBytes_ * frameBytes_;
  bytes_ = 0;
  full_ = failed_ = false;
  if (!file_.open(path)) return false;
  const std::vector<std::uint8_t> head = header(0);  // finish() writes the sizes
  failed_ = head.empty() || !file_.write(head.data(), head.size());
  return !failed_;
}

bool WavStream::append(const std::int16_t* samples, std::size_t frames) {
  if (failed_ || full_ || !file_.isOpen()) return false;
  std::uint64_t bytes = std::uint64_t{frames} * frameBytes_;
  // bytes_ and limit_ are both whole frames, so the room left is too: with 8 bytes left, 3 stereo
  // frames (12 bytes) shrink to 8 bytes and mark the file full.
  if (bytes > limit_ - bytes_) {
    bytes = limit_ - bytes_;
    full_ = true;
  }
  const std::size_t count = static_cast<std::size_t>(bytes / 2);
  std::vector<std::uint8_t> out(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    out[2 * i] = static_cast<std::uint8_t>(v);
    out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  if (!file_.write(out.data(), out.size())) {
    failed_ = true;
    return false;
  }
  bytes_ += bytes;
  return !full_;
}

bool WavStream::finish() {
  if (failed_ || !file_.isOpen()) return false;
  const std::vector<std::uint8_t> head = header(static_cast<std::uint32_t>(bytes_));
  if (head.empty() || !file_.writeAt(0, head.data(), head.size()) || !file_.commit()) {
    failed_ = true;
    return false;
  }
  return true;
}
