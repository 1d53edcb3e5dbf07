// Cost of the font side of a glyph texture build: finding the face, opening it, rendering the
// 224 characters into the sheet. Peers measured in the same run: a memcpy of the sheet as a
// 32-bit bitmap (what the text library touches afterwards anyway) and fontconfig's own cold
// start, which the first lookup of a process pays.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <vector>

#include "platform/font/glyph_sheet.h"

namespace {

struct Setting {
  const char* face;
  int height;
};
constexpr Setting kSettings[] = {{"Fixedsys", 12}, {"Arial", 30}};

void BM_ResolveFace(benchmark::State& state) {
  const Setting s = kSettings[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(font::resolveFace(s.face, 0));
  state.SetLabel(s.face);
}
BENCHMARK(BM_ResolveFace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenFont(benchmark::State& state) {
  const Setting s = kSettings[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(font::Font::open(s.face, 0, s.height));
  state.SetLabel(s.face);
}
BENCHMARK(BM_OpenFont)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BuildGlyphSheet(benchmark::State& state) {
  const Setting s = kSettings[state.range(0)];
  auto font = font::Font::open(s.face, 0, s.height);
  const int side = font::sheetSideFor(*font);
  font::GlyphSheet sheet;
  for (auto _ : state) {
    font::buildGlyphSheet(*font, side, sheet);
    benchmark::DoNotOptimize(sheet.coverage.data());
  }
  state.SetLabel(std::string(s.face) + " side " + std::to_string(side));
}
BENCHMARK(BM_BuildGlyphSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Everything a font change costs this layer: lookup, open, metrics, sheet.
void BM_WholeFontBuild(benchmark::State& state) {
  const Setting s = kSettings[state.range(0)];
  font::GlyphSheet sheet;
  for (auto _ : state) {
    auto font = font::Font::open(s.face, 0, s.height);
    font::buildGlyphSheet(*font, font::sheetSideFor(*font), sheet);
    benchmark::DoNotOptimize(sheet.coverage.data());
  }
  state.SetLabel(s.face);
}
BENCHMARK(BM_WholeFontBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CopySheetAs32Bit(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * state.range(0) * 4;
  std::vector<std::uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_CopySheetAs32Bit)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_FontconfigColdStart(benchmark::State& state) {
  for (auto _ : state) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    benchmark::DoNotOptimize(config);
    FcConfigDestroy(config);
  }
}
BENCHMARK(BM_FontconfigColdStart)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
