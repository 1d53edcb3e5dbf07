// Evening lake: a picture drawn with the 2D drawing commands alone. A shaded sky, stars, a sun
// of circles, two mountain ranges of lines, pines copied along the shore, and a lake that
// mirrors it all with area copies and is tinted and rippled through direct pixel access.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/tread.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kHorizon = 300;
constexpr int kSunX = 320, kSunY = 238, kSunRadius = 40;

std::uint32_t g_seed = 2026;
int Random(int n) {
  g_seed = g_seed * 1664525u + 1013904223u;
  return static_cast<int>((g_seed >> 8) % static_cast<std::uint32_t>(n));
}

// a + (b - a) * t per channel, t from 0 to 1.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t) {
  auto channel = [t](int p, int q) { return static_cast<int>(p + (q - p) * t); };
  return MakeColour(channel(ColourRed(a), ColourRed(b)), channel(ColourGreen(a), ColourGreen(b)),
                    channel(ColourBlue(a), ColourBlue(b)));
}

void Sky() {
  // Colours: bottom left, top left, bottom right, top right.
  DrawGradientBox(0, 0, kWidth, kHorizon, MakeColour(250, 140, 90), MakeColour(24, 18, 70),
                  MakeColour(255, 190, 120), MakeColour(50, 30, 100));
  // A warm haze over the horizon, see-through at its top.
  DrawGradientBox(0, 190, kWidth, kHorizon, 0xC0FFB070, 0x00FFB070, 0xC0FFD090, 0x00FFD090);
  for (int i = 0; i < 140; ++i) {
    const int x = Random(kWidth), y = Random(150);
    const int glow = 150 + Random(106) - y / 2;
    SetInk(MakeColour(glow, glow, glow + 20 > 255 ? 255 : glow + 20), 0);
    DrawDot(x, y);
  }
}

void Sun() {
  // Rings of light first, fading into the sky, then the disc of concentric circles.
  for (int r = kSunRadius + 30; r > kSunRadius; r -= 3) {
    const float t = static_cast<float>(r - kSunRadius) / 30.0f;
    SetInk(Mix(MakeColour(255, 220, 140), ReadPoint(kSunX, kSunY - r), t), 0);
    DrawCircle(kSunX, kSunY, r);
  }
  for (int r = kSunRadius; r >= 0; --r) {
    SetInk(Mix(MakeColour(255, 250, 210), MakeColour(255, 170, 60), static_cast<float>(r) / kSunRadius), 0);
    DrawCircle(kSunX, kSunY, r);
    DrawCircle(kSunX + 1, kSunY, r);  // a second, shifted walk closes the gaps between rings
  }
}

// A range of vertical lines from its ridge down to the horizon, rising by `bowl` towards the
// edges of the picture around a valley in the middle.
void Range(float base, float height, float bowl, float phase, std::uint32_t top, std::uint32_t foot) {
  for (int x = 0; x < kWidth; ++x) {
    const float f = static_cast<float>(x);
    const float edge = (f - kWidth / 2) / (kWidth / 2);
    const float ridge = base - bowl * edge * edge -
                        height * (0.55f + 0.30f * std::sin(f * 0.011f + phase) +
                                  0.15f * std::sin(f * 0.037f + 2.0f * phase));
    const int y = static_cast<int>(ridge);
    SetInk(Mix(top, foot, ridge / kHorizon), 0);
    DrawLine(x, y, x, kHorizon);
  }
}

// One pine at x, then copies of it along the shore.
void Pines() {
  const int x = 40, foot = kHorizon;
  SetInk(MakeColour(14, 22, 24), 0);
  for (int row = 0; row < 48; ++row) {
    const int half = (row % 12) * (row / 12 + 2) / 5 + 1;
    DrawLine(x - half, foot - 52 + row, x + half + 1, foot - 52 + row);
  }
  SetInk(MakeColour(30, 20, 16), 0);
  DrawBox(x - 1, foot - 6, x + 2, foot);
  const int spots[] = {66, 92, 118, 534, 562, 590, 616};
  for (int s : spots) CopyArea(x - 14, foot - 54, 28, 54, s - 14, foot - 54 + (s % 3));
}

// The lake mirrors everything above the horizon, one row at a time.
void Lake() {
  for (int y = kHorizon; y < kHeight; ++y) CopyArea(0, 2 * kHorizon - 1 - y, kWidth, 1, 0, y);
  // Darken and cool the mirror, deeper water darker, and shift rows into ripples.
  LockPixels();
  for (int y = kHorizon; y < kHeight; ++y) {
    const float depth = static_cast<float>(y - kHorizon) / (kHeight - kHorizon);
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t c = ReadPoint(x, y);
      const float keep = 0.72f - 0.35f * depth;
      DrawColouredDot(x, y, MakeColour(static_cast<int>(ColourRed(c) * keep),
                                        static_cast<int>(ColourGreen(c) * keep + 8),
                                        static_cast<int>(ColourBlue(c) * keep + 26)));
    }
    const int shift = static_cast<int>(3.0f * std::sin(static_cast<float>(y) * 0.45f));
    std::uint8_t* row = PixelsPointer() + static_cast<std::ptrdiff_t>(y) * PixelsPitch();
    const int bytes = PixelBytes();
    if (shift > 0)
      std::memmove(row + shift * bytes, row, static_cast<std::size_t>(kWidth - shift) * bytes);
    else if (shift < 0)
      std::memmove(row, row - shift * bytes, static_cast<std::size_t>(kWidth + shift) * bytes);
  }
  UnlockPixels();
  // Ripples round the sun's reflection, and the shore line.
  for (int i = 0; i < 5; ++i) {
    SetInk(Mix(MakeColour(255, 200, 140), MakeColour(60, 60, 110), i / 5.0f), 0);
    DrawEllipse(kSunX, 2 * kHorizon - kSunY + 8, 30 + 26 * i, 3 + 4 * i);
  }
  SetInk(MakeColour(20, 24, 30), 0);
  DrawLine(0, kHorizon, kWidth, kHorizon);
  DrawBox(0, kHorizon + 1, kWidth, kHorizon + 3);
}

}  // namespace

void GameMain() {
  SyncOn();
  SyncRate(30);
  ClearScreen(MakeColour(8, 6, 24));
  Sky();
  Sun();
  Range(285.0f, 50.0f, 90.0f, 0.6f, MakeColour(92, 64, 120), MakeColour(150, 90, 120));
  Range(300.0f, 40.0f, 110.0f, 2.3f, MakeColour(34, 28, 56), MakeColour(40, 30, 48));
  Pines();
  Lake();

  // Stars twinkle: each frame a few of them brighten or fade.
  while (ContinueLoop()) {
    for (int i = 0; i < 12; ++i) {
      const int x = Random(kWidth), y = Random(120);
      if (ColourBlue(ReadPoint(x, y)) > 120) DrawColouredDot(x, y, MakeColour(255, 255, 230));
    }
    Sync();
  }
}
