/*
 * Checks buildGlyphSheet, which rasterizes every character of a Font into one square coverage
 * buffer and records a rectangle and an advance for each, and sheetSideFor, which picks the
 * buffer's side from the font. For three faces, each rectangle must be one pixel wider than the
 * glyph's advance and one taller than the cell. No two rectangles may overlap, all ink must lie in
 * some rectangle, and every pixel must be 0 or 0xFF. Fixed cases pin down the placement rule,
 * glyphs that do not fit, reuse of a sheet, refused sides and the side chosen for each cell
 * height. InkIn and Cut read a rectangle back out of the coverage.
 */
#include "platform/font/glyph_sheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace font {
namespace {

// Counts nonzero pixels in r but stops at the sheet's side, so a rectangle that runs past the edge
// is read only where it overlaps.
int InkIn(const GlyphSheet& sheet, const GlyphRect& r) {
  int ink = 0;
  for (int y = r.y; y < r.y + r.height && y < sheet.side; ++y)
    for (int x = r.x; x < r.x + r.width && x < sheet.side; ++x)
      ink += sheet.coverage[y * sheet.side + x] != 0;
  return ink;
}

// Copies r's pixels row by row into a flat vector so two glyph cells can be compared. Unlike InkIn
// it expects r to lie inside the sheet.
std::vector<std::uint8_t> Cut(const GlyphSheet& sheet, const GlyphRect& r) {
  std::vector<std::uint8_t> cell;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) cell.push_back(sheet.coverage[y * sheet.side + x]);
  return cell;
}

struct SheetCase {
  const char* face;
  int height;
  int side;
};

class GlyphSheetLayout : public testing::TestWithParam<SheetCase> {};

// A bitmap face, a scalable monospace face and a scalable proportional one, each on a sheet
// big enough to hold all 224 characters.
INSTANTIATE_TEST_SUITE_P(Faces, GlyphSheetLayout,
                         testing::Values(SheetCase{"Fixedsys", 12, 512},
                                         SheetCase{"Courier New", 20, 512},
                                         SheetCase{"Arial", 30, 1024}),
                         [](const testing::TestParamInfo<SheetCase>& info) {
                           // The test name is the face without spaces plus the height, for example
                           // CourierNew20, because gtest parameter names may not contain spaces.
                           std::string name = info.param.face;
                           std::erase(name, ' ');
                           return name + std::to_string(info.param.height);
                         });

TEST_P(GlyphSheetLayout, RectsAreDisjointInsideAndHoldAllTheInk) {
  auto font = Font::open(GetParam().face, 0, GetParam().height);
  ASSERT_NE(font, nullptr);
  GlyphSheet sheet;
  ASSERT_TRUE(buildGlyphSheet(*font, GetParam().side, sheet));
  ASSERT_EQ(sheet.coverage.size(), static_cast<size_t>(sheet.side) * sheet.side);

  // owner records which glyph claimed each pixel, so a second claim on a pixel means two
  // rectangles overlap.
  std::vector<int> owner(sheet.coverage.size(), -1);
  for (int i = 0; i < kGlyphCount; ++i) {
    const GlyphRect& r = sheet.rects[i];
    const GlyphMetrics& m = font->metrics(static_cast<unsigned char>(kFirstChar + i));
    ASSERT_TRUE(r.inside) << i;
    ASSERT_GE(r.x, 0);
    ASSERT_GE(r.y, 0);
    ASSERT_LE(r.x + r.width, sheet.side) << i;
    ASSERT_LE(r.y + r.height, sheet.side) << i;
    // For an 8x16 Fixedsys cell the rectangle is 9x17.
    EXPECT_EQ(r.width, m.advance + 1) << i;
    EXPECT_EQ(r.height, font->cellHeight() + 1) << i;
    EXPECT_EQ(sheet.advances[i], m.advance) << i;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        ASSERT_EQ(owner[y * sheet.side + x], -1) << "glyphs " << i << " and "
                                                 << owner[y * sheet.side + x] << " overlap";
        owner[y * sheet.side + x] = i;
      }
  }
  // Every inked pixel must belong to some rectangle, and only full coverage may appear, with no
  // antialiasing.
  for (size_t p = 0; p < sheet.coverage.size(); ++p) {
    const std::uint8_t v = sheet.coverage[p];
    ASSERT_TRUE(v == 0 || v == 0xFF) << "antialiased pixel " << int(v) << " at " << p;
    if (v) {
      ASSERT_NE(owner[p], -1) << "ink outside every glyph rectangle at " << p;
    }
  }

  // Space and no-break space carry no ink. Letters, digits, the euro at 0x80 and accented letters
  // must carry some.
  EXPECT_EQ(InkIn(sheet, sheet.rect(' ')), 0);
  EXPECT_EQ(InkIn(sheet, sheet.rect(0xA0)), 0);  // no-break space
  for (int c : {int{'A'}, int{'g'}, int{'0'}, int{'~'}, 0x80 /* euro */, 0xC4, 0xE9, 0xFF})
    EXPECT_GT(InkIn(sheet, sheet.rect(static_cast<unsigned char>(c))), 0) << c;
  // Accented letters are not the plain ones.
  EXPECT_NE(Cut(sheet, sheet.rect(0xE9)), Cut(sheet, sheet.rect('e')));
  EXPECT_NE(Cut(sheet, sheet.rect(0xC4)), Cut(sheet, sheet.rect('A')));
}

TEST(GlyphSheet, FixedsysCellsFollowTheRowRule) {
  auto font = Font::open("Fixedsys", 0, 12);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(sheetSideFor(*font), 512);  // a 16-pixel cell is above 15
  GlyphSheet sheet;
  ASSERT_TRUE(buildGlyphSheet(*font, 512, sheet));
  // Cells 9x17 every 24 pixels: 21 to a row of 512, rows 18 apart.
  const struct {
    unsigned char c;
    int x, y;
  } cases[] = {{' ', 0, 0}, {'!', 24, 0}, {'4', 480, 0}, {'5', 0, 18},
               {'A', 288, 18}, {255, 312, 180}};
  // Character n sits at index n-32. '4' (52) is index 20, the last of row 0, at x 480. 'A' (65) is
  // index 33, row 1 column 12, at x 288. 255 is index 223, row 10 column 13, at x 312 and y 180.
  for (const auto& c : cases) {
    const GlyphRect& r = sheet.rect(c.c);
    EXPECT_EQ(r.x, c.x) << int(c.c);
    EXPECT_EQ(r.y, c.y) << int(c.c);
    EXPECT_EQ(r.width, 9);
    EXPECT_EQ(r.height, 17);
    EXPECT_EQ(sheet.advance(c.c), 8);
  }
}

// Rows go on counting past the sheet. Glyphs there still get positions and advances, but inside is
// false and the buffer stays 256*256.
TEST(GlyphSheet, GlyphsPastTheLastRowAreMarkedAndClipped) {
  auto font = Font::open("Fixedsys", 0, 16);
  ASSERT_NE(font, nullptr);
  GlyphSheet sheet;
  ASSERT_TRUE(buildGlyphSheet(*font, 256, sheet));
  // 11 cells to a row of 256 and 14 whole rows: characters 32 to 185 fit.
  EXPECT_TRUE(sheet.rect(185).inside);
  // 185 is index 153, on row 13, whose 17 rows end by pixel 251. 186 starts row 14 at y 252, where
  // no full cell fits, and 255 (index 223) lands on row 20, far past the sheet.
  EXPECT_EQ(sheet.rect(185).y, 13 * 18);
  EXPECT_FALSE(sheet.rect(186).inside);
  EXPECT_EQ(sheet.rect(186).y, 14 * 18);
  EXPECT_EQ(sheet.rect(255).y, 20 * 18);
  EXPECT_EQ(sheet.advance(255), 8);
  EXPECT_EQ(sheet.coverage.size(), 256u * 256u);
}

TEST(GlyphSheet, RebuildingReusesTheSheetAndGivesTheSameResult) {
  auto small = Font::open("Terminal", 0, 12);
  auto fixedsys = Font::open("Fixedsys", 0, 12);
  ASSERT_TRUE(small && fixedsys);
  GlyphSheet first, again;
  ASSERT_TRUE(buildGlyphSheet(*fixedsys, 512, first));
  // The small Terminal cells leave different ink in again. The Fixedsys rebuild must clear it so
  // the result matches a sheet built only once.
  ASSERT_TRUE(buildGlyphSheet(*small, 512, again));  // leaves other ink behind to be cleared
  ASSERT_TRUE(buildGlyphSheet(*fixedsys, 512, again));
  EXPECT_EQ(first.coverage, again.coverage);
  EXPECT_EQ(first.advances, again.advances);
}

TEST(GlyphSheet, BadSidesAreRefused) {
  auto font = Font::open("Fixedsys", 0, 16);
  ASSERT_NE(font, nullptr);
  GlyphSheet sheet;
  // Nonpositive sides, INT_MIN, one over kMaxSheetSide and INT_MAX are refused, and each refusal
  // leaves the sheet empty with side 0.
  for (int side : {0, -1, -2147483647 - 1, kMaxSheetSide + 1, 2147483647}) {
    EXPECT_FALSE(buildGlyphSheet(*font, side, sheet)) << side;
    EXPECT_EQ(sheet.side, 0);
    EXPECT_TRUE(sheet.coverage.empty());
  }
  // A tiny sheet is valid: every glyph lies outside it, nothing is written out of bounds.
  ASSERT_TRUE(buildGlyphSheet(*font, 1, sheet));
  EXPECT_FALSE(sheet.rect('A').inside);
  EXPECT_EQ(sheet.coverage.size(), 1u);
}

// The side grows with the cell height: 256 for cells up to 15, 512 from 16 to 40, and 1024 above
// that. Terminal at 14 gets a 12 cell and so 256. Fixedsys at 12 still has a 16 cell and gets 512.
TEST(GlyphSheet, SideFollowsTheCellHeight) {
  const struct {
    const char* face;
    int height, side;
  } cases[] = {{"Terminal", 14, 256}, {"Fixedsys", 12, 512}, {"Arial", 15, 256},
               {"Arial", 16, 512},    {"Arial", 40, 512},    {"Arial", 41, 1024}};
  for (const auto& c : cases) {
    auto font = Font::open(c.face, 0, c.height);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(sheetSideFor(*font), c.side) << c.face << " " << c.height;
  }
}

}  // namespace
}  // namespace font
