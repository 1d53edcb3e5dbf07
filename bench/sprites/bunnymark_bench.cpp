// Many sprites through the sprite library and the device: "bunnymark" (unrotated blended 32x32
// sprites over a cleared 640x480 frame) against SDL2's software renderer and pixman in the same
// run, and frame time against sprite count (rotated or not, moved with SetSprite every frame or
// not). A frame is what Sync does for sprites: the backdrop clear, the sprites drawn in priority
// order, the end of the scene and the present (to memory). Thread counts: 1 forces one thread;
// 0 is the device's default (both cores on this machine, for frames large enough to gain).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sprites/sprite_bench_engine.h"
#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/sprites/sprites_module.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace {

constexpr int kW = 640, kH = 480, kBunny = 32;

// A round picture: opaque inside, a half-transparent ring, clear (keyed) corners.
std::vector<std::uint32_t> BunnyPixels() {
  std::vector<std::uint32_t> px(kBunny * kBunny);
  for (int y = 0; y < kBunny; ++y)
    for (int x = 0; x < kBunny; ++x) {
      const int dx = 2 * x - 31, dy = 2 * y - 31, d = dx * dx + dy * dy;
      const std::uint32_t a = d < 26 * 26 ? 255 : (d < 31 * 31 ? 128 : 0);
      // Premultiplied-looking values (colour <= alpha) so pixman's OVER sees the same picture.
      const std::uint32_t c = a == 255 ? 0xFFC08040u : (a ? 0x80604020u : 0u);
      px[static_cast<std::size_t>(y * kBunny + x)] = c;
    }
  return px;
}

struct Place {
  float x, y, dx, dy, angle;
};

std::vector<Place> Places(int count) {
  std::vector<Place> out;
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < count; ++i) {
    Place p;
    p.x = static_cast<float>(next() % (kW - kBunny));
    p.y = static_cast<float>(next() % (kH - kBunny));
    p.dx = static_cast<float>(next() % 7) - 3.0f;
    p.dy = static_cast<float>(next() % 5) - 2.0f;
    p.angle = static_cast<float>(next() % 360) + 0.5f;
    out.push_back(p);
  }
  return out;
}

// The bunny, after setting the render threads the device reads when it is made (threads > 0).
std::vector<std::uint32_t> BunnyForThreads(int threads) {
  if (threads > 0) setenv("TREAD_RENDER_THREADS", std::to_string(threads).c_str(), 1);
  return BunnyPixels();
}

// The sprite library on a device made as the display library makes it (multithreaded flag),
// with one image: the bunny.
struct Engine : SpriteBenchEngine {
  explicit Engine(int threads)
      : SpriteBenchEngine(BunnyForThreads(threads), kBunny,
                          gfx::create::HardwareVertexProcessing | gfx::create::Multithreaded) {
    unsetenv("TREAD_RENDER_THREADS");
  }
  void Frame() {
    g_device->beginScene();
    table.sprites.RestoreBackdrop();
    table.sprites.SaveBackdrop();
    table.modules[kModuleSprites].Update();
    g_device->endScene();
    g_device->present();
  }
};

void Move(std::vector<Place>& places) {
  for (Place& p : places) {
    p.x += p.dx;
    p.y += p.dy;
    if (p.x < 0 || p.x > kW - kBunny) p.dx = -p.dx;
    if (p.y < 0 || p.y > kH - kBunny) p.dy = -p.dy;
  }
}

// args: sprite count, threads (0 default, 1 forced one), rotated, moved with SetSprite.
void BM_Sprites_Engine(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool rotated = state.range(2) != 0, moved = state.range(3) != 0;
  Engine engine(static_cast<int>(state.range(1)));
  std::vector<Place> places = Places(count);
  for (int i = 0; i < count; ++i) {
    SetSprite(i + 1, static_cast<int>(places[i].x), static_cast<int>(places[i].y), 1);
    if (rotated) RotateSprite(i + 1, places[i].angle);
  }
  for (auto _ : state) {
    if (moved) {
      Move(places);
      for (int i = 0; i < count; ++i)
        SetSprite(i + 1, static_cast<int>(places[i].x), static_cast<int>(places[i].y), 1);
    }
    engine.Frame();
  }
  state.counters["threads"] = g_device->renderThreads();
  state.SetItemsProcessed(state.iterations() * count);
}
// Bunnymark: unrotated, still.
BENCHMARK(BM_Sprites_Engine)
    ->ArgNames({"sprites", "threads", "rotated", "moved"})
    ->Args({1000, 1, 0, 0})->Args({1000, 0, 0, 0})
    ->Args({10000, 1, 0, 0})->Args({10000, 0, 0, 0})
    ->Unit(benchmark::kMicrosecond);
// Growth with the sprite count, default threads.
BENCHMARK(BM_Sprites_Engine)
    ->ArgNames({"sprites", "threads", "rotated", "moved"})
    ->ArgsProduct({{100, 1000, 5000, 10000, 20000}, {0}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
// 1000 rotated on one thread.
BENCHMARK(BM_Sprites_Engine)
    ->ArgNames({"sprites", "threads", "rotated", "moved"})
    ->Args({1000, 1, 1, 0})
    ->Unit(benchmark::kMicrosecond);

// SetSprite alone, moving every sprite once in creation order: cost per call.
void BM_SetSprite(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine engine(1);
  std::vector<Place> places = Places(count);
  for (int i = 0; i < count; ++i)
    SetSprite(i + 1, static_cast<int>(places[i].x), static_cast<int>(places[i].y), 1);
  for (auto _ : state) {
    Move(places);
    for (int i = 0; i < count; ++i)
      SetSprite(i + 1, static_cast<int>(places[i].x), static_cast<int>(places[i].y), 1);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SetSprite)->Arg(100)->Arg(1000)->Arg(20000);

// ---- SDL2's software renderer ---------------------------------------------------------------

void BM_Bunnymark_SDL2(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
  std::vector<std::uint32_t> px = BunnyPixels();
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kBunny, kBunny, 32,
                                                            kBunny * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0x80, 0xFF);
  const std::vector<Place> places = Places(count);
  for (auto _ : state) {
    SDL_RenderClear(renderer);
    for (const Place& p : places) {
      const SDL_Rect dst{static_cast<int>(p.x), static_cast<int>(p.y), kBunny, kBunny};
      SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    SDL_RenderFlush(renderer);
  }
  state.SetItemsProcessed(state.iterations() * count);
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(picture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_Bunnymark_SDL2)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---- pixman ---------------------------------------------------------------------------------

void BM_Bunnymark_Pixman(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::uint32_t> screenPx(kW * kH);
  pixman_image_t* screen =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, screenPx.data(), kW * 4);
  std::vector<std::uint32_t> px = BunnyPixels();
  pixman_image_t* picture =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kBunny, kBunny, px.data(), kBunny * 4);
  const pixman_color_t backdrop{0, 0, 0x8080, 0xFFFF};
  const pixman_box32_t all{0, 0, kW, kH};
  const std::vector<Place> places = Places(count);
  for (auto _ : state) {
    pixman_image_fill_boxes(PIXMAN_OP_SRC, screen, &backdrop, 1, &all);
    for (const Place& p : places)
      pixman_image_composite32(PIXMAN_OP_OVER, picture, nullptr, screen, 0, 0, 0, 0,
                               static_cast<int>(p.x), static_cast<int>(p.y), kBunny, kBunny);
    benchmark::DoNotOptimize(screenPx.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
  pixman_image_unref(picture);
  pixman_image_unref(screen);
}
BENCHMARK(BM_Bunnymark_Pixman)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
