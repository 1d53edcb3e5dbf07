// Frame pacing at SyncRate(60) on the desktop window system: how close each frame lands to its
// 15 ms deadline, and how much of a core the paced loop burns while it waits.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/tread.h"
#include "platform/backend.h"

namespace {

using Clock = std::chrono::steady_clock;
// Filled by StampFrame and cleared by PacedGame once pacing has started.
std::vector<Clock::time_point> g_frames;

void StampFrame() { g_frames.push_back(Clock::now()); }

// Only the input module's Update is set, so each call of it records a timestamp.
void FillInputOnly(EntryTable& t) { t.modules[kModuleInput].Update = StampFrame; }

// User plus system CPU time of the whole process, in seconds.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

constexpr int kFrames = 120;
double g_maxLateMs = 0, g_meanLateMs = 0, g_cpuShare = 0;

void PacedGame() {
  SyncOn();
  SyncRate(60);
  // One Sync before the clear, so the timed frames start on a paced boundary and earlier stamps
  // are dropped.
  Sync();
  g_frames.clear();
  const double cpu0 = CpuSeconds();
  const auto wall0 = Clock::now();
  for (int i = 0; i < kFrames && ContinueLoop(); ++i) Sync();
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  // Example: 0.3 s of CPU over 2 s of wall time gives 0.15 of a core.
  g_cpuShare = (CpuSeconds() - cpu0) / wall;
  double sum = 0, worst = 0;
  for (std::size_t i = 1; i < g_frames.size(); ++i) {
    const double ms =
        std::chrono::duration<double, std::milli>(g_frames[i] - g_frames[i - 1]).count();
    // Early frames count as well as late ones. Intervals of 16.2 ms and 13.5 ms add errors of 1.2
    // and 1.5.
    const double late = std::abs(ms - 15.0);
    sum += late;
    worst = std::max(worst, late);
  }
  // n stamps give n - 1 intervals, and fewer than two stamps report 0.
  g_meanLateMs = g_frames.size() > 1 ? sum / static_cast<double>(g_frames.size() - 1) : 0;
  g_maxLateMs = worst;
}

void BM_PacingAtSyncRate60(benchmark::State& state) {
  // Without a display, SDL renders offscreen. Overwrite flag 0 keeps any driver already chosen.
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  for (auto _ : state) {
    auto desktop = platform::findBackend("sdl")->open();
    EngineStartup s{desktop.get(), FillInputOnly, PacedGame};
    if (RunEngine(s) != 0) {
      state.SkipWithError("no window could be created");
      return;
    }
  }
  state.counters["mean_deadline_error_ms"] = g_meanLateMs;
  state.counters["max_deadline_error_ms"] = g_maxLateMs;
  state.counters["cpu_share_of_one_core"] = g_cpuShare;
  SetCoreErrorHolder(nullptr);
  SetMessageBoxSink(nullptr);
}
// A single iteration, because it already runs the whole 120-frame loop.
BENCHMARK(BM_PacingAtSyncRate60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
