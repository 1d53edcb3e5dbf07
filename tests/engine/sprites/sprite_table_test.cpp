/*
 * Tests the sprite table's geometry and bookkeeping without a device: quad corners, movement,
 * texture coordinates, frame strips, timed animation, error codes and failure values, extreme
 * input, backdrop-mode switching, cloning and image refreshes. ReferenceQuad restates the corner
 * formula on its own terms. ExpectQuad compares it with exact float equality, so the reference
 * repeats every float and double rounding step. Each test owns a SpriteEngine, and sizes come from
 * engine.AddImage or from Fake().files for strips. Errors are read with engine.TakeError after the
 * calls that may record them.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/core_clock.h"
#include "engine/core/errors.h"
#include "engine/sprites/sprite_table.h"
#include "engine/tread.h"
#include "fake_images.h"

namespace {

struct Corner {
  float x, y;
};
using Quad = std::array<Corner, 4>;

// The quad as the formulas define it, written out independently of the module.
Quad ReferenceQuad(float x, float y, int offsetX, int offsetY, int width, int height,
                   float scaleX, float scaleY, int sizeX, int sizeY, float angle) {
  // The position is truncated toward zero before use.
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  // An unturned box is built at the position itself. A turned one is built around the origin,
  // rotated, and then moved to the position.
  const int bx = angle == 0.0f ? px : 0, by = angle == 0.0f ? py : 0;
  float l, r, t, b;
  // Scaled mode truncates the scaled offset and size separately. Example, 100 x 50 at 20 % with
  // offset 10: offset 2, size 20 x 10. At (200, 100) the corners are 197.5 to 217.5 and 97.5 to
  // 107.5.
  if (sizeX == 0) {
    const int ox = static_cast<int>(offsetX * scaleX), oy = static_cast<int>(offsetY * scaleY);
    const int w = static_cast<int>(width * scaleX), h = static_cast<int>(height * scaleY);
    l = static_cast<float>((bx - ox) - 0.5);
    r = static_cast<float>((bx - ox) + w - 0.5);
    t = static_cast<float>((by - oy) - 0.5);
    b = static_cast<float>((by - oy) + h - 0.5);
  } else {
    l = static_cast<float>(bx - offsetX - 0.5);
    r = static_cast<float>(bx - offsetX + sizeX - 0.5);
    t = static_cast<float>(by - offsetY - 0.5);
    b = static_cast<float>(by - offsetY + sizeY - 0.5);
  }
  // Corner order: top-left, top-right, bottom-left, bottom-right.
  Quad q{{{l, t}, {r, t}, {l, b}, {r, b}}};
  if (angle == 0.0f) return q;
  float c, s;
  const int a = static_cast<int>(angle);
  // Whole-degree angles from 0 to 359 and all other angles take different conversions that round
  // differently. Each must be followed exactly for bitwise equality. 450, -90 and 45.5 take the
  // second path.
  if (a >= 0 && a <= 359 && static_cast<float>(a) == angle) {
    const float arg = static_cast<float>(a * 3.1415927410125732 / 180.0);
    c = static_cast<float>(std::cos(static_cast<double>(arg)));
    s = static_cast<float>(std::sin(static_cast<double>(arg)));
  } else {
    const float rad = static_cast<float>(angle * 0.01745329238474369);
    c = static_cast<float>(std::cos(static_cast<double>(rad)));
    s = static_cast<float>(std::sin(static_cast<double>(rad)));
  }
  // A standard rotation of each corner, then a shift by the truncated position.
  for (Corner& k : q) {
    const float cx = k.x, cy = k.y;
    k.x = (cx * c - cy * s) + px;
    k.y = (cx * s + cy * c) + py;
  }
  return q;
}

// ASSERT_NE ends the check early when the sprite is missing, before any dereference.
void ExpectQuad(int sprite, const Quad& want) {
  const SpriteRecord* r = FindSprite(sprite);
  ASSERT_NE(r, nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r->quad[i].x, want[i].x) << "corner " << i;
    EXPECT_EQ(r->quad[i].y, want[i].y) << "corner " << i;
  }
}

class SpriteTable : public ::testing::Test {
 protected:
  SpriteEngine engine;
};

struct QuadCase {
  const char* name;
  int x, y, offX, offY, imageW, imageH;
  // Scale is in percent, so 100 is the image's own size.
  float stretchX, stretchY;  // percent; negative: use SizeSprite(sizeW, sizeH)
  int sizeW, sizeH;
  float angle;
};

// Sprite 1 is deleted after each case. Otherwise the next SetSprite would keep the previous case's
// heading, scale and hot spot.
TEST_F(SpriteTable, QuadCornersFollowTheFormulas) {
  const QuadCase cases[] = {
      {"plain", 100, 50, 0, 0, 32, 32, 100, 100, 0, 0, 0.0f},
      {"scaled hot spot", 200, 100, 10, 10, 100, 50, 20, 20, 0, 0, 0.0f},
      {"table angle", 320, 240, 24, 24, 48, 48, 100, 100, 0, 0, 45.0f},
      {"fractional angle", 320, 240, 24, 24, 48, 48, 100, 100, 0, 0, 45.5f},
      {"beyond a turn", 10, 20, 8, 8, 16, 16, 100, 100, 0, 0, 450.0f},
      {"negative angle", 10, 20, 8, 8, 16, 16, 100, 100, 0, 0, -90.0f},
      {"last table entry", 600, 400, 0, 0, 16, 8, 100, 100, 0, 0, 359.0f},
      {"stretched", 77, 33, 5, 7, 30, 20, 150, 50, 0, 0, 30.0f},
      {"odd scale", 5, 5, 13, 9, 33, 17, 37, 71, 0, 0, 0.0f},
      {"negative position", -40, -3, 2, 2, 10, 10, 100, 100, 0, 0, 0.0f},
      {"sized", 50, 60, 3, 4, 64, 64, -1, -1, 20, 10, 0.0f},
      {"sized and turned", 50, 60, 3, 4, 64, 64, -1, -1, 20, 10, 200.0f},
  };
  for (const QuadCase& k : cases) {
    SCOPED_TRACE(k.name);
    engine.AddImage(1, k.imageW, k.imageH);
    SetSprite(1, k.x, k.y, 1);
    OffsetSprite(1, k.offX, k.offY);
    if (k.stretchX >= 0) {
      StretchSprite(1, k.stretchX, k.stretchY);
    } else {
      SizeSprite(1, k.sizeW, k.sizeH);
    }
    RotateSprite(1, k.angle);
    ASSERT_EQ(engine.TakeError(), 0);
    // In sized cases sx and sy are passed along but only the sized branch of ReferenceQuad runs,
    // so they have no effect.
    const float sx = k.stretchX >= 0 ? k.stretchX / 100.0f : k.sizeW / 100.0f;
    const float sy = k.stretchY >= 0 ? k.stretchY / 100.0f : k.sizeH / 100.0f;
    const int sizeX = k.stretchX >= 0 ? 0 : k.sizeW, sizeY = k.stretchX >= 0 ? 0 : k.sizeH;
    // The base size is the image's in scaled mode and the requested size in sized mode.
    const int w = k.stretchX >= 0 ? k.imageW : k.sizeW, h = k.stretchX >= 0 ? k.imageH : k.sizeH;
    ExpectQuad(1, ReferenceQuad(static_cast<float>(k.x), static_cast<float>(k.y), k.offX,
                                k.offY, w, h, sx, sy, sizeX, sizeY, k.angle));
    DeleteSprite(1);
  }
}

TEST_F(SpriteTable, TwentyPercentOfAHundredByFiftyImage) {
  engine.AddImage(3, 100, 50);
  SetSprite(1, 200, 100, 3);
  OffsetSprite(1, 10, 10);
  ScaleSprite(1, 20);
  const SpriteRecord* r = FindSprite(1);
  // Same numbers as the scaled-hot-spot case.
  EXPECT_EQ(r->quad[0].x, 197.5f);
  EXPECT_EQ(r->quad[3].x, 217.5f);
  EXPECT_EQ(r->quad[0].y, 97.5f);
  EXPECT_EQ(r->quad[3].y, 107.5f);
  EXPECT_EQ(SpriteWidth(1), 20);
  EXPECT_EQ(SpriteHeight(1), 10);
}

TEST_F(SpriteTable, MoveFollowsTheHeadingAndTruncatesThePosition) {
  engine.AddImage(1, 10, 10);
  SetSprite(1, 100, 100, 1);
  // Heading 0 moves toward smaller y.
  MoveSprite(1, 10);  // heading 0: up
  EXPECT_EQ(SpriteX(1), 100);
  EXPECT_EQ(SpriteY(1), 90);
  RotateSprite(1, 90);
  MoveSprite(1, 10);  // right
  EXPECT_EQ(SpriteX(1), 110);
  EXPECT_EQ(SpriteY(1), 90);

  // x = -0.7 reports 0 and places the quad at pixel 0.
  SetSprite(2, 0, 0, 1);
  RotateSprite(2, 90);
  // x ends near -0.7. SpriteX truncates toward zero and reports 0, not -1, and the quad is placed
  // at pixel 0.
  MoveSprite(2, -0.7f);
  const SpriteRecord* r = FindSprite(2);
  // Movement uses this radian conversion even for the whole-degree heading 90.
  const float rad = static_cast<float>(90.0f * 0.01745329238474369);
  const float expectX = 0.0f + static_cast<float>(std::sin(static_cast<double>(rad))) * -0.7f;
  EXPECT_EQ(r->x, expectX);
  EXPECT_EQ(SpriteX(2), 0);
  ExpectQuad(2, ReferenceQuad(r->x, r->y, 0, 0, 10, 10, 1, 1, 0, 0, 90.0f));

  // A heading off the table: position from the computed sine and cosine.
  RotateSprite(1, 33.3f);
  const float x0 = FindSprite(1)->x, y0 = FindSprite(1)->y;
  MoveSprite(1, 7.25f);
  const float rr = static_cast<float>(33.3f * 0.01745329238474369);
  // Movement adds sin times the distance to x and subtracts cos times the distance from y.
  EXPECT_EQ(FindSprite(1)->x, x0 + static_cast<float>(std::sin(static_cast<double>(rr))) * 7.25f);
  EXPECT_EQ(FindSprite(1)->y, y0 - static_cast<float>(std::cos(static_cast<double>(rr))) * 7.25f);
}

TEST_F(SpriteTable, TextureCoordinatesOfImagesAndStrips) {
  // The limits 0.625 and 0.5 mark how much of the texture the image fills. Corner 3 gets both
  // limits.
  engine.AddImage(1, 20, 10, 0.625f, 0.5f);
  SetSprite(1, 0, 0, 1);
  const SpriteRecord* r = FindSprite(1);
  auto uv = [&](int i) { return std::array<float, 2>{r->quad[i].u, r->quad[i].v}; };
  EXPECT_EQ(uv(0), (std::array<float, 2>{0, 0}));
  EXPECT_EQ(uv(3), (std::array<float, 2>{0.625f, 0.5f}));
  // Mirroring swaps u between left and right corners, and flipping swaps v. Both flags stay set.
  MirrorSprite(1);
  EXPECT_EQ(uv(0), (std::array<float, 2>{0.625f, 0}));
  EXPECT_EQ(uv(1), (std::array<float, 2>{0, 0}));
  FlipSprite(1);
  EXPECT_EQ(uv(0), (std::array<float, 2>{0.625f, 0.5f}));
  EXPECT_EQ(SpriteMirrored(1), 1);
  EXPECT_EQ(SpriteFlipped(1), 1);
  // A hand-set corner lasts until the next recomputation.
  SetSpriteTextureCoord(1, 2, 0.25f, 0.125f);
  EXPECT_EQ(uv(2), (std::array<float, 2>{0.25f, 0.125f}));
  SetSprite(1, 0, 0, 1);
  // After the mirror and the flip, bottom-left reads u 0.625 and v 0.
  EXPECT_EQ(uv(2), (std::array<float, 2>{0.625f, 0}));

  // A 3 x 2 strip inside a texture it fills to 0.75 x 0.5.
  Fake().files["strip.bmp"] = FakeImage{90, 40, 0.75f, 0.5f, FakeTexture(9)};
  // 90 x 40 cut 3 across and 2 down gives 30 x 20 frames. Each spans 0.25 of u and 0.25 of v
  // within the filled part.
  CreateAnimatedSprite(2, "strip.bmp", 3, 2, 9);
  ASSERT_EQ(engine.TakeError(), 0);
  const SpriteRecord* s = FindSprite(2);
  for (int frame = 1; frame <= 6; ++frame) {
    SCOPED_TRACE(frame);
    SetSpriteFrame(2, frame);
    const int index = frame - 1, column = index % 3, row = index / 3;
    const float fu = 0.75f / 3, fv = 0.5f / 2;
    const float left = column * fu, right = left + fu;
    // Rows count from the top. Frame 4 (column 0, row 1) gives u 0 to 0.25 and v 0.25 to 0.5.
    const float bottom = 0.5f - (2 - row - 1) * fv, top = bottom - fv;
    EXPECT_EQ(s->quad[0].u, left);
    EXPECT_EQ(s->quad[3].u, right);
    EXPECT_EQ(s->quad[0].v, top);
    EXPECT_EQ(s->quad[3].v, bottom);
    EXPECT_EQ(SpriteFrame(2), frame);
  }
  SetSprite(2, 50, 60, 9);
  // Strip sprites take the sized path with the frame size 30 x 20, so the scale arguments do not
  // matter.
  ExpectQuad(2, ReferenceQuad(50, 60, 0, 0, 30, 20, 0.3f, 0.2f, 30, 20, 0.0f));
}

// A second SetSprite on the same id moves it or changes its image. It keeps heading, scale, hot
// spot and priority.
TEST_F(SpriteTable, SetSpriteOnAnExistingSpriteKeepsHeadingScaleAndHotSpot) {
  engine.AddImage(1, 40, 20);
  engine.AddImage(2, 8, 6);
  SetSprite(1, 10, 10, 1);
  RotateSprite(1, 30);
  ScaleSprite(1, 50);
  OffsetSprite(1, 4, 2);
  SetSpritePriority(1, 3);
  SetSprite(1, 300, 200, 1);
  EXPECT_EQ(SpriteAngle(1), 30.0f);
  EXPECT_EQ(SpriteScaleX(1), 50);
  EXPECT_EQ(SpriteOffsetX(1), 4);
  EXPECT_EQ(SpriteOffsetY(1), 2);
  EXPECT_EQ(FindSprite(1)->priority, 3);
  ExpectQuad(1, ReferenceQuad(300, 200, 4, 2, 40, 20, 0.5f, 0.5f, 0, 0, 30.0f));

  // A new image brings its own size; heading, scale and hot spot still stay.
  SetSprite(1, 300, 200, 2);
  EXPECT_EQ(SpriteImage(1), 2);
  EXPECT_EQ(SpriteAngle(1), 30.0f);
  // The new 8-pixel-wide image at 50 % gives width 4.
  EXPECT_EQ(SpriteWidth(1), 4);
  ExpectQuad(1, ReferenceQuad(300, 200, 4, 2, 8, 6, 0.5f, 0.5f, 0, 0, 30.0f));
}

// A create on a taken id fails before any load or registration. It leaves the existing record
// byte-identical and the table at one entry.
TEST_F(SpriteTable, CreateAnimatedSpriteOnAnExistingIdFailsAndChangesNothing) {
  engine.AddImage(5, 96, 32);
  Fake().files["enemy.bmp"] = FakeImage{96, 32, 1, 1, FakeTexture(77)};
  CreateAnimatedSprite(1, "enemy.bmp", 3, 1, 5);
  ASSERT_EQ(engine.TakeError(), 0);
  SetSprite(1, 100, 120, 5);
  SetSpriteFrame(1, 2);
  const SpriteRecord before = *FindSprite(1);
  const int loads = Fake().loads;
  Fake().files["other.bmp"] = FakeImage{10, 10, 1, 1, FakeTexture(78)};

  CreateAnimatedSprite(1, "other.bmp", 2, 2, 6);
  EXPECT_EQ(engine.TakeError(), err::kSpriteExists);
  EXPECT_EQ(Fake().loads, loads);
  EXPECT_EQ(Fake().images.count(6), 0u);
  EXPECT_EQ(std::memcmp(&before, FindSprite(1), sizeof(SpriteRecord)), 0);
  EXPECT_EQ(TheSpriteState().table.Size(), 1u);
}

TEST_F(SpriteTable, FrameStrips) {
  Fake().files["enemy.bmp"] = FakeImage{96, 32, 1, 1, FakeTexture(1)};
  CreateAnimatedSprite(1, "enemy.bmp", 3, 1, 4);
  ASSERT_EQ(engine.TakeError(), 0);
  // 96 / 3 across gives 32, and 32 / 1 down gives 32.
  EXPECT_EQ(SpriteWidth(1), 32);
  EXPECT_EQ(SpriteHeight(1), 32);
  // A freshly created strip sprite reports this x until it is placed.
  EXPECT_EQ(SpriteX(1), -1000000);
  EXPECT_EQ(SpriteFrame(1), 1);
  const float firstU = FindSprite(1)->quad[1].u;

  SetSpriteFrame(1, 3);
  EXPECT_EQ(SpriteFrame(1), 3);
  SetSpriteFrame(1, 0);  // 0 and 1 both show the first frame
  EXPECT_EQ(FindSprite(1)->quad[1].u, firstU);
  SetSpriteFrame(1, 1);
  EXPECT_EQ(FindSprite(1)->quad[1].u, firstU);
  SetSpriteFrame(1, 4);  // beyond the strip: ignored
  EXPECT_EQ(FindSprite(1)->quad[1].u, firstU);
  EXPECT_EQ(engine.TakeError(), 0);
  SetSpriteFrame(1, -2);
  // Negative and out-of-range frame numbers are errors. A frame just past the strip is silently
  // ignored.
  EXPECT_EQ(engine.TakeError(), err::kSpriteImageOrFrameRange);
  SetSpriteFrame(1, INT_MIN);
  EXPECT_EQ(engine.TakeError(), err::kSpriteImageOrFrameRange);
  SetSpriteFrame(1, 22000002);
  EXPECT_EQ(engine.TakeError(), err::kSpriteImageOrFrameRange);
  EXPECT_EQ(FindSprite(1)->quad[1].u, firstU);

  // Strips that cannot be cut, and bad numbers: a defined error, no sprite.
  struct Bad {
    // Each row is expected to record its error and to leave sprite 2 uncreated. Across above the
    // 96-pixel width or down above the 32-pixel height fails; image ids -1 and 22000001 are out of
    // range; image 0 and an unknown file fail creation.
    int sprite, across, down, image;
    const char* file;
    std::int32_t error;
  } bad[] = {
      {2, 0, 1, 6, "enemy.bmp", err::kSpriteAcross},
      {2, -3, 1, 6, "enemy.bmp", err::kSpriteAcross},
      {2, 1, 0, 6, "enemy.bmp", err::kSpriteDown},
      {2, 1, INT_MIN, 6, "enemy.bmp", err::kSpriteDown},
      {2, 3, 1, -1, "enemy.bmp", err::kSpriteImageIdRange},
      {2, 3, 1, 22000001, "enemy.bmp", err::kSpriteImageIdRange},
      {2, 97, 1, 6, "enemy.bmp", err::kSpriteAcross},  // narrower than its frame count
      {2, 3, 33, 6, "enemy.bmp", err::kSpriteDown},
      {2, 22000000, 22000000, 6, "enemy.bmp", err::kSpriteAcross},
      {2, 3, 1, 6, "missing.bmp", err::kSpriteAnimatedCreate},
      {2, 3, 1, 0, "enemy.bmp", err::kSpriteAnimatedCreate},
      {0, 3, 1, 6, "enemy.bmp", err::kSpriteIdRange},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.file);
    SCOPED_TRACE(b.across);
    CreateAnimatedSprite(b.sprite, b.file, b.across, b.down, b.image);
    EXPECT_EQ(engine.TakeError(), b.error);
    EXPECT_EQ(FindSprite(2), nullptr);
  }
  // A null file name fails the same way as a missing file.
  CreateAnimatedSprite(2, nullptr, 3, 1, 6);
  EXPECT_EQ(engine.TakeError(), err::kSpriteAnimatedCreate);
}

TEST_F(SpriteTable, FramesOfAWholeImageSpriteAreImageNumbers) {
  engine.AddImage(1, 10, 10);
  engine.AddImage(2, 10, 10);
  SetSprite(1, 0, 0, 1);
  // For a sprite showing a whole image, the frame number is an image number and switches the
  // texture.
  SetSpriteFrame(1, 2);
  EXPECT_EQ(SpriteFrame(1), 2);
  EXPECT_EQ(FindSprite(1)->texture, FakeTexture(2));
  SetSpriteFrame(1, 5);  // no image 5: nothing changes
  EXPECT_EQ(SpriteFrame(1), 2);
  SetSpriteFrame(1, SpriteFrame(1));
  EXPECT_EQ(SpriteImage(1), 2);
  EXPECT_EQ(engine.TakeError(), 0);
}

TEST_F(SpriteTable, PlaySpriteStepsFramesOnTheClock) {
  // Static so that the captureless clock lambda can read it.
  static std::uint32_t now = 1000;
  SetCoreClock([] { return now; });
  Fake().files["strip.bmp"] = FakeImage{40, 10, 1, 1, FakeTexture(1)};
  CreateAnimatedSprite(1, "strip.bmp", 4, 1, 1);
  // The first call starts at frame 1, even though the range starts at 2.
  PlaySprite(1, 2, 4, 100);  // first call only starts
  EXPECT_EQ(SpriteFrame(1), 1);
  now = 1050;
  // The next call steps to 2 after 50 ms; u 0.25 is the left edge of the second quarter.
  PlaySprite(1, 2, 4, 100);
  EXPECT_EQ(SpriteFrame(1), 2);
  EXPECT_EQ(FindSprite(1)->quad[0].u, 0.25f);
  // Only 50 ms after that step, less than the 100 ms delay, so no step.
  now = 1100;  // within the delay of the last step
  PlaySprite(1, 2, 4, 100);
  EXPECT_EQ(SpriteFrame(1), 2);
  // Each call 101 ms apart steps once, and after frame 4 it wraps back to the range start 2.
  for (int want : {3, 4, 2, 3}) {
    now += 101;
    PlaySprite(1, 2, 4, 100);
    EXPECT_EQ(SpriteFrame(1), want);
  }
  EXPECT_EQ(engine.TakeError(), 0);
  PlaySprite(1, 2, 5, 100);  // beyond the strip
  EXPECT_EQ(engine.TakeError(), err::kSpriteImageOrFrameRange);
  PlaySprite(1, 0, 2, 100);
  EXPECT_EQ(engine.TakeError(), err::kSpriteImageOrFrameRange);
  PlaySprite(1, 1, 2, -1);
  EXPECT_EQ(engine.TakeError(), err::kSpriteDelay);
  // Clears the clock hook set above.
  SetCoreClock(nullptr);
}

TEST_F(SpriteTable, ErrorsAndFailureValues) {
  engine.AddImage(1, 10, 10);
  SetSprite(1, 5, 5, 1);
  // Failed queries return -1 or 0 and record an error. A missing sprite and a bad id record
  // different codes.
  EXPECT_EQ(SpriteX(2), -1);
  EXPECT_EQ(engine.TakeError(), err::kSpriteMissing);
  EXPECT_EQ(SpriteX(0), -1);
  EXPECT_EQ(engine.TakeError(), err::kSpriteIdRange);

  // Ids from 1 to 22000000 are valid. Every call with a bad id must record kSpriteIdRange and
  // create nothing.
  for (int id : {0, -1, INT_MIN, 22000001, INT_MAX}) {
    SCOPED_TRACE(id);
    SetSprite(id, 0, 0, 1);
    EXPECT_EQ(engine.TakeError(), err::kSpriteIdRange);
    EXPECT_EQ(SpriteExist(id), 0);
    EXPECT_EQ(engine.TakeError(), err::kSpriteIdRange);
    EXPECT_EQ(SpriteAngle(id), -1.0f);
    EXPECT_EQ(SpriteWidth(id), -1);
    EXPECT_EQ(SpriteMirrored(id), 0);
    MoveSprite(id, 5);
    EXPECT_EQ(engine.TakeError(), err::kSpriteIdRange);
    CloneSprite(1, id);
    EXPECT_EQ(engine.TakeError(), err::kSpriteIdRange);
    SetSpriteDrawMode(id, 1, 1);
    EXPECT_EQ(engine.TakeError(), err::kSpriteIdRange);
  }
  EXPECT_EQ(TheSpriteState().table.Size(), 1u);

  // Each check with the code it records; the sprite is left as it was.
  const SpriteRecord before = *FindSprite(1);
  // Each case calls a function taking no arguments, so the arguments live in lambdas without
  // captures.
  struct Case {
    const char* what;
    void (*call)();
    std::int32_t error;
  } cases[] = {
      {"scale below 0", [] { ScaleSprite(1, -1); }, err::kSpriteScale},
      {"scale above range", [] { ScaleSprite(1, 250001); }, err::kSpriteScale},
      {"scale NaN", [] { ScaleSprite(1, std::nanf("")); }, err::kSpriteScale},
      {"scale infinite", [] { ScaleSprite(1, INFINITY); }, err::kSpriteScale},
      {"stretch NaN", [] { StretchSprite(1, 100, std::nanf("")); }, err::kSpriteScale},
      {"negative size", [] { SizeSprite(1, 4, -1); }, err::kSpriteSize},
      {"alpha", [] { SetSpriteAlpha(1, 256); }, err::kSpriteAlpha},
      {"negative alpha", [] { SetSpriteAlpha(1, -1); }, err::kSpriteAlpha},
      {"colour", [] { SetSpriteDiffuse(1, 0, 300, 0); }, err::kSpriteColour},
      {"corner", [] { SetSpriteTextureCoord(1, 4, 0, 0); }, err::kSpriteCorner},
      {"negative corner", [] { SetSpriteTextureCoord(1, -1, 0, 0); }, err::kSpriteCorner},
      {"image number", [] { SetSpriteImage(1, 0); }, err::kSpriteImageOrFrameRange},
      {"set with image 0", [] { SetSprite(1, 9, 9, 0); }, err::kSpriteImageOrFrameRange},
      {"draw mode", [] { SetSpriteDrawMode(1, 3, 0); }, err::kSpriteBackSaveMode},
      {"transparency", [] { SetSpriteDrawMode(1, 0, 2); }, err::kSpriteTransparency},
      {"clone onto itself", [] { CloneSprite(1, 1); }, err::kSpriteExists},
      {"missing sprite", [] { RotateSprite(7, 3); }, err::kSpriteMissing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.call();
    EXPECT_EQ(engine.TakeError(), k.error);
    EXPECT_EQ(std::memcmp(&before, FindSprite(1), sizeof(SpriteRecord)), 0);
  }
  // 250000 % is the largest accepted scale; a 10-pixel image becomes 25000 wide.
  ScaleSprite(1, 250000);
  EXPECT_EQ(engine.TakeError(), 0);
  EXPECT_EQ(SpriteScaleX(1), 250000);
  EXPECT_EQ(SpriteWidth(1), 25000);
}

TEST_F(SpriteTable, NonFiniteAndHugeValuesStayDefined) {
  engine.AddImage(1, 10, 10);
  SetSprite(1, 50, 60, 1);
  // Non-finite distances are ignored and leave the position as it was.
  for (float d : {std::nanf(""), INFINITY, -INFINITY}) {
    MoveSprite(1, d);
    EXPECT_EQ(SpriteX(1), 50);
    EXPECT_EQ(SpriteY(1), 60);
  }
  // Angles are kept as given; every quad stays finite.
  for (float a : {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 3.0e9f, -720.25f}) {
    SCOPED_TRACE(a);
    RotateSprite(1, a);
    const float got = SpriteAngle(1);
    if (std::isnan(a)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, a);
    }
    for (const SpriteVertex& v : FindSprite(1)->quad) {
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
    MoveSprite(1, 3);
    EXPECT_TRUE(std::isfinite(FindSprite(1)->x));
  }
  // A non-finite heading draws unturned.
  RotateSprite(1, std::nanf(""));
  const SpriteRecord* r = FindSprite(1);
  // A NaN heading gives the same quad as angle 0.
  ExpectQuad(1, ReferenceQuad(r->x, r->y, 0, 0, 10, 10, 1, 1, 0, 0, 0.0f));

  // Far-away positions and extreme offsets saturate instead of overflowing.
  RotateSprite(1, 90);
  MoveSprite(1, 3.0e38f);
  // A move far past the int range reports INT_MAX.
  EXPECT_EQ(SpriteX(1), INT_MAX);
  OffsetSprite(1, INT_MIN, INT_MAX);
  ScaleSprite(1, 250000);
  // Extreme offsets at the largest scale must still give numbers, not NaN.
  for (const SpriteVertex& v : FindSprite(1)->quad) EXPECT_FALSE(std::isnan(v.x));
  SizeSprite(1, INT_MAX, INT_MAX);
  EXPECT_EQ(SpriteWidth(1), INT_MAX);
}

TEST_F(SpriteTable, BackdropModeFollowsCreationAndDeletion) {
  EXPECT_EQ(TheSpriteState().backdropMode, 0);
  // The first creation attempt switches the mode from 0 to 2, even though this one fails because
  // image 5 is missing.
  SetSprite(1, 0, 0, 5);  // image 5 is not loaded: 501, yet the mode switches once
  EXPECT_EQ(engine.TakeError(), err::kSpriteImageOrFrameRange);
  EXPECT_EQ(SpriteExist(1), 0);
  EXPECT_EQ(TheSpriteState().backdropMode, 2);
  engine.AddImage(5, 4, 4);
  SetSprite(1, 0, 0, 5);
  SetSprite(2, 0, 0, 5);
  DeleteSprite(1);
  EXPECT_EQ(TheSpriteState().backdropMode, 2);
  DeleteSprite(2);
  // Deleting the last sprite returns the mode to 0, and creating again does not switch it back.
  EXPECT_EQ(TheSpriteState().backdropMode, 0);
  SetSprite(3, 0, 0, 5);
  EXPECT_EQ(TheSpriteState().backdropMode, 0);  // the automatic switch happens once only
  // The first argument sets the table-wide mode and the second sets this sprite's transparency.
  SetSpriteDrawMode(3, 1, 0);
  EXPECT_EQ(TheSpriteState().backdropMode, 1);
  EXPECT_EQ(FindSprite(3)->transparent, 0);
  // Setting a draw mode on a free id creates a sprite with image -1.
  SetSpriteDrawMode(4, 2, 1);  // creates a sprite without image
  EXPECT_EQ(SpriteExist(4), 1);
  EXPECT_EQ(SpriteImage(4), -1);
  EXPECT_EQ(engine.TakeError(), 0);
}

TEST_F(SpriteTable, CloneColoursVisibilityAndPriority) {
  engine.AddImage(1, 10, 10);
  SetSprite(1, 20, 30, 1);
  SetSpriteAlpha(1, 128);
  SetSpriteDiffuse(1, 10, 20, 30);
  // The diffuse colour packs alpha, red, green and blue from high byte to low: 128, 10, 20, 30
  // give 0x800A141E.
  EXPECT_EQ(FindSprite(1)->quad[2].diffuse, 0x800A141Eu);
  // The clone is byte-identical to its source and goes last in the table's order.
  CloneSprite(1, 9);
  EXPECT_EQ(std::memcmp(FindSprite(1), FindSprite(9), sizeof(SpriteRecord)), 0);
  EXPECT_EQ(TheSpriteState().table.NumberAt(TheSpriteState().table.Size() - 1), 9);
  HideAllSprites();
  EXPECT_EQ(SpriteVisible(1) + SpriteVisible(9), 0);
  ShowSprite(9);
  EXPECT_EQ(SpriteVisible(9), 1);
  SetSpritePriority(9, 7);
  SetSpritePriority(1, 2);
  // maxPriority stays at the highest value set, 7, after sprite 1 gets the lower value 2.
  EXPECT_EQ(TheSpriteState().maxPriority, 7);
  EXPECT_EQ(SpriteRed(9), 10);
  EXPECT_EQ(SpriteAlpha(9), 128);
}

TEST_F(SpriteTable, ImageChangesReachTheSprites) {
  engine.AddImage(1, 10, 10);
  SetSprite(1, 0, 0, 1);
  Fake().images[1] = FakeImage{20, 30, 0.5f, 0.25f, FakeTexture(50)};
  // The refresh re-reads image 1's size, texture and limits into the sprite that shows it.
  engine.table.sprites.RefreshImages(1);
  const SpriteRecord* r = FindSprite(1);
  EXPECT_EQ(r->width, 20);
  EXPECT_EQ(r->height, 30);
  EXPECT_EQ(r->texture, FakeTexture(50));
  EXPECT_EQ(r->uLimit, 0.5f);
  // A deleted image reads as no image: size -1, no texture, whole-texture limits; the quad
  // already computed is kept.
  const SpriteRecord before = *r;
  Fake().images.erase(1);
  engine.table.sprites.RefreshImages(1);
  EXPECT_EQ(r->texture, nullptr);
  EXPECT_EQ(r->width, -1);
  EXPECT_EQ(r->height, -1);
  EXPECT_EQ(r->uLimit, 1.0f);
  EXPECT_EQ(r->vLimit, 1.0f);
  EXPECT_EQ(std::memcmp(r->quad, before.quad, sizeof r->quad), 0);
  EXPECT_EQ(engine.TakeError(), 0);
}

}  // namespace
