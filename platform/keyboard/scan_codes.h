// Device scan codes of a PC keyboard (set 1, extended keys with the top bit set), the index of
// every key state byte, and the table that ties each key to its name, its virtual-key code,
// the character it types and the SDL scancode of the same physical key.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/window/headless_window.h"

namespace keyboard {

namespace scan {
constexpr std::uint8_t Escape = 0x01, Key1 = 0x02, Key2 = 0x03, Key3 = 0x04, Key4 = 0x05,
                       Key5 = 0x06, Key6 = 0x07, Key7 = 0x08, Key8 = 0x09, Key9 = 0x0A,
                       Key0 = 0x0B, Minus = 0x0C, Equals = 0x0D, Back = 0x0E, Tab = 0x0F;
constexpr std::uint8_t Q = 0x10, W = 0x11, E = 0x12, R = 0x13, T = 0x14, Y = 0x15, U = 0x16,
                       I = 0x17, O = 0x18, P = 0x19, LBracket = 0x1A, RBracket = 0x1B,
                       Return = 0x1C, LControl = 0x1D;
constexpr std::uint8_t A = 0x1E, S = 0x1F, D = 0x20, F = 0x21, G = 0x22, H = 0x23, J = 0x24,
                       K = 0x25, L = 0x26, Semicolon = 0x27, Apostrophe = 0x28, Grave = 0x29,
                       LShift = 0x2A, Backslash = 0x2B;
constexpr std::uint8_t Z = 0x2C, X = 0x2D, C = 0x2E, V = 0x2F, B = 0x30, N = 0x31, M = 0x32,
                       Comma = 0x33, Period = 0x34, Slash = 0x35, RShift = 0x36,
                       Multiply = 0x37, LAlt = 0x38, Space = 0x39, Capital = 0x3A;
constexpr std::uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40,
                       F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44, NumLock = 0x45,
                       Scroll = 0x46;
constexpr std::uint8_t Numpad7 = 0x47, Numpad8 = 0x48, Numpad9 = 0x49, Subtract = 0x4A,
                       Numpad4 = 0x4B, Numpad5 = 0x4C, Numpad6 = 0x4D, Add = 0x4E,
                       Numpad1 = 0x4F, Numpad2 = 0x50, Numpad3 = 0x51, Numpad0 = 0x52,
                       Decimal = 0x53, Oem102 = 0x56, F11 = 0x57, F12 = 0x58;
constexpr std::uint8_t F13 = 0x64, F14 = 0x65, F15 = 0x66, Kana = 0x70, AbntC1 = 0x73,
                       Convert = 0x79, NoConvert = 0x7B, Yen = 0x7D, NumpadEquals = 0x8D,
                       PrevTrack = 0x90, NextTrack = 0x99, NumpadEnter = 0x9C,
                       RControl = 0x9D, Mute = 0xA0, Calculator = 0xA1, PlayPause = 0xA2,
                       MediaStop = 0xA4, VolumeDown = 0xAE, VolumeUp = 0xB0, WebHome = 0xB2,
                       NumpadComma = 0xB3, Divide = 0xB5, SysRq = 0xB7, RAlt = 0xB8;
constexpr std::uint8_t Pause = 0xC5, Home = 0xC7, Up = 0xC8, PageUp = 0xC9, Left = 0xCB,
                       Right = 0xCD, End = 0xCF, Down = 0xD0, PageDown = 0xD1, Insert = 0xD2,
                       Delete = 0xD3, LWin = 0xDB, RWin = 0xDC, Apps = 0xDD, Power = 0xDE,
                       Sleep = 0xDF, Mail = 0xEC;
}  // namespace scan

struct KeyInfo {
  const char* name;        // as scripts spell it: "Up", "Space", "A", "Numpad5", "LControl"
  std::uint8_t scanCode;
  std::uint32_t vk;        // virtual-key code of its key messages
  std::uint8_t ch;         // character typed without Shift, 0 for none
  int sdlScancode;         // the SDL scancode of the same key, 0 for none
};

std::span<const KeyInfo> allKeys();
// Case-insensitive; also takes "Control", "Shift", "Alt", "Enter", "Esc" for the main keys.
const KeyInfo* findKey(std::string_view name);
const KeyInfo* keyByScanCode(std::uint8_t scanCode);
// 0 when the key has no scan code here.
std::uint8_t scanCodeFromSdl(int sdlScancode);
// The stroke a script pushes for a key, from its scan code (an unknown code gives no message
// key and no character, but still drives the state byte).
platform::KeyStroke keyStroke(std::uint8_t scanCode);

}  // namespace keyboard
