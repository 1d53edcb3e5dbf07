// Music costs measured against real time (the physical limit a player must beat) and against
// libsndfile decoding on its own (the peer), in the same run:
//   decode of a 10-minute MP3 alone, and through the stream into the sound device's mixer;
//   time from loading to the first decoded sample;
//   resident memory growth over a whole 10-minute file.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/device.h"
#include "platform/media/device_output.h"
#include "platform/media/graph.h"
#include "platform/media/memory_output.h"

namespace {

const std::string kShortMp3 = std::string(TA_MUSIC_DATA) + "/tone_1s.mp3";

// A 10-minute 44.1 kHz stereo 128 kbit/s MP3 of a sweep with noise, made once per machine.
const std::string& LongMp3() {
  static const std::string path = [] {
    const std::string p = "/tmp/ta_bench_music_10min.mp3";
    if (!std::filesystem::exists(p)) {
      // A part file of this process's own: two benchmark runs may make the file at once.
      const std::string part = p + ".part" + std::to_string(::getpid());
      const std::string cmd =
          "sox -n -r 44100 -c 2 -b 16 -t wav - synth 600 sine 200-2000 pinknoise vol 0.3 "
          "2>/dev/null | lame --quiet -b 128 - " + part + " && mv " + part + " " + p;
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not make %s\n", p.c_str());
    }
    return p;
  }();
  return path;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Peer: libsndfile decoding the file to floats, nothing else.
void BM_Mp3DecodeLibsndfileAlone(benchmark::State& state) {
  double audio = 0, cpu = 0;
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE* f = sf_open(LongMp3().c_str(), SFM_READ, &info);
    if (!f) return state.SkipWithError("no long MP3");
    std::vector<float> buf(4096 * info.channels);
    const double c0 = CpuSeconds();
    sf_count_t frames = 0, got;
    while ((got = sf_readf_float(f, buf.data(), 4096)) > 0) frames += got;
    cpu += CpuSeconds() - c0;
    audio += static_cast<double>(frames) / info.samplerate;
    sf_close(f);
  }
  state.counters["cpu_per_audio_second"] = cpu / audio;
}
BENCHMARK(BM_Mp3DecodeLibsndfileAlone)->Iterations(2)->Unit(benchmark::kMillisecond);

// The music path: graph decoding into a stream voice, mixed by the device at 22050 Hz stereo
// in 256-frame blocks. The decoder is pumped in line so the measured CPU is all of it.
void BM_Mp3DecodeAndMix(benchmark::State& state) {
  double audio = 0, cpu = 0;
  for (auto _ : state) {
    auto device = audio::Device::create(audio::DeviceOptions{});
    media::DeviceOutput out(*device);
    auto graph = media::Graph::render(LongMp3(), out, media::StreamOptions{false, 0.5});
    if (!graph) return state.SkipWithError("no long MP3");
    const auto format = device->outputFormat();
    std::vector<std::int16_t> mix(256 * format.channels);
    graph->run();
    const double c0 = CpuSeconds();
    std::size_t blocks = 0;
    media::Event e;
    bool done = false;
    while (!done) {
      graph->stream().fill();
      device->render(mix.data(), 256);
      ++blocks;
      while (graph->getEvent(e, 0)) done |= e.code == media::event::kComplete;
    }
    cpu += CpuSeconds() - c0;
    audio += blocks * 256.0 / format.samplesPerSec;
  }
  state.counters["cpu_per_audio_second"] = cpu / audio;
}
BENCHMARK(BM_Mp3DecodeAndMix)->Iterations(2)->Unit(benchmark::kMillisecond);

// LoadMusic's work up to the first decoded sample being queued for the mixer.
void BM_LoadToFirstSample(benchmark::State& state, const std::string* path) {
  media::MemoryOutput out;
  for (auto _ : state) {
    auto graph = media::Graph::render(*path, out, media::StreamOptions{true, 0.5});
    if (!graph || out.streams().empty() || out.streams()[0]->queued() == 0)
      return state.SkipWithError("no samples queued at load");
    state.PauseTiming();
    graph.reset();
    state.ResumeTiming();
  }
}
const std::string kLongPath = LongMp3();
BENCHMARK_CAPTURE(BM_LoadToFirstSample, short_mp3, &kShortMp3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadToFirstSample, ten_minute_mp3, &kLongPath)->Unit(benchmark::kMillisecond);

// Resident memory after the first second and after the last of a 10-minute file.
void BM_ResidentGrowthOverLongFile(benchmark::State& state) {
  long growth = 0, start = 0;
  for (auto _ : state) {
    auto device = audio::Device::create(audio::DeviceOptions{});
    media::DeviceOutput out(*device);
    auto graph = media::Graph::render(LongMp3(), out, media::StreamOptions{false, 0.5});
    if (!graph) return state.SkipWithError("no long MP3");
    const auto format = device->outputFormat();
    std::vector<std::int16_t> mix(1024 * format.channels);
    graph->run();
    media::Event e;
    bool done = false;
    for (std::size_t blocks = 0; !done; ++blocks) {
      graph->stream().fill();
      device->render(mix.data(), 1024);
      if (blocks * 1024 == format.samplesPerSec / 1024 * 1024) start = ResidentKb();
      while (graph->getEvent(e, 0)) done |= e.code == media::event::kComplete;
    }
    growth = ResidentKb() - start;
  }
  state.counters["resident_growth_kb"] = static_cast<double>(growth);
  state.counters["resident_kb"] = static_cast<double>(ResidentKb());
}
BENCHMARK(BM_ResidentGrowthOverLongFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
