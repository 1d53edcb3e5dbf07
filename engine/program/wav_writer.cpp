/*
 * Writes 16-bit PCM WAV files as audio arrives. open writes a 44-byte header with zero sizes,
 * append adds samples up to a byte limit, and finish patches the two size fields and commits. A
 * failed write sets failed_, after which append and finish return false.
 */
#include "engine/program/wav_writer.h"

#include <algorithm>
#include <vector>

namespace {

void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

bool WavStream::open(const std::string& path, int channels, int rate, std::uint64_t limitBytes) {
  if (channels < 1 || channels > 8 || rate < 1) return false;
  frameBytes_ = static_cast<unsigned>(channels) * 2;
  // The limit is capped by kFormatLimitBytes and rounded down to whole frames: stereo has 4-byte
  // frames, so a limit of 10 becomes 8.
  limit_ = std::min(limitBytes, kFormatLimitBytes) / frameBytes_ * frameBytes_;
  bytes_ = 0;
  full_ = failed_ = false;
  if (!file_.open(path)) return false;
  // The bytes not listed are zero-filled by the initializer.
  std::uint8_t head[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(head + 16, 16);
  Put16(head + 20, 1);
  Put16(head + 22, static_cast<std::uint16_t>(channels));
  Put32(head + 24, static_cast<std::uint32_t>(rate));
  // Byte rate is rate times frame bytes: 44100 Hz stereo gives 176400.
  Put32(head + 28, static_cast<std::uint32_t>(rate) * frameBytes_);
  Put16(head + 32, static_cast<std::uint16_t>(frameBytes_));
  Put16(head + 34, 16);
  std::copy_n("data", 4, head + 36);
  failed_ = !file_.write(head, sizeof head);  // the sizes are filled in by finish()
  return !failed_;
}

bool WavStream::append(const std::int16_t* samples, std::size_t frames) {
  if (failed_ || full_ || !file_.isOpen()) return false;
  std::uint64_t bytes = std::uint64_t{frames} * frameBytes_;
  // bytes_ never exceeds limit_, so the subtraction cannot wrap. A chunk that does not fit is cut
  // to the remainder and sets full_; the part that fits is still written, but the call returns
  // false.
  if (bytes > limit_ - bytes_) {
    bytes = limit_ - bytes_;
    full_ = true;
  }
  const std::size_t count = static_cast<std::size_t>(bytes / 2);
  std::vector<std::uint8_t> out(count * 2);
  // Each sample's bits are written low byte first, whatever the host's byte order.
  for (std::size_t i = 0; i < count; ++i) Put16(out.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
  if (!file_.write(out.data(), out.size())) {
    failed_ = true;
    return false;
  }
  bytes_ += bytes;
  return !full_;
}

bool WavStream::finish() {
  if (failed_ || !file_.isOpen()) return false;
  std::uint8_t size[4];
  // The RIFF size counts everything after its own 8-byte id and size field: the data plus 36
  // header bytes.
  Put32(size, static_cast<std::uint32_t>(bytes_ + 36));
  std::uint8_t data[4];
  Put32(data, static_cast<std::uint32_t>(bytes_));
  // Offset 4 holds the RIFF size and offset 40 the data size.
  if (!file_.writeAt(4, size, 4) || !file_.writeAt(40, data, 4) || !file_.commit()) {
    failed_ = true;
    return false;
  }
  return true;
}
