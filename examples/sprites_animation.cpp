// Sprites and animation: a three-frame strip played in a loop, a copy that turns about its
// centre, and a mirrored, half-transparent, wider copy.
#include "engine/tread.h"

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);                  // magenta pixels are transparent
  CreateAnimatedSprite(1, "enemy.bmp", 3, 1, 1);  // a 144x48 strip: three 48x48 frames
  SetSprite(1, 80, 180, 1);
  SizeSprite(1, 96, 96);  // each frame drawn at twice its size

  CloneSprite(1, 2);
  SetSprite(2, 340, 220, 1);
  OffsetSprite(2, 24, 24);  // the hot spot in the middle of the frame: it turns on the spot

  CloneSprite(1, 3);
  SetSprite(3, 460, 120, 1);
  MirrorSprite(3);
  SetSpriteAlpha(3, 128);
  SizeSprite(3, 192, 96);

  while (ContinueLoop()) {
    PlaySprite(1, 1, 3, 100);  // the next frame every 100 ms
    PlaySprite(3, 1, 3, 250);
    RotateSprite(2, SpriteAngle(2) + 3);
    Text(10, 10, "Frame:");
    Text(70, 10, Str(SpriteFrame(1)));
    Sync();
  }
}
