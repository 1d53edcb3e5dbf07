#include "engine/sound/sample_wave.h"

#include <cstring>

#include "platform/files/safe_file.h"

namespace sound {
namespace {

void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool WriteSampleWave(const std::string& path, const std::uint8_t* format,
                     const std::uint8_t* samples, std::uint32_t bytes) {
  if (!format || (bytes && !samples) || bytes > 0xFFFFFFFFu - 36) return false;
  std::uint8_t head[44];
  std::memcpy(head, "RIFF", 4);
  Put32(head + 4, bytes + 36);
  std::memcpy(head + 8, "WAVEfmt ", 8);
  Put32(head + 16, 16);
  std::memcpy(head + 20, format, 16);
  std::memcpy(head + 36, "data", 4);
  Put32(head + 40, bytes);
  return files::writeFileAtomically(
      path,
      [&](int fd) {
        return files::writeAll(fd, head, sizeof head) && files::writeAll(fd, samples, bytes);
      },
      0600, files::Durability::Scratch);
}

}  // namespace sound
