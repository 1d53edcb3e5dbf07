/*
 * Resolves keys between their script names, their scan codes and SDL scancodes, all from the one
 * table below, which is kept in scan-code order and holds each key once. Name searches walk the
 * table and then a short alias list, while scan-code and SDL lookups go through two 256-wide and
 * SDL-wide arrays built once, on first use, from that same table. Several keys deliberately share
 * a virtual-key code (both Shifts, both Controls, both Alts, Return and NumpadEnter), so the scan
 * code, not the vk, is what tells left from right. Entries with a character of 0 type nothing.
 */
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/keyboard/scan_codes.h"

namespace keyboard {

namespace {

namespace vk = platform::vk;

// clang-format off
constexpr KeyInfo kKeys[] = {
  {"Escape", scan::Escape, vk::Escape, 0x1B, SDL_SCANCODE_ESCAPE},
  {"1", scan::Key1, '1', '1', SDL_SCANCODE_1},
  {"2", scan::Key2, '2', '2', SDL_SCANCODE_2},
  {"3", scan::Key3, '3', '3', SDL_SCANCODE_3},
  {"4", scan::Key4, '4', '4', SDL_SCANCODE_4},
  {"5", scan::Key5, '5', '5', SDL_SCANCODE_5},
  {"6", scan::Key6, '6', '6', SDL_SCANCODE_6},
  {"7", scan::Key7, '7', '7', SDL_SCANCODE_7},
  {"8", scan::Key8, '8', '8', SDL_SCANCODE_8},
  {"9", scan::Key9, '9', '9', SDL_SCANCODE_9},
  {"0", scan::Key0, '0', '0', SDL_SCANCODE_0},
  {"Minus", scan::Minus, vk::OemMinus, '-', SDL_SCANCODE_MINUS},
  {"Equals", scan::Equals, vk::OemPlus, '=', SDL_SCANCODE_EQUALS},
  {"Back", scan::Back, vk::Back, 0x08, SDL_SCANCODE_BACKSPACE},
  {"Tab", scan::Tab, vk::Tab, 0x09, SDL_SCANCODE_TAB},
  {"Q", scan::Q, 'Q', 'q', SDL_SCANCODE_Q},
  {"W", scan::W, 'W', 'w', SDL_SCANCODE_W},
  {"E", scan::E, 'E', 'e', SDL_SCANCODE_E},
  {"R", scan::R, 'R', 'r', SDL_SCANCODE_R},
  {"T", scan::T, 'T', 't', SDL_SCANCODE_T},
  {"Y", scan::Y, 'Y', 'y', SDL_SCANCODE_Y},
  {"U", scan::U, 'U', 'u', SDL_SCANCODE_U},
  {"I", scan::I, 'I', 'i', SDL_SCANCODE_I},
  {"O", scan::O, 'O', 'o', SDL_SCANCODE_O},
  {"P", scan::P, 'P', 'p', SDL_SCANCODE_P},
  {"LBracket", scan::LBracket, vk::OemLBracket, '[', SDL_SCANCODE_LEFTBRACKET},
  {"RBracket", scan::RBracket, vk::OemRBracket, ']', SDL_SCANCODE_RIGHTBRACKET},
  {"Return", scan::Return, vk::Return, 0x0D, SDL_SCANCODE_RETURN},
  {"LControl", scan::LControl, vk::Control, 0, SDL_SCANCODE_LCTRL},
  {"A", scan::A, 'A', 'a', SDL_SCANCODE_A},
  {"S", scan::S, 'S', 's', SDL_SCANCODE_S},
  {"D", scan::D, 'D', 'd', SDL_SCANCODE_D},
  {"F", scan::F, 'F', 'f', SDL_SCANCODE_F},
  {"G", scan::G, 'G', 'g', SDL_SCANCODE_G},
  {"H", scan::H, 'H', 'h', SDL_SCANCODE_H},
  {"J", scan::J, 'J', 'j', SDL_SCANCODE_J},
  {"K", scan::K, 'K', 'k', SDL_SCANCODE_K},
  {"L", scan::L, 'L', 'l', SDL_SCANCODE_L},
  {"Semicolon", scan::Semicolon, vk::OemSemicolon, ';', SDL_SCANCODE_SEMICOLON},
  {"Apostrophe", scan::Apostrophe, vk::OemQuote, '\'', SDL_SCANCODE_APOSTROPHE},
  {"Grave", scan::Grave, vk::OemBacktick, '`', SDL_SCANCODE_GRAVE},
  {"LShift", scan::LShift, vk::Shift, 0, SDL_SCANCODE_LSHIFT},
  {"Backslash", scan::Backslash, vk::OemBackslash, '\\', SDL_SCANCODE_BACKSLASH},
  {"Z", scan::Z, 'Z', 'z', SDL_SCANCODE_Z},
  {"X", scan::X, 'X', 'x', SDL_SCANCODE_X},
  {"C", scan::C, 'C', 'c', SDL_SCANCODE_C},
  {"V", scan::V, 'V', 'v', SDL_SCANCODE_V},
  {"B", scan::B, 'B', 'b', SDL_SCANCODE_B},
  {"N", scan::N, 'N', 'n', SDL_SCANCODE_N},
  {"M", scan::M, 'M', 'm', SDL_SCANCODE_M},
  {"Comma", scan::Comma, vk::OemComma, ',', SDL_SCANCODE_COMMA},
  {"Period", scan::Period, vk::OemPeriod, '.', SDL_SCANCODE_PERIOD},
  {"Slash", scan::Slash, vk::OemSlash, '/', SDL_SCANCODE_SLASH},
  {"RShift", scan::RShift, vk::Shift, 0, SDL_SCANCODE_RSHIFT},
  {"Multiply", scan::Multiply, vk::Multiply, '*', SDL_SCANCODE_KP_MULTIPLY},
  {"LAlt", scan::LAlt, vk::Menu, 0, SDL_SCANCODE_LALT},
  {"Space", scan::Space, vk::Space, ' ', SDL_SCANCODE_SPACE},
  {"Capital", scan::Capital, vk::Capital, 0, SDL_SCANCODE_CAPSLOCK},
  {"F1", scan::F1, vk::F1, 0, SDL_SCANCODE_F1},
  {"F2", scan::F2, vk::F1 + 1, 0, SDL_SCANCODE_F2},
  {"F3", scan::F3, vk::F1 + 2, 0, SDL_SCANCODE_F3},
  {"F4", scan::F4, vk::F1 + 3, 0, SDL_SCANCODE_F4},
  {"F5", scan::F5, vk::F1 + 4, 0, SDL_SCANCODE_F5},
  {"F6", scan::F6, vk::F1 + 5, 0, SDL_SCANCODE_F6},
  {"F7", scan::F7, vk::F1 + 6, 0, SDL_SCANCODE_F7},
  {"F8", scan::F8, vk::F1 + 7, 0, SDL_SCANCODE_F8},
  {"F9", scan::F9, vk::F1 + 8, 0, SDL_SCANCODE_F9},
  {"F10", scan::F10, vk::F10, 0, SDL_SCANCODE_F10},
  {"NumLock", scan::NumLock, vk::NumLock, 0, SDL_SCANCODE_NUMLOCKCLEAR},
  {"Scroll", scan::Scroll, vk::Scroll, 0, SDL_SCANCODE_SCROLLLOCK},
  {"Numpad7", scan::Numpad7, vk::Numpad0 + 7, '7', SDL_SCANCODE_KP_7},
  {"Numpad8", scan::Numpad8, vk::Numpad0 + 8, '8', SDL_SCANCODE_KP_8},
  {"Numpad9", scan::Numpad9, vk::Numpad0 + 9, '9', SDL_SCANCODE_KP_9},
  {"Subtract", scan::Subtract, vk::Subtract, '-', SDL_SCANCODE_KP_MINUS},
  {"Numpad4", scan::Numpad4, vk::Numpad0 + 4, '4', SDL_SCANCODE_KP_4},
  {"Numpad5", scan::Numpad5, vk::Numpad0 + 5, '5', SDL_SCANCODE_KP_5},
  {"Numpad6", scan::Numpad6, vk::Numpad0 + 6, '6', SDL_SCANCODE_KP_6},
  {"Add", scan::Add, vk::Add, '+', SDL_SCANCODE_KP_PLUS},
  {"Numpad1", scan::Numpad1, vk::Numpad0 + 1, '1', SDL_SCANCODE_KP_1},
  {"Numpad2", scan::Numpad2, vk::Numpad0 + 2, '2', SDL_SCANCODE_KP_2},
  {"Numpad3", scan::Numpad3, vk::Numpad0 + 3, '3', SDL_SCANCODE_KP_3},
  {"Numpad0", scan::Numpad0, vk::Numpad0, '0', SDL_SCANCODE_KP_0},
  {"Decimal", scan::Decimal, vk::Decimal, '.', SDL_SCANCODE_KP_PERIOD},
  {"Oem102", scan::Oem102, 0xE2, '\\', SDL_SCANCODE_NONUSBACKSLASH},
  {"F11", scan::F11, vk::F1 + 10, 0, SDL_SCANCODE_F11},
  {"F12", scan::F12, vk::F1 + 11, 0, SDL_SCANCODE_F12},
  {"F13", scan::F13, vk::F1 + 12, 0, SDL_SCANCODE_F13},
  {"F14", scan::F14, vk::F1 + 13, 0, SDL_SCANCODE_F14},
  {"F15", scan::F15, vk::F1 + 14, 0, SDL_SCANCODE_F15},
  {"Kana", scan::Kana, 0x15, 0, SDL_SCANCODE_INTERNATIONAL2},
  {"AbntC1", scan::AbntC1, 0xC1, 0, SDL_SCANCODE_INTERNATIONAL1},
  {"Convert", scan::Convert, 0x1C, 0, SDL_SCANCODE_INTERNATIONAL4},
  {"NoConvert", scan::NoConvert, 0x1D, 0, SDL_SCANCODE_INTERNATIONAL5},
  {"Yen", scan::Yen, 0, 0, SDL_SCANCODE_INTERNATIONAL3},
  {"NumpadEquals", scan::NumpadEquals, 0x92, '=', SDL_SCANCODE_KP_EQUALS},
  {"PrevTrack", scan::PrevTrack, 0xB1, 0, SDL_SCANCODE_AUDIOPREV},
  {"NextTrack", scan::NextTrack, 0xB0, 0, SDL_SCANCODE_AUDIONEXT},
  {"NumpadEnter", scan::NumpadEnter, vk::Return, 0x0D, SDL_SCANCODE_KP_ENTER},
  {"RControl", scan::RControl, vk::Control, 0, SDL_SCANCODE_RCTRL},
  {"Mute", scan::Mute, 0xAD, 0, SDL_SCANCODE_MUTE},
  {"Calculator", scan::Calculator, 0xB7, 0, SDL_SCANCODE_CALCULATOR},
  {"PlayPause", scan::PlayPause, 0xB3, 0, SDL_SCANCODE_AUDIOPLAY},
  {"MediaStop", scan::MediaStop, 0xB2, 0, SDL_SCANCODE_AUDIOSTOP},
  {"VolumeDown", scan::VolumeDown, 0xAE, 0, SDL_SCANCODE_VOLUMEDOWN},
  {"VolumeUp", scan::VolumeUp, 0xAF, 0, SDL_SCANCODE_VOLUMEUP},
  {"WebHome", scan::WebHome, 0xAC, 0, SDL_SCANCODE_AC_HOME},
  {"NumpadComma", scan::NumpadComma, 0x6C, ',', SDL_SCANCODE_KP_COMMA},
  {"Divide", scan::Divide, vk::Divide, '/', SDL_SCANCODE_KP_DIVIDE},
  {"SysRq", scan::SysRq, vk::Snapshot, 0, SDL_SCANCODE_PRINTSCREEN},
  {"RAlt", scan::RAlt, vk::Menu, 0, SDL_SCANCODE_RALT},
  {"Pause", scan::Pause, vk::Pause, 0, SDL_SCANCODE_PAUSE},
  {"Home", scan::Home, vk::Home, 0, SDL_SCANCODE_HOME},
  {"Up", scan::Up, vk::Up, 0, SDL_SCANCODE_UP},
  {"PageUp", scan::PageUp, vk::Prior, 0, SDL_SCANCODE_PAGEUP},
  {"Left", scan::Left, vk::Left, 0, SDL_SCANCODE_LEFT},
  {"Right", scan::Right, vk::Right, 0, SDL_SCANCODE_RIGHT},
  {"End", scan::End, vk::End, 0, SDL_SCANCODE_END},
  {"Down", scan::Down, vk::Down, 0, SDL_SCANCODE_DOWN},
  {"PageDown", scan::PageDown, vk::Next, 0, SDL_SCANCODE_PAGEDOWN},
  {"Insert", scan::Insert, vk::Insert, 0, SDL_SCANCODE_INSERT},
  {"Delete", scan::Delete, vk::Delete, 0, SDL_SCANCODE_DELETE},
  {"LWin", scan::LWin, vk::LWin, 0, SDL_SCANCODE_LGUI},
  {"RWin", scan::RWin, vk::RWin, 0, SDL_SCANCODE_RGUI},
  {"Apps", scan::Apps, vk::Apps, 0, SDL_SCANCODE_APPLICATION},
  {"Power", scan::Power, 0, 0, SDL_SCANCODE_POWER},
  {"Sleep", scan::Sleep, 0x5F, 0, SDL_SCANCODE_SLEEP},
  {"Mail", scan::Mail, 0xB4, 0, SDL_SCANCODE_MAIL},
};
// clang-format on

struct Alias {
  const char* name;
  std::uint8_t scanCode;
};
// Each alias names a scan code rather than a table entry, so findKey resolves it through
// keyByScanCode and always hands back the real table entry, for example "Ctrl" gives the entry
// named "LControl". Every alias points at a left or main key, never the right-hand twin.
constexpr Alias kAliases[] = {{"Control", scan::LControl}, {"Ctrl", scan::LControl},
                              {"Shift", scan::LShift},     {"Alt", scan::LAlt},
                              {"Enter", scan::Return},     {"Esc", scan::Escape},
                              {"Backspace", scan::Back},   {"CapsLock", scan::Capital}};

// Equal only at equal length, then byte by byte after tolower; the cast to unsigned char keeps
// bytes above 0x7F from reaching tolower as negative values, so "numpad5" and "NUMPAD5" both match
// "Numpad5".
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Two reverse indexes over kKeys: byScan maps a scan code to its entry (null where no key has that
// code), fromSdl maps an SDL scancode to a scan code (0 where none is known).
struct Lookup {
  // Indexed by a uint8_t scan code, so 256 slots cover every possible index and keyByScanCode
  // needs no range check.
  std::array<const KeyInfo*, 256> byScan{};
  // Value-initialised to zeros, which scanCodeFromSdl passes on as "no key".
  std::array<std::uint8_t, SDL_NUM_SCANCODES> fromSdl{};
  Lookup() {
    for (const KeyInfo& k : kKeys) {
      // Scan codes in the table are unique; were two entries to share one, the later entry would
      // replace the earlier here.
      byScan[k.scanCode] = &k;
      // An SDL scancode of 0 means the key has no SDL counterpart, and the bound check keeps a
      // table value outside SDL's range from writing past the array.
      if (k.sdlScancode > 0 && k.sdlScancode < SDL_NUM_SCANCODES) fromSdl[k.sdlScancode] = k.scanCode;
    }
    // Second positions of keys the table already has.
    fromSdl[SDL_SCANCODE_NONUSHASH] = scan::Backslash;
    // These are written after the loop, so they override any table entry for the same SDL
    // scancode; each points at a scan code that already has a full table entry, so keyByScanCode
    // still finds its name and vk.
    fromSdl[SDL_SCANCODE_RETURN2] = scan::Return;
    fromSdl[SDL_SCANCODE_SYSREQ] = scan::SysRq;
    fromSdl[SDL_SCANCODE_MENU] = scan::Apps;
  }
};

// A function-local static is built on the first call and only once, even with concurrent first
// callers, so every lookup after that is two array reads.
const Lookup& lookup() {
  static const Lookup table;
  return table;
}

}  // namespace

// The span views the static table itself in table order, so it stays valid for the whole run of
// the program.
std::span<const KeyInfo> allKeys() { return kKeys; }

// Table names are searched before aliases, so a real key name always wins; "shift" matches no
// table name and falls through to the alias, giving LShift. Unknown or empty names give null.
const KeyInfo* findKey(std::string_view name) {
  for (const KeyInfo& k : kKeys)
    if (sameName(name, k.name)) return &k;
  for (const Alias& a : kAliases)
    if (sameName(name, a.name)) return keyByScanCode(a.scanCode);
  return nullptr;
}

// Null for a scan code with no table entry, for example 0x54, which sits between Decimal and
// Oem102.
const KeyInfo* keyByScanCode(std::uint8_t scanCode) { return lookup().byScan[scanCode]; }

// Zero and out-of-range SDL scancodes are rejected before indexing, and both give 0, the same
// answer as a valid scancode that no key maps to.
std::uint8_t scanCodeFromSdl(int sdlScancode) {
  if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return lookup().fromSdl[static_cast<std::size_t>(sdlScancode)];
}

// The scan code is always copied into the stroke, while vk and ch are filled only for a known key;
// for an unknown code they keep whatever KeyStroke holds by default.
platform::KeyStroke keyStroke(std::uint8_t scanCode) {
  platform::KeyStroke s;
  s.scanCode = scanCode;
  if (const KeyInfo* k = keyByScanCode(scanCode)) {
    s.vk = k->vk;
    s.ch = k->ch;
  }
  return s;
}

}  // namespace keyboard
