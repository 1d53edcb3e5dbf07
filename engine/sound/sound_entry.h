// One numbered sound: its buffers and the state the playback commands keep about it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sound/sound_buffers.h"
#include "platform/audio/device.h"

struct SoundEntry {
  std::unique_ptr<CSound> sound;
  std::shared_ptr<audio::Buffer3D> buffer3D;  // 3D sounds whose buffer offered it
  std::uint8_t is3D = 0;
  std::uint8_t playing = 0;
  std::uint8_t looping = 0;
  std::uint8_t paused = 0;
  std::int32_t volume = 100;  // last percent given
  std::uint8_t recorded = 0;
  std::uint32_t loopStart = 0;  // bytes; 0xFFFFFFFF: no loop window
  std::uint32_t loopEnd = 0;
  audio::Vec3 position;           // world position / 100
  audio::Vec3 committedPosition;  // the position last handed to the 3D buffer
};
