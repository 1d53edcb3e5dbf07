// Pixel-exact rasterization: mapping, fill rule, colour arithmetic, clipping.
#include <limits>

#include "gfx_fixture.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/raster_math.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/span_kernels.h"

using namespace gfxtest;
using gfx::Result;

namespace {

constexpr std::uint32_t kBg = 0xFF102030;
const std::vector<std::uint32_t> kTex2x2 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};

struct MapCase {
  const char* name;
  std::uint32_t filter;
};

class MappingTest : public DeviceTest, public ::testing::WithParamInterface<MapCase> {};

// A quad shifted by half a pixel puts texel (i, j) on pixel (x + i, y + j) and nothing else.
TEST_P(MappingTest, HalfPixelShiftMapsTexelsOneToOne) {
  gfx::Texture* t = texture(2, 2, kTex2x2);
  dev->setTexture(0, t);
  dev->setSamplerState(0, gfx::SamplerState::MagFilter, GetParam().filter);
  dev->setSamplerState(0, gfx::SamplerState::MinFilter, GetParam().filter);
  clear(kBg);
  quad(3 - 0.5f, 2 - 0.5f, 5 - 0.5f, 4 - 0.5f, 0xFFFFFFFF);
  const auto p = pixels();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool in = x >= 3 && x < 5 && y >= 2 && y < 4;
      const std::uint32_t want = in ? kTex2x2[static_cast<std::size_t>((y - 2) * 2 + (x - 3))] : kBg;
      EXPECT_EQ(px(p, x, y), want) << x << "," << y;
    }
  t->release();
}

INSTANTIATE_TEST_SUITE_P(Filters, MappingTest,
                         ::testing::Values(MapCase{"point", gfx::filter::Point},
                                           MapCase{"linear", gfx::filter::Linear}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- fill rule -----------------------------------------------------------------------------

struct Tri {
  float x0, y0, x1, y1, x2, y2;
};
struct CoverCase {
  const char* name;
  std::vector<Tri> tris;
  int expectedPixels;  // distinct pixels covered
};

class FillRuleTest : public DeviceTest, public ::testing::WithParamInterface<CoverCase> {};

// Additive drawing counts how often each pixel is written: shared edges must give one.
TEST_P(FillRuleTest, SharedEdgesDrawEachPixelOnce) {
  make(16, 16, gfx::Format::A8R8G8B8);
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  dev->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::One);
  dev->setRenderState(gfx::RenderState::DestBlend, gfx::blend::One);
  clear(0);
  for (const Tri& t : GetParam().tris) {
    const V v[3] = {{t.x0, t.y0, 0, 1, 0x01010101, 0, 0},
                    {t.x1, t.y1, 0, 1, 0x01010101, 0, 0},
                    {t.x2, t.y2, 0, 1, 0x01010101, 0, 0}};
    ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 1, v, sizeof(V)), Result::Ok);
  }
  const auto p = pixels();
  int covered = 0;
  for (std::uint32_t c : p) {
    EXPECT_LE(c, 0x01010101u) << "pixel drawn twice";
    covered += c == 0x01010101u;
  }
  if (GetParam().expectedPixels >= 0) {
    EXPECT_EQ(covered, GetParam().expectedPixels);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FillRuleTest,
    ::testing::Values(
        // edges through pixel centres: 4x4 pixels
        CoverCase{"QuadOnCentres", {{2, 2, 6, 2, 2, 6}, {6, 2, 6, 6, 2, 6}}, 16},
        // half-pixel offsets: 4x4 pixels
        CoverCase{"QuadOnHalves", {{1.5f, 1.5f, 5.5f, 1.5f, 1.5f, 5.5f}, {5.5f, 1.5f, 5.5f, 5.5f, 1.5f, 5.5f}}, 16},
        // four triangles around a centre on a pixel centre: 8x8
        CoverCase{"FanAroundCentre",
                  {{4, 4, 8, 4, 8, 8}, {4, 4, 8, 8, 4, 8}, {4, 4, 4, 8, 0, 8}, {4, 4, 0, 8, 0, 4}},
                  32},
        // two adjacent quads sharing a vertical edge on pixel centres
        CoverCase{"AdjacentQuads",
                  {{0, 0, 5, 0, 0, 3}, {5, 0, 5, 3, 0, 3}, {5, 0, 9, 0, 5, 3}, {9, 0, 9, 3, 5, 3}},
                  27},
        // slanted shared edge at an odd slope
        CoverCase{"SlantedSplit", {{0.3f, 0.2f, 13.7f, 2.9f, 3.1f, 14.6f}, {13.7f, 2.9f, 15.2f, 15.3f, 3.1f, 14.6f}}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The slanted case (expectedPixels -1 above) against pixel centres counted exactly.
TEST(FillRuleReference, SlantedSplitMatchesExactCoverage) {
  // Vertices on the 1/256 snapping grid, so the reference sees the same edges.
  // Each pixel centre strictly inside counts once; none of these centres lie on an edge.
  auto insideTri = [](double px, double py, double ax, double ay, double bx, double by, double cx,
                      double cy) {
    auto e = [&](double x0, double y0, double x1, double y1) {
      return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    const double e0 = e(ax, ay, bx, by), e1 = e(bx, by, cx, cy), e2 = e(cx, cy, ax, ay);
    EXPECT_TRUE(e0 != 0 && e1 != 0 && e2 != 0) << "geometry puts a centre on an edge";
    return (e0 > 0 && e1 > 0 && e2 > 0) || (e0 < 0 && e1 < 0 && e2 < 0);
  };
  int count = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      count += insideTri(x, y, 0.25, 0.125, 13.75, 2.875, 3.125, 14.625) ||
               insideTri(x, y, 13.75, 2.875, 15.25, 15.375, 3.125, 14.625);
  // Same drawing through the device.
  gfxtest::CapturingWindow w;
  w.setClientSize(16, 16);
  auto* sys = gfx::GraphicsSystem::create(nullptr);
  gfx::PresentParameters pp;
  pp.backBufferFormat = gfx::Format::A8R8G8B8;
  gfx::Device* dev = nullptr;
  ASSERT_EQ(sys->createDevice(0, &w, gfx::create::SoftwareVertexProcessing, pp, &dev), Result::Ok);
  dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
  dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  dev->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::One);
  dev->setRenderState(gfx::RenderState::DestBlend, gfx::blend::One);
  dev->clear(0, nullptr, gfx::clearflag::Target, 0, 1, 0);
  dev->beginScene();
  const V v[6] = {{0.25f, 0.125f, 0, 1, 0x01010101, 0, 0},   {13.75f, 2.875f, 0, 1, 0x01010101, 0, 0},
                  {3.125f, 14.625f, 0, 1, 0x01010101, 0, 0}, {13.75f, 2.875f, 0, 1, 0x01010101, 0, 0},
                  {15.25f, 15.375f, 0, 1, 0x01010101, 0, 0}, {3.125f, 14.625f, 0, 1, 0x01010101, 0, 0}};
  ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 2, v, sizeof(V)), Result::Ok);
  dev->endScene();
  ASSERT_EQ(dev->present(), Result::Ok);
  int drawn = 0;
  for (std::uint32_t c : w.frame) {
    EXPECT_LE(c, 0x01010101u);
    drawn += c == 0x01010101u;
  }
  EXPECT_EQ(drawn, count);
  dev->release();
  sys->release();
}

namespace {

// ---- colour arithmetic ---------------------------------------------------------------------

struct ColourCase {
  std::uint32_t texel, diffuse, dest;
  bool blend;
};

class ColourTest : public DeviceTest, public ::testing::WithParamInterface<ColourCase> {};

// texel x diffuse per channel, then source-alpha over the destination, over a 13-pixel row so
// both the vector body and the scalar tail of the kernels run.
TEST_P(ColourTest, ModulateThenBlend) {
  make(13, 2, gfx::Format::A8R8G8B8);
  const ColourCase c = GetParam();
  gfx::Texture* t = texture(13, 2, std::vector<std::uint32_t>(26, c.texel));
  dev->setTexture(0, t);
  dev->setTextureStageState(0, gfx::TextureStageState::AlphaOp, gfx::op::Modulate);
  dev->setTextureStageState(0, gfx::TextureStageState::AlphaArg2, gfx::arg::Diffuse);
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, c.blend ? 1 : 0);
  dev->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
  dev->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  clear(c.dest);
  quad(-0.5f, -0.5f, 12.5f, 1.5f, c.diffuse);
  const std::uint32_t src = refModulate(c.texel, c.diffuse);
  const std::uint32_t want = c.blend ? refOver(src, c.dest) : src;
  for (std::uint32_t p : pixels()) EXPECT_EQ(p, want) << std::hex << p << " vs " << want;
  t->release();
}

INSTANTIATE_TEST_SUITE_P(
    Values, ColourTest,
    ::testing::Values(ColourCase{0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, true},
                      ColourCase{0xFF808080, 0xFF808080, 0xFF000000, false},
                      ColourCase{0x80FF0000, 0xFFFFFFFF, 0xFF0000FF, true},
                      ColourCase{0xFFC0A080, 0x7F3366FF, 0xFF204060, true},
                      ColourCase{0x00FF00FF, 0xFFFFFFFF, 0xFF123456, true},  // colour key
                      ColourCase{0x01FEFDFC, 0xFE010203, 0xFFFFFFFF, true},
                      ColourCase{0xC8102030, 0xFFFFFFFF, 0x40A0B0C0, true}));

// Every SIMD kernel agrees with the rounding reference on awkward values, for row lengths that
// end on every partial vector, and writes nothing past the row.
TEST(SpanKernelTest, KernelsMatchReferenceRounding) {
  std::vector<const gfx::SpanKernels*> all = {&gfx::spanKernelsSse2()};
  if (auto* k = gfx::spanKernelsAvx2()) all.push_back(k);
  constexpr int kRow = 37, kGuard = 8;
  std::vector<std::uint32_t> src(kRow + kGuard), dst(kRow + kGuard);
  std::uint32_t seed = 12345;
  auto rnd = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const gfx::SpanKernels* k : all) {
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 37}) {
      for (int round = 0; round < 20; ++round) {
        for (auto& s : src) s = rnd();
        src[std::min(3, n - 1)] &= 0x00FFFFFF;  // transparent
        src[std::min(5, n - 1)] |= 0xFF000000;  // opaque
        for (auto& d : dst) d = rnd();
        const std::uint32_t mod = rnd();
        auto check = [&](const std::vector<std::uint32_t>& out, auto want, const char* what) {
          for (int i = 0; i < n; ++i) ASSERT_EQ(out[i], want(i)) << k->name << " " << what << " n=" << n;
          for (int i = n; i < kRow + kGuard; ++i) ASSERT_EQ(out[i], dst[i]) << k->name << " " << what;
        };
        std::vector<std::uint32_t> out = dst;
        k->over(out.data(), src.data(), n);
        check(out, [&](int i) { return refOver(src[i], dst[i]); }, "over");
        out = dst;
        k->overModulate(out.data(), src.data(), n, mod);
        check(out, [&](int i) { return refOver(refModulate(src[i], mod), dst[i]); }, "overModulate");
        out = dst;
        k->modulate(out.data(), src.data(), n, mod);
        check(out, [&](int i) { return refModulate(src[i], mod); }, "modulate");
        out = dst;
        k->overSolid(out.data(), n, mod);
        check(out, [&](int i) { return refOver(mod, dst[i]); }, "overSolid");
      }
    }
  }
}

// Point sampling along rotated, reversed and steep rows of every length from 1 to 40 (gather
// body and scalar tail) reads exactly the texels a 64-bit walk reads, and nothing past the row.
TEST(SpanKernelTest, NearestSamplingMatchesExactWalk) {
  std::vector<const gfx::SpanKernels*> all = {&gfx::spanKernelsSse2()};
  if (auto* k = gfx::spanKernelsAvx2()) all.push_back(k);
  constexpr int kW = 37, kH = 29, kPitch = 41;  // pitch wider than the texture
  std::vector<std::uint32_t> tex(kPitch * kH);
  for (int i = 0; i < kPitch * kH; ++i) tex[i] = 0x01000193u * static_cast<std::uint32_t>(i + 1);
  struct Walk {
    double u0, v0, u1, v1;  // texel coordinates of the first and last sample
  } walks[] = {{0, 0, 36.99, 0}, {36.5, 28.5, 0.2, 0.1}, {3.3, 27.9, 33.1, 1.2},
               {18.5, 0.5, 18.7, 28.9}, {35.999, 2.5, 0.0, 2.5}};
  for (const gfx::SpanKernels* k : all) {
    for (const Walk& w : walks) {
      for (int n = 1; n <= 40; ++n) {
        const auto U = static_cast<std::int32_t>(w.u0 * 65536), V = static_cast<std::int32_t>(w.v0 * 65536);
        const auto dU = n > 1 ? static_cast<std::int32_t>((w.u1 - w.u0) * 65536 / (n - 1)) : 0;
        const auto dV = n > 1 ? static_cast<std::int32_t>((w.v1 - w.v0) * 65536 / (n - 1)) : 0;
        std::vector<std::uint32_t> out(n + 1, 0xDEADBEEF);
        k->sampleNearest(out.data(), n, U, V, dU, dV, tex.data(), kPitch);
        for (int i = 0; i < n; ++i) {
          const std::int64_t x = (U + std::int64_t{dU} * i) >> 16, y = (V + std::int64_t{dV} * i) >> 16;
          ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH);
          ASSERT_EQ(out[i], tex[y * kPitch + x]) << k->name << " n=" << n << " i=" << i;
        }
        ASSERT_EQ(out[n], 0xDEADBEEFu) << k->name;
      }
    }
  }
}

TEST(PixelFormatTest, A4R4G4B4RoundTripsAndExpandsEvenly) {
  for (std::uint32_t v = 0; v < 65536; ++v) {
    const auto p = static_cast<std::uint16_t>(v);
    std::uint32_t argb;
    gfx::rowToArgb(gfx::Format::A4R4G4B4, reinterpret_cast<const std::uint8_t*>(&p), &argb, 1);
    ASSERT_EQ(argb, ((v >> 12) & 15) * 0x11000000u + ((v >> 8) & 15) * 0x110000u +
                        ((v >> 4) & 15) * 0x1100u + (v & 15) * 0x11u);
    std::uint16_t back;
    gfx::rowFromArgb(gfx::Format::A4R4G4B4, &argb, reinterpret_cast<std::uint8_t*>(&back), 1);
    ASSERT_EQ(back, p);
  }
  // Channels reduce to the nearest level.
  std::uint32_t c = 0x08F87788;  // 8 -> 0.47 -> 0; 0xF8 -> 14.6 -> 15; 0x77 -> 7; 0x88 -> 8
  std::uint16_t out;
  gfx::rowFromArgb(gfx::Format::A4R4G4B4, &c, reinterpret_cast<std::uint8_t*>(&out), 1);
  EXPECT_EQ(out, 0x0F78);
}

// A glyph-style A4R4G4B4 texture drawn with white diffuse reads as its expanded texels.
TEST_F(DeviceTest, A4R4G4B4TextureDrawsExpandedTexels) {
  gfx::Texture* t = nullptr;
  ASSERT_EQ(dev->createTexture(2, 1, 1, 0, gfx::Format::A4R4G4B4, gfx::Pool::Managed, &t), Result::Ok);
  gfx::LockedRect lr;
  ASSERT_EQ(t->lockRect(0, lr, nullptr), Result::Ok);
  const std::uint16_t texels[2] = {0xFFFF, 0x8FFF};
  std::memcpy(lr.bits, texels, 4);
  t->unlockRect(0);
  dev->setTexture(0, t);
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  dev->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
  dev->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  clear(0xFF000000);
  quad(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFFFFFF);
  const auto p = pixels();
  EXPECT_EQ(px(p, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(px(p, 1, 0), refOver(0x88FFFFFF, 0xFF000000));
  t->release();
}

// ---- untextured, Gouraud, 16-bit target ----------------------------------------------------

TEST_F(DeviceTest, NoTextureUsesDiffuseAlone) {
  clear(kBg);
  quad(-0.5f, -0.5f, 7.5f, 7.5f, 0x80402010);  // default stage ops would pick texture alpha
  for (std::uint32_t p : pixels()) EXPECT_EQ(p, 0x80402010u);
}

TEST_F(DeviceTest, GouraudInterpolatesCornerColours) {
  dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuse);
  const gfx::VertexXyzRhwDiffuse q[4] = {{-0.5f, 7.5f, 0, 1, 0xFF0000FF},
                                         {-0.5f, -0.5f, 0, 1, 0xFF000000},
                                         {7.5f, 7.5f, 0, 1, 0xFF0000FF},
                                         {7.5f, -0.5f, 0, 1, 0xFF000000}};
  clear(0);
  ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(q[0])), Result::Ok);
  const auto p = pixels();
  for (int y = 0; y < 8; ++y) {
    const auto blue = static_cast<std::uint32_t>(std::lround((y + 0.5) / 8.0 * 255));
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(double(px(p, x, y) & 255), double(blue), 1.0) << x << "," << y;
  }
}

TEST_F(DeviceTest, SixteenBitTargetBlendsAndPresentsAsArgb) {
  make(4, 4, gfx::Format::R5G6B5);
  clear(0xFF0000FF);
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  dev->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
  dev->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  quad(-0.5f, -0.5f, 1.5f, 3.5f, 0xFFFF0000);  // opaque red on the left half
  dev->endScene();
  ASSERT_EQ(dev->present(), Result::Ok);
  EXPECT_EQ(window.at(0, 0), 0xFFFF0000u);
  EXPECT_EQ(window.at(3, 3), 0xFF0000FFu);
  const auto p = pixels();
  EXPECT_EQ(px(p, 1, 2), 0xF800u);
  EXPECT_EQ(px(p, 2, 2), 0x001Fu);
}

// ---- clipping ------------------------------------------------------------------------------

struct ClipCase {
  const char* name;
  float x0, y0, x1, y1;
  int expected;  // pixels drawn inside the 4x4 viewport at (2,2); -1: not checked
};

class ClipTest : public DeviceTest, public ::testing::WithParamInterface<ClipCase> {};

// Nothing outside the viewport changes, whatever the coordinates.
TEST_P(ClipTest, DrawsOnlyInsideViewport) {
  clear(kBg);
  ASSERT_EQ(dev->setViewport(gfx::Viewport{2, 2, 4, 4, 0, 1}), Result::Ok);
  const ClipCase c = GetParam();
  quad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
  const auto p = pixels();
  int inside = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool in = x >= 2 && x < 6 && y >= 2 && y < 6;
      if (!in) {
        EXPECT_EQ(px(p, x, y), kBg) << x << "," << y;
      }
      inside += in && px(p, x, y) == 0xFFFFFFFFu;
    }
  if (c.expected >= 0) {
    EXPECT_EQ(inside, c.expected);
  }
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Edges, ClipTest,
    ::testing::Values(ClipCase{"Left", -10, 2.5f, 3.5f, 4.5f, 4},   // cols 2,3 rows 3,4
                      ClipCase{"Right", 4.5f, 2.5f, 40, 4.5f, 2},
                      ClipCase{"Top", 2.5f, -10, 4.5f, 3.5f, 4},
                      ClipCase{"Bottom", 2.5f, 4.5f, 4.5f, 100, 2},
                      ClipCase{"Everywhere", -1e6f, -1e6f, 1e6f, 1e6f, 16},
                      // Edges between vertices near the float limit are beyond double precision: only safety.
                      ClipCase{"Huge", -3e38f, -3e38f, 3e38f, 3e38f, -1},
                      ClipCase{"Large", -1e9f, -2e9f, 3e9f, 1e9f, 16},
                      ClipCase{"OffScreen", 100, 100, 200, 200, 0},
                      ClipCase{"Negative", -200, -200, -100, -100, 0},
                      ClipCase{"Degenerate", 3, 3, 3, 5, 0},
                      ClipCase{"NaN", kNan, 0, 5, 5, 0},
                      ClipCase{"Inf", 0, 0, kInf, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines and points with wild coordinates stay inside the target too.
TEST_F(DeviceTest, LinesAndPointsClipSafely) {
  clear(kBg);
  ASSERT_EQ(dev->setViewport(gfx::Viewport{2, 2, 4, 4, 0, 1}), Result::Ok);
  const V v[6] = {{-1e9f, 3, 0, 1, 0xFFFFFFFF, 0, 0}, {1e9f, 3, 0, 1, 0xFFFFFFFF, 0, 0},
                  {kNan, 1, 0, 1, 0xFFFFFFFF, 0, 0},  {4, 4, 0, 1, 0xFFFFFFFF, 0, 0},
                  {0, 0, 0, 1, 0xFFFFFFFF, 0, 0},     {1, 1, 0, 1, 0xFFFFFFFF, 0, 0}};
  ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::LineList, 3, v, sizeof(V)), Result::Ok);
  ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::PointList, 6, v, sizeof(V)), Result::Ok);
  const auto p = pixels();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool in = x >= 2 && x < 6 && y >= 2 && y < 6;
      if (!in) {
        EXPECT_EQ(px(p, x, y), kBg) << x << "," << y;
      }
    }
  for (int x = 2; x < 6; ++x) EXPECT_EQ(px(p, x, 3), 0xFFFFFFFFu);  // the long line
  EXPECT_EQ(px(p, 4, 4), 0xFFFFFFFFu);                              // the point
}

// ---- rotation and culling ------------------------------------------------------------------

// A rotated, point-sampled quad shows at each covered pixel centre the texel its inverse
// mapping lands in (no centre lies on an edge for this angle).
TEST_F(DeviceTest, RotatedQuadSamplesInverseMappedTexels) {
  make(32, 32, gfx::Format::A8R8G8B8);
  std::vector<std::uint32_t> texels(64);
  for (int i = 0; i < 64; ++i) texels[static_cast<std::size_t>(i)] = 0xFF000000u | (i * 0x030507u);
  gfx::Texture* t = texture(8, 8, texels);
  dev->setTexture(0, t);
  const double a = 0.4, cx = 15.3, cy = 16.1, half = 10.0;
  const double ca = std::cos(a), sa = std::sin(a);
  auto corner = [&](double ux, double uy) {  // ux, uy in -1..1
    return std::pair{cx + (ux * ca - uy * sa) * half, cy + (ux * sa + uy * ca) * half};
  };
  V q[4];
  const double us[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    auto [x, y] = corner(us[i][0], us[i][1]);
    q[i] = V{static_cast<float>(x), static_cast<float>(y), 0, 1, 0xFFFFFFFF,
             static_cast<float>((us[i][0] + 1) / 2), static_cast<float>((us[i][1] + 1) / 2)};
  }
  clear(0);
  ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(V)), Result::Ok);
  const auto p = pixels();
  int checked = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double dx = x - cx, dy = y - cy;
      const double ux = (dx * ca + dy * sa) / half, uy = (-dx * sa + dy * ca) / half;
      if (std::fabs(ux) > 0.999 || std::fabs(uy) > 0.999) {
        if (std::fabs(ux) > 1.001 || std::fabs(uy) > 1.001) {
          EXPECT_EQ(px(p, x, y), 0u);
        }
        continue;
      }
      const double u = (ux + 1) / 2 * 8, v = (uy + 1) / 2 * 8;
      if (std::fabs(u - std::round(u)) < 1e-3 || std::fabs(v - std::round(v)) < 1e-3) continue;
      const std::size_t ti = static_cast<std::size_t>(std::floor(v)) * 8 + static_cast<std::size_t>(std::floor(u));
      EXPECT_EQ(px(p, x, y), texels[ti]) << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 300);
  t->release();
}

// Counter-clockwise culling keeps the clockwise quads the text library draws, and drops the
// reverse order.
TEST_F(DeviceTest, CullingFollowsWindingOnScreen) {
  dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::CounterClockwise);
  clear(0);
  const V cw[3] = {{0, 8, 0, 1, 0xFFFFFFFF, 0, 0}, {0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                   {8, 8, 0, 1, 0xFFFFFFFF, 0, 0}};  // left-bottom, left-top, right-bottom
  ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 1, cw, sizeof(V)), Result::Ok);
  EXPECT_EQ(px(pixels(), 1, 6), 0xFFFFFFFFu);
  clear(0);
  const V ccw[3] = {cw[0], cw[2], cw[1]};
  ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 1, ccw, sizeof(V)), Result::Ok);
  EXPECT_EQ(px(pixels(), 1, 6), 0u);
  // In a strip the second triangle's order is reversed before the test: both halves show.
  clear(0);
  quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);  // strip: left-bottom, left-top, right-bottom, ...
  for (std::uint32_t c : pixels()) EXPECT_EQ(c, 0xFFFFFFFFu);
}

// Alpha test and depth test take the per-pixel path and still honour the fill rule.
TEST_F(DeviceTest, AlphaTestAndDepthTest) {
  make(8, 8, gfx::Format::A8R8G8B8, true);
  gfx::Texture* t = texture(2, 1, {0x10FFFFFF, 0xF0FFFFFF});
  dev->setTexture(0, t);
  dev->setRenderState(gfx::RenderState::AlphaTestEnable, 1);
  dev->setRenderState(gfx::RenderState::AlphaFunc, gfx::compare::GreaterEqual);
  dev->setRenderState(gfx::RenderState::AlphaRef, 0x80);
  dev->setRenderState(gfx::RenderState::ZEnable, 1);
  ASSERT_EQ(dev->clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0, 1.0f, 0),
            Result::Ok);
  quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);  // z 0.5: left half fails the alpha test
  auto p = pixels();
  EXPECT_EQ(px(p, 1, 1), 0u);
  EXPECT_EQ(px(p, 6, 1), 0xF0FFFFFFu);
  // Behind what is drawn (z 0.5 < 0.7): the right half keeps its pixels.
  dev->setRenderState(gfx::RenderState::AlphaTestEnable, 0);
  dev->setTexture(0, nullptr);
  V q[4] = {{-0.5f, 7.5f, 0.7f, 1, 0xFF00FF00, 0, 0}, {-0.5f, -0.5f, 0.7f, 1, 0xFF00FF00, 0, 0},
            {7.5f, 7.5f, 0.7f, 1, 0xFF00FF00, 0, 0}, {7.5f, -0.5f, 0.7f, 1, 0xFF00FF00, 0, 0}};
  ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(V)), Result::Ok);
  p = pixels();
  EXPECT_EQ(px(p, 1, 1), 0xFF00FF00u);
  EXPECT_EQ(px(p, 6, 1), 0xF0FFFFFFu);
  t->release();
}

// Wrap and clamp addressing with texture coordinates beyond 0..1.
TEST_F(DeviceTest, WrapAndClampAddressing) {
  gfx::Texture* t = texture(2, 1, {0xFFFF0000, 0xFF0000FF});
  dev->setTexture(0, t);
  clear(0);
  quad(-0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFF, 4.0f, 1.0f);  // wrap: R B R B ...
  auto p = pixels();
  for (int x = 0; x < 8; ++x) EXPECT_EQ(px(p, x, 0), (x & 1) ? 0xFF0000FFu : 0xFFFF0000u) << x;
  dev->setSamplerState(0, gfx::SamplerState::AddressU, gfx::address::Clamp);
  quad(-0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFF, 4.0f, 1.0f);  // clamp: R B B B ...
  p = pixels();
  for (int x = 0; x < 8; ++x) EXPECT_EQ(px(p, x, 0), x == 0 ? 0xFFFF0000u : 0xFF0000FFu) << x;
  t->release();
}

}  // namespace

namespace {

// A strip quad drawn in one piece covers exactly the pixels of its two triangles drawn apart.
// Its one texture plane (no seam on the diagonal) may pick the neighbouring texel at the few
// centres that sit on a texel boundary, where the two triangles' planes differ by rounding.
TEST_F(DeviceTest, QuadStripMatchesItsTwoTriangles) {
  make(40, 40, gfx::Format::A8R8G8B8);
  std::vector<std::uint32_t> texels(48 * 48);
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  gfx::Texture* t = texture(48, 48, texels);
  dev->setTexture(0, t);
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  dev->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
  dev->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  for (double angle : {0.0, 0.3, 1.1, 2.5, 4.0}) {
    const double c = std::cos(angle), s = std::sin(angle);
    auto corner = [&](double dx, double dy, float u, float v) {
      return V{static_cast<float>(19.7 + dx * c - dy * s), static_cast<float>(20.2 + dx * s + dy * c),
               0, 1, 0xC0FFFFFF, u, v};
    };
    const V q[4] = {corner(-15, 15, 0, 1), corner(-15, -15, 0, 0), corner(15, 15, 1, 1),
                    corner(15, -15, 1, 0)};
    clear(0xFF204060);
    ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(V)), Result::Ok);
    const auto asQuad = pixels();
    clear(0xFF204060);
    const V tris[6] = {q[0], q[1], q[2], q[1], q[2], q[3]};
    ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 2, tris, sizeof(V)), Result::Ok);
    const auto asTriangles = pixels();
    int coverage = 0, colour = 0, covered = 0;
    for (std::size_t i = 0; i < asQuad.size(); ++i) {
      covered += asQuad[i] != 0xFF204060u;
      if ((asQuad[i] == 0xFF204060u) != (asTriangles[i] == 0xFF204060u)) ++coverage;
      else if (asQuad[i] != asTriangles[i]) ++colour;
    }
    EXPECT_EQ(coverage, 0) << "angle " << angle;
    EXPECT_GT(covered, 850) << "angle " << angle;
    EXPECT_LE(colour * 100, covered) << "angle " << angle;  // at most 1%
  }
  t->release();
}

}  // namespace

namespace {

// Axis-aligned rectangles take a shortcut that sets up the rows once; drawn with and without it
// (random places, sizes, scales, mirroring, tints, blending, addressing, clipping) the pixels
// must be the same.
TEST(AlignedRectTest, ShortcutMatchesRowByRowDrawing) {
  gfx::Result r;
  gfx::Surface* target = gfx::Surface::make(71, 53, gfx::Format::X8R8G8B8, gfx::Pool::Default,
                                            gfx::usage::RenderTarget, gfx::ResourceType::Surface,
                                            true, r);
  gfx::Texture* tex = gfx::Texture::make(13, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, r);
  ASSERT_TRUE(target && tex);
  gfx::LockedRect lr;
  ASSERT_EQ(tex->lockRect(0, lr, nullptr), Result::Ok);
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 13; ++x) {
      std::uint32_t c = next();
      if (x % 4 == 0) c &= 0x00FFFFFFu;  // colour-keyed texels
      if (x % 4 == 1) c |= 0xFF000000u;
      std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
    }
  tex->unlockRect(0);
  // A round sprite with power-of-two sides (its rows are stepped in whole fixed-point steps):
  // transparent corners, a soft ring of varied alpha, an opaque middle.
  gfx::Texture* round = gfx::Texture::make(16, 16, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, r);
  ASSERT_TRUE(round);
  ASSERT_EQ(round->lockRect(0, lr, nullptr), Result::Ok);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int d = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
      const std::uint32_t c = next() & 0x00FFFFFFu;
      const std::uint32_t a = d < 100 ? 255 : (d < 200 ? 1 + next() % 254 : 0);
      const std::uint32_t px = c | a << 24;
      std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &px, 4);
    }
  round->unlockRect(0);

  auto draw = [&](gfx::RasterSetup s, const gfx::RasterVertex* q) {
    for (int y = 0; y < 53; ++y)
      for (int x = 0; x < 71; ++x)
        reinterpret_cast<std::uint32_t*>(target->data() + y * target->pitch())[x] =
            0xFF000000u | static_cast<std::uint32_t>(x * 3 + y * 777);
    gfx::Rasterizer(s).quad(q[0], q[1], q[2], q[3]);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 53; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(target->data() + y * target->pitch());
      out.insert(out.end(), row, row + 71);
    }
    return out;
  };
  int drawn = 0;
  for (int i = 0; i < 3000; ++i) {
    gfx::RasterSetup s;
    s.target = target;
    s.clip = (i % 5 == 0) ? gfx::Rect{7, 5, 60, 40} : gfx::Rect{0, 0, 71, 53};
    const bool isRound = i % 7 == 1 || i % 7 == 4;
    s.texture = (i % 7 == 0) ? nullptr : (isRound ? round : tex)->level(0);
    const float texW = isRound ? 16.0f : 13.0f, texH = isRound ? 16.0f : 8.0f;
    s.colorOp = gfx::op::Modulate;
    s.alphaOp = (i % 3 == 0) ? gfx::op::SelectArg1 : gfx::op::Modulate;
    s.alphaArg2 = s.colorArg2 = gfx::arg::Diffuse;
    s.addressU = (i % 4 == 0) ? gfx::address::Clamp : gfx::address::Wrap;
    s.addressV = (i % 6 == 0) ? gfx::address::Clamp : gfx::address::Wrap;
    s.blend = i % 2 == 0;
    s.srcBlend = gfx::blend::SrcAlpha;
    s.destBlend = gfx::blend::InvSrcAlpha;
    // Whole, half and odd sub-pixel positions; sizes from 1 to past the target.
    const float frac[] = {-0.5f, 0.0f, 0.25f, -0.375f};
    const float l = static_cast<float>(static_cast<int>(next() % 90) - 10) + frac[next() % 4];
    const float t = static_cast<float>(static_cast<int>(next() % 70) - 10) + frac[next() % 4];
    float u0 = 0, u1 = (next() % 2) ? 1.0f : 2.5f, v0 = 0, v1 = (next() % 2) ? 1.0f : 0.75f;
    // One texel a pixel (the texture's own size) in half the cases, most of the round sprite's;
    // the others scaled.
    const bool unscaled = isRound ? next() % 4 != 0 : i % 2 != 0;
    const float w = unscaled ? texW * u1 : static_cast<float>(1 + next() % 40) * ((next() % 3 == 0) ? 1.5f : 1.0f);
    const float h = (i % 4 < 2) ? texH * v1 : static_cast<float>(1 + next() % 30);
    if (next() % 2) std::swap(u0, u1);  // mirrored
    if (next() % 2) std::swap(v0, v1);  // flipped
    // White, an opaque tint, or any tint.
    const std::uint32_t diffuse =
        (i % 3 == 1) ? 0xFFFFFFFFu : (i % 3 == 2 && i % 4 == 0 ? next() | 0xFF000000u : next() | 0x20000000u);
    const gfx::RasterVertex q[4] = {{l, t, 0.5f, diffuse, u0, v0},
                                    {l + w, t, 0.5f, diffuse, u1, v0},
                                    {l, t + h, 0.5f, diffuse, u0, v1},
                                    {l + w, t + h, 0.5f, diffuse, u1, v1}};
    const std::vector<std::uint32_t> fast = draw(s, q);
    s.referenceOnly = true;
    const std::vector<std::uint32_t> reference = draw(s, q);
    ASSERT_EQ(fast, reference) << "case " << i << ": " << l << "," << t << " " << w << "x" << h;
    for (int y = 0; y < 53 && drawn <= i; ++y)
      for (int x = 0; x < 71; ++x)
        if (fast[static_cast<std::size_t>(y * 71 + x)] != (0xFF000000u | static_cast<std::uint32_t>(x * 3 + y * 777))) {
          ++drawn;
          break;
        }
  }
  EXPECT_GT(drawn, 1500);  // most cases land on the target
  round->release();
  tex->release();
  target->release();
}

// Rotated sprites sample and write their rows without the general row function when the row's
// texels lie inside the texture; drawn with and without that shortcut (angles, scales, places
// half off the target, tints, blending on and off, wrapped and clamped addressing) the pixels
// must be the same.
TEST(RotatedRowsTest, ShortcutMatchesRowByRowDrawing) {
  gfx::Result r;
  gfx::Surface* target = gfx::Surface::make(64, 48, gfx::Format::X8R8G8B8, gfx::Pool::Default,
                                            gfx::usage::RenderTarget, gfx::ResourceType::Surface,
                                            true, r);
  gfx::Texture* tex = gfx::Texture::make(16, 12, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, r);
  ASSERT_TRUE(target && tex);
  std::uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  gfx::LockedRect lr;
  ASSERT_EQ(tex->lockRect(0, lr, nullptr), Result::Ok);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint32_t c = next();
      if ((x + y) % 5 == 0) c &= 0x00FFFFFFu;
      if ((x + y) % 5 == 1) c |= 0xFF000000u;
      std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
    }
  tex->unlockRect(0);
  auto draw = [&](const gfx::RasterSetup& s, const gfx::RasterVertex* q) {
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        reinterpret_cast<std::uint32_t*>(target->data() + y * target->pitch())[x] =
            0xFF000000u | static_cast<std::uint32_t>(x * 5 + y * 911);
    gfx::Rasterizer(s).quad(q[0], q[1], q[2], q[3]);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 48; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(target->data() + y * target->pitch());
      out.insert(out.end(), row, row + 64);
    }
    return out;
  };
  for (int i = 0; i < 1500; ++i) {
    gfx::RasterSetup s;
    s.target = target;
    s.clip = (i % 5 == 0) ? gfx::Rect{5, 3, 50, 40} : gfx::Rect{0, 0, 64, 48};
    s.texture = tex->level(0);
    s.alphaOp = gfx::op::Modulate;
    s.alphaArg2 = s.colorArg2 = gfx::arg::Diffuse;
    s.addressU = (i % 4 == 0) ? gfx::address::Clamp : gfx::address::Wrap;
    s.addressV = (i % 3 == 0) ? gfx::address::Clamp : gfx::address::Wrap;
    s.blend = i % 4 != 1;
    s.srcBlend = gfx::blend::SrcAlpha;
    s.destBlend = gfx::blend::InvSrcAlpha;
    const double angle = (next() % 3600) * M_PI / 1800.0;
    const double scale = (i % 3 == 2) ? 0.4 + (next() % 30) / 10.0 : 1.0;
    const double cx = static_cast<double>(next() % 90) - 13, cy = static_cast<double>(next() % 70) - 11;
    const float uMax = (i % 6 == 5) ? 1.7f : 1.0f;  // past the edge: wrapping or clamping rows
    const std::uint32_t diffuse = (i % 2) ? 0xFFFFFFFFu : next() | 0x30000000u;
    auto corner = [&](double dx, double dy, float u, float v) {
      const double c = std::cos(angle) * scale, sn = std::sin(angle) * scale;
      return gfx::RasterVertex{static_cast<float>(cx + dx * c - dy * sn),
                               static_cast<float>(cy + dx * sn + dy * c), 0.5f, diffuse, u, v};
    };
    const gfx::RasterVertex q[4] = {corner(-8, -6, 0, 0), corner(8, -6, uMax, 0),
                                    corner(-8, 6, 0, 1), corner(8, 6, uMax, 1)};
    const std::vector<std::uint32_t> fast = draw(s, q);
    s.referenceOnly = true;
    ASSERT_EQ(fast, draw(s, q)) << "case " << i;
  }
  tex->release();
  target->release();
}

// Vertices snap to the sub-pixel grid with the library's rounding, halfway cases away from zero.
TEST(RasterMathTest, RoundHalfAwayMatchesLlround) {
  const double edge[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                         -0.49999999999999994, 4194303.5, -4194303.5, 4194304.0, 1e15 + 0.5,
                         std::nextafter(0.5, 1.0), std::nextafter(-0.5, -1.0), 1e-300};
  for (double v : edge) EXPECT_EQ(gfx::roundHalfAway(v), std::llround(v)) << v;
  std::uint32_t seed = 99;
  for (int i = 0; i < 100000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double v = (static_cast<double>(seed) - 2147483648.0) / 512.0;  // quarter-steps and finer
    ASSERT_EQ(gfx::roundHalfAway(v), std::llround(v)) << v;
  }
}

}  // namespace
