// Writing and reading one pixel of the surface open for pixel access.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/core_data.h"
#include "engine/draw2d/draw2d_state.h"

// The limits and layout of the open surface, read once for a run of pixels.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  std::int64_t pitch = 0;
  std::int64_t width = 0, height = 0;  // the pixel rule's exclusive limits
  std::int32_t bytes = 0;

  explicit PixelTarget(const Draw2dState& s) {
    if (!s.locked || !s.pixels) return;
    pixels = s.pixels;
    pitch = s.pitch;
    bytes = s.bytesPerPixel;
    width = s.surfaceWidth;
    height = s.surfaceHeight;
    // Drawing to the screen is also held to the requested display size.
    if (s.coreData && s.coreData->currentBitmap == 0) {
      if (s.coreData->requestedWidth < width) width = s.coreData->requestedWidth;
      if (s.coreData->requestedHeight < height) height = s.coreData->requestedHeight;
    }
  }

  bool inside(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height;
  }

  void write(std::int64_t x, std::int64_t y, std::uint32_t colour) const {
    if (!inside(x, y)) return;
    if (bytes == 2) {
      const auto p = static_cast<std::uint16_t>(((colour >> 19) & 31) << 11 |
                                                ((colour >> 10) & 63) << 5 | ((colour >> 3) & 31));
      std::memcpy(pixels + y * (pitch / 2) * 2 + x * 2, &p, 2);
    } else if (bytes == 4) {
      std::memcpy(pixels + y * (pitch / 4) * 4 + x * 4, &colour, 4);
    }
  }

  // The stored value: a 16-bit pixel in the low half, or the 32-bit word; 0 outside.
  std::uint32_t read(std::int64_t x, std::int64_t y) const {
    if (!inside(x, y)) return 0;
    if (bytes == 2) {
      std::uint16_t p;
      std::memcpy(&p, pixels + y * (pitch / 2) * 2 + x * 2, 2);
      return p;
    }
    if (bytes == 4) {
      std::uint32_t p;
      std::memcpy(&p, pixels + y * (pitch / 4) * 4 + x * 4, 4);
      return p;
    }
    return 0;
  }
};
