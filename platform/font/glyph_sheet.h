// Lays out characters 32 to 255 of a font, each in its own cell, into one square coverage
// buffer that the text library turns into its glyph texture.
//
// Layout: a pen starts at (0, 0). For each character in code order, with (w, h) its extent
// (advance and cell height), the glyph moves to the start of a new row, h + 2 lower, when
// x + w + 1 passes the side; it is drawn with its cell's top-left at the pen, its rectangle is
// w + 1 by h + 1 pixels from there, and the pen moves w + 16 to the right.
//
// A coverage byte is what one channel of a white-on-black bitmap of the text would hold: 255
// for ink, 0 for background, so its high nibble is the alpha of a 4-bit glyph texel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/font/font.h"

namespace font {

// Largest side accepted (a 16 MB buffer).
constexpr int kMaxSheetSide = 4096;

struct GlyphRect {
  int x = 0, y = 0;           // top-left corner in the sheet, in pixels
  int width = 0, height = 0;  // extent + 1 in each direction
  bool inside = false;        // false when the layout ran past the bottom of the sheet
};

struct GlyphSheet {
  int side = 0;
  std::vector<std::uint8_t> coverage;  // side × side bytes, rows top-down: 0 or 255
  std::array<GlyphRect, kGlyphCount> rects{};
  std::array<int, kGlyphCount> advances{};  // pen advance of each character, in pixels

  const GlyphRect& rect(unsigned char c) const { return rects[c - kFirstChar]; }
  int advance(unsigned char c) const { return advances[c - kFirstChar]; }
};

// The sheet side the glyph texture takes for this font, from the extent of "g": 1024 above
// 40 pixels, 512 above 15, else 256.
int sheetSideFor(const Font& font);

// Fills the sheet for the font at the given side (reusing the sheet's buffer). Glyphs that
// fall partly or wholly below the last row keep their rectangle, are marked not inside and
// draw only what fits. Returns false, leaving an empty sheet, when side is not in
// 1..kMaxSheetSide.
bool buildGlyphSheet(const Font& font, int side, GlyphSheet& sheet);

}  // namespace font
