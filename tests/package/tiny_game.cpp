// mygame.cpp: a tank that drives where the arrow keys say.
#include "engine/tread.h"

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);  // magenta pixels are transparent
  LoadImage("tank.bmp", 1);
  SetSprite(1, 320, 240, 1);
  ScaleSprite(1, 25);
  OffsetSprite(1, 156, 73);       // turn about the middle of the 312x146 picture
  while (ContinueLoop()) {        // until Escape or the window closes
    if (LeftKey()) RotateSprite(1, SpriteAngle(1) - 3);
    if (RightKey()) RotateSprite(1, SpriteAngle(1) + 3);
    if (UpKey()) MoveSprite(1, 3);
    Text(10, 10, Str(SpriteX(1)));
    Sync();                       // draws the sprites and shows the frame
  }
}
