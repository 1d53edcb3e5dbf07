#include "platform/audio/gain.h"

#include <cmath>

namespace audio {

float GainFromLevel(std::int32_t hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

StereoGain GainsFromPan(std::int32_t pan) {
  StereoGain g;
  if (pan > 0) g.left = GainFromLevel(-pan);
  if (pan < 0) g.right = GainFromLevel(pan);
  return g;
}

}  // namespace audio
