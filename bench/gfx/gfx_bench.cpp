// The device's rasterizer against its peers (pixman, SDL2's software renderer) and memcpy.
// (a) full-screen 640x480 textured, colour-modulated, alpha-blended quad;
// (b) a game-like frame: opaque full-screen backdrop plus 13 rotated, blended 48x48 sprites.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/span_kernels.h"

namespace {

constexpr int kW = 640, kH = 480, kSprite = 48, kSprites = 13;
// Alpha E0, red FF, green D0, blue A0. The pixman mask and the SDL colour and alpha mods below use
// the same values.
constexpr std::uint32_t kModulate = 0xE0FFD0A0;  // colour and alpha modulation

// The LCG with seed 7 gives the same pixels to every renderer. Without alpha, the top byte is
// forced to FF.
std::vector<std::uint32_t> backdropPixels(bool alpha) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(kW) * kH);
  std::uint32_t seed = 7;
  for (auto& v : p) {
    seed = seed * 1664525u + 1013904223u;
    v = alpha ? seed : (seed | 0xFF000000u);  // random alpha: no transparent/opaque shortcut
  }
  return p;
}

// A tank-like sprite: opaque body, transparent (colour-keyed) corners, soft edge ring.
std::vector<std::uint32_t> spritePixels() {
  std::vector<std::uint32_t> p(kSprite * kSprite);
  for (int y = 0; y < kSprite; ++y)
    for (int x = 0; x < kSprite; ++x) {
      // Distance from the sprite's middle, since pixel centres of a 48-wide grid are symmetric
      // about 23.5. Inside 20 is opaque, 20 to 22 half alpha, beyond that fully zero.
      const double d = std::hypot(x - 23.5, y - 23.5);
      const std::uint32_t a = d < 20 ? 255 : (d < 22 ? 128 : 0);
      // Channels x*5 and y*5 peak at 235, so they fit a byte.
      p[static_cast<std::size_t>(y * kSprite + x)] = a ? (a << 24 | (x * 5) << 16 | (y * 5) << 8 | 0x40) : 0;
    }
  return p;
}

struct SpritePos {
  double x, y, angle;  // centre, degrees clockwise
};
// x runs 60 to 576, y takes five rows from 80 to 360, and angles step by 27 degrees from 17.
std::vector<SpritePos> spritePositions() {
  std::vector<SpritePos> s;
  for (int i = 0; i < kSprites; ++i)
    s.push_back({60.0 + i * 43.0, 80.0 + (i % 5) * 70.0, 17.0 + i * 27.0});
  return s;
}

// ---- device --------------------------------------------------------------------------------

struct DeviceRig {
  gfx::GraphicsSystem* sys = nullptr;
  gfx::Device* dev = nullptr;
  gfx::Texture* backdrop = nullptr;
  gfx::Texture* sprite = nullptr;

  // Makes a 640x480 X8R8G8B8 device, uploads both textures, sets the blend states and opens the
  // scene the draws need.
  DeviceRig(bool alphaBackdrop) {
    sys = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
    gfx::PresentParameters pp;
    pp.backBufferWidth = kW;
    pp.backBufferHeight = kH;
    pp.backBufferFormat = gfx::Format::X8R8G8B8;
    sys->createDevice(0, nullptr, gfx::create::HardwareVertexProcessing, pp, &dev);
    // The alpha backdrop is A8R8G8B8 and the opaque one X8R8G8B8.
    backdrop = texture(kW, kH, backdropPixels(alphaBackdrop),
                       alphaBackdrop ? gfx::Format::A8R8G8B8 : gfx::Format::X8R8G8B8);
    sprite = texture(kSprite, kSprite, spritePixels(), gfx::Format::A8R8G8B8);
    // The states the sprite library sets once per list.
    dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
    dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
    dev->setRenderState(gfx::RenderState::ZEnable, 0);
    dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    dev->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    dev->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    dev->setTextureStageState(0, gfx::TextureStageState::AlphaOp, gfx::op::Modulate);
    dev->setTextureStageState(0, gfx::TextureStageState::AlphaArg2, gfx::arg::Diffuse);
    dev->beginScene();
  }
  // Released in reverse order of creation.
  ~DeviceRig() {
    backdrop->release();
    sprite->release();
    dev->release();
    sys->release();
  }
  gfx::Texture* texture(int w, int h, const std::vector<std::uint32_t>& px, gfx::Format f) {
    gfx::Texture* t = nullptr;
    dev->createTexture(w, h, 1, 0, f, gfx::Pool::Managed, &t);
    gfx::LockedRect lr;
    t->lockRect(0, lr, nullptr);
    // Copied row by row because the locked pitch can exceed w * 4, while the source rows are
    // packed.
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<std::uint8_t*>(lr.bits) + static_cast<std::size_t>(y) * lr.pitch,
                  &px[static_cast<std::size_t>(y) * w], static_cast<std::size_t>(w) * 4);
    t->unlockRect(0);
    return t;
  }
  void quad(const gfx::VertexXyzRhwDiffuseTex1 (&q)[4]) {
    // A four-vertex triangle strip is two triangles.
    dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(q[0]));
  }
  void fullScreen(std::uint32_t colour) {
    // Pre-transformed vertices, offset by -0.5 so texel centres land on pixel centres. The order
    // bottom-left, top-left, bottom-right, top-right makes a valid strip.
    const gfx::VertexXyzRhwDiffuseTex1 q[4] = {{-0.5f, kH - 0.5f, 0, 1, colour, 0, 1},
                                               {-0.5f, -0.5f, 0, 1, colour, 0, 0},
                                               {kW - 0.5f, kH - 0.5f, 0, 1, colour, 1, 1},
                                               {kW - 0.5f, -0.5f, 0, 1, colour, 1, 0}};
    quad(q);
  }
  void rotated(const SpritePos& s) {
    const double a = s.angle * M_PI / 180.0, c = std::cos(a), sn = std::sin(a), h = kSprite / 2.0;
    auto corner = [&](double dx, double dy, float u, float v) {
      // Rotates the corner offset by the angle. With y pointing down, positive angles turn
      // clockwise. Example: at 90°, corner (24, -24) maps to (s.x + 24, s.y + 24), before the -0.5
      // offset.
      return gfx::VertexXyzRhwDiffuseTex1{static_cast<float>(s.x + dx * c - dy * sn - 0.5),
                                          static_cast<float>(s.y + dx * sn + dy * c - 0.5), 0, 1,
                                          0xFFFFFFFF, u, v};
    };
    const gfx::VertexXyzRhwDiffuseTex1 q[4] = {corner(-h, h, 0, 1), corner(-h, -h, 0, 0),
                                               corner(h, h, 1, 1), corner(h, -h, 1, 0)};
    quad(q);
  }
};

// Blended, modulated full-screen quad using the alpha backdrop.
void BM_Device_FullScreenQuad(benchmark::State& st) {
  DeviceRig rig(true);
  rig.dev->setTexture(0, rig.backdrop);
  for (auto _ : st) rig.fullScreen(kModulate);
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
  // The label names the span kernels the device picked.
  st.SetLabel(gfx::spanKernels().name);
}
BENCHMARK(BM_Device_FullScreenQuad);

// Per frame: an opaque backdrop, then 13 rotated sprites. The texture is rebound each frame as a
// game would.
void BM_Device_GameFrame(benchmark::State& st) {
  DeviceRig rig(false);
  const auto sprites = spritePositions();
  for (auto _ : st) {
    rig.dev->setTexture(0, rig.backdrop);
    rig.fullScreen(0xFFFFFFFF);
    rig.dev->setTexture(0, rig.sprite);
    for (const auto& s : sprites) rig.rotated(s);
  }
  st.SetLabel(gfx::spanKernels().name);
}
BENCHMARK(BM_Device_GameFrame);

// The raster plan's cost: one small sprite drawn again and again with nothing changed (the plan
// reused), and with a state flipped before each draw (the plan compiled each time).
void BM_Device_PlanCache(benchmark::State& st) {
  const bool miss = st.range(0) != 0;
  DeviceRig rig(true);
  rig.dev->setTexture(0, rig.sprite);
  // A 4x4 quad: after the -0.5 offset it covers pixels 10 to 13.
  const gfx::VertexXyzRhwDiffuseTex1 q[4] = {{9.5f, 13.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                                             {9.5f, 9.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                             {13.5f, 13.5f, 0, 1, 0xFFFFFFFF, 1, 1},
                                             {13.5f, 9.5f, 0, 1, 0xFFFFFFFF, 1, 0}};
  std::uint32_t ref = 0;
  for (auto _ : st) {
    // AlphaRef alternates 0, 1, 0, … so every draw sees a changed state.
    if (miss) rig.dev->setRenderState(gfx::RenderState::AlphaRef, ref++ & 1);
    rig.quad(q);
  }
  st.SetLabel(miss ? "miss: a state changed before each draw" : "hit: nothing changed");
}
BENCHMARK(BM_Device_PlanCache)->ArgName("miss")->Arg(0)->Arg(1);

// ---- memcpy --------------------------------------------------------------------------------

void BM_Memcpy_FullScreen(benchmark::State& st) {
  std::vector<std::uint32_t> a = backdropPixels(true), b(a.size());
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
}
BENCHMARK(BM_Memcpy_FullScreen);

// ---- pixman --------------------------------------------------------------------------------

void BM_Pixman_FullScreenQuad(benchmark::State& st) {
  auto srcPx = backdropPixels(true);
  std::vector<std::uint32_t> dstPx(srcPx.size(), 0xFF203040);
  // The pixman images draw straight into these vectors with a stride of kW*4 bytes, so the vectors
  // must outlive them.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, srcPx.data(), kW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dstPx.data(), kW * 4);
  // Each 8-bit value of kModulate is repeated into pixman's 16-bit channel (E0 becomes E0E0).
  const pixman_color_t mod{0xFFFF, 0xD0D0, 0xA0A0, 0xE0E0};
  pixman_image_t* mask = pixman_image_create_solid_fill(&mod);
  // Component alpha makes the mask scale each colour channel, not only alpha, which matches colour
  // modulation.
  pixman_image_set_component_alpha(mask, 1);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
  pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_Pixman_FullScreenQuad);

void BM_Pixman_GameFrame(benchmark::State& st) {
  auto backPx = backdropPixels(false);
  auto sprPx = spritePixels();
  std::vector<std::uint32_t> dstPx(backPx.size());
  pixman_image_t* back = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, backPx.data(), kW * 4);
  pixman_image_t* spr = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, sprPx.data(), kSprite * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dstPx.data(), kW * 4);
  pixman_image_set_filter(spr, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const auto sprites = spritePositions();
  std::vector<pixman_transform_t> xf(sprites.size());
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const auto& s = sprites[i];
    const double a = s.angle * M_PI / 180.0, c = std::cos(a), sn = std::sin(a);
    // destination pixel -> sprite texel (inverse rotation about the centre)
    const double m[3][3] = {{c, sn, -c * s.x - sn * s.y + 24}, {-sn, c, sn * s.x - c * s.y + 24}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) xf[i].matrix[r][k] = pixman_double_to_fixed(m[r][k]);
  }
  for (auto _ : st) {
    // SRC with an opaque backdrop is a straight copy that resets the frame.
    pixman_image_composite32(PIXMAN_OP_SRC, back, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      pixman_image_set_transform(spr, &xf[i]);
      // A rotated 48 square reaches at most 24√2 ≈ 33.9 from its centre, so a 68 × 68 box at ±34
      // holds it at any angle.
      const int x0 = static_cast<int>(sprites[i].x) - 34, y0 = static_cast<int>(sprites[i].y) - 34;
      // Source and destination origins match, so the transform sees destination coordinates.
      pixman_image_composite32(PIXMAN_OP_OVER, spr, nullptr, dst, x0, y0, 0, 0, x0, y0, 68, 68);
    }
  }
  pixman_image_unref(back);
  pixman_image_unref(spr);
  pixman_image_unref(dst);
}
BENCHMARK(BM_Pixman_GameFrame);

// ---- SDL2 software renderer ----------------------------------------------------------------

struct SdlRig {
  SDL_Surface* target = nullptr;
  SDL_Renderer* r = nullptr;
  SDL_Texture* backdrop = nullptr;
  SDL_Texture* sprite = nullptr;
  // The pixel vectors are members because the wrapping surfaces point into them.
  std::vector<std::uint32_t> backPx, sprPx;
  explicit SdlRig(bool alphaBackdrop) {
    target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    r = SDL_CreateSoftwareRenderer(target);
    backPx = backdropPixels(alphaBackdrop);
    sprPx = spritePixels();
    backdrop = make(kW, kH, backPx, alphaBackdrop);
    sprite = make(kSprite, kSprite, sprPx, true);
    SDL_SetRenderDrawColor(r, 0x40, 0x30, 0x20, 0xFF);
    SDL_RenderClear(r);
  }
  SDL_Texture* make(int w, int h, std::vector<std::uint32_t>& px, bool blend) {
    // The surface wraps px without copying it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    // The opaque backdrop uses no blending. The sprite and alpha backdrop blend.
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    return t;
  }
  ~SdlRig() {
    SDL_DestroyTexture(backdrop);
    SDL_DestroyTexture(sprite);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
  }
};

void BM_Sdl_FullScreenQuad(benchmark::State& st) {
  SdlRig rig(true);
  // The same modulation as kModulate: colour FF D0 A0, alpha E0.
  SDL_SetTextureColorMod(rig.backdrop, 0xFF, 0xD0, 0xA0);
  SDL_SetTextureAlphaMod(rig.backdrop, 0xE0);
  for (auto _ : st) SDL_RenderCopy(rig.r, rig.backdrop, nullptr, nullptr);
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
}
BENCHMARK(BM_Sdl_FullScreenQuad);

void BM_Sdl_GameFrame(benchmark::State& st) {
  SdlRig rig(false);
  const auto sprites = spritePositions();
  for (auto _ : st) {
    SDL_RenderCopy(rig.r, rig.backdrop, nullptr, nullptr);
    for (const auto& s : sprites) {
      // A 48x48 destination centred on the sprite position. SDL_RenderCopyEx turns it clockwise by
      // the angle in degrees about its centre.
      const SDL_Rect d{static_cast<int>(s.x) - 24, static_cast<int>(s.y) - 24, kSprite, kSprite};
      SDL_RenderCopyEx(rig.r, rig.sprite, nullptr, &d, s.angle, nullptr, SDL_FLIP_NONE);
    }
    // Flushes the batched copies so they are drawn inside the timing.
    SDL_RenderFlush(rig.r);
  }
}
BENCHMARK(BM_Sdl_GameFrame);

}  // namespace

BENCHMARK_MAIN();
