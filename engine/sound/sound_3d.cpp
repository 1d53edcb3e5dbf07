/*
 * Carries the script's 3D sound commands to the audio device. Positions arrive in script units and
 * are kept, and handed on, divided by 100. The listener's angles in degrees become a rotation
 * matrix whose rows give its front and top vectors, and one scale sets every 3D buffer's distance
 * pair. Each device call is deferred. The getters read back the kept values: positions times 100,
 * angles as they were given.
 */
#include <cmath>

#include "engine/core/errors.h"
#include "engine/sound/sound_commands.h"
#include "engine/sound/sound_module.h"

using sound::Existing;
using sound::InRange;

namespace {


// Moves of up to this many device units from the last position handed on are not passed on.
constexpr float kMinMove = 0.09f;

// Row-vector 3x3 rotation matrices, v' = v * M.
struct Matrix3 {
  // Row i is where the i-th unit axis goes under v * M.
  float m[3][3];
};

// With row vectors, v * (a·b) turns by a first, then by b.
Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  return r;
}

// Turns y toward z by a radians about the x axis.
Matrix3 RotX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}
// Turns z toward x about the y axis.
Matrix3 RotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}
// Turns x toward y about the z axis.
Matrix3 RotZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

float Coordinate(const audio::Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A sound's coordinate back in script units, or 0 when Existing finds no such sound.
float Scaled(int soundId, int axis) {
  const SoundEntry* entry = Existing(soundId);
  return entry ? Coordinate(entry->position, axis) * 100.0f : 0.0f;
}

// Gives 0 without an error before the module is initialised; after that, a missing or out-of-range
// id shows message and gives 0. The coordinate comes back in device units as stored.
float Stored(int soundId, int axis, const char* message) {
  sound::ModuleState& s = sound::TheSoundState();
  if (!s.initialised) return 0.0f;
  const SoundEntry* entry = InRange(soundId) ? s.table.Find(soundId) : nullptr;
  if (!entry) {
    ShowRuntimeError(message);
    return 0.0f;
  }
  return Coordinate(entry->position, axis);
}

}  // namespace

void PositionSound(int soundId, float x, float y, float z) {
  TA_COMMAND(soundId, x, y, z);
  SoundEntry* entry = Existing(soundId);
  if (!entry || !entry->buffer3D) return;
  // The kept position changes even when the move is too small to hand on.
  entry->position = {x / 100.0f, y / 100.0f, z / 100.0f};
  const float dx = entry->position.x - entry->committedPosition.x;
  const float dy = entry->position.y - entry->committedPosition.y;
  const float dz = entry->position.z - entry->committedPosition.z;
  // The distance is measured from the last position the device accepted, so small moves add up: a
  // move of 5 script units on each axis is about 0.087 and is held back, and a second such move
  // reaches 0.173 and is passed on.
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // committedPosition changes only on Ok, so a refused move is tried again on the next call.
  if (d > kMinMove &&
      entry->buffer3D->setPosition(entry->position, audio::Apply::Deferred) == audio::Result::Ok)
    entry->committedPosition = entry->position;
}

void PositionListener(float x, float y, float z) {
  sound::ModuleState& s = sound::TheSoundState();
  // Kept even with no listener, so the getters still report it.
  s.listenerPosition = {x / 100.0f, y / 100.0f, z / 100.0f};
  if (s.listener) s.listener->setPosition(s.listenerPosition, audio::Apply::Deferred);
}

void RotateListener(float angleX, float angleY, float angleZ) {
  sound::ModuleState& s = sound::TheSoundState();
  s.listenerAngles = {angleX, angleY, angleZ};
  Matrix3 m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // M ends as RotZ·RotY·RotX, so v * M turns about z first, then y, then x. For example, angleY 90
  // alone gives a front of (1, 0, 0).
  m = Multiply(RotX(angleX * kRadiansPerDegree), m);
  m = Multiply(RotY(angleY * kRadiansPerDegree), m);
  m = Multiply(RotZ(angleZ * kRadiansPerDegree), m);
  // (0, 0, 1) * M and (0, 1, 0) * M are the third and second rows.
  const audio::Vec3 front{m.m[2][0], m.m[2][1], m.m[2][2]};
  const audio::Vec3 top{m.m[1][0], m.m[1][1], m.m[1][2]};
  if (s.listener) s.listener->setOrientation(front, top, audio::Apply::Deferred);
}

void ScaleListener(float scale) {
  // A scale that gives no valid pair of distances changes none, rather than only the minimum.
  if (!(scale > 0.0f) || !std::isfinite(scale * 3000.0f)) return;
  for (SoundEntry& e : sound::TheSoundState().table) {
    SoundEntry* entry = &e;
    // Sounds without a 3D buffer have no distances to set.
    if (!entry->buffer3D) continue;
    entry->buffer3D->setMinDistance(scale, audio::Apply::Deferred);
    entry->buffer3D->setMaxDistance(scale * 3000.0f, audio::Apply::Deferred);
  }
}

float SoundPositionX(int soundId) {
  TA_COMMAND(soundId);
  return Scaled(soundId, 0);
}
float SoundPositionY(int soundId) {
  TA_COMMAND(soundId);
  return Scaled(soundId, 1);
}
float SoundPositionZ(int soundId) {
  TA_COMMAND(soundId);
  return Scaled(soundId, 2);
}

float ListenerPositionX() { return sound::TheSoundState().listenerPosition.x * 100.0f; }
float ListenerPositionY() { return sound::TheSoundState().listenerPosition.y * 100.0f; }
float ListenerPositionZ() { return sound::TheSoundState().listenerPosition.z * 100.0f; }

// The angles as last given, in degrees, not reduced to a range.
float ListenerAngleX() { return sound::TheSoundState().listenerAngles.x; }
float ListenerAngleY() { return sound::TheSoundState().listenerAngles.y; }
float ListenerAngleZ() { return sound::TheSoundState().listenerAngles.z; }

float GetSoundPositionX(int soundId) {
  return Stored(soundId, 0, "GetSoundPositionX - sound does not exist");
}
float GetSoundPositionY(int soundId) {
  return Stored(soundId, 1, "GetSoundPositionY - sound does not exist");
}
float GetSoundPositionZ(int soundId) {
  return Stored(soundId, 2, "GetSoundPositionZ - sound does not exist");
}
