// The desktop output: SDL's default playback device, whose callback pulls the mix in blocks of
// exactly the device's format and length (SDL converts to whatever the hardware wants).
#include <SDL.h>

#include "platform/audio/device.h"
#include "platform/quiet_stderr.h"

namespace audio {
namespace {

class SdlOutput final : public Output {
 public:
  ~SdlOutput() override {
    close();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(const codec::WaveFormat& format, std::uint32_t blockFrames, Pull pull,
            void* user) override {
    // A machine without a sound card makes the audio libraries talk; the failure is ours to tell.
    platform::QuietStderr quiet;
    if (!initialised_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      initialised_ = true;
    }
    pull_ = pull;
    user_ = user;
    frameBytes_ = format.blockAlign;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = format.bitsPerSample == 16 ? AUDIO_S16SYS : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = static_cast<Uint16>(blockFrames);
    want.callback = &SdlOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes, so the callback always receives blocks of this format and length.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void close() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

 private:
  static void callback(void* self, Uint8* stream, int len) {
    auto* output = static_cast<SdlOutput*>(self);
    output->pull_(output->user_, stream, static_cast<std::size_t>(len) / output->frameBytes_);
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  Pull pull_ = nullptr;
  void* user_ = nullptr;
  std::size_t frameBytes_ = 1;
};

}  // namespace

std::unique_ptr<Output> makeSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace audio
