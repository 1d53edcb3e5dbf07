#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>
#include <cmath>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "cd_image.h"
#include "engine/core/core_data.h"
#include "engine/core/core_services.h"
#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/headless_engine.h"
#include "engine/music/music_module.h"
#include "engine/tread.h"
#include "platform/audio/device.h"
#include "platform/media/device_output.h"
#include "platform/media/memory_output.h"
#include "tests/platform/files/stuck_fifo.h"

namespace fs = std::filesystem;

namespace {

const std::string kMp3 = std::string(TA_MUSIC_DATA) + "/tone_1s.mp3";
constexpr double kFrame = 1.0 / 60;

// The sound device a test hands the music library.
audio::Device* g_device = nullptr;

// Music goes into memory and decodes on the game thread, so a test advances it by hand; with
// `toDevice` it goes where the headless backend sends it.
class MemoryMusicPlatform final : public platform::HeadlessPlatform {
 public:
  media::StreamOutput* musicOutput(audio::Device* device) override {
    return toDevice ? HeadlessPlatform::musicOutput(device) : &out;
  }
  bool musicThreaded() const override { return toDevice && !deviceOnGameThread; }

  media::MemoryOutput out;
  bool toDevice = false;
  bool deviceOnGameThread = false;  // as the headless backend plays music
};

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ta_music_XXXXXX";
    folder_ = mkdtemp(pattern);
    music::UseCdSource(folder_ + "/none.cue");
    engine_ = std::make_unique<HeadlessEngine>(platform_, MusicFillSlots);
    ASSERT_TRUE(engine_->started());
    SetMessageBoxSink([this](const std::string& text, const std::string&) { messages_.push_back(text); });
  }
  void TearDown() override {
    engine_.reset();
    music::UseCdSource("");
    fs::remove_all(folder_);
  }

  // One game frame: time passes, then the pipeline's module update.
  void Frame(double seconds = kFrame) {
    out_.advanceSeconds(seconds);
    music::Update();
  }
  double Position(int n) { return music::Table().Find(n)->graph->position(); }
  media::MemorySink& Sink(std::size_t i = 0) { return *out_.streams().at(i); }
  static double Peak(const std::vector<float>& samples) {
    double peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(double(s)));
    return peak;
  }

  MemoryMusicPlatform platform_;
  std::unique_ptr<HeadlessEngine> engine_;
  EntryTable& table_ = Entries();
  media::MemoryOutput& out_ = platform_.out;
  std::int32_t& error_ = TheCoreState().runtimeError;
  std::vector<std::string> messages_;
  std::string folder_;
};

TEST_F(MusicTest, LoadedMusicStartsStoppedAtFullVolumeAndSpeed) {
  LoadMusic(kMp3.c_str(), 17);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(MusicExist(17), 1);
  EXPECT_EQ(MusicPlaying(17), 0);
  EXPECT_EQ(MusicLooping(17), 0);
  EXPECT_EQ(MusicPaused(17), 0);
  EXPECT_EQ(MusicVolume(17), 100);
  EXPECT_EQ(MusicSpeed(17), 100);
  Frame(0.5);
  EXPECT_EQ(Position(17), 0.0);  // loading does not run it
  EXPECT_EQ(Sink().starved(), 0u);
}

TEST_F(MusicTest, NumberChecksComeFirstAndFailuresChangeNothing) {
  LoadMusic(kMp3.c_str(), 17);
  PlayMusic(17);
  Frame(0.2);
  const struct {
    void (*command)();
    std::int32_t code;
  } cases[] = {
      {[] { LoadMusic(kMp3.c_str(), 0); }, 3501},
      {[] { LoadMusic(kMp3.c_str(), 22000001); }, 3501},
      {[] { LoadMusic("no-such-file.mp3", INT_MIN); }, 3501},
      {[] { LoadMusic("no-such-file.mp3", 17); }, 3503},
      {[] { LoadCDMusic(1, 17); }, 3503},
      {[] { LoadCDMusic(0, 5); }, 3508},
      {[] { LoadCDMusic(22000001, 5); }, 3508},
      {[] { PlayMusic(18); }, 3504},
      {[] { StopMusic(-1); }, 3501},
      {[] { DeleteMusic(18); }, 3504},
      {[] { SetMusicSpeed(17, -1); }, 3506},
      {[] { SetMusicVolume(22000001, 50); }, 3501},
      {[] { (void)MusicExist(0); }, 3501},
      {[] { (void)MusicVolume(18); }, 3504},
  };
  for (const auto& c : cases) {
    error_ = 0;
    c.command();
    EXPECT_EQ(error_, c.code);
  }
  EXPECT_EQ(MusicExist(5), 0);
  EXPECT_EQ(MusicSpeed(17), 100);
  EXPECT_EQ(MusicPlaying(17), 1);  // the music in use plays on
  Frame(0.2);
  EXPECT_NEAR(Position(17), 0.4, 0.001);
  error_ = 0;
  EXPECT_EQ(MusicExist(18), 0);
  EXPECT_EQ(error_, 0);
}

TEST_F(MusicTest, FilesThatCannotBeLoadedLeaveTheNumberFree) {
  std::ofstream(folder_ + "/empty.mp3").close();
  std::ofstream(folder_ + "/words.mp3") << "not music at all";
  {
    std::ifstream in(kMp3, std::ios::binary);
    // Cut inside the first frame: nothing decodes.
    std::vector<char> head(100);
    in.read(head.data(), 100);
    std::ofstream(folder_ + "/cut.mp3", std::ios::binary).write(head.data(), 100);
  }
  // A real file behind a name of 260 characters, and one just short enough.
  std::string deep = folder_;
  while (deep.size() < 200) deep += "/" + std::string(40, 'd');
  fs::create_directories(deep);
  const std::string tooLong = deep + "/" + std::string(259 - deep.size(), 'x') + ".mp3";
  const std::string fits = deep + "/" + std::string(254 - deep.size(), 'x') + ".mp3";
  ASSERT_EQ(tooLong.size(), 264u);
  ASSERT_EQ(fits.size(), 259u);
  fs::copy_file(kMp3, tooLong);
  fs::copy_file(kMp3, fits);

  // The Ogg file's headers are refused: libsndfile leaks on it, the load must add nothing.
  const std::string oggLeak = std::string(TA_MUSIC_DATA) + "/ogg-leak.ogg";
  for (const std::string& name : {oggLeak, folder_ + "/empty.mp3", folder_ + "/words.mp3",
                                  folder_ + "/cut.mp3", folder_ + "/missing.mp3", folder_,
                                  tooLong, std::string(), std::string("/dev/zero"),
                                  std::string("/dev/urandom")}) {
    error_ = 0;
    LoadMusic(name.c_str(), 9);
    EXPECT_EQ(error_, 3502) << name;
    EXPECT_EQ(MusicExist(9), 0) << name;
  }
  error_ = 0;
  LoadMusic(nullptr, 9);
  EXPECT_EQ(error_, 3502);
  EXPECT_TRUE(out_.streams().empty());

  const std::string fifo = folder_ + "/fifo.mp3";
  error_ = 0;
  EXPECT_LT(testing_files::SecondsWithFifo(fifo, [&] { LoadMusic(fifo.c_str(), 9); }), 1.0);
  EXPECT_EQ(error_, 3502);
  EXPECT_EQ(MusicExist(9), 0);

  LoadMusic(fits.c_str(), 9);
  EXPECT_EQ(error_, 3502);  // unchanged by success
  EXPECT_EQ(MusicExist(9), 1);
}

TEST_F(MusicTest, PlayEveryFrameNeitherRestartsNorInterrupts) {
  LoadMusic(kMp3.c_str(), 17);
  double last = -1;
  for (int frame = 0; frame < 40; ++frame) {
    PlayMusic(17);
    Frame();
    EXPECT_GT(Position(17), last) << frame;
    last = Position(17);
  }
  EXPECT_NEAR(last, 40 * kFrame, 0.002);
  EXPECT_EQ(Sink().starved(), 0u);
}

TEST_F(MusicTest, FinishedMusicStaysSilentUntilStopRewindsIt) {
  LoadMusic(kMp3.c_str(), 17);
  PlayMusic(17);
  Frame(1.0);
  EXPECT_EQ(MusicPlaying(17), 1);
  Frame(0.2);
  EXPECT_EQ(MusicPlaying(17), 0);

  Sink().clearHeard();
  for (int frame = 0; frame < 20; ++frame) {
    PlayMusic(17);
    Frame();
  }
  EXPECT_EQ(Peak(Sink().heard()), 0.0);
  EXPECT_EQ(MusicPlaying(17), 1);  // set by the call, though nothing more plays

  StopMusic(17);
  EXPECT_EQ(MusicPlaying(17), 0);
  EXPECT_EQ(Position(17), 0.0);
  PlayMusic(17);
  Frame(0.3);
  EXPECT_NEAR(Position(17), 0.3, 0.001);
  EXPECT_NEAR(Peak(Sink().heard()), 0.5, 0.05);
}

TEST_F(MusicTest, LoopingMusicStartsOverAtEveryEnd) {
  LoadMusic(kMp3.c_str(), 17);
  LoopMusic(17);
  EXPECT_EQ(MusicLooping(17), 1);
  int restarts = 0;
  double last = 0;
  for (int frame = 0; frame < 60 * 4; ++frame) {
    Frame();
    if (Position(17) < last) ++restarts;
    last = Position(17);
    ASSERT_EQ(MusicPlaying(17), 1);
  }
  EXPECT_EQ(restarts, 3);
  StopMusic(17);
  EXPECT_EQ(MusicLooping(17), 0);
  Frame(2.0);
  EXPECT_EQ(Position(17), 0.0);
}

// Decoded on the game thread into the sound device, as the headless runner plays music: the
// device's voice never asks for more, so the frame update tops it up. It used to stop for good
// after the first chunk (0.09 s) without ever ending.
TEST_F(MusicTest, MusicDecodedOnTheGameThreadPlaysToItsEndOnTheSoundDevice) {
  auto device = audio::Device::create(audio::DeviceOptions{});
  ASSERT_NE(device, nullptr);
  g_device = device.get();
  table_.sound.Device = [] { return g_device; };
  platform_.toDevice = platform_.deviceOnGameThread = true;
  LoadMusic(kMp3.c_str(), 17);
  PlayMusic(17);
  const auto format = device->outputFormat();
  std::vector<std::int16_t> mix(format.samplesPerSec / 60 * format.channels);
  int frames = 0;
  for (; frames < 120 && MusicPlaying(17); ++frames) {
    device->render(mix.data(), mix.size() / format.channels);
    music::Update();
  }
  EXPECT_NEAR(frames / 60.0, 1.07, 0.05);
  EXPECT_EQ(MusicPlaying(17), 0);
  DeleteMusic(17);
  table_.sound.Device = nullptr;
}

// Audio at open but none after a rewind (here the file is cut short once opened; the kept MP3
// decodes that way for some read sizes): each "complete" answered by a rewind posted the next at
// once, and the frame update never returned. Run in a child with an alarm so a hang fails fast.
TEST_F(MusicTest, LoopingATrackThatYieldsNothingAfterARewindStaysSilentAndReturns) {
  const std::string wav = folder_ + "/short.wav";
  const std::string mp3 = std::string(TA_MUSIC_DATA) + "/loop-music-hang.mp3";
  auto writeWav = [&] {
    // 1000 frames of 16-bit mono at 22050 Hz: all of it decoded when the file opens.
    std::ofstream out(wav, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + 2000);
    out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
    out.write("data", 4);
    u32(2000);
    const std::vector<std::int16_t> samples(1000, 8000);
    out.write(reinterpret_cast<const char*>(samples.data()), 2000);
  };
  for (bool onDevice : {false, true}) {
    for (bool cut : {true, false}) {
      SCOPED_TRACE(std::string(onDevice ? "sound device" : "memory") + (cut ? ", cut WAV" : ", MP3"));
      EXPECT_EXIT(
          {
            alarm(5);
            auto device = audio::Device::create(audio::DeviceOptions{});
            g_device = device.get();
            if (onDevice) {
              table_.sound.Device = [] { return g_device; };
              platform_.toDevice = platform_.deviceOnGameThread = true;
            }
            const auto format = device->outputFormat();
            std::vector<std::int16_t> mix(format.samplesPerSec / 60 * format.channels);
            writeWav();
            LoadMusic(cut ? wav.c_str() : mp3.c_str(), 5);
            if (MusicExist(5) != 1) _exit(2);
            if (cut) fs::resize_file(wav, 0);
            PlayMusic(5);
            StopMusic(5);
            LoopMusic(5);
            for (int frame = 0; frame < 120; ++frame) {
              if (onDevice) device->render(mix.data(), mix.size() / format.channels);
              else out_.advanceSeconds(kFrame);
              music::Update();
            }
            if (MusicLooping(5) != 1) _exit(3);
            // What the cut file plays is the audio decoded at open, once.
            if (cut && !onDevice && Sink().heard().size() > 1000) _exit(4);
            DeleteMusic(5);
            _exit(0);
          },
          ::testing::ExitedWithCode(0), "");
    }
  }
}

TEST_F(MusicTest, PausedMusicIsSkippedWhileLaterMusicIsHandled) {
  LoadMusic(kMp3.c_str(), 17);
  LoadMusic(kMp3.c_str(), 18);
  PlayMusic(17);
  PlayMusic(18);
  out_.advanceSeconds(1.2);  // both reach their end before the update
  PauseMusic(17);
  PlayMusic(17);  // paused stays set
  EXPECT_EQ(MusicPaused(17), 1);
  music::Update();
  EXPECT_EQ(MusicPlaying(17), 1);  // its end is still pending
  EXPECT_EQ(MusicPlaying(18), 0);
  ResumeMusic(17);
  EXPECT_EQ(MusicPaused(17), 0);
  music::Update();
  EXPECT_EQ(MusicPlaying(17), 0);
}

TEST_F(MusicTest, PauseHoldsThePositionAndResumeGoesOn) {
  LoadMusic(kMp3.c_str(), 17);
  LoopMusic(17);
  Frame(0.3);
  PauseMusic(17);
  EXPECT_EQ(MusicPlaying(17), 0);
  Frame(0.5);
  EXPECT_NEAR(Position(17), 0.3, 0.001);
  ResumeMusic(17);
  EXPECT_EQ(MusicPlaying(17), 1);
  EXPECT_EQ(MusicLooping(17), 1);
  Frame(0.2);
  EXPECT_NEAR(Position(17), 0.5, 0.001);
}

TEST_F(MusicTest, VolumeFollowsTheQuarterDecibelScale) {
  const struct {
    int volume;
    std::int32_t hundredths;
  } cases[] = {{100, 0},      {60, -1000},      {1, -2475},          {0, -10000},
               {-5, -10000},  {INT_MIN, -10000}, {150, -10000},     {INT_MAX, -10000},
               {100, 0},      {150, 0}};
  LoadMusic(kMp3.c_str(), 17);
  for (const auto& c : cases) {
    SetMusicVolume(17, c.volume);
    EXPECT_EQ(MusicVolume(17), c.volume);
    EXPECT_EQ(Sink().volume(), c.hundredths) << c.volume;
  }
  EXPECT_EQ(error_, 0);

  // 150 leaves the sound as it was: full here, after silence above.
  PlayMusic(17);
  Frame(0.3);
  EXPECT_NEAR(Peak(Sink().heard()), 0.5, 0.05);
  SetMusicVolume(17, 0);
  Sink().clearHeard();
  Frame(0.3);
  EXPECT_EQ(Peak(Sink().heard()), 0.0);
}

TEST_F(MusicTest, SpeedChangesTheRateAndRunsTheMusic) {
  LoadMusic(kMp3.c_str(), 17);
  SetMusicSpeed(17, 50);
  EXPECT_EQ(MusicSpeed(17), 50);
  EXPECT_EQ(MusicPlaying(17), 0);  // flags untouched, yet it runs
  Frame(0.4);
  EXPECT_NEAR(Position(17), 0.2, 0.001);
  SetMusicSpeed(17, 0);  // refused by the graph without a report
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(MusicSpeed(17), 0);
  Frame(0.2);
  EXPECT_NEAR(Position(17), 0.3, 0.001);
  SetMusicSpeed(17, 200);
  Frame(0.1);
  EXPECT_NEAR(Position(17), 0.5, 0.001);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(MusicTest, DeleteFreesTheNumberAndItsStream) {
  LoadMusic(kMp3.c_str(), 17);
  PlayMusic(17);
  Frame(0.1);
  DeleteMusic(17);
  EXPECT_EQ(MusicExist(17), 0);
  EXPECT_TRUE(out_.streams().empty());
  LoadMusic(kMp3.c_str(), 17);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(MusicPlaying(17), 0);
  table_.modules[kModuleMusic].Destructor();
  EXPECT_EQ(MusicExist(17), 0);
  EXPECT_TRUE(out_.streams().empty());
}

TEST_F(MusicTest, CdTracksWithoutADiscAnswerNothing) {
  EXPECT_EQ(CDTrackCount(), 0);
  LoadCDMusic(3, 5);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(MusicExist(5), 1);
  EXPECT_EQ(MusicVolume(5), 0);
  EXPECT_EQ(MusicSpeed(5), 0);
  LoopMusic(5);
  EXPECT_EQ(MusicPlaying(5), 1);
  Frame(0.5);
  EXPECT_EQ(MusicPlaying(5), 1);  // no answer changes nothing
  EXPECT_TRUE(out_.streams().empty());
  SetMusicSpeed(5, 50);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "SetMusicSpeed - invalid pMediaPosition interface");
  EXPECT_EQ(MusicSpeed(5), 0);
  StopMusic(5);
  EXPECT_EQ(MusicPlaying(5), 0);
}

TEST_F(MusicTest, CdTrackPlaysFromTheImageAndLoops) {
  music::UseCdSource(WriteCdImage(folder_, 2));
  EXPECT_EQ(CDTrackCount(), 0);  // not opened yet
  LoadCDMusic(1, 5);
  EXPECT_EQ(CDTrackCount(), 2);
  LoadMusic(kMp3.c_str(), 6);
  PlayMusic(5);
  Frame(0.5);
  ASSERT_EQ(out_.streams().size(), 2u);
  EXPECT_NEAR(Peak(Sink(1).heard()), 0.125, 0.01);  // track 1
  Frame(0.6);
  EXPECT_EQ(MusicPlaying(5), 0);  // the device reported "stopped"

  SetMusicVolume(5, 50);
  EXPECT_EQ(MusicVolume(5), 50);
  LoopMusic(5);
  int restarts = 0;
  for (int frame = 0; frame < 150; ++frame) {
    const auto before = out_.streams().size() > 1 ? Sink(1).framesPlayed() : 0;
    Frame();
    if (out_.streams().size() > 1 && Sink(1).framesPlayed() < before) ++restarts;
  }
  EXPECT_GE(restarts, 2);
  EXPECT_EQ(MusicPlaying(5), 1);
  EXPECT_NEAR(Peak(Sink(1).heard()), 0.0625, 0.01);  // half volume from the loop on
  StopMusic(5);
  EXPECT_EQ(out_.streams().size(), 1u);
}


TEST_F(MusicTest, StreamsIntoTheSoundModulesDeviceOrKeepsTimeWithoutOne) {
  // Without any device the music plays silently in real time and still ends.
  platform_.toDevice = true;
  LoadMusic(kMp3.c_str(), 17);
  ASSERT_EQ(MusicExist(17), 1);
  SetMusicSpeed(17, 2000);  // twenty times as fast: ends after about 50 ms
  PlayMusic(17);
  for (int i = 0; i < 200 && MusicPlaying(17); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    music::Update();
  }
  EXPECT_EQ(MusicPlaying(17), 0);
  DeleteMusic(17);

  auto device = audio::Device::create(audio::DeviceOptions{});
  ASSERT_NE(device, nullptr);
  g_device = device.get();
  table_.sound.Device = [] { return g_device; };
  LoadMusic(kMp3.c_str(), 17);
  SetMusicVolume(17, 76);  // -6 dB
  PlayMusic(17);
  const auto format = device->outputFormat();
  std::vector<std::int16_t> mix(format.samplesPerSec / 50 * format.channels);
  int peak = 0, blocks = 0;
  for (; blocks < 150 && MusicPlaying(17); ++blocks) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->render(mix.data(), mix.size() / format.channels);
    for (std::int16_t v : mix) peak = std::max(peak, std::abs(int(v)));
    music::Update();
  }
  EXPECT_EQ(MusicPlaying(17), 0);
  EXPECT_NEAR(blocks * 0.02, 1.0, 0.1);
  EXPECT_NEAR(peak / 32768.0, 0.25, 0.05);
  DeleteMusic(17);
  table_.sound.Device = nullptr;
}

}  // namespace
