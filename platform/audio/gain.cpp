/*
 * Turns levels in hundredths of a decibel into linear gains, e.g. -2000 gives 10^-1 = 0.1, and
 * pans into far-channel attenuation.
 */
#include "platform/audio/gain.h"

#include <cmath>

namespace audio {

float gainFromLevel(std::int32_t hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

StereoGain gainsFromPan(std::int32_t pan) {
  StereoGain g;
  if (pan > 0) g.left = gainFromLevel(-pan);
  if (pan < 0) g.right = gainFromLevel(pan);
  return g;
}

}  // namespace audio
