// Hello sprite: one image becomes a sprite that drives in a circle, with a line of text.
#include "engine/tread.h"

void GameMain() {
  SyncOn();  // the loop presents each frame with Sync
  SyncRate(60);
  SetImageColorKey(255, 0, 255);  // magenta pixels are transparent
  LoadImage("tank.bmp", 1);
  SetSprite(1, 320, 240, 1);
  ScaleSprite(1, 40);
  OffsetSprite(1, SpriteWidth(1) / 2, SpriteHeight(1) / 2);  // turn about the centre

  while (ContinueLoop()) {
    RotateSprite(1, SpriteAngle(1) + 3.0f);
    MoveSprite(1, 4.0f);
    Text(10, 10, "Hello, sprite!");
    Sync();
  }
}
