// Off-screen bitmaps in a running headless engine, on a 32-bit and a 16-bit screen: bad input,
// drawing redirected into them, copies, images from areas, block conversions and device loss.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/bitmap/bitmap_module.h"
#include "engine/core/core_data.h"
#include "engine/core/core_state.h"
#include "engine/display/display.h"
#include "engine/headless_engine.h"
#include "tests/engine/headless_engine_test.h"
#include "engine/tread.h"
#include "platform/gfx/pixel_format.h"

namespace {

using Picture = std::vector<std::uint32_t>;  // ARGB, rows top first

constexpr std::uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                        kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
constexpr int kScratch = 257;  // the block the tests read pictures through

using test::Desktop16;

class Bitmaps : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() == 16)
      platform_ = std::make_unique<Desktop16>();
    else
      platform_ = std::make_unique<platform::HeadlessPlatform>();
    engine_ = std::make_unique<HeadlessEngine>(*platform_);
    ASSERT_TRUE(engine_->started());
    code_ = &TheCoreState().runtimeError;
    *code_ = 0;
  }

  std::int32_t CodeOf(const std::function<void()>& call) {
    *code_ = 0;
    call();
    return *code_;
  }

  // A bitmap's pixels as ARGB, read through a memory block.
  Picture Pixels(int bitmap, int* width = nullptr, int* height = nullptr) {
    *code_ = 0;
    MakeMemblockFromBitmap(kScratch, bitmap);
    EXPECT_EQ(*code_, 0);
    if (*code_ != 0) return {};
    const int w = MemblockDword(kScratch, 0), h = MemblockDword(kScratch, 4),
              depth = MemblockDword(kScratch, 8);
    EXPECT_EQ(depth, GetParam());
    const gfx::Format format = depth == 16 ? gfx::Format::R5G6B5 : gfx::Format::X8R8G8B8;
    Picture out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    gfx::rowToArgb(format, GetMemblockPtr(kScratch) + 12, out.data(), w * h);
    if (width) *width = w;
    if (height) *height = h;
    return out;
  }
  std::uint32_t At(const Picture& p, int width, int x, int y) {
    return p[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  std::uint32_t Presented(int x, int y) {
    const auto& ws = platform_->windows();
    return 0xFF000000u | ws.lastFrame()[static_cast<std::size_t>(y * ws.lastFrameWidth() + x)];
  }
  // A bitmap of the given size with a distinct colour in each quarter: red, green / blue, white.
  void MakeQuarters(int bitmap, int width, int height) {
    MakeBitmap(bitmap, width, height);
    SetCurrentBitmap(bitmap);
    const std::uint32_t colours[] = {kRed, kGreen, kBlue, kWhite};
    for (int q = 0; q < 4; ++q) {
      SetInk(colours[q], 0);
      const int l = q % 2 * width / 2, t = q / 2 * height / 2;
      DrawBox(l, t, l + width / 2, t + height / 2);
    }
    SetCurrentBitmap(0);
  }

  std::unique_ptr<platform::HeadlessPlatform> platform_;
  std::unique_ptr<HeadlessEngine> engine_;
  std::int32_t* code_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Depths, Bitmaps, ::testing::Values(32, 16),
                         [](const auto& info) { return "Screen" + std::to_string(info.param); });

TEST_P(Bitmaps, MadeBlackWithTheScreensDepthAndNumbersComeBack) {
  MakeBitmap(3, 8, 4);
  ASSERT_EQ(*code_, 0);
  EXPECT_EQ(BitmapExist(3), 1);
  EXPECT_EQ(BitmapWidth(3), 8);
  EXPECT_EQ(BitmapHeight(3), 4);
  EXPECT_EQ(BitmapDepth(3), GetParam());
  EXPECT_EQ(Pixels(3), Picture(32, kBlack));
  // The screen is bitmap 0.
  EXPECT_EQ(BitmapExist(0), 1);
  EXPECT_EQ(BitmapWidth(0), 640);
  EXPECT_EQ(BitmapHeight(0), 480);
  EXPECT_EQ(BitmapDepth(0), GetParam());
  DeleteBitmap(3);
  EXPECT_EQ(BitmapExist(3), 0);
  MakeBitmap(3, 2, 2);  // the number is free again
  EXPECT_EQ(BitmapWidth(3), 2);
  EXPECT_EQ(*code_, 0);
}

// Every bad call records its code, answers the failure value and changes nothing: bitmap 1
// (8x4, red) stays as it was and drawing stays on bitmap 1.
TEST_P(Bitmaps, BadInputRecordsItsCodeAndChangesNothing) {
  MakeBitmap(1, 8, 4);
  SetCurrentBitmap(1);
  ClearScreen(kRed);
  ASSERT_EQ(*code_, 0);
  constexpr int kNone = INT_MIN + 7;  // commands without a result
  const struct {
    const char* what;
    std::function<int()> call;
    std::int32_t code;
    int result;
  } cases[] = {
      {"make -1", [] { MakeBitmap(-1, 4, 4); return kNone; }, 1001, kNone},
      {"make 22000000", [] { MakeBitmap(22000000, 4, 4); return kNone; }, 1001, kNone},
      {"make the screen", [] { MakeBitmap(0, 0, 0); return kNone; }, 1004, kNone},
      {"make an existing one, before its size", [] { MakeBitmap(1, 0, 9); return kNone; }, 1005, kNone},
      {"width 0", [] { MakeBitmap(2, 0, 5); return kNone; }, 1006, kNone},
      {"negative height", [] { MakeBitmap(2, 5, -3); return kNone; }, 1006, kNone},
      {"width 4097", [] { MakeBitmap(2, 4097, 1); return kNone; }, 1006, kNone},
      {"huge", [] { MakeBitmap(2, INT_MAX, INT_MAX); return kNone; }, 1006, kNone},
      {"delete the screen", [] { DeleteBitmap(0); return kNone; }, 1004, kNone},
      {"delete a missing one", [] { DeleteBitmap(2); return kNone; }, 1002, kNone},
      {"delete INT_MIN", [] { DeleteBitmap(INT_MIN); return kNone; }, 1001, kNone},
      {"exist -1", [] { return BitmapExist(-1); }, 1001, 0},
      {"exist missing", [] { return BitmapExist(2); }, 0, 0},
      {"width missing", [] { return BitmapWidth(2); }, 1002, -1},
      {"height 22000000", [] { return BitmapHeight(22000000); }, 1001, -1},
      {"depth missing", [] { return BitmapDepth(21999999); }, 1002, -1},
      {"current missing", [] { SetCurrentBitmap(2); return kNone; }, 1002, kNone},
      {"current -5", [] { SetCurrentBitmap(-5); return kNone; }, 1001, kNone},
      {"copy from missing", [] { CopyBitmap(2, 1); return kNone; }, 1002, kNone},
      {"copy to missing", [] { CopyBitmap(1, 2); return kNone; }, 1002, kNone},
      {"copy range before missing", [] { CopyBitmap(-1, 2); return kNone; }, 1001, kNone},
      {"area: bitmap before area", [] { CopyBitmapArea(2, 9, 9, 0, 0, 1, 0, 0, 1, 1); return kNone; }, 1002, kNone},
      {"area empty", [] { CopyBitmapArea(1, 2, 0, 2, 4, 0, 0, 0, 2, 4); return kNone; }, 1008, kNone},
      {"area past the right", [] { CopyBitmapArea(1, 0, 0, 9, 4, 0, 0, 0, 9, 4); return kNone; }, 1008, kNone},
      {"area above the top", [] { CopyBitmapArea(1, 0, -1, 8, 4, 0, 0, 0, 8, 5); return kNone; }, 1008, kNone},
      {"target area off the screen", [] { CopyBitmapArea(1, 0, 0, 8, 4, 0, 636, 0, 644, 4); return kNone; }, 1008, kNone},
      {"target area reversed", [] { CopyBitmapArea(1, 0, 0, 8, 4, 0, 8, 4, 0, 0); return kNone; }, 1008, kNone},
      {"image number 0", [] { MakeImageFromBitmap(0, 1, 0, 0, 1, 1); return kNone; }, 501, kNone},
      {"image from missing", [] { MakeImageFromBitmap(1, 2, 0, 0, 1, 1); return kNone; }, 1002, kNone},
      {"image area past the bottom", [] { MakeImageFromBitmap(1, 1, 0, 0, 8, 5); return kNone; }, 1008, kNone},
      {"image area INT extremes", [] { MakeImageFromBitmap(1, 0, INT_MIN, 0, INT_MAX, 1); return kNone; }, 1008, kNone},
  };
  for (const auto& c : cases) {
    *code_ = 0;
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(*code_, c.code) << c.what;
    EXPECT_EQ(CurrentBitmap(), 1) << c.what;
    EXPECT_EQ(BitmapExist(2), 0) << c.what;
    EXPECT_EQ(ImageExist(1), 0) << c.what;
  }
  EXPECT_EQ(BitmapWidth(1), 8);
  EXPECT_EQ(BitmapHeight(1), 4);
  EXPECT_EQ(Pixels(1), Picture(32, kRed));
}

// The 2D drawing commands and Text go into the current bitmap; Sync still draws the sprites on
// the screen and presents it, and drawing goes on into the bitmap after it.
TEST_P(Bitmaps, DrawingGoesIntoTheCurrentBitmapAndSyncShowsTheScreen) {
  ClearScreen(kBlue);
  MakeBitmap(1, 32, 16);
  SetCurrentBitmap(1);
  EXPECT_EQ(CurrentBitmap(), 1);
  ClearScreen(kRed);
  SetInk(kGreen, 0);
  DrawBox(2, 2, 6, 6);
  DrawDot(31, 15);
  DrawLine(0, 10, 4, 10);
  EXPECT_EQ(ReadPoint(3, 3) & 0xFFFFFF, 0x00FF00u);
  int w = 0;
  Picture p = Pixels(1, &w);
  EXPECT_EQ(At(p, w, 0, 0), kRed);
  EXPECT_EQ(At(p, w, 5, 5), kGreen);
  EXPECT_EQ(At(p, w, 6, 6), kRed);
  EXPECT_EQ(At(p, w, 31, 15), kGreen);
  EXPECT_EQ(At(p, w, 3, 10), kGreen);

  MakeBitmap(2, 40, 20);
  SetCurrentBitmap(2);
  SetInk(kWhite, 0);
  Text(0, 0, "W");
  int lit = 0;
  for (std::uint32_t c : Pixels(2)) lit += c != kBlack;
  EXPECT_GT(lit, 10);

  // The sprite's image comes from the green box.
  MakeImageFromBitmap(1, 1, 2, 2, 6, 6);
  ASSERT_EQ(*code_, 0);
  EXPECT_EQ(ImageWidth(1), 4);
  SetSprite(1, 100, 100, 1);
  Sync();
  EXPECT_EQ(CurrentBitmap(), 2);
  EXPECT_EQ(Presented(101, 101), kGreen);
  EXPECT_EQ(Presented(0, 0), kBlue);  // the screen as it was: no red, no text
  EXPECT_EQ(Presented(1, 1), kBlue);
  DrawColouredDot(39, 19, kBlue);
  p = Pixels(2, &w);
  EXPECT_EQ(At(p, w, 39, 19), kBlue);
  EXPECT_EQ(*code_, 0);
}

// Deleting the current bitmap sends drawing back to the screen, in full: the screen's whole
// area is drawn, not the deleted bitmap's size.
TEST_P(Bitmaps, DeletingTheCurrentBitmapFallsBackToTheScreen) {
  MakeBitmap(1, 4, 4);
  SetCurrentBitmap(1);
  LockPixels();  // pixel access stays on the bitmap it was opened on, deleted or not
  DeleteBitmap(1);
  ASSERT_EQ(*code_, 0);
  EXPECT_EQ(CurrentBitmap(), 0);
  DrawDot(1, 1);
  UnlockPixels();
  ClearScreen(kRed);
  SetInk(kGreen, 0);
  DrawBox(600, 400, 640, 480);
  Sync();
  EXPECT_EQ(Presented(0, 0), kRed);
  EXPECT_EQ(Presented(639, 479), kGreen);
  EXPECT_EQ(Presented(10, 10), kRed);
}

TEST_P(Bitmaps, CopiesWholeByAreaAndStretched) {
  MakeQuarters(1, 4, 2);  // R G / B W in 2x1 quarters
  // Whole, same size.
  MakeBitmap(2, 4, 2);
  CopyBitmap(1, 2);
  EXPECT_EQ(Pixels(2), Pixels(1));
  // Whole, stretched to twice the size: each pixel becomes a 2x2 block.
  MakeBitmap(3, 8, 4);
  CopyBitmap(1, 3);
  int w = 0;
  Picture big = Pixels(3, &w);
  const Picture small = Pixels(1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(big, w, x, y), At(small, 4, x / 2, y / 2)) << x << "," << y;
  // An area onto the screen, shrunk: the 8x4 bitmap into a 4x2 area at (10, 10).
  ClearScreen(kBlack);
  CopyBitmapArea(3, 0, 0, 8, 4, 0, 10, 10, 14, 12);
  Sync();
  EXPECT_EQ(Presented(10, 10), kRed);
  EXPECT_EQ(Presented(12, 10), kGreen);
  EXPECT_EQ(Presented(13, 11), kWhite);
  EXPECT_EQ(Presented(14, 10), kBlack);
  // Within one bitmap, overlapping: the right half of row 0 moved one pixel left.
  CopyBitmapArea(3, 2, 0, 8, 1, 3, 1, 0, 7, 1);
  big = Pixels(3, &w);
  const std::uint32_t row0[] = {kRed, kRed, kRed, kGreen, kGreen, kGreen, kGreen, kGreen};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(big, w, x, 0), row0[x]) << x;
  // From the screen into a bitmap.
  CopyBitmapArea(0, 10, 10, 14, 12, 2, 0, 0, 4, 2);
  EXPECT_EQ(Pixels(2), Pixels(1));
  EXPECT_EQ(*code_, 0);
  // Nothing onto a bitmap with pixel access open, and the copy goes through once it is closed.
  MakeBitmap(4, 4, 2);
  SetCurrentBitmap(4);
  LockPixels();
  CopyBitmap(1, 4);
  UnlockPixels();
  SetCurrentBitmap(0);
  EXPECT_EQ(Pixels(4), Picture(8, kBlack));
  CopyBitmap(1, 4);
  EXPECT_EQ(Pixels(4), Pixels(1));
  EXPECT_EQ(*code_, 0);
}

TEST_P(Bitmaps, ImagesFromAreasOfBitmapsAndTheScreen) {
  MakeQuarters(1, 4, 2);
  MakeImageFromBitmap(5, 1, 1, 0, 4, 2);  // columns 1 to 3 of R R G G / B B W W
  ASSERT_EQ(*code_, 0);
  EXPECT_EQ(ImageWidth(5), 3);
  EXPECT_EQ(ImageHeight(5), 2);
  MakeMemblockFromImage(1, 5);
  ASSERT_EQ(*code_, 0);
  const std::uint32_t want[] = {kRed, kGreen, kGreen, kBlue, kWhite, kWhite};
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t stored = static_cast<std::uint32_t>(MemblockDword(1, 12 + 4 * i));
    EXPECT_EQ(stored, want[i]) << i;  // opaque, whatever the bitmap's format
  }
  // The screen's area, after what was drawn there this frame.
  ClearScreen(kBlue);
  MakeImageFromBitmap(6, 0, 630, 470, 640, 480);
  EXPECT_EQ(ImageWidth(6), 10);
  // Replacing an image keeps working; the sprite library sees the new picture.
  MakeImageFromBitmap(6, 1, 0, 0, 1, 1);
  EXPECT_EQ(ImageWidth(6), 1);
  EXPECT_EQ(*code_, 0);
}

// Bitmaps other than 0 convert to and from blocks; a block's picture makes a bitmap in place
// of any of its number, the current one included.
TEST_P(Bitmaps, MemoryBlocksConvertBothWays) {
  MakeQuarters(1, 4, 2);
  MakeMemblockFromBitmap(1, 1);
  ASSERT_EQ(*code_, 0);
  EXPECT_EQ(GetMemblockSize(1), 12 + 4 * 2 * GetParam() / 8);
  EXPECT_EQ(MemblockDword(1, 0), 4);
  EXPECT_EQ(MemblockDword(1, 4), 2);
  EXPECT_EQ(MemblockDword(1, 8), GetParam());
  MakeBitmapFromMemblock(2, 1);  // a new bitmap, the same picture
  ASSERT_EQ(*code_, 0);
  EXPECT_EQ(Pixels(2), Pixels(1));

  // A 32-bit block into a bitmap that exists and is current, on either screen.
  MakeMemblock(2, 12 + 2 * 4);
  WriteMemblockDword(2, 0, 2);
  WriteMemblockDword(2, 4, 1);
  WriteMemblockDword(2, 8, 32);
  WriteMemblockDword(2, 12, static_cast<int>(kBlue));
  WriteMemblockDword(2, 16, static_cast<int>(kWhite));
  SetCurrentBitmap(2);
  MakeBitmapFromMemblock(2, 2);
  ASSERT_EQ(*code_, 0);
  EXPECT_EQ(BitmapWidth(2), 2);
  EXPECT_EQ(BitmapHeight(2), 1);
  EXPECT_EQ(Pixels(2), (Picture{kBlue, kWhite}));
  EXPECT_EQ(CurrentBitmap(), 2);
  DrawColouredDot(0, 0, kGreen);  // drawing goes into the new picture
  EXPECT_EQ(Pixels(2), (Picture{kGreen, kWhite}));

  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"missing bitmap", [] { MakeMemblockFromBitmap(3, 9); }, 1002},
      {"bitmap range", [] { MakeBitmapFromMemblock(22000000, 1); }, 1001},
      {"cut short", [] { MakeMemblock(4, 12 + 7); WriteMemblockDword(4, 0, 2); WriteMemblockDword(4, 4, 1);
                         WriteMemblockDword(4, 8, 32); MakeBitmapFromMemblock(3, 4); }, 1003},
      {"8 bits", [] { WriteMemblockDword(4, 8, 8); MakeBitmapFromMemblock(3, 4); }, 1003},
      {"wider than 4096", [] { DeleteMemblock(4); MakeMemblock(4, 12 + 4097 * 2);
                               WriteMemblockDword(4, 0, 4097); WriteMemblockDword(4, 4, 1);
                               WriteMemblockDword(4, 8, 16); MakeBitmapFromMemblock(3, 4); }, 1003},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
    EXPECT_EQ(BitmapExist(3), 0) << c.what;
    EXPECT_EQ(MemblockExist(3), 0) << c.what;
  }
}

// A lost device takes the bitmaps' surfaces with it; they come back with their pixels, and the
// current bitmap is drawn into again.
TEST_P(Bitmaps, PixelsSurviveADeviceLoss) {
  // The loss is seen by the present, in the middle of the frame's screen drawing. With a sprite
  // the frame also restores the sprites' backdrop there, which must go to the screen, not into
  // the current bitmap the rebuild brings back.
  for (const bool sprite : {false, true}) {
    SCOPED_TRACE(sprite ? "with a sprite" : "without sprites");
    MakeQuarters(1, 6, 4);
    MakeBitmap(2, 3, 3);
    if (sprite) {
      MakeImageFromBitmap(1, 1, 0, 0, 6, 4);
      SetSprite(1, 300, 300, 1);
    }
    SetCurrentBitmap(2);
    ClearScreen(kGreen);
    const Picture before1 = Pixels(1), before2 = Pixels(2);
    GetDisplayDevice()->simulateLoss();
    Sync();  // the present sees the loss and every library is rebuilt
    ASSERT_EQ(GetDisplayDevice()->testCooperativeLevel(), gfx::Result::Ok);
    EXPECT_EQ(Pixels(1), before1);
    EXPECT_EQ(Pixels(2), before2);
    Sync();  // and a whole frame after it
    EXPECT_EQ(Pixels(2), before2);
    EXPECT_EQ(CurrentBitmap(), 2);
    EXPECT_EQ(TheCoreData().renderSurface, bitmap::TheState().table.Find(2)->surface.get());
    DrawColouredDot(2, 2, kBlue);
    EXPECT_EQ(At(Pixels(2), 3, 2, 2), kBlue);
    Sync();
    EXPECT_NE(Presented(2, 2) & 0xFFFFFF, kBlue & 0xFFFFFF);  // the screen did not get the dot
    EXPECT_EQ(*code_, 0);
    SetCurrentBitmap(0);
    DeleteBitmap(1);
    DeleteBitmap(2);
  }
}

}  // namespace
