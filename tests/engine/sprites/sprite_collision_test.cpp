#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/errors.h"
#include "engine/sprites/sprite_table.h"
#include "engine/tread.h"
#include "fake_images.h"

namespace {

class SpriteCollisionTest : public ::testing::Test {
 protected:
  SpriteCollisionTest() { engine.AddImage(1, 10, 10); }
  SpriteEngine engine;
};

TEST_F(SpriteCollisionTest, BoxesTouchOverlapOrMiss) {
  // Sprite 1 covers [99.5, 109.5] in x and y.
  SetSprite(1, 100, 100, 1);
  struct Case {
    int x, y;
    float angle;
    int overlap;
  } cases[] = {
      {110, 100, 0, 1},   // shared edge at 109.5
      {111, 100, 0, 0},   // a one-pixel gap
      {109, 100, 0, 1},   // one pixel overlap
      {100, 110, 0, 1},   // shared edge below
      {100, 111, 0, 0},
      {90, 90, 0, 1},     // corner to corner
      {89, 89, 0, 0},
      {113, 100, 45, 1},  // the box around the turned quad reaches back to 107.4
      {117, 100, 45, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " angle " << k.angle);
    SetSprite(2, k.x, k.y, 1);
    RotateSprite(2, k.angle);
    EXPECT_EQ(SpriteOverlap(1, 2), k.overlap);
    EXPECT_EQ(SpriteOverlap(2, 1), k.overlap);
    EXPECT_EQ(SpriteCollision(1, 2), k.overlap);
  }
  // Hidden sprites collide too.
  SetSprite(2, 105, 105, 1);
  RotateSprite(2, 0);
  HideSprite(2);
  EXPECT_EQ(SpriteOverlap(1, 2), 1);
  EXPECT_EQ(engine.TakeError(), 0);
}

TEST_F(SpriteCollisionTest, LastHitSuppressesTheOtherSidesReport) {
  SetSprite(11, 50, 50, 1);
  SetSprite(3, 55, 55, 1);
  // Sprite 3 never asks: every call from 11 reports the contact.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SpriteCollision(11, 3), 1);
  EXPECT_EQ(FindSprite(11)->lastHit, 1);

  // 3 asks and finds the contact; 11 sees nothing from 3 now (3's lastHit is 1)...
  EXPECT_EQ(SpriteCollision(3, 11), 0);  // 11's lastHit is set, so 3 hears nothing either
  EXPECT_EQ(FindSprite(3)->lastHit, 1);
  EXPECT_EQ(SpriteCollision(11, 3), 0);
  EXPECT_EQ(FindSprite(11)->lastHit, 1);

  // ...until 3's next call finds no contact.
  SetSprite(3, 300, 300, 1);
  EXPECT_EQ(SpriteCollision(3, 11), 0);
  EXPECT_EQ(FindSprite(3)->lastHit, 0);
  SetSprite(3, 55, 55, 1);
  EXPECT_EQ(SpriteCollision(11, 3), 1);

  // A clone carries lastHit; a new sprite starts at 0.
  CloneSprite(11, 12);
  EXPECT_EQ(FindSprite(12)->lastHit, 1);
  SetSprite(13, 0, 0, 1);
  EXPECT_EQ(FindSprite(13)->lastHit, 0);
}

TEST_F(SpriteCollisionTest, SearchWithZeroGoesInCreationOrder) {
  SetSprite(1, 100, 100, 1);
  SetSpriteDrawMode(5, 2, 1);  // no image: never collides
  OffsetSprite(5, -100, -100);  // its box now touches sprite 1's edge
  SetSprite(7, 104, 104, 1);
  SetSprite(2, 102, 102, 1);
  SetSprite(9, 500, 500, 1);
  EXPECT_EQ(SpriteOverlap(1, 0), 7);
  EXPECT_EQ(SpriteCollision(1, 0), 7);
  EXPECT_EQ(FindSprite(1)->lastHit, 7);
  EXPECT_EQ(SpriteOverlap(9, 0), 0);
  EXPECT_EQ(SpriteCollision(9, 0), 0);
  EXPECT_EQ(SpriteOverlap(5, 0), 0);
  EXPECT_EQ(SpriteOverlap(1, 5), 0);
  // The found sprite's own lastHit decides, as with a named sprite.
  EXPECT_EQ(SpriteCollision(7, 1), 0);  // 1's lastHit is 7
  EXPECT_EQ(FindSprite(7)->lastHit, 1);
  EXPECT_EQ(SpriteCollision(1, 0), 0);  // 7 now remembers the contact itself
  EXPECT_EQ(FindSprite(1)->lastHit, 7);
  EXPECT_EQ(engine.TakeError(), 0);
}

TEST_F(SpriteCollisionTest, BadNumbersAndMissingSprites) {
  SetSprite(11, 10, 10, 1);
  EXPECT_EQ(SpriteCollision(11, 99), 0);
  EXPECT_EQ(engine.TakeError(), 0);
  EXPECT_EQ(SpriteOverlap(11, 99), 0);
  EXPECT_EQ(engine.TakeError(), err::kSpriteMissing);
  EXPECT_EQ(SpriteCollision(98, 11), 0);
  EXPECT_EQ(engine.TakeError(), err::kSpriteMissing);
  for (auto [a, b] : {std::pair{0, 1}, {-5, 1}, {11, -1}, {11, 22000001}, {22000001, 11}}) {
    EXPECT_EQ(SpriteCollision(a, b), 0);
    EXPECT_EQ(engine.TakeError(), err::kSpriteIdRange);
    EXPECT_EQ(SpriteOverlap(a, b), 0);
    EXPECT_EQ(engine.TakeError(), err::kSpriteIdRange);
  }
}

TEST_F(SpriteCollisionTest, FarAwaySpritesGetTheirOwnBoxes) {
  SetSprite(1, 150000, 0, 1);
  SetSprite(2, 200000, 0, 1);
  EXPECT_EQ(SpriteOverlap(1, 2), 0);
  SetSprite(2, 150005, 5, 1);
  EXPECT_EQ(SpriteOverlap(1, 2), 1);
  // A corner that is not a number makes a box that overlaps nothing.
  FindSprite(2)->quad[3].y = std::nanf("");
  EXPECT_EQ(SpriteOverlap(1, 2), 0);
  EXPECT_EQ(SpriteOverlap(2, 1), 0);
}

}  // namespace
