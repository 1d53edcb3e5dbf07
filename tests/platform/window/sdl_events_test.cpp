// The desktop window system's event translation, fed with events pushed into SDL's queue:
// needs no display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/window/window.h"

namespace platform {
namespace {

struct SdlEventsTest : ::testing::Test {
  // Created once per test before SetUp, which then requires the SDL events subsystem to be running
  // and clears any events left in the queue.
  std::unique_ptr<WindowSystem> ws = makeSdlWindowSystem();
  void SetUp() override {
    ASSERT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    drain();
  }
  std::vector<Message> drain() {
    std::vector<Message> out;
    Message m;
    while (ws->peekMessage(m)) out.push_back(m);
    return out;
  }
  // Builds a zeroed SDL key event and pushes it into SDL's queue. The ASSERT stops only this
  // helper, which is why it returns void.
  static void pushKey(bool down, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void pushWindow(Uint8 event, int d1 = 0, int d2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = d1;
    e.window.data2 = d2;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
};

// Letters are mapped from the key symbol, not the scancode. Both Ctrl keys map to vk::Control, and
// keypad Enter maps to Return. A held Alt, or F10 alone, turns the pair into system messages, and
// the release type follows the press type.
TEST_F(SdlEventsTest, KeysBecomeVirtualKeyMessages) {
  struct Case {
    SDL_Scancode sc;
    SDL_Keycode sym;
    Uint16 mod;
    MessageType type;
    std::uint32_t key;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, MessageType::KeyDown, 0x1B},
      {SDL_SCANCODE_UP, SDLK_UP, 0, MessageType::KeyDown, vk::Up},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, MessageType::KeyDown, vk::Left},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, MessageType::KeyDown, vk::Space},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, MessageType::KeyDown, vk::Control},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, MessageType::KeyDown, vk::Control},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, MessageType::KeyDown, vk::Return},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, MessageType::KeyDown, vk::Numpad0 + 5},
      // Letters follow the layout: the key in the Q position of an AZERTY board types A.
      {SDL_SCANCODE_Q, SDLK_a, 0, MessageType::KeyDown, 'A'},
      {SDL_SCANCODE_X, SDLK_x, KMOD_LALT, MessageType::SysKeyDown, 'X'},
      {SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, MessageType::SysKeyDown, vk::Menu},
      {SDL_SCANCODE_F10, SDLK_F10, 0, MessageType::SysKeyDown, vk::F10},
      {SDL_SCANCODE_F4, SDLK_F4, 0, MessageType::KeyDown, vk::F4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sc);
    pushKey(true, c.sc, c.sym, c.mod);
    pushKey(false, c.sc, c.sym, c.mod);
    auto got = drain();
    // At least two messages are required, because some keys also add a Char between the down and
    // the up.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.front().type, c.type);
    EXPECT_EQ(got.front().key, c.key);
    EXPECT_EQ(got.back().type, c.type == MessageType::KeyDown ? MessageType::KeyUp : MessageType::SysKeyUp);
    EXPECT_EQ(got.back().key, c.key);
  }
}

// Escape and Return give KeyDown plus Char (0x1B, 0x0D), and the SDL repeat field sets repeat on
// Return. A gives only a KeyDown, making five messages.
TEST_F(SdlEventsTest, ControlCharacterKeysAlsoTypeTheirCharacter) {
  pushKey(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  pushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 1);
  pushKey(true, SDL_SCANCODE_A, SDLK_a);  // letters type through text events only
  auto got = drain();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[1].type, MessageType::Char);
  EXPECT_EQ(got[1].ch, 0x1Bu);
  EXPECT_TRUE(got[2].repeat);
  EXPECT_EQ(got[3].ch, 0x0Du);
  EXPECT_EQ(got[4].type, MessageType::KeyDown);
}

// UTF-8 is decoded one code point at a time. Points below 256 pass through, such as 0xE9. The euro
// sign is out of range and the lone 0xFF is invalid, and both become '?'.
TEST_F(SdlEventsTest, TextBecomesEightBitCharacters) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xFF", sizeof e.text.text);  // a, e-acute, euro, junk
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  auto got = drain();
  ASSERT_EQ(got.size(), 4u);
  for (const auto& m : got) EXPECT_EQ(m.type, MessageType::Char);
  EXPECT_EQ(got[0].ch, 'a');
  EXPECT_EQ(got[1].ch, 0xE9u);
  EXPECT_EQ(got[2].ch, '?');
  EXPECT_EQ(got[3].ch, '?');
}

// Minimising reports Size with param 1. Focus changes report Activate with 0 or 1 followed by
// KillFocus or SetFocus, and an unhandled clipboard event comes out as Other.
TEST_F(SdlEventsTest, WindowEventsMouseAndUnknownEvents) {
  pushWindow(SDL_WINDOWEVENT_EXPOSED);
  pushWindow(SDL_WINDOWEVENT_MOVED, 30, 40);
  pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
  pushWindow(SDL_WINDOWEVENT_MINIMIZED);
  pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 12;
  e.motion.y = 34;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 5;
  e.button.y = 6;
  SDL_PushEvent(&e);
  // The event is not reset here, so the left-button release keeps x = 5, y = 6 from the right
  // press.
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_CLIPBOARDUPDATE;
  SDL_PushEvent(&e);
  auto got = drain();
  using T = MessageType;
  std::vector<T> want{T::Paint,    T::Move,      T::Size,     T::Size,        T::Activate,
                      T::KillFocus, T::Activate, T::SetFocus, T::MouseMove,   T::RButtonDown,
                      T::LButtonUp, T::Other};
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].type, want[i]) << i;
  EXPECT_EQ(got[1].x, 30);
  EXPECT_EQ(got[2].x, 800);
  EXPECT_EQ(got[2].y, 600);
  EXPECT_EQ(got[3].param, 1);
  EXPECT_EQ(got[4].param, 0);
  EXPECT_EQ(got[6].param, 1);
  EXPECT_EQ(got[8].x, 12);
  EXPECT_EQ(got[8].y, 34);
  EXPECT_EQ(got[9].x, 5);
}

// SDL_QUIT right after a window close is reported as Other, so one close gives one Close.
TEST_F(SdlEventsTest, ClosingReportsOneClose) {
  pushWindow(SDL_WINDOWEVENT_CLOSE);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, MessageType::Close);
  EXPECT_EQ(got[1].type, MessageType::Other);
  SDL_PushEvent(&q);  // a quit on its own (a signal) closes too
  got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, MessageType::Close);
}

TEST_F(SdlEventsTest, PostedMessagesComeFirst) {
  pushKey(true, SDL_SCANCODE_UP, SDLK_UP);
  ws->postQuit(3);
  auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, MessageType::Quit);
  EXPECT_EQ(got[0].param, 3);
  EXPECT_EQ(got[1].type, MessageType::KeyDown);
}

// 2000 text events of 31 characters each must all arrive, 62000 Char messages. Of the 10000 posted
// messages at most 4096 remain.
TEST_F(SdlEventsTest, TextFloodStaysBounded) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "0123456789012345678901234567890", sizeof e.text.text);
  for (int i = 0; i < 2000; ++i) SDL_PushEvent(&e);
  for (int i = 0; i < 10000; ++i) ws->postMessage(Message{});
  std::size_t chars = 0, total = 0;
  Message m;
  while (ws->peekMessage(m)) {
    ++total;
    chars += m.type == MessageType::Char;
  }
  EXPECT_EQ(chars, 2000u * 31);  // every character arrives, one event at a time
  EXPECT_LE(total - chars, 4096u);  // the posted queue kept its cap
}

TEST_F(SdlEventsTest, WaitWakesForAMessagePostedFromAnotherThread) {
  const auto start = std::chrono::steady_clock::now();
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ws->postQuit(0);
  });
  // The 20 s timeout is far longer than the 50 ms post, so returning within 10 s shows the
  // cross-thread post woke the wait.
  ws->waitMessage(20000);
  const auto waited = std::chrono::steady_clock::now() - start;
  poster.join();
  EXPECT_LT(waited, std::chrono::seconds(10));
  Message m;
  ASSERT_TRUE(ws->peekMessage(m));
  EXPECT_EQ(m.type, MessageType::Quit);
}

TEST_F(SdlEventsTest, ClockMovesWithRealTime) {
  const std::uint32_t t0 = ws->nowMs();
  ws->sleepMs(20);
  // Unsigned subtraction keeps the difference right even if the 32-bit clock wraps between the two
  // reads.
  const std::uint32_t dt = ws->nowMs() - t0;
  EXPECT_GE(dt, 20u);
}

// Runs only when no display variables are set. createWindow must fail with an error mentioning
// "display", and messageBox must print "caption: text" to stderr.
TEST(SdlNoDisplay, WindowCreationFailsCleanlyAndMessageBoxFallsBackToStderr) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER"))
    GTEST_SKIP() << "a display is available";
  auto ws = makeSdlWindowSystem();
  EXPECT_EQ(ws->createWindow(WindowSpec{}), nullptr);
  EXPECT_NE(ws->lastError().find("display"), std::string::npos) << ws->lastError();
  ::testing::internal::CaptureStderr();
  ws->messageBox("Unable to create DirectInput interface", "Runtime Error");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Runtime Error: Unable to create DirectInput interface"), std::string::npos) << err;
}

}  // namespace
}  // namespace platform
