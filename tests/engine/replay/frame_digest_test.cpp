// The frame digest: its values are what the committed references (the demo run, the examples)
// hold, so a change to it shows here first.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/replay/frame_digest.h"

namespace {

TEST(FrameDigest, KnownValuesOfTheCommittedReferences) {
  const std::vector<std::uint32_t> backdrop(640 * 480, 0xFF000080u);
  EXPECT_EQ(FrameDigest(backdrop.data(), backdrop.size()), 0x1bbbec2ed66c8617ull);
  std::vector<std::uint32_t> ramp(13);  // one block of eight and a tail of five
  for (std::uint32_t i = 0; i < ramp.size(); ++i) ramp[i] = 0x01000000u * i + i;
  EXPECT_EQ(FrameDigest(ramp.data(), ramp.size()), 0xfd76ea28b82340a5ull);
  EXPECT_EQ(FrameDigest(nullptr, 0), 0xcb4516fac9a67617ull);
}

TEST(FrameDigest, EveryPixelAndItsPlaceCount) {
  std::vector<std::uint32_t> frame(37);
  for (std::uint32_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | i * 977u;
  const std::uint64_t base = FrameDigest(frame.data(), frame.size());
  for (std::size_t i = 0; i < frame.size(); ++i) {
    std::vector<std::uint32_t> changed = frame;
    changed[i] ^= 1u;  // one bit of one pixel, in a block or in the tail
    EXPECT_NE(FrameDigest(changed.data(), changed.size()), base) << "pixel " << i;
  }
  std::vector<std::uint32_t> swapped = frame;
  std::swap(swapped[0], swapped[2]);  // same lane, other word
  EXPECT_NE(FrameDigest(swapped.data(), swapped.size()), base);
  std::swap(swapped[0], swapped[2]);
  std::swap(swapped[1], swapped[8]);  // across blocks
  EXPECT_NE(FrameDigest(swapped.data(), swapped.size()), base);
  EXPECT_NE(FrameDigest(frame.data(), frame.size() - 1), base);
}

}  // namespace
