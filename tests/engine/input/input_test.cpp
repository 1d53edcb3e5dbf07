#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/core/core_data.h"
#include "engine/core/core_services.h"
#include "engine/core/core_state.h"
#include "engine/headless_engine.h"
#include "engine/input/input_module.h"
#include "engine/tread.h"

namespace {

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<HeadlessEngine>(platform, InputFillSlots);
    ASSERT_TRUE(engine->started());
    window = data.mainWindow;
    window->focus();
    // The devices were opened while the window was in the background: the read that acquires
    // them reports every key up.
    ScanCode();
    window->setClientSize(640, 480);
    ASSERT_EQ(data.displayWidth, 640);
    ASSERT_EQ(data.displayHeight, 480);
  }
  void TearDown() override { engine.reset(); }

  platform::HeadlessPlatform platform;
  platform::HeadlessWindowSystem& ws = platform.windows();
  std::unique_ptr<HeadlessEngine> engine;
  platform::Window* window = nullptr;
  CoreData& data = TheCoreData();
};

constexpr std::uint8_t kUp = 0xC8, kLeft = 0xCB, kLControl = 0x1D, kRControl = 0x9D,
                       kEscape = 0x01, kA = 0x1E, kKeypadEnter = 0x9C, kReturn = 0x1C;

TEST_F(Input, KeysAreReadAtTheMomentOfEachQuery) {
  EXPECT_EQ(UpKey(), 0);
  ws.setKey(kUp, true);
  ws.setKey(kLeft, true);
  EXPECT_EQ(UpKey(), 1);  // same frame, new state
  EXPECT_EQ(LeftKey(), 1);
  ws.setKey(kUp, false);
  EXPECT_EQ(UpKey(), 0);

  const struct {
    std::uint8_t key;
    int control, ret;
  } cases[] = {{kLControl, 1, 0}, {kRControl, 1, 0}, {kKeypadEnter, 0, 0}, {kReturn, 0, 1}};
  for (const auto& c : cases) {
    ws.clearKeys();
    ws.setKey(c.key, true);
    EXPECT_EQ(ControlKey(), c.control) << int(c.key);
    EXPECT_EQ(ReturnKey(), c.ret) << int(c.key);
  }
}

TEST_F(Input, ScanCodeAndKeyStateOfAnyNumber) {
  ws.setKey(kEscape, true);
  ws.setKey(kA, true);
  EXPECT_EQ(ScanCode(), 1);
  EXPECT_EQ(KeyState(kA), 1);
  for (int bad : {-1, 256, INT_MIN, INT_MAX}) EXPECT_EQ(KeyState(bad), 0);
  ws.clearKeys();
  EXPECT_EQ(ScanCode(), 0);
}

TEST_F(Input, NoHeldKeyIsReportedRightAfterFocusReturns) {
  ws.setKey(kUp, true);
  EXPECT_EQ(UpKey(), 1);
  ws.push(platform::ScriptEvent::focusLost());
  EXPECT_EQ(UpKey(), 0);
  ws.push(platform::ScriptEvent::focusGained());
  ws.setKey(kUp, true);
  EXPECT_EQ(UpKey(), 0);  // the read that re-acquires reports every key up
  EXPECT_EQ(UpKey(), 1);
}

TEST_F(Input, MouseMovementIsNeverLostBetweenQueries) {
  ws.push(platform::ScriptEvent::mouseMove(100, 100));
  MouseMoveX();
  MouseMoveY();
  ws.push(platform::ScriptEvent::mouseMove(130, 90));
  EXPECT_EQ(MouseMoveX(), 30);
  EXPECT_EQ(MouseMoveX(), 0);
  ws.push(platform::ScriptEvent::mouseMove(140, 95));
  MouseX();  // reads the device, which must not swallow the movement
  EXPECT_EQ(MouseMoveX(), 10);
  EXPECT_EQ(MouseMoveY(), -5);
  ws.push(platform::ScriptEvent::wheel(120));
  ws.push(platform::ScriptEvent::wheel(240));
  EXPECT_EQ(MouseZ(), 360);
  EXPECT_EQ(MouseMoveZ(), 360);
  EXPECT_EQ(MouseMoveZ(), 0);
  EXPECT_EQ(MouseZ(), 360);
}

// Extreme scripted input: every sum stops at the end of the range instead of overflowing.
TEST_F(Input, MovementAndWheelSumsSaturate) {
  MouseMoveX();
  for (int x : {INT_MIN, INT_MAX, INT_MIN}) {
    ws.push(platform::ScriptEvent::mouseMove(x, 0));
    MouseX();  // each read adds the device's (saturated) motion to the sum
  }
  EXPECT_EQ(MouseMoveX(), INT_MIN);
  for (int x : {0, INT_MAX}) {  // from INT_MIN: 2^31 (saturated), then INT_MAX more
    ws.push(platform::ScriptEvent::mouseMove(x, 0));
    MouseX();
  }
  EXPECT_EQ(MouseMoveX(), INT_MAX);

  const int before = MouseZ();
  ws.push(platform::ScriptEvent::wheel(INT_MAX - before));
  EXPECT_EQ(MouseZ(), INT_MAX);
  ws.push(platform::ScriptEvent::wheel(INT_MAX));
  EXPECT_EQ(MouseZ(), INT_MAX);
  ws.push(platform::ScriptEvent::wheel(INT_MIN));
  EXPECT_EQ(MouseZ(), -1);
  for (int i = 0; i < 3; ++i) {
    ws.push(platform::ScriptEvent::wheel(INT_MIN));
    MouseZ();
  }
  EXPECT_EQ(MouseZ(), INT_MIN);
  EXPECT_EQ(MouseMoveZ(), INT_MIN);
}

TEST_F(Input, MouseButtonsAndCursorVisibility) {
  ws.push(platform::ScriptEvent::buttonDown(platform::MouseButton::Left));
  ws.push(platform::ScriptEvent::buttonDown(platform::MouseButton::Right));
  EXPECT_EQ(MouseClick(), 3);
  HideMouse();
  HideMouse();
  EXPECT_EQ(data.cursorVisible, 0);
  EXPECT_FALSE(ws.systemCursorShown());
  ShowMouse();
  EXPECT_EQ(data.cursorVisible, 1);
  EXPECT_TRUE(ws.systemCursorShown());
}

TEST_F(Input, PositionMouseMovesTheCursorIntoTheClientArea) {
  int wx = 0, wy = 0, ow = 0, oh = 0, cw = 0, ch = 0;
  window->position(wx, wy);
  window->outerSize(ow, oh);
  window->clientSize(cw, ch);
  PositionMouse(100, 50);
  EXPECT_EQ(data.mouseX, 100);
  EXPECT_EQ(data.mouseY, 50);
  int sx = 0, sy = 0;
  ws.cursorScreenPosition(sx, sy);
  const int border = (ow - cw) / 2;
  EXPECT_EQ(sx, 100 + wx + border);
  EXPECT_EQ(sy, 50 + wy + (oh - ch) - border);
  PositionMouse(INT_MAX, INT_MIN);  // no overflow, no crash
  EXPECT_EQ(data.mouseX, INT_MAX);
}

TEST_F(Input, TypedTextIsCopiedOrTaken) {
  char buffer[16] = "tank";
  data.typedText = buffer;
  const char* entry = Entry();
  EXPECT_STREQ(entry, "tank");
  EXPECT_STREQ(TakeEntry(), "tank");
  EXPECT_STREQ(entry, "tank");  // each command's result lives until that command runs again
  EXPECT_STREQ(Entry(), "");
  data.typedText = nullptr;
  EXPECT_STREQ(TakeEntry(), "");
}

}  // namespace

namespace {
TEST_F(Input, KeysPerFrameAnswerFromTheFrameStepUntilTheNextOne) {
  InputKeysPerFrame(true);
  ws.setKey(kUp, true);
  EXPECT_EQ(UpKey(), 0);  // not yet taken by a frame step
  InputUpdate();
  ws.setKey(kUp, false);
  EXPECT_EQ(UpKey(), 1);
  EXPECT_EQ(InputFrameKeys()[kUp], 0x80);
  InputUpdate();
  EXPECT_EQ(UpKey(), 0);
  InputKeysPerFrame(false);
}
}  // namespace
