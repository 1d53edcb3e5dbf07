// The entry point's run in-process: where it finds the media folder, and what it says when it
// cannot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <iterator>
#include <tuple>
#include <utility>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/main/media_folder.h"
#include "engine/main/program.h"
#include "engine/main/wav_stream.h"
#include "engine/tread.h"
#include "platform/codec/wave_file.h"

namespace fs = std::filesystem;

namespace {

std::string g_gameFolder;
int g_gameRuns = 0;

void RecordFolderGame() {
  ++g_gameRuns;
  g_gameFolder = fs::current_path().string();
}

class ProgramRun : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ta_program_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::path(pattern);
    fs::create_directories(root_ / "source" / "assets");
    fs::create_directories(root_ / "elsewhere");
    std::ofstream(root_ / "source" / "assets" / "marker.bmp") << "x";
    started_ = fs::current_path();
    g_gameRuns = 0;
    g_gameFolder.clear();
  }
  void TearDown() override {
    fs::current_path(started_);
    fs::remove_all(root_);
  }
  int Start(const ProgramHooks& hooks, std::vector<const char*> args) {
    args.insert(args.begin(), "probe");
    return RunProgram(static_cast<int>(args.size()), args.data(), hooks, RecordFolderGame);
  }
  ProgramHooks Hooks(const std::string& source) {
    source_ = source;
    ProgramHooks hooks;
    hooks.name = "probe";
    hooks.backend = "headless";
    hooks.mediaMarker = "marker.bmp";
    hooks.mediaSource = source_.c_str();
    return hooks;
  }

  fs::path root_, started_;
  std::string source_;
};

TEST_F(ProgramRun, FindsTheMediaFromAnotherWorkingFolder) {
  fs::current_path(root_ / "elsewhere");
  EXPECT_EQ(Start(Hooks((root_ / "source" / "assets").string()), {"--frames", "1"}), 0);
  EXPECT_EQ(g_gameRuns, 1);
  EXPECT_EQ(g_gameFolder, (root_ / "source" / "assets").string());
}

TEST_F(ProgramRun, TheWorkingFolderComesFirstAndMediaOverridesAll) {
  std::ofstream(root_ / "elsewhere" / "marker.bmp") << "x";
  fs::current_path(root_ / "elsewhere");
  ASSERT_EQ(Start(Hooks((root_ / "source" / "assets").string()), {"--frames", "1"}), 0);
  EXPECT_EQ(g_gameFolder, (root_ / "elsewhere").string());
  // --media is taken as it stands, marker or not.
  fs::create_directories(root_ / "chosen");
  ASSERT_EQ(Start(Hooks((root_ / "source" / "assets").string()),
                {"--frames", "1", "--media", "../chosen"}),
            0);
  EXPECT_EQ(g_gameFolder, (root_ / "chosen").string());
}

TEST_F(ProgramRun, MissingMediaIsOneLineAndNoGame) {
  fs::current_path(root_ / "elsewhere");
  testing::internal::CaptureStderr();
  const int code = Start(Hooks((root_ / "nowhere").string()), {"--frames", "1"});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(g_gameRuns, 0);
  EXPECT_EQ(err.rfind("probe: cannot find the game's media (no marker.bmp in ", 0), 0u) << err;
  EXPECT_NE(err.find("--media DIR"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The game of these runs removes its output folder, or makes writes fail as a full disk would,
// before the run writes its recording and sound.
enum class Sabotage { None, RemoveFolder, FileSizeLimit };
Sabotage g_sabotage = Sabotage::None;
fs::path g_outFolder;

void SabotagingGame() {
  ++g_gameRuns;
  if (g_sabotage == Sabotage::RemoveFolder) fs::remove_all(g_outFolder);
  if (g_sabotage == Sabotage::FileSizeLimit) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
}

TEST_F(ProgramRun, OutputsReplaceTheOldFilesOnlyWhenWrittenWhole) {
  const fs::path out = root_ / "out";
  const std::string record = (out / "keys.txt").string(), wav = (out / "mix.wav").string();
  auto run = [&](Sabotage sabotage, std::vector<const char*> args) {
    fs::create_directories(out);
    std::ofstream(record) << "old keys";
    std::ofstream(wav) << "old sound";
    g_outFolder = out;
    g_sabotage = sabotage;
    args.insert(args.begin(), "probe");
    testing::internal::CaptureStderr();
    const int code = RunProgram(static_cast<int>(args.size()), args.data(), Hooks((root_ / "source" / "assets").string()),
                                SabotagingGame);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    g_sabotage = Sabotage::None;
    return std::make_pair(code, testing::internal::GetCapturedStderr());
  };
  const std::vector<const char*> both = {"--frames", "2", "--record", record.c_str(), "--wav", wav.c_str()};

  auto [code, err] = run(Sabotage::None, both);
  EXPECT_EQ(code, 0) << err;
  EXPECT_EQ(Read(record).rfind("# keys held", 0), 0u);
  EXPECT_EQ(Read(wav).rfind("RIFF", 0), 0u);

  // (The captured messages go to a file the size limit cuts short too; the folder case below
  // checks them.) Neither file can be finished: the recording's end line and the mix come
  // after the limit, so both old files stay.
  std::tie(code, err) = run(Sabotage::FileSizeLimit, both);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Read(record), "old keys");
  EXPECT_EQ(Read(wav), "old sound");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 2);  // nothing half-written left

  std::tie(code, err) = run(Sabotage::RemoveFolder, both);
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("cannot write " + record), std::string::npos) << err;
  EXPECT_NE(err.find("cannot write " + wav), std::string::npos) << err;

  // A game whose window cannot be made (no display for the desktop backend) leaves the old
  // recording as it was: no truncation at launch, no end line.
  const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  const std::string driver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
  setenv("DISPLAY", "", 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const int before = g_gameRuns;
  std::tie(code, err) = run(Sabotage::None, {"--backend", "sdl", "--record", record.c_str()});
  setenv("DISPLAY", display.c_str(), 1);
  if (driver.empty()) unsetenv("SDL_VIDEODRIVER");
  else setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  if (display.empty()) unsetenv("DISPLAY");
  EXPECT_EQ(code, 1) << err;
  EXPECT_EQ(g_gameRuns, before);
  EXPECT_EQ(Read(record), "old keys");
}

TEST_F(ProgramRun, SpecialFilesAsInputsAndOutputsAreRefusedAtOnce) {
  const std::string fifo = (root_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* option : {"--input", "--record", "--wav"}) {
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    const int code = Start(Hooks((root_ / "source" / "assets").string()), {"--frames", "1", option, fifo.c_str()});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2) << option;
    EXPECT_LT(seconds, 1.0) << option;
    EXPECT_NE(err.find(fifo), std::string::npos) << err;
  }
  EXPECT_EQ(g_gameRuns, 0);
  EXPECT_TRUE(fs::is_fifo(fifo));
  for (const char* option : {"--record", "--wav"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(Hooks((root_ / "source" / "assets").string()), {"--frames", "1", option, "/dev/null"}), 2) << option;
    EXPECT_EQ(Start(Hooks((root_ / "source" / "assets").string()), {"--frames", "1", option, root_.c_str()}), 2) << option;
    testing::internal::GetCapturedStderr();
  }
}

// The files a run is writing beside its targets.
std::vector<fs::path> Pending(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(".ta-", 0) == 0) found.push_back(e.path());
  return found;
}

fs::path g_watched;        // the folder the game looks into
std::string g_seenMidRun;  // what the recording held after the game's fifth frame
void WatchingGame() {
  ++g_gameRuns;
  for (int i = 0; i < 5 && ContinueLoop(); ++i) Sync();
  const std::vector<fs::path> pending = Pending(g_watched);
  g_seenMidRun = pending.size() == 1 ? Read(pending[0]) : "no single pending file";
  while (ContinueLoop()) Sync();
}

void CrashingGame() {
  for (int i = 0; i < 5 && ContinueLoop(); ++i) Sync();
  ::kill(::getpid(), SIGKILL);  // nothing of the program runs after this
}

// Each change of keys is in the file as it happens; the target is replaced when the game ends.
TEST_F(ProgramRun, ARecordingIsWrittenAsTheGamePlays) {
  const fs::path out = root_ / "out";
  fs::create_directories(out);
  const std::string record = (out / "keys.txt").string(), script = (root_ / "keys.in").string();
  std::ofstream(script) << "2 Up\n4 Up Space\n7\n";
  std::ofstream(record) << "old keys";
  g_watched = out;
  const std::vector<const char*> args = {"probe", "--frames", "9", "--input", script.c_str(), "--record", record.c_str()};
  testing::internal::CaptureStderr();
  const int code = RunProgram(static_cast<int>(args.size()), args.data(), Hooks((root_ / "source" / "assets").string()),
                              WatchingGame);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0) << err;
  EXPECT_NE(g_seenMidRun.find("\n2 Up\n4 Space Up\n"), std::string::npos) << g_seenMidRun;
  EXPECT_EQ(g_seenMidRun.find("\n7\n"), std::string::npos) << g_seenMidRun;
  EXPECT_EQ(Read(record).rfind(g_seenMidRun, 0), 0u);
  EXPECT_NE(Read(record).find("\n7\n"), std::string::npos);
  EXPECT_TRUE(Pending(out).empty());
  EXPECT_NE(err.find("recording keys into " + out.string() + "/.ta-"), std::string::npos) << err;
}

// What a gamepad game saw in each frame: pad 1's presence, its A button, left x and d-pad.
std::string g_padFrames;
void PadGame() {
  g_padFrames.clear();
  while (ContinueLoop()) {
    g_padFrames += std::to_string(GamepadExist(1)) + std::to_string(GamepadButton(1, 0)) + " " +
                   std::to_string(GamepadAxis(1, 0)) + " " + std::to_string(GamepadHat(1)) + "|";
    Sync();
  }
}

// A script's pad lines reach the game at their frames, a recording of the run holds them, and
// the recording replays to what the game saw the first time.
TEST_F(ProgramRun, GamepadsReplayAndRecordLikeKeys) {
  const std::string script = (root_ / "pad.in").string(), record = (root_ / "pad.txt").string();
  std::ofstream(script) << "1 pad 1 A LeftX=-400 DpadRight\n3 pad 1 LeftX=1000\n4 pad 1 off\n";
  const std::string source = (root_ / "source" / "assets").string();
  const std::string seen = "00 0 -1|11 -400 90|11 -400 90|10 1000 -1|00 0 -1|00 0 -1|";
  for (const std::string& input : {script, record}) {
    const bool recording = input == script;
    std::vector<const char*> args = {"probe", "--frames", "6", "--input", input.c_str()};
    if (recording) args.insert(args.end(), {"--record", record.c_str()});
    testing::internal::CaptureStderr();
    const int code = RunProgram(static_cast<int>(args.size()), args.data(), Hooks(source), PadGame);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << err;
    // GamepadExist reads 0 for an absent pad with no code, so each frame shows "00" or "01".
    EXPECT_EQ(g_padFrames, seen) << input << "\n" << Read(record);
  }
  const std::string recorded = Read(record);
  for (const char* line : {"\n1 pad 1 name=\"Scripted gamepad 1\" A DpadRight LeftX=-400\n",
                           "\n3 pad 1 LeftX=1000\n", "\n4 pad 1 off\n"})
    EXPECT_NE(recorded.find(line), std::string::npos) << recorded;
}

TEST_F(ProgramRun, AKilledRunLeavesItsRecordingUnderThePrintedName) {
  const fs::path out = root_ / "out";
  fs::create_directories(out);
  const std::string record = (out / "keys.txt").string(), script = (root_ / "keys.in").string();
  const std::string errFile = (root_ / "stderr.txt").string();
  std::ofstream(script) << "1 Left\n3 Right\n";
  std::ofstream(record) << "old keys";
  const std::string source = (root_ / "source" / "assets").string();
  const pid_t child = ::fork();
  if (child == 0) {
    std::FILE* err = std::freopen(errFile.c_str(), "w", stderr);
    if (err) std::setvbuf(err, nullptr, _IONBF, 0);
    const std::vector<const char*> args = {"probe", "--frames", "100", "--input", script.c_str(), "--record", record.c_str()};
    RunProgram(static_cast<int>(args.size()), args.data(), Hooks(source), CrashingGame);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(Read(record), "old keys");
  const std::vector<fs::path> pending = Pending(out);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_NE(Read(errFile).find(pending[0].string()), std::string::npos) << Read(errFile);
  const std::string kept = Read(pending[0]);
  EXPECT_EQ(kept.rfind("# keys held", 0), 0u) << kept;
  EXPECT_NE(kept.find("\n1 Left\n3 Right\n"), std::string::npos) << kept;
}

// Under a file-size limit of nothing, with SIGXFSZ as the shell leaves it, --record fails as a
// write that cannot be made: a message and an exit code, not a process killed mid-write.
TEST_F(ProgramRun, AFileSizeLimitIsAWriteErrorNotASignal) {
  const fs::path out = root_ / "out";
  fs::create_directories(out);
  const std::string record = (out / "keys.txt").string();
  std::ofstream(record) << "old keys";
  const std::string source = (root_ / "source" / "assets").string();
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    std::freopen("/dev/null", "w", stderr);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<const char*> args = {"probe", "--frames", "3", "--record", record.c_str()};
    ::_exit(RunProgram(static_cast<int>(args.size()), args.data(), Hooks(source), RecordFolderGame));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(Read(record), "old keys");
  EXPECT_TRUE(Pending(out).empty());
}

TEST_F(ProgramRun, OutputsThatCannotBeWrittenAreRefusedBeforeTheRun) {
  const fs::path out = root_ / "out";
  fs::create_directories(out);
  fs::create_directory_symlink(out, root_ / "alias");
  const std::string source = (root_ / "source" / "assets").string();
  const std::string same = (out / "both").string(), viaAlias = (root_ / "alias" / "both").string();
  const std::string dotted = (root_ / "out" / ".." / "out" / "both").string();
  const struct {
    std::string wav, record;
  } clashes[] = {{same, same}, {same, dotted}, {viaAlias, same}};
  for (const auto& c : clashes) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(Hooks(source), {"--frames", "1", "--wav", c.wav.c_str(), "--record", c.record.c_str()}), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("name the same file"), std::string::npos) << err;
  }
  std::ofstream(same) << "x";  // two names of one existing file
  ASSERT_EQ(::link(same.c_str(), (out / "other").c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Start(Hooks(source), {"--frames", "1", "--wav", same.c_str(), "--record", (out / "other").c_str()}), 2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_gameRuns, 0);

  // A folder or a file the user may not write: refused at once, whoever runs the tests.
  fs::create_directory(root_ / "locked");
  ::chmod((root_ / "locked").c_str(), 0555);
  std::ofstream(root_ / "readonly.wav") << "keep";
  ::chmod((root_ / "readonly.wav").c_str(), 0444);
  ::chmod(root_.c_str(), 0755);
  for (const fs::path& target : {root_ / "locked" / "mix.wav", root_ / "readonly.wav"}) {
    for (const char* option : {"--wav", "--record"}) {
      const pid_t child = ::fork();
      if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
        std::freopen("/dev/null", "w", stderr);
        const std::vector<const char*> args = {"probe", "--frames", "1", option, target.c_str()};
        ::_exit(RunProgram(static_cast<int>(args.size()), args.data(), Hooks(source), RecordFolderGame) == 2 &&
                        g_gameRuns == 0
                    ? 0
                    : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << option << " " << target;
    }
  }
  EXPECT_EQ(Read(root_ / "readonly.wav"), "keep");
}

long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

void LongWaitGame() {
  Wait(10 * 60 * 1000);
  Sync();
}

// Ten minutes of game time in one Wait: the mix goes to the file as it is made.
TEST_F(ProgramRun, TheMixIsWrittenAsItIsMadeNotHeldInMemory) {
  const std::string wav = (root_ / "mix.wav").string();
  const std::string source = (root_ / "source" / "assets").string();
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = StatusKb("VmRSS:");
    const std::vector<const char*> args = {"probe", "--frames", "5", "--wav", wav.c_str()};
    const int code = RunProgram(static_cast<int>(args.size()), args.data(), Hooks(source), LongWaitGame);
    const long grew = StatusKb("VmHWM:") - before;
    std::fprintf(stderr, "peak grew %ld KB\n", grew);
#if defined(__SANITIZE_ADDRESS__)
    const long bound = 1L << 40;  // freed pieces wait in the sanitizer's quarantine
#else
    const long bound = 24 * 1024;  // the whole mix is 53 MB
#endif
    ::_exit(code == 0 && grew < bound ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string bytes = Read(wav);
  ASSERT_GE(bytes.size(), 44u + 600u * 22050 * 4);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                                      static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
                                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24);
  };
  EXPECT_EQ(u32(40), bytes.size() - 44);
  EXPECT_EQ(u32(4), bytes.size() - 8);
}

// At the format's limit the file stops whole: what was written is kept with right sizes.
TEST_F(ProgramRun, AWavStreamStopsCleanlyAtItsLimit) {
  const std::string path = (root_ / "limited.wav").string();
  std::ofstream(path) << "old";
  WavStream wav;
  ASSERT_TRUE(wav.open(path, 2, 22050, 101));  // room for 25 stereo frames
  const std::vector<std::int16_t> samples(40, 0x0102);
  EXPECT_TRUE(wav.append(samples.data(), 10));
  EXPECT_EQ(Read(path), "old");
  EXPECT_FALSE(wav.append(samples.data(), 20));
  EXPECT_TRUE(wav.full());
  EXPECT_FALSE(wav.append(samples.data(), 1));
  EXPECT_EQ(wav.frames(), 25u);
  ASSERT_TRUE(wav.finish());
  const std::string bytes = Read(path);
  ASSERT_EQ(bytes.size(), 44u + 100u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[4]), 136);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[40]), 100);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[44]), 2);
  EXPECT_FALSE(WavStream().open(path, 0, 22050));
  EXPECT_FALSE(WavStream().open(path, 2, 0));
  // The default limit is one a header can still describe, so a full 4 GB mix is kept too.
  const std::vector<std::uint8_t> pcmFormat(16);
  EXPECT_FALSE(codec::waveFileHeader(pcmFormat, WavStream::kFormatLimitBytes).empty());
  EXPECT_TRUE(codec::waveFileHeader(pcmFormat, WavStream::kFormatLimitBytes + 1).empty());
}

TEST(MediaFolder, FirstCandidateHoldingTheMarker) {
  char pattern[] = "/tmp/ta_media_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root(pattern);
  fs::create_directories(root / "a");
  fs::create_directories(root / "b" / "marker.bmp");  // a folder by that name does not count
  fs::create_directories(root / "c");
  std::ofstream(root / "c" / "marker.bmp") << "x";
  EXPECT_EQ(FindMediaFolder("marker.bmp", {"", root / "a", root / "b", root / "c"}), root / "c");
  EXPECT_EQ(FindMediaFolder("marker.bmp", {root / "a", root / "missing"}), fs::path());
  EXPECT_FALSE(ExecutableFolder().empty());
  fs::remove_all(root);
}

}  // namespace
