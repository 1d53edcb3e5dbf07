// Saving: lossless formats come back bit for bit, DXT within its error bounds, JPEG close; the
// saved rectangle is exactly the one given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/imagefile/image_file.h"
#include "tests/private_folder.h"

namespace imagefile {
namespace {

// 7 x 5: not a multiple of the 4 x 4 DXT block, odd row length for BMP padding.
ArgbImage gradient(bool withAlpha) {
  // Pixels are pushed row by row, so a pixel sits at index y * 7 + x, the order the loaders
  // return.
  ArgbImage img{7, 5, {}};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Every channel stays inside 0..255, so no channel spills into its neighbour: alpha falls 12
      // per step of x + y down to 255 - 12 * 10 = 135, red runs 30..150, green 200..100, and blue
      // 60 + 5xy peaks at 60 + 5 * 6 * 4 = 180.
      const std::uint32_t a = withAlpha ? std::uint32_t(255 - 12 * (x + y)) : 255;
      img.pixels.push_back(a << 24 | std::uint32_t(30 + 20 * x) << 16 | std::uint32_t(200 - 25 * y) << 8 | std::uint32_t(60 + 5 * x * y));
    }
  return img;
}

// Each test runs as a process of its own, so one folder per process is one per test.
const ::test::PrivateFolder& folder() {
  // A function-local static is built on the first call and torn down at process exit, so every
  // file of one test lands in the same private folder.
  static const ::test::PrivateFolder kFolder("ta_imagefile");
  return kFolder;
}

// The folder's / operator joins the bare name onto its path.
std::string tempPath(const std::string& name) { return folder() / name; }

// The file is saved to disk, loaded again with default options, and its detected type is checked.
// An image with no levels comes back empty, so the size checks fail instead of indexing an empty
// vector.
ArgbImage saveAndLoad(SaveFormat format, const ArgbView& view, const std::string& name, FileType expectedType) {
  const std::string path = tempPath(name);
  EXPECT_EQ(saveImage(path, format, view), Status::Ok);
  LoadedImage loaded;
  EXPECT_EQ(loadImage(path, {}, loaded), Status::Ok);
  EXPECT_EQ(loaded.info.fileType, expectedType);
  // EXPECT failures do not abort, so the file is removed even when the save or load went wrong.
  std::remove(path.c_str());
  return loaded.levels.empty() ? ArgbImage{} : loaded.levels[0];
}

// This takes the 8-bit channel at the given shift and returns the absolute difference. For
// example, shift 16 of 0xFF102030 gives 0x10.
int channelDiff(std::uint32_t a, std::uint32_t b, int shift) { return std::abs(int(a >> shift & 255) - int(b >> shift & 255)); }

TEST(ImageFileSaveLoad, LosslessFormatsRoundTripExactly) {
  struct Case {
    SaveFormat format;
    const char* name;
    FileType type;
  };
  // A DIB is read back as a BMP file type, not a type of its own.
  const Case cases[] = {
      {SaveFormat::Bmp, "a.bmp", FileType::Bmp},
      {SaveFormat::Dib, "a.dib", FileType::Bmp},
      {SaveFormat::Png, "a.png", FileType::Png},
      {SaveFormat::DdsArgb, "a.dds", FileType::Dds},
  };
  // Each format is tried both opaque and with varying alpha, so the alpha channel must also
  // survive bit for bit.
  for (bool alpha : {false, true}) {
    const ArgbImage src = gradient(alpha);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (alpha ? " with alpha" : " opaque"));
      const ArgbImage back = saveAndLoad(c.format, ArgbView::of(src), c.name, c.type);
      EXPECT_EQ(back.width, src.width);
      EXPECT_EQ(back.height, src.height);
      EXPECT_EQ(back.pixels, src.pixels);
    }
  }
}

TEST(ImageFileSaveLoad, SavesOnlyTheGivenRectangle) {
  const ArgbImage src = gradient(true);
  // The arguments are x 2, y 1, width 3, height 2, as the checks below bear out: a 3 x 2 result
  // whose (x, y) equals source (x + 2, y + 1).
  const ArgbView rect = ArgbView::of(src).sub(2, 1, 3, 2);
  // DDS ARGB round-trips exactly, so any mismatch here comes from the rectangle and pitch handling
  // alone.
  const ArgbImage back = saveAndLoad(SaveFormat::DdsArgb, rect, "rect.dds", FileType::Dds);
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.at(x, y), src.at(x + 2, y + 1));
}

TEST(ImageFileSaveLoad, DxtFormatsStayWithinTheirErrorBounds) {
  struct Case {
    SaveFormat format;
    PixelFormat stored;
    int maxColourError;  // per channel, over pixels with alpha of at least 128
    int maxAlphaError;
  };
  // DXT1 allows no alpha error because its pixels only ever have alpha 255 or 0.
  const Case cases[] = {
      {SaveFormat::DdsDxt1, PixelFormat::Dxt1, 16, 0},
      {SaveFormat::DdsDxt2, PixelFormat::Dxt2, 24, 8},
      {SaveFormat::DdsDxt3, PixelFormat::Dxt3, 16, 8},
      {SaveFormat::DdsDxt4, PixelFormat::Dxt4, 24, 8},
      {SaveFormat::DdsDxt5, PixelFormat::Dxt5, 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    // Colours along one line (what a DXT block can hold), alpha changing down the rows; the
    // premultiplied formats get one alpha per block, else their stored colours leave the line.
    const bool premultiplied = c.format == SaveFormat::DdsDxt2 || c.format == SaveFormat::DdsDxt4;
    ArgbImage src{7, 5, {}};
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        // For the other formats alpha steps 255, 225, 195, 165, 135 down the rows.
        std::uint32_t a = premultiplied ? (y < 4 ? 255 : 160) : std::uint32_t(255 - 30 * y);
        if (c.format == SaveFormat::DdsDxt1) a = 255;
        // Red 20 + 30x, green 40 + 20x and blue 230 - 25x are all linear in x, so each row's
        // colours lie on one line.
        src.pixels.push_back(a << 24 | std::uint32_t(20 + 30 * x) << 16 | std::uint32_t(40 + 20 * x) << 8 | std::uint32_t(230 - 25 * x));
      }
    // Indices 3 and 10 are pixel (3, 0) and pixel (3, 1), both inside the first block, made fully
    // transparent.
    if (c.format == SaveFormat::DdsDxt1) src.pixels[3] = src.pixels[10] = 0;  // one-bit alpha: keyed pixels
    std::vector<std::uint8_t> bytes;
    // The image is encoded into memory rather than a file, and loaded straight from those bytes.
    ASSERT_EQ(encodeImage(c.format, ArgbView::of(src), bytes), Status::Ok);
    LoadedImage back;
    ASSERT_EQ(loadImage(bytes, {}, back), Status::Ok);
    EXPECT_EQ(back.info.format, c.stored);
    ASSERT_EQ(back.levels[0].pixels.size(), src.pixels.size());
    double total = 0;
    for (std::size_t i = 0; i < src.pixels.size(); ++i) {
      const std::uint32_t s = src.pixels[i], d = back.levels[0].pixels[i];
      EXPECT_LE(channelDiff(s, d, 24), c.maxAlphaError) << "pixel " << i;
      // A keyed DXT1 pixel must decode to 0 in every channel, not just in alpha.
      if (s >> 24 == 0 && c.format == SaveFormat::DdsDxt1) {
        EXPECT_EQ(d, 0u);
      }
      // Colour is compared only where alpha is at least 128, as the field comment above states.
      if (s >> 24 < 128) continue;
      for (int shift : {16, 8, 0}) {
        EXPECT_LE(channelDiff(s, d, shift), c.maxColourError) << "pixel " << i << " shift " << shift;
        total += channelDiff(s, d, shift);
      }
    }
    // The mean still divides by every pixel times three channels, including the skipped ones, and
    // must stay below 6.
    EXPECT_LT(total / (3.0 * double(src.pixels.size())), 6.0);
  }
}

TEST(ImageFileSaveLoad, JpegIsClose) {
  const ArgbImage src = gradient(false);
  const ArgbImage back = saveAndLoad(SaveFormat::Jpeg, ArgbView::of(src), "a.jpg", FileType::Jpeg);
  ASSERT_EQ(back.pixels.size(), src.pixels.size());
  double total = 0;
  for (std::size_t i = 0; i < src.pixels.size(); ++i) {
    // JPEG has no alpha, so every pixel that comes back is opaque.
    EXPECT_EQ(back.pixels[i] >> 24, 0xFFu);
    for (int shift : {16, 8, 0}) total += channelDiff(src.pixels[i], back.pixels[i], shift);
  }
  EXPECT_LT(total / (3.0 * double(src.pixels.size())), 6.0);
}

TEST(ImageFileSaveLoad, BadViewsAndDestinationsFailCleanly) {
  const ArgbImage src = gradient(false);
  const ArgbView good = ArgbView::of(src);
  struct Case {
    const char* name;
    std::string path;
    ArgbView view;
    Status expected;
  };
  // A row of 7 four-byte pixels is 28, so a pitch of 20 is shorter than a row. The NUL name is
  // built with an explicit length of 7 so that the embedded NUL is kept.
  const Case cases[] = {
      {"null pixels", tempPath("x.bmp"), {nullptr, 7, 5, 28}, Status::InvalidArgument},
      {"zero width", tempPath("x.bmp"), {src.pixels.data(), 0, 5, 28}, Status::InvalidArgument},
      {"negative height", tempPath("x.bmp"), {src.pixels.data(), 7, -1, 28}, Status::InvalidArgument},
      {"pitch shorter than a row", tempPath("x.bmp"), {src.pixels.data(), 7, 5, 20}, Status::InvalidArgument},
      {"empty name", "", good, Status::InvalidArgument},
      {"name with NUL", std::string("a\0b.bmp", 7), good, Status::InvalidArgument},
      {"missing folder", tempPath("no/such/folder/x.bmp"), good, Status::WriteFailed},
      {"very long name", std::string(100000, 'n') + ".bmp", good, Status::WriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(saveImage(c.path, SaveFormat::Bmp, c.view), c.expected);
  }

  // Something there that is no regular file is refused and left as it was.
  const std::string fifo = tempPath("fifo.bmp");
  // Any leftover from an earlier run is removed so that mkfifo does not fail because the name
  // already exists.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO, a device node and a directory are all refused, because none of them is a regular file.
  for (const std::string& target : {fifo, std::string("/dev/null"), folder().path()}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(saveImage(target, SaveFormat::Bmp, good), Status::WriteFailed);
  }
  struct stat st {};
  // After the refusals the FIFO still exists and is still a FIFO, so it was neither replaced nor
  // removed.
  EXPECT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::remove(fifo.c_str());
}

}  // namespace
}  // namespace imagefile
