// Direct pixel access and the single-pixel commands.
#include "engine/core/core_data.h"
#include "engine/draw2d/draw2d_state.h"
#include "engine/draw2d/pixel_rule.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace {

// Widens a stored 5- or 6-bit channel; the factors are single-precision constants multiplied
// in double, so green 10 gives 40 (10 x 4.0999999) and red 31 gives 257, limited to 255.
std::uint32_t Widen(std::uint32_t value, float factor) {
  const auto v = static_cast<std::uint32_t>(static_cast<double>(value) * static_cast<double>(factor));
  return v > 255 ? 255 : v;
}

// Writes one pixel by the pixel rule after the dot commands' own test.
void Dot(int x, int y, std::uint32_t colour) {
  Draw2dState& s = Draw2dLibraryState();
  if (x < 0 || y < 0) return;
  if (s.coreData && s.coreData->currentBitmap == 0 &&
      (x > s.coreData->requestedWidth || y > s.coreData->requestedHeight))
    return;
  const bool wasOpen = s.locked;
  if (!wasOpen) LockPixels();
  PixelTarget(s).write(x, y, colour);
  if (!wasOpen) UnlockPixels();
}

}  // namespace

void LockPixels() {
  Draw2dState& s = Draw2dLibraryState();
  if (s.locked || !s.coreData || !s.coreData->renderSurface) return;
  gfx::Surface* surface = s.coreData->renderSurface;
  gfx::LockedRect lr;
  if (surface->lockRect(lr, nullptr) != gfx::Result::Ok) return;
  surface->addRef();
  s.lockedSurface = surface;
  s.pixels = static_cast<std::uint8_t*>(lr.bits);
  s.pitch = lr.pitch;
  s.surfaceWidth = surface->width();
  s.surfaceHeight = surface->height();
  // The pixel rule follows the surface actually locked, so a surface of another depth than
  // the one seen at start-up is never written with the wrong element size.
  s.bytesPerPixel = gfx::formatBits(surface->format()) / 8;
  s.locked = true;
}

void UnlockPixels() {
  Draw2dState& s = Draw2dLibraryState();
  if (!s.locked) return;
  s.lockedSurface->unlockRect();
  s.lockedSurface->release();
  s.lockedSurface = nullptr;
  s.pixels = nullptr;
  s.pitch = 0;
  s.surfaceWidth = s.surfaceHeight = 0;
  s.locked = false;
}

std::uint8_t* PixelsPointer() { return Draw2dLibraryState().pixels; }
int PixelsPitch() { return Draw2dLibraryState().pitch; }
int PixelBytes() { return Draw2dLibraryState().bytesPerPixel; }

void DrawDot(int x, int y) {
  const CoreData* d = Draw2dLibraryState().coreData;
  Dot(x, y, d ? d->inkColour : 0xFFFFFFFFu);
}

void DrawColouredDot(int x, int y, std::uint32_t colour) { Dot(x, y, colour); }

std::uint32_t ReadPoint(int x, int y) {
  Draw2dState& s = Draw2dLibraryState();
  const bool wasOpen = s.locked;
  if (!wasOpen) LockPixels();
  const std::uint32_t stored = PixelTarget(s).read(x, y);
  if (!wasOpen) UnlockPixels();
  if (s.bytesPerPixel != 2) return stored;
  const std::uint32_t red = Widen(stored >> 11 & 31, 8.3f);
  const std::uint32_t green = Widen(stored >> 5 & 63, 4.1f);
  const std::uint32_t blue = Widen(stored & 31, 8.3f);
  return 0xFF000000u + red * 65536 + green * 256 + blue;
}
