// tread-arena-headless: the game on the headless backend, for demos, bug reports and tests.
//   tread-arena-headless --frames N [--input FILE] [--seed S] [--png-every K --out DIR]
//                        [--wav FILE] [--timing]
// Runs the game for N frames (or until it ends) with scripted keys and a fixed seed (--seed, else
// the script's seed line, else 1), prints one line per presented frame and can write frames as
// PNG and the whole sound mix as WAV. Frame n is the picture of the game's n-th Sync, the same
// numbering as the input script's; pictures presented by start-up before the game runs print
// as "start-up" lines. The same arguments give the same output on every machine.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/commands.h"
#include "engine/core/entry_table.h"
#include "engine/core/random_seed.h"
#include "engine/input/input_module.h"
#include "engine/music/music_module.h"
#include "engine/program/input_script.h"
#include "engine/sound/sound_module.h"
#include "game/game_main.h"
#include "game/game_state.h"
#include "platform/audio/device.h"
#include "platform/imagefile/image_file.h"
#include "platform/media/device_output.h"
#include "platform/window/headless_window.h"
#include "tools/headless/wav_writer.h"

namespace {

struct Options {
  std::uint32_t frames = 0;
  std::string input;
  std::optional<int> seed;  // --seed
  std::uint32_t pngEvery = 0;
  std::string out;
  std::string wav;
  bool timing = false;  // wall-clock figures on stderr
};

struct Run {
  Options options;
  platform::HeadlessWindowSystem windows;
  InputScript script;
  bool gameStarted = false;
  std::uint32_t frame = 0;  // the game's Syncs so far
  KeySet held;
  std::unique_ptr<media::DeviceOutput> musicOutput;
  std::vector<std::int16_t> mix;  // interleaved stereo
  std::uint64_t mixedFrames = 0;
  bool failed = false;
  std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now();
  double firstFrameMs = -1;      // the first picture presented (start-up's)
  double firstGameFrameMs = -1;  // the first picture of the game's own loop
  std::chrono::steady_clock::time_point gameStart;
};

Run* g_run = nullptr;

// FNV-1a over the pixels as 64-bit words, in four interleaved streams folded at the end so
// the multiplies overlap: cheap enough to run on every frame.
std::uint64_t Digest(const std::uint32_t* pixels, std::size_t count) {
  constexpr std::uint64_t kBasis = 1469598103934665603ull, kPrime = 1099511628211ull;
  std::uint64_t a = kBasis, b = kBasis + 1, c = kBasis + 2, d = kBasis + 3;
  auto word = [pixels](std::size_t i) {
    return pixels[i] | static_cast<std::uint64_t>(pixels[i + 1]) << 32;
  };
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    a = (a ^ word(i)) * kPrime;
    b = (b ^ word(i + 2)) * kPrime;
    c = (c ^ word(i + 4)) * kPrime;
    d = (d ^ word(i + 6)) * kPrime;
  }
  std::uint64_t h = kBasis;
  for (; i < count; ++i) h = (h ^ pixels[i]) * kPrime;
  for (std::uint64_t lane : {a, b, c, d}) h = (h ^ lane) * kPrime;
  return h;
}

void ApplyKeys() {
  const KeySet* keys = g_run->script.keysAt(g_run->frame);
  const KeySet wanted = keys ? *keys : KeySet{};
  if (wanted == g_run->held) return;
  for (std::uint8_t code : g_run->held) g_run->windows.setKey(code, false);
  for (std::uint8_t code : wanted) g_run->windows.setKey(code, true);
  g_run->held = wanted;
}

// Mixes the sound up to the virtual clock, so the mix follows game time exactly.
void MixUpToNow() {
  if (g_run->options.wav.empty()) return;
  audio::Device* device = Entries().sound.Device ? Entries().sound.Device() : nullptr;
  const std::uint64_t due = g_run->windows.time() * 22050 / 1000;
  if (due <= g_run->mixedFrames) return;
  const std::size_t frames = static_cast<std::size_t>(due - g_run->mixedFrames);
  const std::size_t start = g_run->mix.size();
  g_run->mix.resize(start + frames * 2, 0);
  if (device) device->Render(g_run->mix.data() + start, frames);
  g_run->mixedFrames = due;
}

void ScriptedInputUpdate() {
  InputUpdate();
  MixUpToNow();
  if (!g_run->gameStarted) return;  // start-up's warm-up frames
  ++g_run->frame;
  ApplyKeys();
  if (g_run->options.frames && g_run->frame >= g_run->options.frames)
    g_run->windows.push(platform::ScriptEvent::close());
}

void FillModules(EntryTable& table) {
  FillBuiltinModules(table);
  table.modules[kModuleInput].Update = ScriptedInputUpdate;
}

void ScriptedGameMain() {
  // Music decoded on the game thread, in step with the mix, so runs repeat exactly.
  audio::Device* device = Entries().sound.Device ? Entries().sound.Device() : nullptr;
  if (device) {
    g_run->musicOutput = std::make_unique<media::DeviceOutput>(*device);
    music::UseOutput(g_run->musicOutput.get(), false);
  }
  TheCoreData().mainWindow->focus();
  g_run->gameStarted = true;
  g_run->gameStart = std::chrono::steady_clock::now();
  std::printf("game start %llu ms\n", static_cast<unsigned long long>(g_run->windows.time()));
  ApplyKeys();
  GameMain();
  MixUpToNow();
  std::printf("%s\n", DescribeGameState(g_run->frame).c_str());
  music::UseOutput(nullptr, true);
}

// Peak resident memory of the process, in KB.
long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

void PrintTiming(const Run& run) {
  const double gameMs = std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - run.gameStart)
                            .count();
  std::fprintf(stderr,
               "timing: start-up to first frame %.1f ms, to the game's first frame %.1f ms; "
               "%u game frames, %.3f ms each; peak resident %ld KB\n",
               run.firstFrameMs, run.firstGameFrameMs, run.frame, run.frame ? gameMs / run.frame : 0.0,
               PeakResidentKb());
}

bool ParseNumber(const char* text, long long low, long long high, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text, &end, 10);
  return *text && *end == '\0' && errno == 0 && out >= low && out <= high;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "tread-arena-headless: %s\n"
               "usage: tread-arena-headless --frames N [--input FILE] [--seed S]\n"
               "                            [--png-every K --out DIR] [--wav FILE]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long long n = 0;
    if (!value && arg != "--timing") return Usage(("missing value for " + arg).c_str());
    if (arg == "--frames" && ParseNumber(value, 1, 100000000, n)) o.frames = static_cast<std::uint32_t>(n);
    else if (arg == "--seed" && ParseNumber(value, INT32_MIN, INT32_MAX, n)) o.seed = static_cast<int>(n);
    else if (arg == "--png-every" && ParseNumber(value, 1, 100000000, n)) o.pngEvery = static_cast<std::uint32_t>(n);
    else if (arg == "--timing") { o.timing = true; continue; }
    else if (arg == "--input") o.input = value;
    else if (arg == "--out") o.out = value;
    else if (arg == "--wav") o.wav = value;
    else return Usage(("bad argument: " + arg + " " + value).c_str());
    ++i;
  }
  if (o.frames == 0) return Usage("--frames is required");
  if (o.pngEvery && o.out.empty()) return Usage("--png-every needs --out");

  auto run = std::make_unique<Run>();
  g_run = run.get();
  run->options = o;
  if (!o.input.empty()) {
    std::ifstream file(o.input);
    if (!file) return Usage(("cannot read " + o.input).c_str());
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!run->script.parse(text.str(), &error)) return Usage((o.input + ": " + error).c_str());
  }

  run->windows.onFrame([](const std::uint32_t* pixels, int width, int height,
                          std::uint64_t presented) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const auto digest = static_cast<unsigned long long>(Digest(pixels, count));
    auto stamp = [](double& ms) {
      if (ms < 0)
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                       g_run->launched)
                 .count();
    };
    stamp(g_run->firstFrameMs);
    if (!g_run->gameStarted) {
      std::printf("start-up %llu %016llx\n", static_cast<unsigned long long>(presented), digest);
      return;
    }
    stamp(g_run->firstGameFrameMs);
    const std::uint32_t number = g_run->frame;
    std::printf("frame %u %016llx\n", number, digest);
    const Options& opt = g_run->options;
    if (opt.pngEvery && number % opt.pngEvery == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%06u.png", number);
      imagefile::ArgbView view{pixels, width, height, width * 4};
      if (imagefile::saveImage(opt.out + name, imagefile::SaveFormat::Png, view) !=
          imagefile::Status::Ok) {
        std::fprintf(stderr, "tread-arena-headless: cannot write %s%s\n", opt.out.c_str(), name);
        g_run->failed = true;
      }
    }
  });

  OverrideRandomizeSeed(true, o.seed.value_or(run->script.seed.value_or(1)));
  SetSoundDeviceKind(audio::Backend::Headless);
  const EngineStartup startup{&run->windows, FillModules, ScriptedGameMain};
  int code = RunEngine(startup);
  if (code == 0 && !o.wav.empty() && !WriteWav(o.wav, run->mix, 2, 22050)) {
    std::fprintf(stderr, "tread-arena-headless: cannot write %s\n", o.wav.c_str());
    code = 1;
  }
  if (run->failed) code = 1;
  if (o.timing) PrintTiming(*run);
  std::fflush(stdout);
  return code;
}
