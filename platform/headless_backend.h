// The headless backend: a scripted window system on a virtual clock, the fixed list of display
// modes, a sound device mixed on demand, scripted keyboard and mouse, and music decoded on the
// game thread. Tests derive from it to replace one factory (a machine without sound, other
// display modes, music into memory).
#pragma once

#include <memory>

#include "platform/audio/capture.h"
#include "platform/backend.h"
#include "platform/window/headless_window.h"

namespace media {
class DeviceOutput;
}

namespace platform {

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform();
  ~HeadlessPlatform() override;

  HeadlessWindowSystem& windows() override { return windows_; }
  std::unique_ptr<gfx::DisplayModeSource> makeDisplayModes() override;
  std::unique_ptr<audio::Device> makeSoundDevice() override;
  std::unique_ptr<keyboard::InputDevices> makeInputDevices(std::string* error) override;
  media::StreamOutput* musicOutput(audio::Device* device) override;
  bool musicThreaded() const override { return false; }
  // Records what the capture source plays, on the virtual clock.
  std::unique_ptr<audio::CaptureDevice> makeCaptureDevice() override;
  HeadlessWindowSystem* scripted() override { return &windows_; }

  // What the machine's recording input hears; silence until set.
  bool scriptCapture(std::shared_ptr<const audio::CaptureSource> source) override {
    captureSource_ = std::move(source);
    return true;
  }

 private:
  HeadlessWindowSystem windows_;
  std::shared_ptr<const audio::CaptureSource> captureSource_;
  std::unique_ptr<media::DeviceOutput> music_;
};

std::unique_ptr<Platform> openHeadlessPlatform();

}  // namespace platform
