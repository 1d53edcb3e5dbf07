// The table of platform backends. Each entry makes the services one kind of machine offers the
// engine: "sdl" (a desktop: window, real displays, sound card, keyboard and mouse) and
// "headless" (no window or sound card: a virtual clock, scripted input, frames and sound kept
// in memory). A program chooses one entry at start-up; the engine then makes every platform
// object through that entry's `Platform`, so no code elsewhere asks which backend it runs on.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace gfx {
class DisplayModeSource;
}
namespace audio {
class Device;
class CaptureDevice;
class CaptureSource;
}
namespace keyboard {
class InputDevices;
}
namespace media {
class StreamOutput;
}

namespace platform {

class WindowSystem;
class HeadlessWindowSystem;

// The factories of one backend for one run of the engine. Made by `Backend::open`; the window
// system lives as long as the platform, the other objects belong to whoever asked for them.
class Platform {
 public:
  virtual ~Platform() = default;

  // Window, message queue, clock, message boxes and cursors.
  virtual WindowSystem& windows() = 0;
  // Adapters and display modes for the graphics device.
  virtual std::unique_ptr<gfx::DisplayModeSource> makeDisplayModes() = 0;
  // Null when the machine has no sound output: the sound library then stays silent.
  virtual std::unique_ptr<audio::Device> makeSoundDevice() = 0;
  // The keyboard and mouse of this backend's window system; null with the reason in *error.
  virtual std::unique_ptr<keyboard::InputDevices> makeInputDevices(std::string* error) = 0;
  // Where music streams go while `device` is the sound device: null sends them nowhere (the
  // music library then keeps time silently). Owned by the platform, valid until the next call.
  virtual media::StreamOutput* musicOutput(audio::Device* device) = 0;
  // True when music decodes on worker threads; false decodes on the game thread as the mix
  // is rendered, so a run repeats sample for sample.
  virtual bool musicThreaded() const = 0;
  // A recording device, opened for each recording; null when the machine cannot record.
  virtual std::unique_ptr<audio::CaptureDevice> makeCaptureDevice() = 0;

  // The scripted window system of a headless backend (its presented frames, message boxes and
  // input), for the runner and tests; null on a desktop.
  virtual HeadlessWindowSystem* scripted() { return nullptr; }
  // What a scripted recording input hears from now on; false on a backend whose input is a
  // real device.
  virtual bool scriptCapture(std::shared_ptr<const audio::CaptureSource> source) {
    (void)source;
    return false;
  }
};

// One entry of the table.
struct Backend {
  std::string_view name;     // "sdl", "headless"
  std::string_view summary;  // one line for --help
  std::unique_ptr<Platform> (*open)();
};

// Every backend, the default desktop one first.
std::span<const Backend> backends();
// Null for a name no entry has.
const Backend* findBackend(std::string_view name);

// The desktop entry's factory; the headless one's is beside HeadlessPlatform.
std::unique_ptr<Platform> openSdlPlatform();

// The variable that overrides a program's choice of backend.
inline constexpr const char* kBackendVariable = "TREAD_BACKEND";

// The backend a program runs on: `requested` when not empty (a command-line choice), else the
// TREAD_BACKEND variable when set, else `fallback`. Null for an unknown name, with a message
// naming it and the known ones in *error.
const Backend* chooseBackend(std::string_view requested, std::string_view fallback,
                             std::string* error);

}  // namespace platform
