// The error trace: one line per recorded code, naming the outermost command and its arguments;
// nothing when off. The query and clear commands read the same holder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"

namespace {

class ErrorTrace : public testing::Test {
 protected:
  void SetUp() override {
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
    errtrace::SetOutput(out_);
    SetCoreErrorHolder(&holder_);
  }
  void TearDown() override {
    errtrace::SetOutput(nullptr);
    SetCoreErrorHolder(nullptr);
    std::fclose(out_);
  }

  // The lines written since the last call.
  std::string Written() {
    std::fflush(out_);
    const long end = std::ftell(out_);
    std::string text(static_cast<std::size_t>(end - read_), '\0');
    std::fseek(out_, read_, SEEK_SET);
    const std::size_t got = std::fread(text.data(), 1, text.size(), out_);
    text.resize(got);
    std::fseek(out_, 0, SEEK_END);
    read_ = end;
    return text;
  }

  std::FILE* out_ = nullptr;
  long read_ = 0;
  std::int32_t holder_ = 0;
};

TEST_F(ErrorTrace, EachRecordedCodeIsOneLineWithTheCommandThatRecordedIt) {
  struct Case {
    std::function<void()> call;
    std::string lines;
  };
  const Case cases[] = {
      {[] { LoadImage("tank.bmp", 1); },
       "LoadImage(\"tank.bmp\", 1): 506 image file cannot be loaded\n"},
      // Both codes of one call, under the two-argument form the game called.
      {[] { LoadImage("tank.bmp", 0); },
       "LoadImage(\"tank.bmp\", 0): 501 image number outside 1 to 22000000\n"
       "LoadImage(\"tank.bmp\", 0): 506 image file cannot be loaded\n"},
      {[] { DeleteImage(7); }, "DeleteImage(7): 502 image does not exist\n"},
      {[] { SpriteX(0); }, "SpriteX(0): 301 sprite number outside 1 to 22000000\n"},
      {[] { ScaleSprite(4, 20.5); }, "ScaleSprite(4, 20.5): 302 sprite does not exist\n"},
      {[] { CreateAnimatedSprite(2, "strip.bmp", 0, 1, 3); },
       "CreateAnimatedSprite(2, \"strip.bmp\", 0, 1, 3): 318 frames across outside 1 to "
       "22000000\n"},
      // The codes SetSprite records inside it belong to the command the game called.
      {[] { CreateAnimatedSprite(5, "none.bmp", 2, 2, 9); },
       "CreateAnimatedSprite(5, \"none.bmp\", 2, 2, 9): 506 image file cannot be loaded\n"
       "CreateAnimatedSprite(5, \"none.bmp\", 2, 2, 9): 501 image number out of range or "
       "image not loaded\n"
       "CreateAnimatedSprite(5, \"none.bmp\", 2, 2, 9): 300 animated sprite cannot be "
       "created\n"},
      {[] { LoadMusic("song.mp3", 0); },
       "LoadMusic(\"song.mp3\", 0): 3501 music number outside 1 to 22000000\n"},
      {[] { LoadMusic(nullptr, 3); }, "LoadMusic(null, 3): 3502 music file cannot be loaded\n"},
      // Outside any command the line says so.
      {[] { ReportError(116); }, "engine: 116 command not available in this engine\n"},
      // Calls that record nothing write nothing.
      {[] { SpriteExist(3); }, ""},
      {[] { ImageExist(3); }, ""},
      // A sprite of an image that was never loaded: the code sprites give, said as it is.
      {[] { SetSprite(1, 10, 10, 4); },
       "SetSprite(1, 10, 10, 4): 501 image number out of range or image not loaded\n"},
  };
  for (const Case& c : cases) {
    errtrace::SetOutput(out_);  // each case on its own, repeats not yet counted
    c.call();
    EXPECT_EQ(Written(), c.lines);
  }
}

// Every library that documents codes records through the core's one function: one failing call
// each on the whole engine, and the exact line it prints. (The strings' only code, 101, needs an
// allocation to fail.)
TEST_F(ErrorTrace, EveryLibraryRecordsThroughTheOneTrace) {
  platform::HeadlessPlatform platform;
  HeadlessEngine engine(platform);
  ASSERT_TRUE(engine.started());
  Written();
  struct Case {
    std::function<void()> call;
    std::string line;
  };
  const Case cases[] = {
      {[] { DeleteImage(7); }, "DeleteImage(7): 502 image does not exist\n"},
      {[] { SpriteX(0); }, "SpriteX(0): 301 sprite number outside 1 to 22000000\n"},
      {[] { DeleteSound(0); }, "DeleteSound(0): 3001 sound number outside 1 to 22000000\n"},
      {[] { LoadMusic("song.mp3", 0); },
       "LoadMusic(\"song.mp3\", 0): 3501 music number outside 1 to 22000000\n"},
      {[] { AddVector2(1, 2, 3); },
       "AddVector2(1, 2, 3): 7801 vector does not exist or cannot be made, or a number holds "
       "another kind\n"},
      {[] { TransposeMatrix(4, 5); },
       "TransposeMatrix(4, 5): 7802 matrix does not exist or cannot be made\n"},
      {[] { CopyMemblock(300, 1, 0, 0, 4); },
       "CopyMemblock(300, 1, 0, 0, 4): 5101 memory block number out of range\n"},
  };
  for (const Case& c : cases) {
    ClearRuntimeError();
    c.call();
    EXPECT_EQ(Written(), c.line);
    EXPECT_NE(RuntimeError(), 0) << c.line;  // and the holder the game reads has the code
  }
}

// A game that repeats a failing call every frame: the first line in full, then a count per
// command and code, written when the trace ends (and every few seconds in between).
TEST_F(ErrorTrace, RepeatsAreCountedPerCommandAndCode) {
  for (int frame = 0; frame < 500; ++frame) {
    SetSprite(1, frame, 10, 4);
    SpriteX(0);
  }
  LoadImage("a.bmp", 1);
  LoadImage("b.bmp", 2);
  EXPECT_EQ(Written(),
            "SetSprite(1, 0, 10, 4): 501 image number out of range or image not loaded\n"
            "SpriteX(0): 301 sprite number outside 1 to 22000000\n"
            "LoadImage(\"a.bmp\", 1): 506 image file cannot be loaded\n");
  errtrace::Flush();
  EXPECT_EQ(Written(),
            "LoadImage: 506 image file cannot be loaded: 1 more time\n"
            "SetSprite: 501 image number out of range or image not loaded: 499 more times\n"
            "SpriteX: 301 sprite number outside 1 to 22000000: 499 more times\n");
  SpriteX(0);
  errtrace::Flush();
  EXPECT_EQ(Written(), "SpriteX: 301 sprite number outside 1 to 22000000: 1 more time\n");
  errtrace::Flush();
  EXPECT_EQ(Written(), "");
}

TEST_F(ErrorTrace, OffWritesNothingAndTheCodeIsStillRecorded) {
  errtrace::SetOutput(nullptr);
  SpriteX(0);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(RuntimeError(), 301);
}

TEST_F(ErrorTrace, QueryGivesTheLastCodeAndClearResetsIt) {
  EXPECT_EQ(RuntimeError(), 0);
  SpriteX(0);
  EXPECT_EQ(RuntimeError(), 301);
  SpriteX(99);  // a missing sprite's code replaces the range code
  EXPECT_EQ(RuntimeError(), 302);
  ClearRuntimeError();
  EXPECT_EQ(RuntimeError(), 0);
  SpriteExist(3);  // succeeds: the code stays cleared
  EXPECT_EQ(RuntimeError(), 0);
  SetCoreErrorHolder(nullptr);
  EXPECT_EQ(RuntimeError(), 0);  // no holder yet: nothing recorded, nothing to clear
  ClearRuntimeError();
}

// Registered twice with CTest: as is (off by default) and with TREAD_TRACE_ERRORS=1.
TEST(ErrorTraceStart, FollowsTheEnvironment) {
  const char* v = std::getenv("TREAD_TRACE_ERRORS");
  const bool on = v && *v && std::strcmp(v, "0") != 0;
  EXPECT_EQ(errtrace::g_on, on);
  testing::internal::CaptureStderr();
  SpriteX(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            on ? "SpriteX(0): 301 sprite number outside 1 to 22000000\n" : "");
}

}  // namespace
