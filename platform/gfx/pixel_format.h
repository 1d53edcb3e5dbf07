// Conversion of pixel rows between the colour formats and 32-bit ARGB.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace gfx {

// n pixels of `format` at src to ARGB (formats without alpha read as opaque).
void rowToArgb(Format format, const std::uint8_t* src, std::uint32_t* dst, int n);
// n ARGB pixels to `format`, channels rounded to the nearest representable value.
void rowFromArgb(Format format, const std::uint32_t* src, std::uint8_t* dst, int n);
// One ARGB colour as a pixel of `format` (low bytes used).
std::uint32_t packPixel(Format format, std::uint32_t argb);

}  // namespace gfx
