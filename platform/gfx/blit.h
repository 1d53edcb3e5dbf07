// Clears and copies of whole rectangles of surfaces, apart from the triangle rasterizer.
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"

namespace gfx {

// Fills a rectangle (inside the surface) of a colour surface with an ARGB colour.
void fillRect(Surface* target, const Rect& r, std::uint32_t argb);
// Fills a rectangle of a depth surface.
void fillDepth(Surface* depth, const Rect& r, float z);
// Copies src rect onto dst rect (any sizes, inside their surfaces), converting formats.
void copyRect(Surface* src, const Rect& sr, Surface* dst, const Rect& dr, bool linear);

}  // namespace gfx
