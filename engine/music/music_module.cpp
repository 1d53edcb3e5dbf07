/*
 * Keeps the music module's state in one lazily built static and decides where music streams go.
 * Output uses the platform's music output for the sound device when there is one, else a silent
 * clock output; Threaded follows the same choice. The CD device is created on the first SendCd,
 * bound to the output and source current at that moment. UseCdSource discards it so the next
 * command rebuilds it with the new source. MusicFillSlots must store the entry table before
 * PlatformOutput can find the sound device.
 */
#include "engine/music/music_module.h"

#include <memory>

#include "engine/core/engine_platform.h"
#include "platform/backend.h"
#include "engine/core/errors.h"
#include "platform/media/cd_audio.h"
#include "platform/media/clock_output.h"

namespace music {
namespace {

struct ModuleState {
  MusicTable table;
  EntryTable* entries = nullptr;
  media::ClockOutput silentOutput;  // keeps time when there is no sound device
  std::string cdSource;
  std::unique_ptr<media::CdAudio> cd;
};

ModuleState& TheMusicState() {
  // Built on first use, so no call order is needed between the module's entry points.
  static ModuleState state;
  return state;
}

}  // namespace

MusicTable& Table() { return TheMusicState().table; }


namespace {

// The platform's output for the sound device, null without one.
media::StreamOutput* PlatformOutput() {
  ModuleState& s = TheMusicState();
  audio::Device* device =
      s.entries && s.entries->sound.Device ? s.entries->sound.Device() : nullptr;
  platform::Platform* machine = EnginePlatform();
  return machine ? machine->musicOutput(device) : nullptr;
}

}  // namespace

media::StreamOutput& Output() {
  media::StreamOutput* output = PlatformOutput();
  return output ? *output : TheMusicState().silentOutput;
}

// The silent clock output keeps time on worker threads.
bool Threaded() { return PlatformOutput() ? EnginePlatform()->musicThreaded() : true; }

media::CdAudio& Cd() {
  ModuleState& s = TheMusicState();
  // Output and threading are fixed when the device is made. A later change of sound device reaches
  // the CD only after UseCdSource resets it.
  if (!s.cd) {
    s.cd = std::make_unique<media::CdAudio>(&Output(), media::StreamOptions{Threaded(), 0.5},
                                            s.cdSource);
  }
  return *s.cd;
}

int SendCd(const std::string& command, std::string* answer) { return Cd().send(command, answer); }

void UseCdSource(const std::string& source) {
  TheMusicState().cdSource = source;
  TheMusicState().cd.reset();
}

std::int32_t Constructor(void* window) {
  (void)window;
  return 1;
}

void Destructor() {
  // These sends create the CD device if no command made it yet.
  SendCd("stop cdaudio");
  SendCd("close cdaudio");
  // Each graph ends its playback as it is released.
  TheMusicState().table.Clear();
}



void RefreshD3D(std::int32_t mode) { (void)mode; }

}  // namespace music

void MusicFillSlots(EntryTable& table) {
  music::TheMusicState().entries = &table;
  ModuleSlots& slots = table.modules[kModuleMusic];
  slots.Constructor = music::Constructor;
  slots.Destructor = music::Destructor;
  slots.SetErrorHandler = SetCoreErrorHolder;
  slots.RefreshD3D = music::RefreshD3D;
  slots.Update = music::Update;
}
