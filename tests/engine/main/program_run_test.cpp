// The entry point's run in-process: where it finds the media folder, and what it says when it
// cannot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  // checks them.)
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
