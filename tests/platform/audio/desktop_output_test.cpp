// The SDL output: a missing driver fails creation cleanly; the dummy driver pulls the mix.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "headless_device.h"

namespace {

using audio::Result;

TEST(DesktopOutput, MissingDriverFailsCreationCleanly) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // Starting from Ok shows that the failing create wrote its reason.
  Result why = Result::Ok;
  auto device = audio::Device::create({256}, audio::makeSdlOutput(), &why);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(why, Result::NoDriver);
  ::unsetenv("SDL_AUDIODRIVER");
}

TEST(DesktopOutput, DummyDriverPullsTheMixThroughTheCallback) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Result why = Result::Ok;
  // The driver choice is cleared right after creation so it reaches only this device.
  auto device = audio::Device::create({256}, audio::makeSdlOutput(), &why);
  ::unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(device, nullptr) << static_cast<int>(why);
  EXPECT_EQ(device->blockFrames(), 256u);
  std::int16_t frame[2];
  // render returns false because the SDL callback drives the mix on this device.
  EXPECT_FALSE(device->render(frame, 1));  // the callback owns the mix

  // One second of constant samples looping, so the cursor keeps moving for as long as the callback
  // pulls the mix.
  auto buffer = audio_test::MakeBuffer(*device, std::vector<std::int16_t>(22050, 1000));
  ASSERT_EQ(buffer->play(audio::kPlayLooping), Result::Ok);
  std::uint32_t play = 0;
  // Polls for at most 200 rounds of 5 ms until the callback has consumed some of the buffer.
  for (int i = 0; i < 200 && play == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(buffer->getCurrentPosition(&play, nullptr), Result::Ok);
  }
  EXPECT_GT(play, 0u);
}

}  // namespace
