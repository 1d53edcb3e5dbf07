// Loading onto another size (point or box filter) and mip chains.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/imagefile/image_file.h"

namespace imagefile {
namespace {

using test::Bytes;

// A DDS A8R8G8B8 file holding exactly these pixels.
Bytes ddsOf(int w, int h, const std::vector<std::uint32_t>& pixels) {
  Bytes data;
  for (std::uint32_t p : pixels) test::put32(data, p);
  return test::makeDds(w, h, 0x41, nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, data);
}

LoadedImage load(const Bytes& file, LoadOptions options) {
  LoadedImage image;
  EXPECT_EQ(loadImage(file, options, image), Status::Ok);
  return image;
}

constexpr std::uint32_t A = 0xFF102030, B = 0xFF405060, C = 0x80FFFFFF, D = 0x00000000;

TEST(ImageFileResize, StretchesOntoTheRequestedSize) {
  const Bytes twoByTwo = ddsOf(2, 2, {A, B, C, D});
  const Bytes fourByFour = ddsOf(4, 4, {A, 0xFF000000, B, 0xFF000000,  //
                                        0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000,  //
                                        C, 0, D, 0,  //
                                        0, 0, 0, 0});
  struct Case {
    const char* name;
    const Bytes* file;
    int width, height;
    Filter filter;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"point doubles each pixel", &twoByTwo, 4, 2, Filter::Point, {A, A, B, B, C, C, D, D}},
      {"point halving takes pixel centres", &fourByFour, 2, 2, Filter::Point, {0xFFFFFFFF, 0xFF000000, 0, 0}},
      {"box halving averages 2x2", &fourByFour, 2, 2, Filter::Box, {0xFF84888C, 0xFF101418, 0x20404040, 0}},
      {"box to one pixel averages all", &twoByTwo, 1, 1, Filter::Box, {0xA0545C64}},
      {"same size copies", &twoByTwo, 2, 2, Filter::Box, {A, B, C, D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadOptions options;
    options.width = c.width;
    options.height = c.height;
    options.filter = c.filter;
    const LoadedImage image = load(*c.file, options);
    ASSERT_EQ(image.levels.size(), 1u);
    EXPECT_EQ(image.levels[0].width, c.width);
    EXPECT_EQ(image.levels[0].height, c.height);
    EXPECT_EQ(image.levels[0].pixels, c.expected);
    EXPECT_EQ(image.info.width, c.file == &twoByTwo ? 2 : 4);  // the file's own size stays reported
  }
}

TEST(ImageFileResize, BoxFilterWeighsPartialPixels) {
  // 3 -> 2: each destination pixel covers one whole source pixel and half of the middle one.
  const Bytes row = ddsOf(3, 1, {0xFF000000, 0xFF000090, 0xFF0000F0});
  LoadOptions options;
  options.width = 2;
  options.height = 1;
  options.filter = Filter::Box;
  EXPECT_EQ(load(row, options).levels[0].pixels, (std::vector<std::uint32_t>{0xFF000030, 0xFF0000D0}));
}

TEST(ImageFileMipChain, FullChainHalvesDownToOnePixel) {
  // 5 x 3 checkerboard of black and white: 5x3, 2x1, 1x1.
  std::vector<std::uint32_t> board;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) board.push_back((x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  LoadOptions options;
  options.mipLevels = 0;
  const LoadedImage image = load(ddsOf(5, 3, board), options);
  ASSERT_EQ(image.levels.size(), 3u);
  const int sizes[3][2] = {{5, 3}, {2, 1}, {1, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(image.levels[i].width, sizes[i][0]);
    EXPECT_EQ(image.levels[i].height, sizes[i][1]);
  }
  EXPECT_EQ(image.levels[0].pixels, board);
  for (int i = 1; i < 3; ++i)
    for (std::uint32_t px : image.levels[i].pixels) {
      EXPECT_EQ(px >> 24, 0xFFu);
      EXPECT_NEAR(int(px & 255), 128, 18);  // a grey near the board's mean
    }
}

TEST(ImageFileMipChain, LevelCountIsClampedAndKeyIsAppliedFirst) {
  const Bytes dds = ddsOf(4, 2, {A, 0xFFFF00FF, A, A, 0xFFFF00FF, 0xFFFF00FF, A, A});
  LoadOptions options;
  options.mipLevels = 10;
  options.colourKey = 0xFFFF00FF;
  const LoadedImage image = load(dds, options);
  ASSERT_EQ(image.levels.size(), 3u);  // 4x2, 2x1, 1x1
  EXPECT_EQ(image.levels[0].pixels[1], 0u);
  // The left 2x2 holds one A and three transparent pixels: a quarter of A, no magenta.
  EXPECT_EQ(image.levels[1].pixels[0], 0x4004080Cu);
  EXPECT_EQ(image.levels[1].pixels[1], A);
}

}  // namespace
}  // namespace imagefile
