// Lines: the pixels they cover, the same pixels whichever way they are drawn, and their colours.
#include <random>
#include <set>
#include <utility>

#include "gfx_fixture.h"
#include "platform/gfx/pixel_format.h"

using namespace gfxtest;
using gfx::Result;

namespace {

constexpr std::uint32_t kBg = 0xFF000000;
constexpr std::uint32_t kInk = 0xFFFFC040;
using Pixels = std::set<std::pair<int, int>>;
using VL = gfx::VertexXyzRhwDiffuse;

struct LineCase {
  const char* name;
  float x0, y0, x1, y1;
  Pixels want;
};

class LineTest : public DeviceTest, public ::testing::WithParamInterface<LineCase> {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuse);
  }
  void line(float x0, float y0, float x1, float y1, std::uint32_t c0, std::uint32_t c1,
            float z = 0) {
    const VL v[2] = {{x0, y0, z, 1, c0}, {x1, y1, z, 1, c1}};
    ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::LineList, 1, v, sizeof(VL)), Result::Ok);
  }
  Pixels lit(std::uint32_t bg) {
    Pixels s;
    const auto p = pixels();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (px(p, x, y) != bg) s.insert({x, y});
    return s;
  }
};

// Each pixel is the start point stepped i/n of the way, rounded half up; the end is left out.
TEST_P(LineTest, CoversTheRoundedSteps) {
  const LineCase& c = GetParam();
  for (gfx::Format f : {gfx::Format::X8R8G8B8, gfx::Format::R5G6B5}) {
    make(8, 8, f);
    dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuse);
    clear(kBg);
    line(c.x0, c.y0, c.x1, c.y1, kInk, kInk);
    const std::uint32_t bg = gfx::packPixel(f, kBg);
    EXPECT_EQ(lit(bg), c.want) << static_cast<int>(f);
    const auto p = pixels();
    for (auto [x, y] : c.want) EXPECT_EQ(px(p, x, y), gfx::packPixel(f, kInk));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineTest,
    ::testing::Values(
        LineCase{"Horizontal", 1, 2, 6, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        LineCase{"Reversed", 6, 2, 1, 2, {{6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        LineCase{"Diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"Shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        LineCase{"SteepUp", 2, 7, 3, 3, {{2, 7}, {2, 6}, {3, 5}, {3, 4}}},
        LineCase{"HalfPixelStart", 0.5f, 1, 3.5f, 1, {{1, 1}, {2, 1}, {3, 1}}},
        LineCase{"ShorterThanAPixel", 2, 2, 2.4f, 2, {{2, 2}}},
        LineCase{"Empty", 3, 3, 3, 3, {}},
        LineCase{"OffTheLeft", -20, 5, 3, 5, {{0, 5}, {1, 5}, {2, 5}}},
        LineCase{"FarBothWays", -1e9f, 3, 1e9f, 3,
                 {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        LineCase{"Outside", 10, -3, 20, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The direct write of solid lines and the general pixel path agree, and a line drawn in
// horizontal bands (one viewport each) is the line drawn whole.
TEST_F(LineTest, SamePixelsWholeInBandsAndThroughTheGeneralPath) {
  make(64, 48, gfx::Format::X8R8G8B8);
  dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuse);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-40.0f, 110.0f);
  for (int k = 0; k < 200; ++k) {
    float v[4];
    for (float& c : v) c = coord(rng);
    if (k % 2) for (float& c : v) c = std::round(c);
    SCOPED_TRACE(testing::Message() << v[0] << "," << v[1] << " " << v[2] << "," << v[3]);

    dev->setViewport(gfx::Viewport{0, 0, 64, 48, 0, 1});
    dev->setRenderState(gfx::RenderState::AlphaTestEnable, 0);
    clear(kBg);
    line(v[0], v[1], v[2], v[3], kInk, kInk);
    const Pixels whole = lit(kBg);

    clear(kBg);
    for (int top = 0; top < 48; top += 7) {
      dev->setViewport(gfx::Viewport{0, top, 64, std::min(7, 48 - top), 0, 1});
      line(v[0], v[1], v[2], v[3], kInk, kInk);
    }
    EXPECT_EQ(lit(kBg), whole);

    dev->setViewport(gfx::Viewport{0, 0, 64, 48, 0, 1});
    dev->setRenderState(gfx::RenderState::AlphaTestEnable, 1);  // leaves the direct write
    clear(kBg);
    line(v[0], v[1], v[2], v[3], kInk, kInk);
    EXPECT_EQ(lit(kBg), whole);
  }
}

// Colours run from the first vertex's towards the second's; flat shading keeps the first.
TEST_F(LineTest, GouraudAndFlatColours) {
  clear(kBg);
  line(0, 1, 4, 1, 0xFF000000, 0xFF0000FF);  // blue steps 0, 64, 128, 191
  line(0, 3, 4, 3, 0xFF00FF00, 0xFFFF0000);
  dev->setRenderState(gfx::RenderState::ShadeMode, gfx::shade::Flat);
  line(0, 5, 4, 5, 0xFF00FF00, 0xFFFF0000);
  const auto p = pixels();
  const std::uint32_t blue[4] = {0xFF000000, 0xFF000040, 0xFF000080, 0xFF0000BF};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(px(p, x, 1), blue[x]) << x;
    EXPECT_EQ(px(p, x, 5), 0xFF00FF00u) << x;
  }
  EXPECT_EQ(px(p, 0, 3), 0xFF00FF00u);
  EXPECT_EQ(px(p, 2, 3), 0xFF808000u);
}

// Depth is tested and written along the line.
TEST_F(LineTest, DepthTestedAndWritten) {
  make(8, 8, gfx::Format::X8R8G8B8, /*depth=*/true);
  dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuse);
  dev->setRenderState(gfx::RenderState::ZEnable, 1);
  ASSERT_EQ(dev->clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, kBg, 0.5f, 0),
            Result::Ok);
  line(0, 1, 8, 1, kInk, kInk, 0.7f);         // behind: hidden
  line(0, 2, 4, 2, 0xFF0000FF, 0xFF0000FF, 0.3f);  // in front: drawn, depth 0.3 written
  line(0, 2, 8, 2, kInk, kInk, 0.4f);         // behind the first half of row 2 only
  const auto p = pixels();
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(px(p, x, 1), kBg) << x;
    EXPECT_EQ(px(p, x, 2), x < 4 ? 0xFF0000FFu : kInk) << x;
  }
}

}  // namespace
