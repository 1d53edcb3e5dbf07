// 16-bit pixels widen to 8-bit channels and narrow back to themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/pixel_format.h"

namespace {

TEST(PixelFormat, R5G6B5WidensExactlyAndRoundTrips) {
  // Odd lengths and offsets: the vector loop and the tail both run.
  std::vector<std::uint16_t> all(65536 + 3);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint16_t>(i);
  std::vector<std::uint32_t> argb(all.size());
  gfx::rowToArgb(gfx::Format::R5G6B5, reinterpret_cast<const std::uint8_t*>(all.data()) + 2,
                 argb.data(), 65536 + 1);
  std::vector<std::uint16_t> back(65536 + 1);
  gfx::rowFromArgb(gfx::Format::R5G6B5, argb.data(), reinterpret_cast<std::uint8_t*>(back.data()),
                   65536 + 1);
  for (std::size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], all[i + 1]) << i;
  // Full channels are 255, empty ones 0, and the word is opaque.
  EXPECT_EQ(argb[0xF800 - 1], 0xFFFF0000u);
  EXPECT_EQ(argb[0x07E0 - 1], 0xFF00FF00u);
  EXPECT_EQ(argb[0x001F - 1], 0xFF0000FFu);
  EXPECT_EQ(argb[0x0000 + 65535], 0xFF000000u);  // 65536 wraps to 0
  EXPECT_EQ(argb[0x8410 - 1], 0xFF848284u);      // 16, 32, 16 widen to 132, 130, 132
}

}  // namespace
