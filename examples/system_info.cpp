// System info: the screen's size and the frame rate actually reached, on screen every frame,
// with a graph of the last frame times (every 40th frame is made slow on purpose), the display
// modes on offer and the memory the engine holds.
#include <string>

#include "engine/tread.h"

namespace {

constexpr int kGraphFrames = 150;

std::string Number(int value) { return Str(value); }  // Str's text is only kept until its next call

std::string Kilobytes(int bytes) { return Number((bytes + 1023) / 1024) + " KB"; }

void DrawFrameGraph(const int* times, int newest, int left, int bottom) {
  SetInk(MakeColour(60, 60, 90), 0);
  DrawLine(left, bottom - 15 * 3, left + kGraphFrames * 3, bottom - 15 * 3);  // 15 ms, 60 fps
  for (int i = 0; i < kGraphFrames; ++i) {
    const int ms = times[(newest + 1 + i) % kGraphFrames];
    const int height = ms * 3 > 120 ? 120 : ms * 3;
    SetInk(ms > 20 ? MakeColour(230, 90, 60) : MakeColour(90, 200, 120), 0);
    DrawBox(left + i * 3, bottom - height, left + i * 3 + 2, bottom);
  }
}

}  // namespace

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);
  LoadImage("tank.bmp", 1);
  SetSprite(1, 480, 300, 1);
  ScaleSprite(1, 40);
  OffsetSprite(1, SpriteWidth(1) / 2, SpriteHeight(1) / 2);
  MakeMemblock(1, 64 * 1024);  // so the memory line has a block to show

  int times[kGraphFrames] = {};
  int frame = 0;
  while (ContinueLoop()) {
    ClearScreen(MakeColour(16, 18, 32));
    SetInk(MakeColour(255, 255, 255), 0);
    Text(10, 10, ("Screen " + Number(ScreenWidth()) + " x " + Number(ScreenHeight()) + ", " +
                  Number(ScreenDepth()) + " bits").c_str());
    Text(10, 30, (Number(ScreenFPS()) + " frames a second, the last took " + Number(FrameTime()) +
                  " ms").c_str());
    Text(10, 50, ("Images " + Kilobytes(ImageMemory()) + ", sounds " + Kilobytes(SoundMemory()) +
                  ", blocks " + Kilobytes(MemblockMemory())).c_str());

    times[frame % kGraphFrames] = FrameTime();
    DrawFrameGraph(times, frame % kGraphFrames, 10, 200);

    SetInk(MakeColour(170, 170, 200), 0);
    Text(10, 220, (Number(DisplayModeCount()) + " display modes:").c_str());
    for (int m = 1; m <= DisplayModeCount(); ++m) {
      const int column = (m - 1) / 10, row = (m - 1) % 10;
      Text(10 + column * 150, 240 + row * 20,
           (Number(DisplayModeWidth(m)) + " x " + Number(DisplayModeHeight(m)) + " x " +
            Number(DisplayModeDepth(m)))
               .c_str());
    }

    RotateSprite(1, SpriteAngle(1) + 3.0f);
    MoveSprite(1, 3.0f);
    if (frame % 40 == 39) Wait(30);  // a slow frame for the graph
    ++frame;
    Sync();
  }
}
