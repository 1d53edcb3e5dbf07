// Bad input of every kind ends in a defined failure, before any pixel allocation where the
// header already tells.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures.h"
#include "platform/imagefile/image_file.h"
#include "tests/platform/files/stuck_fifo.h"
#include "tests/private_folder.h"

namespace imagefile {
namespace {

using test::Bytes;

// Reads a file from the test data directory whole; a file that cannot be opened gives no bytes.
Bytes fixture(const std::string& name) {
  std::ifstream in(std::string(TA_IMAGE_DATA_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Pixels are zeroed and each row is padded to a multiple of four bytes, so 3 x 2 gives ((9 + 3) &
// ~3) * 2 = 24 bytes; std::abs lets a top-down (negative) height size the data too.
Bytes bmp24(int w, int h) { return test::makeBmp({w, h, 24, 0, {}, Bytes(std::size_t(((w * 3 + 3) & ~3) * std::abs(h)))}); }

// keep must not exceed the size, or resize would append zeros instead of cutting.
Bytes truncated(Bytes b, std::size_t keep) {
  b.resize(keep);
  return b;
}

// A start-of-image marker, then one baseline frame header: length 11, 8-bit precision, big-endian
// height and width, and one component. No scan follows, so the header can be read but nothing can
// be decoded.
Bytes jpegFrame(int w, int h) {
  return {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, std::uint8_t(h >> 8), std::uint8_t(h), std::uint8_t(w >> 8), std::uint8_t(w), 1, 1, 0x11, 0};
}

struct BadCase {
  const char* name;
  Bytes file;
  Status expected;
  std::optional<Status> headerOnly = {};  // when only decoding can tell: what the header check says
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadCase> badCases() {
  // Cut at 30 bytes, this file ends inside the info header; cut 8 bytes short, it loses part of a
  // stored row.
  const Bytes goodBmp = bmp24(3, 2);
  // RLE8 stopping after the first row, and in the middle of a literal run.
  Bytes rleShort = test::makeBmp({3, 2, 8, 1, {0, 0xFFFFFF}, {3, 1, 0, 0}});
  // After a run and an end of line, absolute mode asks for 3 indices and only one follows.
  Bytes rleCut = test::makeBmp({3, 2, 8, 1, {0, 0xFFFFFF}, {3, 1, 0, 0, 0, 3, 1}});
  // Indices 0 and 7 point into a one-entry palette. Only decoding finds the bad index, so the
  // header check says Ok.
  Bytes badPalette = test::makeBmp({2, 1, 8, 0, {0xFF0000}, {0, 7, 0, 0}});
  Bytes ddsDx10 = test::makeDds(4, 4, 0x4, "DX10", 0, {}, Bytes(64));
  // A single 8-byte DXT1 block; caps2 sits at byte 112, after the 4-byte magic.
  Bytes volume = test::makeDds(4, 4, 0x4, "DXT1", 0, {}, Bytes(8));
  // Clearing byte 113 drops any cube-map bits, and 0x20 in byte 114 makes caps2 0x200000.
  volume[113] = 0x00;
  volume[114] = 0x20;  // volume texture flag
  // Height INT_MIN is a top-down picture of 2^31 rows, one more than int holds, and it must fail
  // on size. An 8000 x 8000 claim is not refused for its size; it fails as Truncated. BMP
  // compression values 1, 2 and 5 are RLE8, RLE4 and embedded PNG, and TGA type 10 is run-length
  // true colour.
  return {
      {"empty", {}, Status::UnknownFormat},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ',', ' ', 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, Status::UnknownFormat},
      {"bmpMagicOnly", {'B', 'M'}, Status::Truncated},
      {"bmpTruncatedData", truncated(goodBmp, goodBmp.size() - 8), Status::Truncated},
      {"bmpTruncatedHeader", truncated(goodBmp, 30), Status::Truncated},
      {"bmpHuge", test::makeBmp({100000, 100000, 24, 0, {}, Bytes(64)}), Status::TooLarge},
      {"bmpHugeHeaderOnly", truncated(test::makeBmp({100000, 100000, 24, 0, {}, {}}), 54), Status::TooLarge},
      {"bmpTallestTopDown", truncated(test::makeBmp({1, INT_MIN, 24, 0, {}, {}}), 54), Status::TooLarge},
      {"bmpZeroWidth", bmp24(0, 2), Status::Corrupt},
      {"bmpZeroHeight", bmp24(2, 0), Status::Corrupt},
      {"bmpNegativeWidth", test::makeBmp({-3, 2, 24, 0, {}, Bytes(24)}), Status::Corrupt},
      {"bmpBadDepth", test::makeBmp({3, 2, 7, 0, {}, Bytes(24)}), Status::Corrupt},
      {"bmpRleDepthMismatch", test::makeBmp({3, 2, 24, 1, {}, Bytes(24)}), Status::Corrupt},
      {"bmpEmbeddedPng", test::makeBmp({3, 2, 24, 5, {}, Bytes(24)}), Status::Unsupported},
      {"bmpRleEndsEarly", rleShort, Status::Truncated},
      {"bmpRleCutInLiteral", rleCut, Status::Truncated},
      // 64 bytes: the picture ends at once and the decoder would fill 16384 x 16384 with index 0.
      {"bmpRleOverThePixelBudget", test::makeBmp({16384, 16384, 8, 1, {0, 0xFFFFFF}, {0, 1}}), Status::TooLarge},
      {"bmpIndexOutsidePalette", badPalette, Status::Corrupt, Status::Ok},
      {"pngSignatureOnly", truncated(fixture("png_gray.png"), 8), Status::Truncated},
      {"pngCutBeforeData", truncated(fixture("png_gray.png"), 33), Status::Truncated},
      {"pngHuge", test::makePngHeader(100000, 100000), Status::TooLarge},
      {"pngLargeClaimInTinyFile", test::makePngHeader(8000, 8000), Status::Truncated},
      // 31 KB is enough for deflate to hold 16384 x 16384 one-bit pixels: only the budget stops it.
      {"pngOverThePixelBudget", test::makePngHeader(16384, 16384, 1, 0, 31 * 1024), Status::TooLarge},
      {"pngZeroSize", test::makePngHeader(0, 5), Status::Corrupt},
      {"pngCorruptData", [] { Bytes b = fixture("png_gray.png"); b[b.size() - 20] ^= 0xFF; return b; }(), Status::Corrupt, Status::Ok},
      {"jpegSoiOnly", {0xFF, 0xD8, 0xFF}, Status::Truncated},
      {"jpegHuge", jpegFrame(65535, 65535), Status::TooLarge},
      {"jpegZeroHeight", jpegFrame(8, 0), Status::Corrupt},
      {"jpegNoScan", jpegFrame(8, 8), Status::Truncated, Status::Ok},
      {"jpegCutInHeader", truncated(fixture("jpeg_solid.jpg"), 100), Status::Truncated},
      {"jpegCutInScan", truncated(fixture("jpeg_solid.jpg"), fixture("jpeg_solid.jpg").size() - 10), Status::Truncated, Status::Ok},
      {"tgaHuge", test::makeTga(2, 65535, 65535, 24, 0, {}, 0, 0, Bytes(16)), Status::TooLarge},
      {"tgaTruncated", test::makeTga(2, 3, 2, 24, 0, {}, 0, 0, Bytes(10)), Status::Truncated},
      {"tgaRleTooShort", test::makeTga(10, 300, 300, 24, 0, {}, 0, 0, Bytes(8)), Status::Truncated},
      {"tgaRleCut", test::makeTga(10, 2, 2, 24, 0, {}, 0, 0, Bytes{0x81, 1, 2, 3}), Status::Truncated},
      {"tgaRleCutInRawPacket", test::makeTga(10, 2, 2, 24, 0, {}, 0, 0, Bytes{0x03, 1, 2, 3, 4, 5, 6}), Status::Truncated},
      {"ddsHeaderOnly", truncated(test::makeDds(4, 4, 0x4, "DXT1", 0, {}, {}), 60), Status::Truncated},
      {"ddsTruncated", test::makeDds(8, 8, 0x4, "DXT5", 0, {}, Bytes(40)), Status::Truncated},
      {"ddsHuge", test::makeDds(100000, 100000, 0x4, "DXT1", 0, {}, Bytes(8)), Status::TooLarge},
      {"ddsZeroSize", test::makeDds(0, 4, 0x4, "DXT1", 0, {}, Bytes(8)), Status::Corrupt},
      {"ddsUnknownFourCc", ddsDx10, Status::Unsupported},
      {"ddsVolume", volume, Status::Unsupported},
      {"ddsOddBitCount", test::makeDds(2, 2, 0x40, nullptr, 12, {0xF00, 0xF0, 0xF, 0}, Bytes(8)), Status::Unsupported},
  };
}

class ImageFileBadInput : public ::testing::TestWithParam<BadCase> {};

// A failed load must leave no levels, and readInfo must fail the same way unless the case gives a
// header-only status.
TEST_P(ImageFileBadInput, FailsCleanly) {
  const BadCase& c = GetParam();
  LoadedImage image;
  EXPECT_EQ(loadImage(c.file, {}, image), c.expected);
  EXPECT_TRUE(image.levels.empty());
  ImageInfo info;
  EXPECT_EQ(readInfo(c.file, info), c.headerOnly.value_or(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ImageFileBadInput, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ while Clang answers __has_feature. That test sits in its own
// #if because a compiler without __has_feature could not parse the call.
#define TA_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TA_SANITIZED_ALLOCATOR 1
#endif
#endif
#ifdef TA_SANITIZED_ALLOCATOR
constexpr bool kSanitizedAllocator = true;
#else
constexpr bool kSanitizedAllocator = false;
#endif

// A caller that lifts the limits may ask for more than can be had: the load fails, nothing is
// thrown out of it.
TEST(ImageFileBadInput, PixelsThatCannotBeAllocatedFailTheLoad) {
  // INT_MAX squared is more elements than a vector can hold, and (2^30)^2 = 2^60 pixels of 4 bytes
  // is 2^62 bytes, the 4 EiB of the name.
  const struct {
    const char* name;
    int side;
  } cases[] = {
      {"more than a vector can hold", INT_MAX},
      {"more than memory (4 EiB)", 1 << 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sanitizer's allocator aborts where the plain one throws.
    if (kSanitizedAllocator && c.side != INT_MAX) continue;
    LoadOptions options;
    // The destination size comes from the options, so the small PNG is asked to fill side x side
    // pixels.
    options.width = options.height = c.side;
    // With the limits lifted, only the allocation can fail, and that failure must come back as
    // TooLarge with no levels.
    options.limits.maxDimension = INT_MAX;
    options.limits.maxPixels = INT64_MAX;
    LoadedImage image;
    EXPECT_EQ(loadImage(fixture("png_gray.png"), options, image), Status::TooLarge);
    EXPECT_TRUE(image.levels.empty());
  }
}

TEST(ImageFileBadInput, FileNamesAndOptions) {
  const ::test::PrivateFolder folder("ta_imagefile");
  const std::string dir = folder.path() + "/";
  const std::string textAsBmp = dir + "imagefile_text.bmp", pngAsBmp = dir + "imagefile_png.bmp";
  // The content, not the .bmp extension, picks the format: this text gives UnknownFormat, and the
  // PNG below still loads.
  std::ofstream(textAsBmp) << "this is not a bitmap at all";
  const Bytes png = fixture("png_gray.png");
  std::ofstream(pngAsBmp, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

  struct Case {
    const char* name;
    std::string path;
    Status expected;
  };
  // Devices such as /dev/zero, which never reach end of file, must fail at open. An embedded NUL
  // is refused because c_str() would silently name the file "a".
  const Case cases[] = {
      {"missing", dir + "imagefile_missing.bmp", Status::OpenFailed},
      {"directory", dir, Status::OpenFailed},
      {"endless device", "/dev/zero", Status::OpenFailed},
      {"random device", "/dev/urandom", Status::OpenFailed},
      {"very long name", std::string(100000, 'x') + ".bmp", Status::OpenFailed},
      {"empty name", "", Status::InvalidArgument},
      {"embedded NUL", std::string("a\0.bmp", 6), Status::InvalidArgument},
      {"text named .bmp", textAsBmp, Status::UnknownFormat},
      {"PNG named .bmp loads by content", pngAsBmp, Status::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedImage image;
    ImageInfo info;
    EXPECT_EQ(loadImage(c.path, {}, image), c.expected);
    EXPECT_EQ(readInfo(c.path, info), c.expected);
  }
  // A FIFO no one writes to: refused at once rather than waiting for a writer.
  const std::string fifo = dir + "imagefile_fifo.bmp";
  LoadedImage image;
  ImageInfo info;
  // Both start as Ok, so a call that never ran fails the OpenFailed checks.
  Status loaded = Status::Ok, probed = Status::Ok;
  // A plain open of a FIFO for reading waits for a writer; the one-second bound shows that neither
  // call does.
  EXPECT_LT(testing_files::SecondsWithFifo(fifo, [&] { loaded = loadImage(fifo, {}, image); }), 1.0);
  EXPECT_LT(testing_files::SecondsWithFifo(fifo, [&] { probed = readInfo(fifo, info); }), 1.0);
  EXPECT_EQ(loaded, Status::OpenFailed);
  EXPECT_EQ(probed, Status::OpenFailed);

  struct OptionCase {
    const char* name;
    LoadOptions options;
    Status expected;
  };
  // A maxPixels of 1 is below the 2 x 1 PNG, and 100000 squared is 10^10 destination pixels.
  LoadOptions negative, huge, mips, smallLimit;
  negative.width = -1;
  huge.width = huge.height = 100000;
  mips.mipLevels = -3;
  smallLimit.limits.maxPixels = 1;
  const OptionCase optionCases[] = {
      {"negative width", negative, Status::InvalidArgument},
      {"huge destination", huge, Status::TooLarge},
      {"negative mip count", mips, Status::InvalidArgument},
      {"pixel limit below the picture", smallLimit, Status::TooLarge},
  };
  for (const OptionCase& c : optionCases) {
    SCOPED_TRACE(c.name);
    LoadedImage image;
    EXPECT_EQ(loadImage(png, c.options, image), c.expected);
  }
  std::remove(textAsBmp.c_str());
  std::remove(pngAsBmp.c_str());
}

// Returns the peak resident size in kB (VmHWM), or -1 when no such line is read. rfind(..., 0) ==
// 0 tests the prefix, and atol skips the spaces after it.
long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// A small picture followed by a gigabyte of nothing (a sparse file: no disk is used) loads
// from what its header needs, not from the whole file.
TEST(ImageFileBadInput, APaddedSmallPictureIsNotReadWhole) {
  const std::string dir = ::testing::TempDir();
  const struct {
    const char* name;
    Bytes bytes;
  } pictures[] = {{"padded.bmp", bmp24(8, 8)}, {"padded.png", fixture("png_gray.png")}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    const std::string path = dir + p.name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(p.bytes.data()), std::streamsize(p.bytes.size()));
    LoadedImage plain;
    // Reference pixels from the unpadded file.
    ASSERT_EQ(loadImage(path, {}, plain), Status::Ok);
    // Grows the file to 10^9 bytes as a hole that reads back as zeros.
    ASSERT_EQ(::truncate(path.c_str(), 1000L * 1000 * 1000), 0);
    // Writing 5 to clear_refs resets the peak to the current resident size, so the difference
    // counts only this load.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = peakResidentKb();
    LoadedImage padded;
    EXPECT_EQ(loadImage(path, {}, padded), Status::Ok);
    // 64 * 1024 kB is 64 MiB, far below the 1 GB of padding.
    EXPECT_LT(peakResidentKb() - before, 64 * 1024);
    ASSERT_FALSE(padded.levels.empty());
    EXPECT_EQ(padded.levels.front().pixels, plain.levels.front().pixels);
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace imagefile
