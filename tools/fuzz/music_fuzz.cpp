// Fuzz target: any bytes as a music file (MP3, Ogg, FLAC, WAV, whatever the decoder takes),
// loaded with LoadMusic and played on the calling thread for a few hundred milliseconds with
// stops, loops, pauses and speed changes; the first byte picks the order. Each call must come
// back, so a decoder that stops making progress shows up as a timeout.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/headless_engine.h"
#include "engine/music/music_module.h"
#include "engine/tread.h"
#include "platform/headless_backend.h"
#include "platform/media/memory_output.h"

namespace {

// Music into memory, decoded on the calling thread, so time moves only when the target says.
class MemoryMusicPlatform final : public platform::HeadlessPlatform {
 public:
  media::StreamOutput* musicOutput(audio::Device*) override { return &out; }
  bool musicThreaded() const override { return false; }
  media::MemoryOutput out;
};

struct Setup {
  std::string path = "/tmp/ta_music_fuzz_" + std::to_string(::getpid());
  MemoryMusicPlatform platform;
  HeadlessEngine* engine;
  media::MemoryOutput& output = platform.out;
  Setup() {
    music::UseCdSource(path + ".cue");  // no disc
    engine = new HeadlessEngine(platform, MusicFillSlots);
  }
};

Setup& State() {
  static Setup* setup = new Setup;
  return *setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 65536) return 0;
  Setup& s = State();
  const std::uint8_t plan = data[0];
  if (std::FILE* f = std::fopen(s.path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  LoadMusic(s.path.c_str(), 1);
  if (!MusicExist(1)) return 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      s.output.advanceSeconds(1.0 / 60);
      music::Update();
    }
  };
  if (plan & 1) SetMusicSpeed(1, 50 + 50 * (plan >> 5));
  if (plan & 2) SetMusicVolume(1, plan >> 2);
  PlayMusic(1);
  frames(6);
  if (plan & 4) {
    StopMusic(1);
    PlayMusic(1);
  }
  LoopMusic(1);
  frames(12);
  if (plan & 8) {
    PauseMusic(1);
    frames(2);
    ResumeMusic(1);
  }
  if (plan & 16) {
    StopMusic(1);
    LoopMusic(1);
  }
  frames(12);
  DeleteMusic(1);
  return 0;
}
