// Bitmaps: a full-screen 640 x 480 bitmap copied to the screen, whole and as an area, against a
// plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/common/headless_bench.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"
#include "platform/headless_backend.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kPixelBytes = std::size_t{kWidth} * kHeight * 4;

// Bitmap 1, the screen's size, with a pattern in it.
bool MakeSource() {
  MakeBitmap(1, kWidth, kHeight);
  SetCurrentBitmap(1);
  DrawGradientBox(0, 0, kWidth, kHeight, 0xFF102030, 0xFFFF8000, 0xFF00FF80, 0xFF8000FF);
  SetCurrentBitmap(0);
  return BitmapWidth(1) == kWidth && BitmapDepth(1) == 32 && BitmapDepth(0) == 32;
}

void BM_CopyBitmapToScreen640x480(benchmark::State& state) {
  if (!MakeSource()) state.SkipWithError("no 32-bit bitmap the screen's size");
  for (auto _ : state) {
    CopyBitmap(1, 0);
    benchmark::DoNotOptimize(ReadPoint(kWidth - 1, kHeight - 1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelBytes));
  DeleteBitmap(1);
}
BENCHMARK(BM_CopyBitmapToScreen640x480)->Unit(benchmark::kMicrosecond);

void BM_CopyBitmapAreaToScreen640x480(benchmark::State& state) {
  if (!MakeSource()) state.SkipWithError("no 32-bit bitmap the screen's size");
  for (auto _ : state) {
    CopyBitmapArea(1, 0, 0, kWidth, kHeight, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(ReadPoint(kWidth - 1, kHeight - 1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelBytes));
  DeleteBitmap(1);
}
BENCHMARK(BM_CopyBitmapAreaToScreen640x480)->Unit(benchmark::kMicrosecond);

// The peer: the same bytes copied between two buffers that already exist.
void BM_Memcpy640x480(benchmark::State& state) { bench::MemcpyPeer(state, kPixelBytes); }
BENCHMARK(BM_Memcpy640x480)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunOnHeadlessEngine(argc, argv); }
