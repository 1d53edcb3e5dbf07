/*
 * Builds a complete 44-byte WAV header and the samples in memory, with every field little-endian
 * through the Put helpers, then hands the whole buffer to an atomic file write.
 */
#include "engine/main/wav_writer.h"

#include "platform/files/safe_file.h"

namespace {
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutText(std::vector<std::uint8_t>& out, const char* text) {
  for (; *text; ++text) out.push_back(static_cast<std::uint8_t>(*text));
}
}  // namespace

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int channels,
              int rate) {
  const std::uint64_t bytes = samples.size() * 2;
  // The RIFF size field holds 36 plus the data bytes, so data past 0xFFFFFFFF minus 36 is refused,
  // as are a channel count or rate below 1.
  if (bytes > 0xFFFFFFFFull - 36 || channels < 1 || rate < 1) return false;
  std::vector<std::uint8_t> file;
  file.reserve(44 + bytes);
  PutText(file, "RIFF");
  Put32(file, static_cast<std::uint32_t>(36 + bytes));
  PutText(file, "WAVEfmt ");
  Put32(file, 16);
  Put16(file, 1);
  Put16(file, static_cast<std::uint16_t>(channels));
  Put32(file, static_cast<std::uint32_t>(rate));
  // The byte rate and block alignment assume 2 bytes per sample: 22050 Hz stereo gives 88200 and
  // 4.
  Put32(file, static_cast<std::uint32_t>(rate * channels * 2));
  Put16(file, static_cast<std::uint16_t>(channels * 2));
  Put16(file, 16);
  PutText(file, "data");
  Put32(file, static_cast<std::uint32_t>(bytes));
  for (std::int16_t s : samples) Put16(file, static_cast<std::uint16_t>(s));
  // Beside the target and renamed over it: a failed write keeps the old file.
  return files::writeFileAtomically(path, file);
}
