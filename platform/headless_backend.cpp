/*
 * Builds the headless pieces: each factory returns a new object tied to the one scripted window
 * system and its virtual clock. The music output is kept and reused for as long as the same sound
 * device is asked for.
 */
#include "platform/headless_backend.h"

#include "platform/audio/device.h"
#include "platform/gfx/device.h"
#include "platform/keyboard/input_devices.h"
#include "platform/media/device_output.h"

namespace platform {

HeadlessPlatform::HeadlessPlatform() = default;
HeadlessPlatform::~HeadlessPlatform() = default;

std::unique_ptr<gfx::DisplayModeSource> HeadlessPlatform::makeDisplayModes() {
  return gfx::makeFixedDisplayModeSource();
}

std::unique_ptr<audio::Device> HeadlessPlatform::makeSoundDevice() {
  return audio::Device::create({256});
}

std::unique_ptr<keyboard::InputDevices> HeadlessPlatform::makeInputDevices(std::string*) {
  return keyboard::makeHeadlessInputDevices(windows_);
}

media::StreamOutput* HeadlessPlatform::musicOutput(audio::Device* device) {
  if (!device) return nullptr;
  // Rebuilt only when the device asked for differs from the one it wraps, so the pointer stays
  // valid until then.
  if (!music_ || &music_->Device() != device) music_ = std::make_unique<media::DeviceOutput>(*device);
  return music_.get();
}

std::unique_ptr<audio::CaptureDevice> HeadlessPlatform::makeCaptureDevice() {
  // The clock lambda captures this, so the capture device must not outlive the platform.
  return audio::makeHeadlessCaptureDevice([this] { return windows_.time(); }, captureSource_);
}

std::unique_ptr<Platform> openHeadlessPlatform() { return std::make_unique<HeadlessPlatform>(); }

}  // namespace platform
