// Text and strings: numbers to text and back, cutting and changing text, all drawn with Text.
#include "engine/tread.h"

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);
  LoadImage("shot.bmp", 1);
  SetSprite(1, 600, 440, 1);  // a sprite: the engine clears the backdrop every frame

  const char* title = "Tread Arena";
  int frame = 0;
  while (ContinueLoop()) {
    Text(20, 20, Upper(title));
    Text(20, 40, Lower(title));
    Text(20, 60, Left(title, 5));
    Text(120, 60, Right(title, 5));
    Text(20, 80, Mid(title, 7));                     // one character, counted from 1
    Text(20, 110, Str(Len(title)));                  // 11
    Text(20, 130, StrFloat(ValFloat("3.25") * 2));   // 6.5
    Text(20, 150, Hex(48879));                       // BEEF
    Text(20, 170, Bin(5));                           // %000...0101
    Text(20, 190, Chr(Asc("A") + 1));                // B
    Text(20, 220, Space(8));
    Text(20, 240, "Frame");
    Text(80, 240, Str(frame++));
    Sync();
  }
}
