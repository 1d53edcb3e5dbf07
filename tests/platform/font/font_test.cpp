/*
 * Checks Font::open, which picks a face through the lookup and gives per-character metrics, a cell
 * height and an ascent, and drawGlyph, which writes coverage into a clipped target. Bitmap faces
 * are checked for their fixed sizes and the scalable fallback for following the requested height.
 * Control codes must take no room. Drawing must never touch pixels outside the clip and must write
 * only 0 or 0xFF.
 */
#include "platform/font/font.h"

#include <gtest/gtest.h>

#include <vector>

namespace font {
namespace {

TEST(Font, FixedsysIsTheEightBySixteenTerminusAtAnyRequestedHeight) {
  // 12 is the text library's default font height, 0 asks for the default size.
  for (int requested : {0, -5, 12, 16, 40, 100000}) {
    SCOPED_TRACE(requested);
    auto font = Font::open("Fixedsys", 0, requested);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->face().family, "Terminus");
    EXPECT_EQ(font->cellHeight(), 16);
    // Every character from kFirstChar to kLastChar must report 8 wide, 16 high and no overhang.
    // ASSERT stops at the first bad character instead of repeating the failure.
    for (int c = kFirstChar; c <= kLastChar; ++c) {
      const GlyphMetrics& m = font->metrics(static_cast<unsigned char>(c));
      ASSERT_EQ(m.advance, 8) << c;
      ASSERT_EQ(m.height, 16) << c;
      ASSERT_EQ(m.overhang, 0) << c;
    }
  }
}

// Terminal comes in fixed sizes that include cells of 12, 16, 28 and 32. A request takes the
// largest not above it, so 31 gives 28 and 13 gives 12. A request below the smallest, such as 5,
// takes 12, and 0 takes the default 16. In every case the advance is half the cell.
TEST(Font, BitmapFaceTakesLargestSizeNotAboveTheRequest) {
  const struct {
    int requested, cell, advance;
  } cases[] = {{12, 12, 6}, {13, 12, 6}, {16, 16, 8}, {31, 28, 14}, {500, 32, 16}, {5, 12, 6},
               {0, 16, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    auto font = Font::open("Terminal", 0, c.requested);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->cellHeight(), c.cell);
    EXPECT_EQ(font->metrics('M').advance, c.advance);
  }
}

// An unknown face falls back to a scalable one that takes exactly the requested 24-pixel cell. Its
// ascent lies strictly between half the cell and the whole cell, and W is wider than i.
TEST(Font, ScalableFallbackHonoursTheCellHeightAndIsProportional) {
  auto font = Font::open("No Such Face", 0, 24);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->face().fallback);
  EXPECT_EQ(font->cellHeight(), 24);
  EXPECT_EQ(font->metrics('g').height, 24);
  EXPECT_GT(font->ascent(), 12);
  EXPECT_LT(font->ascent(), 24);
  EXPECT_GT(font->metrics('W').advance, font->metrics('i').advance);
  // Ink of a letter with a descender reaches below the baseline but stays near the cell.
  const GlyphMetrics& g = font->metrics('g');
  // inkTop + inkHeight is the bottom row of the ink, and it may reach at most one pixel past the
  // cell.
  EXPECT_GT(g.inkTop + g.inkHeight, font->ascent());
  EXPECT_LE(g.inkTop + g.inkHeight, font->cellHeight() + 1);
}

TEST(Font, ControlCodesTakeNoRoom) {
  auto font = Font::open("Fixedsys", 0, 16);
  ASSERT_NE(font, nullptr);
  // The sampled control codes 0, 1, 10 and 31 have no advance and no ink.
  for (int code : {0, 1, 10, 31}) {
    const auto c = static_cast<unsigned char>(code);
    EXPECT_EQ(font->metrics(c).advance, 0);
    EXPECT_EQ(font->metrics(c).inkWidth, 0);
  }
}

// Draws a glyph into a 30x30 buffer through a clip rectangle with a margin around it: nothing
// outside the clip may change, and only full coverage may appear.
TEST(Font, DrawGlyphClipsAndDrawsOnlyFullCoverage) {
  auto font = Font::open("Fixedsys", 0, 16);
  ASSERT_NE(font, nullptr);
  constexpr int kSide = 30;
  const struct {
    int x, y;
  } origins[] = {{10, 10}, {7, 3}, {-4, -9}, {16, 14}, {-100, 5}, {5, 1000}};
  for (const auto& o : origins) {
    SCOPED_TRACE(testing::Message() << o.x << "," << o.y);
    // The buffer starts as 0x11 everywhere and the clip area is then zeroed. Any change outside
    // the clip, and any value other than 0 or 0xFF inside it, therefore shows.
    std::vector<std::uint8_t> pixels(kSide * kSide, 0x11);
    // The last four numbers give the clip the checks below expect: x and y from 5 up to but not
    // including 20.
    CoverageTarget target{pixels.data(), kSide, 5, 5, 20, 20};
    for (int y = 5; y < 20; ++y)
      for (int x = 5; x < 20; ++x) pixels[y * kSide + x] = 0;
    font->drawGlyph('W', target, o.x, o.y);
    int inked = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const std::uint8_t p = pixels[y * kSide + x];
        const bool inClip = x >= 5 && x < 20 && y >= 5 && y < 20;
        if (!inClip) {
          ASSERT_EQ(p, 0x11) << x << "," << y;
        } else {
          ASSERT_TRUE(p == 0 || p == 0xFF) << x << "," << y;
          inked += p != 0;
        }
      }
    // At (10,10) a W lies well inside the clip and must ink more than 10 pixels. Origins at x -100
    // or y 1000 put it wholly outside, so nothing may be drawn.
    if (o.x == 10 && o.y == 10) {
      EXPECT_GT(inked, 10);
    }
    if (o.x == -100 || o.y == 1000) {
      EXPECT_EQ(inked, 0);
    }
  }
}

}  // namespace
}  // namespace font
