/*
 * Computes where a mono source sits for the listener: stereo gains and a Doppler pitch factor.
 * place asks Frame for the listener's unit axes and expresses the source's offset and relative
 * velocity in them. From those it takes attenuation from the distance, the pan from the sideways
 * part of the direction, and the pitch from the speed along the line of sight. The helpers are
 * plain vector arithmetic with no shared state.
 */
#include "platform/audio/spatializer.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

constexpr float kSpeedOfSound = 343.0f;  // metres per second
// Bounds the pitch factor to the range 1/2 to 2.
constexpr float kMaxDopplerShift = 2.0f;

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// The listener's right, up and front axes; a degenerate orientation falls back to the default.
void Frame(const Listener3D& l, Vec3& right, Vec3& up, Vec3& front) {
  front = l.front;
  const float fl = Length(front);
  Vec3 r = Cross(l.top, front);
  const float rl = Length(r);
  // The negated tests also catch NaN. The fallback is taken when front has almost no length, or
  // when top is parallel to front so their cross product is tiny next to front's length.
  if (!(fl > 1e-6f) || !(rl > 1e-6f * fl)) {
    right = {1, 0, 0};
    up = {0, 1, 0};
    front = {0, 0, 1};
    return;
  }
  front = Scale(front, 1.0f / fl);
  right = Scale(r, 1.0f / rl);
  // up is rebuilt from two perpendicular unit vectors, so the axes are orthonormal even when top
  // was not perpendicular to front.
  up = Cross(front, right);
}

}  // namespace

Placement place(const Source3D& source, const Listener3D& listener) {
  Placement out;
  // Disabled returns the default Placement: pitch 1 and the StereoGain defaults.
  if (source.mode == Mode3D::Disabled) return out;

  Vec3 right, up, front;
  Frame(listener, right, up, front);
  // The source in the listener's frame (x right, y up, z front).
  Vec3 rel;
  Vec3 relVelocity;
  // A head-relative position is already in the listener's frame, so it is not projected, and the
  // listener's velocity is not subtracted.
  if (source.mode == Mode3D::HeadRelative) {
    rel = source.position;
    relVelocity = source.velocity;
  } else {
    const Vec3 d = Sub(source.position, listener.position);
    rel = {Dot(d, right), Dot(d, up), Dot(d, front)};
    const Vec3 v = Sub(source.velocity, listener.velocity);
    relVelocity = {Dot(v, right), Dot(v, up), Dot(v, front)};
  }
  const float distance = Length(rel);
  // An infinite or NaN input gives the default placement instead of NaN gains.
  if (!std::isfinite(distance)) return out;

  float attenuation = 1.0f;
  const float minD = source.minDistance;
  const float clamped = std::min(distance, source.maxDistance);
  // Example: minDistance 1, rolloff 1, distance 4 gives 1 / (1 + 3) = 0.25. Past maxDistance, the
  // clamped distance keeps the level fixed.
  if (clamped > minD) attenuation = minD / (minD + listener.rolloffFactor * (clamped - minD));

  float s = distance > 1e-6f ? rel.x / distance : 0.0f;
  s = std::clamp(s, -1.0f, 1.0f);
  const float t = (s + 1.0f) * 0.785398163f;
  const float sqrt2 = 1.41421356f;
  // Example: a centred source has s = 0 and t = pi/4, so sqrt2 * 0.7071 = 1 on both sides. A
  // source hard right has s = 1 and t = pi/2, giving left 0 and right min(1, 1.414) = 1.
  out.gain.left = attenuation * std::min(1.0f, sqrt2 * std::cos(t));
  out.gain.right = attenuation * std::min(1.0f, sqrt2 * std::sin(t));

  // Doppler: the closing speed along the line of sight, in metres per second.
  if (listener.dopplerFactor > 0.0f && distance > 1e-6f) {
    const float c = kSpeedOfSound;
    // Positive when the source recedes. distanceFactor turns world units into metres, and
    // dopplerFactor scales the effect.
    const float away = Dot(relVelocity, Scale(rel, 1.0f / distance)) * listener.distanceFactor *
                       listener.dopplerFactor;
    // Example: receding at 34.3 m/s gives 343 / 377.3 ≈ 0.91. When approaching at or above the
    // speed of sound, the floor of 1e-3 keeps the divisor positive, and the huge result is then
    // clamped to 2.
    const float pitch = c / std::max(c + away, 1e-3f);
    if (std::isfinite(pitch))
      out.pitch = std::clamp(pitch, 1.0f / kMaxDopplerShift, kMaxDopplerShift);
  }
  return out;
}

}  // namespace audio
