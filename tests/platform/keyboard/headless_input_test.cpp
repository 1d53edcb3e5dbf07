/*
 * The headless input devices turn scripted events on a HeadlessWindowSystem into keyboard and
 * mouse reads. Events are pushed, scheduled by virtual clock time or by presented frame, or set
 * directly, and each readKeyboard or readMouse reports the state at that moment. The fixture shows
 * a window and acquires before every test, because acquiring works only in the foreground. Losing
 * focus unacquires both devices and clears their state, and each device must then be acquired
 * again separately.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/keyboard/input_devices.h"
#include "platform/keyboard/scan_codes.h"
#include "platform/window/headless_window.h"

namespace keyboard {
namespace {

using platform::HeadlessWindowSystem;
using platform::MouseButton;
using platform::ScriptEvent;

struct HeadlessInputTest : ::testing::Test {
  HeadlessWindowSystem ws;
  std::unique_ptr<InputDevices> dev;
  // This is a 256-entry snapshot indexed by scan code, refilled by every held call and inspected
  // directly by some tests afterwards.
  std::uint8_t keys[256];

  void SetUp() override {
    // The window is shown before acquiring, because acquire is refused until the window is in the
    // foreground.
    ws.createWindow(platform::WindowSpec{})->show();
    dev = makeHeadlessInputDevices(ws);
    ASSERT_NE(dev, nullptr);
    dev->acquire();
  }
  void down(std::uint8_t code) { ws.push(ScriptEvent::keyDown(keyStroke(code))); }
  void up(std::uint8_t code) { ws.push(ScriptEvent::keyUp(keyStroke(code))); }
  // Each call performs a fresh read, so the answer reflects every event pushed up to now.
  bool held(std::uint8_t code) {
    EXPECT_EQ(dev->readKeyboard(keys), ReadResult::Ok);
    return keys[code] == kKeyDown;
  }
};

TEST_F(HeadlessInputTest, EachReadSeesTheStateAtThatMoment) {
  EXPECT_FALSE(held(scan::Up));
  down(scan::Up);
  down(scan::Left);
  EXPECT_TRUE(held(scan::Up));
  EXPECT_TRUE(held(scan::Left));  // two keys in the same frame
  up(scan::Up);
  EXPECT_FALSE(held(scan::Up));
  EXPECT_TRUE(held(scan::Left));
  // setKey changes the key state without queuing a message, and the next read still sees it.
  ws.setKey(scan::RControl, true);  // set directly, no message
  EXPECT_TRUE(held(scan::RControl));
  // The last snapshot holds exactly Left and RControl, because Up was released.
  int count = 0;
  for (std::uint8_t b : keys) count += b != 0;
  EXPECT_EQ(count, 2);
}

TEST_F(HeadlessInputTest, ScriptedKeysArriveWithTheClockOrTheFrames) {
  ws.scheduleAt(100, ScriptEvent::keyDown(keyStroke(scan::Space)));
  ws.scheduleAt(150, ScriptEvent::keyUp(keyStroke(scan::Space)));
  // The clock is virtual: after 99 ms the event scheduled at 100 has not fired yet.
  ws.sleepMs(99);
  EXPECT_FALSE(held(scan::Space));
  ws.sleepMs(1);
  EXPECT_TRUE(held(scan::Space));
  // A message is already pending, so waitMessage returns at once and the clock stays at 100.
  ws.waitMessage(1000);  // the KeyDown message is waiting: no time passes
  EXPECT_EQ(ws.nowMs(), 100u);
  ws.sleepMs(50);
  EXPECT_FALSE(held(scan::Space));

  const std::uint32_t px = 0;
  // A frame-scheduled event fires when frame 1 is presented, here a single 1 x 1 pixel with a row
  // pitch of 4.
  ws.scheduleAtFrame(1, ScriptEvent::keyDown(keyStroke(scan::Escape)));
  EXPECT_FALSE(held(scan::Escape));
  ws.window()->presentFrame(&px, 1, 1, 4);
  EXPECT_TRUE(held(scan::Escape));
}

TEST_F(HeadlessInputTest, MouseMotionIsRelativeAndResetByEachRead) {
  MouseState m;
  // Moves carry positions, and a read reports the change since the previous read. From 0 the moves
  // end at (15, 4), and the wheel deltas sum to 120 - 360 = -240.
  ws.push(ScriptEvent::mouseMove(10, 10));
  ws.push(ScriptEvent::mouseMove(15, 4));
  ws.push(ScriptEvent::wheel(120));
  ws.push(ScriptEvent::wheel(-360));
  ASSERT_EQ(dev->readMouse(m), ReadResult::Ok);
  EXPECT_EQ(m.x, 15);
  EXPECT_EQ(m.y, 4);
  EXPECT_EQ(m.z, -240);
  ASSERT_EQ(dev->readMouse(m), ReadResult::Ok);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
  EXPECT_EQ(m.z, 0);
  ws.push(ScriptEvent::mouseMove(5, 4));
  ws.push(ScriptEvent::buttonDown(MouseButton::Left));
  ws.push(ScriptEvent::buttonDown(MouseButton::Right));
  ASSERT_EQ(dev->readMouse(m), ReadResult::Ok);
  // The pointer moved from 15 to 5, so x is -10. Button slots 0 and 1 are left and right.
  EXPECT_EQ(m.x, -10);
  EXPECT_EQ(m.buttons[0], kKeyDown);
  EXPECT_EQ(m.buttons[1], kKeyDown);
  EXPECT_EQ(m.buttons[2], 0);
  EXPECT_EQ(m.buttons[3], 0);
}

TEST_F(HeadlessInputTest, HugeMotionSaturatesInsteadOfWrapping) {
  MouseState m;
  // Four deltas of 2^30 sum to 2^32, past INT32_MAX, so the reported value is clamped.
  for (int i = 0; i < 4; ++i) ws.push(ScriptEvent::wheel(1 << 30));
  ASSERT_EQ(dev->readMouse(m), ReadResult::Ok);
  EXPECT_EQ(m.z, INT32_MAX);
}

TEST_F(HeadlessInputTest, FocusLossUnacquiresAndForgetsHeldKeys) {
  down(scan::Up);
  ws.push(ScriptEvent::buttonDown(MouseButton::Left));
  ASSERT_TRUE(held(scan::Up));

  ws.push(ScriptEvent::focusLost());
  // The buffer is filled with 0xAA so that the failing read visibly zeroes it.
  std::memset(keys, 0xAA, sizeof keys);
  EXPECT_EQ(dev->readKeyboard(keys), ReadResult::NotAcquired);
  for (std::uint8_t b : keys) ASSERT_EQ(b, 0);
  EXPECT_EQ(dev->acquireKeyboard(), ReadResult::NotAcquired);  // only in the foreground
  MouseState m;
  // This motion happens while the window is unfocused.
  ws.push(ScriptEvent::mouseMove(50, 50));  // motion while away is not reported later
  EXPECT_EQ(dev->readMouse(m), ReadResult::NotAcquired);

  ws.push(ScriptEvent::focusGained());
  // The first read after coming back fails; acquiring again makes the next one work.
  EXPECT_EQ(dev->readKeyboard(keys), ReadResult::NotAcquired);
  EXPECT_EQ(dev->acquireKeyboard(), ReadResult::Ok);
  EXPECT_FALSE(held(scan::Up));  // released while away: not stale
  down(scan::Down);
  EXPECT_TRUE(held(scan::Down));

  // The mouse needs its own acquire, and its motion and buttons from before come back cleared.
  EXPECT_EQ(dev->readMouse(m), ReadResult::NotAcquired);
  EXPECT_EQ(dev->acquireMouse(), ReadResult::Ok);
  ASSERT_EQ(dev->readMouse(m), ReadResult::Ok);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.buttons[0], 0);
}

TEST_F(HeadlessInputTest, LossAndReturnBetweenTwoReadsIsStillSeen) {
  down(scan::Space);
  ASSERT_TRUE(held(scan::Space));
  ws.push(ScriptEvent::focusLost());
  ws.push(ScriptEvent::focusGained());
  // Losing and regaining focus between two reads still forces the failed read. The press after
  // regaining focus counts once the keyboard is reacquired.
  down(scan::Space);
  EXPECT_EQ(dev->readKeyboard(keys), ReadResult::NotAcquired);
  EXPECT_EQ(keys[scan::Space], 0);
  dev->acquireKeyboard();
  EXPECT_TRUE(held(scan::Space));
}

TEST(HeadlessInputBeforeShow, NothingIsAcquiredUntilTheWindowIsInTheForeground) {
  HeadlessWindowSystem ws;
  auto dev = makeHeadlessInputDevices(ws);
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->acquireKeyboard(), ReadResult::NotAcquired);
  std::uint8_t keys[256];
  EXPECT_EQ(dev->readKeyboard(keys), ReadResult::NotAcquired);
  ws.createWindow(platform::WindowSpec{})->show();
  EXPECT_EQ(dev->acquireKeyboard(), ReadResult::Ok);
  EXPECT_EQ(dev->readKeyboard(keys), ReadResult::Ok);
  dev->unacquire();
  EXPECT_EQ(dev->readKeyboard(keys), ReadResult::NotAcquired);
}

// The SDL window system is created first. Without a display, makeSdlInputDevices returns null and
// fills the error string.
TEST(SdlInputWithoutDisplay, OpeningFailsWithAReason) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER"))
    GTEST_SKIP() << "a display is available";
  auto ws = platform::makeSdlWindowSystem();
  ws->createWindow(platform::WindowSpec{});
  std::string error;
  EXPECT_EQ(makeSdlInputDevices(&error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace keyboard
