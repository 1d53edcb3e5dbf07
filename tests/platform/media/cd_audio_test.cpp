/*
 * A CdAudio device is driven through text commands against a generated CD image, with a
 * MemoryOutput as the audio sink whose time the tests advance by hand. Each test gets a fresh
 * temporary folder holding a two-track cue sheet, and the folder is removed afterwards. PlayOut
 * advances time until the device reports "stopped", and Peak reads the loudest sample the most
 * recent stream produced, so track lengths and track identity, by level, can be checked. The tests
 * cover track bounds, mixed discs, pause, volume, command errors, and cue sheets whose track file
 * is not a regular file.
 */
#include "platform/media/cd_audio.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "cd_image.h"
#include "platform/media/memory_output.h"

namespace {

using media::CdAudio;
namespace cd_error = media::cd_error;

class CdAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX part in place, so the pattern must be a writable array. The
    // result is copied into folder_.
    char pattern[] = "/tmp/ta_cd_XXXXXX";
    folder_ = mkdtemp(pattern);
    // WriteCdImage writes the image into the folder and returns the cue path. Per the expectations
    // below, each track lasts about a second, with peaks of 0.125 and 0.25.
    cue_ = WriteCdImage(folder_, 2);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // back() requires that at least one stream has been created.
  double Peak() {
    double peak = 0;
    for (float s : out_.streams().back()->heard()) peak = std::max(peak, std::fabs(double(s)));
    return peak;
  }
  // Plays until the device says it has stopped; returns the seconds it took.
  double PlayOut(CdAudio& cd) {
    std::string mode;
    // The loop runs up to 400 steps of 0.05 s, or 20 s, and returns -1 if playback never stops.
    // The step size is why the tests allow 0.06 s of tolerance.
    for (int step = 1; step <= 400; ++step) {
      out_.advanceSeconds(0.05);
      cd.send("status cdaudio mode", &mode);
      if (mode == "stopped") return step * 0.05;
    }
    return -1;
  }

  std::string folder_, cue_;
  media::MemoryOutput out_;
};

TEST_F(CdAudioTest, PlaysATrackToTheNextAndTheLastToTheEndOfTheDisc) {
  CdAudio cd(&out_, media::StreamOptions{false, 0.5}, cue_);
  std::string answer;
  EXPECT_EQ(cd.send("open cdaudio"), cd_error::kNone);
  // In tmsf format a position reads track:minutes:seconds:frames, as in "3:00:00:30".
  EXPECT_EQ(cd.send("set cdaudio time format tmsf"), cd_error::kNone);
  EXPECT_EQ(cd.send("status cdaudio number of tracks", &answer), cd_error::kNone);
  EXPECT_EQ(answer, "2");
  EXPECT_EQ(cd.send("status cdaudio mode", &answer), cd_error::kNone);
  EXPECT_EQ(answer, "stopped");

  // Playing "to 2" ends where track 2 begins, so only track 1 is heard.
  ASSERT_EQ(cd.send("play cdaudio from 1 to 2"), cd_error::kNone);
  cd.send("status cdaudio mode", &answer);
  EXPECT_EQ(answer, "playing");
  EXPECT_NEAR(PlayOut(cd), 1.0, 0.06);
  EXPECT_NEAR(Peak(), 0.125, 0.01);  // track 1 only

  ASSERT_EQ(cd.send("play cdaudio from 2"), cd_error::kNone);
  EXPECT_NEAR(PlayOut(cd), 1.0, 0.06);
  EXPECT_NEAR(Peak(), 0.25, 0.01);

  ASSERT_EQ(cd.send("play cdaudio from 1"), cd_error::kNone);
  EXPECT_NEAR(PlayOut(cd), 2.0, 0.06);
}

// On a mixed disc audio stops where the data track begins; the data track itself is refused.
TEST_F(CdAudioTest, LastAudioTrackOfAMixedDiscPlaysToTheDataTrack) {
  const std::string mixed = folder_ + "/mixed";
  std::filesystem::create_directory(mixed);
  // The extra argument adds one data track after the two audio tracks, giving three tracks.
  CdAudio cd(&out_, media::StreamOptions{false, 0.5}, WriteCdImage(mixed, 2, 1));
  std::string answer;
  ASSERT_EQ(cd.send("open cdaudio"), cd_error::kNone);
  cd.send("status cdaudio number of tracks", &answer);
  EXPECT_EQ(answer, "3");
  // Up to the data track, to a point inside it, or to the end of the disc: audio only.
  for (const char* play : {"play cdaudio from 2 to 3", "play cdaudio from 2 to 3:00:00:30", "play cdaudio from 2"}) {
    ASSERT_EQ(cd.send(play), cd_error::kNone) << play;
    EXPECT_NEAR(PlayOut(cd), 1.0, 0.06) << play;
    EXPECT_NEAR(Peak(), 0.25, 0.01) << play;
  }
  EXPECT_EQ(cd.send("play cdaudio from 3"), cd_error::kNotAudio);
}

TEST_F(CdAudioTest, PauseResumeStopAndVolume) {
  CdAudio cd(&out_, media::StreamOptions{false, 0.5}, cue_);
  ASSERT_EQ(cd.send("open cdaudio"), cd_error::kNone);
  // Volume 500 halves the level, and 1001 is rejected below.
  ASSERT_EQ(cd.send("setaudio cdaudio volume to 500"), cd_error::kNone);
  ASSERT_EQ(cd.send("play cdaudio from 2"), cd_error::kNone);
  std::string mode;
  out_.advanceSeconds(0.3);
  EXPECT_EQ(cd.send("pause cdaudio"), cd_error::kNone);
  cd.send("status cdaudio mode", &mode);
  EXPECT_EQ(mode, "paused");
  // The position is sampled while paused and must not move as time passes.
  const auto position = cd.stream()->position();
  out_.advanceSeconds(0.3);
  EXPECT_EQ(cd.stream()->position(), position);
  EXPECT_EQ(cd.send("resume cdaudio"), cd_error::kNone);
  cd.send("status cdaudio mode", &mode);
  EXPECT_EQ(mode, "playing");
  out_.advanceSeconds(0.1);
  EXPECT_GT(cd.stream()->position(), position);
  EXPECT_NEAR(Peak(), 0.125, 0.01);  // half of track 2's 0.25
  EXPECT_EQ(cd.send("setaudio cdaudio volume to 1001"), cd_error::kBadNumber);
  EXPECT_EQ(cd.send("stop cdaudio"), cd_error::kNone);
  cd.send("status cdaudio mode", &mode);
  EXPECT_EQ(mode, "stopped");
  // Stopping removes the stream from the output.
  EXPECT_TRUE(out_.streams().empty());
  EXPECT_EQ(cd.send("close cdaudio"), cd_error::kNone);
  // After close, status fails and clears the answer string.
  EXPECT_EQ(cd.send("status cdaudio mode", &mode), cd_error::kNotOpen);
  EXPECT_EQ(mode, "");
}

TEST_F(CdAudioTest, RefusesBadCommandsAndAnswersNothingWithoutADisc) {
  CdAudio cd(&out_, media::StreamOptions{false, 0.5}, cue_);
  // The answer is prefilled so the test can show that a failing status empties it.
  std::string answer = "junk";
  EXPECT_EQ(cd.send("status cdaudio mode", &answer), cd_error::kNotOpen);
  EXPECT_EQ(answer, "");
  // Commands are matched regardless of case.
  ASSERT_EQ(cd.send("OPEN CDAUDIO"), cd_error::kNone);
  const struct {
    const char* command;
    int error;
  } cases[] = {
      {"", cd_error::kUnrecognized},
      {"play waveaudio", cd_error::kUnrecognized},
      {"play cdaudio from 3", cd_error::kOutOfRange},
      {"play cdaudio from 0", cd_error::kOutOfRange},
      {"play cdaudio from 2 to 1", cd_error::kOutOfRange},
      {"play cdaudio from x", cd_error::kBadNumber},
      {"play cdaudio from 99999999999999999999", cd_error::kBadNumber},
      {"play cdaudio from 1:00:99:00", cd_error::kBadNumber},
      {"play cdaudio from", cd_error::kUnrecognized},
      {"set cdaudio time format bananas", cd_error::kUnrecognized},
      {"status cdaudio colour", cd_error::kUnrecognized},
      {"setaudio cdaudio volume to -1", cd_error::kBadNumber},
  };
  for (const auto& c : cases) EXPECT_EQ(cd.send(c.command), c.error) << c.command;
  // None of the rejected commands started a stream.
  EXPECT_TRUE(out_.streams().empty());

  // A cue path that does not exist fails to open, and later commands report that the device is not
  // open.
  CdAudio missing(&out_, media::StreamOptions{false, 0.5}, folder_ + "/none.cue");
  EXPECT_EQ(missing.send("open cdaudio"), cd_error::kNoDisc);
  EXPECT_EQ(missing.send("status cdaudio number of tracks", &answer), cd_error::kNotOpen);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(missing.send("play cdaudio from 1"), cd_error::kNotOpen);
}

// The track file a cue sheet names is checked before the disc library opens it: a FIFO there
// would hold the game until someone wrote to it.
TEST_F(CdAudioTest, ACueWhoseTrackFileIsNoRegularFileIsNoDisc) {
  // The default image's track file is replaced by a FIFO.
  std::filesystem::remove(folder_ + "/disc.bin");
  ASSERT_EQ(::mkfifo((folder_ + "/disc.bin").c_str(), 0600), 0);
  // quoted.cue names a directory inside quotes, and bare.cue names /dev/zero without quotes.
  std::ofstream(folder_ + "/quoted.cue") << "FILE \"" << folder_ << "/folder\" BINARY\n  TRACK 01 AUDIO\n";
  std::filesystem::create_directory(folder_ + "/folder");
  std::ofstream(folder_ + "/bare.cue") << "FILE /dev/zero BINARY\n  TRACK 01 AUDIO\n";
  for (const std::string& cue : {cue_, folder_ + "/quoted.cue", folder_ + "/bare.cue"}) {
    const auto start = std::chrono::steady_clock::now();
    CdAudio cd(&out_, media::StreamOptions{false, 0.5}, cue);
    EXPECT_EQ(cd.send("open cdaudio"), cd_error::kNoDisc) << cue;
    // Each refusal must come within a second, so opening never blocks on the FIFO.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << cue;
  }
}

}  // namespace
