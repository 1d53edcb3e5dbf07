// The sound module's temporary folders: the user's, private to this user and never reached
// through a planted link or a folder someone else owns, and in it one folder per running
// program that nothing of another run can read or replace.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/sound/temp_folder.h"
#include "engine/tread.h"
#include "platform/files/private_folder.h"
#include "private_tmpdir.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

class TempFolderTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    base_ = folder_ + "/tmp";
    tmpdir_ = std::make_unique<PrivateTmpdir>(base_);
    own_ = base_ + "/kvldata-" + std::to_string(::geteuid());
    victim_ = folder_ + "/victim";
    fs::create_directory(victim_);
    std::ofstream(victim_ + "/tempfile.wav") << "precious";
  }
  void TearDown() override {
    tmpdir_.reset();
    SoundTest::TearDown();
  }
  // Makes a sound from samples through the temporary folder; true when it was made.
  bool MakeOne(int id) {
    const std::vector<std::uint8_t> format = WavBuilder::PcmFmt(1, 22050, 16);
    const std::vector<std::uint8_t> samples(100, 3);
    MakeSoundFromData(id, samples.data(), 100, format.data());
    return SoundExist(id) == 1;
  }
  void ExpectVictimUntouched() {
    std::ifstream in(victim_ + "/tempfile.wav");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(victim_), fs::directory_iterator()), 1);
  }
  static std::string Parent(const std::string& path) { return fs::path(path).parent_path().string(); }

  std::string base_, own_, victim_;
  std::unique_ptr<PrivateTmpdir> tmpdir_;
};

TEST_F(TempFolderTest, EachProgramGetsItsOwnFolderInsideTheUsersFolder) {
  ASSERT_EQ(sound::UserFolder(), base_ + "/kvldata");
  const std::optional<std::string> mine = sound::TemporaryFolder();
  ASSERT_TRUE(mine);
  EXPECT_EQ(Parent(*mine), base_ + "/kvldata");
  EXPECT_EQ(fs::path(*mine).filename().string().rfind("run-" + std::to_string(::getpid()) + "-", 0), 0u);
  for (const std::string& folder : {base_ + "/kvldata", *mine}) {
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_EQ(sound::TemporaryFolder(), mine);  // kept for the whole run
  EXPECT_EQ(sound::RecordingPath(12), *mine + "/tempfile12.wav");
  ::setenv("TMPDIR", (base_ + "//").c_str(), 1);  // trailing separators do not matter
  EXPECT_EQ(sound::UserFolder(), base_ + "/kvldata");

  // A forked program is another program: its own folder, and it leaves its parent's alone.
  const pid_t child = ::fork();
  if (child == 0) {
    const std::optional<std::string> its = sound::TemporaryFolder();
    const bool ok = its && *its != *mine && Parent(*its) == base_ + "/kvldata";
    sound::RemoveTemporaryFolder();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_directory(*mine));

  table_.modules[kModuleSound].Destructor();  // the module's end removes the folder
  EXPECT_FALSE(fs::exists(*mine));
  EXPECT_TRUE(fs::is_empty(base_ + "/kvldata"));
}

TEST_F(TempFolderTest, FoldersOfProgramsThatEndedAreRemovedAtStartUp) {
  ASSERT_TRUE(sound::UserFolder());
  // Another program: it makes its folder with a recording in it, then either ends without
  // cleaning up (as a crash ends it) or runs on until `release` closes.
  auto program = [](bool runOn, int& release) -> pid_t {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      ::close(hold[1]);  // so that the parent's close is the end of the pipe
      const std::optional<std::string> its = sound::TemporaryFolder();
      if (its) std::ofstream(*its + "/tempfile1.wav") << "another run's recording";
      (void)!::write(ready[1], "x", 1);
      char c;
      if (runOn) (void)!::read(hold[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    release = hold[1];
    return child;
  };
  int deadRelease = -1, livingRelease = -1;
  const pid_t dead = program(false, deadRelease);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  ::close(deadRelease);
  const pid_t living = program(true, livingRelease);
  ASSERT_GT(living, 0);
  std::ofstream(base_ + "/kvldata/tempfile5.wav") << "not a program's folder";
  ASSERT_EQ(std::distance(fs::directory_iterator(base_ + "/kvldata"), fs::directory_iterator()), 3);

  table_.modules[kModuleSound].Destructor();
  StartModule();  // start-up removes only what ended
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(base_ + "/kvldata")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].rfind("run-" + std::to_string(living) + "-", 0), 0u);
  EXPECT_EQ(left[1], "tempfile5.wav");

  ::close(livingRelease);
  ::waitpid(living, nullptr, 0);
  sound::RemoveAbandonedFolders();
  EXPECT_FALSE(fs::exists(base_ + "/kvldata/" + left[0]));
}

TEST_F(TempFolderTest, APlantedLinkIsNeverWrittenThrough) {
  fs::create_directory_symlink(victim_, base_ + "/kvldata");
  EXPECT_EQ(sound::UserFolder(), own_);
  EXPECT_TRUE(MakeOne(1));
  ExpectVictimUntouched();
  EXPECT_TRUE(fs::is_symlink(base_ + "/kvldata"));
  EXPECT_EQ(Parent(*sound::TemporaryFolder()), own_);
}

TEST_F(TempFolderTest, AFolderOfAnotherUserOrOpenToOthersIsPassedOver) {
  const std::string shared = base_ + "/kvldata";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0777);
  EXPECT_EQ(sound::UserFolder(), own_);
  ::chmod(shared.c_str(), 0700);
  if (::chown(shared.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "needs root to give a folder away";
  EXPECT_EQ(sound::UserFolder(), own_);
  EXPECT_TRUE(MakeOne(1));
  EXPECT_TRUE(fs::is_empty(shared));
}

// Another user holding both names must not stop recordings: a fresh folder of this program's
// own is made beside them, and goes when the program does.
TEST_F(TempFolderTest, WhenBothNamesAreBlockedAFreshPrivateFolderIsUsed) {
  fs::create_directory_symlink(victim_, base_ + "/kvldata");
  fs::create_directory_symlink(victim_, own_);
  EXPECT_EQ(sound::UserFolder(), std::nullopt);
  const std::optional<std::string> folder = sound::TemporaryFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(Parent(*folder), base_);
  EXPECT_EQ(fs::path(*folder).filename().string().rfind("kvldata-" + std::to_string(::geteuid()) + "-run-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(MakeOne(1));
  ExpectVictimUntouched();
  table_.modules[kModuleSound].Destructor();
  EXPECT_FALSE(fs::exists(*folder));
}

TEST_F(TempFolderTest, TheCurrentDirectoryAsTemporaryPathMovesTheFolderToVarTmp) {
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(base_.c_str()), 0);
  const std::optional<std::string> folder = sound::UserFolder();
  ASSERT_EQ(::chdir(before), 0);
  EXPECT_EQ(folder, "/var/tmp/kvldata-" + std::to_string(::geteuid()));
  EXPECT_FALSE(fs::exists(base_ + "/kvldata"));
}

}  // namespace
}  // namespace sound_test
