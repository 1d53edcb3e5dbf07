// A scrolling minimap: a 1280x960 world is drawn once into an off-screen bitmap, the screen
// shows the part around a tank driving round it, and a minimap in the corner, redrawn into a
// bitmap of its own each frame, marks the tank and the part of the world on screen.
#include <cmath>
#include <cstdint>

#include "engine/tread.h"

namespace {

constexpr int kWorld = 1, kMapBase = 2, kMap = 3;  // bitmaps
constexpr int kTankImage = 1, kTankSprite = 1;
constexpr int kWorldW = 1280, kWorldH = 960, kScreenW = 640, kScreenH = 480;
constexpr int kMapW = 160, kMapH = 120;  // an eighth of the world
constexpr int kMapX = kScreenW - kMapW - 8, kMapY = 8;

std::uint32_t g_seed = 7;
int Random(int n) {
  g_seed = g_seed * 1664525u + 1013904223u;
  return static_cast<int>((g_seed >> 8) % static_cast<std::uint32_t>(n));
}

void DrawWorld() {
  MakeBitmap(kWorld, kWorldW, kWorldH);
  SetCurrentBitmap(kWorld);
  DrawGradientBox(0, 0, kWorldW, kWorldH, MakeColour(60, 110, 40), MakeColour(90, 140, 60),
                  MakeColour(40, 90, 50), MakeColour(70, 130, 70));
  // Fields, ponds and a few woods.
  for (int i = 0; i < 40; ++i) {
    const int x = Random(kWorldW - 120), y = Random(kWorldH - 90);
    SetInk(MakeColour(150 + Random(60), 130 + Random(50), 60), 0);
    DrawBox(x, y, x + 40 + Random(80), y + 30 + Random(60));
  }
  for (int i = 0; i < 12; ++i) {
    const int x = 60 + Random(kWorldW - 120), y = 60 + Random(kWorldH - 120), r = 15 + Random(30);
    SetInk(MakeColour(40, 90, 200), 0);
    for (int k = r; k >= 0; --k) DrawCircle(x, y, k);
  }
  for (int i = 0; i < 400; ++i) {
    const int x = Random(kWorldW - 6), y = Random(kWorldH - 6);
    SetInk(MakeColour(20, 70 + Random(40), 20), 0);
    DrawBox(x, y, x + 6, y + 6);
  }
  // A road round the world, the tank's route.
  SetInk(MakeColour(110, 100, 90), 0);
  for (int w = -4; w <= 4; ++w) DrawEllipse(kWorldW / 2, kWorldH / 2, 480 + w, 340 + w);
  // Grid lines every 160 pixels, so the scrolling shows.
  SetInk(MakeColour(30, 60, 30), 0);
  for (int x = 0; x < kWorldW; x += 160) DrawLine(x, 0, x, kWorldH);
  for (int y = 0; y < kWorldH; y += 160) DrawLine(0, y, kWorldW, y);
  // The minimap's picture: the whole world shrunk once.
  MakeBitmap(kMapBase, kMapW, kMapH);
  CopyBitmap(kWorld, kMapBase);
  MakeBitmap(kMap, kMapW, kMapH);
  SetCurrentBitmap(0);
}

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

}  // namespace

void GameMain() {
  SyncOn();
  SyncRate(60);
  DrawWorld();
  SetImageColorKey(255, 0, 255);
  LoadImage("tank.bmp", kTankImage);
  SetSprite(kTankSprite, 0, 0, kTankImage);
  OffsetSprite(kTankSprite, ImageWidth(kTankImage) / 2, ImageHeight(kTankImage) / 2);
  ScaleSprite(kTankSprite, 25.0f);
  float angle = 0.0f;
  while (ContinueLoop()) {
    // The tank drives clockwise along the road; the view follows it, held inside the world.
    angle += 0.9f;
    const float a = angle * 3.14159265f / 180.0f;
    const int tankX = kWorldW / 2 + static_cast<int>(std::lround(480.0 * std::sin(a)));
    const int tankY = kWorldH / 2 - static_cast<int>(std::lround(340.0 * std::cos(a)));
    const int viewX = Clamp(tankX - kScreenW / 2, 0, kWorldW - kScreenW);
    const int viewY = Clamp(tankY - kScreenH / 2, 0, kWorldH - kScreenH);
    CopyBitmapArea(kWorld, viewX, viewY, viewX + kScreenW, viewY + kScreenH, 0, 0, 0, kScreenW, kScreenH);

    // The minimap: the shrunk world, the view's frame and the tank, drawn into its bitmap.
    CopyBitmap(kMapBase, kMap);
    SetCurrentBitmap(kMap);
    const int l = viewX / 8, t = viewY / 8, r = (viewX + kScreenW) / 8 - 1, b = (viewY + kScreenH) / 8 - 1;
    SetInk(MakeColour(255, 255, 255), 0);
    DrawLine(l, t, r, t);
    DrawLine(r, t, r, b);
    DrawLine(r, b, l, b);
    DrawLine(l, b, l, t);
    SetInk(MakeColour(255, 40, 40), 0);
    DrawBox(tankX / 8 - 2, tankY / 8 - 2, tankX / 8 + 2, tankY / 8 + 2);
    SetCurrentBitmap(0);
    SetInk(MakeColour(0, 0, 0), 0);
    DrawBox(kMapX - 2, kMapY - 2, kMapX + kMapW + 2, kMapY + kMapH + 2);
    CopyBitmapArea(kMap, 0, 0, kMapW, kMapH, 0, kMapX, kMapY, kMapX + kMapW, kMapY + kMapH);

    SetInk(MakeColour(255, 255, 255), 0);
    Text(8, 8, "Bitmap 1: the world, 1280x960");
    Text(8, 24, "Bitmap 3: the minimap, redrawn each frame");
    SetSprite(kTankSprite, tankX - viewX, tankY - viewY, kTankImage);
    RotateSprite(kTankSprite, angle);
    Sync();
  }
}
