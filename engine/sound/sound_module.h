// The sound module: its entry points, the choice of sound device, and the module state the
// commands share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/entry_table.h"
#include "engine/sound/sound_table.h"
#include "platform/audio/capture.h"
#include "platform/audio/device.h"

// Puts the module's entry points in the table, and the sound device the music streams into.
// The module's Constructor opens the device the engine's platform makes.
void SoundFillSlots(EntryTable& table);

struct CoreData;

namespace sound {

std::int32_t Constructor(void* window);
void Destructor();
void PassCoreData(CoreData* data);
void RefreshD3D(std::int32_t mode);
void Update();
// The device while the module runs; null when it did not start.
audio::Device* Device();

struct ModuleState {
  std::unique_ptr<audio::Device> device;
  bool initialised = false;  // device made, cooperation and output format set
  void* ownerWindow = nullptr;
  std::shared_ptr<audio::Listener> listener;
  SoundTable table;
  CoreData* core = nullptr;
  audio::Vec3 listenerPosition;  // world position / 100
  audio::Vec3 listenerAngles;    // degrees, as given
  std::int32_t commitCounter = 0;
  // Sample copies GetSoundData handed out and its release form has not freed yet.
  std::vector<std::unique_ptr<std::uint8_t[]>> handedOut;
  // The one recording slot: the device of the current recording (open from RecordSound to
  // StopRecordingSound) and the number it will become.
  std::unique_ptr<audio::CaptureDevice> recordingDevice;
  std::int32_t recordingSoundId = 0;
};

// A new capture device from the engine's platform; null when none opens.
std::unique_ptr<audio::CaptureDevice> OpenCaptureDevice();

ModuleState& TheSoundState();

bool InRange(int n);  // 1 to 22000000
// The checks every command on an existing sound starts with: the device is running, the
// number is in range, the sound exists. Null (and the code reported) when one fails; nothing
// is reported while the device is not running.
SoundEntry* Existing(int n);
// Destroys the sound's buffers and removes it, with no checks.
void RemoveSound(std::int32_t number);

}  // namespace sound
