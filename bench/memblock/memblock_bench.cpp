// Memory blocks: the cost of one checked byte write and one dword read, and a 640 x 480 image
// turned into a block against a plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/common/headless_bench.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"
#include "platform/headless_backend.h"

namespace {

constexpr int kCalls = 4096;  // per iteration, so the loop's own cost is spread thin

void PerCall(benchmark::State& state) {
  // Inverted rate: seconds per unit; counting in units of 1e9 calls gives nanoseconds per call.
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kCalls / 1e9,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WriteMemblockByte(benchmark::State& state) {
  MakeMemblock(1, kCalls);
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) WriteMemblockByte(1, i, i);
    benchmark::ClobberMemory();
  }
  PerCall(state);
  DeleteMemblock(1);
}
BENCHMARK(BM_WriteMemblockByte);

void BM_MemblockDword(benchmark::State& state) {
  MakeMemblock(1, kCalls + 3);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += MemblockDword(1, i);
    benchmark::DoNotOptimize(sum);
  }
  PerCall(state);
  DeleteMemblock(1);
}
BENCHMARK(BM_MemblockDword);

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kPixelBytes = std::size_t{kWidth} * kHeight * 4;

void BM_MakeMemblockFromImage640x480(benchmark::State& state) {
  // The image is made from a block, so its rows hold a pattern rather than zeros.
  MakeMemblock(2, 12 + static_cast<int>(kPixelBytes));
  WriteMemblockDword(2, 0, kWidth);
  WriteMemblockDword(2, 4, kHeight);
  WriteMemblockDword(2, 8, 32);
  for (int i = 12; i < GetMemblockSize(2); i += 4) WriteMemblockDword(2, i, i * 2654435761u);
  MakeImageFromMemblock(1, 2);
  for (auto _ : state) {
    MakeMemblockFromImage(1, 1);
    benchmark::DoNotOptimize(GetMemblockPtr(1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelBytes));
  if (GetMemblockSize(1) != 12 + static_cast<int>(kPixelBytes)) state.SkipWithError("no block");
  DeleteMemblock(1);
  DeleteMemblock(2);
}
BENCHMARK(BM_MakeMemblockFromImage640x480)->Unit(benchmark::kMicrosecond);

// The peer: the same bytes copied between two buffers that already exist.
void BM_Memcpy640x480(benchmark::State& state) { bench::MemcpyPeer(state, kPixelBytes); }
BENCHMARK(BM_Memcpy640x480)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunOnHeadlessEngine(argc, argv); }
