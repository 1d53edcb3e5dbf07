// One gamepad's state as the input devices report it: the standard layout of a game controller
// (four face buttons, two sticks that click, two shoulders, two triggers, a d-pad, menu buttons)
// in fixed slots, and the axes already in the range the engine gives games.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace keyboard {

constexpr int kMaxPads = 8;      // slots; a ninth pad waits until one is free
constexpr int kPadButtons = 21;  // A B X Y Back Guide Start ... Touchpad, in kPadButtonNames order
constexpr int kPadAxes = 6;      // left x, left y, right x, right y, left trigger, right trigger
constexpr int kAxisFull = 1000;  // sticks -1000..1000 (y grows downward), triggers 0..1000
constexpr int kFirstTrigger = 4;

struct PadState {
  bool connected = false;
  std::uint32_t buttons = 0;  // bit n set while button n is held
  std::array<std::int16_t, kPadAxes> axes{};
  // Who the pad is, taken with its buttons so a frame's answers all come from one reading.
  std::string name;     // "" lets the device name it
  bool rumble = false;  // has rumble motors

  bool operator==(const PadState&) const = default;
  bool held(int button) const { return (buttons >> button) & 1u; }
};

using PadSet = std::array<PadState, kMaxPads>;

// Names as scripts spell them, by button and axis number.
inline constexpr const char* kPadButtonNames[kPadButtons] = {
    "A",        "B",         "X",          "Y",            "Back",          "Guide",
    "Start",    "LeftStick", "RightStick", "LeftShoulder", "RightShoulder", "DpadUp",
    "DpadDown", "DpadLeft",  "DpadRight",  "Misc",         "Paddle1",       "Paddle2",
    "Paddle3",  "Paddle4",   "Touchpad"};
inline constexpr const char* kPadAxisNames[kPadAxes] = {"LeftX",  "LeftY",       "RightX",
                                                        "RightY", "LeftTrigger", "RightTrigger"};
constexpr int kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14;

// The lowest value an axis takes: a trigger rests at 0 and only pulls one way.
constexpr int axisLowest(int axis) { return axis >= kFirstTrigger ? 0 : -kAxisFull; }

}  // namespace keyboard
