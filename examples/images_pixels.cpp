// Images and pixel access: a small image repainted pixel by pixel into a colour gradient,
// a pixel read back from the tank picture, and images pasted straight into the frame.
#include "engine/tread.h"

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);
  LoadImage("tank.bmp", 1);
  LoadImage("shot.bmp", 2);  // 16x16, repainted below

  LockImage(2);
  for (int y = 0; y < ImageHeight(2); ++y)
    for (int x = 0; x < ImageWidth(2); ++x) SetImagePixel(2, x, y, 255, x * 16, y * 16, 128);
  UnlockImage(2);
  SetSprite(1, 360, 200, 2);
  ScaleSprite(1, 1000);  // 160x160, each pixel a 10x10 block

  LockImage(1);
  const int middle = GetImagePixel(1, 156, 73);  // 0xRRGGBB
  UnlockImage(1);

  while (ContinueLoop()) {
    PasteImage(1, 20, 60, 1);  // drawn at once, keyed pixels left out
    Text(20, 20, "Tank size:");
    Text(110, 20, Str(ImageWidth(1)));
    Text(150, 20, Str(ImageHeight(1)));
    Text(20, 240, "Middle pixel:");
    Text(130, 240, Hex(middle));
    Sync();
  }
}
