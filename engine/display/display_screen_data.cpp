// The screen's pixels as rows, read from and written to the back buffer, for the memory-block
// library's bitmap 0. The back buffer is usually not lockable, so both ways go through a
// system-memory surface and the device's copies. When the display took a larger mode than the
// game asked for (a window on a screen that lists no mode of its size), bitmap 0 is still the
// part the game draws into and the window shows: the requested size at the top left.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/display/display.h"
#include "platform/gfx/pixel_format.h"

namespace {

// The copy handed out by GetScreenData until its release call.
std::vector<std::uint8_t> g_handedOut;

gfx::Surface* TakeBackBuffer() {
  gfx::Device* d = GetDisplayDevice();
  gfx::Surface* back = nullptr;
  if (!d || d->backBuffer(0, &back) != gfx::Result::Ok) return nullptr;
  return back;
}

// The drawn part of the back buffer.
void ScreenSize(const gfx::Surface& back, int& width, int& height) {
  const DisplayState& s = TheDisplayState();
  width = std::max(1, back.width() - std::max(0, s.modeSurplusX));
  height = std::max(1, back.height() - std::max(0, s.modeSurplusY));
}

}  // namespace

void GetScreenData(std::int32_t, std::uint32_t* width, std::uint32_t* height,
                   std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                   std::int32_t lock) {
  auto hand = [&](std::uint32_t w, std::uint32_t h, std::uint32_t bits, std::uint8_t* p,
                  std::uint32_t n) {
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = bits;
    if (data) *data = p;
    if (size) *size = n;
  };
  g_handedOut.clear();
  g_handedOut.shrink_to_fit();
  hand(0, 0, 0, nullptr, 0);
  if (!lock) return;
  gfx::Surface* back = TakeBackBuffer();
  if (!back) return;
  int w = 0, h = 0;
  ScreenSize(*back, w, h);
  const int bytes = gfx::formatBytes(back->format());
  gfx::Surface* copy = nullptr;
  gfx::LockedRect locked;
  if (bytes > 0 &&
      GetDisplayDevice()->createOffscreenPlainSurface(back->width(), back->height(), back->format(),
                                                      gfx::Pool::SystemMem, &copy) == gfx::Result::Ok &&
      GetDisplayDevice()->getRenderTargetData(back, copy) == gfx::Result::Ok &&
      copy->lockRect(locked, nullptr) == gfx::Result::Ok) {
    const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bytes);
    g_handedOut.resize(rowBytes * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
      std::memcpy(g_handedOut.data() + rowBytes * static_cast<std::size_t>(y),
                  static_cast<const std::uint8_t*>(locked.bits) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(locked.pitch),
                  rowBytes);
    copy->unlockRect();
    hand(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
         static_cast<std::uint32_t>(bytes * 8), g_handedOut.data(),
         static_cast<std::uint32_t>(g_handedOut.size()));
  }
  if (copy) copy->release();
  back->release();
}

std::int32_t SetScreenData(std::int32_t, std::uint32_t width, std::uint32_t height,
                           std::uint32_t depth, const std::uint8_t* data, std::uint32_t size) {
  if (!data || width < 1 || height < 1 || (depth != 16 && depth != 32)) return 0;
  const std::uint32_t bytes = depth / 8;
  if (std::uint64_t{width} * height > size / bytes) return 0;
  gfx::Surface* back = TakeBackBuffer();
  if (!back) return 0;
  // Rows in the screen's own format when the depth matches it, so a grab writes back unchanged.
  gfx::Format format = back->format();
  if (static_cast<std::uint32_t>(gfx::formatBits(format)) != depth)
    format = depth == 32 ? gfx::Format::A8R8G8B8 : gfx::Format::R5G6B5;
  // The picture goes to the top left, cut to the screen.
  int screenW = 0, screenH = 0;
  ScreenSize(*back, screenW, screenH);
  const int w = static_cast<int>(std::min<std::uint32_t>(width, static_cast<std::uint32_t>(screenW)));
  const int h = static_cast<int>(std::min<std::uint32_t>(height, static_cast<std::uint32_t>(screenH)));
  gfx::Surface* rows = nullptr;
  gfx::LockedRect locked;
  std::int32_t made = 0;
  if (GetDisplayDevice()->createOffscreenPlainSurface(w, h, format, gfx::Pool::SystemMem, &rows) ==
          gfx::Result::Ok &&
      rows->lockRect(locked, nullptr) == gfx::Result::Ok) {
    const std::size_t from = std::size_t{width} * bytes, copied = static_cast<std::size_t>(w) * bytes;
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<std::uint8_t*>(locked.bits) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(locked.pitch),
                  data + from * static_cast<std::size_t>(y), copied);
    rows->unlockRect();
    made = GetDisplayDevice()->updateSurface(rows, nullptr, back, nullptr) == gfx::Result::Ok;
  }
  if (rows) rows->release();
  back->release();
  return made;
}
