#include "game/player_tank.h"

#include "engine/tread.h"
#include "game/game_ids.h"
#include "game/game_state.h"

void PlayerTank::SetUp() {
  LoadImage("tank.bmp", kTankImage);
  LoadImage("shot.bmp", kShotImage);
  LoadSound("lazer.wav", kLaserSound);
  SetSprite(kTankSprite, 500, 405, kTankImage);
  ScaleSprite(kTankSprite, 20);
  // The hot spot is derived from the start position, so it always comes out as (156, 73).
  const int x = SpriteX(kTankSprite);
  const int y = SpriteY(kTankSprite);
  OffsetSprite(kTankSprite, static_cast<int>(x / 3.2), static_cast<int>(y / 5.5));
}

void PlayerTank::Drive() {
  GameState& game = Game();
  if (RightKey()) {
    game.playerAngle += 5;
    RotateSprite(kTankSprite, static_cast<float>(game.playerAngle));
  }
  if (LeftKey()) {
    game.playerAngle -= 6;  // turns a little faster to the left than to the right
    RotateSprite(kTankSprite, static_cast<float>(game.playerAngle));
  }
  if (UpKey()) MoveSprite(kTankSprite, 4);
  if (DownKey()) MoveSprite(kTankSprite, -4);

  // One shot at a time: a new one only once the last has gone.
  if (SpaceKey() && SpriteExist(kShotSprite) == 0) {
    const int x = SpriteX(kTankSprite);
    const int y = SpriteY(kTankSprite);
    SetSprite(kShotSprite, x, y, kShotImage);
    RotateSprite(kShotSprite, SpriteAngle(kTankSprite));
    PlaySound(kLaserSound);
  }

  // Runs whether or not a shot exists; with none, the engine just records error codes.
  const int halfWidth = SpriteWidth(kShotSprite) / 2;
  const int halfHeight = SpriteHeight(kShotSprite) / 2;
  OffsetSprite(kShotSprite, halfWidth, halfHeight);
  MoveSprite(kShotSprite, 10);
  ScaleSprite(kShotSprite, 50);
}

void PlayerTank::KeepInArena() {
  // Each test reads the position anew, after any wrap made by the one before.
  if (SpriteX(kTankSprite) > 640) SetSprite(kTankSprite, 10, SpriteY(kTankSprite), kTankImage);
  if (SpriteX(kTankSprite) < 1) SetSprite(kTankSprite, 630, SpriteY(kTankSprite), kTankImage);
  if (SpriteY(kTankSprite) < 0) SetSprite(kTankSprite, SpriteX(kTankSprite), 470, kTankImage);
  if (SpriteY(kTankSprite) > 480) SetSprite(kTankSprite, SpriteX(kTankSprite), 10, kTankImage);

  if (SpriteX(kShotSprite) < 0 || SpriteX(kShotSprite) > 640) DeleteSprite(kShotSprite);
  if (SpriteY(kShotSprite) < 0 || SpriteY(kShotSprite) > 480) DeleteSprite(kShotSprite);
}
