#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/core_data.h"
#include "engine/core/core_services.h"
#include "engine/core/core_state.h"
#include "engine/headless_engine.h"
#include "engine/input/input_module.h"
#include "engine/replay/key_recorder.h"
#include "engine/tread.h"
#include "tests/private_folder.h"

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

// Gamepads.
namespace {

keyboard::PadState MakePad(std::uint32_t buttons, std::array<std::int16_t, 6> axes = {}) {
  keyboard::PadState p;
  p.connected = true;
  p.buttons = buttons;
  p.axes = axes;
  return p;
}

// The code a call records, from none.
template <typename Call>
std::int32_t CodeOf(Call call) {
  TheCoreState().runtimeError = 0;
  call();
  return TheCoreState().runtimeError;
}

TEST_F(Input, PadsKeepTheirNumbersWhileOthersComeAndGo) {
  EXPECT_EQ(GamepadCount(), 0);
  ws.setPad(0, MakePad(1u << 0, {-1000, 250, 0, 0, 0, 1000}));  // A, left stick, right trigger
  ws.setPad(1, MakePad(1u << 3));                                // Y
  EXPECT_EQ(GamepadCount(), 2);  // seen at once, no frame in between
  EXPECT_EQ(GamepadButton(1, 0), 1);
  EXPECT_EQ(GamepadButton(1, 3), 0);
  EXPECT_EQ(GamepadAxis(1, 0), -1000);
  EXPECT_EQ(GamepadAxis(1, 1), 250);
  EXPECT_EQ(GamepadAxis(1, 5), 1000);
  EXPECT_STREQ(GamepadName(1), "Scripted gamepad 1");

  ws.setPad(0, keyboard::PadState{});  // pad 1 unplugged: pad 2 stays pad 2
  EXPECT_EQ(GamepadCount(), 1);
  EXPECT_EQ(GamepadExist(1), 0);
  EXPECT_EQ(GamepadExist(2), 1);
  EXPECT_EQ(GamepadButton(2, 3), 1);
  EXPECT_EQ(CodeOf([] { EXPECT_EQ(GamepadAxis(1, 0), 0); }), 4003);  // nothing left of it
  ws.push(platform::ScriptEvent::focusLost());  // unlike the keys, pads read in the background
  EXPECT_EQ(GamepadButton(2, 3), 1);
  ws.push(platform::ScriptEvent::focusGained());

  // Whatever a script asks for, a pad reports what a real one can.
  ws.setPad(7, MakePad(0xFFFFFFFFu, {-32768, 32767, 0, 0, -5, 32767}));
  EXPECT_EQ(GamepadAxis(8, 0), -1000);
  EXPECT_EQ(GamepadAxis(8, 1), 1000);
  EXPECT_EQ(GamepadAxis(8, 4), 0);
  EXPECT_EQ(GamepadButton(8, 20), 1);
}

TEST_F(Input, HatDirectionComesFromTheDpad) {
  constexpr std::uint32_t up = 1u << 11, down = 1u << 12, left = 1u << 13, right = 1u << 14;
  const struct {
    std::uint32_t buttons;
    int degrees;
  } cases[] = {{0, -1},          {up, 0},           {up | right, 45},   {right, 90},
               {down | right, 135}, {down, 180},    {down | left, 225}, {left, 270},
               {up | left, 315}, {up | down, -1},   {up | down | left, 270},
               {left | right | up, 0}, {1u << 0, -1}};
  for (const auto& c : cases) {
    ws.setPad(2, MakePad(c.buttons));
    EXPECT_EQ(GamepadHat(3), c.degrees) << std::hex << c.buttons;
  }
}

// Numbers are checked in order: the pad's range, then that it is connected, then the rest; the
// first failing check decides the code and the failure value comes back.
TEST_F(Input, BadPadArgumentsRecordTheFirstFailingCheck) {
  ws.setPad(0, MakePad(0xFFFFFFFFu, {500, 500, 500, 500, 500, 500}));
  const struct {
    const char* what;
    std::function<int()> call;
    int result;
    std::int32_t code;
  } cases[] = {
      {"pad 0", [] { return GamepadButton(0, 0); }, 0, 4002},
      {"pad 9", [] { return GamepadAxis(9, 0); }, 0, 4002},
      {"pad INT_MIN", [] { return GamepadHat(INT_MIN); }, -1, 4002},
      {"pad INT_MAX, bad button", [] { return GamepadButton(INT_MAX, -1); }, 0, 4002},
      {"absent pad, bad button", [] { return GamepadButton(2, 99); }, 0, 4003},
      {"absent pad hat", [] { return GamepadHat(2); }, -1, 4003},
      {"absent pad rumble", [] { return GamepadHasRumble(2); }, 0, 4003},
      {"button -1", [] { return GamepadButton(1, -1); }, 0, 4004},
      {"button 21", [] { return GamepadButton(1, 21); }, 0, 4004},
      {"axis -1", [] { return GamepadAxis(1, -1); }, 0, 4005},
      {"axis 6", [] { return GamepadAxis(1, 6); }, 0, 4005},
      {"exist 0", [] { return GamepadExist(0); }, 0, 4002},
      {"exist 2", [] { return GamepadExist(2); }, 0, 0},
      {"scripted pads cannot rumble", [] { return GamepadHasRumble(1); }, 0, 0},
  };
  for (const auto& c : cases) {
    int result = 12345;
    EXPECT_EQ(CodeOf([&] { result = c.call(); }), c.code) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
  EXPECT_EQ(CodeOf([] { EXPECT_STREQ(GamepadName(9), ""); }), 4002);
  EXPECT_EQ(CodeOf([] { EXPECT_STREQ(GamepadName(2), ""); }), 4003);
  EXPECT_EQ(CodeOf([] { EXPECT_STREQ(GamepadName(1), "Scripted gamepad 1"); }), 0);

  const struct {
    int pad, low, high, ms;
    std::int32_t code;
  } rumbles[] = {
      {0, 50, 50, 100, 4002},  {2, 101, 0, -1, 4003}, {1, 101, 0, 100, 4102},
      {1, 0, -1, 100, 4102},   {1, 100, 0, -1, 4103}, {1, 100, 100, INT_MAX, 4101},
      {1, 0, 0, 0, 4101},
  };
  for (const auto& r : rumbles)
    EXPECT_EQ(CodeOf([&] { RumbleGamepad(r.pad, r.low, r.high, r.ms); }), r.code)
        << r.pad << " " << r.low << " " << r.high << " " << r.ms;
}

TEST_F(Input, PadsPerFrameAnswerFromTheFrameStep) {
  InputKeysPerFrame(true);
  ws.setPad(0, MakePad(1u << 1));
  EXPECT_EQ(GamepadCount(), 0);  // not yet taken by a frame step
  InputUpdate();
  ws.setPad(0, keyboard::PadState{});
  EXPECT_EQ(GamepadButton(1, 1), 1);
  EXPECT_TRUE(InputFramePads()[0].connected);
  InputUpdate();
  EXPECT_EQ(GamepadExist(1), 0);

  // Unplugged after the frame step: the frame's pad keeps its name and motors.
  keyboard::PadState named = MakePad(0);
  named.name = "Frame pad";
  named.rumble = true;
  ws.setPad(0, named);
  InputUpdate();
  ws.setPad(0, keyboard::PadState{});
  EXPECT_EQ(CodeOf([] { EXPECT_STREQ(GamepadName(1), "Frame pad"); }), 0);
  EXPECT_EQ(GamepadHasRumble(1), 1);
  EXPECT_EQ(CodeOf([] { RumbleGamepad(1, 50, 50, 100); }), 0);
  InputKeysPerFrame(false);
  EXPECT_EQ(CodeOf([] { RumbleGamepad(1, 50, 50, 100); }), 4003);
}

// What a game sees of its pads each frame of a recorded run, and of the replay of that recording.
std::string PadAnswers() {
  std::ostringstream out;
  for (int pad = 1; pad <= 2; ++pad) {
    TheCoreState().runtimeError = 0;
    out << pad << ":" << GamepadExist(pad);
    if (!GamepadExist(pad)) continue;
    out << " [" << GamepadName(pad) << "] " << GamepadHasRumble(pad) << " " << GamepadButton(pad, 0);
    RumbleGamepad(pad, 40, 60, 200);
    out << " " << TheCoreState().runtimeError << "; ";
  }
  return out.str();
}

// Pads recorded with their names and motors replay to the same answers, whatever bytes the
// names hold and however the pads change.
TEST_F(Input, RecordedPadsReplayWithTheirNamesAndRumble) {
  const auto pad = [](const std::string& name, bool rumble, std::uint32_t buttons = 0) {
    keyboard::PadState p = MakePad(buttons);
    p.name = name;
    p.rumble = rumble;
    return p;
  };
  const keyboard::PadState off{};
  // Pads 1 and 2 in each frame, as the devices report them.
  const std::vector<std::array<keyboard::PadState, 2>> frames = {
      {pad("Pad X", true), off},
      {pad("Pad X", true, 1), pad("Quote \"q\" back\\slash # hash", false)},
      {pad("Pad X", true, 0), pad("Quote \"q\" back\\slash # hash", false, 1)},
      {pad("Pad X", false), pad("ctl\x01\t\x7f\xc3\xa9 =\"", true)},  // rumble lost, name changed
      {off, pad("ctl\x01\t\x7f\xc3\xa9 =\"", true)},
      {pad("Pad X", true), pad("", false)},                  // back, and a pad the device names
      {pad("  spaced  ", false), pad("", true)},
  };
  test::PrivateFolder folder;
  const std::string path = folder / "pads.txt";
  std::vector<std::string> recorded;
  {
    KeyRecorder recorder;
    ASSERT_TRUE(recorder.open(path, "input_test", 1));
    InputKeysPerFrame(true);
    for (std::uint32_t f = 0; f < frames.size(); ++f) {
      ws.setPad(0, frames[f][0]);
      ws.setPad(1, frames[f][1]);
      InputUpdate();
      ws.setPad(0, off);  // what the device does after the frame step is not the frame's
      recorder.pads(f, InputFramePads());
      recorded.push_back(PadAnswers());
    }
    InputKeysPerFrame(false);
    ASSERT_TRUE(recorder.finish(""));
  }
  EXPECT_EQ(recorded[5], "1:1 [Pad X] 1 0 0; 2:1 [Scripted gamepad 2] 0 0 4101; ");
  EXPECT_EQ(recorded[1], "1:1 [Pad X] 1 1 0; 2:1 [Quote \"q\" back\\slash # hash] 0 0 4101; ");

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.parse(text.str(), &error)) << error << "\n" << text.str();
  // Who a pad is goes on its lines only when it changes.
  const std::string lines = text.str();
  EXPECT_NE(lines.find("\n0 pad 1 name=\"Pad X\" rumble\n1 pad 1 A\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\n3 pad 1 name=\"Pad X\"\n"), std::string::npos) << lines;
  ws.setPad(0, off);
  ws.setPad(1, off);
  ScriptPlayer player(script, ws);
  InputKeysPerFrame(true);
  for (std::uint32_t f = 0; f < frames.size(); ++f) {
    player.apply(f);
    InputUpdate();
    EXPECT_EQ(PadAnswers(), recorded[f]) << "frame " << f << "\n" << lines;
  }
  InputKeysPerFrame(false);
}

}  // namespace
