// A seeded random caller of every public command on the headless backend: adversarial
// arguments, Sync and scripted input in between. It fails on a crash, a sanitizer report, a
// call that takes over 2 s or memory that grows past what its live objects hold, and then prints
// the seed and the last 30 calls so the run can be replayed.
// The calls run in a child process, so that its work folder (the engine's temporary path
// included) goes however the child ends.
//   command_chaos --seed S --calls N --data DIR
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/headless_engine.h"
#include "engine/sound/sound_buffers.h"
#include "engine/sound/sound_module.h"
#include "engine/tread.h"
#include "platform/headless_backend.h"
#include "platform/keyboard/scan_codes.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

constexpr int kLogLines = 30;
constexpr int kLineBytes = 240;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow of a 2 GB block alone takes a second on a busy machine.
constexpr std::int64_t kHangMs = 6000;
constexpr const char* kHangLine = "command_chaos: a call took over 6 s\n";
#else
constexpr std::int64_t kHangMs = 2000;
constexpr const char* kHangLine = "command_chaos: a call took over 2 s\n";
#endif
// Resident memory that comes and goes beside the objects: allocator pools, caches, threads'
// stacks. Seeds 1 to 8 grew up to 6.4 MB more than their live objects.
constexpr long kSlackKb = 16 * 1024;

// The last calls, kept in fixed buffers so a signal handler can print them.
struct CallLog {
  char lines[kLogLines][kLineBytes] = {};
  std::uint64_t count = 0;
  char seedLine[64] = {};
} g_log;

std::atomic<std::int64_t> g_callStartMs{-1};

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void WriteAll(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(2, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Safe in a signal handler: write(2) only.
void PrintLog() {
  WriteAll(g_log.seedLine);
  WriteAll("last calls, oldest first:\n");
  const std::uint64_t first = g_log.count > kLogLines ? g_log.count - kLogLines : 0;
  for (std::uint64_t i = first; i < g_log.count; ++i) {
    WriteAll("  ");
    WriteAll(g_log.lines[i % kLogLines]);
    WriteAll("\n");
  }
}

void OnFatalSignal(int signal) {
  WriteAll("command_chaos: fatal signal\n");
  PrintLog();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

struct Files {
  std::vector<std::string> good;  // files that load
  std::vector<std::string> bad;   // names that must fail cleanly
};

class ChaosArgs;
struct ChaosCommand {
  const char* name;
  void (*call)(ChaosArgs&);
};

class ChaosArgs {
 public:
  ChaosArgs(std::uint32_t seed, const Files& files) : rng_(seed), files_(files), huge_(10000, 'a') {}

  void Begin(const char* name) {
    line_ = "#" + std::to_string(g_log.count) + " " + name + "(";
    first_ = true;
  }
  // Arguments drawn: the call goes into the log before it runs.
  void Calling() {
    line_ += ")";
    std::snprintf(g_log.lines[g_log.count % kLogLines], kLineBytes, "%s", line_.c_str());
    ++g_log.count;
    g_callStartMs.store(NowMs());
  }
  void Finished() { g_callStartMs.store(-1); }

  template <class T>
  T Integer() {
    using L = std::numeric_limits<T>;
    long long v = 0;
    const int pick = Pick(100);
    if (pick < 40) v = 1 + Pick(8);  // numbers objects actually get
    else if (pick < 45) v = 0;
    else if (pick < 50) v = -1;
    else if (pick < 54) v = static_cast<long long>(L::min());
    else if (pick < 58) v = static_cast<long long>(L::max());
    else if (pick < 62) v = 22000000;
    else if (pick < 65) v = 22000001;
    else if (pick < 68) v = 256;
    else v = static_cast<long long>(Pick(4001)) - 2000;
    const T value = static_cast<T>(std::clamp<long long>(v, static_cast<long long>(L::min()),
                                                         static_cast<long long>(std::min<unsigned long long>(L::max(), LLONG_MAX))));
    Arg(std::to_string(static_cast<long long>(value)));
    return value;
  }

  template <class T>
  T Real() {
    double v = 0;
    switch (Pick(12)) {
      case 0: v = std::numeric_limits<double>::quiet_NaN(); break;
      case 1: v = std::numeric_limits<double>::infinity(); break;
      case 2: v = -std::numeric_limits<double>::infinity(); break;
      case 3: v = 1e30; break;
      case 4: v = -1e30; break;
      case 5: v = 0; break;
      case 6: v = -1; break;
      default: v = std::uniform_real_distribution<double>(-1000, 1000)(rng_); break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    Arg(text);
    return static_cast<T>(v);
  }

  const char* Text() {
    const int pick = Pick(100);
    const char* value;
    if (pick < 45) value = files_.good[Pick(files_.good.size())].c_str();
    else if (pick < 75) value = files_.bad[Pick(files_.bad.size())].c_str();
    else if (pick < 82) value = nullptr;
    else if (pick < 88) value = "";
    else if (pick < 93) value = huge_.c_str();
    else if (pick < 97) value = "%s%n%x";
    else value = "Arial";
    if (!value) Arg("null");
    else if (value == huge_.c_str()) Arg("<10000 characters>");
    else Arg(std::string("\"") + value + "\"");
    return value;
  }

  // Null, or a zeroed scratch block big enough for any fixed-size record; an array
  // description may also name a real buffer of exactly its size, of any size (a block rarely
  // matches it), so that a copy past either end shows under the sanitizers.
  template <class P>
  P Pointer() {
    if (Pick(2) == 0) {
      Arg("null");
      return nullptr;
    }
    std::fill(scratch_.begin(), scratch_.end(), 0);
    if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<P>>, MemblockArray>) {
      if (Pick(3) != 0) {
        static const std::size_t kSizes[] = {1, 2, 3, 4, 7, 8, 12, 16, 1000};
        const std::size_t size = kSizes[Pick(std::size(kSizes))];
        const std::size_t count = Pick(4) == 0 ? 0 : 1 + Pick(300);
        buffer_ = std::make_unique<std::uint8_t[]>(size * count + (count == 0));
        for (std::size_t i = 0; i < size * count; ++i) buffer_[i] = static_cast<std::uint8_t>(i);
        array_ = MemblockArray{count ? buffer_.get() : nullptr, size, count};
        Arg("array " + std::to_string(count) + " x " + std::to_string(size) + " bytes");
        return &array_;
      }
    }
    Arg("scratch");
    return reinterpret_cast<P>(scratch_.data());
  }

  // Results are read, so a string that is not valid shows up under the sanitizers.
  void Result(const char* text) {
    if (text) sink_ += std::strlen(text);
  }
  template <class T>
  void Result(T value) {
    sink_ += static_cast<std::uint64_t>(value != T{});
  }

  std::uint32_t Pick(std::size_t n) { return static_cast<std::uint32_t>(rng_() % n); }
  std::mt19937& Rng() { return rng_; }

 private:
  void Arg(const std::string& text) {
    if (!first_) line_ += ", ";
    first_ = false;
    line_ += text.size() > 60 ? text.substr(0, 57) + "..." : text;
  }

  std::mt19937 rng_;
  const Files& files_;
  std::string huge_;
  std::vector<std::uint64_t> scratch_ = std::vector<std::uint64_t>(8192);
  std::unique_ptr<std::uint8_t[]> buffer_;
  MemblockArray array_{};
  std::string line_;
  bool first_ = true;
  std::uint64_t sink_ = 0;
};

const ChaosCommand kCommands[] = {
#include "chaos_calls.inc"
};

struct Settings {
  std::uint32_t seed = 1;
  std::uint64_t calls = 20000;
  std::string data;
  std::string work;
} g_settings;

platform::HeadlessWindowSystem* g_windows = nullptr;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The numbers the calls draw: 1 to 8 most often, -2000 to 2000, and a few extremes.
std::vector<int> ReachableNumbers() {
  std::vector<int> out = {INT_MIN, INT_MAX, 22000000, 22000001};
  for (int n = -2000; n <= 2000; ++n) out.push_back(n);
  return out;
}

// What the live objects hold: the pixels of images and bitmaps, the bytes of memory blocks, and each sound's
// buffer with the copy of its samples kept beside it. The error code is left as it was.
std::uint64_t LiveBytes() {
  std::int32_t& code = TheCoreState().runtimeError;
  const std::int32_t before = code;
  std::uint64_t bytes = 0;
  for (const int n : ReachableNumbers()) {
    if (ImageExist(n)) bytes += 4ull * static_cast<std::uint32_t>(ImageWidth(n)) * static_cast<std::uint32_t>(ImageHeight(n));
    if (MemblockExist(n)) bytes += static_cast<std::uint32_t>(GetMemblockSize(n));
    if (n != 0 && BitmapExist(n))
      bytes += 4ull * static_cast<std::uint32_t>(BitmapWidth(n)) * static_cast<std::uint32_t>(BitmapHeight(n));
    if (const SoundEntry* entry = sound::TheSoundState().table.Find(n); entry && entry->sound)
      bytes += 2ull * entry->sound->bufferBytes;
  }
  code = before;
  return bytes;
}

// Random device input, extremes included, through the backend's script.
void PushInput(ChaosArgs& a) {
  using platform::ScriptEvent;
  const int extremes[] = {INT_MIN, INT_MAX, -1, 0, 100, 639, 640};
  if (a.Pick(4) == 0) {  // a gamepad plugged in or out, anything held, axes anywhere
    keyboard::PadState pad;
    pad.connected = a.Pick(3) != 0;
    pad.buttons = static_cast<std::uint32_t>(a.Rng()());
    const int axes[] = {INT16_MIN, INT16_MAX, -1000, -1, 0, 500, 1000};
    for (auto& axis : pad.axes) axis = static_cast<std::int16_t>(axes[a.Pick(7)]);
    g_windows->setPad(static_cast<int>(a.Pick(keyboard::kMaxPads + 2)) - 1, pad);  // slots -1 to 8
    return;
  }
  switch (a.Pick(6)) {
    case 0: g_windows->push(ScriptEvent::keyDown(keyboard::keyStroke(static_cast<std::uint8_t>(1 + a.Pick(0xD3))))); break;
    case 1: g_windows->push(ScriptEvent::keyUp(keyboard::keyStroke(static_cast<std::uint8_t>(1 + a.Pick(0xD3))))); break;
    case 2: g_windows->push(ScriptEvent::mouseMove(extremes[a.Pick(7)], extremes[a.Pick(7)])); break;
    case 3: g_windows->push(ScriptEvent::wheel(extremes[a.Pick(7)])); break;
    case 4: g_windows->push(ScriptEvent::buttonDown(static_cast<platform::MouseButton>(a.Pick(4)))); break;
    default: g_windows->push(ScriptEvent::buttonUp(static_cast<platform::MouseButton>(a.Pick(4)))); break;
  }
}

bool g_failed = false;

void ChaosMain() {
  Files files;
  for (const char* name : {"picture.bmp", "picture.png", "keyed.tga", "mips.dds", "sound.wav",
                           "adpcm.wav", "music.mp3", "loop-music-hang.mp3", "ogg-leak.ogg"})
    files.good.push_back(name);
  files.bad = {"missing.bmp", "folder", "fifo.bmp", "fifo.wav", "/dev/zero", "/dev/urandom",
               "/dev/null", "folder/missing/deep.png", "saved.bmp", "saved.dds", "saved.png"};

  ChaosArgs args(g_settings.seed, files);
  const std::size_t commandCount = sizeof kCommands / sizeof kCommands[0];
  long quarterKb = -1;
  std::uint64_t quarterLive = 0;
  for (std::uint64_t i = 0; i < g_settings.calls; ++i) {
    if (args.Pick(20) == 0) PushInput(args);
    const ChaosCommand& c = args.Pick(10) == 0 ? ChaosCommand{"Sync", [](ChaosArgs& a) { a.Calling(); Sync(); }}
                                              : kCommands[args.Pick(commandCount)];
    // Waiting for input by design: the input they wait for comes first.
    if (!std::strcmp(c.name, "WaitKey")) g_windows->push(platform::ScriptEvent::keyDown(keyboard::keyStroke(keyboard::scan::A)));
    if (!std::strcmp(c.name, "WaitMouse")) g_windows->push(platform::ScriptEvent::buttonDown(platform::MouseButton::Left));
    args.Begin(c.name);
    c.call(args);
    args.Finished();
    if (i == g_settings.calls / 4) {
      ::malloc_trim(0);  // freed pages handed back: what stays is held
      quarterKb = ResidentKb();
      quarterLive = LiveBytes();
    }
  }
  int objects = 0;
  for (int id = 1; id <= 8; ++id) objects += ImageExist(id) + SpriteExist(id) + SoundExist(id) + MusicExist(id);
  std::printf("command_chaos: %d of 32 small-numbered objects exist at the end, %llu frames presented\n", objects,
              static_cast<unsigned long long>(g_windows->presentedFrames()));
  // More calls must not mean more memory than the objects alive at the end hold beyond those
  // alive at the first quarter.
  ::malloc_trim(0);
  const long endKb = ResidentKb();
  const std::uint64_t endLive = LiveBytes();
  std::printf("command_chaos: seed %u, %llu calls of %zu commands, resident %ld KB then %ld KB, "
              "live objects %llu KB then %llu KB\n",
              g_settings.seed, static_cast<unsigned long long>(g_log.count), commandCount, quarterKb, endKb,
              static_cast<unsigned long long>(quarterLive / 1024), static_cast<unsigned long long>(endLive / 1024));
#if !defined(__SANITIZE_ADDRESS__)
  const long liveGrowthKb = endLive > quarterLive ? static_cast<long>((endLive - quarterLive) / 1024) : 0;
  if (quarterKb > 0 && endKb - quarterKb > liveGrowthKb + kSlackKb) {
    std::fprintf(stderr, "command_chaos: resident memory grew by %ld KB, the live objects by %ld KB\n",
                 endKb - quarterKb, liveGrowthKb);
    PrintLog();
    g_failed = true;
  }
#endif
}

void Watchdog() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::int64_t start = g_callStartMs.load();
    if (start >= 0 && NowMs() - start > kHangMs) {
      WriteAll(kHangLine);
      PrintLog();
      std::_Exit(3);
    }
  }
}

void MakeWorkFolder(const std::string& data) {
  const fs::path d(data), w(g_settings.work);
  const std::pair<const char*, const char*> copies[] = {
      {"images/seeds/bmp24.bmp", "picture.bmp"}, {"images/png_palette_trns.png", "picture.png"},
      {"images/seeds/tga32top.tga", "keyed.tga"}, {"images/seeds/dxt5mips.dds", "mips.dds"},
      {"wav/pcm16_22k_mono.wav", "sound.wav"},   {"wav/ima_adpcm_8k_mono.wav", "adpcm.wav"},
      {"music/tone_1s.mp3", "music.mp3"},         {"music/loop-music-hang.mp3", "loop-music-hang.mp3"},
      {"music/ogg-leak.ogg", "ogg-leak.ogg"}};
  for (const auto& [from, to] : copies) fs::copy_file(d / from, w / to);
  fs::create_directory(w / "folder");
  ::mkfifo((w / "fifo.bmp").c_str(), 0600);
  ::mkfifo((w / "fifo.wav").c_str(), 0600);
  // The engine's temporary folders (recordings, sounds from blocks) go in here too.
  fs::create_directory(w / "tmp");
  ::setenv("TMPDIR", (w / "tmp").c_str(), 1);
  fs::current_path(w);
}

int RunCalls() {
  std::snprintf(g_log.seedLine, sizeof g_log.seedLine, "command_chaos: replay with --seed %u\n", g_settings.seed);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(s, OnFatalSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(PrintLog);
  MakeWorkFolder(g_settings.data);
  std::thread(Watchdog).detach();

  int code = 1;
  {
    platform::HeadlessPlatform platform;
    g_windows = &platform.windows();
    HeadlessEngine engine(platform);
    if (engine.started()) {
      ChaosMain();
      code = 0;
    }
  }
  if (code != 0 || g_failed) {
    std::fprintf(stderr, "command_chaos: failed (engine exit %d)\n", code);
    PrintLog();
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seed") g_settings.seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (arg == "--calls") g_settings.calls = std::strtoull(argv[i + 1], nullptr, 10);
    else if (arg == "--data") g_settings.data = argv[i + 1];
  }
  if (g_settings.data.empty()) {
    std::fprintf(stderr, "usage: command_chaos --seed S --calls N --data DIR\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "ta_chaos_XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("command_chaos: no work folder");
    return 1;
  }
  g_settings.work = pattern;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::exit(RunCalls());  // exit, not _exit: the leak check runs at exit
  }
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ec;
  fs::remove_all(g_settings.work, ec);
  if (child < 0) return 1;
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "command_chaos: ended by signal %d\n", WTERMSIG(status));
    return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
