// The substitute engine keeps the command surface's id, failure and geometry rules, so the
// game's tests mean what they say.
#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/tread.h"
#include "tests/game/test_engine.h"

namespace {

namespace te = test_engine;

class Substitute : public ::testing::Test {
 protected:
  void SetUp() override {
    te::Reset(1);
    te::AddImageFile("box.bmp", 100, 50);
    te::AddImageFile("strip.bmp", 96, 40);
    te::AddImageFile("ten.bmp", 10, 10);
  }
  static std::int32_t LastError() { return te::Errors().empty() ? 0 : te::Errors().back(); }
};

TEST_F(Substitute, FailingCommandsReportTheirCodeAndChangeNothing) {
  LoadImage("box.bmp", 1);
  SetSprite(1, 10, 20, 1);
  struct Case {
    const char* name;
    std::function<void()> call;
    std::int32_t code;
  };
  const Case cases[] = {
      {"sprite 0", [] { SetSprite(0, 1, 1, 1); }, err::kSpriteIdRange},
      {"image 0", [] { SetSprite(2, 1, 1, 0); }, err::kSpriteImageOrFrameRange},
      {"image not loaded", [] { SetSprite(2, 1, 1, 7); }, err::kSpriteImageOrFrameRange},
      {"missing sprite", [] { MoveSprite(9, 5); }, err::kSpriteMissing},
      {"too big an id", [] { DeleteSprite(22000001); }, err::kSpriteIdRange},
      {"scale out of range", [] { ScaleSprite(1, -1); }, err::kSpriteScale},
      {"strip on an existing sprite", [] { CreateAnimatedSprite(1, "strip.bmp", 3, 1, 5); },
       err::kSpriteExists},
      {"missing image file", [] { LoadImage("none.bmp", 3); }, err::kImageLoad},
      {"delete missing image", [] { DeleteImage(4); }, err::kImageMissing},
      {"missing sound file", [] { LoadSound("none.wav", 15); }, err::kSoundLoad},
      {"play missing music", [] { PlayMusic(17); }, err::kMusicMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_EQ(LastError(), c.code);
  }
  EXPECT_FALSE(te::Sprite(2));
  EXPECT_FALSE(te::ImageExists(5));  // the strip was not loaded
  EXPECT_EQ(te::Sprite(1)->scale, 1.0f);
  EXPECT_EQ(SpriteX(9), -1);
  EXPECT_EQ(SpriteWidth(9), -1);
  EXPECT_EQ(SpriteAngle(9), -1.0f);
  EXPECT_EQ(SpriteExist(9), 0);
  EXPECT_EQ(SpriteCollision(9, 1), 0);

  LoadImage("box.bmp", 0);  // out of range, and so a failed load
  EXPECT_EQ(te::Errors()[te::Errors().size() - 2], err::kImageIdRange);
  EXPECT_EQ(LastError(), err::kImageLoad);
  LoadImage("none.bmp", 1);  // a failed load empties the number
  EXPECT_FALSE(te::ImageExists(1));
}

TEST_F(Substitute, SizesAndBoxesFollowScaleHotSpotAndFrames) {
  LoadImage("box.bmp", 1);
  SetSprite(1, 200, 100, 1);
  ScaleSprite(1, 20);
  OffsetSprite(1, 10, 10);
  auto box = te::Sprite(1);
  EXPECT_EQ(box->left, 197.5f);
  EXPECT_EQ(box->right, 217.5f);
  EXPECT_EQ(box->top, 97.5f);
  EXPECT_EQ(box->bottom, 107.5f);
  EXPECT_EQ(SpriteWidth(1), 20);
  EXPECT_EQ(SpriteHeight(1), 10);

  CreateAnimatedSprite(2, "strip.bmp", 3, 1, 2);
  EXPECT_EQ(SpriteWidth(2), 32);
  EXPECT_EQ(SpriteHeight(2), 40);
  EXPECT_EQ(te::Sprite(2)->frame, 1);
  SetSpriteFrame(2, 3);
  EXPECT_EQ(te::Sprite(2)->frame, 3);
  SetSpriteFrame(2, 4);  // beyond the strip: ignored
  EXPECT_EQ(te::Sprite(2)->frame, 3);

  // Moving along headings: 90 is right, 0 is up; SetSprite keeps heading, hot spot and scale.
  RotateSprite(1, 90);
  MoveSprite(1, 10);
  EXPECT_EQ(SpriteX(1), 210);
  EXPECT_EQ(SpriteY(1), 100);
  SetSprite(1, 50, 60, 1);
  EXPECT_EQ(SpriteAngle(1), 90.0f);
  EXPECT_EQ(te::Sprite(1)->offsetX, 10);
  EXPECT_FLOAT_EQ(te::Sprite(1)->scale, 0.2f);
}

TEST_F(Substitute, CollisionIsABoxTestWithTheHitMemoryOfTheFirstSprite) {
  LoadImage("ten.bmp", 1);
  SetSprite(1, 100, 0, 1);  // x 99.5 to 109.5
  SetSprite(2, 110, 0, 1);  // x 109.5 to 119.5: a shared edge overlaps
  SetSprite(3, 121, 0, 1);
  EXPECT_EQ(SpriteCollision(1, 2), 1);
  EXPECT_EQ(SpriteCollision(1, 2), 1);  // sprite 2 never asked: reported every time
  EXPECT_EQ(SpriteCollision(1, 3), 0);
  EXPECT_EQ(SpriteCollision(2, 1), 1);  // now sprite 2 remembers the contact...
  EXPECT_EQ(SpriteCollision(1, 2), 0);  // ...and hides it from sprite 1
  EXPECT_EQ(SpriteCollision(1, 0), 0);  // also from a search
  EXPECT_EQ(SpriteCollision(1, 99), 0);
  EXPECT_EQ(SpriteCollision(3, 0), 0);
  SetSprite(4, 125, 5, 1);
  EXPECT_EQ(SpriteCollision(3, 0), 4);  // a search answers with the sprite's number
}

TEST_F(Substitute, MusicPlaysOnceFromWhereItStandsAndStopRewinds) {
  te::AddMediaFile("song.mp3");
  LoadMusic("song.mp3", 17);
  PlayMusic(17);
  PlayMusic(17);
  EXPECT_EQ(te::Music(17)->startsFromTop, 1);
  StopMusic(17);
  EXPECT_FALSE(te::Music(17)->playing);
  PlayMusic(17);
  EXPECT_EQ(te::Music(17)->startsFromTop, 2);
  LoadMusic("song.mp3", 17);
  EXPECT_EQ(LastError(), err::kMusicExists);
  EXPECT_TRUE(te::Music(17)->playing);
}

}  // namespace
