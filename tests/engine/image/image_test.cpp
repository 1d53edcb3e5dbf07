// The image library inside the real start-up, display library and frame pipeline, with the
// sprite library linked so that images reach the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/display/display.h"
#include "engine/headless_engine.h"
#include "engine/image/image_commands.h"
#include "engine/image/image_module.h"
#include "engine/sprites/sprites_module.h"
#include "engine/tread.h"
#include "platform/imagefile/image_file.h"
#include "tests/platform/files/stuck_fifo.h"
#include "tests/platform/imagefile/fixtures.h"

namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::uint32_t>;

// Each colour is a 32-bit ARGB word with full alpha. The tests compare them with level 0 of a
// texture as they are, and with presented frame pixels after masking to the low 24 bits.
constexpr std::uint32_t kMagenta = 0xFFFF00FFu, kBlack = 0xFF000000u, kRed = 0xFFFF0000u,
                        kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// Given to the engine at construction, so the display, image and sprite commands all have slots.
// The sprite slots let the sprite and paste tests get image pixels onto the screen.
void FillModules(EntryTable& t) {
  DisplayFillSlots(t);
  ImageFillSlots(t);
  SpritesFillSlots(t);
}

// The game function does nothing. Each test calls the commands itself once SetUp has seen the
// engine start.
void NoGame() {}

// Each test gets its own temporary folder and a freshly started engine. code_ points at the core
// state's runtime error, so a test reads the code a command recorded by dereferencing it.
class Images : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, which is why dir_ is taken from pattern only after the
    // call succeeds.
    char pattern[] = "/tmp/ta_image_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The engine holds platform_ by reference, and platform_ is declared before engine_, so it
    // outlives the engine.
    engine_ = std::make_unique<HeadlessEngine>(platform_, FillModules, NoGame);
    ASSERT_TRUE(engine_->started());
    // code_ is taken only after start-up is asserted, and it is cleared so each test begins with
    // no recorded code.
    code_ = &TheCoreState().runtimeError;
    *code_ = 0;
  }
  void TearDown() override {
    // Some tests switch power-of-two textures on; it is switched back off before the engine is
    // destroyed and the folder is removed.
    SetImagePowerOfTwoTextures(false);
    engine_.reset();
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes a picture (rows top first) with the file layer's own writer.
  std::string Save(const std::string& name, int width, const Pixels& pixels,
                   imagefile::SaveFormat format) {
    // The height comes from integer division: 8 pixels at width 4 give 2 rows, and 10 pixels at
    // width 5 give 2. A count that is not a multiple of the width drops the partial row.
    const int height = static_cast<int>(pixels.size()) / width;
    // The pitch is in bytes: four per 32-bit pixel, with no padding between rows.
    const imagefile::ArgbView view{pixels.data(), width, height, width * 4};
    // EXPECT rather than ASSERT because the helper returns a value. A failed save is reported, and
    // the path is still returned.
    EXPECT_EQ(imagefile::saveImage(Path(name), format, view), imagefile::Status::Ok);
    return Path(name);
  }
  // Writes bytes as given, for broken or hand-built files. Whether the write succeeded is not
  // checked here.
  std::string WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  }

  // Level 0 of the image's texture as ARGB rows (the texture's whole width).
  static Pixels Level0(int id) {
    gfx::Texture* t = ImageTexture(id);
    // With no texture the result is empty, so comparing it with an expected vector fails instead
    // of dereferencing null.
    if (!t) return {};
    gfx::Surface* s = t->level(0);
    const std::uint32_t* p = s->argb();
    Pixels out;
    for (int y = 0; y < s->height(); ++y)
      for (int x = 0; x < s->width(); ++x) out.push_back(p[y * s->argbPitchPixels() + x]);
    return out;
  }
  static void TextureSize(int id, int& w, int& h) {
    gfx::SurfaceDesc d;
    // A failed ASSERT in a void helper returns only from the helper, leaving w and h at whatever
    // the caller set.
    ASSERT_NE(ImageTexture(id), nullptr);
    // Level 0 gives the texture's own size, which can differ from what ImageWidth and ImageHeight
    // report.
    ImageTexture(id)->levelDesc(0, d);
    w = d.width;
    h = d.height;
  }
  std::uint32_t Presented(int x, int y) const {
    // Frame pixels are row-major with the frame's width as stride. Alpha is masked off so only the
    // colour is compared.
    return ws_.lastFrame()[static_cast<std::size_t>(y * ws_.lastFrameWidth() + x)] & 0xFFFFFFu;
  }

  platform::HeadlessPlatform platform_;
  // Bound from platform_, which is declared just above, so the reference is valid once the fixture
  // is built.
  platform::HeadlessWindowSystem& ws_ = platform_.windows();
  std::unique_ptr<HeadlessEngine> engine_;
  std::int32_t* code_ = nullptr;
  std::string dir_;
};

// A 4 by 2 picture with magenta, black and plain colours.
const Pixels kPicture = {kMagenta, kBlack, kRed, kGreen, kBlue, kWhite, kMagenta, kBlack};

TEST_F(Images, ColourKeyAppliesToKeyedFilesAndOwnAlphaFilesKeepTheirs) {
  // This picture has half alpha, zero alpha and a nearly transparent magenta. The PNG and DDS
  // cases expect all of them unchanged, even with the magenta key set.
  const Pixels withAlpha = {kMagenta, kBlack, 0x80112233u, 0x00000000u,
                            kBlue,    kWhite, 0x01FF00FFu, kRed};
  const std::string bmp = Save("pic.bmp", 4, kPicture, imagefile::SaveFormat::Bmp);
  const std::string png = Save("pic.PNG", 4, withAlpha, imagefile::SaveFormat::Png);
  const std::string dds = Save("pic.dds", 4, withAlpha, imagefile::SaveFormat::DdsArgb);
  const struct {
    const char* what;
    std::string file;
    bool magentaKey;
    int mode;
    Pixels want;
  } cases[] = {
      {"bmp, start-up key black", bmp, false, 0,
       {kMagenta, 0, kRed, kGreen, kBlue, kWhite, kMagenta, 0}},
      {"bmp, magenta key", bmp, true, 0, {0, kBlack, kRed, kGreen, kBlue, kWhite, 0, kBlack}},
      {"bmp, magenta key, exact", bmp, true, 1,
       {0, kBlack, kRed, kGreen, kBlue, kWhite, 0, kBlack}},
      {"png (upper-case name) keeps alpha", png, true, 0, withAlpha},
      {"png, black key, exact", png, false, 1, withAlpha},
      {"dds keeps alpha", dds, true, 0, withAlpha},
  };
  // Every case loads into the same number, 13, so each load replaces what the one before left
  // there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.magentaKey) {
      SetImageColorKey(255, 0, 255);
    } else {
      // A keyed pixel becomes 0, transparent black, as the expected rows show. With the black key,
      // for example, kBlack at index 1 turns to 0 and kMagenta stays.
      SetImageColorKey(256, 512, -256);  // each taken modulo 256: black
    }
    // Power-of-two textures are off here, so the 4 by 2 texture matches the picture and modes 0
    // and 1 give the same pixels.
    LoadImage(c.file.c_str(), 13, c.mode);
    EXPECT_EQ(*code_, 0);
    EXPECT_EQ(Level0(13), c.want);
    EXPECT_EQ(ImageWidth(13), 4);
    EXPECT_EQ(ImageHeight(13), 2);
    EXPECT_EQ(ImageUMax(13), 1.0f);
    EXPECT_EQ(ImageVMax(13), 1.0f);
    // The recorded name is the path as passed, upper-case extension included.
    EXPECT_STREQ(ImageFileName(13), c.file.c_str());
  }
  // A reload replaced the image each time: one record.
  EXPECT_EQ(ImageExist(13), 1);
  DeleteImage(13);
  EXPECT_EQ(ImageExist(13), 0);
  EXPECT_EQ(*code_, 0);
}

TEST_F(Images, PictureSizeStaysWhenTheTextureIsLarger) {
  // With power-of-two textures a 5 by 2 picture gets an 8 by 2 texture. ImageWidth and ImageHeight
  // still report 5 by 2.
  SetImagePowerOfTwoTextures(true);
  SetImageColorKey(255, 0, 255);
  const Pixels picture = {kRed, kGreen, kBlue, kWhite, kRed, kMagenta, kBlack, kGreen, kBlue, kWhite};
  const std::string bmp = Save("five.bmp", 5, picture, imagefile::SaveFormat::Bmp);  // 5 x 2

  LoadImage(bmp.c_str(), 1);
  int w = 0, h = 0;
  TextureSize(1, w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(ImageWidth(1), 5);
  EXPECT_EQ(ImageHeight(1), 2);
  EXPECT_EQ(ImageUMax(1), 1.0f);  // the picture is stretched over the whole texture

  // In exact mode the picture sits unstretched at the left of the texture. UMax is 5 / 8 = 0.625,
  // the share of the width that holds the picture.
  LoadImage(bmp.c_str(), 2, 1);  // exact
  TextureSize(2, w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(ImageWidth(2), 5);
  EXPECT_FLOAT_EQ(ImageUMax(2), 5.0f / 8.0f);
  EXPECT_EQ(ImageVMax(2), 1.0f);
  const Pixels level = Level0(2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      // Columns 5 to 7 are padding and are expected to be 0. Magenta pixels from the picture are
      // expected keyed to 0 as well.
      const std::uint32_t src = x < 5 ? picture[y * 5 + x] : 0;
      EXPECT_EQ(level[y * 8 + x], src == kMagenta ? 0u : src) << x << "," << y;
    }
  EXPECT_EQ(*code_, 0);
}

TEST_F(Images, DivideShrinksTheTextureButNotThePicture) {
  // Four 4 by 4 quadrants on an 8 by 8 picture.
  Pixels picture(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) picture[y * 8 + x] = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite);
  const std::string bmp = Save("quad.bmp", 8, picture, imagefile::SaveFormat::Bmp);
  const struct {
    // Traced from the table for the 8 by 8 picture: divide 2 gives a 4 texture, 4 gives 2, and 3
    // also gives 2. 0, -5 and INT_MIN leave 8, while 1000 and 0x4000 bottom out at 1. Mode 0 keeps
    // the recorded size at 8 whatever the divide. Mode 1 records the divided size, so divide 2
    // records 4. UMax stays 1 throughout.
    int divide, mode, texW, texH, width, height;
  } cases[] = {
      {0, 0, 8, 8, 8, 8},      {2, 0, 4, 4, 8, 8},       {4, 0, 2, 2, 8, 8},
      {3, 0, 2, 2, 8, 8},      {-5, 0, 8, 8, 8, 8},      {1000, 0, 1, 1, 8, 8},
      {0x4000, 0, 1, 1, 8, 8}, {2, 1, 4, 4, 4, 4},       {0x4000, 1, 1, 1, 1, 1},
      {INT_MIN, 0, 8, 8, 8, 8}, {0, 2, 8, 8, 8, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "divide " << c.divide << " mode " << c.mode);
    LoadImage(bmp.c_str(), 4, c.mode, c.divide);
    EXPECT_EQ(*code_, 0);
    int w = 0, h = 0;
    TextureSize(4, w, h);
    EXPECT_EQ(w, c.texW);
    EXPECT_EQ(h, c.texH);
    EXPECT_EQ(ImageWidth(4), c.width);
    EXPECT_EQ(ImageHeight(4), c.height);
    EXPECT_EQ(ImageUMax(4), 1.0f);
  }
  LoadImage(bmp.c_str(), 4, 0, 4);  // each quadrant becomes one pixel
  // Divide 4 gives a 2 by 2 texture. The expected values take one colour per quadrant, in row
  // order.
  EXPECT_EQ(Level0(4), (Pixels{kRed, kGreen, kBlue, kWhite}));
}

TEST_F(Images, FindOrLoadImageUsesNegativeNumbersAndIgnoresCase) {
  const std::string a = Save("a.bmp", 4, kPicture, imagefile::SaveFormat::Bmp);
  const std::string b = Save("b.png", 4, kPicture, imagefile::SaveFormat::Png);
  LoadImage(a.c_str(), 7);
  std::string upper = a;
  // The whole path is upper-cased, temporary folder included, so the match must ignore case on
  // every character.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(FindOrLoadImage(upper.c_str(), 0), 7);
  // An unloaded file is put under -1. The second call finds it by name and again returns -1,
  // rather than loading it again under a new number.
  EXPECT_EQ(FindOrLoadImage(b.c_str(), 0), -1);
  EXPECT_EQ(FindOrLoadImage(b.c_str(), 0), -1);
  EXPECT_EQ(ImageWidth(-1), 4);
  EXPECT_EQ(FindOrLoadImage(Path("missing.bmp").c_str(), 0), 0);
  EXPECT_EQ(FindOrLoadImage(nullptr, 0), 0);
  EXPECT_EQ(*code_, 0);
  DeleteImage(7);
  // Number 7 is gone, so the file is loaded again under the next free negative number. Given 2 as
  // the second argument, its texture is 2 wide though the picture is 4.
  EXPECT_EQ(FindOrLoadImage(a.c_str(), 2), -2);  // -1 is taken
  int w = 0, h = 0;
  TextureSize(-2, w, h);
  EXPECT_EQ(w, 2);
  // No command takes the negative numbers.
  EXPECT_EQ(ImageExist(-1), 0);
  EXPECT_EQ(*code_, err::kImageIdRange);
  *code_ = 0;
  // Commands reject negative numbers with kImageIdRange. ImageTexture still reaches -1, so the
  // record survives the refused delete.
  DeleteImage(-1);
  EXPECT_EQ(*code_, err::kImageIdRange);
  EXPECT_NE(ImageTexture(-1), nullptr);
}

TEST_F(Images, SaveThenLoadGivesThePictureBack) {
  SetImagePowerOfTwoTextures(true);  // saving writes the picture, not the larger texture
  // The key 1, 2, 3 matches no pixel in the picture, so keying cannot change what is compared
  // after the round trip.
  SetImageColorKey(1, 2, 3);
  const Pixels picture = {kRed, 0x80102030u, kBlue, kWhite, kBlack, 0xFF405060u,
                          kGreen, 0x00000000u, kMagenta, kRed, kBlue, kWhite, kBlack, kGreen, kRed};
  const std::string src = Save("src.png", 5, picture, imagefile::SaveFormat::Png);  // 5 x 3
  LoadImage(src.c_str(), 1, 1);
  ASSERT_EQ(*code_, 0);
  const struct {
    const char* name;
    int compression;
    imagefile::PixelFormat format;
  } cases[] = {
      {"out.bmp", 0, imagefile::PixelFormat::Unknown},
      {"out.Png", 0, imagefile::PixelFormat::Unknown},
      {"out.dds", 0, imagefile::PixelFormat::A8R8G8B8},
      {"out6.DDS", 6, imagefile::PixelFormat::A8R8G8B8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With compression 0 or 6, a DDS is expected uncompressed as A8R8G8B8. BMP and PNG formats are
    // not checked.
    SaveImage(Path(c.name).c_str(), 1, c.compression);
    EXPECT_EQ(*code_, 0);
    imagefile::ImageInfo info;
    ASSERT_EQ(imagefile::readInfo(Path(c.name), info), imagefile::Status::Ok);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    if (c.format != imagefile::PixelFormat::Unknown) {
      EXPECT_EQ(info.format, c.format);
    }
    LoadImage(Path(c.name).c_str(), 2, 1);
    const Pixels back = Level0(2);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(back[y * 8 + x], picture[y * 5 + x]) << x << "," << y;
  }
  for (int compression = 1; compression <= 5; ++compression) {
    SaveImage(Path("c.dds").c_str(), 1, compression);
    imagefile::ImageInfo info;
    ASSERT_EQ(imagefile::readInfo(Path("c.dds"), info), imagefile::Status::Ok);
    // Compressions 1 to 5 are expected to map to consecutive formats starting at Dxt1: compression
    // 3, for example, gives the format two after Dxt1.
    EXPECT_EQ(static_cast<int>(info.format),
              static_cast<int>(imagefile::PixelFormat::Dxt1) + compression - 1);
  }
  // Saving into a folder that does not exist records kImageSave.
  SaveImage(Path("no/such/folder/x.bmp").c_str(), 1);
  EXPECT_EQ(*code_, err::kImageSave);
}

TEST_F(Images, AFailedSaveKeepsTheOldFileAndSpecialFilesAreLeftAlone) {
  const std::string src = Save("src.bmp", 4, kPicture, imagefile::SaveFormat::Bmp);
  LoadImage(src.c_str(), 1, 1);
  const std::string old = WriteBytes("old.bmp", {'o', 'l', 'd'});
  // A file size limit below the picture fails the write the way a full disk does.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit saved = limit;
  limit.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &limit);
  *code_ = 0;
  SaveImage(old.c_str(), 1);
  // The limit and the signal are restored right after the save, before anything else in the test
  // writes a file.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(*code_, err::kImageSave);
  std::ifstream in(old, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  // Only src.bmp and old.bmp remain, so the failed save left no other file in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 2);  // no half-written file left

  ASSERT_EQ(mkfifo(Path("fifo.bmp").c_str(), 0600), 0);
  for (const std::string& target : {Path("fifo.bmp"), std::string("/dev/null"), dir_}) {
    *code_ = 0;
    SaveImage(target.c_str(), 1);
    EXPECT_EQ(*code_, err::kImageSave) << target;
  }
  EXPECT_EQ(fs::status(Path("fifo.bmp")).type(), fs::file_type::fifo);

  *code_ = 0;
  // Loading from the FIFO is timed. It must come back within a second with 506 and leave number 2
  // empty.
  const double seconds = testing_files::SecondsWithFifo(Path("fifo.bmp"), [&] { LoadImage(Path("fifo.bmp").c_str(), 2); });
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(*code_, 506);
  EXPECT_EQ(ImageExist(2), 0);
}

TEST_F(Images, EveryMadeImageCanBeDeleted) {
  const std::vector<std::uint8_t> pixels(16, 0xFF);
  // For all three makers, 0, -1, INT_MIN, 22000001 and INT_MAX are refused with kImageIdRange and
  // no texture is made.
  for (std::int32_t id : {0, -1, INT_MIN, 22000001, INT_MAX}) {
    const struct {
      const char* what;
      std::function<void()> make;
    } makers[] = {
        {"MakeImage", [&] { MakeImage(id, 2, 2, 0); }},
        {"MakeImageRenderTarget", [&] { MakeImageRenderTarget(id, 2, 2, 21); }},
        {"SetImageData", [&] { SetImageData(id, 2, 2, 32, pixels.data(), 16); }},
    };
    for (const auto& m : makers) {
      *code_ = 0;
      m.make();
      EXPECT_EQ(*code_, err::kImageIdRange) << m.what << " " << id;
      EXPECT_EQ(ImageTexture(id), nullptr) << m.what << " " << id;
    }
  }
  // 1 and 22000000 are accepted, and deleting them records no code.
  for (std::int32_t id : {1, 22000000}) {
    MakeImage(id, 2, 2, 0);
    ASSERT_NE(ImageTexture(id), nullptr);
    *code_ = 0;
    DeleteImage(id);
    EXPECT_EQ(*code_, 0);
    EXPECT_EQ(ImageTexture(id), nullptr);
  }
}

TEST_F(Images, FailuresRecordTheirCodeAndChangeNothingElse) {
  SetImageColorKey(255, 0, 255);
  const std::string good = Save("good.bmp", 4, kPicture, imagefile::SaveFormat::Bmp);
  LoadImage(good.c_str(), 3);
  ASSERT_EQ(*code_, 0);
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string truncated =
      WriteBytes("cut.bmp", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 60));
  const std::string garbage = WriteBytes("junk.bmp", std::vector<std::uint8_t>(300, 0x5A));
  const std::string text = WriteBytes("words.png", {'h', 'e', 'l', 'l', 'o'});
  imagefile::test::BmpSpec huge;
  huge.width = 100000;
  huge.height = 100000;
  huge.bpp = 24;
  const std::string hugeFile = WriteBytes("huge.bmp", imagefile::test::makeBmp(huge));
  // 64 bytes and 31 KB that a divide of 4 would bring to a 4096 texture: decoding them whole
  // would take over a gigabyte.
  const std::string tinyRle =
      WriteBytes("tiny_rle.bmp", imagefile::test::makeBmp({16384, 16384, 8, 1, {0, 0xFFFFFF}, {0, 1}}));
  const std::string smallPng =
      WriteBytes("small.png", imagefile::test::makePngHeader(16384, 16384, 1, 0, 31 * 1024));
  const std::string longName = Path(std::string(5000, 'n') + ".bmp");
  // Snapshot of image 3's pixels, texture object and message box count. Every case below must
  // leave them as they are.
  const Pixels before = Level0(3);
  gfx::Texture* const texture = ImageTexture(3);
  const std::uint64_t boxes = ws_.messageBoxCount();

  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"load missing file over image 3", [&] { LoadImage(Path("none.bmp").c_str(), 3); }, 506},
      {"load truncated", [&] { LoadImage(truncated.c_str(), 3); }, 506},
      {"load garbage", [&] { LoadImage(garbage.c_str(), 3, 1); }, 506},
      {"load text named .png", [&] { LoadImage(text.c_str(), 3); }, 506},
      {"load huge dimensions", [&] { LoadImage(hugeFile.c_str(), 3, 1); }, 506},
      {"load huge dimensions, divided", [&] { LoadImage(hugeFile.c_str(), 3, 0, 2); }, 506},
      {"load RLE BMP claiming 16384 square, divided", [&] { LoadImage(tinyRle.c_str(), 3, 0, 4); }, 506},
      {"load PNG claiming 16384 square, divided", [&] { LoadImage(smallPng.c_str(), 3, 0, 4); }, 506},
      {"load a directory", [&] { LoadImage(dir_.c_str(), 3); }, 506},
      {"load over-long name", [&] { LoadImage(longName.c_str(), 3); }, 506},
      {"load null name", [&] { LoadImage(nullptr, 3); }, 506},
      {"load empty name", [&] { LoadImage("", 3); }, 506},
      {"load into 0 (501, then 506)", [&] { LoadImage(good.c_str(), 0); }, 506},
      {"load into 22000001", [&] { LoadImage(good.c_str(), 22000001, 1); }, 506},
      {"delete 0", [] { DeleteImage(0); }, 501},
      {"delete missing", [] { DeleteImage(99); }, 502},
      {"paste missing", [] { PasteImage(99, 0, 0); }, 502},
      {"paste 0", [] { PasteImage(0, 0, 0); }, 501},
      {"save missing", [&] { SaveImage(Path("s.bmp").c_str(), 99); }, 502},
      {"save 22000001", [&] { SaveImage(Path("s.bmp").c_str(), 22000001); }, 501},
      {"exist 0", [] { EXPECT_EQ(ImageExist(0), 0); }, 501},
      {"file name of INT_MIN", [] { EXPECT_EQ(ImageFileName(INT_MIN), nullptr); }, 501},
      {"translucency of missing", [] { SetImageTranslucency(99, 10); }, 502},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    *code_ = 0;
    c.call();
    EXPECT_EQ(*code_, c.code);
    // Pointer equality: a failed load over 3 keeps the very same texture object, not just an equal
    // picture.
    EXPECT_EQ(ImageTexture(3), texture);  // the image that had the number is kept
    EXPECT_EQ(Level0(3), before);
    EXPECT_STREQ(ImageFileName(3), good.c_str());
    // No case may bring number 99 into being, not even the calls that name it.
    EXPECT_EQ(ImageExist(99), 0);
  }
  EXPECT_EQ(ws_.messageBoxCount(), boxes);  // failed loads show nothing

  SetImageMemoryMode(3);
  ASSERT_EQ(ws_.messageBoxCount(), boxes + 1);
  EXPECT_EQ(ws_.messageBoxes().back().text, "Invalid memory mode specified");
  SetImageMemoryMode(2);
  EXPECT_EQ(ws_.messageBoxCount(), boxes + 1);
}

TEST_F(Images, NamesLongerThanThePathBufferLoadAndAreKeptWhole) {
  fs::path deep = dir_;
  deep /= std::string(120, 'a');
  deep /= std::string(120, 'b');
  deep /= std::string(120, 'c');
  fs::create_directories(deep);
  const std::string name = (deep / "picture.bmp").string();
  // Three 120-character folders inside the temporary folder put the full name above 300
  // characters.
  ASSERT_GT(name.size(), 300u);
  const Pixels one = {kRed, kGreen, kBlue, kWhite};
  const imagefile::ArgbView view{one.data(), 2, 2, 8};
  ASSERT_EQ(imagefile::saveImage(name, imagefile::SaveFormat::Bmp, view), imagefile::Status::Ok);
  LoadImage(name.c_str(), 5);
  EXPECT_EQ(*code_, 0);
  EXPECT_EQ(Level0(5), one);
  // Comparing with a std::string checks the whole text, so a name cut short would fail.
  EXPECT_EQ(ImageFileName(5), name);
  EXPECT_EQ(FindOrLoadImage(name.c_str(), 0), 5);
}

TEST_F(Images, PixelAccessStaysInsideThePicture) {
  const std::string bmp = Save("px.bmp", 4, kPicture, imagefile::SaveFormat::Bmp);
  SetImageColorKey(255, 0, 255);
  LoadImage(bmp.c_str(), 6);
  const std::uint64_t boxes = ws_.messageBoxCount();
  // Unlocked, the set and the get each show a message box: two in all, with the last text as
  // checked. The get returns 0.
  SetImagePixel(6, 0, 0, 255, 1, 2, 3);
  EXPECT_EQ(GetImagePixel(6, 0, 0), 0);
  EXPECT_EQ(ws_.messageBoxCount(), boxes + 2);
  EXPECT_EQ(ws_.messageBoxes().back().text,
            "Unable to get texture data for image library as it isn't locked");

  LockImage(6);
  LockImage(6);
  EXPECT_EQ(ws_.messageBoxes().back().text,
            "Failed to lock image for image library as it's already locked");
  const Pixels before = Level0(6);
  // Every coordinate just outside the 4 by 2 picture, plus the extreme ints, is ignored on set and
  // reads 0. (3, 2) is one row past the last valid pixel, (3, 1).
  const int outside[][2] = {{-1, 0}, {4, 0}, {0, 2}, {0, -1}, {INT_MIN, 0}, {0, INT_MAX}, {3, 2}};
  for (const auto& p : outside) {
    SetImagePixel(6, p[0], p[1], 255, 9, 9, 9);
    EXPECT_EQ(GetImagePixel(6, p[0], p[1]), 0) << p[0] << "," << p[1];
  }
  EXPECT_EQ(Level0(6), before);
  SetImagePixel(6, 3, 1, 0x80, 0x11, 0x22, 0x33);
  // The read-back drops alpha. Index 7 of level 0, row 1 at column 3, keeps the 0x80 that was
  // written.
  EXPECT_EQ(GetImagePixel(6, 3, 1), 0x112233);
  EXPECT_EQ(GetImagePixel(6, 2, 0), 0xFF0000);
  UnlockImage(6);
  Pixels want = before;
  want[7] = 0x80112233u;
  EXPECT_EQ(Level0(6), want);

  SetImageTranslucency(6, 0x40);
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] != 0) want[i] = (want[i] & 0xFFFFFFu) | 0x40000000u;
  EXPECT_EQ(Level0(6), want);
  EXPECT_EQ(want[0], 0u);  // the keyed pixel stays transparent black

  // A divided texture is smaller than the recorded picture: translucency stays inside it.
  LoadImage(bmp.c_str(), 6, 0, 2);
  SetImageTranslucency(6, 0x10);
  // Divide 2 on the 4 by 2 picture gives a 2 by 1 texture of 2 pixels, though mode 0 still records
  // 4 by 2.
  EXPECT_EQ(Level0(6).size(), 2u);
}

TEST_F(Images, MemoryBlockCopiesRoundTrip) {
  const std::string bmp = Save("m.bmp", 4, kPicture, imagefile::SaveFormat::Bmp);
  LoadImage(bmp.c_str(), 8);
  std::uint32_t w = 0, h = 0, depth = 0, size = 0;
  std::uint8_t* data = nullptr;
  GetImageData(8, &w, &h, &depth, &data, &size, 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(depth, 32u);
  // 4 by 2 pixels at 32 bits is 4 * 2 * 4 = 32 bytes.
  EXPECT_EQ(size, 32u);
  const std::vector<std::uint8_t> copy(data, data + size);
  EXPECT_EQ(SetImageData(9, w, h, depth, copy.data(), size), 1);
  EXPECT_EQ(Level0(9), Level0(8));
  EXPECT_EQ(ImageWidth(9), 4);
  GetImageData(0, &w, &h, &depth, &data, &size, 0);
  EXPECT_EQ(data, nullptr);
  const std::uint64_t boxes = ws_.messageBoxCount();
  // 100 by 100 at 32 bits needs 40000 bytes against the 32 given. Both bad calls return 0 and show
  // a message box, and image 9 keeps width 4.
  EXPECT_EQ(SetImageData(9, 100, 100, 32, copy.data(), size), 0);  // too few bytes
  EXPECT_EQ(SetImageData(9, 4, 2, 24, copy.data(), size), 0);
  EXPECT_EQ(ws_.messageBoxCount(), boxes + 2);
  EXPECT_EQ(ImageWidth(9), 4);
}

TEST_F(Images, DeviceLossKeepsEveryImageAndItsPixels) {
  SetImageColorKey(255, 0, 255);
  const std::string bmp = Save("keep.bmp", 4, kPicture, imagefile::SaveFormat::Bmp);
  LoadImage(bmp.c_str(), 13);
  MakeImage(14, 3, 3);
  const Pixels before = Level0(13);

  ImageRefreshD3D(0);
  // Calling the refresh hook with 0 and then 1 leaves the image and its pixels as they were.
  ImageRefreshD3D(1);
  EXPECT_EQ(ImageExist(13), 1);
  EXPECT_EQ(Level0(13), before);

  SetSprite(1, 10, 20, 13);
  gfx::Device* old = GetDisplayDevice();
  old->simulateLoss();
  Sync();  // the display rebuilds its device and refreshes every library
  EXPECT_EQ(ImageExist(13), 1);
  EXPECT_EQ(ImageExist(14), 1);
  EXPECT_EQ(Level0(13), before);
  EXPECT_EQ(ImageWidth(13), 4);
  // A second frame is presented after the rebuild, and the screen is read from it.
  Sync();
  // The sprite is at (10, 20). (12, 20) is picture column 2 of row 0, kRed, and (11, 21) is column
  // 1 of row 1, kWhite.
  EXPECT_EQ(Presented(12, 20), 0xFF0000u);
  EXPECT_EQ(Presented(11, 21), 0xFFFFFFu);
  // New loads work with the rebuilt device.
  LoadImage(bmp.c_str(), 15);
  EXPECT_EQ(Level0(15), before);
  EXPECT_EQ(*code_, 0);
}

TEST_F(Images, SpritesAndPasteShowTheImagesPixels) {
  SetImageColorKey(255, 0, 255);
  const std::string bmp = Save("show.bmp", 4, kPicture, imagefile::SaveFormat::Bmp);
  LoadImage(bmp.c_str(), 13);
  SetSprite(1, 10, 20, 13);
  Sync();
  // A pixel far from the sprite gives the background, which magenta pixels are expected to show
  // through.
  const std::uint32_t behind = Presented(200, 200);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t src = kPicture[y * 4 + x];
      EXPECT_EQ(Presented(10 + x, 20 + y), src == kMagenta ? behind : (src & 0xFFFFFFu))
          << x << "," << y;
    }

  // Reloading a number a sprite shows reaches the sprite through the change hook.
  const Pixels other = {kGreen, kGreen, kGreen, kGreen};
  const std::string small = Save("green.bmp", 2, other, imagefile::SaveFormat::Bmp);
  LoadImage(small.c_str(), 13);
  Sync();
  // The new picture is 2 by 2 green, so (11, 21) lies inside it and the sprite's width becomes 2.
  EXPECT_EQ(Presented(11, 21), 0x00FF00u);
  EXPECT_EQ(SpriteWidth(1), 2);

  PasteImage(13, 300, 100);
  Sync();
  // Pasted at (300, 100), the image's pixel (1, 1) appears at (301, 101).
  EXPECT_EQ(Presented(301, 101), 0x00FF00u);
  EXPECT_EQ(*code_, 0);
}

}  // namespace
