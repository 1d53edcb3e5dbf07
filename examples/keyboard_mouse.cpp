// Keyboard and mouse: the arrow keys drive a tank, Space shows a shot, and a marker follows
// the mouse, which starts where PositionMouse puts it. Headless runs play the keys from
// examples/input/keyboard_mouse.txt.
#include "engine/tread.h"

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);
  LoadImage("tank.bmp", 1);
  LoadImage("shot.bmp", 2);
  SetSprite(1, 320, 300, 1);
  ScaleSprite(1, 25);
  OffsetSprite(1, 156, 73);  // turn about the middle of the 312x146 picture
  PositionMouse(500, 100);

  while (ContinueLoop()) {
    if (LeftKey()) RotateSprite(1, SpriteAngle(1) - 3);
    if (RightKey()) RotateSprite(1, SpriteAngle(1) + 3);
    if (UpKey()) MoveSprite(1, 3);
    if (DownKey()) MoveSprite(1, -2);
    if (SpaceKey()) {
      SetSprite(3, SpriteX(1), SpriteY(1), 2);
      RotateSprite(3, SpriteAngle(1));
      MoveSprite(3, 60);
    } else if (SpriteExist(3)) {
      DeleteSprite(3);
    }
    SetSprite(2, MouseX(), MouseY(), 2);
    Text(10, 10, "Scan code:");
    Text(100, 10, Str(ScanCode()));
    Text(10, 30, "Mouse:");
    Text(70, 30, Str(MouseX()));
    Text(110, 30, Str(MouseY()));
    Text(150, 30, Str(MouseClick()));
    Sync();
  }
}
