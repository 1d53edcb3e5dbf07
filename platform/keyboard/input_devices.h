// Keyboard, mouse and gamepads read at the moment of the call: 256 key state bytes by scan code,
// the mouse's relative motion and buttons, and each gamepad's buttons and axes. A device works only while the window is in the
// foreground; when the window loses it the device is no longer acquired, every read fails
// with NotAcquired and reads all-zero state until acquire succeeds again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/keyboard/gamepad.h"

namespace platform {
class HeadlessWindowSystem;
}

namespace keyboard {

enum class ReadResult : std::uint8_t {
  Ok,
  NotAcquired,  // lost or never acquired: the window is (or was) not in the foreground
};

constexpr std::uint8_t kKeyDown = 0x80;  // top bit of a key or button byte while it is held

struct MouseState {
  std::int32_t x = 0, y = 0, z = 0;  // motion since the previous successful read; z: 120 a notch
  std::uint8_t buttons[4] = {};      // left, right, middle, fourth
};

class InputDevices {
 public:
  virtual ~InputDevices() = default;
  // Ok only while the window is in the foreground. Motion made while not acquired is dropped.
  virtual ReadResult acquireKeyboard() = 0;
  virtual ReadResult acquireMouse() = 0;
  void acquire() {
    acquireKeyboard();
    acquireMouse();
  }
  virtual void unacquire() = 0;
  // Every byte of `state` is written, 0 or kKeyDown; all 0 unless the result is Ok.
  virtual ReadResult readKeyboard(std::uint8_t (&state)[256]) = 0;
  // `out` is all zero unless the result is Ok.
  virtual ReadResult readMouse(MouseState& out) = 0;

  // Gamepads, in slots 0 to kMaxPads - 1: a pad keeps its slot while it stays connected and a
  // newly connected one takes the lowest free slot, so pads plugged in or out between two reads
  // show there. Every slot is written, a connected pad with its name and whether it can rumble;
  // pads are read whatever has the foreground.
  virtual void readPads(PadSet& out) = 0;
  // A new frame began: devices that poll pads at most once a frame may poll again.
  virtual void newFrame() {}
  // Runs the low- and high-frequency motors at these strengths (0 to 65535) for `ms`
  // milliseconds, replacing any rumble in progress (0 ms stops it); false when the pad cannot.
  virtual bool rumblePad(int slot, std::uint16_t low, std::uint16_t high, std::uint32_t ms) = 0;
};

// The real keyboard and mouse through SDL; null without a display (the reason in *error).
std::unique_ptr<InputDevices> makeSdlInputDevices(std::string* error = nullptr);
// The input a headless window system scripts.
std::unique_ptr<InputDevices> makeHeadlessInputDevices(platform::HeadlessWindowSystem& system);

}  // namespace keyboard
