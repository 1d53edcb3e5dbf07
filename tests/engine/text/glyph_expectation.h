// What the font layer itself draws for a run of glyphs, to compare rendered frames against.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/font/font.h"

namespace text_test {

// A frame as 0xRRGGBB words.
using Frame = std::vector<std::uint32_t>;

struct Placed {
  unsigned char c;
  int x, y;
};

// Each glyph's cell, w + 1 by h + 1 pixels from its pen position, in `colour` where the start-up
// font has ink, over black; clipped to the frame.
inline Frame ExpectedGlyphs(const std::vector<Placed>& glyphs, std::uint32_t colour, int width,
                            int height) {
  auto fixed = font::Font::open("Fixedsys", 0, 12);
  Frame frame(static_cast<std::size_t>(width) * height, 0);
  for (const Placed& g : glyphs) {
    const font::GlyphMetrics& m = fixed->metrics(g.c);
    const int w = m.advance + 1, h = m.height + 1;
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(w) * h, 0);
    font::CoverageTarget target{cell.data(), w, 0, 0, w, h};
    fixed->drawGlyph(g.c, target, 0, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int fx = g.x + x, fy = g.y + y;
        if (fx < 0 || fy < 0 || fx >= width || fy >= height) continue;
        if (cell[y * w + x]) frame[fy * width + fx] = colour;
      }
  }
  return frame;
}

}  // namespace text_test
