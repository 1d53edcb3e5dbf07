// The 3D model: distance attenuation and stereo placement of a mono source seen from the
// listener, and the Doppler shift of its pitch.
#pragma once

#include <cstdint>

#include "platform/audio/gain.h"

namespace audio {

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  bool operator==(const Vec3&) const = default;
};

enum class Mode3D : std::uint8_t {
  Normal,        // position in world coordinates
  HeadRelative,  // position relative to the listener's position and orientation
  Disabled,      // no 3D processing: the sound plays centred at full level
};

struct Source3D {
  Vec3 position;
  Vec3 velocity;
  float minDistance = 1.0f;
  float maxDistance = 1.0e9f;
  Mode3D mode = Mode3D::Normal;
  bool operator==(const Source3D&) const = default;
};

struct Listener3D {
  Vec3 position;
  Vec3 velocity;
  Vec3 front{0.0f, 0.0f, 1.0f};
  Vec3 top{0.0f, 1.0f, 0.0f};
  float distanceFactor = 1.0f;  // metres per world unit
  float rolloffFactor = 1.0f;
  float dopplerFactor = 1.0f;
  bool operator==(const Listener3D&) const = default;
};

struct Placement {
  StereoGain gain;          // distance attenuation times the pan of each channel
  float pitch = 1.0f;       // Doppler factor applied to the playback frequency
};

// Distance law: full level up to minDistance, then minDistance / (minDistance + rolloff *
// (d - minDistance)), that is 6 dB less per doubling of distance at rolloff 1, held constant
// beyond maxDistance. Pan: the sine s of the source's azimuth in the listener's frame (right =
// top x front, a left-handed frame) drives an equal-power law scaled so that the near ear stays
// at unity: left = min(1, sqrt2 cos t), right = min(1, sqrt2 sin t), t = (s + 1) pi / 4.
Placement place(const Source3D& source, const Listener3D& listener);

}  // namespace audio
