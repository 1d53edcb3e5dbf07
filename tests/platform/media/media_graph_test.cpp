/*
 * Tests the media playback graph against a MemoryOutput whose clock moves only when the test calls
 * advance or advanceSeconds, so most timing is simulated and exact; the worker-thread and device
 * tests also sleep in real time. Tones are written with libsndfile into a TempDir, or taken from
 * the one-second MP3 under TA_MUSIC_DATA. Each is opened with Graph::render, started with run(),
 * and stepped until CountComplete drains a kComplete event from the graph. The checks cover
 * duration, position under run, pause, stop, seek and rate, volume scaling, refusal of undecodable
 * input, queue reuse in the Streamer, and mixing through the sound device.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/device.h"
#include "platform/media/device_output.h"
#include "platform/media/graph.h"
#include "platform/media/memory_output.h"
#include "platform/media/sample_source.h"
#include "platform/media/streamer.h"

namespace fs = std::filesystem;
using media::Event;
using media::Graph;
using media::MemoryOutput;
using media::MemorySink;
using media::PlayState;

namespace {

const std::string kMp3 = std::string(TA_MUSIC_DATA) + "/tone_1s.mp3";
// The worker-thread tests pass true as the first field. These options pass false and are used
// wherever the test steps the output by hand.
constexpr media::StreamOptions kPumped{false, 0.5};

// Each instance gets its own directory, so generated files from separate tests never share names.
// The destructor deletes the directory and everything written into it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in this writable array in place, which is why it is a
    // char array and not a string literal.
    char pattern[] = "/tmp/ta_media_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A sine written through libsndfile in the given format; false when the format is not built in.
bool WriteTone(const std::string& path, int format, int rate, int channels, double seconds,
               double amplitude = 0.5) {
  // sf_open in write mode reads the rate, channel count and format from this struct, so it starts
  // zeroed.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // A format missing from this libsndfile build fails here. Callers wrap the call in ASSERT_TRUE
  // so the case is reported by name.
  if (!file) return false;
  // The frame count truncates, e.g. 0.6 s at 22050 Hz gives 13230 frames. A length of 0 seconds
  // gives an empty file, which the refusal test relies on.
  const auto frames = static_cast<sf_count_t>(seconds * rate);
  std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
  for (sf_count_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      samples[f * channels + c] = static_cast<float>(amplitude * std::sin(2 * M_PI * 440 * f / rate));
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  return true;
}

// Largest absolute sample value, or 0 for an empty vector. The tests compare it with the tone
// amplitude after volume.
double Peak(const std::vector<float>& samples) {
  double peak = 0;
  for (float s : samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
  return peak;
}

// Drains every pending event without waiting and counts only completions. Other events are thrown
// away, so a later call sees only events raised after this one.
int CountComplete(Graph& graph) {
  int complete = 0;
  Event e;
  while (graph.getEvent(e, 0)) complete += e.code == media::event::kComplete;
  return complete;
}

// Plays until the end arrives or the limit passes; returns the seconds it took.
double PlayToEnd(MemoryOutput& out, Graph& graph, double limit = 30.0) {
  double elapsed = 0;
  while (elapsed < limit) {
    out.advanceSeconds(0.05);
    elapsed += 0.05;
    if (CountComplete(graph) > 0) return elapsed;
  }
  return -1;
}

TEST(MediaGraph, RendersEachFormatAndPlaysItToTheEnd) {
  TempDir dir;
  struct Case {
    const char* name;
    int format;
    int rate;
    int channels;
  };
  const Case cases[] = {
      {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
      {"tone.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2},
      {"six.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6},
  };
  // The MP3 fixture lasts one second; each generated tone lasts 0.6 s.
  std::vector<std::pair<std::string, double>> files = {{kMp3, 1.0}};
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(WriteTone(path, c.format, c.rate, c.channels, 0.6)) << c.name;
    files.emplace_back(path, 0.6);
  }
  for (const auto& [path, seconds] : files) {
    SCOPED_TRACE(path);
    MemoryOutput out;
    auto graph = Graph::render(path, out, kPumped);
    ASSERT_NE(graph, nullptr);
    EXPECT_NEAR(graph->duration(), seconds, 0.1);
    // Each file opens exactly one stream, and six.wav must come out with at most two channels.
    ASSERT_EQ(out.streams().size(), 1u);
    EXPECT_LE(out.streams()[0]->channels(), 2u);
    EXPECT_EQ(graph->state(), PlayState::Stopped);
    graph->run();
    const double took = PlayToEnd(out, *graph);
    // The 0.15 s tolerance covers the 50 ms step size plus decoder padding.
    EXPECT_NEAR(took, seconds, 0.15);
    EXPECT_NEAR(Peak(out.streams()[0]->heard()), 0.5, 0.1);
    // A stream that ran out of queued audio during a manual advance would raise this count.
    EXPECT_EQ(out.streams()[0]->starved(), 0u);
  }
}

// Every input below must fail with a non-empty reason and leave no stream in the output. The
// inputs are a missing path, an empty file, text, random bytes, the first 100 bytes of a real MP3,
// a zero-length WAV, and a directory.
TEST(MediaGraph, RefusesWhatItCannotDecode) {
  TempDir dir;
  std::ofstream(dir.File("empty.mp3")).close();
  std::ofstream(dir.File("text.mp3")) << "this is not a song, just words\n";
  {
    std::ofstream noise(dir.File("noise.mp3"), std::ios::binary);
    std::uint32_t x = 12345;
    // A fixed linear congruential sequence, so the noise is the same on every run. Only its top
    // byte is written.
    for (int i = 0; i < 20000; ++i) noise.put(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  }
  {
    std::ifstream in(kMp3, std::ios::binary);
    std::vector<char> head(100);
    in.read(head.data(), 100);
    std::ofstream(dir.File("cut.mp3"), std::ios::binary).write(head.data(), 100);
  }
  ASSERT_TRUE(WriteTone(dir.File("silent.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0));
  fs::create_directory(dir.File("folder.mp3"));
  for (const char* name : {"missing.mp3", "empty.mp3", "text.mp3", "noise.mp3", "cut.mp3",
                           "silent.wav", "folder.mp3"}) {
    MemoryOutput out;
    std::string why;
    EXPECT_EQ(Graph::render(dir.File(name), out, kPumped, &why), nullptr) << name;
    EXPECT_FALSE(why.empty()) << name;
    EXPECT_TRUE(out.streams().empty()) << name;
  }
}

// Position is in seconds and moves only while running. Pause and stop both freeze it, and stop
// keeps it where it was.
TEST(MediaGraph, ControlMovesThePositionOnlyWhileRunning) {
  MemoryOutput out;
  auto graph = Graph::render(kMp3, out, kPumped);
  ASSERT_NE(graph, nullptr);
  out.advanceSeconds(0.2);
  EXPECT_EQ(graph->position(), 0.0);  // stopped after rendering

  graph->run();
  out.advanceSeconds(0.2);
  EXPECT_NEAR(graph->position(), 0.2, 0.001);

  graph->pause();
  EXPECT_EQ(graph->state(), PlayState::Paused);
  out.advanceSeconds(0.2);
  EXPECT_NEAR(graph->position(), 0.2, 0.001);

  graph->run();
  out.advanceSeconds(0.1);
  EXPECT_NEAR(graph->position(), 0.3, 0.001);

  graph->stop();
  out.advanceSeconds(0.2);
  EXPECT_NEAR(graph->position(), 0.3, 0.001);  // stopping does not rewind

  // Seeking moves the start only: the stream still plays on to the end of the file.
  ASSERT_TRUE(graph->setPosition(0.5));
  EXPECT_NEAR(graph->position(), 0.5, 0.001);
  graph->run();
  // Starting at 0.5 s, only the remaining duration - 0.5 seconds plays before the completion
  // event.
  EXPECT_NEAR(PlayToEnd(out, *graph), graph->duration() - 0.5, 0.1);
  EXPECT_FALSE(graph->setPosition(-1));
  EXPECT_FALSE(graph->setPosition(NAN));
}

// On the one-second MP3 the end falls between 0.9 s and 1.4 s of advancing. It raises exactly one
// kComplete, and the graph stays Running but sends no further samples.
TEST(MediaGraph, CompletionIsOneEventAndSeekingToZeroPlaysAgain) {
  MemoryOutput out;
  auto graph = Graph::render(kMp3, out, kPumped);
  ASSERT_NE(graph, nullptr);
  graph->run();
  out.advanceSeconds(0.9);
  EXPECT_EQ(CountComplete(*graph), 0);
  out.advanceSeconds(0.5);
  EXPECT_EQ(CountComplete(*graph), 1);
  out.advanceSeconds(0.5);
  EXPECT_EQ(CountComplete(*graph), 0);  // once per end; the end stays silent
  EXPECT_EQ(graph->state(), PlayState::Running);

  MemorySink* sink = out.streams()[0];
  sink->clearHeard();
  out.advanceSeconds(0.2);
  EXPECT_TRUE(sink->heard().empty());

  // Seeking back to 0 from the end restarts sound without another run(). 0.2 s later the position
  // is 0.2 and the peak is back above 0.3.
  ASSERT_TRUE(graph->setPosition(0));
  out.advanceSeconds(0.2);
  EXPECT_NEAR(graph->position(), 0.2, 0.001);
  EXPECT_GT(Peak(sink->heard()), 0.3);
  EXPECT_GT(PlayToEnd(out, *graph), 0.7);

  // A paused graph at its end reports nothing.
  ASSERT_TRUE(graph->setPosition(0));
  graph->pause();
  out.advanceSeconds(2);
  EXPECT_EQ(CountComplete(*graph), 0);
}

// A ramp whose reads are counted: frame f holds f / frames.
class CountingSource final : public media::SampleSource {
 public:
  // The counter is owned by the caller and must outlive the source. Every read adds the frames it
  // returned, so the test can see whether the Streamer decoded anything.
  explicit CountingSource(std::size_t* framesRead) : framesRead_(framesRead) {}
  std::uint32_t channels() const override { return 1; }
  std::uint32_t sampleRate() const override { return 22050; }
  std::uint64_t frames() const override { return kFrames; }
  // Writes the ramp value next_ / kFrames and stops at kFrames, returning fewer frames than asked,
  // or 0 once the end is reached.
  std::size_t read(float* out, std::size_t count) override {
    std::size_t n = 0;
    for (; n < count && next_ < kFrames; ++n, ++next_) out[n] = static_cast<float>(next_) / kFrames;
    *framesRead_ += n;
    return n;
  }
  // Clamps past-the-end targets to kFrames and always succeeds.
  bool seek(std::uint64_t frame) override {
    next_ = std::min<std::uint64_t>(frame, kFrames);
    return true;
  }
  // Four seconds at 22050 Hz, 88200 frames.
  static constexpr std::uint64_t kFrames = 22050 * 4;

 private:
  std::size_t* framesRead_;
  std::uint64_t next_ = 0;
};

// A stopped track is rewound on every stop; rewinding to where it already is must not throw
// the queue away and decode it again, and the sound that follows is unchanged.
TEST(MediaGraph, SeekingToThePresentPositionKeepsTheQueue) {
  MemoryOutput out;
  std::size_t framesRead = 0;
  auto streamer = media::Streamer::create(std::make_unique<CountingSource>(&framesRead), out, kPumped);
  ASSERT_NE(streamer, nullptr);
  // Streamer::create already reads ahead, so the count is above zero before anything plays.
  const std::size_t primed = framesRead;
  ASSERT_GT(primed, 0u);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(streamer->seek(0));
  EXPECT_EQ(framesRead, primed);

  streamer->run();
  // 2205 frames is 0.1 s at 22050 Hz. Seeking there reads nothing new, and the next heard sample
  // is 2205 / 88200 = 0.025.
  out.advance(2205);
  EXPECT_EQ(streamer->position(), 2205u);
  const std::size_t before = framesRead;
  ASSERT_TRUE(streamer->seek(2205));
  EXPECT_EQ(framesRead, before);
  MemorySink* sink = out.streams()[0];
  sink->clearHeard();
  out.advance(10);
  ASSERT_FALSE(sink->heard().empty());
  EXPECT_FLOAT_EQ(sink->heard()[0], 2205.0f / CountingSource::kFrames);

  // A real move still drops the queue and reads from the new place.
  ASSERT_TRUE(streamer->seek(0));
  EXPECT_GT(framesRead, before);
  sink->clearHeard();
  out.advance(10);
  ASSERT_FALSE(sink->heard().empty());
  EXPECT_FLOAT_EQ(sink->heard()[0], 0.0f);
}

// At rate 0.5, 0.4 s of output moves the position 0.2 s. At rate 2.0, another 0.1 s adds 0.2,
// giving 0.4. Zero, negative, 1000, NaN and infinity are refused and leave the rate at 2.0.
TEST(MediaGraph, RateChangesSpeedAndRefusesNonsense) {
  MemoryOutput out;
  auto graph = Graph::render(kMp3, out, kPumped);
  ASSERT_NE(graph, nullptr);
  graph->run();
  ASSERT_TRUE(graph->setRate(0.5));
  out.advanceSeconds(0.4);
  EXPECT_NEAR(graph->position(), 0.2, 0.001);
  ASSERT_TRUE(graph->setRate(2.0));
  out.advanceSeconds(0.1);
  EXPECT_NEAR(graph->position(), 0.4, 0.001);
  for (double bad : {0.0, -1.0, 1000.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
    EXPECT_FALSE(graph->setRate(bad)) << bad;
  }
  EXPECT_EQ(graph->rate(), 2.0);
}

TEST(MediaGraph, VolumeScalesTheSoundAndRefusesBoosts) {
  struct Case {
    std::int32_t volume;
    bool accepted;
    double peak;
  };
  // The expected peaks treat volume as hundredths of a decibel. -2000 is -20 dB, a tenth of 0.5;
  // -10000 is silence. Positive values and values below -10000 are refused, and the tone then
  // plays at full 0.5.
  const Case cases[] = {{0, true, 0.5},         {-2000, true, 0.05}, {-10000, true, 0.0},
                        {1, false, 0.5},        {250, false, 0.5},   {-10001, false, 0.5},
                        {INT32_MIN, false, 0.5}};
  for (const Case& c : cases) {
    MemoryOutput out;
    auto graph = Graph::render(kMp3, out, kPumped);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->setVolume(c.volume), c.accepted) << c.volume;
    graph->run();
    out.advanceSeconds(0.5);
    // The tolerance is 10% of the expected peak plus 1e-6, so the silent case must be essentially
    // zero.
    EXPECT_NEAR(Peak(out.streams()[0]->heard()), c.peak, 0.1 * c.peak + 1e-6) << c.volume;
  }
}

TEST(MediaGraph, WorkerThreadKeepsTheStreamFed) {
  MemoryOutput out;
  // With true as the first option a worker fills the queue in the background, so the test waits in
  // real time rather than assuming the queue is filled.
  auto graph = Graph::render(kMp3, out, media::StreamOptions{true, 0.5});
  ASSERT_NE(graph, nullptr);
  MemorySink* sink = out.streams()[0];
  // The worker queues at least a quarter second ahead of the play position.
  for (int i = 0; i < 100 && sink->queued() < 22050 / 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(sink->queued(), 22050u / 4);
  graph->run();
  // Real time in 20 ms steps: the queue never runs dry while the file lasts.
  bool complete = false;
  // Up to 200 steps of 20 ms of sleep and 20 ms of output, about 4 s at most, for the one-second
  // file.
  for (int step = 0; step < 200 && !complete; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    out.advanceSeconds(0.02);
    complete = CountComplete(*graph) > 0;
  }
  EXPECT_TRUE(complete);
  EXPECT_EQ(sink->starved(), 0u);
  EXPECT_NEAR(graph->position(), graph->duration(), 0.1);
}

// A five-second WAV is either truncated to 100 bytes or deleted 0.1 s after playback starts. Each
// step advances 20 ms of output per 2 ms of sleep, so output runs about ten times faster than real
// time.
TEST(MediaGraph, FileCutShortOrDeletedWhilePlayingEndsCleanly) {
  TempDir dir;
  for (bool truncate : {true, false}) {
    const std::string path = dir.File("long.wav");
    ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 5.0));
    MemoryOutput out;
    auto graph = Graph::render(path, out, media::StreamOptions{true, 0.5});
    ASSERT_NE(graph, nullptr);
    graph->run();
    out.advanceSeconds(0.1);
    if (truncate) {
      ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    } else {
      fs::remove(path);
    }
    bool complete = false;
    for (int step = 0; step < 500 && !complete; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      out.advanceSeconds(0.02);
      complete = CountComplete(*graph) > 0;
    }
    EXPECT_TRUE(complete) << truncate;
    // Cut short: only what was already queued plays; deleted: the open file plays out.
    if (truncate) {
      EXPECT_LT(graph->position(), 1.5);
    } else {
      // A deleted file stays readable through its open descriptor on POSIX, so the full 5 s still
      // plays.
      EXPECT_NEAR(graph->position(), 5.0, 0.01);
    }
  }
}

TEST(MediaGraph, PlaysThroughTheSoundDeviceMixer) {
  auto device = audio::Device::create(audio::DeviceOptions{});
  ASSERT_NE(device, nullptr);
  const auto format = device->outputFormat();
  ASSERT_EQ(format.bitsPerSample, 16);
  media::DeviceOutput out(*device);
  auto graph = Graph::render(kMp3, out, media::StreamOptions{true, 0.5});
  ASSERT_NE(graph, nullptr);
  // -600 is about -6 dB, so the 0.5 tone should mix near 0.25 of full scale.
  ASSERT_TRUE(graph->setVolume(-600));  // half amplitude
  graph->run();
  // One block is 20 ms of device frames, and mixed counts those 20 ms blocks until completion.
  const std::size_t block = format.samplesPerSec / 50;
  std::vector<std::int16_t> mix(block * format.channels);
  int peak = 0;
  double mixed = 0;
  bool complete = false;
  while (!complete && mixed < 3.0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(device->render(mix.data(), block));
    mixed += 0.02;
    for (std::int16_t s : mix) peak = std::max(peak, std::abs(static_cast<int>(s)));
    complete = CountComplete(*graph) > 0;
  }
  EXPECT_TRUE(complete);
  EXPECT_NEAR(mixed, graph->duration(), 0.1);
  // Dividing by 32768 maps the 16-bit peak onto the -1..1 range used elsewhere.
  EXPECT_NEAR(peak / 32768.0, 0.25, 0.05);
}

}  // namespace
