/*
 * Owns the sound module's shared state and its lifecycle. Constructor tears down any previous
 * state, removes folders left by earlier runs, opens the device and its output format, then sets
 * up the 3D listener. Destructor releases everything and resets the state to its start values.
 * SoundFillSlots puts these functions and the memory-block services into the engine's entry table.
 * InRange and Existing give the commands their common checks, and RemoveSound drops an entry
 * together with its recording file.
 */
#include "engine/sound/sound_module.h"

#include <unordered_set>
#include <utility>

#include "engine/core/core_data.h"
#include "engine/core/engine_platform.h"
#include "engine/core/errors.h"
#include "engine/sound/sound_commands.h"
#include "engine/sound/temp_folder.h"
#include "platform/backend.h"

namespace {

// Sets up the device as the module needs it: priority cooperation and the 22050 Hz, 16-bit
// stereo output format. False leaves the module silent.
bool StartDevice(sound::ModuleState& s) {
  platform::Platform* machine = EnginePlatform();
  // With no platform or no device, the module stays uninitialised and every sound command returns
  // without reporting.
  s.device = machine ? machine->makeSoundDevice() : nullptr;
  if (!s.device) return false;
  if (s.device->setCooperativeLevel(s.ownerWindow, audio::Cooperation::Priority) !=
      audio::Result::Ok)
    return false;
  std::unique_ptr<audio::PrimaryBuffer> primary;
  if (s.device->createPrimaryBuffer(audio::caps::PrimaryBuffer, primary) != audio::Result::Ok)
    return false;
  // The local primary buffer is released when this function returns, whether or not the format was
  // accepted.
  return primary->setFormat(codec::WaveFormat::pcm(2, 22050, 16)) == audio::Result::Ok;
}

// A failure here only leaves the listener null; the module still runs, and Update then skips
// committing.
void StartListener(sound::ModuleState& s) {
  std::unique_ptr<audio::PrimaryBuffer> primary;
  if (s.device->createPrimaryBuffer(audio::caps::Ctrl3D | audio::caps::PrimaryBuffer, primary) !=
      audio::Result::Ok)
    return;
  s.listener = primary->queryListener();
  if (!s.listener) return;
  // The six settings are deferred and take effect together at a later commit in Update.
  constexpr auto kDeferred = audio::Apply::Deferred;
  s.listener->setDistanceFactor(1.0f, kDeferred);
  s.listener->setPosition({0.0f, 0.0f, 0.0f}, kDeferred);
  s.listener->setOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, kDeferred);
  s.listener->setRolloffFactor(1.0f, kDeferred);
  s.listener->setVelocity({0.0f, 0.0f, 0.0f}, kDeferred);
  s.listener->setDopplerFactor(1.0f, kDeferred);
}

}  // namespace

namespace sound {

ModuleState& TheSoundState() {
  // A function-local static, made on first use, so commands can reach it before Constructor runs;
  // initialised stays false until then.
  static ModuleState state;
  return state;
}

std::unique_ptr<audio::CaptureDevice> OpenCaptureDevice() {
  platform::Platform* machine = EnginePlatform();
  return machine ? machine->makeCaptureDevice() : nullptr;
}


void RemoveSound(std::int32_t number) {
  // The entry's buffers and 3D interface go with it, and a recording's file.
  ModuleState& s = TheSoundState();
  const SoundEntry* entry = s.table.Find(number);
  if (!entry) return;
  // Read before Remove, because the entry is destroyed by it.
  const bool recorded = entry->recorded;
  s.table.Remove(number);
  if (recorded) ForgetRecording(number);
}

audio::Device* Device() { return TheSoundState().initialised ? TheSoundState().device.get() : nullptr; }

std::int32_t Constructor(void* window) {
  ModuleState& s = TheSoundState();
  // Calling Constructor again first drops the old device, sounds, listener and handed-out copies.
  Destructor();
  RemoveAbandonedFolders();
  s.ownerWindow = window;
  if (!StartDevice(s)) {
    // initialised stays false, so Device returns null and the sound commands do nothing.
    s.device.reset();
    return 0;
  }
  s.initialised = true;
  StartListener(s);
  return 1;
}

void Destructor() {
  ModuleState& s = TheSoundState();
  // The recording device, sounds and listener are released before the device itself.
  s.recordingDevice.reset();
  s.recordingSoundId = 0;
  s.table.Clear();
  s.listener.reset();
  s.device.reset();
  s.initialised = false;
  s.listenerPosition = {};
  s.listenerAngles = {};
  s.commitCounter = 0;
  s.handedOut.clear();
  RemoveTemporaryFolder();
}


void PassCoreData(CoreData* data) { TheSoundState().core = data; }

void RefreshD3D(std::int32_t mode) { (void)mode; }

}  // namespace sound

namespace {

// Adds each non-clone's buffer size, and each sample block only once by address. For example, if
// two sounds point to one 1000-byte block and only one owns a 4000-byte buffer, the total is 5000.
std::int64_t SoundHeldBytes() {
  std::int64_t bytes = 0;
  std::unordered_set<const SampleBlock*> counted;
  const SoundTable& table = sound::TheSoundState().table;
  for (std::size_t i = 0; i < table.Size(); ++i) {
    const CSound* sound = table.At(i).sound.get();
    if (!sound) continue;
    if (!sound->isClone) bytes += sound->bufferBytes;  // clones play their source's buffer
    const SampleBlock* samples = sound->sampleCopy.get();
    if (samples && counted.insert(samples).second) bytes += static_cast<std::int64_t>(samples->size());
  }
  return bytes;
}

}  // namespace

void SoundFillSlots(EntryTable& table) {
  ModuleSlots& slots = table.modules[kModuleSound];
  slots.Constructor = sound::Constructor;
  slots.Destructor = sound::Destructor;
  slots.SetErrorHandler = SetCoreErrorHolder;
  slots.PassCoreData = sound::PassCoreData;
  slots.RefreshD3D = sound::RefreshD3D;
  slots.Update = sound::Update;
  table.sound.Device = sound::Device;
  table.sound.MakeFromData = MakeSoundFromData;
  table.sound.GetData = GetSoundData;
  // GetData and ReleaseData receive the two overloads of GetSoundData, each picked by the slot's
  // function type.
  table.sound.ReleaseData = GetSoundData;
  table.sound.HeldBytes = SoundHeldBytes;
}

namespace sound {

bool InRange(int n) { return n >= 1 && n <= kMaxId; }

// The range is checked before the lookup, so an out-of-range number reports only the range error.
SoundEntry* Existing(int n) {
  ModuleState& s = TheSoundState();
  if (!s.initialised) return nullptr;
  if (!InRange(n)) {
    ReportError(err::kSoundIdRange);
    return nullptr;
  }
  SoundEntry* entry = s.table.Find(n);
  if (!entry) ReportError(err::kSoundMissing);
  return entry;
}

}  // namespace sound
