// What the mixer makes of one or more voices: levels, pan, resampling, sample formats and
// clipping, checked sample by sample on the headless output.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/gain.h"
#include "headless_device.h"

namespace {

using audio::Result;
using namespace audio_test;

// Gain is 10^(level / 2000): -600 gives 0.501187 and -2000 gives 0.1; -9999 still has a gain,
// while -10000 and below are exactly 0.
TEST(Gain, LevelsInHundredthsOfADecibel) {
  const struct {
    std::int32_t level;
    double gain;
  } table[] = {{0, 1.0},       {-600, 0.501187}, {-2000, 0.1}, {-4800, 0.00398107},
               {-9600, 1.58489e-5}, {-9999, 1.00115e-5}, {-10000, 0.0}, {-20000, 0.0}};
  for (const auto& row : table) {
    // The tolerance is relative to the expected gain plus a tiny absolute term, so the rows
    // expecting 0 can pass.
    EXPECT_NEAR(audio::gainFromLevel(row.level), row.gain, row.gain * 1e-5 + 1e-12)
        << row.level;
  }
  // Pan attenuates the far channel only.
  const struct {
    std::int32_t pan;
    float left, right;
  } pans[] = {{0, 1, 1}, {-10000, 1, 0}, {10000, 0, 1}, {-2000, 1, 0.1f}, {600, 0.501187f, 1}};
  for (const auto& row : pans) {
    const audio::StereoGain g = audio::gainsFromPan(row.pan);
    EXPECT_NEAR(g.left, row.left, 1e-5) << row.pan;
    EXPECT_NEAR(g.right, row.right, 1e-5) << row.pan;
  }
}

// The 0.8 sine has a period of 25 frames; volume -600 scales both channels by about 0.501, and pan
// 2000 multiplies the left by 0.1 on top; the tolerance of 1 allows for rounding.
TEST(Mixer, SineAtKnownVolumeAndPanSampleBySample) {
  auto device = MakeDevice();
  const auto sine = Sine(200, 0.8, 25.0);
  auto buffer = MakeBuffer(*device, sine);
  ASSERT_EQ(buffer->setVolume(-600), Result::Ok);
  ASSERT_EQ(buffer->setPan(2000), Result::Ok);  // left 20 dB down
  ASSERT_EQ(buffer->play(0), Result::Ok);
  const auto out = render(*device, 200);
  const double volume = std::pow(10.0, -600 / 2000.0);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    ASSERT_NEAR(out[2 * i], sine[i] * volume * 0.1, 1.0) << i;
    ASSERT_NEAR(out[2 * i + 1], sine[i] * volume, 1.0) << i;
  }
}

TEST(Mixer, VolumeTableThroughTheDevice) {
  auto device = MakeDevice();
  auto buffer = MakeBuffer(*device, std::vector<std::int16_t>(64, 16384));
  for (std::int32_t level : {0, -100, -600, -2000, -4800, -9600, -10000}) {
    ASSERT_EQ(buffer->setVolume(level), Result::Ok);
    // Rewinding before each play makes every level start from the same sample.
    ASSERT_EQ(buffer->setCurrentPosition(0), Result::Ok);
    ASSERT_EQ(buffer->play(0), Result::Ok);
    const auto out = render(*device, 8);
    // For -600 that is 16384 * 0.501187, about 8211.6.
    const double expected = level == -10000 ? 0.0 : 16384 * std::pow(10.0, level / 2000.0);
    EXPECT_NEAR(out[0], expected, 0.5) << level;
    // Pan is 0, so both channels match.
    EXPECT_EQ(out[0], out[1]) << level;
    std::int32_t back = 1;
    ASSERT_EQ(buffer->getVolume(back), Result::Ok);
    EXPECT_EQ(back, level);
  }
  // Volume must lie in -10000 to 0 and pan in -10000 to 10000.
  EXPECT_EQ(buffer->setVolume(1), Result::InvalidParam);
  EXPECT_EQ(buffer->setVolume(-10001), Result::InvalidParam);
  EXPECT_EQ(buffer->setPan(10001), Result::InvalidParam);
  EXPECT_EQ(buffer->setPan(-10001), Result::InvalidParam);
}

TEST(Mixer, ResamplesEachVoiceToTheOutputRate) {
  auto device = MakeDevice();
  // An 11025 Hz ramp plays two output frames per source frame: the odd ones midway.
  auto slow = MakeBuffer(*device, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000}, 1, 11025);
  ASSERT_EQ(slow->play(0), Result::Ok);
  auto out = render(*device, 8);
  // Output frame 2k is source frame k and frame 2k+1 the midpoint of k and k+1, so each output
  // frame rises by 500.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], 500 * i) << i;
  ASSERT_EQ(slow->stop(), Result::Ok);

  // A frequency of 44100 on a 22050 Hz buffer skips every other frame.
  auto fast = MakeBuffer(*device, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900});
  ASSERT_EQ(fast->setFrequency(44100), Result::Ok);
  std::uint32_t hz = 0;
  ASSERT_EQ(fast->getFrequency(hz), Result::Ok);
  EXPECT_EQ(hz, 44100u);
  ASSERT_EQ(fast->play(0), Result::Ok);
  out = render(*device, 6);
  // Two source frames per output frame: right channel frame i is source frame 2i, 200 * i; the 10
  // frames run out after 5.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[2 * i + 1], 200 * i) << i;
  EXPECT_EQ(out[10], 0);  // ran off its end after five frames
  // A one-shot buffer that ran off its end is stopped.
  EXPECT_EQ(fast->status(), 0u);
  // Frequency 0 restores the buffer's own rate.
  ASSERT_EQ(fast->setFrequency(audio::kFrequencyOriginal), Result::Ok);
  ASSERT_EQ(fast->getFrequency(hz), Result::Ok);
  EXPECT_EQ(hz, 22050u);
  // 99 and 100001 are refused as frequencies.
  EXPECT_EQ(fast->setFrequency(99), Result::InvalidParam);
  EXPECT_EQ(fast->setFrequency(100001), Result::InvalidParam);
}

TEST(Mixer, KeepsStereoChannelsApartAndDecodesEightBitSamples) {
  auto device = MakeDevice();
  auto stereo = MakeBuffer(*device, {1000, -1000, 2000, -2000}, 2);
  ASSERT_EQ(stereo->play(0), Result::Ok);
  auto out = render(*device, 2);
  // Two stereo frames pass through with each channel kept apart.
  EXPECT_EQ(out, (std::vector<std::int16_t>{1000, -1000, 2000, -2000}));
  ASSERT_EQ(stereo->stop(), Result::Ok);

  const codec::WaveFormat eight = codec::WaveFormat::pcm(1, 22050, 8);
  std::unique_ptr<audio::Buffer> buffer;
  // Four bytes of 8-bit mono are four frames.
  ASSERT_EQ(device->createBuffer({k2D, 4, &eight}, buffer), Result::Ok);
  audio::LockedRegion r;
  ASSERT_EQ(buffer->lock(0, 4, r), Result::Ok);
  // Unsigned 8-bit silence is 0x80.
  EXPECT_EQ(r.first[0], 0x80);  // a new 8-bit buffer is silent
  const std::uint8_t samples[4] = {0x80, 0xC0, 0x40, 0x00};
  std::memcpy(r.first, samples, 4);
  ASSERT_EQ(buffer->unlock(r), Result::Ok);
  ASSERT_EQ(buffer->play(0), Result::Ok);
  out = render(*device, 4);
  // Each byte decodes as (b - 128) * 256, so 0xC0 gives 16384, 0x40 -16384 and 0x00 -32768; mono
  // samples go to both channels.
  EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 16384, 16384, -16384, -16384, -32768, -32768}));
}

TEST(Mixer, SumsVoicesAndClipsToSixteenBits) {
  auto device = MakeDevice();
  auto a = MakeBuffer(*device, {30000, -30000, 1000});
  auto b = MakeBuffer(*device, {30000, -30000, 1000});
  ASSERT_EQ(a->play(0), Result::Ok);
  ASSERT_EQ(b->play(0), Result::Ok);
  const auto out = render(*device, 3);
  // Two voices sum to 60000 and -60000, clipped to 32767 and -32768; 2000 fits.
  EXPECT_EQ(out, (std::vector<std::int16_t>{32767, 32767, -32768, -32768, 2000, 2000}));
}

TEST(Mixer, RendersInThePrimaryFormat) {
  auto device = MakeDevice();
  std::unique_ptr<audio::PrimaryBuffer> primary;
  ASSERT_EQ(device->createPrimaryBuffer(audio::caps::PrimaryBuffer, primary), Result::Ok);
  // The device already has priority from MakeDevice, so this second primary buffer can change the
  // output to 8-bit mono.
  ASSERT_EQ(primary->setFormat(codec::WaveFormat::pcm(1, 22050, 8)), Result::Ok);
  EXPECT_EQ(device->outputFormat(), codec::WaveFormat::pcm(1, 22050, 8));
  auto buffer = MakeBuffer(*device, {16384, -16384}, 2);
  ASSERT_EQ(buffer->play(0), Result::Ok);
  std::uint8_t out[3] = {1, 1, 1};
  ASSERT_TRUE(device->render(out, 2));
  // The stereo frame's channels, 16384 and -16384, average to 0, which unsigned 8-bit writes as
  // 128.
  EXPECT_EQ(out[0], 128);  // the two channels cancel in the mono mix
  EXPECT_EQ(out[1], 128);  // then silence
  // Two 8-bit mono frames are exactly two bytes, so the third byte keeps its prefill.
  EXPECT_EQ(out[2], 1);    // nothing past the frames asked for

  // Formats the output cannot take, and a format set without priority.
  for (const codec::WaveFormat& bad :
       {codec::WaveFormat::pcm(0, 22050, 16), codec::WaveFormat::pcm(2, 0, 16),
        codec::WaveFormat::pcm(2, 22050, 7), codec::WaveFormat::pcm(1000, 22050, 16)}) {
    EXPECT_EQ(primary->setFormat(bad), Result::BadFormat);
  }
  // Dropping to the Normal level makes the primary format refuse changes.
  ASSERT_EQ(device->setCooperativeLevel(nullptr, audio::Cooperation::Normal), Result::Ok);
  EXPECT_EQ(primary->setFormat(codec::WaveFormat::pcm(2, 22050, 16)), Result::InvalidCall);
  EXPECT_EQ(primary->queryListener(), nullptr);  // made without 3D control
}

}  // namespace
