// What the benchmarks of engine commands share: a main that starts a headless engine around
// them, and memcpy of the same bytes as the peer of a copy.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/headless_engine.h"
#include "platform/headless_backend.h"

namespace bench {

// The peer of a copy: the same bytes between two buffers that already exist.
inline void MemcpyPeer(benchmark::State& state, std::size_t bytes) {
  std::vector<std::uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Runs the registered benchmarks on a started headless engine; `ready` (if any) prepares their
// inputs once the engine is up. 1 when either fails.
inline int RunOnHeadlessEngine(int argc, char** argv, bool (*ready)() = nullptr) {
  platform::HeadlessPlatform platform;
  HeadlessEngine engine(platform);
  if (!engine.started() || (ready && !ready())) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
