// Mandelbrot from memory blocks: the set is worked out once into a block of iteration counts,
// and every frame a picture block is filled from them with a moving palette, made into an
// image and shown as a sprite.
#include <cstdint>

#include "engine/tread.h"

namespace {

constexpr int kWidth = 256, kHeight = 192, kMaxIterations = 64;
constexpr int kCounts = 1, kPicture = 2, kImage = 1, kSprite = 1;
constexpr int kHeader = 12;  // width, height, bits per pixel

// Integer fixed point (24 fraction bits), so the picture is the same on every machine.
constexpr int kShift = 24;
constexpr std::int64_t kOne = std::int64_t{1} << kShift;

int Iterations(std::int64_t cr, std::int64_t ci) {
  std::int64_t zr = 0, zi = 0;
  for (int i = 0; i < kMaxIterations; ++i) {
    const std::int64_t zr2 = (zr * zr) >> kShift, zi2 = (zi * zi) >> kShift;
    if (zr2 + zi2 > 4 * kOne) return i;
    zi = ((zr * zi) >> (kShift - 1)) + ci;
    zr = zr2 - zi2 + cr;
  }
  return kMaxIterations;
}

// A triangle wave 0..255..0 over 512 steps.
int Wave(int t) {
  t &= 511;
  return t < 256 ? t : 511 - t;
}

// Fills the picture block from the counts with the palette moved on by phase.
void Paint(int phase) {
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int n = MemblockByte(kCounts, i);
    int argb = static_cast<int>(0xFF000000u);  // inside the set: black
    if (n < kMaxIterations) {
      const int t = n * 12 + phase;
      argb |= Wave(t) << 16 | Wave(t + 170) << 8 | Wave(t + 340);
    }
    WriteMemblockDword(kPicture, kHeader + i * 4, argb);
  }
  MakeImageFromMemblock(kImage, kPicture);  // a sprite showing the image picks it up
}

}  // namespace

void GameMain() {
  SyncOn();
  SyncRate(60);

  // One byte per pixel: how many steps the point took to leave the set.
  MakeMemblock(kCounts, kWidth * kHeight);
  const std::int64_t step = kOne / 80;  // 3.2 units across 256 pixels
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::int64_t cr = -2 * kOne - kOne / 5 + x * step;
      const std::int64_t ci = -(kHeight / 2) * step + y * step;
      WriteMemblockByte(kCounts, y * kWidth + x, Iterations(cr, ci));
    }

  // The picture block: its header, then 32-bit pixels.
  MakeMemblock(kPicture, kHeader + kWidth * kHeight * 4);
  WriteMemblockDword(kPicture, 0, kWidth);
  WriteMemblockDword(kPicture, 4, kHeight);
  WriteMemblockDword(kPicture, 8, 32);

  Paint(0);
  SetSprite(kSprite, 64, 48, kImage);
  ScaleSprite(kSprite, 200);  // 512 x 384, in the middle of the screen

  for (int frame = 1; ContinueLoop(); ++frame) {
    Paint(frame * 6);
    Text(10, 10, "Mandelbrot set from a memory block");
    Sync();
  }
}
