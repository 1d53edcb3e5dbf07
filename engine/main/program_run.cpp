// The entry point's run: options, backend, media folder, then the engine with a per-frame hook
// that scripts and records keys, counts the game's frames, ends the run after --frames and, on
// the headless backend, digests every presented frame (printed with --digests) and mixes the
// sound in game time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/entry_table.h"
#include "engine/core/random_seed.h"
#include "engine/core/error_trace.h"
#include "engine/input/input_module.h"
#include "engine/main/media_folder.h"
#include "engine/main/program.h"
#include "engine/main/program_options.h"
#include "engine/replay/frame_digest.h"
#include "engine/replay/input_script.h"
#include "engine/replay/key_recorder.h"
#include "engine/sprites/sprite_table.h"
#include "engine/tread.h"
#include "platform/audio/capture.h"
#include "platform/audio/device.h"
#include "platform/backend.h"
#include "engine/main/wav_stream.h"
#include "platform/files/safe_file.h"
#include "platform/imagefile/image_file.h"
#include "platform/window/headless_window.h"

namespace fs = std::filesystem;

namespace {

ProgramHooks& Registered() {
  static ProgramHooks hooks;
  return hooks;
}

constexpr int kExitFailed = 1, kExitUsage = 2;
constexpr std::uint8_t kScanEscape = 1;

// Calls of Sync or a waiting command a game may make after it was told to stop (its last
// frames, a farewell screen) before the run ends it.
constexpr int kCallsAfterQuit = 100;

// Thrown through GameMain to end a game that keeps running after the quit.
struct GameEnded {};

struct Run {
  ProgramOptions options;
  ProgramHooks hooks;
  std::string name;
  void (*gameMain)() = nullptr;
  std::unique_ptr<platform::Platform> platform;
  platform::HeadlessWindowSystem* scripted = nullptr;  // the headless backend's
  InputScript script;
  std::unique_ptr<ScriptPlayer> player;
  KeyRecorder recorder;
  bool gameStarted = false;
  std::uint32_t frame = 0;  // the game's Syncs so far
  int callsAfterQuit = 0;
  KeySet recorded;  // the keys of the last recorded frame
  bool traceTurnedOn = false;  // by --media, for this run only
  WavStream wav;        // --wav: the mix, written as it is made
  bool mixing = false;  // until the file is full or a write failed
  std::shared_ptr<const audio::CaptureSource> capture;  // --capture
  std::uint64_t mixedFrames = 0;
  bool failed = false;
  std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now();
  double firstFrameMs = -1;      // the first picture presented (start-up's)
  double firstGameFrameMs = -1;  // the first picture of the game's own loop
  std::chrono::steady_clock::time_point gameStart;
};

Run* g_run = nullptr;

// A game without a state of its own is described by its frames and its sprites (number,
// place, angle, image, frame, visibility, in creation order), enough to tell whether a replay
// ended where the recorded game did.
std::string SpriteState(std::uint32_t frames) {
  const SpriteModule& m = TheSpriteState();
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const void* data, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  };
  for (std::size_t i = 0; i < m.table.Size(); ++i) {
    const SpriteRecord& r = m.table.At(i);
    const std::int32_t number = m.table.NumberAt(i);
    mix(&number, sizeof number);
    for (float v : {r.x, r.y, r.angle}) mix(&v, sizeof v);
    for (std::int32_t v : {r.image, r.frame, static_cast<std::int32_t>(r.visible)}) mix(&v, sizeof v);
  }
  char line[96];
  std::snprintf(line, sizeof line, "state frames=%u sprites=%zu digest=%016llx", frames,
                m.table.Size(), static_cast<unsigned long long>(h));
  return line;
}

std::string StateLine(std::uint32_t frames) {
  return g_run->hooks.stateLine ? g_run->hooks.stateLine(frames) : SpriteState(frames);
}

// Mixes the sound up to the virtual clock, so the mix follows game time exactly, and writes it
// out a piece at a time: a long Wait costs no memory.
void MixUpToNow() {
  Run& r = *g_run;
  if (!r.mixing || !r.scripted) return;
  audio::Device* device = Entries().sound.Device ? Entries().sound.Device() : nullptr;
  const std::uint64_t due = r.scripted->time() * 22050 / 1000;
  constexpr std::size_t kPiece = 4096;
  std::int16_t piece[kPiece * 2];
  while (r.mixedFrames < due) {
    const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, due - r.mixedFrames));
    std::fill_n(piece, frames * 2, std::int16_t{0});
    if (device) device->render(piece, frames);
    r.mixedFrames += frames;
    if (r.wav.append(piece, frames)) continue;
    r.mixing = false;
    if (r.wav.full())
      std::fprintf(stderr,
                   "%s: the mix reached the WAV format's 4 GB limit after %llu frames; %s keeps "
                   "them and the rest of the run is not written\n",
                   r.name.c_str(), static_cast<unsigned long long>(r.wav.frames()),
                   r.options.wav.c_str());
    return;
  }
}

// Frame `frame`'s keys and pads: scripted ones go on the device first, so a recording of a scripted run
// holds what the game read.
void FrameKeys() {
  Run& r = *g_run;
  if (r.player) r.player->apply(r.frame);
  if (r.recorder.isOpen()) {
    if (r.player) InputUpdate();
    r.recorded = HeldKeys(InputFrameKeys());
    r.recorder.frame(r.frame, r.recorded);
    r.recorder.pads(r.frame, InputFramePads());
  }
}

void FrameHook() {
  Run& r = *g_run;
  MixUpToNow();
  if (!r.gameStarted) return;  // start-up's warm-up frames
  ++r.frame;
  FrameKeys();
  if (r.options.frames && r.frame >= r.options.frames) {
    if (r.scripted) {
      r.scripted->push(platform::ScriptEvent::close());
    } else {
      platform::Message close;
      close.type = platform::MessageType::Close;
      r.platform->windows().postMessage(close);
    }
  }
}

// A game that ignores ContinueLoop would run on without frames once told to stop.
void AfterQuitHook() {
  if (++g_run->callsAfterQuit > kCallsAfterQuit) throw GameEnded{};
}

void Stamp(double& ms) {
  if (ms < 0)
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                   g_run->launched)
             .count();
}

void OnFrame(const std::uint32_t* pixels, int width, int height, std::uint64_t presented) {
  Run& r = *g_run;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const auto digest = static_cast<unsigned long long>(FrameDigest(pixels, count));
  Stamp(r.firstFrameMs);
  if (!r.gameStarted) {
    if (r.options.digests)
      std::printf("start-up %llu %016llx\n", static_cast<unsigned long long>(presented), digest);
    return;
  }
  Stamp(r.firstGameFrameMs);
  if (r.options.digests) std::printf("frame %u %016llx\n", r.frame, digest);
  const ProgramOptions& o = r.options;
  if (o.pngEvery && r.frame % o.pngEvery == 0) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", r.frame);
    const std::string path = (fs::path(o.out) / name).string();
    imagefile::ArgbView view{pixels, width, height, width * 4};
    if (imagefile::saveImage(path, imagefile::SaveFormat::Png, view) != imagefile::Status::Ok) {
      std::fprintf(stderr, "%s: cannot write %s\n", r.name.c_str(), path.c_str());
      r.failed = true;
    }
  }
}

void ProgramGameMain() {
  Run& r = *g_run;
  if (r.scripted) {
    TheCoreData().mainWindow->focus();
    r.gameStart = std::chrono::steady_clock::now();
    if (r.options.digests)
      std::printf("game start %llu ms\n", static_cast<unsigned long long>(r.scripted->time()));
  }
  r.gameStarted = true;
  if (r.recorder.isOpen()) {
    InputKeysPerFrame(true);
    InputUpdate();  // the keys of frame 0, the first pass
  }
  FrameKeys();
  try {
    r.gameMain();
  } catch (const GameEnded&) {
  }
  MixUpToNow();
  if (r.recorder.isOpen()) {
    // Keys pressed after the last frame's reading, the Escape that ended the game among them
    // (even a tap already released), join the keys of the pass that saw the game end.
    InputUpdate();
    KeySet last = r.recorded;
    for (std::uint8_t code : HeldKeys(InputFrameKeys())) last.push_back(code);
    if (TheCoreState().quitByEscape) last.push_back(kScanEscape);
    std::sort(last.begin(), last.end());
    last.erase(std::unique(last.begin(), last.end()), last.end());
    if (last != r.recorded) r.recorder.frame(r.frame, last);
  }
  const std::string state = StateLine(r.frame);
  if (r.scripted && (r.hooks.stateLine || r.options.digests)) std::printf("%s\n", state.c_str());
  if (!r.recorder.finish(state)) {
    std::fprintf(stderr, "%s: cannot write %s\n", r.name.c_str(), r.options.record.c_str());
    r.failed = true;
  }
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
               run.firstFrameMs, run.firstGameFrameMs, run.frame,
               run.frame ? gameMs / run.frame : 0.0, PeakResidentKb());
}

std::string BaseName(const char* path) {
  return path && *path ? fs::path(path).filename().string() : std::string("tread-program");
}

// A path given on the command line, fixed before the run moves to the media folder.
void MakeAbsolute(std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  if (!ec) path = full.string();
}

// True when two output paths would land on one file: the same name once the folders are
// resolved, or two names of one existing file.
bool SameTarget(const std::string& a, const std::string& b) {
  std::error_code ec1, ec2;
  const fs::path ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
  if (!ec1 && !ec2 && ca == cb) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// Checks what the options need before anything runs; a message and the exit code, or 0.
int Prepare(Run& r, const platform::Backend& backend, std::string& why) {
  ProgramOptions& o = r.options;
  const bool headless = backend.name == "headless";
  if (!headless) {
    const struct {
      bool given;
      const char* option;
    } headlessOnly[] = {{!o.input.empty(), "--input"}, {o.pngEvery != 0, "--png-every"},
                        {!o.out.empty(), "--out"}, {!o.wav.empty(), "--wav"},
                        {!o.capture.empty(), "--capture"},
                        {o.timing, "--timing"}, {o.digests, "--digests"}};
    for (const auto& h : headlessOnly) {
      if (h.given) {
        why = std::string(h.option) + " needs the headless backend (--headless)";
        return kExitUsage;
      }
    }
  } else if (o.frames == 0) {
    why = "--frames is required on the headless backend";
    return kExitUsage;
  }
  if (o.pngEvery && o.out.empty()) {
    why = "--png-every needs --out";
    return kExitUsage;
  }
  if (!o.out.empty() && !o.pngEvery) {
    why = "--out needs --png-every";
    return kExitUsage;
  }
  for (std::string* path : {&o.input, &o.record, &o.out, &o.wav, &o.media, &o.capture})
    MakeAbsolute(*path);
  if (!o.capture.empty()) {
    r.capture = audio::loadCaptureSource(o.capture);
    if (!r.capture) {
      why = "cannot read " + o.capture + " as a WAV file";
      return kExitUsage;
    }
  }

  if (!o.input.empty()) {
    // Never waits on a FIFO or reads a device without end.
    const int fd = files::openGivenFile(o.input);
    if (fd < 0) {
      why = "cannot read " + o.input;
      return kExitUsage;
    }
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    std::string error;
    if (!r.script.parse(text, &error)) {
      why = o.input + ": " + error;
      return kExitUsage;
    }
  }
  if (!o.out.empty()) {
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (!fs::is_directory(o.out, ec)) {
      why = "cannot make the folder " + o.out;
      return kExitUsage;
    }
  }
  // Checked now, so a path that cannot be written fails before the run rather than after it;
  // what is there stays until the run has written its replacement.
  for (const std::string* path : {&o.wav, &o.record}) {
    if (!path->empty() && !files::replaceableTarget(*path)) {
      why = "cannot write " + *path;
      return kExitUsage;
    }
  }
  if (!o.wav.empty() && !o.record.empty() && SameTarget(o.wav, o.record)) {
    why = "--wav and --record name the same file " + o.wav;
    return kExitUsage;
  }

  // The media folder; the run reads its media relative to it.
  fs::path media;
  if (!o.media.empty()) {
    std::error_code ec;
    if (!fs::is_directory(o.media, ec)) {
      why = "no media folder " + o.media;
      return kExitUsage;
    }
    media = o.media;
  } else if (r.hooks.mediaMarker) {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    const fs::path self = ExecutableFolder();
    std::vector<fs::path> candidates = {here, self, self.empty() ? fs::path() : self / "assets"};
    if (r.hooks.mediaSource) candidates.emplace_back(r.hooks.mediaSource);
    media = FindMediaFolder(r.hooks.mediaMarker, candidates);
    if (media.empty()) {
      why = std::string("cannot find the game's media (no ") + r.hooks.mediaMarker + " in " +
            here.string() + ", " + self.string() +
            (r.hooks.mediaSource ? std::string(" or ") + r.hooks.mediaSource : std::string()) +
            "); start it from its media folder or give --media DIR";
      return kExitFailed;
    }
  }
  if (!media.empty() && r.hooks.mediaFiles) {
    std::string missing;
    for (const char* const* file = r.hooks.mediaFiles; *file; ++file) {
      std::error_code ec;
      if (!fs::is_regular_file(media / *file, ec))
        missing += std::string(missing.empty() ? "" : ", ") + *file;
    }
    if (!missing.empty()) {
      why = "the media folder " + media.string() + " lacks " + missing +
            "; give --media DIR with the game's media";
      return kExitFailed;
    }
  } else if (!o.media.empty() && !std::getenv("TREAD_TRACE_ERRORS")) {
    r.traceTurnedOn = true;
  }
  if (!media.empty()) {
    std::error_code ec;
    fs::current_path(media, ec);
    if (ec) {
      why = "cannot enter the media folder " + media.string();
      return kExitFailed;
    }
  }
  return 0;
}

}  // namespace

void RegisterProgram(const ProgramHooks& hooks) { Registered() = hooks; }
const ProgramHooks& RegisteredProgram() { return Registered(); }

int RunProgram(int argc, const char* const* argv, const ProgramHooks& hooks, void (*gameMain)()) {
  auto run = std::make_unique<Run>();
  Run& r = *run;
  r.hooks = hooks;
  r.gameMain = gameMain;
  r.name = hooks.name ? hooks.name : BaseName(argc > 0 ? argv[0] : nullptr);
  const std::string defaultBackend = hooks.backend ? hooks.backend : "sdl";
  auto fail = [&r](int code, const std::string& why) {
    g_run = nullptr;
    std::fprintf(stderr, "%s: %s\n", r.name.c_str(), why.c_str());
    if (code == kExitUsage) std::fprintf(stderr, "Try '%s --help'.\n", r.name.c_str());
    return code;
  };

  IgnoreFileSizeSignal();
  std::string why;
  if (!ParseProgramOptions(argc, argv, r.options, &why)) return fail(kExitUsage, why);
  if (r.options.help) {
    std::fputs(ProgramUsage(r.name, defaultBackend).c_str(), stdout);
    return 0;
  }
  const platform::Backend* backend = platform::chooseBackend(r.options.backend, defaultBackend, &why);
  if (!backend) return fail(kExitUsage, why);
  if (const int code = Prepare(r, *backend, why)) return fail(code, why);

  g_run = &r;
  r.platform = backend->open();
  r.scripted = r.platform->scripted();
  const bool headless = r.scripted != nullptr;
  if (r.capture) r.platform->scriptCapture(r.capture);
  if (r.scripted) {
    if (!r.script.empty()) r.player = std::make_unique<ScriptPlayer>(r.script, *r.scripted);
    r.scripted->onFrame(OnFrame);
  }
  // Headless runs repeat exactly: the game's clock seed is replaced by a fixed one. A
  // recording fixes it too, so its replay meets the same enemies.
  std::optional<int> seed = r.options.seed;
  if (!seed && headless) seed = r.script.seed.value_or(1);
  if (!seed && !r.options.record.empty()) seed = static_cast<int>(Timer());
  if (!r.options.record.empty()) {
    if (!r.recorder.open(r.options.record, r.name, *seed))
      return fail(kExitUsage, "cannot write " + r.options.record);
    // Named, so that the keys of a run that crashes can be found.
    std::fprintf(stderr, "%s: recording keys into %s until the game ends, then into %s\n",
                 r.name.c_str(), r.recorder.pendingPath().c_str(), r.options.record.c_str());
  }
  if (!r.options.wav.empty() && headless) {
    if (!r.wav.open(r.options.wav, 2, 22050)) return fail(kExitUsage, "cannot write " + r.options.wav);
    r.mixing = true;
  }
  if (seed) OverrideClockSeed(true, *seed);  // after the last early return: the run resets it

  if (r.traceTurnedOn) errtrace::SetOutput(stderr);
  EngineStartup startup;
  startup.name = r.name.c_str();
  startup.platform = r.platform.get();
  startup.fillModules = FillBuiltinModules;
  startup.gameMain = ProgramGameMain;
  startup.frameHook = FrameHook;
  startup.afterQuitHook = AfterQuitHook;
  int code = RunEngine(startup);
  StopEngine();
  OverrideClockSeed(false, 0);
  if (code == 0 && !r.options.wav.empty() && !r.wav.finish()) {
    std::fprintf(stderr, "%s: cannot write %s\n", r.name.c_str(), r.options.wav.c_str());
    code = kExitFailed;
  }
  if (r.failed) code = kExitFailed;
  if (r.options.timing) PrintTiming(r);
  if (r.traceTurnedOn) errtrace::SetOutput(nullptr);
  std::fflush(stdout);
  return code;
}
