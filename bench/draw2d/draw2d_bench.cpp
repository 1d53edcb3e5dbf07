// The 2D drawing commands on the engine's 640x480 back buffer against SDL2's software renderer
// drawing the same things into a 640x480 ARGB surface, and a full-screen box against a memset
// of the same bytes. Each iteration draws the whole batch (SDL's queue is flushed).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/headless_engine.h"
#include "engine/tread.h"

namespace {

constexpr int kW = 640, kH = 480;
// The same counts drive both the engine and the SDL versions of each test.
constexpr int kDots = 10000, kLines = 1000, kCircles = 100, kRadius = 50;

struct Pt {
  int x, y;
};

// A linear congruential generator with a fixed seed, so every run and both renderers get the same
// points. The shift drops the weakest low bits. Coordinates fall in [margin, size - margin): with
// margin 110, x lies in [110, 530).
std::vector<Pt> scatter(int n, int margin) {
  std::vector<Pt> p;
  std::uint32_t seed = 12345;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int x = margin + static_cast<int>((seed >> 8) % (kW - 2 * margin));
    seed = seed * 1664525u + 1013904223u;
    const int y = margin + static_cast<int>((seed >> 8) % (kH - 2 * margin));
    p.push_back({x, y});
  }
  return p;
}

// 100-pixel lines in every direction: the longer axis spans 100.
std::vector<Pt> lineEnds(const std::vector<Pt>& starts) {
  std::vector<Pt> e;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int k = static_cast<int>(i % 200);
    // k runs 0..199. Below 100, dx = 100 and dy = k - 50. From 100 on, dy = 100 and dx = 150 - k.
    // Example: k 30 gives (100, -20) and k 130 gives (20, 100). Bits 0 and 1 of i then flip x and
    // y, so all four quadrants occur.
    const int dx = k < 100 ? 100 : 200 - k - 50, dy = k < 100 ? k - 50 : 100;
    e.push_back({starts[i].x + (i & 1 ? -dx : dx), starts[i].y + (i & 2 ? -dy : dy)});
  }
  return e;
}

void NoGame() {}

// The engine once, headless, with every built-in library, after its start-up frames (so the
// device is in the state a game's frame finds it in), with its scene open.
struct Engine {
  platform::HeadlessPlatform platform;
  // The platform is declared first, so it is built before the engine that is given it.
  HeadlessEngine engine{platform, FillBuiltinModules, NoGame};
  Engine() {
    // The same yellow that the SDL renderer draws with (FF D0 40).
    SetInk(0xFFFFD040, 0);
    ClearScreen(0xFF000000);
  }
};
// Started on the first engine benchmark that asks for it and shared by all of them. The SDL
// benchmarks never start it.
Engine& engine() {
  static Engine e;
  return e;
}

struct Sdl {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  // A software renderer drawing into the surface above, which member order creates first.
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  Sdl() { SDL_SetRenderDrawColor(r, 0xFF, 0xD0, 0x40, 0xFF); }
  // The renderer goes before the surface it draws into.
  ~Sdl() {
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
  }
};

// ---- dots ----------------------------------------------------------------------------------

void BM_Engine_DrawDot(benchmark::State& st) {
  // Called only so the engine is up. The points are made outside the timed loop.
  engine();
  const auto p = scatter(kDots, 0);
  for (auto _ : st)
    for (const Pt& q : p) DrawDot(q.x, q.y);
  st.SetItemsProcessed(st.iterations() * kDots);
}
BENCHMARK(BM_Engine_DrawDot);

void BM_Sdl_RenderDrawPoint(benchmark::State& st) {
  Sdl sdl;
  const auto p = scatter(kDots, 0);
  for (auto _ : st) {
    for (const Pt& q : p) SDL_RenderDrawPoint(sdl.r, q.x, q.y);
    // SDL batches draw calls, and the flush makes each iteration's work happen inside the timing.
    SDL_RenderFlush(sdl.r);
  }
  st.SetItemsProcessed(st.iterations() * kDots);
}
BENCHMARK(BM_Sdl_RenderDrawPoint);

// ---- lines ---------------------------------------------------------------------------------

void BM_Engine_DrawLine(benchmark::State& st) {
  engine();
  // A margin of 110 keeps the 100-pixel ends on screen: x ± 100 stays in [10, 630).
  const auto a = scatter(kLines, 110);
  const auto b = lineEnds(a);
  for (auto _ : st)
    for (int i = 0; i < kLines; ++i) DrawLine(a[i].x, a[i].y, b[i].x, b[i].y);
  st.SetItemsProcessed(st.iterations() * kLines);
}
BENCHMARK(BM_Engine_DrawLine);

void BM_Sdl_RenderDrawLine(benchmark::State& st) {
  Sdl sdl;
  const auto a = scatter(kLines, 110);
  const auto b = lineEnds(a);
  for (auto _ : st) {
    for (int i = 0; i < kLines; ++i) SDL_RenderDrawLine(sdl.r, a[i].x, a[i].y, b[i].x, b[i].y);
    SDL_RenderFlush(sdl.r);
  }
  st.SetItemsProcessed(st.iterations() * kLines);
}
BENCHMARK(BM_Sdl_RenderDrawLine);

// ---- full-screen box -----------------------------------------------------------------------

void BM_Engine_DrawBoxFullScreen(benchmark::State& st) {
  engine();
  for (auto _ : st) DrawBox(0, 0, kW, kH);
  // 640 × 480 × 4 = 1,228,800 bytes a frame.
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
}
BENCHMARK(BM_Engine_DrawBoxFullScreen);

void BM_Sdl_RenderFillRectFullScreen(benchmark::State& st) {
  Sdl sdl;
  const SDL_Rect all{0, 0, kW, kH};
  for (auto _ : st) {
    SDL_RenderFillRect(sdl.r, &all);
    SDL_RenderFlush(sdl.r);
  }
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
}
BENCHMARK(BM_Sdl_RenderFillRectFullScreen);

void BM_Memset_FullScreen(benchmark::State& st) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kW) * kH);
  for (auto _ : st) {
    std::memset(px.data(), 0x40, px.size() * 4);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
}
BENCHMARK(BM_Memset_FullScreen);

// ---- circles -------------------------------------------------------------------------------

void BM_Engine_DrawCircle(benchmark::State& st) {
  engine();
  // A margin of radius + 1 keeps every circle of radius 50 inside the screen.
  const auto c = scatter(kCircles, kRadius + 1);
  for (auto _ : st)
    for (const Pt& q : c) DrawCircle(q.x, q.y, kRadius);
  st.SetItemsProcessed(st.iterations() * kCircles);
}
BENCHMARK(BM_Engine_DrawCircle);

// Circles by points: the eight-way midpoint walk into a point list, one SDL_RenderDrawPoints
// a circle.
void BM_Sdl_CircleByPoints(benchmark::State& st) {
  Sdl sdl;
  const auto c = scatter(kCircles, kRadius + 1);
  std::vector<SDL_Point> pts;
  for (auto _ : st) {
    for (const Pt& q : c) {
      pts.clear();
      // Midpoint walk from the top of the circle (0, r) with d = 1 - r. Each step emits eight
      // mirrored points and stops once x passes y. For r = 50, d starts at -49 and becomes -46
      // after the first step.
      int x = 0, y = kRadius, d = 1 - kRadius;
      while (x <= y) {
        for (const SDL_Point p : {SDL_Point{q.x + x, q.y + y}, SDL_Point{q.x - x, q.y + y},
                                  SDL_Point{q.x + x, q.y - y}, SDL_Point{q.x - x, q.y - y},
                                  SDL_Point{q.x + y, q.y + x}, SDL_Point{q.x - y, q.y + x},
                                  SDL_Point{q.x + y, q.y - x}, SDL_Point{q.x - y, q.y - x}})
          pts.push_back(p);
        // When d < 0 the midpoint is inside, so y stays. Otherwise y steps in and d takes the
        // diagonal increment.
        if (d < 0) {
          d += 2 * x + 3;
        } else {
          d += 2 * (x - y) + 5;
          --y;
        }
        ++x;
      }
      // One SDL call per circle, with all its points.
      SDL_RenderDrawPoints(sdl.r, pts.data(), static_cast<int>(pts.size()));
    }
    SDL_RenderFlush(sdl.r);
  }
  st.SetItemsProcessed(st.iterations() * kCircles);
}
BENCHMARK(BM_Sdl_CircleByPoints);

}  // namespace

BENCHMARK_MAIN();
