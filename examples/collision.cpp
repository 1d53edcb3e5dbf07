// Collision: two tanks drive at each other; when their pictures overlap they turn red,
// bounce back and drive on. SpriteCollision reports each contact once.
#include "engine/tread.h"

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);
  LoadImage("tank.bmp", 1);
  for (int id = 1; id <= 2; ++id) {
    SetSprite(id, id == 1 ? 100 : 540, 240, 1);
    ScaleSprite(id, 25);
    OffsetSprite(id, 156, 73);
    RotateSprite(id, id == 1 ? 90 : 270);  // facing each other
  }
  int hits = 0;
  while (ContinueLoop()) {
    MoveSprite(1, 4);
    MoveSprite(2, 4);
    if (SpriteCollision(1, 2)) {
      ++hits;
      RotateSprite(1, SpriteAngle(1) + 180);
      RotateSprite(2, SpriteAngle(2) + 180);
    }
    const int red = SpriteOverlap(1, 2) ? 0 : 255;  // red while they touch
    SetSpriteDiffuse(1, 255, red, red);
    SetSpriteDiffuse(2, 255, red, red);
    if (SpriteX(1) < 60 || SpriteX(1) > 580) RotateSprite(1, SpriteAngle(1) + 180);
    if (SpriteX(2) < 60 || SpriteX(2) > 580) RotateSprite(2, SpriteAngle(2) + 180);
    Text(10, 10, "Hits:");
    Text(60, 10, Str(hits));
    Sync();
  }
}
