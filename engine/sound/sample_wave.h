// The WAV file a sound made from raw samples passes through: a fixed 44-byte header, then the
// samples as given.
#pragma once

#include <cstdint>
#include <string>

namespace sound {

// "RIFF", bytes + 36, "WAVE", "fmt ", 16, the first 16 bytes of format as they stand, "data",
// bytes, then the samples; every number 32-bit little-endian. Written beside path and renamed
// over it (mode 0600, not waited onto the disk: it is read once and removed); false when the
// file could not be written whole.
bool WriteSampleWave(const std::string& path, const std::uint8_t* format,
                     const std::uint8_t* samples, std::uint32_t bytes);

}  // namespace sound
