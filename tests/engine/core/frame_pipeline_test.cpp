/*
 * Tests start a headless engine whose entry table holds recording stubs; each stub appends its
 * name to a shared log, so a test can compare the order of calls the core makes at start-up and in
 * each Sync against an expected list. The Module template gives every numbered module the same
 * constructor, error-handler and core-data stubs, plus an update stub for input, sprites, sound
 * and music. FillRecordingModules then adds the display, text, image, sprite-backdrop and camera
 * slots by hand. The Pipeline fixture clears the log once start-up is done, and drives time and
 * input through the headless window system's clock and scripted events.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"
#include "platform/window/headless_window.h"

namespace {

// Every stub writes here. Tests clear it before the calls they check, because start-up and earlier
// Syncs write to it too.
std::vector<std::string> g_log;
void Log(const std::string& s) { g_log.push_back(s); }

// Id indexes both the name table and t.modules, so it must be one of the kModule constants and
// less than the eleven names listed.
template <int Id>
struct Module {
  static const char* Name() {
    // Each name's position must equal its kModule constant, since Name() looks the name up by Id;
    // otherwise the log would credit a call to the wrong module.
    static const char* names[] = {"display", "draw2d", "text",     "image",  "sprites", "input",
                                  "sound",   "music",  "memblock", "camera", "maths3d"};
    return names[Id];
  }
  // The "(h)" suffix shows the core passed a non-null handle; the start-up list expects it only
  // for input, sound and music.
  static std::int32_t Ctor(void* handle) {
    Log(std::string(Name()) + ".Constructor" + (handle ? "(h)" : ""));
    return 1;
  }
  static void Err(std::int32_t*) { Log(std::string(Name()) + ".SetErrorHandler"); }
  static void Pass(CoreData*) { Log(std::string(Name()) + ".PassCoreData"); }
  static void Update() { Log(std::string(Name()) + ".Update"); }
  // Only these four modules get an Update slot, so they are the only module updates that can show
  // up in a Sync log.
  static void Fill(EntryTable& t) {
    ModuleSlots& m = t.modules[Id];
    m.Constructor = Ctor;
    m.SetErrorHandler = Err;
    m.PassCoreData = Pass;
    if (Id == kModuleInput || Id == kModuleSprites || Id == kModuleSound || Id == kModuleMusic)
      m.Update = Update;
  }
};

void FillRecordingModules(EntryTable& t) {
  Module<kModuleDisplay>::Fill(t);
  // Display's core data goes through the two-argument t.display.PassCoreData instead. Clearing the
  // module slot is why the start-up log shows PassCoreData(0) and (1) around the mode set-up,
  // rather than a plain display.PassCoreData.
  t.modules[kModuleDisplay].PassCoreData = nullptr;
  t.display.PassCoreData = [](CoreData*, std::int32_t phase) {
    Log("display.PassCoreData(" + std::to_string(phase) + ")");
  };
  t.display.OverrideHWND = [](platform::Window* w) { Log(w ? "display.OverrideHWND" : "null"); };
  t.display.SetDisplayMode = [](std::int32_t w, std::int32_t h, std::int32_t d, std::int32_t win,
                                std::int32_t vp, std::int32_t lock) {
    Log("display.SetDisplayMode(" + std::to_string(w) + "," + std::to_string(h) + "," +
        std::to_string(d) + "," + std::to_string(win) + "," + std::to_string(vp) + "," +
        std::to_string(lock) + ")");
  };
  t.display.BeginScene = [] { Log("BeginScene"); };
  t.display.EndScene = [] { Log("EndScene"); };
  t.display.Present = [] { Log("Present"); };
  t.display.ClearDisplay = [](std::int32_t r, std::int32_t g, std::int32_t b) {
    // Only the sum of the three channels is logged, so ClearDisplay(0) in the start-up list shows
    // the clear was black, not which channel held what.
    Log("ClearDisplay(" + std::to_string(r + g + b) + ")");
  };
  Module<kModuleDraw2d>::Fill(t);
  Module<kModuleText>::Fill(t);
  t.text.SetTextFont = [](const char* name, std::int32_t cs) {
    Log(std::string("SetTextFont(") + name + "," + std::to_string(cs) + ")");
  };
  Module<kModuleImage>::Fill(t);
  t.image.SetColorKey = [](std::int32_t r, std::int32_t g, std::int32_t b) {
    Log("image.SetColorKey(" + std::to_string(r + g + b) + ")");
  };
  Module<kModuleSprites>::Fill(t);
  t.sprites.SaveBackdrop = [] { Log("SaveSpriteBackdrop"); };
  t.sprites.RestoreBackdrop = [] { Log("RestoreSpriteBackdrop"); };
  Module<kModuleInput>::Fill(t);
  Module<kModuleSound>::Fill(t);
  Module<kModuleMusic>::Fill(t);
  Module<kModuleMemblock>::Fill(t);
  Module<kModuleMaths3d>::Fill(t);
  // NextCamera gives 0 and SceneFinish returns 1, so one Sync logs exactly one
  // CameraStart(0)/CameraFinish(1) pair.
  t.camera.SceneStart = [](std::int32_t skip) { Log("CameraStart(" + std::to_string(skip) + ")"); };
  t.camera.NextCamera = [] { return std::int32_t{0}; };
  t.camera.SceneFinish = [](std::int32_t flag) {
    Log("CameraFinish(" + std::to_string(flag) + ")");
    return std::int32_t{1};
  };
}

void RecordGameMain() { Log("GameMain"); }
// Passed as the engine's frame hook; in a Sync it is logged right after input.Update.
void RecordFrameHook() { Log("frameHook"); }

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The first clear drops entries left by earlier tests. The second, after start-up, drops
    // construction and warm-up frames, so each test sees only its own calls.
    engine = std::make_unique<HeadlessEngine>(platform, FillRecordingModules, RecordGameMain,
                                              RecordFrameHook);
    ASSERT_TRUE(engine->started());
    g_log.clear();
  }
  void TearDown() override { engine.reset(); }

  // Returns a copy holding exactly the calls of one Sync.
  std::vector<std::string> SyncLog() {
    g_log.clear();
    Sync();
    return g_log;
  }
  static platform::KeyStroke Escape() { return {0x01, platform::vk::Escape, 0x1B}; }

  platform::HeadlessPlatform platform;
  // Bound to platform, which is declared first and so already constructed when this reference is
  // taken.
  platform::HeadlessWindowSystem& ws = platform.windows();
  std::unique_ptr<HeadlessEngine> engine;
};

TEST(StartUp, ModulesAreConstructedInTheFixedOrder) {
  platform::HeadlessPlatform platform;
  const platform::HeadlessWindowSystem& ws = platform.windows();
  g_log.clear();
  HeadlessEngine engine(platform, FillRecordingModules, RecordGameMain);
  ASSERT_TRUE(engine.started());
  // Everything up to the warm-up frames.
  const std::vector<std::string> expected = {
      "display.Constructor", "display.PassCoreData(0)", "display.SetErrorHandler",
      "display.OverrideHWND", "display.SetDisplayMode(640,480,0,1,0,1)",
      "display.PassCoreData(1)",
      "draw2d.Constructor", "draw2d.SetErrorHandler", "draw2d.PassCoreData",
      "text.Constructor", "text.SetErrorHandler", "text.PassCoreData",
      "image.Constructor", "image.SetErrorHandler", "image.PassCoreData", "image.SetColorKey(0)",
      "sprites.Constructor", "sprites.PassCoreData", "sprites.SetErrorHandler",
      "input.Constructor(h)", "input.SetErrorHandler", "input.PassCoreData",
      "sound.Constructor(h)", "sound.SetErrorHandler", "sound.PassCoreData",
      "music.Constructor(h)", "music.SetErrorHandler", "music.PassCoreData",
      "memblock.Constructor", "memblock.SetErrorHandler", "memblock.PassCoreData",
      "maths3d.Constructor", "maths3d.SetErrorHandler", "maths3d.PassCoreData",
      "ClearDisplay(0)", "SetTextFont(Fixedsys,0)"};
  // The log goes on past this prefix with the warm-up frames, so only the prefix is compared. Note
  // that sprites gets PassCoreData before SetErrorHandler, unlike its neighbours, and display gets
  // phase 0 before SetErrorHandler and phase 1 after SetDisplayMode.
  ASSERT_GE(g_log.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(g_log.begin(), g_log.begin() + expected.size()), expected);
  EXPECT_EQ(g_log.back(), "GameMain");
  // The warm-up ran whole frames with presents for 100 ms of the clock before the game.
  int presents = 0;
  // More than one Present shows the warm-up ran several whole frames, not just one.
  for (const auto& s2 : g_log) presents += s2 == "Present";
  EXPECT_GT(presents, 1);
  EXPECT_GE(ws.time(), 100u);

  const CoreData& d = TheCoreData();
  EXPECT_EQ(d.windowMode, 1);
  EXPECT_EQ(d.requestedWidth, 640);
  EXPECT_EQ(d.requestedDepth, 32);
  EXPECT_NE(d.allocString, nullptr);
  EXPECT_NE(d.setCursorShape, nullptr);
  EXPECT_EQ(d.moduleConstructed[kModuleMusic], 1);
  ASSERT_NE(d.mainWindow, nullptr);
  EXPECT_EQ(d.mainWindow->title(), "");
  // The class name is the title with "12345" appended; an empty title leaves just the suffix.
  EXPECT_EQ(d.mainWindow->className(), "12345");
  EXPECT_TRUE(d.mainWindow->visible());
  int x = 0, y = 0;
  d.mainWindow->position(x, y);
  // The 640x480 window is centred on the headless screen; the integer division rounds an odd
  // margin down.
  EXPECT_EQ(x, (platform::HeadlessWindowSystem::kScreenWidth - 640) / 2);
  EXPECT_EQ(y, (platform::HeadlessWindowSystem::kScreenHeight - 480) / 2);
}

// Runs without HeadlessEngine: a bare window system is wired into freshly reset core state, and
// the entry table is emptied.
TEST(StartUp, NullTitleAndEmptyTableAndModes) {
  platform::HeadlessWindowSystem ws;
  ResetCoreState();
  TheCoreState().windows = &ws;
  Entries() = EntryTable{};
  // Mode 2 sizes the display to the work area, not to the 640x480 request, while requestedWidth
  // still keeps 640. The null title falls back to a default.
  ASSERT_EQ(CreateEngineWindow(2, 640, 480, 32, nullptr), 0);  // every slot empty: skipped
  EXPECT_EQ(TheCoreData().mainWindow->title(), "Kelvo Application");
  EXPECT_EQ(TheCoreData().mainWindow->className(), "Kelvo Application12345");
  int w = 0, h = 0;
  ws.workArea(w, h);
  EXPECT_EQ(TheCoreData().displayWidth, w);
  EXPECT_EQ(TheCoreData().displayHeight, h);
  EXPECT_EQ(TheCoreData().requestedWidth, 640);
}

TEST(StartUp, DisplayErrorAbandonsWindowCreation) {
  platform::HeadlessPlatform platform;
  g_log.clear();
  testing::internal::CaptureStderr();
  HeadlessEngine engine(platform,
                        [](EntryTable& t) {
                          FillRecordingModules(t);
                          t.display.SetDisplayMode = [](std::int32_t, std::int32_t, std::int32_t,
                                                        std::int32_t, std::int32_t, std::int32_t) {
                            // The display stub fails the mode set. The engine must then not start,
                            // and the stderr trace must carry the code 1507.
                            ReportError(err::kNo32BitMode);
                          };
                        },
                        RecordGameMain);
  EXPECT_FALSE(engine.started());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("1507"), std::string::npos);
  // Sprites come after display in the fixed order, so a missing sprites constructor shows start-up
  // stopped at the display error.
  for (const auto& e : g_log) {
    EXPECT_NE(e, "GameMain");
    EXPECT_NE(e, "sprites.Constructor");
  }
}

TEST_F(Pipeline, OneSyncCallsTheSlotsInOrderAndTheFirstAfterSyncOnDoesNotPresent) {
  // SyncOn clears the present flag, so this first Sync goes EndScene then BeginScene with no
  // Present between them.
  SyncOn();
  std::vector<std::string> log = SyncLog();
  const std::vector<std::string> expected = {
      "music.Update", "sound.Update",  // frame interval 0
      "input.Update", "frameHook",
      "SaveSpriteBackdrop", "sprites.Update",
      "EndScene", "BeginScene", "RestoreSpriteBackdrop",  // no Present: SyncOn cleared it
      "CameraStart(0)", "CameraFinish(1)",
      "music.Update", "sound.Update"};
  EXPECT_EQ(log, expected);
  // From the second Sync on, Present sits at index 7, between EndScene and the next BeginScene.
  log = SyncLog();
  ASSERT_GT(log.size(), 7u);
  EXPECT_EQ(log[6], "EndScene");
  EXPECT_EQ(log[7], "Present");
}

TEST_F(Pipeline, SyncRateSixtyGivesFifteenMillisecondFrames) {
  SyncOn();
  // At rate 60 each Sync waits until 15 ms after the previous frame, so the clock moves by exactly
  // 15 each time.
  SyncRate(60);
  Sync();
  std::uint64_t previous = ws.time();
  for (int i = 0; i < 5; ++i) {
    Sync();
    EXPECT_EQ(ws.time() - previous, 15u);
    previous = ws.time();
  }
  // The clock is now 40 ms past the last frame, well beyond the 15 ms interval, so Sync runs at
  // once and the clock stays put.
  ws.advance(40);  // a slow frame is not waited for again
  previous = ws.time();
  Sync();
  EXPECT_EQ(ws.time(), previous);
}

TEST_F(Pipeline, NegativeRateDropsEarlyFramesButStillPumpsAndUpdates) {
  SyncOn();
  // A negative rate drops frames that come too early. 10 ms after the last frame, only music and
  // sound update. After 30 more ms (40 in all), the whole frame runs, including input.Update.
  SyncRate(-40);
  Sync();
  ws.advance(10);
  std::vector<std::string> log = SyncLog();
  const std::vector<std::string> dropped = {"music.Update", "sound.Update"};
  EXPECT_EQ(log, dropped);
  ws.advance(30);
  log = SyncLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "input.Update"), log.end());
}

TEST_F(Pipeline, EscapeRequestsQuitOnlyWhileEnabled) {
  // ContinueLoop stays 1 while Escape is disabled and drops to 0 once it is enabled.
  SyncOn();
  DisableEscapeKey();
  ws.push(platform::ScriptEvent::keyDown(Escape()));
  Sync();
  EXPECT_EQ(ContinueLoop(), 1);
  EnableEscapeKey();
  ws.push(platform::ScriptEvent::keyDown(Escape()));
  Sync();
  EXPECT_EQ(ContinueLoop(), 0);
}

TEST_F(Pipeline, CloseEndsTheLoopAndTheWaitWithoutDrawing) {
  SyncOn();
  SyncRate(60);
  Sync();
  // The close falls 5 ms into the 15 ms wait. The wait sees it and Sync returns before sprites
  // update. PumpMessages then keeps returning 1, and the next Sync presents nothing.
  ws.scheduleAt(ws.time() + 5, platform::ScriptEvent::close());
  std::vector<std::string> log = SyncLog();
  EXPECT_EQ(std::find(log.begin(), log.end(), "sprites.Update"), log.end());
  EXPECT_EQ(ContinueLoop(), 0);
  EXPECT_EQ(PumpMessages(), 1);
  EXPECT_EQ(PumpMessages(), 1);
  log = SyncLog();
  EXPECT_EQ(std::find(log.begin(), log.end(), "Present"), log.end());
}

// The wait pumps only while the frame is not yet due: a due frame is drawn and presented even
// with a close waiting, which the pump after the frame then sees.
TEST_F(Pipeline, AFrameAlreadyDueIsDrawnBeforeAWaitingClose) {
  SyncOn();
  SyncRate(60);
  Sync();
  // 20 ms is past the 15 ms interval, so the frame is due before the pushed close is seen.
  ws.advance(20);
  ws.push(platform::ScriptEvent::close());
  const std::vector<std::string> log = SyncLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "input.Update"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Present"), log.end());
  EXPECT_EQ(ContinueLoop(), 0);
}

TEST_F(Pipeline, MouseIsScaledToDisplaySizeAndButtonUpClearsTheBit) {
  // The client area is twice the 640x480 display, so coordinates are halved, rounding down: 100
  // becomes 50 and 201 becomes 100.
  TheCoreData().mainWindow->setClientSize(1280, 960);
  ws.push(platform::ScriptEvent::mouseMove(100, 201));
  ws.push(platform::ScriptEvent::buttonUp(platform::MouseButton::Left));  // pressed elsewhere
  PumpMessages();
  EXPECT_EQ(TheCoreData().mouseX, 50);
  EXPECT_EQ(TheCoreData().mouseY, 100);
  EXPECT_EQ(TheCoreData().mouseButtons, 0);
  // A right press sets the value 2; the left press and release that follow leave only that bit.
  ws.push(platform::ScriptEvent::buttonDown(platform::MouseButton::Right));
  ws.push(platform::ScriptEvent::buttonDown(platform::MouseButton::Left));
  ws.push(platform::ScriptEvent::buttonUp(platform::MouseButton::Left));
  PumpMessages();
  EXPECT_EQ(TheCoreData().mouseButtons, 2);
}

TEST_F(Pipeline, TypedTextGrowsForAnyAmountAndRestartsWhenEmptied) {
  std::string typed;
  // 3000 characters through WindowProcedure show the typed buffer grows without a fixed limit.
  for (int i = 0; i < 3000; ++i) {
    platform::Message m;
    m.type = platform::MessageType::Char;
    m.ch = static_cast<std::uint32_t>('a' + i % 26);
    WindowProcedure(m);
    typed += static_cast<char>(m.ch);
  }
  ASSERT_NE(TheCoreData().typedText, nullptr);
  EXPECT_EQ(std::string(TheCoreData().typedText), typed);
  // Zeroing the first character empties the buffer, so the next character starts it again at the
  // front instead of being appended after the old text.
  TheCoreData().typedText[0] = 0;  // a reader took it
  platform::Message m;
  m.type = platform::MessageType::Char;
  m.ch = 'z';
  WindowProcedure(m);
  EXPECT_STREQ(TheCoreData().typedText, "z");
  EXPECT_STREQ(InKey(), "z");
}

TEST_F(Pipeline, WaitAdvancesTheClockAndStopsOnQuit) {
  const std::uint64_t start = ws.time();
  // Wait advances the headless clock by at least the requested 250 ms and by less than 300.
  Wait(250);
  EXPECT_GE(ws.time() - start, 250u);
  EXPECT_LT(ws.time() - start, 300u);
  // A close 20 ms in cuts Wait(10000) short, so the clock moves under 100 ms.
  ws.scheduleAt(ws.time() + 20, platform::ScriptEvent::close());
  const std::uint64_t before = ws.time();
  Wait(10000);
  EXPECT_LT(ws.time() - before, 100u);
}

}  // namespace
