// Level and pan arithmetic shared by the mixer and its tests. Levels are hundredths of a
// decibel: 0 is full level, -10000 is silence.
#pragma once

#include <cstdint>

namespace audio {

constexpr std::int32_t kVolumeMin = -10000;
constexpr std::int32_t kVolumeMax = 0;
constexpr std::int32_t kPanLeft = -10000;
constexpr std::int32_t kPanCenter = 0;
constexpr std::int32_t kPanRight = 10000;

// Linear amplitude of a level: 10^(hundredths / 2000). The floor, -10000, is exact silence.
float gainFromLevel(std::int32_t hundredths);

struct StereoGain {
  float left = 1.0f;
  float right = 1.0f;
};

// A pan attenuates only the far channel: pan > 0 lowers the left one by pan hundredths of a
// decibel, pan < 0 the right one. Full pan silences the far channel.
StereoGain gainsFromPan(std::int32_t pan);

}  // namespace audio
