// Recording into numbered sounds on the headless capture device, SaveSound and the recorded
// flag.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core_clock.h"
#include "engine/core/engine_platform.h"
#include "engine/sound/temp_folder.h"
#include "engine/tread.h"
#include "tests/file_size_limit.h"
#include "private_tmpdir.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

// Fake clock in milliseconds, read by the core clock through `FakeNow` and by every headless
// capture device here; SetUp starts it at 5000 and tests move it forward by hand to stand for time
// spent recording.
std::uint32_t g_now = 0;
std::uint32_t FakeNow() { return g_now; }

// A file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 40 frames a period at 22050 Hz, half of full scale.
std::int16_t Tone(std::size_t i) {
  // Sample i of a 40-frame period at half scale, rounded. For example, i = 10 is a quarter period:
  // 0.5 * 32767 = 16383.5, which lround takes to 16384, as the first test expects; i = 30 gives
  // -16384.
  return static_cast<std::int16_t>(
      std::lround(0.5 * 32767.0 * std::sin(2.0 * M_PI * static_cast<double>(i) / 40.0)));
}

// Records the tone on the test's clock, or from `capture` when set; `silent` has no sound output.
class RecordingPlatform final : public platform::HeadlessPlatform {
 public:
  // A factory set by the test wins; otherwise a tone of 22050 / 40 Hz at amplitude 0.5 is captured
  // on `g_now`, which is 40 frames a period at 22050 Hz and so matches `Tone`.
  std::unique_ptr<audio::CaptureDevice> makeCaptureDevice() override {
    if (capture) return capture();
    return audio::makeHeadlessCaptureDevice([] { return std::uint64_t{g_now}; },
                                            audio::makeToneSource(22050.0 / 40.0, 0.5));
  }
  std::unique_ptr<audio::Device> makeSoundDevice() override {
    // With `silent`, no sound device is made, the case in which the commands must do nothing.
    return silent ? nullptr : HeadlessPlatform::makeSoundDevice();
  }

  // Empty means the default tone device; a factory that returns null stands for a machine with no
  // capture device.
  audio::CaptureDeviceFactory capture;
  bool silent = false;
};

class SoundRecordingTest : public SoundTest {
 protected:
  // The fake clock and the platform are in place before the base setup runs, so whatever it starts
  // already sees them.
  void SetUp() override {
    g_now = 5000;
    SetCoreClock(FakeNow);
    machine_ = &platform_;
    SoundTest::SetUp();
    tmpdir_ = std::make_unique<PrivateTmpdir>(folder_ + "/tmp");
  }
  // The clock is released last, after the base teardown has used it.
  void TearDown() override {
    tmpdir_.reset();
    SoundTest::TearDown();
    SetCoreClock(nullptr);
  }
  // Empty when there is no path; filesystem checks on an empty path find no file.
  static std::string TempFile(int id) { return sound::RecordingPath(id).value_or(""); }
  // Records for ms of the clock and makes the sound.
  void Record(int id, std::uint32_t ms) {
    // Stopping exactly `ms` later makes the recording the full requested length.
    RecordSound(id, static_cast<int>(ms));
    g_now += ms;
    StopRecordingSound();
  }
  std::vector<std::int16_t> Samples(int id) {
    std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;
    // A missing sound leaves `data` null and `bytes` 0, giving an empty vector; an odd trailing
    // byte is dropped by `bytes / 2`.
    GetSoundData(id, nullptr, &data, &bytes, nullptr, nullptr, nullptr);
    std::vector<std::int16_t> out(bytes / 2);
    if (data) std::memcpy(out.data(), data, out.size() * 2);
    // The buffer is handed back only after the copy.
    GetSoundData(data);
    return out;
  }

  RecordingPlatform platform_;
  std::unique_ptr<PrivateTmpdir> tmpdir_;
};

TEST_F(SoundRecordingTest, ARecordingOfAKnownToneLoadsSampleForSample) {
  // 2000 ms at 22050 Hz is 44100 frames.
  Record(4, 2000);
  ASSERT_EQ(SoundExist(4), 1);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(Entry(4)->recorded, 1);
  EXPECT_EQ(Entry(4)->sound->Buffer().format(), codec::WaveFormat::pcm(1, 22050, 16));
  const std::vector<std::int16_t> got = Samples(4);
  ASSERT_EQ(got.size(), 44100u);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != Tone(i);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(got[10], 16384);
  EXPECT_TRUE(fs::is_regular_file(TempFile(4)));  // kept for SaveSound

  PlaySound(4);
  // Frame 30 of playback is `Tone(30)`, so the sound plays what was recorded.
  EXPECT_EQ(RenderLeft(31)[30], -16384);
}

TEST_F(SoundRecordingTest, ARecordingStopsByItselfOrWhereItWasStopped) {
  // The clock runs 3000 ms, but only the 500 ms asked for is kept: 500 * 22.05 = 11025 frames.
  RecordSound(1, 500);
  g_now += 3000;
  StopRecordingSound();
  EXPECT_EQ(Samples(1).size(), 11025u);
  RecordSound(2);  // 5000 ms unless stopped
  g_now += 300;
  StopRecordingSound();
  // Stopped at 300 ms of the default 5000: 6615 frames.
  EXPECT_EQ(Samples(2).size(), 6615u);
}

TEST_F(SoundRecordingTest, StopWithNothingRecordedChangesNothing) {
  LoadSamples(3, Ramp(64));
  StopRecordingSound();
  Record(5, 100);
  StopRecordingSound();  // the recording was already made into sound 5
  EXPECT_EQ(error_, 0);
  // Only sounds 3 and 5 are in the table, so neither stop made another entry.
  EXPECT_EQ(sound::TheSoundState().table.Size(), 2u);
  EXPECT_EQ(Samples(5).size(), 2205u);
  EXPECT_EQ(Entry(3)->recorded, 0);
}

TEST_F(SoundRecordingTest, RecordSoundRemovesTheSoundAtOnce) {
  LoadSamples(6, Ramp(64));
  RecordSound(6, 1000);
  EXPECT_EQ(SoundExist(6), 0);
  EXPECT_EQ(error_, 0);
}

// `Counted` raises `open` when a device is built and lowers it when one is destroyed, so `open` is
// the number of live capture devices.
TEST_F(SoundRecordingTest, ASecondRecordingTakesTheSlotAndClosesTheFirstDevice) {
  int open = 0;
  platform_.capture = [&open] {
    struct Counted : audio::CaptureDevice {
      Counted(int& n, std::unique_ptr<audio::CaptureDevice> d) : n(n), inner(std::move(d)) { ++n; }
      ~Counted() override { --n; }
      bool record(std::uint32_t ms) override { return inner->record(ms); }
      void stop() override { inner->stop(); }
      std::vector<std::int16_t> recorded() override { return inner->recorded(); }
      int& n;
      std::unique_ptr<audio::CaptureDevice> inner;
    };
    return std::make_unique<Counted>(open, audio::makeHeadlessCaptureDevice([] { return std::uint64_t{g_now}; }));
  };
  RecordSound(1, 1000);
  EXPECT_EQ(open, 1);
  RecordSound(2, 1000);
  // Still 1 after the second start, so the first device was closed.
  EXPECT_EQ(open, 1);
  g_now += 1000;
  StopRecordingSound();
  EXPECT_EQ(open, 0);
  EXPECT_EQ(SoundExist(1), 0);
  EXPECT_EQ(SoundExist(2), 1);
  // Sound 1 lost its slot and has no recording file.
  EXPECT_FALSE(fs::exists(TempFile(1)));
}

TEST_F(SoundRecordingTest, WithoutACaptureDeviceRecordingEndsSilently) {
  platform_.capture = [] { return std::unique_ptr<audio::CaptureDevice>(); };
  LoadSamples(1, Ramp(64));
  Record(1, 1000);
  // With no capture device, no error is raised and the table ends empty.
  EXPECT_EQ(SoundExist(1), 0);  // removed by RecordSound, never made
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(sound::TheSoundState().table.Size(), 0u);
}

TEST_F(SoundRecordingTest, WithoutASoundDeviceTheCommandsDoNothing) {
  table_.modules[kModuleSound].Destructor();
  platform_.silent = true;
  StartModule();
  Record(1, 1000);
  RecordSound(0);
  SaveSound("x.wav", 0);
  SaveSound("x.wav", 1);
  EXPECT_EQ(error_, 0);
  // Nothing was made in the temporary area, not even the user's folder.
  EXPECT_FALSE(fs::exists(folder_ + "/tmp/kvldata"));
}

TEST_F(SoundRecordingTest, SaveSoundCopiesTheRecordingOverTheTarget) {
  Record(7, 250);
  const std::string target = folder_ + "/saved.wav";
  std::ofstream(target) << "an older file of that name, longer than nothing";
  SaveSound(target.c_str(), 7);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(ReadFile(target), ReadFile(TempFile(7)));
  // 44 header bytes and 5512 whole frames of 16 bits; the older, shorter text is replaced
  // completely.
  EXPECT_EQ(ReadFile(target).size(), 44u + 5512u * 2);  // 250 ms: 5512.5 frames, whole ones kept

  LoadSound(target.c_str(), 8);  // what was saved loads back as the same sound
  EXPECT_EQ(Samples(8), Samples(7));
}

TEST_F(SoundRecordingTest, SaveSoundRefusesWhatWasNotRecorded) {
  LoadSamples(1, Ramp(64));
  Record(2, 100);
  const std::string target = folder_ + "/out.wav";
  const struct {
    const char* what;
    int id;
    std::int32_t code;
  } cases[] = {
      {"loaded from a file", 1, err::kSoundNoRecording},
      {"missing", 3, err::kSoundMissing},
      {"number 0", 0, err::kSoundIdRange},
      {"number too high", kMaxId + 1, err::kSoundIdRange},
      {"lowest number", INT_MIN, err::kSoundIdRange},
  };
  for (const auto& c : cases) {
    error_ = 0;
    SaveSound(target.c_str(), c.id);
    EXPECT_EQ(error_, c.code) << c.what;
  }
  EXPECT_FALSE(fs::exists(target));

  // The clone copies the recorded flag, but SaveSound looks for the file by number, finds none and
  // clears the flag.
  CloneSound(9, 2);  // the clone claims the flag, but no file bears its number
  SaveSound(target.c_str(), 9);
  EXPECT_EQ(error_, err::kSoundNoRecording);
  EXPECT_EQ(Entry(9)->recorded, 0);
}

TEST_F(SoundRecordingTest, ADeletedRecordingFileClearsTheFlagForGood) {
  Record(2, 100);
  const std::vector<std::uint8_t> kept = ReadFile(TempFile(2));
  fs::remove(TempFile(2));
  const std::string target = folder_ + "/out.wav";
  SaveSound(target.c_str(), 2);
  EXPECT_EQ(error_, err::kSoundNoRecording);
  EXPECT_EQ(Entry(2)->recorded, 0);
  // Putting the same bytes back does not restore the flag; the save stays refused.
  std::ofstream(TempFile(2), std::ios::binary)
      .write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
  error_ = 0;
  SaveSound(target.c_str(), 2);
  EXPECT_EQ(error_, err::kSoundNoRecording);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(SoundRecordingTest, AFailedCopyIsNotReportedAndHarmsNothing) {
  Record(2, 100);
  fs::create_directory(folder_ + "/dir");
  const std::string longName = folder_ + "/" + std::string(300, 'l') + ".wav";
  const std::string deep = folder_ + "/" + std::string(5000, 'd');
  // A missing folder, a name longer than a file name may be, a path longer than a path may be, a
  // directory and an empty name all fail in silence.
  for (const std::string& name : {folder_ + "/no/such/folder/a.wav", longName, deep,
                                  folder_ + "/dir", std::string()}) {
    error_ = 0;
    SaveSound(name.c_str(), 2);
    EXPECT_EQ(error_, 0);
  }
  SaveSound(nullptr, 2);
  EXPECT_EQ(error_, 0);
  EXPECT_TRUE(fs::is_directory(folder_ + "/dir"));
  EXPECT_TRUE(fs::is_empty(folder_ + "/dir"));
  // The failed copies leave the recording saveable.
  EXPECT_EQ(Entry(2)->recorded, 1);
}

TEST_F(SoundRecordingTest, NumbersOutsideTheRangeAreRefused) {
  for (int id : {0, -1, kMaxId + 1, INT_MAX}) {
    error_ = 0;
    RecordSound(id, 100);
    EXPECT_EQ(error_, err::kSoundIdRange) << id;
  }
  g_now += 100;
  error_ = 0;
  // No recording started, so stopping does nothing and raises no error.
  StopRecordingSound();
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(sound::TheSoundState().table.Size(), 0u);
}

TEST_F(SoundRecordingTest, ARecordingsFileGoesWithItsSoundAndTheFolderWithTheModule) {
  Record(3, 100);
  Record(4, 100);
  ASSERT_TRUE(fs::exists(TempFile(3)));
  const std::string folder = *sound::TemporaryFolder();
  DeleteSound(3);
  EXPECT_FALSE(fs::exists(TempFile(3)));
  // The old file goes when the new recording starts, not when it stops.
  RecordSound(4, 100);  // recording over a sound removes the old recording at once
  EXPECT_FALSE(fs::exists(TempFile(4)));
  g_now += 100;
  StopRecordingSound();
  EXPECT_TRUE(fs::exists(TempFile(4)));
  table_.modules[kModuleSound].Destructor();
  EXPECT_FALSE(fs::exists(folder));
  // The module's end removes this run's folder and leaves the user's folder empty.
  EXPECT_TRUE(fs::is_empty(folder_ + "/tmp/kvldata"));
}

// What another run left under the same number is never this run's recording.
TEST_F(SoundRecordingTest, AnEarlierRunsRecordingIsNeverSavedForThisOne) {
  // The stray file lies in the user's folder, not in this run's folder, so sound 5's clone finds
  // no recording.
  std::ofstream(folder_ + "/tmp/kvldata/tempfile5.wav") << "an earlier run's recording";
  Record(1, 100);
  CloneSound(5, 1);
  const std::string target = folder_ + "/saved.wav";
  SaveSound(target.c_str(), 5);
  EXPECT_EQ(error_, err::kSoundNoRecording);
  EXPECT_FALSE(fs::exists(target));
  error_ = 0;
  SaveSound(target.c_str(), 1);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(ReadFile(target), ReadFile(TempFile(1)));
}

// Two games of one user at the same time, recording into the same number and making sounds
// from blocks: each saves and reads back only its own samples.
TEST_F(SoundRecordingTest, TwoProgramsAtOnceNeverSeeEachOthersSounds) {
  int go[2];
  // The pipe is a start gate: the child blocks reading until the parent closes the write end.
  ASSERT_EQ(::pipe(go), 0);
  // Each process captures a constant sample value, records 300 ms (6615 frames) into sound 1 and
  // saves it, then makes sound 2 from 2205 samples (4410 bytes) 400 times, counting rounds where
  // the sound is missing or its first or last sample is not its own.
  auto play = [&](std::int16_t mine, const std::string& saved) {
    platform_.capture = [mine] {
      return audio::makeHeadlessCaptureDevice([] { return std::uint64_t{g_now}; },
                                              audio::makeSampleSource(std::vector<std::int16_t>(22050, mine)));
    };
    Record(1, 300);
    SaveSound(saved.c_str(), 1);
    const std::vector<std::uint8_t> format = WavBuilder::PcmFmt(1, 22050, 16);
    const std::vector<std::int16_t> samples(2205, mine);
    int wrong = 0;
    for (int round = 0; round < 400; ++round) {
      MakeSoundFromData(2, reinterpret_cast<const std::uint8_t*>(samples.data()), 4410, format.data());
      const std::vector<std::int16_t> got = SoundExist(2) ? Samples(2) : std::vector<std::int16_t>();
      wrong += got.empty() || got.front() != mine || got.back() != mine;
    }
    return wrong;
  };
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(go[1]);
    char c;
    (void)!::read(go[0], &c, 1);
    const int wrong = play(880, folder_ + "/b.wav");
    ::_exit(wrong == 0 && error_ == 0 ? 0 : 1);
  }
  ::close(go[0]);
  ::close(go[1]);  // both start now
  // The parent plays 440 while the child plays 880.
  EXPECT_EQ(play(440, folder_ + "/a.wav"), 0);
  EXPECT_EQ(error_, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const auto& [name, value] : {std::pair{"/a.wav", 440}, std::pair{"/b.wav", 880}}) {
    const std::vector<std::uint8_t> bytes = ReadFile(folder_ + name);
    ASSERT_EQ(bytes.size(), 44u + 6615u * 2) << name;
    // The first sample follows the 44-byte header, read little-endian.
    EXPECT_EQ(bytes[44] | bytes[45] << 8, value) << name;
    EXPECT_EQ(bytes[bytes.size() - 2] | bytes.back() << 8, value) << name;
  }
}

// A file-size limit (or a full disk) fails the save of a recording: 3002, no sound, and
// nothing half-written left in the folder; a sound made from a block fails cleanly too.
TEST_F(SoundRecordingTest, ARecordingThatCannotBeKeptRecords3002) {
  LoadSamples(1, Ramp(64));
  RecordSound(2, 1000);
  g_now += 1000;
  const std::string folder = *sound::TemporaryFolder();
  // The limit of 4096 bytes is set after the clock moved and before the stop, so only the writing
  // of the recording (about 44100 bytes of samples) is limited.
  std::optional<test::FileSizeLimit> limit(std::in_place, 4096);
  StopRecordingSound();
  const std::int32_t stopError = error_;
  const std::vector<std::int16_t> big(22050, 7);
  const std::vector<std::uint8_t> format = WavBuilder::PcmFmt(1, 22050, 16);
  const std::int32_t made = MakeSoundFromData(3, reinterpret_cast<const std::uint8_t*>(big.data()), 44100, format.data());
  // The limit is lifted before the checks, so the test's own output can be written.
  limit.reset();
  EXPECT_EQ(stopError, err::kSoundLoad);
  EXPECT_EQ(SoundExist(2), 0);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(SoundExist(3), 0);
  EXPECT_EQ(SoundExist(1), 1);
  // The failed writes leave no partial file behind.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(SoundRecordingTest, ARecordingKeepsAtMostTenMinutes) {
  // INT_MAX ms is asked for and an hour passes, but 600 s are kept: 13,230,000 frames, and 44 +
  // 26,460,000 bytes on disk.
  RecordSound(1, INT_MAX);
  g_now += 3600 * 1000;
  StopRecordingSound();
  EXPECT_EQ(Samples(1).size(), 22050u * 600);
  EXPECT_EQ(fs::file_size(TempFile(1)), 44u + 22050u * 600 * 2);
}

}  // namespace
}  // namespace sound_test
