/*
 * Drives the text library directly on a headless software device, without the engine. SetUp
 * creates a 320 x 96 lockable back buffer and routes the display slot to that device through a
 * file-scope pointer. It also captures message boxes, starts the library, and leaves a scene open.
 * Tests call Text, read the back buffer and compare it with what the font layer draws for the same
 * glyphs, or count glyph-texture builds and draw calls through the library's counters. TearDown
 * undoes each step, including the texture side limit and the entry table, so settings from one
 * test do not reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core_data.h"
#include "engine/core/core_services.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/text/glyph_texture.h"
#include "engine/text/text_module.h"
#include "engine/text/text_state.h"
#include "engine/tread.h"
#include "platform/font/glyph_sheet.h"
#include "platform/gfx/device.h"
#include "platform/window/headless_window.h"
#include "tests/engine/text/glyph_expectation.h"

namespace {

// A screen 40 columns of 8 pixels wide and under six 17-pixel lines high, so the clipping and
// skipping tests run text off it quickly.
constexpr int kWidth = 320, kHeight = 96;

// Shared with the captureless lambda set as the display slot in SetUp, which has no access to the
// fixture.
gfx::Device* g_device = nullptr;

using text_test::Frame;
using text_test::Placed;

class TextOutput : public testing::Test {
 protected:
  void SetUp() override {
    platform::WindowSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    window_ = windows_.createWindow(spec);
    ASSERT_NE(window_, nullptr);
    system_ = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
    gfx::PresentParameters pp;
    pp.backBufferWidth = kWidth;
    pp.backBufferHeight = kHeight;
    pp.backBufferFormat = gfx::Format::X8R8G8B8;
    // Lockable so that ReadFrame can read the pixels back.
    pp.flags = gfx::presentflag::LockableBackBuffer;
    ASSERT_EQ(system_->createDevice(0, window_, gfx::create::SoftwareVertexProcessing, pp,
                                    &g_device),
              gfx::Result::Ok);

    ResetCoreData(core_);
    core_.allocString = CoreAllocString;
    SetMessageBoxSink([this](const std::string& text, const std::string&) {
      messages_.push_back(text);
    });
    Entries().display.GetDisplayDevice = [] { return g_device; };
    TextFillSlots(Entries());
    // The start-up sequence: construct, error handler, core data, then the font.
    TextConstructor(nullptr);
    SetCoreErrorHolder(&errorCode_);
    TextPassCoreData(&core_);
    SetTextFont("Fixedsys", 0);
    ASSERT_EQ(g_device->beginScene(), gfx::Result::Ok);
    ClearFrame();
  }

  void TearDown() override {
    if (g_device->inScene()) g_device->endScene();
    TextDestructor();
    SetCoreErrorHolder(nullptr);
    // Resets the limit that the scaling test sets.
    SetGlyphTextureSideLimit(0);
    Entries() = EntryTable{};
    SetMessageBoxSink(nullptr);
    g_device->release();
    g_device = nullptr;
    system_->release();
  }

  static TextState& State() { return TheTextState(); }

  // Opaque black, so after masking any non-zero pixel in a frame is ink.
  void ClearFrame() { g_device->clear(0, nullptr, gfx::clearflag::Target, 0xFF000000u, 1.0f, 0); }

  Frame ReadFrame() {
    gfx::Surface* back = nullptr;
    EXPECT_EQ(g_device->backBuffer(0, &back), gfx::Result::Ok);
    gfx::LockedRect locked;
    EXPECT_EQ(back->lockRect(locked, nullptr, gfx::lockflag::ReadOnly), gfx::Result::Ok);
    Frame frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      // Rows are found from the pitch, which may be wider than the row's pixels. The top byte is
      // masked off so that comparisons ignore alpha.
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch);
      for (int x = 0; x < kWidth; ++x) frame[y * kWidth + x] = row[x] & 0xFFFFFF;
    }
    back->unlockRect();
    back->release();
    return frame;
  }

  std::uint64_t Builds() const { return TextLibraryCounters().glyphBuilds; }
  std::uint64_t DrawCalls() const { return TextLibraryCounters().drawCalls; }

  platform::HeadlessWindowSystem windows_;
  platform::Window* window_ = nullptr;
  gfx::GraphicsSystem* system_ = nullptr;
  CoreData core_{};
  std::int32_t errorCode_ = 0;
  std::vector<std::string> messages_;
};

Frame Expected(const std::vector<Placed>& glyphs, std::uint32_t colour) {
  return text_test::ExpectedGlyphs(glyphs, colour, kWidth, kHeight);
}

// Reports the first differing pixel rather than two huge vectors.
testing::AssertionResult SameFrame(const Frame& got, const Frame& want) {
  for (std::size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i])
      return testing::AssertionFailure()
             << "pixel (" << i % kWidth << ", " << i / kWidth << ") is " << std::hex << got[i]
             << ", expected " << want[i];
  return testing::AssertionSuccess();
}

// Counts the non-black pixels of a frame that is already masked to RGB.
int Ink(const Frame& f) {
  return static_cast<int>(std::count_if(f.begin(), f.end(), [](std::uint32_t p) { return p; }));
}

// Each glyph takes a 9 x 17 rectangle, its 8 x 16 cell plus one pixel, and the rectangles are
// placed every 24 pixels along a row. The loop walks the same layout and checks every normalised
// rectangle against it.
TEST_F(TextOutput, GlyphTablesOfTheFixedFont) {
  const TextState& s = State();
  EXPECT_EQ(s.textureFormat, gfx::Format::A4R4G4B4);
  EXPECT_FLOAT_EQ(s.scale, 1.0f);
  ASSERT_NE(s.glyphTexture, nullptr);
  // Fixedsys stands in as an 8 by 16 cell: above 15 pixels takes the middle size.
  EXPECT_EQ(s.textureSide, 512);
  const float side = 512.0f;
  int x = 0, y = 0;
  for (int c = 32; c <= 255; ++c) {
    const int i = c - 32;
    SCOPED_TRACE(c);
    EXPECT_EQ(s.glyphAdvance[i], 8);
    // Wraps once a rectangle would pass the 512 edge. Glyph 20 sits at x 480 and ends at 489, but
    // glyph 21 would end at 513, so character 53 starts the second row at (0, 18).
    if (x + 9 > 512) {
      x = 0;
      y += 18;
    }
    EXPECT_FLOAT_EQ(s.glyphRect[i][0], x / side);
    EXPECT_FLOAT_EQ(s.glyphRect[i][1], y / side);
    EXPECT_FLOAT_EQ(s.glyphRect[i][2], (x + 9) / side);
    EXPECT_FLOAT_EQ(s.glyphRect[i][3], (y + 17) / side);
    EXPECT_TRUE(s.glyphInside[i]);
    x += 24;
  }
}

// Reads back the 16-bit texels of the 9 x 17 rectangle holding 'W'. With no paper, every inked
// texel is 0xFFFF and every other texel is 0. Once paper is set, the ink colour is baked into the
// texels at four bits a channel.
TEST_F(TextOutput, TexelsAreWhiteGlyphsOnTransparentUntilPaperBakesTheInk) {
  auto texels = [&](unsigned char c) {
    TextState& s = State();
    const int side = s.textureSide;
    const int x0 = static_cast<int>(s.glyphRect[c - 32][0] * side);
    const int y0 = static_cast<int>(s.glyphRect[c - 32][1] * side);
    gfx::LockedRect locked;
    EXPECT_EQ(s.glyphTexture->lockRect(0, locked, nullptr, gfx::lockflag::ReadOnly),
              gfx::Result::Ok);
    std::vector<std::uint16_t> cell;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 9; ++x) {
        std::uint16_t t;
        std::memcpy(&t, static_cast<std::uint8_t*>(locked.bits) + (y0 + y) * locked.pitch +
                            (x0 + x) * 2, 2);
        cell.push_back(t);
      }
    s.glyphTexture->unlockRect(0);
    return cell;
  };
  // Drawn in colour 1 only to serve as an ink mask: a non-zero pixel marks where the font has ink.
  const Frame want = Expected({{'W', 0, 0}}, 1);
  auto check = [&](std::uint16_t inked) {
    const std::vector<std::uint16_t> cell = texels('W');
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 9; ++x)
        ASSERT_EQ(cell[y * 9 + x], want[y * kWidth + x] ? inked : 0) << x << "," << y;
  };
  Text(0, 0, "");  // takes the start-up colours: paper 0, ink white
  check(0xFFFF);
  core_.paperColour = 0xFF000000u;
  core_.inkColour = 0xFF20C0FFu;  // channels / 16: 2, 12, 15
  Text(0, 0, "");
  // The alpha nibble F followed by 2, C and F packs to 0xF2CF.
  check(0xF2CF);
}

struct Placement {
  const char* name;
  const char* text;
  int x, y;
  std::vector<Placed> glyphs;
};
// Names each parameter in the test output by its case name.
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class TextPlacement : public TextOutput, public testing::WithParamInterface<Placement> {};

TEST_P(TextPlacement, GlyphCellsLandWhereTheFontDrawsThem) {
  Text(GetParam().x, GetParam().y, GetParam().text);
  EXPECT_TRUE(SameFrame(ReadFrame(), Expected(GetParam().glyphs, 0xFFFFFF)));
}

// Positions follow the fixed font: each printable byte moves the pen 8 pixels, and a line feed
// returns to the start x and moves down 17. Other control bytes, including tab and carriage
// return, neither draw nor move. FarOffScreen expects an empty frame at the extremes of int.
INSTANTIATE_TEST_SUITE_P(
    Strings, TextPlacement,
    testing::Values(
        Placement{"OneGlyph", "A", 13, 7, {{'A', 13, 7}}},
        Placement{"PenAdvances", "Tx!", 0, 0, {{'T', 0, 0}, {'x', 8, 0}, {'!', 16, 0}}},
        // One space cell plus one pixel lower, back at x.
        Placement{"LineFeed", "A\nB", 20, 10, {{'A', 20, 10}, {'B', 20, 27}}},
        Placement{"ControlBytesTakeNoRoom", "\x01\x1f" "A\t\rB", 4, 4, {{'A', 4, 4}, {'B', 12, 4}}},
        Placement{"HighBytes", "\xe9\xff\x80", 30, 30, {{0xE9, 30, 30}, {0xFF, 38, 30}, {0x80, 46, 30}}},
        Placement{"ClippedAtTheEdges", "MM", -5, -9, {{'M', -5, -9}, {'M', 3, -9}}},
        Placement{"FarOffScreen", "M", -2147483647 - 1, 2147483647, {}}),
    [](const testing::TestParamInfo<Placement>& info) { return info.param.name; });

// These strings must reach no draw call at all, not merely leave the frame empty.
TEST_F(TextOutput, NothingDrawnForNullEmptyOrControlOnlyStrings) {
  const std::uint64_t calls = DrawCalls();
  for (const char* text : {static_cast<const char*>(nullptr), "", "\n\n\x01\x7\x1f"}) {
    Text(5, 5, text);
  }
  EXPECT_EQ(DrawCalls(), calls);
  EXPECT_EQ(Ink(ReadFrame()), 0);
}

struct ColourCase {
  const char* name;
  std::uint32_t ink, paper, pixel;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
class TextColour : public TextOutput, public testing::WithParamInterface<ColourCase> {};

// The expected pixel is the ink as it lands on the opaque black back buffer. Without paper, it
// arrives through the vertex colour over white texels.
TEST_P(TextColour, InkReachesTheGlyphPixels) {
  core_.inkColour = GetParam().ink;
  core_.paperColour = GetParam().paper;
  Text(2, 2, "H");
  EXPECT_TRUE(SameFrame(ReadFrame(), Expected({{'H', 2, 2}}, GetParam().pixel)));
}

INSTANTIATE_TEST_SUITE_P(
    Colours, TextColour,
    testing::Values(ColourCase{"WhiteOnNoPaper", 0xFFFFFFFFu, 0, 0xFFFFFF},
                    ColourCase{"InkThroughVertexColour", 0xFFFF8000u, 0, 0xFF8000},
                    // Black ink must not vanish as transparent black.
                    ColourCase{"BlackInkIsNearBlack", 0, 0, 0x010101},
                    // With paper the ink is baked at four bits a channel (0x8 -> 0x88).
                    ColourCase{"InkBakedUnderPaper", 0xFF80FF00u, 0xFF0000FFu, 0x88FF00}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

// A build happens when the paper changes, and when the ink changes while paper is non-zero and so
// baked into the texture. A change of both at once still costs one build, and calls with unchanged
// colours cost none.
TEST_F(TextOutput, RebuildsOnlyWhenBakedColoursChange) {
  std::uint64_t builds = Builds();
  auto rebuilt = [&] {
    const std::uint64_t now = Builds(), n = now - builds;
    builds = now;
    return n;
  };
  Text(0, 0, "a");  // the library starts with paper 0xFF000000, CoreData with 0
  EXPECT_EQ(rebuilt(), 1u);
  for (int i = 0; i < 5; ++i) Text(0, 0, "a");
  EXPECT_EQ(rebuilt(), 0u);
  core_.inkColour = 0xFF00FF00u;  // no paper: the ink goes by vertex colour
  Text(0, 0, "a");
  EXPECT_EQ(rebuilt(), 0u);
  core_.paperColour = 0xFF102030u;
  Text(0, 0, "a");
  EXPECT_EQ(rebuilt(), 1u);
  core_.inkColour = 0xFFFF0000u;  // paper now bakes the ink
  Text(0, 0, "a");
  EXPECT_EQ(rebuilt(), 1u);
  core_.inkColour = 0xFF0000FFu;  // both change at once: one build
  core_.paperColour = 0xFF000001u;
  Text(0, 0, "a");
  EXPECT_EQ(rebuilt(), 1u);
  Text(0, 0, "a");
  EXPECT_EQ(rebuilt(), 0u);
}

// A draw call carries at most 50 glyphs, so the expected calls are the drawn glyphs rounded up to
// fifties: 51 gives 2 and 120 gives 3. Only drawn glyphs fill a batch. With 60 'i's among 60
// control bytes and line feeds the call count is still 2, and 500 spaces make no call.
TEST_F(TextOutput, BatchesOfFiftyCharacters) {
  struct Case {
    int chars, calls;
  };
  // Lines of 30 characters, so that every one of them is on the 320 x 96 screen.
  auto lines = [](int chars, const std::string& unit) {
    std::string text;
    // The most any case uses is four lines, which end at row 68, inside the 96-pixel screen.
    for (int i = 0; i < chars; ++i) text += unit + (i % 30 == 29 ? "\n" : "");
    return text;
  };
  for (const Case c : {Case{1, 1}, Case{49, 1}, Case{50, 1}, Case{51, 2}, Case{100, 2}, Case{120, 3}}) {
    const std::uint64_t before = DrawCalls();
    Text(0, 0, lines(c.chars, "i").c_str());
    EXPECT_EQ(DrawCalls() - before, static_cast<std::uint64_t>(c.calls)) << c.chars;
  }
  // Line feeds, control bytes and blank glyphs take no room in a batch.
  std::uint64_t before = DrawCalls();
  Text(0, 0, lines(60, "i\x01").c_str());
  EXPECT_EQ(DrawCalls() - before, 2u);
  before = DrawCalls();
  Text(0, 0, std::string(500, ' ').c_str());
  EXPECT_EQ(DrawCalls(), before);
}

// Characters that cannot reach the screen cost nothing: a 10 MB line draws what a line of the
// screen's width draws, and so do lines below the screen or a start far to the left.
TEST_F(TextOutput, CharactersOffTheScreenAreSkipped) {
  // Each reference text is the visible part only. 41 W's reach x 328, so the 41st is the last one
  // partly on the 320-pixel screen. Six lines starting at y 2 cover rows down to 104, past the 96
  // shown. From x -8,000,000 the first million W's lie to the left. From -17 * 5000 the first 5000
  // lines lie above.
  const std::string huge(10 * 1000 * 1000, 'W');
  std::string manyLines;
  for (int i = 0; i < 100000; ++i) manyLines += "AB\n";
  const struct {
    const char* what;
    int x, y;
    std::string text;
    int sameX, sameY;
    std::string same;  // drawn at (sameX, sameY), it shows exactly what `text` shows
  } cases[] = {
      {"a 10 MB line", 0, 0, huge, 0, 0, std::string(41, 'W')},
      {"100000 lines", 3, 2, manyLines, 3, 2, manyLines.substr(0, 3 * 6)},
      {"from far left", -8 * 1000 * 1000, 20, huge, 0, 20, std::string(41, 'W')},
      {"from above", 0, -17 * 5000, manyLines, 0, 0, manyLines.substr(3 * 5000, 3 * 6)},
  };
  // The reference is drawn first and must have ink, so that two empty frames cannot pass as equal.
  // The full text must then give the same frame in at most two draw calls.
  for (const auto& c : cases) {
    ClearFrame();
    Text(c.sameX, c.sameY, c.same.c_str());
    const Frame want = ReadFrame();
    ClearFrame();
    const std::uint64_t before = DrawCalls();
    Text(c.x, c.y, c.text.c_str());
    EXPECT_LE(DrawCalls() - before, 2u) << c.what;
    EXPECT_GT(Ink(want), 0) << c.what;
    EXPECT_TRUE(SameFrame(ReadFrame(), want)) << c.what;
  }
}

// Each 40-glyph line fills the 320 pixels exactly. With 50 glyphs a batch, the first batch ends 10
// glyphs into line two and the second 20 into line three. Every glyph must still land at its own
// place.
TEST_F(TextOutput, BatchBoundariesDrawEveryCharacterInPlace) {
  // Three lines of 40 characters: the batches end inside the second and third lines.
  std::string text;
  std::vector<Placed> want;
  for (int line = 0; line < 3; ++line) {
    for (int i = 0; i < 40; ++i) {
      const char c = static_cast<char>('A' + (line * 40 + i) % 26);
      text += c;
      // Letters cycle through the alphabet across all 120 positions, so a glyph drawn in the wrong
      // place changes the picture.
      want.push_back({static_cast<unsigned char>(c), 1 + 8 * i, 2 + 17 * line});
    }
    text += '\n';
  }
  const std::uint64_t before = DrawCalls();
  Text(1, 2, text.c_str());
  EXPECT_EQ(DrawCalls() - before, 3u);
  EXPECT_TRUE(SameFrame(ReadFrame(), Expected(want, 0xFFFFFF)));
}

// Each state is set before the call and must read back unchanged after it, including the texture
// bound to stage 0.
TEST_F(TextOutput, RestoresTheStatesItChanges) {
  g_device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  g_device->setRenderState(gfx::RenderState::ZEnable, 1);
  g_device->setSamplerState(0, gfx::SamplerState::MagFilter, gfx::filter::Point);
  g_device->setTexture(0, nullptr);
  Text(0, 0, "state");
  EXPECT_EQ(g_device->renderState(gfx::RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(g_device->renderState(gfx::RenderState::ZEnable), 1u);
  EXPECT_EQ(g_device->samplerState(0, gfx::SamplerState::MagFilter), gfx::filter::Point);
  EXPECT_EQ(g_device->texture(0), nullptr);
}

// Phase 0 drops the texture, vertex buffer and draw states, and a Text call between the phases
// must cope with them being null. Phase 1 rebuilds once and returns the settings to their initial
// values, so the font chosen between the phases and the paper set before are both lost. The next
// Text takes the colours from CoreData again, which costs a second build.
TEST_F(TextOutput, DeviceRebuildReleasesThenRestoresEverything) {
  core_.paperColour = 0xFF000001u;
  Text(0, 0, "x");
  ClearFrame();
  SetTextFont("DejaVu Sans", 0);
  TextRefreshD3D(0);
  EXPECT_EQ(State().glyphTexture, nullptr);
  EXPECT_EQ(State().vertexBuffer, nullptr);
  EXPECT_EQ(State().drawStates, nullptr);
  Text(3, 3, "gone");  // between the phases: nothing to draw with, and no crash
  SetTextFont("Fixedsys", 0);
  EXPECT_EQ(Ink(ReadFrame()), 0);

  const std::uint64_t builds = Builds();
  TextRefreshD3D(1);
  EXPECT_EQ(Builds() - builds, 1u);
  EXPECT_STREQ(State().fontName, "fixedsys");  // settings back to their initial values
  EXPECT_EQ(State().paper, 0xFF000000u);
  core_.paperColour = 0;
  Text(6, 5, "ok");
  EXPECT_EQ(Builds() - builds, 2u);  // the colours are taken from CoreData again
  EXPECT_TRUE(SameFrame(ReadFrame(), Expected({{'o', 6, 5}, {'k', 14, 5}}, 0xFFFFFF)));
  EXPECT_TRUE(messages_.empty());
}

// A null name is ignored. An unknown or empty name is kept, truncated to 79 characters, and opens
// a fallback face that still draws, with no message box raised.
TEST_F(TextOutput, FaceNamesThatCannotBeFoundFallBack) {
  const std::string longName(200, 'Q');
  const std::uint64_t builds = Builds();
  SetTextFont(nullptr, 0);  // does nothing
  EXPECT_EQ(Builds(), builds);
  EXPECT_STREQ(State().fontName, "Fixedsys");
  for (const char* name : {longName.c_str(), "No Such Face At All", ""}) {
    SCOPED_TRACE(name);
    SetTextFont(name, 0);
    EXPECT_EQ(std::strlen(State().fontName), std::min<std::size_t>(std::strlen(name), 79));
    ASSERT_NE(State().font, nullptr);
    EXPECT_TRUE(State().font->face().fallback);
    ClearFrame();
    Text(0, 0, "Hello");
    EXPECT_GT(Ink(ReadFrame()), 20);
  }
  EXPECT_TRUE(messages_.empty());
}

// With the side limited to 256, the 60-pixel font is rendered at 15 pixels and drawn at scale
// 0.25's inverse. Advances and ink widths therefore come out at four times those of the 15-pixel
// font, within 4 pixels for the ink width.
TEST_F(TextOutput, DeviceTooSmallForTheTextureScalesTheGlyphs) {
  SetGlyphTextureSideLimit(256);
  State().fontSize = 60;  // needs the largest texture
  SetTextFont("DejaVu Sans", 0);
  const TextState& s = State();
  ASSERT_EQ(s.textureSide, 256);
  EXPECT_FLOAT_EQ(s.scale, 0.25f);
  // Rendered at 15 pixels, laid out and drawn as if at 60.
  auto small = font::Font::open("DejaVu Sans", 0, 15);
  EXPECT_EQ(s.glyphAdvance['H' - 32], small->metrics('H').advance * 4);
  // The 16-pixel gaps do not shrink, so the smaller texture holds fewer glyphs; ASCII fits.
  for (int c = 32; c <= 126; ++c) EXPECT_TRUE(s.glyphInside[c - 32]) << c;

  core_.paperColour = 0;
  Text(10, 10, "H\nH");
  const Frame f = ReadFrame();
  int top = kHeight, bottom = -1, left = kWidth, right = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (f[y * kWidth + x]) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  const font::GlyphMetrics& h = small->metrics('H');
  EXPECT_NEAR(right - left + 1, h.inkWidth * 4, 4);
  // The second line starts a scaled cell lower.
  EXPECT_GE(bottom - top + 1, (small->cellHeight() + 1) * 4);

  // Characters laid out below the texture's last row take their advance and draw nothing.
  int outside = kTextGlyphCount - 1;
  ASSERT_FALSE(s.glyphInside[outside]);
  ClearFrame();
  const char text[] = {static_cast<char>(kTextFirstChar + outside), 'H', 0};
  Text(0, 0, text);
  const Frame g = ReadFrame();
  int first = kWidth;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (g[y * kWidth + x]) first = std::min(first, x);
  EXPECT_EQ(first, left - 10 + s.glyphAdvance[outside]);
}

// The same pixels must come out with 32-bit and 1-bit-alpha textures. This holds both for white
// texels under vertex ink and for ink baked under paper.
TEST_F(TextOutput, OtherTextureFormatsCarryTheSameGlyphs) {
  for (gfx::Format format : {gfx::Format::A8R8G8B8, gfx::Format::A1R5G5B5}) {
    SCOPED_TRACE(static_cast<int>(format));
    State().textureFormat = format;
    SetTextFont("Fixedsys", 0);
    for (std::uint32_t paper : {0u, 0xFF000001u}) {  // white texels, then the ink baked
      core_.paperColour = paper;
      core_.inkColour = 0xFF00FF00u;
      ClearFrame();
      Text(7, 3, "Zq");
      EXPECT_TRUE(SameFrame(ReadFrame(), Expected({{'Z', 7, 3}, {'q', 15, 3}}, 0x00FF00)));
    }
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TextOutput, FailedTextureIsReportedAndDrawsNothing) {
  // Forcing the last candidate format makes texture creation fail. Exactly one message must be
  // raised, the glyph tables must still be filled, and Text must draw nothing.
  State().textureFormat = gfx::Format::G16R16;  // what is left when no format is accepted
  SetTextFont("Fixedsys", 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Unable to create font texture in text library");
  EXPECT_EQ(State().glyphTexture, nullptr);
  EXPECT_EQ(State().glyphAdvance['A' - 32], 8);  // the build went on
  Text(0, 0, "A");
  EXPECT_EQ(Ink(ReadFrame()), 0);
}

// Candidates are tried in order against the adapter format. With no system, or with an adapter
// format the system refuses, the result is the last candidate, G16R16.
TEST(GlyphTextureFormat, FirstAcceptedCandidate) {
  gfx::GraphicsSystem* system = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
  EXPECT_EQ(ChooseGlyphTextureFormat(system, gfx::Format::X8R8G8B8), gfx::Format::A4R4G4B4);
  EXPECT_EQ(ChooseGlyphTextureFormat(system, gfx::Format::R5G6B5), gfx::Format::A4R4G4B4);
  // An adapter format the system refuses leaves the last candidate.
  EXPECT_EQ(ChooseGlyphTextureFormat(system, gfx::Format::D24S8), gfx::Format::G16R16);
  EXPECT_EQ(ChooseGlyphTextureFormat(nullptr, gfx::Format::X8R8G8B8), gfx::Format::G16R16);
  system->release();
}

// With an empty entry table there is no display device. Every command, including a refresh with
// the unknown phase 7, must return without drawing or failing.
TEST(TextWithoutDevice, CommandsAreHarmless) {
  Entries() = EntryTable{};  // no display library
  CoreData core{};
  ResetCoreData(core);
  TextConstructor(nullptr);
  TextPassCoreData(&core);
  SetTextFont("Fixedsys", 0);
  Text(0, 0, "nothing to draw on");
  TextRefreshD3D(0);
  TextRefreshD3D(1);
  TextRefreshD3D(7);
  EXPECT_EQ(TheTextState().glyphTexture, nullptr);
  TextDestructor();
}

}  // namespace
