/*
 * Serves keyboard, mouse and gamepad reads from a headless window system's scripted input state. A
 * device counts as held only if it was acquired while the window was in the foreground and no
 * focus loss has happened since. A read of a device that is not held clears its acquired flag and
 * returns NotAcquired with zeroed output. Mouse motion is taken from the system on each read, and
 * motion that built up before a fresh acquire is thrown away. Pads are copied whole, and connected
 * slots with no name get a default one.
 */
#include <cstring>
#include <string>

#include "platform/keyboard/input_devices.h"
#include "platform/window/headless_window.h"

namespace keyboard {

namespace {

class HeadlessInputDevices final : public InputDevices {
 public:
  explicit HeadlessInputDevices(platform::HeadlessWindowSystem& system) : system_(system) {}

  ReadResult acquireKeyboard() override { return acquire(keyboard_); }
  ReadResult acquireMouse() override {
    const bool was = held(mouse_);
    const ReadResult r = acquire(mouse_);
    // Only a fresh acquire discards motion; re-acquiring a mouse that is still held keeps its
    // pending motion.
    if (r == ReadResult::Ok && !was) {
      std::int32_t dx, dy, dz;
      system_.takeMouseMotion(dx, dy, dz);  // what moved before belongs to no read
    }
    return r;
  }
  void unacquire() override { keyboard_.acquired = mouse_.acquired = false; }

  ReadResult readKeyboard(std::uint8_t (&state)[256]) override {
    if (!held(keyboard_)) {
      keyboard_.acquired = false;
      std::memset(state, 0, sizeof state);
      return ReadResult::NotAcquired;
    }
    const auto& keys = system_.inputState().keys;
    // Any nonzero key in the scripted state reads as kKeyDown.
    for (int i = 0; i < 256; ++i) state[i] = keys[i] ? kKeyDown : 0;
    return ReadResult::Ok;
  }

  ReadResult readMouse(MouseState& out) override {
    out = MouseState{};
    if (!held(mouse_)) {
      mouse_.acquired = false;
      return ReadResult::NotAcquired;
    }
    system_.takeMouseMotion(out.x, out.y, out.z);
    const auto& b = system_.inputState().buttons;
    for (int i = 0; i < 4; ++i) out.buttons[i] = b[i] ? kKeyDown : 0;
    return ReadResult::Ok;
  }

  void readPads(PadSet& out) override {
    out = system_.inputState().pads;
    for (int slot = 0; slot < kMaxPads; ++slot) {
      PadState& p = out[static_cast<std::size_t>(slot)];
      // For example, slot 0 becomes "Scripted gamepad 1".
      if (p.connected && p.name.empty()) p.name = "Scripted gamepad " + std::to_string(slot + 1);
    }
  }
  // A scripted pad that has motors takes the rumble and does nothing with it.
  bool rumblePad(int slot, std::uint16_t, std::uint16_t, std::uint32_t) override {
    // A slot outside 0..kMaxPads-1 reports no rumble and is never indexed.
    if (slot < 0 || slot >= kMaxPads) return false;
    const PadState& p = system_.inputState().pads[static_cast<std::size_t>(slot)];
    return p.connected && p.rumble;
  }

 private:
  struct Device {
    bool acquired = false;
    std::uint64_t losses = 0;  // focus losses seen when acquired
  };
  // Acquired, and the window has not left the foreground since, even if it is back now.
  bool held(const Device& d) const {
    // Acquired when focusLossCount was 2; one loss raises it to 3, so the device stays dropped
    // even after the window returns.
    return d.acquired && system_.inForeground() && d.losses == system_.focusLossCount();
  }
  ReadResult acquire(Device& d) {
    // Acquiring fails in the background and leaves the device's state as it was.
    if (!system_.inForeground()) return ReadResult::NotAcquired;
    // A device that is still held keeps its snapshot; otherwise the current loss count is recorded
    // as its new baseline.
    if (!held(d)) {
      d.acquired = true;
      d.losses = system_.focusLossCount();
    }
    return ReadResult::Ok;
  }

  platform::HeadlessWindowSystem& system_;
  Device keyboard_, mouse_;
};

}  // namespace

std::unique_ptr<InputDevices> makeHeadlessInputDevices(platform::HeadlessWindowSystem& system) {
  return std::make_unique<HeadlessInputDevices>(system);
}

}  // namespace keyboard
