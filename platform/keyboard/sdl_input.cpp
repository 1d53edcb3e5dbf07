// The real keyboard, mouse and gamepads through SDL. Reads pump SDL's input into its state
// tables but take no event off the queue: the window layer still receives every one of them.
// Gamepads are SDL's game controllers: any joystick SDL has a mapping for, in one layout.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "platform/keyboard/input_devices.h"
#include "platform/keyboard/scan_codes.h"

namespace keyboard {

namespace {

constexpr int kWheelNotch = 120;
constexpr Uint64 kRescanMs = 50;
constexpr Uint64 kRetryOpenMs = 1000;

class SdlInputDevices final : public InputDevices {
 public:
  SdlInputDevices() {
    SDL_AddEventWatch(&SdlInputDevices::watch, this);
    // Pads are read whatever has the foreground, as the headless ones are.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  ~SdlInputDevices() override {
    for (Pad& p : pads_)
      if (p.controller) SDL_GameControllerClose(p.controller);
    if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_DelEventWatch(&SdlInputDevices::watch, this);
  }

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

  void readPads(PadSet& out) override {
    out = PadSet{};
    if (!padsReady_) return;
    // Polling the pads costs an event pump and a device scan: once a frame, not once a query.
    // A game that asks without drawing frames still sees its pads change, a few times a second.
    const Uint64 now = SDL_GetTicks64();
    if (scanDue_ || now - lastScan_ >= kRescanMs) {
      SDL_PumpEvents();
      SDL_GameControllerUpdate();
      seatPads(now);
      scanDue_ = false;
      lastScan_ = now;
    }
    for (int slot = 0; slot < kMaxPads; ++slot) {
      SDL_GameController* c = pads_[static_cast<std::size_t>(slot)].controller;
      if (!c) continue;
      PadState& p = out[static_cast<std::size_t>(slot)];
      p.connected = true;
      p.name = pads_[static_cast<std::size_t>(slot)].name;
      p.rumble = SDL_GameControllerHasRumble(c);
      for (int b = 0; b < kPadButtons && b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)))
          p.buttons |= 1u << b;
      for (int a = 0; a < kPadAxes && a < SDL_CONTROLLER_AXIS_MAX; ++a)
        p.axes[static_cast<std::size_t>(a)] =
            axisValue(a, SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a)));
    }
  }

  void newFrame() override { scanDue_ = true; }

  bool rumblePad(int slot, std::uint16_t low, std::uint16_t high, std::uint32_t ms) override {
    SDL_GameController* c = controller(slot);
    return c && SDL_GameControllerHasRumble(c) && SDL_GameControllerRumble(c, low, high, ms) == 0;
  }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::string name;
  };

  // The raw range (-32768..32767, triggers 0..32767) in thousandths of full deflection.
  static std::int16_t axisValue(int axis, Sint16 raw) {
    const long v = std::lround(raw * static_cast<double>(kAxisFull) / 32767.0);
    return static_cast<std::int16_t>(std::clamp<long>(v, axisLowest(axis), kAxisFull));
  }

  SDL_GameController* controller(int slot) {
    if (slot < 0 || slot >= kMaxPads) return nullptr;
    return pads_[static_cast<std::size_t>(slot)].controller;
  }

  // Frees the slots of pads unplugged and seats new ones in the lowest free slots, so a pad
  // keeps its number while it stays connected.
  void seatPads(Uint64 now) {
    for (Pad& p : pads_) {
      if (p.controller && !SDL_GameControllerGetAttached(p.controller)) {
        SDL_GameControllerClose(p.controller);
        p = Pad{};
      }
    }
    const int devices = SDL_NumJoysticks();
    std::map<SDL_JoystickID, Uint64> failed;  // only pads still plugged in are remembered
    for (int i = 0; i < devices; ++i) {
      if (!SDL_IsGameController(i)) continue;
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      if (id < 0 || std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; }))
        continue;
      auto free = std::find_if(pads_.begin(), pads_.end(), [](const Pad& p) { return !p.controller; });
      if (free == pads_.end()) break;
      // A pad that would not open is tried again once a second, not on every scan.
      const auto tried = failedOpens_.find(id);
      if (tried != failedOpens_.end() && now - tried->second < kRetryOpenMs) {
        failed.insert(*tried);
        continue;
      }
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
        const char* name = SDL_GameControllerName(c);
        *free = Pad{c, id, name && *name ? name : "Gamepad"};
      } else {
        failed[id] = now;
      }
    }
    failedOpens_ = std::move(failed);
  }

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
  bool padsReady_ = false;
  std::array<Pad, kMaxPads> pads_{};
  bool scanDue_ = true;
  Uint64 lastScan_ = 0;
  std::map<SDL_JoystickID, Uint64> failedOpens_;  // when each pad last failed to open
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
