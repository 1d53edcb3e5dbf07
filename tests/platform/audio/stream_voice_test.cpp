// The streaming voice: frames queued by a producer play in order at the voice's rate and
// volume; running dry is silence and the stream goes on from the next frame.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "headless_device.h"

namespace {

using audio::Result;
using namespace audio_test;

std::unique_ptr<audio::StreamVoice> MakeStream(audio::Device& device, std::uint32_t channels,
                                               std::uint32_t rate, std::uint32_t capacity = 1024) {
  std::unique_ptr<audio::StreamVoice> stream;
  EXPECT_EQ(device.createStream(channels, rate, capacity, stream), Result::Ok);
  return stream;
}

TEST(StreamVoice, PlaysQueuedFramesAndUnderrunsIntoSilence) {
  auto device = MakeDevice();
  auto stream = MakeStream(*device, 2, 22050);
  const std::vector<std::int16_t> first = {100, -100, 200, -200, 300, -300};
  ASSERT_EQ(stream->write(first.data(), 3), 3u);
  EXPECT_EQ(render(*device, 2), std::vector<std::int16_t>(4, 0));  // not playing yet
  stream->play();
  // Three frames queued, five asked for: the third waits for its successor, then silence.
  EXPECT_EQ(render(*device, 5), (std::vector<std::int16_t>{100, -100, 200, -200, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(stream->underruns(), 1u);
  EXPECT_EQ(stream->framesPlayed(), 2u);

  // Data arrives again: playback resumes at the frame where it stopped, nothing skipped.
  const std::vector<std::int16_t> more = {400, -400, 500, -500};
  ASSERT_EQ(stream->write(more.data(), 2), 2u);
  stream->endOfStream();
  EXPECT_EQ(render(*device, 4), (std::vector<std::int16_t>{300, -300, 400, -400, 500, -500, 0, 0}));
  EXPECT_EQ(stream->underruns(), 1u);  // running out at the end of the stream is no underrun
  EXPECT_TRUE(stream->drained());
  EXPECT_EQ(stream->framesPlayed(), 5u);
}

TEST(StreamVoice, AppliesItsVolumeRateAndSourceRate) {
  auto device = MakeDevice();
  std::vector<std::int16_t> ramp(64);
  for (int i = 0; i < 64; ++i) ramp[i] = static_cast<std::int16_t>(1000 * i);

  auto slow = MakeStream(*device, 1, 11025);  // half the output rate: midpoints in between
  ASSERT_EQ(slow->write(ramp.data(), 64), 64u);
  slow->play();
  auto out = render(*device, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], 500 * i) << i;
  slow->pause();

  auto fast = MakeStream(*device, 1, 22050);
  ASSERT_EQ(fast->write(ramp.data(), 64), 64u);
  ASSERT_EQ(fast->setRate(2.0), Result::Ok);
  ASSERT_EQ(fast->setVolume(-2000), Result::Ok);
  fast->play();
  out = render(*device, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[2 * i + 1], 200 * i) << i;
  EXPECT_EQ(fast->framesPlayed(), 10u);

  fast->flush();
  EXPECT_EQ(fast->framesPlayed(), 0u);
  EXPECT_EQ(fast->writableFrames(), 1024u);
  EXPECT_EQ(render(*device, 2), std::vector<std::int16_t>(4, 0));

  EXPECT_EQ(fast->setRate(std::nan("")), Result::InvalidParam);
  EXPECT_EQ(fast->setRate(0.0), Result::InvalidParam);
  EXPECT_EQ(fast->setVolume(1), Result::InvalidParam);
  std::unique_ptr<audio::StreamVoice> bad;
  EXPECT_EQ(device->createStream(0, 22050, 1024, bad), Result::InvalidParam);
  EXPECT_EQ(device->createStream(3, 22050, 1024, bad), Result::InvalidParam);
  EXPECT_EQ(device->createStream(2, 0, 1024, bad), Result::InvalidParam);
  EXPECT_EQ(device->createStream(2, 22050, 0, bad), Result::InvalidParam);
  EXPECT_EQ(device->createStream(2, 22050, 0xFFFFFFFFu, bad), Result::InvalidParam);
}

TEST(StreamVoice, RingRefusesWhatDoesNotFit) {
  auto device = MakeDevice();
  auto stream = MakeStream(*device, 1, 22050, 100);  // rounded up to 128 frames
  std::vector<std::int16_t> block(300, 1);
  EXPECT_EQ(stream->write(block.data(), 300), 128u);
  EXPECT_EQ(stream->writableFrames(), 0u);
  EXPECT_EQ(stream->write(block.data(), 1), 0u);
  stream->play();
  render(*device, 28);
  EXPECT_EQ(stream->writableFrames(), 28u);  // the frames played are free again
  EXPECT_EQ(stream->write(static_cast<const std::int16_t*>(nullptr), 5), 0u);
}

// A producer thread against the mixer: every frame comes out once, in order, whatever the
// timing; gaps are only ever silence.
TEST(StreamVoice, ProducerThreadAndMixerNeverLoseOrRepeatFrames) {
  auto device = MakeDevice(128);
  auto stream = MakeStream(*device, 1, 22050, 256);
  constexpr int kFrames = 30000;
  std::thread producer([&] {
    int next = 0;
    std::int16_t chunk[97];
    while (next < kFrames) {
      const int n = std::min<int>(97, kFrames - next);
      for (int i = 0; i < n; ++i) chunk[i] = static_cast<std::int16_t>((next + i) % 30000 + 1);
      int done = 0;
      while (done < n) {
        done += static_cast<int>(stream->write(chunk + done, static_cast<std::size_t>(n - done)));
        if (done < n) std::this_thread::yield();
      }
      next += n;
    }
    stream->endOfStream();
  });
  stream->play();
  std::vector<std::int16_t> heard;
  while (!stream->drained()) {
    const auto out = render(*device, 128);
    for (std::size_t i = 0; i < out.size(); i += 2) {
      ASSERT_EQ(out[i], out[i + 1]);
      if (out[i] != 0) heard.push_back(out[i]);
    }
  }
  producer.join();
  ASSERT_EQ(heard.size(), static_cast<std::size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) ASSERT_EQ(heard[i], i % 30000 + 1) << i;
}

}  // namespace
