// The desktop backend: SDL's window, displays, audio output, keyboard and mouse; music decoded
// on worker threads into the sound device.
#include <memory>

#include "platform/audio/capture.h"
#include "platform/audio/device.h"
#include "platform/backend.h"
#include "platform/gfx/device.h"
#include "platform/keyboard/input_devices.h"
#include "platform/media/device_output.h"
#include "platform/window/window.h"

namespace platform {
namespace {

class SdlPlatform final : public Platform {
 public:
  SdlPlatform() : windows_(makeSdlWindowSystem()) {}

  WindowSystem& windows() override { return *windows_; }
  std::unique_ptr<gfx::DisplayModeSource> makeDisplayModes() override {
    return gfx::makeSdlDisplayModeSource();
  }
  std::unique_ptr<audio::Device> makeSoundDevice() override {
    return audio::Device::create({256}, audio::makeSdlOutput());
  }
  std::unique_ptr<keyboard::InputDevices> makeInputDevices(std::string* error) override {
    return keyboard::makeSdlInputDevices(error);
  }
  media::StreamOutput* musicOutput(audio::Device* device) override {
    if (!device) return nullptr;
    if (!music_ || &music_->Device() != device)
      music_ = std::make_unique<media::DeviceOutput>(*device);
    return music_.get();
  }
  bool musicThreaded() const override { return true; }
  std::unique_ptr<audio::CaptureDevice> makeCaptureDevice() override {
    return audio::makeSdlCaptureDevice();
  }

 private:
  // Declared first so that the window system outlives the music streams into its device.
  std::unique_ptr<WindowSystem> windows_;
  std::unique_ptr<media::DeviceOutput> music_;
};

}  // namespace

std::unique_ptr<Platform> openSdlPlatform() { return std::make_unique<SdlPlatform>(); }

}  // namespace platform
