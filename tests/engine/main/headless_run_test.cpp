// A user's game run headless through the entry point behaves as it does in a window: scripted
// keys reach the window procedure and waiting commands, --frames bounds every game, fixed
// random seeds stay fixed, the output is the game's own unless digests are asked for, and a
// media folder that does not serve the game says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/headless_engine.h"
#include "engine/main/program.h"
#include "engine/tread.h"

namespace fs = std::filesystem;

namespace {

// What the game of a run did, read by the test after it.
struct Seen {
  int passes = 0;          // loop passes the game made
  bool pastWait = false;   // a waiting command returned
  int keyAfterWait = 0;    // ScanCode() right after it
  std::vector<int> numbers;
};
Seen g_seen;
std::uint32_t g_endFrame = 0;
std::function<void()> g_game;

void Game() { g_game(); }

std::string EndState(std::uint32_t frames) {
  g_endFrame = frames;
  return "state frames=" + std::to_string(frames);
}

class HeadlessRun : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ta_headless_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    started_ = fs::current_path();
    g_seen = Seen{};
    g_endFrame = 0;
  }
  void TearDown() override {
    fs::current_path(started_);
    fs::remove_all(folder_);
  }
  std::string Script(const std::string& text) {
    const std::string path = (folder_ / "keys.txt").string();
    std::ofstream(path) << text;
    return path;
  }
  // Runs the game headless; stdout and stderr in out_ and err_.
  int Run(std::function<void()> game, std::vector<std::string> args, bool withState = true) {
    g_game = std::move(game);
    ProgramHooks hooks;
    hooks.name = "probe";
    hooks.backend = "headless";
    if (withState) hooks.stateLine = EndState;
    args_ = {"probe"};
    for (const std::string& a : args) args_.push_back(a.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = RunProgram(static_cast<int>(args_.size()), args_.data(), hooks, Game);
    out_ = testing::internal::GetCapturedStdout();
    err_ = testing::internal::GetCapturedStderr();
    return code;
  }

  fs::path folder_, started_;
  std::vector<const char*> args_;
  std::string out_, err_;
};

void LoopUntilQuit() {
  SyncOn();
  SyncRate(60);
  while (ContinueLoop()) {
    ++g_seen.passes;
    Sync();
  }
}

TEST_F(HeadlessRun, ScriptedEscapeEndsTheLoopAsInAWindowWhileEnabled) {
  const std::string script = Script("100 Escape\n");
  const struct {
    std::function<void()> game;
    std::uint32_t endFrame;
  } cases[] = {
      {LoopUntilQuit, 100},
      {[] {
         DisableEscapeKey();
         LoopUntilQuit();
       },
       999},
      {[] {  // enabled again before the key comes
         DisableEscapeKey();
         EnableEscapeKey();
         LoopUntilQuit();
       },
       100},
  };
  for (const auto& c : cases) {
    g_seen = Seen{};
    EXPECT_EQ(Run(c.game, {"--frames", "999", "--input", script}), 0) << err_;
    EXPECT_EQ(g_endFrame, c.endFrame);
    EXPECT_EQ(g_seen.passes, static_cast<int>(c.endFrame));
  }
}

TEST_F(HeadlessRun, WaitingCommandsTakeScriptedInputAndFramesBoundEveryGame) {
  const std::string script = Script("0\n20 Space\n");
  auto waitKeyThenLoop = [] {
    SyncOn();
    SyncRate(60);
    WaitKey();
    g_seen.pastWait = true;
    g_seen.keyAfterWait = ScanCode();
    LoopUntilQuit();
  };
  EXPECT_EQ(Run(waitKeyThenLoop, {"--frames", "50", "--input", script}), 0) << err_;
  EXPECT_TRUE(g_seen.pastWait);
  EXPECT_EQ(g_seen.keyAfterWait, 57);  // Space
  EXPECT_EQ(g_endFrame, 50u);
  EXPECT_EQ(g_seen.passes, 30);  // the wait's frames count: the key came at 20

  // Games that would never end headless before: waiting for a mouse no script clicks, waiting
  // without a frame rate, and loops that never look at ContinueLoop.
  const std::function<void()> endless[] = {
      [] {
        SyncOn();
        SyncRate(60);
        WaitMouse();
        g_seen.pastWait = true;
      },
      [] {
        SyncOn();
        for (;;) WaitKey();
      },
      [] {
        SyncOn();
        SyncRate(60);
        for (;;) Sync();
      },
      [] {
        SyncOn();
        for (;;) Wait(10);
      },
  };
  for (const auto& game : endless) {
    g_seen = Seen{};
    EXPECT_EQ(Run(game, {"--frames", "40"}), 0) << err_;
    EXPECT_EQ(g_endFrame, 40u);
  }
}

TEST_F(HeadlessRun, TheSeedReplacesOnlyTheClockSeed) {
  auto game = [] {
    Randomize(42);
    g_seen.numbers.push_back(Rnd(1000000));
    Randomize(Timer());
    g_seen.numbers.push_back(Rnd(1000000));
  };
  std::vector<std::vector<int>> runs;
  for (const char* seed : {"7", "8", "7"}) {
    g_seen = Seen{};
    ASSERT_EQ(Run(game, {"--frames", "1", "--seed", seed}), 0) << err_;
    runs.push_back(g_seen.numbers);
  }
  Randomize(42);
  const int fixed = Rnd(1000000);
  Randomize(7);
  const int seven = Rnd(1000000);
  for (const auto& numbers : runs) EXPECT_EQ(numbers[0], fixed);
  EXPECT_EQ(runs[0][1], seven);
  EXPECT_NE(runs[1][1], seven);
  EXPECT_EQ(runs[2], runs[0]);
}

TEST_F(HeadlessRun, OutputIsTheGamesOwnUnlessDigestsAreAskedFor) {
  auto game = [] {
    LoopUntilQuit();
    std::printf("the game's line\n");
  };
  ASSERT_EQ(Run(game, {"--frames", "3"}, /*withState=*/false), 0);
  EXPECT_EQ(out_, "the game's line\n");
  EXPECT_EQ(err_, "");
  ASSERT_EQ(Run(game, {"--frames", "3", "--digests"}, /*withState=*/false), 0);
  EXPECT_NE(out_.find("start-up 1 "), std::string::npos) << out_;
  EXPECT_NE(out_.find("\ngame start 1"), std::string::npos) << out_;
  EXPECT_NE(out_.find("\nframe 2 "), std::string::npos) << out_;
  EXPECT_NE(out_.find("\nframe 3 "), std::string::npos) << out_;
  // Without a state of its own a game is described by its frames and sprites.
  EXPECT_NE(out_.find("\nstate frames=3 sprites=0 digest="), std::string::npos) << out_;
}

TEST_F(HeadlessRun, AMediaFolderWithoutTheGamesFilesSaysSo) {
  static const char* const kFiles[] = {"tank.bmp", "song.mp3", nullptr};
  fs::create_directories(folder_ / "media");
  std::ofstream(folder_ / "media" / "tank.bmp") << "x";
  const std::string media = (folder_ / "media").string();
  int runs = 0;
  auto game = [&runs] {
    ++runs;
    LoadImage("walls.bmp", 1);
  };
  g_game = game;
  ProgramHooks hooks;
  hooks.name = "arena";
  hooks.backend = "headless";
  hooks.mediaFiles = kFiles;
  const char* args[] = {"arena", "--frames", "2", "--media", media.c_str()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunProgram(5, args, hooks, Game), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(err, "arena: the media folder " + media +
                     " lacks song.mp3; give --media DIR with the game's media\n");

  // A game that does not list its files gets the error trace for that run.
  unsetenv("TREAD_TRACE_ERRORS");
  EXPECT_EQ(Run(game, {"--frames", "2", "--media", media}), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_NE(err_.find("LoadImage(\"walls.bmp\", 1): 506 "), std::string::npos) << err_;
  EXPECT_EQ(Run(game, {"--frames", "2"}), 0);
  EXPECT_EQ(err_, "");
}

TEST_F(HeadlessRun, DecoderWarningsShowOnlyUnderTheTrace) {
  // The song with a byte in every 997 spoilt: the decoder complains about a frame it reads.
  std::ifstream in(std::string(TA_ASSETS_DIR) + "/song.mp3", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100000u);
  for (std::size_t i = 2000; i < bytes.size(); i += 997)
    bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  std::ofstream(folder_ / "damaged.mp3", std::ios::binary) << bytes;
  fs::current_path(folder_);
  auto game = [] {
    LoadMusic("damaged.mp3", 1);
    PlayMusic(1);
    LoopUntilQuit();
  };
  unsetenv("TREAD_TRACE_ERRORS");
  ASSERT_EQ(Run(game, {"--frames", "300"}), 0);
  EXPECT_EQ(err_, "");
  setenv("TREAD_TRACE_ERRORS", "1", 1);
  ASSERT_EQ(Run(game, {"--frames", "300"}), 0);
  unsetenv("TREAD_TRACE_ERRORS");
  EXPECT_NE(err_.find("mpg123"), std::string::npos) << "the fixture no longer upsets the decoder";
}

// What the reference says of the frame, block images and SpriteCollision, on the engine.
TEST(Reference, SaysWhatTheEngineDoes) {
  platform::HeadlessPlatform platform;
  HeadlessEngine engine(platform);
  ASSERT_TRUE(engine.started());
  auto& windows = platform.windows();
  auto pixel = [&windows](int x, int y) {
    return windows.lastFrame()[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
  };
  SyncOn();
  SyncRate(60);
  Sync();
  const std::uint64_t start = windows.time();
  SetInk(MakeColour(255, 255, 255), 0);
  DrawBox(0, 0, 10, 10);
  Sync();
  Sync();
  EXPECT_EQ(windows.time() - start, 30u) << "SyncRate(60): 15 ms frames";
  EXPECT_EQ(windows.lastFrameWidth(), 640);
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu) << "without sprites nothing clears the screen";

  // A 4x4 image of the colour key's magenta, made from a block: shown, not keyed.
  SetImageColorKey(255, 0, 255);
  MakeMemblock(1, 12 + 4 * 4 * 4);
  WriteMemblockDword(1, 0, 4);
  WriteMemblockDword(1, 4, 4);
  WriteMemblockDword(1, 8, 32);
  for (int i = 0; i < 16; ++i) WriteMemblockDword(1, 12 + 4 * i, static_cast<int>(0xFFFF00FFu));
  MakeImageFromMemblock(1, 1);
  SetSprite(1, 100, 100, 1);
  SetSprite(2, 102, 102, 1);
  Sync();
  Sync();
  EXPECT_EQ(pixel(5, 5), 0xFF000080u) << "with a sprite every frame starts from the backdrop";
  EXPECT_EQ(pixel(101, 101), 0xFFFF00FFu);

  EXPECT_EQ(SpriteCollision(1, 2), 1);
  EXPECT_EQ(SpriteCollision(1, 2), 1) << "every call while they touch";
  EXPECT_EQ(SpriteCollision(2, 1), 0) << "sprite 1 found the contact named first";
  EXPECT_EQ(SpriteCollision(1, 2), 0) << "2's own last call found the contact too";
  SpriteCollision(2, 0);
  EXPECT_EQ(SpriteCollision(1, 0), 0) << "a search likewise";
  DeleteMemblock(1);
}

TEST(EngineStart, AFailedStartNamesTheProgram) {
  platform::HeadlessPlatform platform;
  platform::WindowSpec taken;
  ASSERT_NE(platform.windows().createWindow(taken), nullptr);  // the engine cannot make its own
  EngineStartup startup;
  startup.name = "my-game";
  startup.platform = &platform;
  startup.fillModules = FillBuiltinModules;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunEngine(startup), 1);
  StopEngine();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("my-game: cannot start: a window already exists", 0), 0u) << err;
}

}  // namespace
