/*
 * The scan-code key table is checked three ways: against SDL scancodes, against itself, and
 * against the virtual-key codes the SDL window layer puts on key messages. Every entry of allKeys
 * must have a nonzero, unique scan code and a unique name, and each lookup must return a pointer
 * to that same entry. A synthetic SDL key event is pushed for each key to confirm that the window
 * layer reports the table's vk. Name lookup ignores case and accepts some aliases, and keyStroke
 * fills vk and ch only for known keys.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/keyboard/scan_codes.h"
#include "platform/window/window.h"

namespace keyboard {
namespace {

// Each case pairs an SDL scancode with the device scan code the table must give for it.
TEST(KeyTable, SdlScancodesMapToDeviceScanCodes) {
  struct Case {
    SDL_Scancode sdl;
    std::uint8_t scan;
  } cases[] = {
      {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_LEFT, 0xCB},
      {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_LCTRL, 0x1D},    {SDL_SCANCODE_RCTRL, 0x9D},
      {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_RSHIFT, 0x36},   {SDL_SCANCODE_LALT, 0x38},
      {SDL_SCANCODE_RALT, 0xB8},     {SDL_SCANCODE_SPACE, 0x39},    {SDL_SCANCODE_ESCAPE, 0x01},
      {SDL_SCANCODE_RETURN, 0x1C},   {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_KP_0, 0x52},
      {SDL_SCANCODE_KP_7, 0x47},     {SDL_SCANCODE_KP_3, 0x51},     {SDL_SCANCODE_KP_PERIOD, 0x53},
      {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E},  {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
      {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_Q, 0x10},        {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_M, 0x32},        {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_F1, 0x3B},       {SDL_SCANCODE_F10, 0x44},      {SDL_SCANCODE_F11, 0x57},
      {SDL_SCANCODE_F12, 0x58},      {SDL_SCANCODE_LGUI, 0xDB},     {SDL_SCANCODE_RGUI, 0xDC},
      {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_HOME, 0xC7},  {SDL_SCANCODE_END, 0xCF},
      {SDL_SCANCODE_PAGEUP, 0xC9},   {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
      {SDL_SCANCODE_DELETE, 0xD3},   {SDL_SCANCODE_PAUSE, 0xC5},    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
      {SDL_SCANCODE_GRAVE, 0x29},    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_CAPSLOCK, 0x3A},
  };
  for (const Case& c : cases) EXPECT_EQ(scanCodeFromSdl(c.sdl), c.scan) << SDL_GetScancodeName(c.sdl);
  // Inputs outside the SDL range, and 0, all map to 0, the code no table entry uses.
  for (int bad : {-1, 0, static_cast<int>(SDL_NUM_SCANCODES), 1 << 30}) EXPECT_EQ(scanCodeFromSdl(bad), 0);
}

TEST(KeyTable, EveryKeyIsUniqueAndRoundTrips) {
  std::set<std::uint8_t> codes;
  std::set<std::string> names;
  for (const KeyInfo& k : allKeys()) {
    SCOPED_TRACE(k.name);
    EXPECT_NE(k.scanCode, 0);
    // insert returns false as its second value for a duplicate, which catches repeated codes and
    // names.
    EXPECT_TRUE(codes.insert(k.scanCode).second);
    EXPECT_TRUE(names.insert(k.name).second);
    // Pointer equality proves that both lookups return the table entry itself.
    EXPECT_EQ(keyByScanCode(k.scanCode), &k);
    EXPECT_EQ(findKey(k.name), &k);
    // Keys whose SDL scancode is 0 have no SDL key, so the reverse mapping is skipped for them.
    if (k.sdlScancode) {
      EXPECT_EQ(scanCodeFromSdl(k.sdlScancode), k.scanCode);
    }
  }
  // The 104 keys of a full-size US board.
  const char* board[] = {
      "Escape", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
      "Grave", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Minus", "Equals", "Back",
      "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "LBracket", "RBracket", "Backslash",
      "Capital", "A", "S", "D", "F", "G", "H", "J", "K", "L", "Semicolon", "Apostrophe", "Return",
      "LShift", "Z", "X", "C", "V", "B", "N", "M", "Comma", "Period", "Slash", "RShift",
      "LControl", "LWin", "LAlt", "Space", "RAlt", "RWin", "Apps", "RControl",
      "SysRq", "Scroll", "Pause", "Insert", "Home", "PageUp", "Delete", "End", "PageDown",
      "Up", "Left", "Down", "Right",
      "NumLock", "Divide", "Multiply", "Subtract", "Numpad7", "Numpad8", "Numpad9", "Add",
      "Numpad4", "Numpad5", "Numpad6", "Numpad1", "Numpad2", "Numpad3", "NumpadEnter",
      "Numpad0", "Decimal"};
  // The list length is checked at compile time, so a dropped or extra name cannot go unnoticed.
  static_assert(std::size(board) == 104);
  for (const char* name : board) {
    const KeyInfo* k = findKey(name);
    ASSERT_NE(k, nullptr) << name;
    EXPECT_NE(k->sdlScancode, 0) << name;
  }
}

TEST(KeyTable, NamesAndStrokes) {
  // Lookup ignores case, and "Control" and "enter" resolve to LControl and Return.
  ASSERT_NE(findKey("space"), nullptr);
  EXPECT_EQ(findKey("SPACE")->scanCode, scan::Space);
  EXPECT_EQ(findKey("Control")->scanCode, scan::LControl);
  EXPECT_EQ(findKey("enter")->scanCode, scan::Return);
  EXPECT_EQ(findKey("NumpadEnter")->scanCode, scan::NumpadEnter);
  EXPECT_EQ(findKey("Nope"), nullptr);
  EXPECT_EQ(findKey(""), nullptr);

  const platform::KeyStroke a = keyStroke(scan::A);
  EXPECT_EQ(a.vk, 'A');
  EXPECT_EQ(a.ch, 'a');
  const platform::KeyStroke esc = keyStroke(scan::Escape);
  EXPECT_EQ(esc.vk, platform::vk::Escape);
  // An unknown scan code is kept as it was, but its vk and character are zero.
  const platform::KeyStroke unknown = keyStroke(0xFF);
  EXPECT_EQ(unknown.scanCode, 0xFF);
  EXPECT_EQ(unknown.vk, 0u);
  EXPECT_EQ(unknown.ch, 0);
}

// The window layer names keys by virtual-key code, this table by scan code: for the same SDL
// key event both must agree, or a script would press one key and the game see another.
TEST(KeyTable, AgreesWithTheWindowLayersVirtualKeys) {
  auto ws = platform::makeSdlWindowSystem();
  // Creating the window system must initialise SDL's event subsystem, which SDL_PushEvent needs.
  ASSERT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
  const std::set<std::string> noMessageKey{"Kana", "AbntC1", "Convert", "NoConvert", "Yen",
                                           "NumpadEquals", "PrevTrack", "NextTrack", "Mute",
                                           "Calculator", "PlayPause", "MediaStop", "VolumeDown",
                                           "VolumeUp", "WebHome", "NumpadComma", "Power",
                                           "Sleep", "Mail"};
  platform::Message m;
  // Pending messages are drained first, so the next peek sees only the pushed event.
  while (ws->peekMessage(m)) {
  }
  for (const KeyInfo& k : allKeys()) {
    SCOPED_TRACE(k.name);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(k.sdlScancode);
    // Letters and digits get their lowercase character as the SDL keycode. Every other key gets
    // the keycode derived from its scancode.
    const bool mainRow = (k.vk >= 'A' && k.vk <= 'Z') || (k.vk >= '0' && k.vk <= '9');
    e.key.keysym.sym = mainRow ? SDL_tolower(static_cast<int>(k.vk)) : SDL_SCANCODE_TO_KEYCODE(k.sdlScancode);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // Each pushed event must yield a message at once.
    ASSERT_TRUE(ws->peekMessage(m));
    // The keys in noMessageKey produce a message of type Other instead of a key message.
    if (noMessageKey.count(k.name)) {
      EXPECT_EQ(m.type, platform::MessageType::Other);
    } else {
      EXPECT_TRUE(m.type == platform::MessageType::KeyDown || m.type == platform::MessageType::SysKeyDown);
      EXPECT_EQ(m.key, k.vk);
    }
    // Any further messages from this event are drained before the next key is pushed.
    while (ws->peekMessage(m)) {
    }
  }
}

}  // namespace
}  // namespace keyboard
