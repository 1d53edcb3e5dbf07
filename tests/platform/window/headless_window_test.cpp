/*
 * Tests the headless window system, where input is scripted with push, scheduleAt and
 * scheduleAtFrame, and time moves only through waitMessage, sleepMs and setTime. Presented frames
 * are captured, not shown. The fixture creates and shows one window, then drains its activation
 * messages so each test starts from an empty queue. The helpers drain the queue through
 * peekMessage and reduce messages to their types for order checks. The cases cover window geometry
 * per mode on a 1024×768 screen, the order of posted, scripted and scheduled messages, key, mouse
 * and focus translation, frame capture, and caps on floods and message boxes.
 */
#include "platform/window/headless_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Pulls messages until peekMessage reports none, so the queue is empty afterwards.
std::vector<Message> drain(WindowSystem& ws) {
  std::vector<Message> out;
  Message m;
  while (ws.peekMessage(m)) out.push_back(m);
  return out;
}

std::vector<MessageType> types(const std::vector<Message>& ms) {
  std::vector<MessageType> t;
  for (const auto& m : ms) t.push_back(m.type);
  return t;
}

Message msg(MessageType t, int param = 0) {
  Message m;
  m.type = t;
  m.param = param;
  return m;
}

// The first field indexes inputState().keys, the second is the key reported in key messages, and a
// non-zero third field also produces a Char message.
constexpr KeyStroke kA{0x1E, 'A', 'a'}, kUp{0xC8, vk::Up, 0}, kAlt{0x38, vk::Menu, 0},
    kF10{0x44, vk::F10, 0}, kEsc{0x01, vk::Escape, 0x1B};

struct HeadlessWindowTest : ::testing::Test {
  HeadlessWindowSystem ws;
  Window* win = nullptr;
  void SetUp() override {
    WindowSpec spec;
    spec.title = "T";
    spec.className = "T12345";
    win = ws.createWindow(spec);
    ASSERT_NE(win, nullptr);
    win->show();
    // show() queues Activate, SetFocus and Paint, which the tests should not see.
    drain(ws);
  }
};

TEST(HeadlessWindowCreate, ModesPlaceAndSizeTheWindow) {
  struct Case {
    int mode, x, y, outerW, outerH, clientW, clientH;
  } cases[] = {
      {1, (1024 - 640) / 2, (768 - 480) / 2, 640, 480, 640 - 8, 480 - 28},  // centred, framed
      {0, 7, 9, 640, 480, 640, 480},                                        // hidden popup
      {2, 0, 0, 1024, 728, 1024, 728},                                      // work area
      {3, 0, 0, 1024, 768, 1024, 768},
      {4, 0, 0, 1024, 768, 1024, 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    HeadlessWindowSystem ws;
    WindowSpec spec;
    spec.mode = c.mode;
    spec.x = 7;
    spec.y = 9;
    Window* w = ws.createWindow(spec);
    ASSERT_NE(w, nullptr);
    int x, y, ow, oh, cw, ch;
    w->position(x, y);
    w->outerSize(ow, oh);
    w->clientSize(cw, ch);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(ow, c.outerW);
    EXPECT_EQ(oh, c.outerH);
    EXPECT_EQ(cw, c.clientW);
    EXPECT_EQ(ch, c.clientH);
    // A window is neither visible nor focused until show().
    EXPECT_FALSE(w->visible());
    EXPECT_FALSE(w->focused());
  }
}

// An unlisted mode still creates a window. A negative width becomes 0 and a 2^30 height is held to
// 16384 at most. A second createWindow on the same system fails and sets lastError.
TEST(HeadlessWindowCreate, OneWindowAndBadSizesAreContained) {
  HeadlessWindowSystem ws;
  WindowSpec spec;
  spec.mode = 5;
  spec.width = -50;
  spec.height = 1 << 30;
  Window* w = ws.createWindow(spec);
  ASSERT_NE(w, nullptr);
  int cw, ch;
  w->clientSize(cw, ch);
  EXPECT_EQ(cw, 0);
  EXPECT_LE(ch, 16384);
  EXPECT_EQ(ws.createWindow(spec), nullptr);
  EXPECT_FALSE(ws.lastError().empty());
}

TEST(HeadlessWindowCreate, ShowActivatesAndKeepsTitleAndClass) {
  HeadlessWindowSystem fresh;
  WindowSpec spec;
  spec.title = "";
  spec.className = "12345";
  Window* w = fresh.createWindow(spec);
  w->show();
  EXPECT_TRUE(w->visible());
  EXPECT_TRUE(w->focused());
  // show() queues activation, focus and paint in that order.
  EXPECT_EQ(types(drain(fresh)), (std::vector{MessageType::Activate, MessageType::SetFocus, MessageType::Paint}));
  EXPECT_EQ(w->title(), "");
  EXPECT_EQ(w->className(), "12345");
  w->setTitle("Tread");
  EXPECT_EQ(w->title(), "Tread");
}

// Messages from postMessage and postQuit drain before scripted input, even input pushed earlier.
// Within each group the order of arrival is kept.
TEST_F(HeadlessWindowTest, PostedMessagesComeBeforeInputAndEachKeepsItsOrder) {
  ws.push(ScriptEvent::close());
  ws.postMessage(msg(MessageType::ShowCursor, 1));
  ws.push(ScriptEvent::mouseMove(3, 4));
  ws.postQuit(7);
  auto got = drain(ws);
  ASSERT_EQ(types(got), (std::vector{MessageType::ShowCursor, MessageType::Quit, MessageType::Close,
                                     MessageType::MouseMove}));
  EXPECT_EQ(got[1].param, 7);
  EXPECT_EQ(got[3].x, 3);
  EXPECT_EQ(got[3].y, 4);
}

// Events due at the same time keep the order they were scheduled in, so param 2 comes before 3.
TEST_F(HeadlessWindowTest, ScheduledEventsWaitForTheClockAndKeepScheduleOrder) {
  ws.scheduleAt(50, ScriptEvent::post(msg(MessageType::Other, 2)));
  ws.scheduleAt(20, ScriptEvent::post(msg(MessageType::Other, 1)));
  ws.scheduleAt(50, ScriptEvent::post(msg(MessageType::Other, 3)));
  Message m;
  EXPECT_FALSE(ws.peekMessage(m));
  EXPECT_EQ(ws.pendingScriptEvents(), 3u);

  // With nothing queued, the clock jumps to 20 ms, the earliest due event, rather than to the
  // timeout.
  ws.waitMessage(1000);  // wakes at the first due event, not at the timeout
  EXPECT_EQ(ws.nowMs(), 20u);
  ws.waitMessage(1000);  // a message is waiting: no time passes
  EXPECT_EQ(ws.nowMs(), 20u);
  ASSERT_TRUE(ws.peekMessage(m));
  EXPECT_EQ(m.param, 1);

  ws.sleepMs(100);
  EXPECT_EQ(ws.nowMs(), 120u);
  auto got = drain(ws);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].param, 2);
  EXPECT_EQ(got[1].param, 3);

  ws.waitMessage(30);  // nothing due: the whole timeout passes
  EXPECT_EQ(ws.nowMs(), 150u);
  // A time already past releases the event as soon as it is scheduled.
  ws.scheduleAt(10, ScriptEvent::close());  // in the past: released at once
  ASSERT_TRUE(ws.peekMessage(m));
  EXPECT_EQ(m.type, MessageType::Close);
}

// nowMs keeps the low 32 bits of the 64-bit clock, so 2^32 + 5 reads as 5. setTime ignores earlier
// times.
TEST_F(HeadlessWindowTest, ClockWrapsLikeAMillisecondTimer) {
  ws.setTime((std::uint64_t{1} << 32) + 5);
  EXPECT_EQ(ws.nowMs(), 5u);
  ws.setTime(3);  // never backwards
  EXPECT_EQ(ws.time(), (std::uint64_t{1} << 32) + 5);
}

// A second keyDown without a keyUp between them comes out with repeat set. kUp has no character,
// so it gives a KeyDown only. keys[] holds 0x80 while a key is held and 0 after its keyUp.
TEST_F(HeadlessWindowTest, KeyStrokesBecomeKeyAndCharMessages) {
  ws.push(ScriptEvent::keyDown(kA));
  ws.push(ScriptEvent::keyDown(kA));  // auto-repeat
  ws.push(ScriptEvent::keyUp(kA));
  ws.push(ScriptEvent::keyDown(kUp));
  ws.push(ScriptEvent::keyDown(kEsc));
  auto got = drain(ws);
  ASSERT_EQ(types(got), (std::vector{MessageType::KeyDown, MessageType::Char, MessageType::KeyDown,
                                     MessageType::Char, MessageType::KeyUp, MessageType::KeyDown,
                                     MessageType::KeyDown, MessageType::Char}));
  EXPECT_EQ(got[0].key, 'A');
  EXPECT_FALSE(got[0].repeat);
  EXPECT_EQ(got[1].ch, 'a');
  EXPECT_TRUE(got[2].repeat);
  EXPECT_EQ(got[4].key, 'A');
  EXPECT_EQ(got[5].key, vk::Up);
  EXPECT_EQ(got[6].key, 0x1Bu);
  EXPECT_EQ(got[7].ch, 0x1Bu);
  EXPECT_EQ(ws.inputState().keys[0xC8], 0x80);
  EXPECT_EQ(ws.inputState().keys[0x1E], 0);
}

// While Alt is held, key messages become system ones, and no Char is produced for A. F10 alone is
// a system key too.
TEST_F(HeadlessWindowTest, AltCombinationsAndF10AreSystemKeys) {
  ws.push(ScriptEvent::keyDown(kAlt));
  ws.push(ScriptEvent::keyDown(kA));
  ws.push(ScriptEvent::keyUp(kA));
  ws.push(ScriptEvent::keyUp(kAlt));
  ws.push(ScriptEvent::keyDown(kF10));
  ws.push(ScriptEvent::keyUp(kF10));
  EXPECT_EQ(types(drain(ws)),
            (std::vector{MessageType::SysKeyDown, MessageType::SysKeyDown, MessageType::SysKeyUp,
                         MessageType::SysKeyUp, MessageType::SysKeyDown, MessageType::SysKeyUp}));
}

// Buttons take the position of the last mouse move. The middle button and the wheel come out as
// Other, and buttons[2] stays 0x80 because the middle button is never released.
TEST_F(HeadlessWindowTest, MouseButtonsCarryTheCursorPosition) {
  ws.push(ScriptEvent::mouseMove(10, 20));
  ws.push(ScriptEvent::buttonDown(MouseButton::Left));
  ws.push(ScriptEvent::buttonDown(MouseButton::Right));
  ws.push(ScriptEvent::buttonDown(MouseButton::Middle));
  ws.push(ScriptEvent::buttonUp(MouseButton::Left));
  ws.push(ScriptEvent::buttonUp(MouseButton::Right));
  ws.push(ScriptEvent::wheel(120));
  auto got = drain(ws);
  ASSERT_EQ(types(got), (std::vector{MessageType::MouseMove, MessageType::LButtonDown,
                                     MessageType::RButtonDown, MessageType::Other,
                                     MessageType::LButtonUp, MessageType::RButtonUp,
                                     MessageType::Other}));
  EXPECT_EQ(got[1].x, 10);
  EXPECT_EQ(got[1].y, 20);
  EXPECT_EQ(ws.inputState().buttons[2], 0x80);
}

// Losing focus clears held keys and buttons as soon as the event is pushed, before any drain. It
// queues Activate with param 0 and KillFocus; regaining focus queues Activate with 1 and SetFocus.
TEST_F(HeadlessWindowTest, FocusLossReleasesHeldInput) {
  ws.push(ScriptEvent::keyDown(kUp));
  ws.push(ScriptEvent::buttonDown(MouseButton::Left));
  drain(ws);
  ws.push(ScriptEvent::focusLost());
  EXPECT_FALSE(win->focused());
  EXPECT_EQ(ws.inputState().keys[0xC8], 0);
  EXPECT_EQ(ws.inputState().buttons[0], 0);
  auto got = drain(ws);
  ASSERT_EQ(types(got), (std::vector{MessageType::Activate, MessageType::KillFocus}));
  EXPECT_EQ(got[0].param, 0);
  ws.push(ScriptEvent::focusGained());
  got = drain(ws);
  ASSERT_EQ(types(got), (std::vector{MessageType::Activate, MessageType::SetFocus}));
  EXPECT_EQ(got[0].param, 1);
  EXPECT_EQ(ws.focusLossCount(), 1u);
}

TEST_F(HeadlessWindowTest, PresentedFramesAreCapturedPackedAndCounted) {
  // 3x2 frame in a 4-pixel pitch: the padding column must not reach the capture.
  const std::uint32_t px[] = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xBEEF};
  std::vector<std::uint64_t> seen;
  std::vector<std::uint32_t> firstPixel;
  ws.onFrame([&](const std::uint32_t* p, int w, int h, std::uint64_t n) {
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    seen.push_back(n);
    firstPixel.push_back(p[0]);
  });
  win->presentFrame(px, 3, 2, 16);
  // Starting one pixel in shifts both rows, so the packed capture is 2,3,0xDEAD then 5,6,0xBEEF.
  // The callback numbers frames from 1.
  win->presentFrame(px + 1, 3, 2, 16);
  EXPECT_EQ(ws.presentedFrames(), 2u);
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(firstPixel, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(ws.lastFrame(), (std::vector<std::uint32_t>{2, 3, 0xDEAD, 5, 6, 0xBEEF}));

  // Frames that cannot be read are not presented.
  win->presentFrame(nullptr, 3, 2, 16);
  win->presentFrame(px, 0, 2, 16);
  win->presentFrame(px, 3, -1, 16);
  win->presentFrame(px, 3, 2, 8);  // pitch shorter than a row
  // The 2^20 × 2^20 frame is refused too, so presentedFrames and lastFrameWidth still describe the
  // second frame.
  win->presentFrame(px, 1 << 20, 1 << 20, 1 << 22);
  EXPECT_EQ(ws.presentedFrames(), 2u);
  EXPECT_EQ(ws.lastFrameWidth(), 3);
}

// Frame-scheduled events fire on the present whose count reaches the target, here the second one.
TEST_F(HeadlessWindowTest, FrameScheduledEventsFollowPresents) {
  const std::uint32_t px[] = {0};
  ws.scheduleAtFrame(2, ScriptEvent::keyDown(kUp));
  win->presentFrame(px, 1, 1, 4);
  EXPECT_EQ(ws.inputState().keys[0xC8], 0);
  win->presentFrame(px, 1, 1, 4);
  EXPECT_EQ(ws.inputState().keys[0xC8], 0x80);
  EXPECT_EQ(types(drain(ws)), (std::vector{MessageType::KeyDown}));
}

TEST_F(HeadlessWindowTest, MessageBoxesAreRecordedUpToACap) {
  ws.messageBox("Failed to load texture for image library", "Runtime Error");
  ASSERT_EQ(ws.messageBoxes().size(), 1u);
  EXPECT_EQ(ws.messageBoxes()[0].text, "Failed to load texture for image library");
  EXPECT_EQ(ws.messageBoxes()[0].caption, "Runtime Error");
  for (int i = 0; i < 1000; ++i) ws.messageBox("again", "Runtime Error");
  // Only the first kMaxRecordedMessageBoxes calls are kept, but messageBoxCount counts all 1001.
  EXPECT_EQ(ws.messageBoxes().size(), HeadlessWindowSystem::kMaxRecordedMessageBoxes);
  EXPECT_EQ(ws.messageBoxCount(), 1001u);
}

// Each scripted keyDown would yield a KeyDown and a Char. The bound allows two capped queues plus
// one, and the single Quit posted after the flood must still arrive.
TEST_F(HeadlessWindowTest, FloodsAreBoundedButQuitIsKept) {
  for (int i = 0; i < 20000; ++i) ws.push(ScriptEvent::keyDown(kA));
  for (int i = 0; i < 20000; ++i) ws.postMessage(msg(MessageType::Other));
  ws.postQuit(0);
  EXPECT_LE(ws.queuedMessages(), 2 * HeadlessWindowSystem::kMaxQueuedMessages + 1);
  auto got = drain(ws);
  int quits = 0;
  for (const auto& m : got) quits += m.type == MessageType::Quit;
  EXPECT_EQ(quits, 1);
}

TEST_F(HeadlessWindowTest, CursorStateAndWarps) {
  ws.setCursor(CursorShape::Wait);
  ws.showSystemCursor(false);
  EXPECT_EQ(ws.cursorShape(), CursorShape::Wait);
  EXPECT_FALSE(ws.systemCursorShown());
  int x, y;
  win->position(x, y);
  // moveCursor takes screen coordinates. The client origin sits kFrameSide right of and
  // kFrameCaption below the window position, so the message reports 5,6.
  ws.moveCursor(x + HeadlessWindowSystem::kFrameSide + 5, y + HeadlessWindowSystem::kFrameCaption + 6);
  auto got = drain(ws);
  ASSERT_EQ(types(got), (std::vector{MessageType::MouseMove}));
  EXPECT_EQ(got[0].x, 5);
  EXPECT_EQ(got[0].y, 6);
  std::int32_t dx, dy, dz;
  ws.takeMouseMotion(dx, dy, dz);  // a warp is no device motion
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  // The screen origin lies outside the client area here, so no MouseMove is queued.
  ws.moveCursor(0, 0);  // outside the client area: no message
  EXPECT_TRUE(drain(ws).empty());
}

TEST_F(HeadlessWindowTest, ResizeAndMoveReportClientGeometry) {
  win->setClientSize(640, 480);
  win->setPosition(10, 20);
  auto got = drain(ws);
  // Size carries the client width and height in x and y. Move carries the client origin, the outer
  // position plus the frame offsets.
  ASSERT_EQ(types(got), (std::vector{MessageType::Size, MessageType::Move}));
  EXPECT_EQ(got[0].x, 640);
  EXPECT_EQ(got[0].y, 480);
  EXPECT_EQ(got[1].x, 10 + HeadlessWindowSystem::kFrameSide);
  EXPECT_EQ(got[1].y, 20 + HeadlessWindowSystem::kFrameCaption);
  int ow, oh;
  win->outerSize(ow, oh);
  // The outer size adds the frame, 640 + 8 by 480 + 28.
  EXPECT_EQ(ow, 648);
  EXPECT_EQ(oh, 508);
}

}  // namespace
}  // namespace platform
