/*
 * Writes raw samples as a WAV file: a header built from the first 16 format bytes and the sample
 * count, then the samples, written through an atomic replace.
 */
#include "engine/sound/sample_wave.h"

#include <span>
#include <vector>

#include "platform/codec/wave_file.h"
#include "platform/files/safe_file.h"

namespace sound {

bool WriteSampleWave(const std::string& path, const std::uint8_t* format,
                     const std::uint8_t* samples, std::uint32_t bytes) {
  // A zero count may come with null samples; any other count needs them.
  if (!format || (bytes && !samples)) return false;
  const std::vector<std::uint8_t> head = codec::waveFileHeader(std::span(format, 16), bytes);
  if (head.empty()) return false;
  return files::writeFileAtomically(
      path,
      [&](int fd) {
        return files::writeAll(fd, head.data(), head.size()) && files::writeAll(fd, samples, bytes);
      },
      0600, files::Durability::Scratch);
}

}  // namespace sound
