// tread-soak: the game on the headless backend at full speed under a busy key pattern (driving,
// firing, restarting), the sound mixed every frame, for long runs. Not a test of CI; see
// tools/soak/soak.sh.
//   tread-soak --seconds S [--lose-every K] [--digests FILE]   run for S seconds of wall time
//   tread-soak --frames N [--lose-every K] [--digests FILE]    run for N game frames
// Every 10 s it prints the resident memory. With --lose-every K the graphics device is lost
// every K-th frame; --digests writes "frame digest" for every presented game frame, so two runs
// (with and without losses) can be compared frame by frame.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/entry_table.h"
#include "engine/core/random_seed.h"
#include "engine/display/display.h"
#include "engine/headless_engine.h"
#include "game/game_main.h"
#include "platform/audio/device.h"
#include "platform/gfx/device.h"
#include "platform/headless_backend.h"
#include "platform/keyboard/scan_codes.h"

namespace {

struct Soak {
  double seconds = 0;
  std::uint64_t frames = 0;
  std::uint32_t loseEvery = 0;
  std::string digestPath;

  platform::HeadlessPlatform platform;
  platform::HeadlessWindowSystem& windows = platform.windows();
  bool started = false;
  std::uint64_t frame = 0;
  std::uint64_t losses = 0;
  std::uint32_t held = 0;
  std::vector<std::int16_t> mix;
  std::FILE* digests = nullptr;
  std::chrono::steady_clock::time_point start;
  double nextSample = 0;
  std::vector<long> residentKb;  // one every 10 s
  bool stopping = false;
};

Soak* g_soak = nullptr;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

std::uint64_t Digest(const std::uint32_t* pixels, std::size_t count) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < count; ++i) h = (h ^ pixels[i]) * 1099511628211ull;
  return h;
}

// A 900-frame cycle: drive and fire in circles, reverse, restart, drive on.
std::uint32_t KeysAt(std::uint64_t frame) {
  constexpr std::uint32_t Up = 1, Down = 2, Left = 4, Right = 8, Space = 16, Control = 32;
  const std::uint64_t t = frame % 900;
  if (t < 250) return Up | Right | (t % 20 < 10 ? Space : 0);
  if (t < 400) return Up | Left | Space;
  if (t < 430) return Control;
  if (t < 600) return Down | Right | (t % 8 < 4 ? Space : 0);
  if (t < 620) return Control;
  return Up | (t % 40 < 20 ? Left : Right) | Space;
}

void ApplyKeys() {
  namespace scan = keyboard::scan;
  const std::uint8_t codes[] = {scan::Up, scan::Down, scan::Left, scan::Right, scan::Space, scan::LControl};
  const std::uint32_t wanted = KeysAt(g_soak->frame);
  for (int b = 0; b < 6; ++b)
    if (((wanted ^ g_soak->held) >> b) & 1) g_soak->windows.setKey(codes[b], (wanted >> b) & 1);
  g_soak->held = wanted;
}

void SoakFrameHook() {
  Soak& s = *g_soak;
  if (!s.started) return;
  ++s.frame;
  ApplyKeys();
  // The sound mix of one frame, so the mixer and the music run as in the game.
  if (audio::Device* device = Entries().sound.Device ? Entries().sound.Device() : nullptr) {
    s.mix.assign(2 * 22050 / 60, 0);
    device->render(s.mix.data(), s.mix.size() / 2);
  }
  if (s.loseEvery && s.frame % s.loseEvery == 0) {
    if (gfx::Device* d = GetDisplayDevice()) {
      d->simulateLoss();
      ++s.losses;
    }
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
  if (elapsed >= s.nextSample) {
    s.residentKb.push_back(ResidentKb());
    std::printf("t %5.0f s  frame %9llu  resident %ld KB\n", elapsed,
                static_cast<unsigned long long>(s.frame), s.residentKb.back());
    std::fflush(stdout);
    s.nextSample += 10.0;
  }
  const bool done = s.frames ? s.frame >= s.frames : elapsed >= s.seconds;
  if (done && !s.stopping) {
    s.stopping = true;
    s.windows.push(platform::ScriptEvent::close());
  }
}

void SoakGameMain() {
  TheCoreData().mainWindow->focus();
  g_soak->started = true;
  g_soak->start = std::chrono::steady_clock::now();
  ApplyKeys();
  GameMain();
}

}  // namespace

int main(int argc, char** argv) {
  auto soak = std::make_unique<Soak>();
  g_soak = soak.get();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seconds") soak->seconds = std::atof(argv[i + 1]);
    else if (arg == "--frames") soak->frames = std::strtoull(argv[i + 1], nullptr, 10);
    else if (arg == "--lose-every") soak->loseEvery = static_cast<std::uint32_t>(std::atoi(argv[i + 1]));
    else if (arg == "--digests") soak->digestPath = argv[i + 1];
  }
  if (soak->seconds <= 0 && soak->frames == 0) {
    std::fprintf(stderr, "usage: tread-soak (--seconds S | --frames N) [--lose-every K] [--digests FILE]\n");
    return 2;
  }
  if (!soak->digestPath.empty() && !(soak->digests = std::fopen(soak->digestPath.c_str(), "w"))) {
    std::fprintf(stderr, "tread-soak: cannot write %s\n", soak->digestPath.c_str());
    return 1;
  }
  soak->windows.onFrame([](const std::uint32_t* pixels, int width, int height, std::uint64_t) {
    if (!g_soak->started || !g_soak->digests) return;
    const auto digest = Digest(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The frame of a loss is not shown; what the rebuild presents instead is marked.
    const bool lost = g_soak->loseEvery && g_soak->frame % g_soak->loseEvery == 0;
    std::fprintf(g_soak->digests, "%llu %016llx%s\n", static_cast<unsigned long long>(g_soak->frame),
                 static_cast<unsigned long long>(digest), lost ? " loss" : "");
  });
  OverrideClockSeed(true, 1);
  int code = 0;
  {
    HeadlessEngine engine(soak->platform, FillBuiltinModules, SoakGameMain, SoakFrameHook);
    code = engine.started() ? 0 : 1;
  }
  if (soak->digests && std::fclose(soak->digests) != 0) return 1;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - soak->start).count();
  std::printf("done: %llu frames in %.1f s (%.0f per second), %llu device losses\n",
              static_cast<unsigned long long>(soak->frame), elapsed, soak->frame / elapsed,
              static_cast<unsigned long long>(soak->losses));
  return code;
}
