// The sound module's temporary folder: private to this user, never written through a planted
// link or a folder someone else owns.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/sound/temp_folder.h"
#include "engine/tread.h"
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

  std::string base_, own_, victim_;
  std::unique_ptr<PrivateTmpdir> tmpdir_;
};

TEST_F(TempFolderTest, KvldataIsMadeInTheTemporaryPathForThisUserAlone) {
  ASSERT_EQ(sound::TemporaryFolder(), base_ + "/kvldata");
  struct stat st {};
  ASSERT_EQ(::lstat((base_ + "/kvldata").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::setenv("TMPDIR", (base_ + "//").c_str(), 1);  // trailing separators do not matter
  EXPECT_EQ(sound::TemporaryFolder(), base_ + "/kvldata");
  EXPECT_EQ(sound::RecordingPath(12), base_ + "/kvldata/tempfile12.wav");
}

TEST_F(TempFolderTest, APlantedLinkIsNeverWrittenThrough) {
  fs::create_directory_symlink(victim_, base_ + "/kvldata");
  EXPECT_EQ(sound::TemporaryFolder(), own_);
  EXPECT_TRUE(MakeOne(1));
  ExpectVictimUntouched();
  EXPECT_TRUE(fs::is_symlink(base_ + "/kvldata"));
}

TEST_F(TempFolderTest, ALinkPlantedInsideTheFolderIsReplacedNotFollowed) {
  fs::create_directory(base_ + "/kvldata");
  ::chmod((base_ + "/kvldata").c_str(), 0700);
  fs::create_symlink(victim_ + "/tempfile.wav", base_ + "/kvldata/tempfile.wav");
  EXPECT_TRUE(MakeOne(1));
  ExpectVictimUntouched();
  EXPECT_FALSE(fs::exists(fs::symlink_status(base_ + "/kvldata/tempfile.wav")));
}

TEST_F(TempFolderTest, AFolderOfAnotherUserOrOpenToOthersIsPassedOver) {
  const std::string shared = base_ + "/kvldata";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0777);
  EXPECT_EQ(sound::TemporaryFolder(), own_);
  ::chmod(shared.c_str(), 0700);
  if (::chown(shared.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "needs root to give a folder away";
  EXPECT_EQ(sound::TemporaryFolder(), own_);
  EXPECT_TRUE(MakeOne(1));
  EXPECT_TRUE(fs::is_empty(shared));
}

TEST_F(TempFolderTest, WhenBothNamesAreTakenNothingIsWritten) {
  fs::create_directory_symlink(victim_, base_ + "/kvldata");
  fs::create_directory_symlink(victim_, own_);
  EXPECT_EQ(sound::TemporaryFolder(), std::nullopt);
  LoadSamples(1, Ramp(16));
  EXPECT_FALSE(MakeOne(1));  // the old sound is gone, no new one is made
  EXPECT_EQ(sound::TheSoundState().table.Size(), 0u);
  ExpectVictimUntouched();
}

TEST_F(TempFolderTest, TheCurrentDirectoryAsTemporaryPathMovesTheFolderToVarTmp) {
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(base_.c_str()), 0);
  const std::optional<std::string> folder = sound::TemporaryFolder();
  ASSERT_EQ(::chdir(before), 0);
  EXPECT_EQ(folder, "/var/tmp/kvldata-" + std::to_string(::geteuid()));
  EXPECT_FALSE(fs::exists(base_ + "/kvldata"));
}

}  // namespace
}  // namespace sound_test
