// The text library inside the real start-up, display library and frame pipeline.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/display/display.h"
#include "engine/headless_engine.h"
#include "engine/text/text_module.h"
#include "engine/text/text_state.h"
#include "engine/tread.h"
#include "tests/engine/text/glyph_expectation.h"

namespace {

using text_test::Frame;

// Fills the engine's entry table with the display and text libraries' slots only.
void FillDisplayAndText(EntryTable& t) {
  DisplayFillSlots(t);
  TextFillSlots(t);
}

// An empty game body, so start-up runs without any game code.
void NoGame() {}

class TextInEngine : public testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<HeadlessEngine>(platform_, FillDisplayAndText, NoGame);
    ASSERT_TRUE(engine_->started());
  }
  void TearDown() override { engine_.reset(); }

  // The presented frame's corner that holds the text, as 0xRRGGBB.
  Frame Presented(int width, int height) {
    Frame f(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        f[y * width + x] = ws_.lastFrame()[y * ws_.lastFrameWidth() + x] & 0xFFFFFF;
    return f;
  }

  platform::HeadlessPlatform platform_;
  platform::HeadlessWindowSystem& ws_ = platform_.windows();
  std::unique_ptr<HeadlessEngine> engine_;
};

// Draws through the real Sync and compares the presented corner with what the font layer draws for
// the same glyphs. The comparison is made both before and after a simulated device loss.
TEST_F(TextInEngine, StartUpFontDrawsAndSurvivesDeviceLoss) {
  EXPECT_STREQ(TheTextState().fontName, "Fixedsys");
  ASSERT_NE(TheTextState().glyphTexture, nullptr);
  const std::vector<text_test::Placed> want = {{'K', 10, 20}, {'7', 18, 20}};

  ClearDisplay(0, 0, 0);
  Text(10, 20, "K7");
  Sync();
  ASSERT_EQ(ws_.lastFrameWidth(), 640);
  EXPECT_EQ(Presented(64, 48), text_test::ExpectedGlyphs(want, 0xFFFFFF, 64, 48));

  // Counting glyph builds shows that the loss really rebuilt the glyph texture instead of keeping
  // the old one.
  const std::uint64_t builds = TextLibraryCounters().glyphBuilds;
  GetDisplayDevice()->simulateLoss();
  Sync();  // the present sees the loss; the display rebuilds and refreshes the libraries
  EXPECT_GT(TextLibraryCounters().glyphBuilds, builds);
  ASSERT_NE(TheTextState().glyphTexture, nullptr);
  // After the rebuild the library holds its initial lower-case name, not the name set at start-up,
  // yet the glyphs drawn below must still match the same expectation.
  EXPECT_STREQ(TheTextState().fontName, "fixedsys");

  ClearDisplay(0, 0, 0);
  Text(10, 20, "K7");
  Sync();
  EXPECT_EQ(Presented(64, 48), text_test::ExpectedGlyphs(want, 0xFFFFFF, 64, 48));
  EXPECT_EQ(TheCoreState().runtimeError, 0);
}

}  // namespace
