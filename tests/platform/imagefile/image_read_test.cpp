// Reading: every BMP depth and encoding, TGA and DDS variants, PNG and JPEG fixtures, the
// colour key, picture information without decoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures.h"
#include "platform/imagefile/image_file.h"
#include "tests/private_folder.h"

namespace imagefile {
namespace {

using test::Bytes;
using test::Rows;

// Values are 0xRRGGBB. kOdd has three different bytes, so a swapped channel order shows.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kOdd = 0x123456;
const std::vector<std::uint32_t> kPalette = {kRed, kGreen, kBlue, kOdd};
const Rows kIndices = {{0, 1, 2}, {3, 3, 1}};  // 3 wide so every depth needs row padding

// Goes row by row, top first, and turns each index into its palette colour with alpha 0xFF:
// kIndices gives FFFF0000, FF00FF00, FF0000FF, FF123456, FF123456, FF00FF00.
std::vector<std::uint32_t> opaque(const Rows& indices, const std::vector<std::uint32_t>& palette) {
  std::vector<std::uint32_t> out;
  for (const auto& row : indices)
    for (std::uint32_t i : row) out.push_back(0xFF000000 | palette[i]);
  return out;
}

Bytes readFixture(const std::string& name) {
  std::ifstream in(std::string(TA_IMAGE_DATA_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The check is non-fatal and the image is returned either way, so callers guard the level count
// before indexing.
LoadedImage load(const Bytes& bytes, LoadOptions options = {}) {
  LoadedImage image;
  const Status s = loadImage(bytes, options, image);
  EXPECT_EQ(s, Status::Ok) << statusText(s);
  return image;
}

struct DecodeCase {
  const char* name;
  Bytes file;
  std::vector<std::uint32_t> expected;  // 3 x 2, top row first
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

std::vector<DecodeCase> bmpCases() {
  // Palette for the 1-bit case; each bit in bits picks entry 0 or 1.
  const std::vector<std::uint32_t> twoColours = {kOdd, 0xFEDCBA};
  const Rows bits = {{0, 1, 0}, {1, 1, 0}};
  const Rows rgb = {{kOdd, kRed, kGreen}, {kBlue, 0xFFFFFF, 0}};
  // X1R5G5B5 / R5G6B5: the fourth value has 5-bit fields of 0x10, widened by bit replication.
  const Rows x555 = {{0x7C00, 0x03E0, 0x001F}, {0x4210, 0x7FFF, 0}};
  // In 0x8410, green is the 6-bit 0x20, widened to (0x20 << 2) | (0x20 >> 4) = 0x82, and each
  // 5-bit 0x10 widens to (0x10 << 3) | (0x10 >> 2) = 0x84. Hence 0xFF848484 and 0xFF848284 below.
  const Rows r565 = {{0xF800, 0x07E0, 0x001F}, {0x8410, 0xFFFF, 0}};
  const std::vector<std::uint32_t> wide = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848484, 0xFFFFFFFF, 0xFF000000};
  const std::vector<std::uint32_t> wide565 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284, 0xFFFFFFFF, 0xFF000000};
  // Alpha stays as stored, even 0x00 over green and 0x01 over black.
  Rows argb = {{0x80123456, 0xFFFF0000, 0x0000FF00}, {0x400000FF, 0xFFFFFFFF, 0x01000000}};
  std::vector<std::uint32_t> argbFlat;
  for (const auto& r : argb) argbFlat.insert(argbFlat.end(), r.begin(), r.end());
  std::vector<std::uint32_t> rgbFlat;
  for (const auto& r : rgb)
    for (std::uint32_t c : r) rgbFlat.push_back(0xFF000000 | c);

  // RLE8: bottom row as runs (2 x index 3, 1 x index 1), top row as an absolute run padded to a word.
  const Bytes rle8 = {2, 3, 1, 1, 0, 0, /**/ 0, 3, 0, 1, 2, 0, /**/ 0, 1};
  // RLE4: same picture; runs alternate the two nibbles of their byte.
  const Bytes rle4 = {2, 0x33, 1, 0x10, 0, 0, /**/ 0, 3, 0x01, 0x20, /**/ 0, 1};

  // Stored bottom-up, the RLE8 data gives the second row first: runs (2, 3) and (1, 1) make 3, 3,
  // 1, escape 0 0 ends the line, escape 0 3 copies 0, 1, 2 plus a pad byte, and 0 1 ends the
  // picture. In RLE4, 0x33 and 0x10 give 3, 3, 1, and 0x01 0x20 gives the nibbles 0, 1, 2.
  // Compression 3 reads the masks in the last field, and 12, 40 and 108 are header sizes.
  return {
      {"1bit", test::makeBmp({3, 2, 1, 0, twoColours, test::packBmpRows(1, bits, false)}), opaque(bits, twoColours)},
      {"4bit", test::makeBmp({3, 2, 4, 0, kPalette, test::packBmpRows(4, kIndices, false)}), opaque(kIndices, kPalette)},
      {"8bit", test::makeBmp({3, 2, 8, 0, kPalette, test::packBmpRows(8, kIndices, false)}), opaque(kIndices, kPalette)},
      {"8bitCoreHeader", test::makeBmp({3, 2, 8, 0, kPalette, test::packBmpRows(8, kIndices, false), 12}), opaque(kIndices, kPalette)},
      {"rle8", test::makeBmp({3, 2, 8, 1, kPalette, rle8}), opaque(kIndices, kPalette)},
      {"rle4", test::makeBmp({3, 2, 4, 2, kPalette, rle4}), opaque(kIndices, kPalette)},
      {"16bit555", test::makeBmp({3, 2, 16, 0, {}, test::packBmpRows(16, x555, false)}), wide},
      {"16bit565", test::makeBmp({3, 2, 16, 3, {}, test::packBmpRows(16, r565, false), 40, {0xF800, 0x07E0, 0x001F, 0}}), wide565},
      {"24bit", test::makeBmp({3, 2, 24, 0, {}, test::packBmpRows(24, rgb, false)}), rgbFlat},
      {"24bitTopDown", test::makeBmp({3, -2, 24, 0, {}, test::packBmpRows(24, rgb, true)}), rgbFlat},
      {"32bitPlain", test::makeBmp({3, 2, 32, 0, {}, test::packBmpRows(32, rgb, false)}), rgbFlat},
      {"32bitAlphaMask", test::makeBmp({3, 2, 32, 3, {}, test::packBmpRows(32, argb, false), 108, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}), argbFlat},
  };
}

class ImageFileBmpDecode : public ::testing::TestWithParam<DecodeCase> {};

// Every BMP variant must give one 3 x 2 level tagged Bmp.
TEST_P(ImageFileBmpDecode, GivesExpectedPixels) {
  const LoadedImage image = load(GetParam().file);
  ASSERT_EQ(image.levels.size(), 1u);
  EXPECT_EQ(image.levels[0].width, 3);
  EXPECT_EQ(image.levels[0].height, 2);
  EXPECT_EQ(image.levels[0].pixels, GetParam().expected);
  EXPECT_EQ(image.info.fileType, FileType::Bmp);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, ImageFileBmpDecode, ::testing::ValuesIn(bmpCases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<DecodeCase> tgaCases() {
  const Rows rgb = {{kOdd, kRed, kGreen}, {kBlue, 0xFFFFFF, 0}};
  std::vector<std::uint32_t> rgbFlat;
  for (const auto& r : rgb)
    for (std::uint32_t c : r) rgbFlat.push_back(0xFF000000 | c);
  // TGA stores blue, green and red, then alpha when present.
  auto bgr = [](std::uint32_t c, Bytes& out, bool alpha) {
    out.push_back(std::uint8_t(c));
    out.push_back(std::uint8_t(c >> 8));
    out.push_back(std::uint8_t(c >> 16));
    if (alpha) out.push_back(std::uint8_t(c >> 24));
  };
  Bytes bottomUp, topDown, alphaTop, rle;
  // Descriptor 0 means a bottom-left origin, so rows go bottom first. Below, 0x20 selects
  // top-left, and 0x28 adds 8 alpha bits to that.
  for (int y = 1; y >= 0; --y)
    for (std::uint32_t c : rgb[y]) bgr(c, bottomUp, false);
  for (int y = 0; y < 2; ++y)
    for (std::uint32_t c : rgb[y]) bgr(c, topDown, false);
  const std::vector<std::uint32_t> argb = {0x80123456, 0xFFFF0000, 0x0000FF00, 0x400000FF, 0xFFFFFFFF, 0x01000000};
  for (std::uint32_t c : argb) bgr(c, alphaTop, true);
  // Run-length, top-down: a run of kRed x 3, then a raw packet of three pixels.
  rle.push_back(0x82);
  bgr(kRed, rle, false);
  // The high bit is clear, so this is a raw packet with count minus one in the low seven bits:
  // three literal pixels follow, where 0x82 above was a run of three.
  rle.push_back(0x02);
  for (std::uint32_t c : {kBlue, 0xFFFFFFu, 0u}) bgr(c, rle, false);
  // Four 24-bit entries, passed with their count and entry size to image type 1.
  Bytes map;
  for (std::uint32_t c : kPalette) bgr(c, map, false);
  Bytes indices;
  for (const auto& row : kIndices)
    for (std::uint32_t i : row) indices.push_back(std::uint8_t(i));
  const Bytes grey = {0x00, 0x40, 0x80, 0xC0, 0xFF, 0x10};
  std::vector<std::uint32_t> greyArgb;
  // For type 3 greyscale, g * 0x010101 copies a level into all three channels, so 0x40 gives
  // 0xFF404040.
  for (std::uint8_t g : grey) greyArgb.push_back(0xFF000000u | g * 0x010101u);
  return {
      {"rgbBottomUp", test::makeTga(2, 3, 2, 24, 0x00, {}, 0, 0, bottomUp), rgbFlat},
      {"rgbTopDown", test::makeTga(2, 3, 2, 24, 0x20, {}, 0, 0, topDown), rgbFlat},
      {"argbTopDown", test::makeTga(2, 3, 2, 32, 0x28, {}, 0, 0, alphaTop), argb},
      {"rle", test::makeTga(10, 3, 2, 24, 0x20, {}, 0, 0, rle),
       {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000}},
      {"colourMapped", test::makeTga(1, 3, 2, 8, 0x20, map, 4, 24, indices), opaque(kIndices, kPalette)},
      {"grey", test::makeTga(3, 3, 2, 8, 0x20, {}, 0, 0, grey), greyArgb},
  };
}

class ImageFileTgaDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ImageFileTgaDecode, GivesExpectedPixels) {
  const LoadedImage image = load(GetParam().file);
  ASSERT_EQ(image.levels.size(), 1u);
  EXPECT_EQ(image.levels[0].pixels, GetParam().expected);
  EXPECT_EQ(image.info.fileType, FileType::Tga);
}

INSTANTIATE_TEST_SUITE_P(Variants, ImageFileTgaDecode, ::testing::ValuesIn(tgaCases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<DecodeCase> ddsCases() {
  // One 4x4 block cropped to 3x2. Colours: c0 red, c1 blue; indices 0,1,2,3 on the first row.
  const Bytes fourColour = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0b11100100, 0, 0};
  // Here c0 = 0x001F (blue) does not exceed c1 = 0xF800 (red), so the block has three colours and
  // index 2 is the halfway 0x7F, giving 0xFF7F007F. In fourColour, index 2 is two thirds c0 plus
  // one third c1, giving 0xFFAA0055. Indices take two bits per pixel, lowest first, so 0b11100100
  // reads 0, 1, 2, 3.
  const Bytes threeColour = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0b11100100, 0, 0};
  // DXT5 alpha 255..0 in eight steps: first row indices 0, 2, 3; second row 7, 1, 6.
  Bytes dxt5 = {255, 0};
  std::uint64_t ai = 0;
  // With 255 over 0, index k from 2 to 7 means (8 - k) * 255 / 7 with the fraction dropped. Index
  // 2 is 218.57, expected as 0xDA, and index 7 is 36.43, expected as 0x24.
  const int alphaIdx[8] = {0, 2, 3, 0, 7, 1, 6, 0};
  // Eight 3-bit indices, the first two block rows, are packed into 48 bits and stored low byte
  // first.
  for (int i = 0; i < 8; ++i) ai |= std::uint64_t(alphaIdx[i]) << (3 * i);
  for (int i = 0; i < 6; ++i) dxt5.push_back(std::uint8_t(ai >> (8 * i)));
  dxt5.insert(dxt5.end(), {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0});  // white over black, index 0
  // DXT3 explicit alpha nibbles 0..7 on the first two rows, same white colour block.
  Bytes dxt3 = {0x10, 0x32, 0x54, 0x76, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0};
  Bytes r565;
  for (std::uint32_t v : {0xF800u, 0x07E0u, 0x001Fu, 0x8410u, 0xFFFFu, 0u}) test::put16(r565, v);
  // Each pixel is luminance then alpha. Flags 0x20001 (luminance plus alpha) with masks 0xFF and
  // 0xFF00 turn 0x40, 0xFF into 0xFF404040 and 0xC0, 0x00 into 0x00C0C0C0.
  Bytes a8l8 = {0x40, 0xFF, 0x80, 0x80, 0xC0, 0x00, 0x00, 0x10, 0xFF, 0x20, 0x10, 0xFF};
  // Flag 0x4 lets the four-character code pick the format, and 0x40 means uncompressed RGB with
  // the given bit count and masks. Cropping to 3 x 2 keeps three pixels of the first two block
  // rows.
  return {
      {"dxt1FourColour", test::makeDds(3, 2, 0x4, "DXT1", 0, {}, fourColour),
       {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFFFF0000, 0xFF0000FF, 0xFFAA0055}},
      {"dxt1Transparent", test::makeDds(3, 2, 0x4, "DXT1", 0, {}, threeColour),
       {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0xFF0000FF, 0xFFFF0000, 0xFF7F007F}},
      {"dxt3", test::makeDds(3, 2, 0x4, "DXT3", 0, {}, dxt3),
       {0x00FFFFFF, 0x11FFFFFF, 0x22FFFFFF, 0x44FFFFFF, 0x55FFFFFF, 0x66FFFFFF}},
      {"dxt5", test::makeDds(3, 2, 0x4, "DXT5", 0, {}, dxt5),
       {0xFFFFFFFF, 0xDAFFFFFF, 0xB6FFFFFF, 0x24FFFFFF, 0x00FFFFFF, 0x48FFFFFF}},
      {"r5g6b5", test::makeDds(3, 2, 0x40, nullptr, 16, {0xF800, 0x07E0, 0x001F, 0}, r565),
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284, 0xFFFFFFFF, 0xFF000000}},
      {"a8l8", test::makeDds(3, 2, 0x20001, nullptr, 16, {0xFF, 0, 0, 0xFF00}, a8l8),
       {0xFF404040, 0x80808080, 0x00C0C0C0, 0x10000000, 0x20FFFFFF, 0xFF101010}},
  };
}

class ImageFileDdsDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ImageFileDdsDecode, GivesExpectedPixels) {
  const LoadedImage image = load(GetParam().file);
  ASSERT_EQ(image.levels.size(), 1u);
  EXPECT_EQ(image.levels[0].pixels, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Variants, ImageFileDdsDecode, ::testing::ValuesIn(ddsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFilePngJpegDecode, FixturesKeepTheirAlphaAndColours) {
  struct Case {
    const char* file;
    std::vector<std::uint32_t> expected;
  };
  // The second pixel of the 16-bit fixture keeps its half alpha, 0x80.
  const Case cases[] = {
      {"png_rgba16.png", {0xFFFF0000, 0x800080FF}},  // 16-bit channels reduced to their high byte
      {"png_gray.png", {0xFF404040, 0xFFC0C0C0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(load(readFixture(c.file)).levels.at(0).pixels, c.expected);
  }
  // Palette with a transparent entry: red stays opaque, the other pixel fully transparent.
  const LoadedImage palette = load(readFixture("png_palette_trns.png"));
  ASSERT_EQ(palette.levels.at(0).pixels.size(), 2u);
  EXPECT_EQ(palette.levels[0].pixels[0], 0xFFFF0000u);
  // Only the alpha of the transparent entry is checked; its colour is left free.
  EXPECT_EQ(palette.levels[0].pixels[1] >> 24, 0u);

  // JPEG is lossy, so each channel of the solid 8 x 8 picture may be off by up to 3.
  const LoadedImage jpeg = load(readFixture("jpeg_solid.jpg"));
  ASSERT_EQ(jpeg.levels.at(0).pixels.size(), 64u);
  for (std::uint32_t px : jpeg.levels[0].pixels) {
    EXPECT_EQ(px >> 24, 0xFFu);
    EXPECT_NEAR(int(px >> 16 & 255), 0x30, 3);
    EXPECT_NEAR(int(px >> 8 & 255), 0x60, 3);
    EXPECT_NEAR(int(px & 255), 0xC0, 3);
  }
}

TEST(ImageFileColourKey, KeyedBmpPixelsBecomeTransparentBlackAndPngAlphaIsKept) {
  // Exact magenta twice, the near misses 0xFF00FE and 0x010000, and black, so each key must match
  // exactly.
  const Rows rgb = {{0xFF00FF, 0x000000, 0xFF00FE}, {0x010000, 0xFF00FF, 0x123456}};
  const Bytes bmp = test::makeBmp({3, 2, 24, 0, {}, test::packBmpRows(24, rgb, false)});
  struct Case {
    std::optional<std::uint32_t> key;
    std::vector<std::uint32_t> expected;
  };
  // Keys carry opaque alpha. A matched pixel becomes 0, transparent black, and with no key all
  // pixels stay opaque.
  const Case cases[] = {
      {0xFFFF00FF, {0, 0xFF000000, 0xFFFF00FE, 0xFF010000, 0, 0xFF123456}},  // near-magenta stays
      {0xFF000000, {0xFFFF00FF, 0, 0xFFFF00FE, 0xFF010000, 0xFFFF00FF, 0xFF123456}},
      {std::nullopt, {0xFFFF00FF, 0xFF000000, 0xFFFF00FE, 0xFF010000, 0xFFFF00FF, 0xFF123456}},
  };
  for (const Case& c : cases) {
    LoadOptions options;
    options.colourKey = c.key;
    EXPECT_EQ(load(bmp, options).levels.at(0).pixels, c.expected);
  }
  // A PNG loaded as the image library loads it (no key) keeps partial alpha exactly.
  EXPECT_EQ(load(readFixture("png_rgba16.png")).levels.at(0).pixels[1], 0x800080FFu);
}

TEST(ImageFileInfo, ReadsHeadersOnly) {
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
    FileType type;
    PixelFormat format;
    int bits;
    bool alpha;
  };
  // Paletted BMPs report P8 with the stored depth, so RLE4 data holding only the end escape 0 1
  // still gives 4 bits, and height -5 reports 5. DXT3 is 8 bits a pixel (a 16-byte block for 16
  // pixels), and 5 x 4 needs two blocks, the 32 bytes given. The PNG palette gets alpha from its
  // transparent entry, and DDS RGB without an alpha flag is X8R8G8B8.
  const Case cases[] = {
      {"bmp8", test::makeBmp({3, 2, 8, 0, kPalette, test::packBmpRows(8, kIndices, false)}), 3, 2, FileType::Bmp, PixelFormat::P8, 8, false},
      {"bmpRle4", test::makeBmp({3, 2, 4, 2, kPalette, {0, 1}}), 3, 2, FileType::Bmp, PixelFormat::P8, 4, false},
      {"bmp32Alpha", test::makeBmp({1, 1, 32, 3, {}, {1, 2, 3, 4}, 108, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}), 1, 1, FileType::Bmp, PixelFormat::A8R8G8B8, 32, true},
      {"bmp24TopDown", test::makeBmp({1, -5, 24, 0, {}, Bytes(20)}), 1, 5, FileType::Bmp, PixelFormat::R8G8B8, 24, false},
      {"png16", readFixture("png_rgba16.png"), 2, 1, FileType::Png, PixelFormat::A16B16G16R16, 64, true},
      {"pngPalette", readFixture("png_palette_trns.png"), 2, 1, FileType::Png, PixelFormat::P8, 8, true},
      {"pngGray", readFixture("png_gray.png"), 2, 1, FileType::Png, PixelFormat::L8, 8, false},
      {"jpeg", readFixture("jpeg_solid.jpg"), 8, 8, FileType::Jpeg, PixelFormat::X8R8G8B8, 24, false},
      {"tga32", test::makeTga(2, 1, 1, 32, 8, {}, 0, 0, {1, 2, 3, 4}), 1, 1, FileType::Tga, PixelFormat::A8R8G8B8, 32, true},
      {"ddsDxt3", test::makeDds(5, 4, 0x4, "DXT3", 0, {}, Bytes(32)), 5, 4, FileType::Dds, PixelFormat::Dxt3, 8, true},
      {"ddsX8", test::makeDds(1, 1, 0x40, nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0}, Bytes(4)), 1, 1, FileType::Dds, PixelFormat::X8R8G8B8, 32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageInfo info;
    ASSERT_EQ(readInfo(c.file, info), Status::Ok);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.fileType, c.type);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.bitsPerPixel, c.bits);
    EXPECT_EQ(info.hasAlpha, c.alpha);
  }
}

// Bytes this process has read through system calls so far.
std::uint64_t bytesReadSoFar() {
  // rchar counts bytes returned by read-like system calls, cached or not, so a delta measures what
  // a call read. Pairs are read until extraction fails.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  // Without the counter, the test fails here rather than treating zero reads as success.
  ADD_FAILURE() << "no read count in /proc/self/io";
  return 0;
}

// From a file, only the headers are read unless the answer needs more: run-length commands, or
// chunks and segments past the first read. Either way the answer is the one the bytes give.
TEST(ImageFileInfo, FromAFileReadsOnlyWhatTheHeaderCheckNeeds) {
  // 512 x 512 pixels of 4 bytes is exactly 1 << 20 bytes.
  const Bytes pixels = test::makeBmp({512, 512, 32, 0, {}, Bytes(std::size_t{1} << 20)});
  Bytes rle;  // 3 x 5000: a run and an end of line a row, 20 KB in all
  // Each row is a run of 3 pixels of index 1, then the end-of-line escape 0 0.
  for (int y = 0; y < 5000; ++y) rle.insert(rle.end(), {3, 1, 0, 0});
  // Taken one row short and before the end marker is added, so the commands stop with no end of
  // picture.
  const Bytes rleCut(rle.begin(), rle.end() - 4);
  rle.insert(rle.end(), {0, 1});
  Bytes png = readFixture("png_gray.png");
  // 0x2710 is 10000, big-endian. A lowercase first letter marks the chunk ancillary, one a reader
  // may skip.
  Bytes chunk = {0, 0, 0x27, 0x10, 'z', 'z', 'Z', 'z'};  // 10000 bytes and a checksum
  // 10000 zero data bytes, then a 4-byte CRC field that is left zero.
  chunk.resize(chunk.size() + 10000 + 4);
  // Offset 33 is past the signature (8) and IHDR (4 + 4 + 13 + 4 = 25), so the header still comes
  // first.
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  Bytes jpeg = readFixture("jpeg_solid.jpg");
  // An APP1 segment whose length counts its own two bytes, so marker and segment take 2 + 10000
  // bytes.
  Bytes segment = {0xFF, 0xE1, 0x27, 0x10};  // 10000 bytes with the length
  segment.resize(2 + 10000);
  // Right after the start-of-image marker, ahead of the frame header.
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());

  const struct {
    const char* name;
    Bytes file;
    Status expected;
    // Only the uncompressed BMP cases bound the bytes read; the others may have to read on to find
    // their answer.
    bool headerOnly;
  } cases[] = {
      {"1 MB of BMP pixels", pixels, Status::Ok, true},
      {"BMP pixels cut short", Bytes(pixels.begin(), pixels.end() - 1), Status::Truncated, true},
      {"RLE commands past the first read", test::makeBmp({3, 5000, 8, 1, kPalette, rle}), Status::Ok, false},
      {"RLE commands cut short", test::makeBmp({3, 5000, 8, 1, kPalette, rleCut}), Status::Truncated, false},
      {"PNG chunk before the data", png, Status::Ok, false},
      {"JPEG segment before the frame", jpeg, Status::Ok, false},
  };
  const ::test::PrivateFolder folder("ta_imagefile");
  const std::string path = folder / "info_read";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
    ImageInfo fromBytes, fromFile;
    // The in-memory result is the reference that the file read must match.
    EXPECT_EQ(readInfo(c.file, fromBytes), c.expected);
    const std::uint64_t before = bytesReadSoFar();
    EXPECT_EQ(readInfo(path, fromFile), c.expected);
    const std::uint64_t read = bytesReadSoFar() - before;
    EXPECT_EQ(fromFile.width, fromBytes.width);
    EXPECT_EQ(fromFile.height, fromBytes.height);
    EXPECT_EQ(fromFile.fileType, fromBytes.fileType);
    EXPECT_EQ(fromFile.format, fromBytes.format);
    EXPECT_EQ(fromFile.hasAlpha, fromBytes.hasAlpha);
    if (c.headerOnly) {
      // This holds for the cut-short BMP too, so its truncation is found without reading its 1 MiB
      // of pixels.
      EXPECT_LT(read, 64u * 1024);
    }
  }
  std::remove(path.c_str());
}

TEST(ImageFileInfo, SucceedsWhereDecodingFails) {
  // Valid header, garbage compressed data: the information is there, the pixels are not.
  Bytes png = readFixture("png_gray.png");
  // Leaves the first 41 bytes (the signature, IHDR, and the next chunk's length and type) and the
  // last 16 bytes intact.
  for (std::size_t i = 41; i < png.size() - 16; ++i) png[i] ^= 0x5A;
  ImageInfo info;
  ASSERT_EQ(readInfo(png, info), Status::Ok);
  EXPECT_EQ(info.width, 2);
  LoadedImage image;
  EXPECT_EQ(loadImage(png, {}, image), Status::Corrupt);
  EXPECT_TRUE(image.levels.empty());
}

TEST(ImageFileInfo, DdsReportsStoredMipLevelsAndCubeMaps) {
  // Four stored levels: 8, 4, 2 and 1 wide.
  Bytes dds = test::makeDds(8, 8, 0x4, "DXT1", 0, {}, Bytes(64), 4);
  ImageInfo info;
  ASSERT_EQ(readInfo(dds, info), Status::Ok);
  EXPECT_EQ(info.mipLevels, 4);
  EXPECT_FALSE(info.cubeMap);
  // caps2 starts at byte 112; 0xFE00 is the cube-map bit 0x200 plus the six face bits 0x400 to
  // 0x8000.
  dds[112] = 0x00;
  dds[113] = 0xFE;  // cube map with all six faces
  ASSERT_EQ(readInfo(dds, info), Status::Ok);
  EXPECT_TRUE(info.cubeMap);
}

TEST(ImageFileSeeds, EveryFuzzSeedLoadsWithAFullMipChain) {
  // The seed corpus covers each BMP, TGA and DDS variant read here; all of them are valid files.
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TA_IMAGE_DATA_DIR) + "/seeds")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes bytes(std::istreambuf_iterator<char>(in), {});
    LoadOptions options;
    // 0 asks for the full chain, which the checks below require to end at 1 x 1.
    options.mipLevels = 0;
    LoadedImage image;
    ASSERT_EQ(loadImage(bytes, options, image), Status::Ok);
    EXPECT_EQ(image.levels.back().width, 1);
    EXPECT_EQ(image.levels.back().height, 1);
    ++count;
  }
  // The lower bound fails a nearly empty seed directory instead of passing on a few files.
  EXPECT_GE(count, 30);
}

}  // namespace
}  // namespace imagefile
