/*
 * Tests run the display library inside a headless engine. The real display slots fill the entry
 * table, and text, sprites, image, sound and music get RefreshD3D recorders that log "id:phase",
 * so the order of a device-loss broadcast can be checked. The fixture keeps a pointer to the
 * core's runtime error code, so each failing call's code can be read straight after it. Presented
 * frames are read from the headless window system as 32-bit ARGB words, row by row. Two small mode
 * sources and platforms stand in for adapters with fixed mode lists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/display/display.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace {

std::vector<std::string> g_log;

// Logs the module number and the phase, for example "2:0"; no names are involved.
template <int Id>
void Refresh(std::int32_t phase) {
  g_log.push_back(std::to_string(Id) + ":" + std::to_string(phase));
}

// Keeps every real display slot and replaces only the RefreshD3D slots of the five modules whose
// broadcast order is checked.
void FillDisplayAndRecorders(EntryTable& t) {
  DisplayFillSlots(t);
  t.modules[kModuleText].RefreshD3D = Refresh<kModuleText>;
  t.modules[kModuleSprites].RefreshD3D = Refresh<kModuleSprites>;
  t.modules[kModuleImage].RefreshD3D = Refresh<kModuleImage>;
  t.modules[kModuleSound].RefreshD3D = Refresh<kModuleSound>;
  t.modules[kModuleMusic].RefreshD3D = Refresh<kModuleMusic>;
}

// An empty game main, so start-up completes and the tests make their own calls afterwards.
void NoGame() {}

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    engine = std::make_unique<HeadlessEngine>(platform, FillDisplayAndRecorders, NoGame);
    ASSERT_TRUE(engine->started());
    // Points into the core state; tests reset it to 0 so that each check sees only the next call's
    // code.
    code = &TheCoreState().runtimeError;
  }
  void TearDown() override { engine.reset(); }
  // Row-major lookup: on a 640-wide frame, pixel (5, 5) is index 5*640+5 = 3205.
  std::uint32_t PresentedPixel(int x, int y) {
    return ws.lastFrame()[static_cast<std::size_t>(y * ws.lastFrameWidth() + x)];
  }
  platform::HeadlessPlatform platform;
  platform::HeadlessWindowSystem& ws = platform.windows();
  std::unique_ptr<HeadlessEngine> engine;
  std::int32_t* code = nullptr;
};

TEST_F(Display, TheGamesRequestGivesAWindowedDeviceMatchingTheClientArea) {
  const DisplayState& s = TheDisplayState();
  ASSERT_NE(GetDisplayDevice(), nullptr);
  const gfx::PresentParameters pp = GetDisplayDevice()->presentParameters();
  EXPECT_EQ(pp.backBufferWidth, 640);
  EXPECT_EQ(pp.backBufferHeight, 480);
  EXPECT_EQ(pp.backBufferFormat, gfx::Format::X8R8G8B8);
  EXPECT_EQ(pp.backBufferCount, 1);
  EXPECT_EQ(pp.swapEffect, gfx::SwapEffect::Copy);
  EXPECT_TRUE(pp.windowed);
  EXPECT_EQ(pp.flags & gfx::presentflag::LockableBackBuffer, gfx::presentflag::LockableBackBuffer);
  EXPECT_EQ(pp.presentInterval, gfx::PresentInterval::One);
  EXPECT_EQ(s.behaviourFlags, gfx::create::HardwareVertexProcessing | gfx::create::Multithreaded);
  EXPECT_EQ(s.depthFormat, gfx::Format::D24S8);
  // The core requests 32 bits, and the device is built with a D24S8 depth format alongside it.
  EXPECT_EQ(TheCoreData().requestedDepth, 32);
  EXPECT_TRUE(s.sceneBegun);
  int cw = 0, ch = 0;
  TheCoreData().mainWindow->clientSize(cw, ch);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 480);
  EXPECT_NE(TheCoreData().backBufferSurface, nullptr);
  // At start the render target is the back buffer itself.
  EXPECT_EQ(TheCoreData().renderSurface, TheCoreData().backBufferSurface);
  EXPECT_EQ(*code, 0);
}

TEST_F(Display, SetDisplayModeRefusesBadRequestsWithMessageAndCode) {
  // The same message can carry different codes. Depth 24 gives 1514 and depth 8 gives 1502; an
  // unlisted size gives 1507 at 32 bits and 1505 at 16.
  const struct {
    int w, h, depth, windowed, vp, lockable;
    std::int32_t code;
    const char* message;
  } cases[] = {
      {0, 480, 32, 1, 0, 1, 1501, "Invalid display resolution"},
      {640, -1, 32, 1, 0, 1, 1501, "Invalid display resolution"},
      {640, 480, 24, 1, 0, 1, 1514, "Invalid bit depth specified"},
      {640, 480, 8, 1, 0, 1, 1502, "Invalid bit depth specified"},
      {640, 480, 32, 2, 0, 1, 1503, "Invalid display mode specified"},
      {4000, 3000, 32, 1, 0, 1, 1507, "Display mode not supported"},
      {4000, 3000, 16, 1, 0, 1, 1505, "Display mode not supported"},
      {640, 480, 32, 1, 3, 1, 1508, "Unknown vertex processing mode"},
      {640, 480, 32, 1, 0, 2, 1509, "Invalid lockable flag"},
  };
  // Each refusal must leave this device in place rather than tearing it down.
  gfx::Device* before = GetDisplayDevice();
  for (const auto& c : cases) {
    *code = 0;
    const std::size_t boxes = ws.messageBoxes().size();
    EXPECT_FALSE(SetDisplayMode(c.w, c.h, c.depth, c.windowed, c.vp, c.lockable));
    EXPECT_EQ(*code, c.code);
    // Each refusal shows exactly one message box, captioned Runtime Error.
    ASSERT_EQ(ws.messageBoxes().size(), boxes + 1);
    EXPECT_EQ(ws.messageBoxes().back().text, c.message);
    EXPECT_EQ(ws.messageBoxes().back().caption, "Runtime Error");
    EXPECT_EQ(GetDisplayDevice(), before);  // nothing changed
  }
}

TEST_F(Display, ALargerModeIsUsedWhenTheSizeIsNotListed) {
  // 1000x700 is not listed, so the next larger mode, 1024x768, is taken, leaving a surplus of
  // 1024-1000 = 24 and 768-700 = 68. The vertex processing argument 2 picks software processing.
  ASSERT_TRUE(SetDisplayMode(1000, 700, 0, 1, 2, 1));
  const DisplayState& s = TheDisplayState();
  EXPECT_EQ(s.width, 1024);
  EXPECT_EQ(s.height, 768);
  EXPECT_EQ(s.modeSurplusX, 24);
  EXPECT_EQ(s.modeSurplusY, 68);
  EXPECT_EQ(s.behaviourFlags & gfx::create::SoftwareVertexProcessing,
            gfx::create::SoftwareVertexProcessing);
  // Only the requested part reaches the window.
  TheCoreData().requestedWidth = 1000;
  TheCoreData().requestedHeight = 700;
  // Only the requested 1000x700 part of the 1024x768 back buffer is presented.
  FinishDisplayScene();
  PresentDisplay();
  EXPECT_EQ(ws.lastFrameWidth(), 1000);
  EXPECT_EQ(ws.lastFrameHeight(), 700);
}

TEST_F(Display, HardwareVertexProcessingRefusedFallsBackToSoftware) {
  // The display state is handed out as const, so it is cast here to turn hardware vertex
  // processing off. Mode 0 then still succeeds, through the software fallback.
  const_cast<gfx::GraphicsSystem*>(TheDisplayState().direct3D)
      ->setHardwareVertexProcessingAvailable(false);
  ASSERT_TRUE(SetDisplayMode(640, 480, 0, 1, 0, 1));
  EXPECT_EQ(TheCoreData().softwareVertexProcessing, 1);
  EXPECT_NE(GetDisplayDevice(), nullptr);
}

TEST_F(Display, ClearUsesTheLowEightBitsAndTwoFramesShowTheSamePicture) {
  // Each channel keeps only its low eight bits: 266 gives 10, 0 stays 0, and 515 gives 3, hence
  // the pixel 0xFF0A0003.
  ClearDisplay(256 + 10, 0, 512 + 3);
  FinishDisplayScene();
  PresentDisplay();
  StartDisplayScene();
  EXPECT_EQ(PresentedPixel(5, 5), 0xFF0A0003u);
  const std::vector<std::uint32_t> first = ws.lastFrame();
  // With no clear in between, the next present must show the same picture as the first.
  FinishDisplayScene();
  PresentDisplay();
  EXPECT_EQ(ws.lastFrame(), first);
}

TEST_F(Display, DeviceLossRebuildsAndTellsEveryLibraryInOrder) {
  ClearDisplay(0, 200, 0);
  // Cleared so that only the refresh broadcast caused by the loss is logged.
  g_log.clear();
  GetDisplayDevice()->simulateLoss();
  FinishDisplayScene();
  PresentDisplay();  // sees the loss and rebuilds
  // Text, sprites, images, sound, music: the broadcast's order, first phase 0, then 1.
  std::vector<std::string> expected;
  for (int phase : {0, 1})
    for (int id : {kModuleText, kModuleSprites, kModuleImage, kModuleSound, kModuleMusic})
      expected.push_back(std::to_string(id) + ":" + std::to_string(phase));
  EXPECT_EQ(g_log, expected);
  ASSERT_NE(GetDisplayDevice(), nullptr);
  EXPECT_EQ(GetDisplayDevice()->testCooperativeLevel(), gfx::Result::Ok);
  EXPECT_NE(TheCoreData().backBufferSurface, nullptr);
  // The next frame is drawn and shown normally.
  ClearDisplay(0, 0, 255);
  FinishDisplayScene();
  PresentDisplay();
  // After the rebuild a blue clear comes through unchanged, showing the new back buffer is the one
  // being presented.
  EXPECT_EQ(PresentedPixel(100, 100), 0xFF0000FFu);
}

TEST_F(Display, WindowTitleIsSetAndCutAt255Characters) {
  SetWindowTitle("Tread Arena v2.1");
  EXPECT_EQ(TheCoreData().mainWindow->title(), "Tread Arena v2.1");
  const std::string longTitle(1000, 'x');
  // A 1000-character title is cut to its first 255 characters; a null title then clears it to
  // empty.
  SetWindowTitle(longTitle.c_str());
  EXPECT_EQ(TheCoreData().mainWindow->title().size(), 255u);
  SetWindowTitle(nullptr);
  EXPECT_EQ(TheCoreData().mainWindow->title(), "");
}

TEST_F(Display, CameraPassSetsTheViewportAndClearsDepthOnly) {
  ClearDisplay(1, 2, 3);
  // Starting camera 0 sets the viewport to the full 640x480. Finishing with flag 1 returns 1 and
  // resets currentCamera to -1.
  StartCameraScene(0);
  EXPECT_EQ(GetCurrentCamera(), 0);
  const gfx::Viewport vp = GetDisplayDevice()->viewport();
  EXPECT_EQ(vp.width, 640);
  EXPECT_EQ(vp.height, 480);
  EXPECT_EQ(FinishCameraScene(1), 1);
  EXPECT_EQ(TheCoreData().currentCamera, -1);
  FinishDisplayScene();
  PresentDisplay();
  // The earlier clear colour survives the camera pass, so the pass clears depth and leaves colour
  // alone.
  EXPECT_EQ(PresentedPixel(0, 0), 0xFF010203u);  // colour kept
}

class TwoRatesSource final : public gfx::DisplayModeSource {
 public:
  int adapterCount() override { return 1; }
  std::string adapterName(int) override { return "Test"; }
  gfx::DisplayMode desktopMode(int) override { return {640, 480, 60, gfx::Format::X8R8G8B8}; }
  std::vector<gfx::DisplayMode> modes(int) override {
    // The two 640x480 X8R8G8B8 entries differ only in refresh rate and collapse into one. The
    // A8R8G8B8 entry is kept as a separate format, which leaves three modes, with the first rate,
    // 60, kept.
    return {{640, 480, 60, gfx::Format::X8R8G8B8},
            {640, 480, 75, gfx::Format::X8R8G8B8},
            {800, 600, 60, gfx::Format::X8R8G8B8},
            {640, 480, 60, gfx::Format::A8R8G8B8}};
  }
};

// A machine whose one adapter offers these modes.
class TwoRatesPlatform final : public platform::HeadlessPlatform {
 public:
  std::unique_ptr<gfx::DisplayModeSource> makeDisplayModes() override {
    return std::make_unique<TwoRatesSource>();
  }
};

TEST(DisplayModes, RefreshRateVariantsCollapsePerFormat) {
  TwoRatesPlatform platform;
  HeadlessEngine engine(platform, DisplayFillSlots);
  ASSERT_TRUE(engine.started());
  const AdapterInfo& a = TheDisplayState().adapters.at(0);
  ASSERT_EQ(a.modeCount, 3);
  EXPECT_EQ(a.modes[0].refreshRate, 60);
  EXPECT_EQ(a.modes[1].width, 800);
  EXPECT_EQ(a.modes[2].format, gfx::Format::A8R8G8B8);
  EXPECT_EQ(a.name, "Test");
}

TEST(DisplayModes, FormatBitsTable) {
  const struct {
    std::uint32_t format;
    int bits;
  } cases[] = {{20, 24}, {21, 32}, {22, 32}, {31, 32}, {34, 32}, {23, 16}, {26, 16},
               {51, 16}, {27, 8},  {41, 8},  {52, 8},  {0, 0},   {35, 0},  {75, 0},  {0xFFFFFFFF, 0}};
  // Values missing from the table, including 0 and 0xFFFFFFFF, give 0 bits.
  for (const auto& c : cases) EXPECT_EQ(FormatBits(c.format), c.bits) << c.format;
}

// An X screen that lists only its own size: a 640x480 window takes the larger mode.
class ScreenSizeOnlySource final : public gfx::DisplayModeSource {
 public:
  int adapterCount() override { return 1; }
  std::string adapterName(int) override { return "X screen"; }
  gfx::DisplayMode desktopMode(int) override { return {1280, 1024, 60, gfx::Format::X8R8G8B8}; }
  // Only the desktop size is listed, so a 640x480 request has to take the larger 1280x1024 mode.
  std::vector<gfx::DisplayMode> modes(int) override { return {desktopMode(0)}; }
};

class ScreenSizeOnlyPlatform final : public platform::HeadlessPlatform {
 public:
  std::unique_ptr<gfx::DisplayModeSource> makeDisplayModes() override {
    return std::make_unique<ScreenSizeOnlySource>();
  }
};

// Bitmap 0 is what the game draws into and the window shows, 640x480, whatever modes the
// screen lists; a picture written to it is cut to that size too.
TEST(DisplayModes, BitmapZeroIsTheDrawnSizeOnEveryScreen) {
  std::vector<std::unique_ptr<platform::HeadlessPlatform>> platforms;
  platforms.push_back(std::make_unique<platform::HeadlessPlatform>());
  platforms.push_back(std::make_unique<ScreenSizeOnlyPlatform>());
  for (auto& platform : platforms) {
    HeadlessEngine engine(*platform);
    ASSERT_TRUE(engine.started());
    SetInk(MakeColour(255, 255, 255), 0);
    // On the 1280x1024 back buffer the box reaches past the 640x480 drawn part; it must still be
    // cut at that edge.
    DrawBox(630, 470, 700, 520);  // reaches beyond the drawn part on the larger back buffer
    MakeMemblockFromBitmap(1, 0);
    // The memblock starts with a 12-byte header, width at offset 0 and height at offset 4, then 4
    // bytes per pixel, so 640x480 takes 12 + 1228800 bytes.
    EXPECT_EQ(MemblockDword(1, 0), 640);
    EXPECT_EQ(MemblockDword(1, 4), 480);
    ASSERT_EQ(GetMemblockSize(1), 12 + 640 * 480 * 4);
    EXPECT_EQ(static_cast<std::uint32_t>(MemblockDword(1, 12 + (479 * 640 + 639) * 4)) & 0xFFFFFF,
              0xFFFFFFu);
    // The header is laid out as width 700, height 500 and depth 32 at offsets 0, 4 and 8.
    MakeMemblock(2, 12 + 700 * 500 * 4);
    WriteMemblockDword(2, 0, 700);
    WriteMemblockDword(2, 4, 500);
    WriteMemblockDword(2, 8, 32);
    // A 700x500 picture written to bitmap 0 is cut to 640x480 without raising a runtime error.
    MakeBitmapFromMemblock(0, 2);
    EXPECT_EQ(RuntimeError(), 0);
    MakeMemblockFromBitmap(3, 0);
    EXPECT_EQ(MemblockDword(3, 0), 640);
    DeleteMemblock(1);
    DeleteMemblock(2);
    DeleteMemblock(3);
  }
}

}  // namespace
