// The real keyboard and mouse through SDL. Reads pump SDL's input into its state tables but
// take no event off the queue: the window layer still receives every one of them.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "platform/keyboard/input_devices.h"
#include "platform/keyboard/scan_codes.h"

namespace keyboard {

namespace {

constexpr int kWheelNotch = 120;

class SdlInputDevices final : public InputDevices {
 public:
  SdlInputDevices() { SDL_AddEventWatch(&SdlInputDevices::watch, this); }
  ~SdlInputDevices() override { SDL_DelEventWatch(&SdlInputDevices::watch, this); }

  ReadResult acquireKeyboard() override {
    SDL_PumpEvents();
    return acquire(keyboard_);
  }
  ReadResult acquireMouse() override {
    SDL_PumpEvents();
    const bool was = held(mouse_);
    const ReadResult r = acquire(mouse_);
    if (r == ReadResult::Ok && !was) {
      SDL_GetRelativeMouseState(nullptr, nullptr);  // motion from before belongs to no read
      wheel_ = 0;
    }
    return r;
  }
  void unacquire() override { keyboard_.acquired = mouse_.acquired = false; }

  ReadResult readKeyboard(std::uint8_t (&state)[256]) override {
    SDL_PumpEvents();
    std::memset(state, 0, sizeof state);
    if (!held(keyboard_)) {
      keyboard_.acquired = false;
      return ReadResult::NotAcquired;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    count = std::min(count, static_cast<int>(SDL_NUM_SCANCODES));
    for (int sc = 0; keys && sc < count; ++sc)
      if (keys[sc])
        if (const std::uint8_t code = scanCodeFromSdl(sc)) state[code] = kKeyDown;
    return ReadResult::Ok;
  }

  ReadResult readMouse(MouseState& out) override {
    SDL_PumpEvents();
    out = MouseState{};
    if (!held(mouse_)) {
      mouse_.acquired = false;
      return ReadResult::NotAcquired;
    }
    int dx = 0, dy = 0;
    const Uint32 b = SDL_GetRelativeMouseState(&dx, &dy);
    out.x = dx;
    out.y = dy;
    const std::int64_t z = wheel_.exchange(0);
    out.z = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        z, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    const Uint32 masks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK};
    for (int i = 0; i < 4; ++i) out.buttons[i] = (b & masks[i]) ? kKeyDown : 0;
    return ReadResult::Ok;
  }

 private:
  struct Device {
    bool acquired = false;
    std::uint64_t losses = 0;
  };
  static bool foreground() { return SDL_GetKeyboardFocus() != nullptr; }
  bool held(const Device& d) const {
    return d.acquired && foreground() && d.losses == focusLosses_.load();
  }
  ReadResult acquire(Device& d) {
    if (!foreground()) return ReadResult::NotAcquired;
    if (!held(d)) {
      d.acquired = true;
      d.losses = focusLosses_.load();
    }
    return ReadResult::Ok;
  }

  // Sees every event as SDL queues it, before the window layer takes it off the queue.
  static int SDLCALL watch(void* self, SDL_Event* e) {
    auto* devices = static_cast<SdlInputDevices*>(self);
    if (e->type == SDL_MOUSEWHEEL) {
      const std::int64_t notches = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
      const std::int64_t now = devices->wheel_.load();
      // Saturates well inside 64 bits, so no wheel flood can overflow it.
      if (now > -(std::int64_t{1} << 60) && now < (std::int64_t{1} << 60))
        devices->wheel_ += notches * kWheelNotch;
    } else if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      ++devices->focusLosses_;
    }
    return 1;
  }

  Device keyboard_, mouse_;
  std::atomic<std::int64_t> wheel_{0};
  std::atomic<std::uint64_t> focusLosses_{0};
};

}  // namespace

std::unique_ptr<InputDevices> makeSdlInputDevices(std::string* error) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (error) *error = "no display to read the keyboard and mouse from";
    return nullptr;
  }
  return std::make_unique<SdlInputDevices>();
}

}  // namespace keyboard
