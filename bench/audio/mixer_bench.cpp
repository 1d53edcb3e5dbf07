// Cost of the mix as a fraction of one core: seconds of CPU per second of audio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/device.h"

namespace {

constexpr std::uint32_t kRate = 22050;
constexpr std::uint32_t kBlock = 256;

struct Scene {
  std::unique_ptr<audio::Device> device;
  std::unique_ptr<audio::PrimaryBuffer> primary;
  std::shared_ptr<audio::Listener> listener;
  std::vector<std::unique_ptr<audio::Buffer>> buffers;
};

// Thirty-two looping one-second voices: mono and stereo, 11025 to 44100 Hz, each with its own
// volume, pan or 3D position, so every path of the mixer is in the figure.
Scene MakeScene(bool spatial) {
  Scene s;
  s.device = audio::Device::create({kBlock});
  s.device->setCooperativeLevel(nullptr, audio::Cooperation::Priority);
  s.device->createPrimaryBuffer(audio::caps::PrimaryBuffer | audio::caps::Ctrl3D, s.primary);
  s.primary->setFormat(codec::WaveFormat::pcm(2, kRate, 16));
  s.listener = s.primary->queryListener();
  const std::uint32_t rates[] = {11025, 22050, 44100, 16000};
  for (int v = 0; v < 32; ++v) {
    const std::uint16_t channels = spatial ? 1 : static_cast<std::uint16_t>(1 + v % 2);
    const std::uint32_t rate = rates[v % 4];
    const codec::WaveFormat f = codec::WaveFormat::pcm(channels, rate, 16);
    const std::uint32_t flags = audio::caps::CtrlVolume | audio::caps::CtrlFrequency |
                                (spatial ? audio::caps::Ctrl3D : audio::caps::CtrlPan);
    std::unique_ptr<audio::Buffer> b;
    s.device->createBuffer({flags, rate * f.blockAlign, &f}, b);
    audio::LockedRegion r;
    b->lock(0, 0, r, true);
    auto* samples = reinterpret_cast<std::int16_t*>(r.first);
    for (std::uint32_t i = 0; i < r.firstBytes / 2; ++i)
      samples[i] = static_cast<std::int16_t>(3000 * std::sin(0.01 * (v + 1) * i));
    b->unlock(r);
    b->setVolume(-100 * v);
    if (spatial) {
      auto b3 = b->query3D();
      b3->setPosition({static_cast<float>(v - 16), 0.0f, 5.0f}, audio::Apply::Immediate);
    } else {
      b->setPan(600 * (v - 16));
    }
    b->play(audio::kPlayLooping);
    s.buffers.push_back(std::move(b));
  }
  return s;
}

void MixOneSecond(benchmark::State& state, bool spatial) {
  Scene s = MakeScene(spatial);
  std::vector<std::int16_t> out(2 * kBlock);
  for (auto _ : state) {
    for (std::uint32_t done = 0; done < kRate; done += kBlock) {
      s.device->render(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  }
  // CPU seconds per second of audio: the fraction of one core the mix needs.
  state.counters["core_fraction"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mix32Voices(benchmark::State& state) { MixOneSecond(state, false); }
void BM_Mix32Voices3D(benchmark::State& state) { MixOneSecond(state, true); }

BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32Voices3D)->Unit(benchmark::kMillisecond);

}  // namespace
