// A device created multithreaded records its draws and rasterizes them in bands on several
// threads. The pictures must equal those of a device drawing each call at once on one thread.
#include <cstdlib>

#include "gfx_fixture.h"

using namespace gfxtest;
using gfx::Result;

namespace {

constexpr int kW = 320, kH = 240;

// Owns one graphics system, device, window and two textures. Every Scene starts from the same
// seed, so two Scenes issue identical calls and their frames can be compared pixel for pixel.
struct Scene {
  CapturingWindow window;
  gfx::GraphicsSystem* sys = nullptr;
  gfx::Device* dev = nullptr;
  gfx::Texture* tex = nullptr;
  gfx::Texture* small = nullptr;  // 16x16 X8R8G8B8: another texture for runs
  std::uint32_t seed = 99;

  // TREAD_RENDER_THREADS is set only while the device is created and is unset right after, so a
  // later Scene cannot inherit it. A null threads argument removes it.
  Scene(std::uint32_t flags, gfx::Format format, const char* threads) {
    if (threads)
      setenv("TREAD_RENDER_THREADS", threads, 1);
    else
      unsetenv("TREAD_RENDER_THREADS");
    sys = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
    window.setClientSize(kW, kH);
    gfx::PresentParameters pp;
    pp.backBufferFormat = format;
    // A lockable back buffer lets its pixels be read back.
    pp.flags = gfx::presentflag::LockableBackBuffer;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = gfx::Format::D24S8;
    EXPECT_EQ(sys->createDevice(0, &window, flags, pp, &dev), Result::Ok);
    unsetenv("TREAD_RENDER_THREADS");
    // The main texture is 37x29 with alpha, and fillTexture(0) gives it its first contents.
    EXPECT_EQ(dev->createTexture(37, 29, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &tex),
              Result::Ok);
    fillTexture(0);
    EXPECT_EQ(dev->createTexture(16, 16, 1, 0, gfx::Format::X8R8G8B8, gfx::Pool::Managed, &small),
              Result::Ok);
    gfx::LockedRect lr;
    EXPECT_EQ(small->lockRect(0, lr, nullptr), Result::Ok);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Each texel puts x*16 in red, y*16 in green and (x^y)*16 in blue with full alpha. Texel
        // (3,5), for example, is 0xFF305060.
        const std::uint32_t c = 0xFF000000u | (x * 16u) << 16 | (y * 16u) << 8 | ((x ^ y) * 16u);
        // Rows are reached through lr.pitch, which may be more than 4*16, and not through the
        // width.
        std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
      }
    small->unlockRect(0);
  }
  // Textures are released before the device that made them, and the device before the system.
  ~Scene() {
    small->release();
    tex->release();
    dev->release();
    sys->release();
  }
  // A 32-bit linear congruential step that wraps modulo 2^32. It only has to repeat exactly
  // between Scenes.
  std::uint32_t next() { return seed = seed * 1664525u + 1013904223u; }
  // Gives a coordinate in eighths of a pixel from -20 to range-20-1/8. With range kW+40 that is
  // -20 to 339.875, so shapes start beyond every edge.
  float coord(int range) { return static_cast<float>(next() % (range * 8)) / 8.0f - 20.0f; }

  void fillTexture(std::uint32_t salt) {
    gfx::LockedRect lr;
    ASSERT_EQ(tex->lockRect(0, lr, nullptr), Result::Ok);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 37; ++x) {
        // Mixes x, y and salt into a colour, so the rewrite with a different salt changes every
        // texel.
        std::uint32_t c = (static_cast<std::uint32_t>(x * 2654435761u) ^ (y * 40503u) ^ salt);
        // Texels on every fifth diagonal get alpha 0, so blending also meets fully clear texels.
        if ((x + y) % 5 == 0) c &= 0x00FFFFFFu;
        std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
      }
    tex->unlockRect(0);
  }

  // Quads (plain, scaled, turned), triangles, fans, lines and points with changing states,
  // a texture rewritten half-way, depth-tested draws and clears in between.
  std::vector<std::uint32_t> draw(int sprites) {
    using gfx::RenderState;
    dev->beginScene();
    dev->clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF203040, 1.0f, 0);
    dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
    dev->setRenderState(RenderState::CullMode, gfx::cull::None);
    dev->setRenderState(RenderState::ZEnable, 0);
    dev->setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    dev->setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    dev->setTexture(0, tex);
    for (int i = 0; i < sprites; ++i) {
      // Blending goes off and on every 97 sprites (off for blocks 0, 3, 6 and so on) and the
      // magnification filter flips every 211. The recorded state therefore changes between draws.
      if (i % 97 == 0) dev->setRenderState(RenderState::AlphaBlendEnable, (i / 97) % 3 != 0);
      if (i % 211 == 0)
        dev->setSamplerState(0, gfx::SamplerState::MagFilter,
                             (i / 211) % 2 ? gfx::filter::Linear : gfx::filter::Point);
      if (i == sprites - 60) fillTexture(0x5A5A5A5Au);  // waits for the draws before it
      // A target-only clear a third of the way through must wipe the earlier sprites in recorded
      // order as well.
      if (i == sprites / 3) dev->clear(0, nullptr, gfx::clearflag::Target, 0xFF102010, 1.0f, 0);
      const float x = coord(kW + 40), y = coord(kH + 40);
      const float w = static_cast<float>(4 + next() % 60), h = static_cast<float>(4 + next() % 50);
      // Every fourth sprite is opaque white. The others get a random colour whose alpha is at
      // least 0x40.
      const std::uint32_t diffuse = (i % 4 == 0) ? 0xFFFFFFFFu : (next() | 0x40000000u);
      // Every third sprite turns by a random whole number of degrees, with 0.0174533 as radians
      // per degree.
      const double a = (i % 3 == 0) ? (next() % 360) * 0.0174533 : 0.0;
      const double c = std::cos(a), s = std::sin(a);
      auto corner = [&](float dx, float dy, float u, float v) {
        // Rotates each corner offset about the first corner (x, y). The strip order top-left,
        // top-right, bottom-left, bottom-right makes two triangles that cover the quad.
        return V{static_cast<float>(x + dx * c - dy * s), static_cast<float>(y + dx * s + dy * c),
                 0.5f, 1, diffuse, u, v};
      };
      const V q[4] = {corner(0, 0, 0, 0), corner(w, 0, 1, 0), corner(0, h, 0, 1),
                      corner(w, h, 1, 1)};
      EXPECT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(V)), Result::Ok);
    }
    // Gouraud triangles and a fan tested against depth, then lines and points.
    dev->setRenderState(RenderState::ZEnable, 1);
    dev->setTexture(0, nullptr);
    // Depth testing is on for these 200 triangles with random depths, so the depth buffer must
    // agree across bands.
    for (int i = 0; i < 200; ++i) {
      V t[3];
      for (V& v : t)
        v = V{coord(kW + 40), coord(kH + 40), static_cast<float>(next() % 100) / 100.0f, 1,
              next(), 0, 0};
      EXPECT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 1, t, sizeof(V)), Result::Ok);
    }
    // Six vertices make a fan of 4 triangles.
    V fan[6];
    for (V& v : fan) v = V{coord(kW + 40), coord(kH + 40), 0.3f, 1, next(), 0, 0};
    EXPECT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleFan, 4, fan, sizeof(V)), Result::Ok);
    dev->setRenderState(RenderState::ZEnable, 0);
    // 400 vertices make 200 lines and are then reused as 400 points.
    V lines[400];
    for (V& v : lines) v = V{coord(kW + 40), coord(kH + 40), 0.5f, 1, next(), 0, 0};
    EXPECT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::LineList, 200, lines, sizeof(V)), Result::Ok);
    EXPECT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::PointList, 400, lines, sizeof(V)), Result::Ok);
    dev->endScene();
    EXPECT_EQ(dev->present(), Result::Ok);
    // frame is what the window captured at present.
    return window.frame;
  }

  // Sprite lists: runs of quads over three textures (none among them), a blending change and a
  // filter change between lists, a texture rewritten between lists; then text: glyph quads as
  // triangle-list pairs.
  std::vector<std::uint32_t> drawLists(int sprites) {
    using gfx::RenderState;
    dev->beginScene();
    dev->clear(0, nullptr, gfx::clearflag::Target, 0xFF203040, 1.0f, 0);
    dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
    dev->setRenderState(RenderState::CullMode, gfx::cull::None);
    dev->setRenderState(RenderState::ZEnable, 0);
    dev->setRenderState(RenderState::AlphaBlendEnable, 1);
    dev->setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    dev->setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    dev->setTextureStageState(0, gfx::TextureStageState::AlphaOp, gfx::op::Modulate);
    dev->setTextureStageState(0, gfx::TextureStageState::AlphaArg2, gfx::arg::Diffuse);
    // Runs change texture every 7 quads, cycling through tex, small and none. Adding list shifts
    // the cycle, so each list starts on a different texture.
    gfx::Texture* const textures[3] = {tex, small, nullptr};
    std::vector<gfx::Device::QuadRun> runs;
    std::vector<V> quads;
    for (int list = 0; list < 4; ++list) {
      runs.clear();
      quads.clear();
      for (int i = 0; i < sprites / 4; ++i) {
        gfx::Texture* t = textures[(i / 7 + list) % 3];
        // Consecutive quads with the same texture share one run. runs holds the counts and quads
        // holds four vertices per quad in the same order.
        if (runs.empty() || runs.back().texture != t) runs.push_back({t, 0});
        ++runs.back().quads;
        const float x = coord(kW + 40), y = coord(kH + 40);
        const float w = static_cast<float>(8 + next() % 40), h = static_cast<float>(8 + next() % 40);
        const std::uint32_t diffuse = (i % 3 == 0) ? 0xFFFFFFFFu : (next() | 0x40000000u);
        const double a = (i % 5 == 0) ? (next() % 360) * 0.0174533 : 0.0;
        const double c = std::cos(a), sn = std::sin(a);
        auto corner = [&](float dx, float dy, float u, float v) {
          return V{static_cast<float>(x + dx * c - dy * sn), static_cast<float>(y + dx * sn + dy * c),
                   0.5f, 1, diffuse, u, v};
        };
        for (const V& v : {corner(0, 0, 0, 0), corner(w, 0, 1, 0), corner(0, h, 0, 1), corner(w, h, 1, 1)})
          quads.push_back(v);
      }
      EXPECT_EQ(dev->drawQuadList(runs.data(), static_cast<int>(runs.size()), quads.data()),
                Result::Ok);
      // Blending goes off after list 0 and back on, with linear filtering, after list 1, so each
      // list draws under different states.
      if (list == 0) dev->setRenderState(RenderState::AlphaBlendEnable, 0);
      if (list == 1) {
        dev->setRenderState(RenderState::AlphaBlendEnable, 1);
        dev->setSamplerState(0, gfx::SamplerState::MagFilter, gfx::filter::Linear);
        dev->setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
      }
      if (list == 2) fillTexture(0x13572468u);  // waits for the lists before it
    }
    // Glyph-like quads listed as two triangles each (lb lt rb, rt rb lt), one line of text.
    dev->setTexture(0, tex);
    std::vector<V> glyphs;
    for (int i = 0; i < 60; ++i) {
      // i%38 and i/38 place glyphs 38 to a row, 8 pixels apart, with rows 17 apart, so the 60
      // glyphs fill one row and 22 cells of the next.
      const float l = 3.5f + 8 * (i % 38), t = 10.5f + 17 * (i / 38), r = l + 7, b = t + 15;
      // u spans 7 of the texture's 37 columns, starting at column i%5. v spans 15 of its 29 rows.
      const float u0 = (i % 5) / 37.0f, u1 = u0 + 7 / 37.0f, v0 = 0, v1 = 15 / 29.0f;
      // Each glyph is a little darker than the one before. Glyph 1 is 0xFFFFFFFF - 0x00030201 =
      // 0xFFFCFDFE.
      const std::uint32_t ink = 0xFFFFFFFFu - static_cast<std::uint32_t>(i) * 0x00030201u;
      const V lb{l, b, 0.9f, 1, ink, u0, v1}, lt{l, t, 0.9f, 1, ink, u0, v0},
          rb{r, b, 0.9f, 1, ink, u1, v1}, rt{r, t, 0.9f, 1, ink, u1, v0};
      for (const V& v : {lb, lt, rb, rt, rb, lt}) glyphs.push_back(v);
    }
    // 60 glyphs of two triangles each give 120 triangles from 360 vertices.
    EXPECT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 120, glyphs.data(), sizeof(V)),
              Result::Ok);
    dev->endScene();
    EXPECT_EQ(dev->present(), Result::Ok);
    return window.frame;
  }
};

struct BandCase {
  const char* name;
  gfx::Format format;
  int sprites;
};

class BandRenderTest : public ::testing::TestWithParam<BandCase> {};

// once has no Multithreaded flag and no thread variable, banded asks for two band threads, and
// forcedOne shows the variable can hold a multithreaded device to one thread.
TEST_P(BandRenderTest, TwoThreadsDrawWhatOneDraws) {
  const BandCase& p = GetParam();
  Scene once(gfx::create::HardwareVertexProcessing, p.format, nullptr);
  Scene banded(gfx::create::HardwareVertexProcessing | gfx::create::Multithreaded, p.format, "2");
  Scene forcedOne(gfx::create::HardwareVertexProcessing | gfx::create::Multithreaded, p.format, "1");
  EXPECT_EQ(once.dev->renderThreads(), 1);
  EXPECT_EQ(banded.dev->renderThreads(), 2);
  EXPECT_EQ(forcedOne.dev->renderThreads(), 1);
  const std::vector<std::uint32_t> want = once.draw(p.sprites);
  const std::vector<std::uint32_t> got = banded.draw(p.sprites);
  // The captured frame must hold all 320*240 = 76800 pixels before the frames are compared.
  ASSERT_EQ(want.size(), static_cast<std::size_t>(kW * kH));
  int differ = 0;
  // Counting the differing pixels reports how many differ instead of printing both frames.
  for (std::size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
  EXPECT_EQ(differ, 0);
  // The second frame reuses the recorded lists' storage.
  EXPECT_EQ(once.draw(p.sprites / 10), banded.draw(p.sprites / 10));
}

// Quad lists with texture runs and state changes between lists, and text's triangle pairs.
TEST_P(BandRenderTest, ListsOnTwoThreadsDrawWhatOneDraws) {
  const BandCase& p = GetParam();
  Scene once(gfx::create::HardwareVertexProcessing, p.format, nullptr);
  Scene banded(gfx::create::HardwareVertexProcessing | gfx::create::Multithreaded, p.format, "2");
  const std::vector<std::uint32_t> want = once.drawLists(p.sprites);
  // Comparing with == inside EXPECT_TRUE keeps a failure from printing two 76800-element vectors.
  EXPECT_TRUE(banded.drawLists(p.sprites) == want);
}

// Uses a 32-bit target with 10000 sprites and a 16-bit R5G6B5 target with 2000.
INSTANTIATE_TEST_SUITE_P(Targets, BandRenderTest,
                         ::testing::Values(BandCase{"argb32_10000", gfx::Format::X8R8G8B8, 10000},
                                           BandCase{"rgb565_2000", gfx::Format::R5G6B5, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading the target in the middle of a scene sees every draw made before it.
TEST(BandRenderAccess, LockingTheTargetFinishesTheDrawsBeforeIt) {
  Scene s(gfx::create::HardwareVertexProcessing | gfx::create::Multithreaded,
          gfx::Format::X8R8G8B8, "2");
  s.dev->beginScene();
  s.dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
  s.dev->setRenderState(gfx::RenderState::ZEnable, 0);
  s.dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
  // The strip runs from -0.5 to kW-0.5 and kH-0.5 and covers the whole 320x240 target in opaque
  // green.
  const V q[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00u, 0, 0}, {kW - 0.5f, -0.5f, 0.5f, 1, 0xFF00FF00u, 0, 0},
                  {-0.5f, kH - 0.5f, 0.5f, 1, 0xFF00FF00u, 0, 0}, {kW - 0.5f, kH - 0.5f, 0.5f, 1, 0xFF00FF00u, 0, 0}};
  ASSERT_EQ(s.dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(V)), Result::Ok);
  gfx::Surface* bb = nullptr;
  s.dev->backBuffer(0, &bb);
  gfx::LockedRect lr;
  // The lock comes mid-scene, before endScene or present, so it must wait for the recorded draw
  // and the pixels must already be green.
  ASSERT_EQ(bb->lockRect(lr, nullptr), Result::Ok);
  std::uint32_t last;
  // Reads the bottom-right pixel: row kH-1 through the pitch and column kW-1 at 4 bytes a pixel.
  std::memcpy(&last, static_cast<std::uint8_t*>(lr.bits) + (kH - 1) * lr.pitch + (kW - 1) * 4, 4);
  EXPECT_EQ(last, 0xFF00FF00u);
  bb->unlockRect();
  bb->release();
  s.dev->endScene();
}

}  // namespace

// A device asking for more threads than an earlier one grows the shared pool after it has run
// jobs; the new workers must wait for the next job, not take the finished one as new (which
// let a frame end while a band was still drawing). Run under ThreadSanitizer too.
TEST(BandRenderPool, DevicesWithMoreThreadsDrawWhatOneDraws) {
  // want comes from a single-threaded device destroyed before the loop. The banded devices then
  // run one after another with 2, then 4, then 3 threads.
  std::vector<std::uint32_t> want;
  {
    Scene once(gfx::create::HardwareVertexProcessing, gfx::Format::X8R8G8B8, nullptr);
    want = once.draw(3000);
  }
  for (const char* threads : {"2", "4", "3"}) {
    Scene banded(gfx::create::HardwareVertexProcessing | gfx::create::Multithreaded,
                 gfx::Format::X8R8G8B8, threads);
    // renderThreads must report exactly the count asked for, as parsed by atoi.
    EXPECT_EQ(banded.dev->renderThreads(), std::atoi(threads));
    EXPECT_TRUE(banded.draw(3000) == want) << threads << " threads";
  }
}

// A quad list draws what one setTexture and drawPrimitiveUp per quad draws, and leaves the last
// run's texture bound; a bad list draws nothing.
TEST(QuadList, DrawsWhatOneDrawPerQuadDraws) {
  // frames[0] comes from one drawQuadList call and frames[1] from one setTexture per run and one
  // drawPrimitiveUp per quad. The two frames must match.
  std::vector<std::uint32_t> frames[2];
  for (int way = 0; way < 2; ++way) {
    Scene s(gfx::create::HardwareVertexProcessing, gfx::Format::X8R8G8B8, nullptr);
    s.dev->beginScene();
    s.dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
    s.dev->setRenderState(gfx::RenderState::ZEnable, 0);
    s.dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
    s.dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    s.dev->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    s.dev->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    // Runs of 3, 2, 4 and 1 quads make 10 in all, the second run with no texture. quads holds
    // their 40 vertices in run order.
    const std::vector<gfx::Device::QuadRun> runs = {{s.tex, 3}, {nullptr, 2}, {s.small, 4}, {s.tex, 1}};
    std::vector<V> quads;
    for (int i = 0; i < 10; ++i) {
      // The right and bottom corners are shifted by 3 pixels, so each quad is a slanted
      // parallelogram rather than an axis-aligned rectangle.
      const float x = 10.0f + 29 * i, y = 20.0f + 13 * (i % 4), w = 20.0f + i, h = 30.0f - i;
      // Alpha 0xC0 keeps the blending visible, and the colour drops by 0x102030 for each quad.
      const std::uint32_t c = 0xC0FFFFFFu - static_cast<std::uint32_t>(i) * 0x00102030u;
      for (const V& v : {V{x, y, 0.5f, 1, c, 0, 0}, V{x + w, y + 3, 0.5f, 1, c, 1, 0},
                         V{x - 3, y + h, 0.5f, 1, c, 0, 1}, V{x + w - 3, y + h + 3, 0.5f, 1, c, 1, 1}})
        quads.push_back(v);
    }
    if (way == 0) {
      // Refused lists change nothing.
      const gfx::Device::QuadRun empty{s.tex, 0};
      // Null runs, a run count of 0, a run of zero quads, null vertices and a vertex format other
      // than XyzRhwDiffuseTex1 are all refused with InvalidCall.
      EXPECT_EQ(s.dev->drawQuadList(nullptr, 1, quads.data()), Result::InvalidCall);
      EXPECT_EQ(s.dev->drawQuadList(runs.data(), 0, quads.data()), Result::InvalidCall);
      EXPECT_EQ(s.dev->drawQuadList(&empty, 1, quads.data()), Result::InvalidCall);
      EXPECT_EQ(s.dev->drawQuadList(runs.data(), 4, nullptr), Result::InvalidCall);
      s.dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuse);
      EXPECT_EQ(s.dev->drawQuadList(runs.data(), 4, quads.data()), Result::InvalidCall);
      s.dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
      // None of the refused calls bound a texture, so stage 0 is still empty.
      EXPECT_EQ(s.dev->texture(0), nullptr);
      EXPECT_EQ(s.dev->drawQuadList(runs.data(), static_cast<int>(runs.size()), quads.data()),
                Result::Ok);
    } else {
      const V* q = quads.data();
      for (const gfx::Device::QuadRun& r : runs) {
        s.dev->setTexture(0, r.texture);
        for (int i = 0; i < r.quads; ++i, q += 4)
          EXPECT_EQ(s.dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(V)),
                    Result::Ok);
      }
    }
    // Both ways must end with the last run's texture, tex, bound.
    EXPECT_EQ(s.dev->texture(0), s.tex);
    s.dev->endScene();
    EXPECT_EQ(s.dev->present(), Result::Ok);
    frames[way] = s.window.frame;
  }
  EXPECT_TRUE(frames[0] == frames[1]);
}
