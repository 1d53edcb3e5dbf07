// The display and system queries inside a running headless engine: the answers come from the
// headless desktop and the virtual clock, so they are the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"
#include "tests/engine/headless_engine_test.h"
#include "platform/gfx/device.h"

namespace {

class SystemQueries : public test::HeadlessEngineTest {};

TEST_F(SystemQueries, ScreenIsTheBackBufferTheGameDrawsInto) {
  EXPECT_EQ(ScreenWidth(), 640);
  EXPECT_EQ(ScreenHeight(), 480);
  EXPECT_EQ(ScreenDepth(), 32);
  Sync();
  ASSERT_EQ(platform_.windows().lastFrameWidth(), ScreenWidth());
}

// The headless desktop's modes, each size and depth once, in the order the desktop lists them.
TEST_F(SystemQueries, DisplayModesAreTheDesktopsOwn) {
  std::vector<std::tuple<int, int, int>> want;
  for (const gfx::DisplayMode& m : gfx::makeFixedDisplayModeSource()->modes(0)) {
    const auto mode = std::make_tuple(m.width, m.height, gfx::formatBits(m.format));
    if (std::find(want.begin(), want.end(), mode) == want.end()) want.push_back(mode);
  }
  ASSERT_EQ(DisplayModeCount(), static_cast<int>(want.size()));
  std::vector<std::tuple<int, int, int>> got;
  for (int i = 1; i <= DisplayModeCount(); ++i)
    got.emplace_back(DisplayModeWidth(i), DisplayModeHeight(i), DisplayModeDepth(i));
  EXPECT_EQ(got, want);
  EXPECT_EQ(*code_, 0);
  for (int bad : {0, -1, DisplayModeCount() + 1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(bad);
    int result = 0;
    EXPECT_EQ(CodeOf([&] { result = DisplayModeWidth(bad); }), 9001);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(CodeOf([&] { result = DisplayModeHeight(bad); }), 9001);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(CodeOf([&] { result = DisplayModeDepth(bad); }), 9001);
    EXPECT_EQ(result, -1);
  }
}

// Frames counted against the stamps the game itself read from Timer after each Sync.
TEST_F(SystemQueries, FrameRateIsMeasuredOnTheEnginesClock) {
  SyncOn();
  SyncRate(60);
  std::vector<int> stamps;
  for (int frame = 0; frame < 150; ++frame) {
    Sync();
    stamps.push_back(Timer());
    if (frame >= 1) {
      EXPECT_EQ(FrameTime(), stamps[frame] - stamps[frame - 1]) << frame;
    }
  }
  const int now = Timer();
  int inLastSecond = 0;
  for (int t : stamps) inLastSecond += now - t < 1000;
  EXPECT_EQ(ScreenFPS(), inLastSecond);
  EXPECT_GE(ScreenFPS(), 60);
  EXPECT_LE(ScreenFPS(), 70);

  // Nothing presented for a second: nothing counted, the last frame's time kept.
  const int last = FrameTime();
  Wait(1000);
  EXPECT_EQ(ScreenFPS(), 0);
  EXPECT_EQ(FrameTime(), last);
}

// Two runs of the same frames give the same answers frame by frame.
TEST(SystemQueriesRuns, FrameAnswersRepeatFromRunToRun) {
  auto run = [] {
    platform::HeadlessPlatform platform;
    HeadlessEngine engine(platform);
    std::vector<std::pair<int, int>> answers;
    SyncOn();
    SyncRate(45);
    for (int frame = 0; frame < 120; ++frame) {
      Sync();
      if (frame % 30 == 0) Wait(35);  // longer than a frame: an uneven frame now and then
      answers.emplace_back(ScreenFPS(), FrameTime());
    }
    return answers;
  };
  const auto first = run();
  EXPECT_EQ(first, run());
  std::set<int> frameTimes;
  for (const auto& a : first) frameTimes.insert(a.second);
  EXPECT_GE(frameTimes.size(), 2u);  // the uneven frames show
}

std::vector<std::uint8_t> Le32s(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t w : words)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
  return out;
}

void PutBlock(int id, const std::vector<std::uint8_t>& bytes) {
  MakeMemblock(id, static_cast<int>(bytes.size()));
  std::memcpy(GetMemblockPtr(id), bytes.data(), bytes.size());
}

TEST_F(SystemQueries, MemoryFollowsWhatTheLibrariesHold) {
  EXPECT_EQ(ImageMemory(), 0);
  EXPECT_EQ(SoundMemory(), 0);
  EXPECT_EQ(MemblockMemory(), 0);

  MakeMemblock(7, 1000);
  MakeMemblock(8, 24);
  EXPECT_EQ(MemblockMemory(), 1024);

  // A 16 x 8 32-bit picture: one 512-byte texture.
  std::vector<std::uint8_t> picture = Le32s({16, 8, 32});
  picture.resize(12 + 16 * 8 * 4, 0x80);
  PutBlock(1, picture);
  MakeImageFromMemblock(3, 1);
  ASSERT_EQ(ImageExist(3), 1);
  EXPECT_EQ(ImageMemory(), 512);

  // 800 bytes of 16-bit mono: the sound's buffer and the copy it refills from; a clone plays
  // the same memory.
  std::vector<std::uint8_t> sound = Le32s({1, 1, 8000, 16000, 2, 16, 0});
  sound.resize(28 + 800, 0x11);
  PutBlock(2, sound);
  MakeSoundFromMemblock(4, 2);
  ASSERT_EQ(SoundExist(4), 1);
  EXPECT_EQ(SoundMemory(), 1600);
  CloneSound(5, 4);
  ASSERT_EQ(SoundExist(5), 1);
  EXPECT_EQ(SoundMemory(), 1600);
  EXPECT_EQ(*code_, 0);

  DeleteImage(3);
  DeleteSound(4);
  DeleteSound(5);
  for (int id : {1, 2, 7, 8}) DeleteMemblock(id);
  EXPECT_EQ(ImageMemory(), 0);
  EXPECT_EQ(SoundMemory(), 0);
  EXPECT_EQ(MemblockMemory(), 0);
}

}  // namespace
