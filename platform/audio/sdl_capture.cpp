// The desktop capture device: SDL's default recording device, opened for 22050 Hz 16-bit mono
// (SDL converts from whatever the hardware gives), filled by SDL's capture callback.
#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/audio/capture.h"
#include "platform/quiet_stderr.h"

namespace audio {
namespace {

// Reserved up front so a recording of up to a minute never allocates in the callback.
constexpr std::uint64_t kReservedFrames = 60ull * kCaptureRate;

class SdlCaptureDevice final : public CaptureDevice {
 public:
  ~SdlCaptureDevice() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open() {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kCaptureRate);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlCaptureDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    return device_ != 0;
  }

  bool record(std::uint32_t durationMs) override {
    SDL_PauseAudioDevice(device_, 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      target_ = std::min(captureFrames(durationMs), kMaxCaptureFrames);
      samples_.clear();
      samples_.reserve(static_cast<std::size_t>(std::min(target_, kReservedFrames)));
      recording_ = target_ > 0;
    }
    SDL_PauseAudioDevice(device_, 0);
    return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
  }

  void stop() override {
    SDL_PauseAudioDevice(device_, 1);
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = false;
  }

  std::vector<std::int16_t> recorded() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_;
  }

 private:
  // On SDL's audio thread: keeps frames until the recording has its length, then ignores the
  // rest, which is how the recording stops by itself.
  static void callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlCaptureDevice*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (!self->recording_) return;
    const auto* in = reinterpret_cast<const std::int16_t*>(stream);
    const std::uint64_t room = self->target_ - self->samples_.size();
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(room, static_cast<std::size_t>(len) / 2));
    self->samples_.insert(self->samples_.end(), in, in + n);
    if (self->samples_.size() >= self->target_) self->recording_ = false;
  }

  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::uint64_t target_ = 0;
  bool recording_ = false;
};

}  // namespace

std::unique_ptr<CaptureDevice> makeSdlCaptureDevice() {
  platform::QuietStderr quiet;  // no input device: the audio libraries' lines are noise
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto device = std::make_unique<SdlCaptureDevice>();  // quits the subsystem when dropped
  if (!device->open()) return nullptr;
  return device;
}

}  // namespace audio
