// Capture devices: the headless one records exactly the scripted source for the time the
// virtual clock moved; the SDL one records from the input device (SDL's disk driver here).
#include "platform/audio/capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/codec/wave_reader.h"
#include "wav_builder.h"

namespace {

namespace fs = std::filesystem;
using codec_test::WavBuilder;

// Each test gets its own temporary folder and a virtual clock in milliseconds, starting at 1000,
// that headless devices read; moving now_ forward stands for time passing.
class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern holds the created folder's path afterwards.
    char pattern[] = "/tmp/ta_capture_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<audio::CaptureDevice> Headless(std::shared_ptr<const audio::CaptureSource> s = nullptr) {
    // The clock lambda captures this, so a device must not outlive its fixture; the tests with no
    // source record all-zero samples.
    return audio::makeHeadlessCaptureDevice([this] { return now_; }, std::move(s));
  }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::string folder_;
  std::uint64_t now_ = 1000;
};

// Steps of 3 from -5000 give distinct values, so a wrong offset into the source shows up in the
// comparison.
std::vector<std::int16_t> Ramp(std::size_t n) {
  std::vector<std::int16_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>(i * 3 - 5000);
  return v;
}

// Frames recorded are the smaller of duration and waited time at 22050 Hz mono: 2000 ms is 44100
// frames, 1000 ms is 22050, 1 ms rounds down from 22.05 to 22, and a zero duration or no waiting
// records nothing.
TEST_F(Capture, NMillisecondsOfTheClockHoldExactlyNMillisecondsOfSamples) {
  const struct {
    std::uint32_t duration, waited;
    std::size_t frames;
  } cases[] = {
      {2000, 2000, 44100}, {2000, 5000, 44100},  // stops by itself
      {2000, 1000, 22050}, {1, 1, 22},           {5000, 0, 0}, {0, 100, 0},
  };
  for (const auto& c : cases) {
    auto device = Headless();
    ASSERT_TRUE(device->record(c.duration));
    now_ += c.waited;
    // recorded() is read without stopping, so it reflects only the time the clock has moved.
    const std::vector<std::int16_t> got = device->recorded();
    EXPECT_EQ(got.size(), c.frames) << c.duration << " " << c.waited;
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](std::int16_t s) { return s == 0; }));
  }
}

TEST_F(Capture, StopKeepsWhatWasRecordedAndANewRecordingStartsAfresh) {
  auto device = Headless(audio::makeSampleSource(Ramp(50000)));
  EXPECT_TRUE(device->recorded().empty());  // nothing before the first recording
  device->record(3000);
  now_ += 500;
  device->stop();
  now_ += 2000;
  // Stopping after 500 ms keeps 11025 frames; the 2000 ms after the stop add none.
  EXPECT_EQ(device->recorded(), std::vector<std::int16_t>(Ramp(11025)));
  device->record(100);
  now_ += 100;
  // The new 100 ms recording holds 2205 frames read from the source's start again, not a
  // continuation after frame 11025.
  EXPECT_EQ(device->recorded(), std::vector<std::int16_t>(Ramp(2205)));
}

TEST_F(Capture, ASourceIsHeardFromItsStartThenSilence) {
  // 22050 / 551.25 is exactly 40 frames a period, and amplitude 0.5 puts the quarter-period peak
  // at 16384.
  auto device = Headless(audio::makeToneSource(551.25, 0.5));  // 40 frames a period
  device->record(1000);
  now_ += 1000;
  const std::vector<std::int16_t> got = device->recorded();
  ASSERT_EQ(got.size(), 22050u);
  const struct {
    std::size_t frame;
    int sample;
  } expected[] = {{0, 0}, {10, 16384}, {20, 0}, {30, -16384}, {40, 0}, {22010, 16384}};
  for (const auto& e : expected) EXPECT_EQ(got[e.frame], e.sample) << e.frame;

  std::int16_t tail[4] = {1, 1, 1, 1};
  // Reading 4 frames from frame 1 of the two-sample source gives 8 and then zeros, overwriting the
  // 1s.
  audio::makeSampleSource({7, 8})->read(1, tail, 4);
  EXPECT_EQ(std::vector<std::int16_t>(tail, tail + 4), (std::vector<std::int16_t>{8, 0, 0, 0}));
}

TEST_F(Capture, SaveWritesAWavOfTheRecording) {
  auto device = Headless(audio::makeSampleSource(Ramp(3000)));
  device->record(100);
  now_ += 100;
  const std::string path = folder_ + "/rec.wav";
  ASSERT_TRUE(device->save(path));
  codec::WaveReader reader;
  ASSERT_EQ(reader.open(path), codec::OpenResult::Ok);
  EXPECT_EQ(reader.format(), codec::WaveFormat::pcm(1, 22050, 16));
  const std::vector<std::uint8_t> data = reader.readAllData();
  // 100 ms at 22050 Hz is 2205 frames of 2 bytes.
  ASSERT_EQ(data.size(), 2205u * 2);
  std::vector<std::int16_t> samples(2205);
  std::memcpy(samples.data(), data.data(), data.size());
  EXPECT_EQ(samples, Ramp(2205));
  // The file is a 44-byte header plus the 4410 bytes of samples.
  EXPECT_EQ(fs::file_size(path), 44u + 4410u);

  fs::create_symlink(path, folder_ + "/link.wav");
  // Save refuses a symbolic link as the target, and a folder that does not exist.
  EXPECT_FALSE(device->save(folder_ + "/link.wav"));
  EXPECT_FALSE(device->save(folder_ + "/missing/rec.wav"));
}

TEST_F(Capture, AWavFileIsMixedDownAndResampledForTheSource) {
  // Stereo 44100 Hz: left i, right 3i; heard as their mean at every other frame.
  std::vector<std::uint8_t> stereo;
  // Stored as unsigned 16-bit words, but the values fit in the signed range, so left is 10i and
  // right 30i.
  for (int i = 0; i < 100; ++i) {
    WavBuilder::U16(stereo, static_cast<std::uint16_t>(i * 10));
    WavBuilder::U16(stereo, static_cast<std::uint16_t>(i * 30));
  }
  const std::string path =
      write("stereo.wav", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(2, 44100, 16)).Chunk("data", stereo).bytes());
  auto source = audio::loadCaptureSource(path);
  ASSERT_NE(source, nullptr);
  std::int16_t got[52];
  source->read(0, got, 52);
  // Output frame i comes from input frame 2i, whose channel mean is 20 * 2i; 100 input frames give
  // 50 output frames.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(got[i], 2 * i * 20) << i;
  EXPECT_EQ(got[50], 0);  // past the end: silence

  const std::string eight =
      write("eight.wav", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 8)).Chunk("data", {0x80, 0xFF, 0x00}).bytes());
  auto source8 = audio::loadCaptureSource(eight);
  ASSERT_NE(source8, nullptr);
  source8->read(0, got, 3);
  // 8-bit samples are unsigned around 0x80, so 0x80, 0xFF and 0x00 become 0, 127 * 256 and -128 *
  // 256.
  EXPECT_EQ(std::vector<std::int16_t>(got, got + 3), (std::vector<std::int16_t>{0, 127 * 256, -128 * 256}));
  // A name given on the command line may be a link, as --input's may.
  fs::create_symlink(eight, folder_ + "/link.wav");
  auto linked = audio::loadCaptureSource(folder_ + "/link.wav");
  ASSERT_NE(linked, nullptr);
  linked->read(0, got, 3);
  EXPECT_EQ(got[1], 127 * 256);

  // A fifo, a link to it, a missing file, a folder and a 3-byte file without a WAV header all give
  // no source, unlike the link to a regular file above.
  ASSERT_EQ(::mkfifo((folder_ + "/fifo").c_str(), 0600), 0);
  fs::create_symlink(folder_ + "/fifo", folder_ + "/fifo-link.wav");
  for (const std::string& bad : {folder_ + "/fifo", folder_ + "/fifo-link.wav", folder_ + "/missing.wav", folder_,
                                 write("junk.wav", {1, 2, 3})})
    EXPECT_EQ(audio::loadCaptureSource(bad), nullptr) << bad;
}

// With SDL's disk driver, SDL_DISKAUDIOFILEIN names the file the input reads and
// SDL_DISKAUDIODELAY sets the pause in milliseconds between its reads.
TEST_F(Capture, SdlRecordsFromTheInputDevice) {
  // The disk driver's input is a raw file in the format the device was opened with.
  const std::vector<std::int16_t> heard = Ramp(8000);
  const std::string input = folder_ + "/input.raw";
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(heard.data()), static_cast<std::streamsize>(heard.size() * 2));
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "5", 1);
  // Only the driver choice is cleared after creation, so later tests are not forced onto the disk
  // driver.
  auto device = audio::makeSdlCaptureDevice();
  ::unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(device, nullptr);
  // 200 ms at 22050 Hz is 4410 frames.
  ASSERT_TRUE(device->record(200));
  std::vector<std::int16_t> got;
  // Polls every 5 ms for at most 400 rounds, about 2 seconds, until the recording is full.
  for (int i = 0; i < 400 && got.size() < 4410; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    got = device->recorded();
  }
  ASSERT_EQ(got.size(), 4410u);  // 200 ms, then it stopped by itself
  EXPECT_EQ(got, std::vector<std::int16_t>(heard.begin(), heard.begin() + 4410));
  // Waiting 50 ms longer shows the recording stopped itself at 4410 frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(device->recorded().size(), 4410u);
  device->stop();
  device.reset();

  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // With an unknown driver, creation returns null.
  EXPECT_EQ(audio::makeSdlCaptureDevice(), nullptr);
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
