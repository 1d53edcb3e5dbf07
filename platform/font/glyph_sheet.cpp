#include "platform/font/glyph_sheet.h"

#include <algorithm>

namespace font {

int sheetSideFor(const Font& font) {
  const int height = font.metrics('g').height;
  if (height > 40) return 1024;
  if (height > 15) return 512;
  return 256;
}

bool buildGlyphSheet(const Font& font, int side, GlyphSheet& sheet) {
  sheet.rects.fill(GlyphRect{});
  sheet.advances.fill(0);
  if (side < 1 || side > kMaxSheetSide) {
    sheet.side = 0;
    sheet.coverage.clear();
    return false;
  }
  sheet.side = side;
  sheet.coverage.assign(static_cast<std::size_t>(side) * side, 0);

  CoverageTarget target;
  target.pixels = sheet.coverage.data();
  target.pitch = side;
  int x = 0, y = 0;
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    const GlyphMetrics& m = font.metrics(static_cast<unsigned char>(c));
    // A glyph wider than the sheet at the start of a row stays there: another row would not
    // make it fit and would only waste the space.
    if (x > 0 && x + m.advance + 1 > side) {
      x = 0;
      y += m.height + 2;
    }
    GlyphRect& rect = sheet.rects[c - kFirstChar];
    rect.x = x;
    rect.y = y;
    rect.width = m.advance + 1;
    rect.height = m.height + 1;
    rect.inside = x + rect.width <= side && y + rect.height <= side;
    sheet.advances[c - kFirstChar] = m.advance;

    // Ink stays inside the glyph's own rectangle, so no glyph bleeds into a neighbour's.
    target.clipLeft = x;
    target.clipTop = y;
    target.clipRight = std::min(side, x + rect.width);
    target.clipBottom = std::min(side, y + rect.height);
    if (target.clipLeft < target.clipRight && target.clipTop < target.clipBottom)
      font.drawGlyph(static_cast<unsigned char>(c), target, x, y);
    x += m.advance + 16;
  }
  return true;
}

}  // namespace font
