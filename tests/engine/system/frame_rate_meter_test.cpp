#include "engine/system/frame_rate_meter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct MeterCase {
  const char* name;
  std::vector<std::uint32_t> frames;  // times of presented frames
  std::uint32_t askedAt;
  std::int32_t perSecond;
  std::int32_t lastFrameMs;
};

TEST(FrameRateMeter, CountsTheFramesOfTheSecondEndingNow) {
  std::vector<std::uint32_t> steady;  // every 15 ms from 0 to 1500
  for (std::uint32_t t = 0; t <= 1500; t += 15) steady.push_back(t);
  std::vector<std::uint32_t> burst(5000, 77);  // thousands in one millisecond
  const MeterCase cases[] = {
      {"no frames", {}, 500, 0, 0},
      {"one frame", {10}, 20, 1, 0},
      // (500, 1500]: 510 ... 1500 is 67 frames.
      {"steady 15 ms", steady, 1500, 67, 15},
      {"a frame exactly a second old is out", {0, 1000}, 1000, 1, 1000},
      {"a frame 999 ms old is in", {1, 1000}, 1000, 2, 999},
      {"stalled for a second", steady, 2500, 0, 15},
      {"stalled just under a second", steady, 2499, 1, 15},
      {"a burst in one millisecond", burst, 77, 5000, 0},
      {"the clock went back", {5000, 5100, 200}, 200, 1, 0},
      {"the clock wraps", {0xFFFFFFF0u, 0xFFFFFFFAu, 4}, 4, 3, 10},
  };
  for (const MeterCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRateMeter meter;
    for (std::uint32_t t : c.frames) meter.Frame(t);
    EXPECT_EQ(meter.PerSecond(c.askedAt), c.perSecond);
    EXPECT_EQ(meter.LastFrameMs(), c.lastFrameMs);
  }
}

// Buckets emptied as time passes must not keep frames of a previous lap of the window.
TEST(FrameRateMeter, OldLapsOfTheWindowAreForgotten) {
  FrameRateMeter meter;
  for (std::uint32_t t = 0; t < 1000; ++t) meter.Frame(t);  // one every millisecond
  EXPECT_EQ(meter.PerSecond(999), 1000);
  meter.Frame(1500);
  EXPECT_EQ(meter.PerSecond(1500), 500);  // 501 ... 999 and 1500
  EXPECT_EQ(meter.PerSecond(1998), 2);    // 999 is gone at 1999; at 1998 it still counts
  EXPECT_EQ(meter.PerSecond(1999), 1);
  meter.Reset();
  EXPECT_EQ(meter.PerSecond(1999), 0);
  EXPECT_EQ(meter.LastFrameMs(), 0);
}

}  // namespace
