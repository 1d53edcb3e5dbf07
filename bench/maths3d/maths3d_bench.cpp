// Matrix and vector commands through the numbered tables against the same arithmetic on plain
// arrays, measured in the same run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <vector>

#include "engine/core/entry_table.h"
#include "engine/maths3d/maths3d_module.h"
#include "engine/tread.h"

namespace {

// This thread's CPU time: the figures stay fair on a machine shared with other work.
double CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

EntryTable g_table{};
std::int32_t g_error = 0;

// The library connected, with the given count of other objects around the ones measured.
void Connect(int others) {
  Maths3dFillSlots(g_table);
  ModuleSlots& slots = g_table.modules[kModuleMaths3d];
  slots.Destructor();
  slots.Constructor(nullptr);
  slots.SetErrorHandler(&g_error);
  CoreData* none = nullptr;
  slots.PassCoreData(none);
  for (int i = 0; i < others; ++i) i % 2 ? MakeMatrix(1000 + i) : MakeVector3(1000 + i);
}

void PlainMultiply(float* r, const float* a, const float* b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = sum;
    }
}

constexpr float kA[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7};
constexpr float kB[16] = {0.5f, 0, 1, 0, 0, 2, 0, 1, 1, 0, 0.25f, 0, 3, 1, 0, 1};

void LoadMatrix(int m, const float (&values)[16]) {
  MakeMatrix(m);
  float* p = maths3d::State().table.Find(m).values;
  for (int i = 0; i < 16; ++i) p[i] = values[i];
}

// Both kinds of multiply in alternating batches, so they share the machine's state; the ratio
// is the command's time over the plain multiply's.
void BM_MultiplyMatrixVsPlain(benchmark::State& state) {
  Connect(static_cast<int>(state.range(0)));
  LoadMatrix(1, kA);
  LoadMatrix(2, kB);
  MakeMatrix(3);
  float a[16], b[16], r[16];
  for (int i = 0; i < 16; ++i) a[i] = kA[i], b[i] = kB[i];
  constexpr int kBatch = 1000;
  double plainNs = 0, commandNs = 0;
  for (auto _ : state) {
    const double t0 = CpuNs();
    for (int n = 0; n < kBatch; ++n) {
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      PlainMultiply(r, a, b);
      benchmark::DoNotOptimize(r);
    }
    const double t1 = CpuNs();
    for (int n = 0; n < kBatch; ++n) MultiplyMatrix(3, 1, 2);
    const double t2 = CpuNs();
    plainNs += t1 - t0;
    commandNs += t2 - t1;
  }
  const double count = static_cast<double>(state.iterations()) * kBatch;
  state.counters["plain_ns"] = plainNs / count;
  state.counters["command_ns"] = commandNs / count;
  state.counters["command_over_plain"] = commandNs / plainNs;
  if (GetMatrix(3)[0] != r[0]) state.SkipWithError("the two multiplies disagree");
}
BENCHMARK(BM_MultiplyMatrixVsPlain)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// TransformVectorCoordinates3 over 100,000 numbered vectors, against the same transform of a
// plain array of 100,000 points.
void BM_TransformVectorCoordinates3(benchmark::State& state) {
  constexpr int kCount = 100000;
  Connect(0);
  MakeMatrix(1);
  BuildPerspectiveFovLHMatrix(1, 1.0f, 1.333f, 1, 100);
  std::vector<float> plain(3 * kCount), out(3 * kCount);
  for (int i = 0; i < kCount; ++i) {
    const float x = float(i % 100), y = float(i / 100 % 100), z = float(10 + i % 7);
    MakeVector3(10 + i);
    SetVector3(10 + i, x, y, z);
    plain[3 * i] = x, plain[3 * i + 1] = y, plain[3 * i + 2] = z;
  }
  const float* m = maths3d::State().table.Find(1).values;
  double plainNs = 0, commandNs = 0;
  for (auto _ : state) {
    const double t0 = CpuNs();
    for (int i = 0; i < kCount; ++i) {
      const float* v = &plain[3 * i];
      float t[4];
      for (int j = 0; j < 4; ++j)
        t[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + m[12 + j];
      out[3 * i] = t[0] / t[3], out[3 * i + 1] = t[1] / t[3], out[3 * i + 2] = t[2] / t[3];
    }
    benchmark::DoNotOptimize(out.data());
    const double t1 = CpuNs();
    for (int i = 0; i < kCount; ++i) TransformVectorCoordinates3(10 + i, 10 + i, 1);
    const double t2 = CpuNs();
    plainNs += t1 - t0;
    commandNs += t2 - t1;
    state.PauseTiming();
    for (int i = 0; i < kCount; ++i)
      SetVector3(10 + i, plain[3 * i], plain[3 * i + 1], plain[3 * i + 2]);
    state.ResumeTiming();
  }
  const double calls = static_cast<double>(state.iterations()) * kCount;
  state.counters["command_ns_per_call"] = commandNs / calls;
  state.counters["plain_ns_per_vector"] = plainNs / calls;
  state.counters["command_ms_per_100k"] = commandNs / state.iterations() / 1e6;
  state.counters["command_over_plain"] = commandNs / plainNs;
}
BENCHMARK(BM_TransformVectorCoordinates3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
