// Sprite drawing and collision. The game-like frame (backdrop clear and 13 rotated, blended
// 48x48 sprites on 640x480) is drawn by the engine and, in the same run, by SDL2's software
// renderer and by pixman, so the results compare as ratios.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/sprites/sprite_bench_engine.h"
#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/sprites/sprites_module.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;
constexpr std::uint32_t kBackdrop = 0xFF000080u;

// A tank-like picture: an opaque body, a barrel, and colour-keyed (transparent) corners.
std::vector<std::uint32_t> TankPixels(int size) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(size * size));
  // The centre of the pixel grid, so dx and dy run symmetrically; for size 48 it is 23.5 and dx
  // goes from -23.5 to 23.5.
  const float c = (size - 1) / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = x - c, dy = y - c;
      // The body is a box 70% of the side wide and 80% tall; for 48 that is |dx| < 16.8 and |dy| <
      // 19.2.
      const bool body = std::fabs(dx) < size * 0.35f && std::fabs(dy) < size * 0.4f;
      // The barrel is a narrow column above the centre only (dy < 0) that runs up to the top edge;
      // for 48 its half width is 2.88.
      const bool barrel = std::fabs(dx) < size * 0.06f && dy < 0;
      // Pixels left at 0 have zero alpha, so pixman's OVER leaves the screen under them unchanged.
      std::uint32_t p = 0;
      if (body || barrel) {
        // Opaque; red grows with x and green with y. For size 48 the largest values are 40 + 47 *
        // 3 = 181 and 90 + 47 * 2 = 184, both under 256, so no channel spills into the next byte.
        p = 0xFF000000u | static_cast<std::uint32_t>(40 + x * 3) << 16 |
            static_cast<std::uint32_t>(90 + y * 2) << 8 | 30u;
      }
      px[static_cast<std::size_t>(y * size + x)] = p;
    }
  }
  return px;
}

struct SpritePlace {
  int x, y;
  float angle;
};

// Fixed positions, the same in every run and for every renderer, keeping each centre at least size
// from the left and top edges; for size 48 and i = 1 this gives x = 48 + 149 = 197, y = 48 + 97 =
// 145 and an angle of 36.
std::vector<SpritePlace> Places(int count, int size) {
  std::vector<SpritePlace> out;
  for (int i = 0; i < count; ++i) {
    const int x = size + (i * 149) % (kScreenW - 2 * size);
    const int y = size + (i * 97) % (kScreenH - 2 * size);
    out.push_back({x, y, static_cast<float>((i * 29 + 7) % 360)});
  }
  return out;
}

// ---- The engine ---------------------------------------------------------------------------

struct Engine : SpriteBenchEngine {
  explicit Engine(int spriteSize)
      : SpriteBenchEngine(TankPixels(spriteSize), spriteSize,
                          gfx::create::SoftwareVertexProcessing) {}
  // The frame stops at endScene with no present, unlike the bunnymark frame, so these figures
  // leave out the present step.
  void Frame() {
    g_device->beginScene();
    table.sprites.RestoreBackdrop();
    table.sprites.SaveBackdrop();
    table.modules[kModuleSprites].Update();
    g_device->endScene();
  }
};

// Sprite ids run from 1 to count, all using image 1. The half-size offset makes x, y the sprite's
// centre, matching SDL's destination of p.x - 24 and pixman's box around p.x.
void PlaceSprites(int count, int size) {
  int id = 1;
  for (const SpritePlace& p : Places(count, size)) {
    SetSprite(id, p.x, p.y, 1);
    OffsetSprite(id, size / 2, size / 2);
    RotateSprite(id, p.angle);
    ++id;
  }
}

void BM_GameFrame_Engine(benchmark::State& state) {
  Engine engine(48);
  PlaceSprites(13, 48);
  for (auto _ : state) engine.Frame();
  // One item per frame, so items per second reads as frames per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameFrame_Engine)->Unit(benchmark::kMicrosecond);

// The backdrop clear alone (one sprite, off screen), to split the frame's cost.
void BM_BackdropOnly_Engine(benchmark::State& state) {
  Engine engine(48);
  // Far off screen, so Update draws nothing visible and the frame is little more than the backdrop
  // work.
  SetSprite(1, -1000, -1000, 1);
  for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_BackdropOnly_Engine)->Unit(benchmark::kMicrosecond);

void BM_ThousandSprites_Engine(benchmark::State& state) {
  Engine engine(32);
  PlaceSprites(1000, 32);
  for (auto _ : state) engine.Frame();
  // Counted per sprite, so the rate is sprites drawn per second.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandSprites_Engine)->Unit(benchmark::kMillisecond);

// One sprite against 1000 others: a search (other sprite 0) walks all of them; a named pair
// costs one query.
void BM_CollisionSearch1000(benchmark::State& state) {
  Engine engine(32);
  PlaceSprites(1001, 32);
  SetSprite(1001, -500, -500, 1);  // touches nothing: the search visits every sprite
  for (auto _ : state) benchmark::DoNotOptimize(SpriteCollision(1001, 0));
}
BENCHMARK(BM_CollisionSearch1000);

void BM_CollisionPairs1000(benchmark::State& state) {
  Engine engine(32);
  PlaceSprites(1001, 32);
  for (auto _ : state) {
    int hits = 0;
    // Sprite 1 is tested against each of the other 1000 by name: 1000 queries per iteration,
    // summed so the calls cannot be dropped.
    for (int other = 2; other <= 1001; ++other) hits += SpriteCollision(1, other);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CollisionPairs1000);

// ---- SDL2's software renderer ---------------------------------------------------------------

void BM_GameFrame_SDL2(benchmark::State& state) {
  SDL_Surface* screen =
      SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
  std::vector<std::uint32_t> px = TankPixels(48);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 48, 48, 32, 48 * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0x80, 0xFF);
  const std::vector<SpritePlace> places = Places(13, 48);
  for (auto _ : state) {
    SDL_RenderClear(renderer);
    for (const SpritePlace& p : places) {
      // The top-left is the centre minus half the side; with a null centre, SDL_RenderCopyEx
      // rotates about the middle of dst.
      const SDL_Rect dst{p.x - 24, p.y - 24, 48, 48};
      SDL_RenderCopyEx(renderer, texture, nullptr, &dst, p.angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(renderer);
  }
  state.SetItemsProcessed(state.iterations());
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(picture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_GameFrame_SDL2)->Unit(benchmark::kMicrosecond);

// ---- pixman ---------------------------------------------------------------------------------

void BM_GameFrame_Pixman(benchmark::State& state) {
  std::vector<std::uint32_t> screenPx(kScreenW * kScreenH);
  pixman_image_t* screen = pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH,
                                                    screenPx.data(), kScreenW * 4);
  std::vector<std::uint32_t> px = TankPixels(48);  // opaque or fully clear: premultiplied as is
  pixman_image_t* picture = pixman_image_create_bits(PIXMAN_a8r8g8b8, 48, 48, px.data(), 48 * 4);
  // Nearest sampling under the rotation.
  pixman_image_set_filter(picture, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const pixman_color_t backdrop{0, 0, 0x8080, 0xFFFF};
  const pixman_box32_t all{0, 0, kScreenW, kScreenH};
  const std::vector<SpritePlace> places = Places(13, 48);
  // Per sprite: the inverse transform from screen to picture, and the destination box around
  // the turned picture.
  struct Draw {
    pixman_transform_t inverse;
    int x, y, w, h;
  };
  std::vector<Draw> draws;
  for (const SpritePlace& p : places) {
    const double r = p.angle * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    // Half the side of the box that bounds the rotated 48-pixel square. At 7 degrees this is
    // ceil(24 * (0.9925 + 0.1219)) = 27, giving a 54 x 54 box; at 0 degrees it is 24, and at 45
    // degrees it is 34.
    const int half = static_cast<int>(std::ceil(24 * (std::fabs(c) + std::fabs(s))));
    Draw d;
    d.x = p.x - half;
    d.y = p.y - half;
    d.w = d.h = 2 * half;
    // Destination pixel (relative to the box) -> picture: rotate by -angle about the centre.
    pixman_f_transform_t f;
    pixman_f_transform_init_identity(&f);
    // Each call composes onto the left, so a box pixel is first moved relative to the box centre,
    // then rotated, then moved to the picture centre (24, 24). Changing the order of the three
    // calls changes the mapping.
    pixman_f_transform_translate(&f, nullptr, -half, -half);
    pixman_f_transform_rotate(&f, nullptr, c, -s);
    pixman_f_transform_translate(&f, nullptr, 24, 24);
    // The fixed-point form that pixman_image_set_transform takes.
    pixman_transform_from_pixman_f_transform(&d.inverse, &f);
    draws.push_back(d);
  }
  for (auto _ : state) {
    pixman_image_fill_boxes(PIXMAN_OP_SRC, screen, &backdrop, 1, &all);
    for (const Draw& d : draws) {
      // All 13 draws share one picture image, so its transform must be set again before each
      // composite.
      pixman_image_set_transform(picture, &d.inverse);
      // Box pixels that map outside the 48 x 48 picture sample the default no-repeat edge, which
      // is transparent, so the box corners keep the backdrop.
      pixman_image_composite32(PIXMAN_OP_OVER, picture, nullptr, screen, 0, 0, 0, 0, d.x, d.y,
                               d.w, d.h);
    }
    // Keeps the fill and the composites into screenPx from being treated as unused.
    benchmark::DoNotOptimize(screenPx.data());
  }
  state.SetItemsProcessed(state.iterations());
  pixman_image_unref(picture);
  pixman_image_unref(screen);
}
BENCHMARK(BM_GameFrame_Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
