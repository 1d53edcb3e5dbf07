// The entry point's run in-process: where it finds the media folder, and what it says when it
// cannot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/program/media_folder.h"
#include "engine/program/program.h"

namespace fs = std::filesystem;

namespace {

// Set by RecordFolderGame to the working folder at the moment the game runs, so a test can see
// which folder RunProgram moved into before calling it.
std::string g_gameFolder;
// Counts calls to the game function; the missing-media test expects it to stay 0. SetUp resets
// both globals because every test shares them.
int g_gameRuns = 0;

// Handed to RunProgram as the game to run. It records the current folder and not an argument, so
// the assertions on g_gameFolder check that RunProgram changed the working folder to the media
// folder first.
void RecordFolderGame() {
  ++g_gameRuns;
  g_gameFolder = fs::current_path().string();
}

class ProgramRun : public testing::Test {
 protected:
  // Builds root/source/assets holding a marker.bmp file, and root/elsewhere with no marker. It
  // saves the starting folder because the tests change the working folder.
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the made path. If it fails,
    // ASSERT ends SetUp before root_ is set.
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
    // Returns to the starting folder before removing root_, since the working folder may lie
    // inside it.
    fs::current_path(started_);
    fs::remove_all(root_);
  }
  // Puts "probe" in front as argv[0] and takes argc from the vector's size. The vector is taken by
  // value, so the caller's list is unchanged.
  int Start(const ProgramHooks& hooks, std::vector<const char*> args) {
    args.insert(args.begin(), "probe");
    return RunProgram(static_cast<int>(args.size()), args.data(), hooks, RecordFolderGame);
  }
  // Keeps source in source_ so the c_str() pointer stored in mediaSource stays valid after Hooks
  // returns, until the next call to Hooks replaces it.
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

// The working folder holds no marker, so the media is expected to come from mediaSource, with one
// run and exit code 0.
TEST_F(ProgramRun, FindsTheMediaFromAnotherWorkingFolder) {
  fs::current_path(root_ / "elsewhere");
  EXPECT_EQ(Start(Hooks((root_ / "source" / "assets").string()), {"--frames", "1"}), 0);
  EXPECT_EQ(g_gameRuns, 1);
  EXPECT_EQ(g_gameFolder, (root_ / "source" / "assets").string());
}

TEST_F(ProgramRun, TheWorkingFolderComesFirstAndMediaOverridesAll) {
  // Both the working folder and mediaSource now hold the marker; the working folder is expected to
  // win.
  std::ofstream(root_ / "elsewhere" / "marker.bmp") << "x";
  fs::current_path(root_ / "elsewhere");
  ASSERT_EQ(Start(Hooks((root_ / "source" / "assets").string()), {"--frames", "1"}), 0);
  EXPECT_EQ(g_gameFolder, (root_ / "elsewhere").string());
  // --media is taken as it stands, marker or not.
  fs::create_directories(root_ / "chosen");
  // "../chosen" is resolved against root/elsewhere, so the game should run in root/chosen, which
  // holds no marker.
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
  // rfind with position 0 only matches at the start, so this checks that the message begins with
  // the prefix.
  EXPECT_EQ(err.rfind("probe: cannot find the game's media (no marker.bmp in ", 0), 0u) << err;
  EXPECT_NE(err.find("--media DIR"), std::string::npos) << err;
  // Exactly one newline means the whole complaint is a single line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Candidates are tried in order. "a" lacks the marker and "b" holds only a directory of that name,
// so "c" is expected. When no candidate has the marker, an empty path is expected.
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
