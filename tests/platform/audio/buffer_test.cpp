// Secondary buffers: play once or looping, stop, cursors, duplicates, loss and restore,
// locking, and refusal of descriptions the mixer cannot play.
#include <gtest/gtest.h>

#include <numeric>

#include "headless_device.h"

namespace {

using audio::Result;
namespace status = audio::status;
using namespace audio_test;

std::vector<std::int16_t> Ramp(std::size_t n, int start = 1) {
  std::vector<std::int16_t> v(n);
  std::iota(v.begin(), v.end(), static_cast<std::int16_t>(start));
  return v;
}

std::uint32_t PlayCursor(const audio::Buffer& b) {
  std::uint32_t play = 0xFFFFFFFF;
  EXPECT_EQ(b.getCurrentPosition(&play, nullptr), Result::Ok);
  return play;
}

// Each Ramp(100) frame holds its own index plus one, so an output sample names the source frame it
// came from; the mono 16-bit buffer is 200 bytes.
TEST(Buffer, LoopingWrapsAndOneShotStopsAtTheEnd) {
  auto device = MakeDevice();
  const auto ramp = Ramp(100);
  auto buffer = MakeBuffer(*device, ramp);

  ASSERT_EQ(buffer->play(audio::kPlayLooping), Result::Ok);
  EXPECT_EQ(buffer->status(), status::Playing | status::Looping);
  auto out = render(*device, 250);
  // The output is interleaved stereo, so out[2 * i] is the left sample of output frame i; looping
  // makes frame i play ramp[i % 100], through two and a half passes.
  for (std::size_t i = 0; i < 250; ++i) ASSERT_EQ(out[2 * i], ramp[i % 100]) << i;
  // 250 frames is 2.5 passes, so the cursor ends at frame 50, which is byte 100 at 2 bytes a
  // frame.
  EXPECT_EQ(PlayCursor(*buffer), 50u * 2);

  // Playing once from frame 50 runs to the end, then stops and rewinds.
  ASSERT_EQ(buffer->play(0), Result::Ok);
  EXPECT_EQ(buffer->status(), status::Playing);
  // 50 frames remain from frame 50, so the last 10 of these 60 frames must be silence.
  out = render(*device, 60);
  for (std::size_t i = 0; i < 50; ++i) ASSERT_EQ(out[2 * i], ramp[50 + i]) << i;
  // render prefills with 0x5555, so zeros here are silence the mixer wrote.
  for (std::size_t i = 50; i < 60; ++i) ASSERT_EQ(out[2 * i], 0) << i;
  EXPECT_EQ(buffer->status(), 0u);
  EXPECT_EQ(PlayCursor(*buffer), 0u);
}

// 40 frames of a 16-bit mono buffer is 80 bytes, which is where stop must leave the cursor.
TEST(Buffer, StopHoldsThePositionAndPlayGoesOnFromIt) {
  auto device = MakeDevice();
  const auto ramp = Ramp(100);
  auto buffer = MakeBuffer(*device, ramp);
  ASSERT_EQ(buffer->play(0), Result::Ok);
  render(*device, 40);
  ASSERT_EQ(buffer->stop(), Result::Ok);
  EXPECT_EQ(buffer->status(), 0u);
  EXPECT_EQ(PlayCursor(*buffer), 80u);
  // A stopped buffer adds nothing to the mix and its cursor does not move: 10 stereo frames are 20
  // zero samples.
  auto out = render(*device, 10);
  EXPECT_EQ(out, std::vector<std::int16_t>(20, 0));
  EXPECT_EQ(PlayCursor(*buffer), 80u);
  ASSERT_EQ(buffer->play(0), Result::Ok);
  out = render(*device, 1);
  // Play resumes at frame 40, where stop left the cursor.
  EXPECT_EQ(out[0], ramp[40]);

  // Positions are whole frames inside the buffer.
  ASSERT_EQ(buffer->setCurrentPosition(7), Result::Ok);
  // Byte 7 falls inside frame 3, so the cursor is rounded down to that frame's start, byte 6.
  EXPECT_EQ(PlayCursor(*buffer), 6u);
  // Byte 200 is past the last byte of the 200-byte buffer; the refused call leaves the cursor
  // where it was.
  EXPECT_EQ(buffer->setCurrentPosition(200), Result::InvalidParam);
  EXPECT_EQ(PlayCursor(*buffer), 6u);
}

// The 256 passed here is the output block size, which sets how far the write cursor leads the play
// cursor.
TEST(Buffer, PlayAndWriteCursorsAdvanceWithTheVoiceRate) {
  auto device = MakeDevice(256);
  auto buffer = MakeBuffer(*device, Ramp(1000));  // 2000 bytes
  std::uint32_t play = 1, write = 1;
  ASSERT_EQ(buffer->getCurrentPosition(&play, &write), Result::Ok);
  EXPECT_EQ(play, 0u);
  // Both cursors are 0 in the fresh, stopped buffer.
  EXPECT_EQ(write, 0u);  // stopped: nothing is being read ahead

  ASSERT_EQ(buffer->setFrequency(11025), Result::Ok);  // half the output rate
  ASSERT_EQ(buffer->play(audio::kPlayLooping), Result::Ok);
  render(*device, 64);
  ASSERT_EQ(buffer->getCurrentPosition(&play, &write), Result::Ok);
  // 64 output frames at half speed are 32 source frames, 64 bytes; the write cursor leads by the
  // 128 source frames that one 256-frame output block consumes at half speed.
  EXPECT_EQ(play, 32u * 2);
  EXPECT_EQ(write, (32u + 128u) * 2);  // one output block of 256 frames at half speed ahead
  render(*device, 1900);               // 950 source frames later: wrapped
  ASSERT_EQ(buffer->getCurrentPosition(&play, &write), Result::Ok);
  // 32 + 950 = 982 source frames, still under 1000, so the play cursor has not wrapped; the write
  // cursor at 982 + 128 = 1110 has wrapped to frame 110.
  EXPECT_EQ(play, (982u % 1000u) * 2);
  EXPECT_EQ(write, ((982u + 128u) % 1000u) * 2);
}

// Ramp(10, 100) fills frames with 100 to 109.
TEST(Buffer, DuplicatesShareSamplesAndOutliveTheirSource) {
  auto device = MakeDevice();
  auto source = MakeBuffer(*device, Ramp(10, 100));
  ASSERT_EQ(source->setVolume(-2000), Result::Ok);
  std::unique_ptr<audio::Buffer> copy;
  ASSERT_EQ(device->duplicateBuffer(*source, copy), Result::Ok);
  std::int32_t volume = 0;
  ASSERT_EQ(copy->getVolume(volume), Result::Ok);
  EXPECT_EQ(volume, -2000);  // settings come along
  ASSERT_EQ(copy->setVolume(0), Result::Ok);

  // Samples written through the source are what the duplicate plays.
  audio::LockedRegion r;
  // Bytes 4 and 5 are frame 2, which the duplicate must then play as 7777.
  ASSERT_EQ(source->lock(4, 2, r), Result::Ok);
  reinterpret_cast<std::int16_t*>(r.first)[0] = 7777;
  ASSERT_EQ(source->unlock(r), Result::Ok);

  ASSERT_EQ(source->play(0), Result::Ok);
  EXPECT_EQ(copy->status(), 0u);  // play state is each buffer's own
  ASSERT_EQ(source->stop(), Result::Ok);
  // Destroying the source must leave the samples it shares with the duplicate in place.
  source.reset();

  ASSERT_EQ(copy->play(0), Result::Ok);
  const auto out = render(*device, 12);
  // Ten source frames, then two frames of silence after the one-shot play stops.
  const std::vector<std::int16_t> expected = {100, 101, 7777, 103, 104, 105, 106, 107, 108, 109, 0, 0};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
}

TEST(Buffer, LostBuffersRefuseToPlayUntilRestoredAndRefilled) {
  auto device = MakeDevice();
  auto buffer = MakeBuffer(*device, Ramp(16, 500));
  ASSERT_EQ(buffer->play(audio::kPlayLooping), Result::Ok);
  device->loseBuffers();
  EXPECT_EQ(buffer->status(), status::BufferLost);
  EXPECT_EQ(buffer->play(0), Result::BufferLost);
  audio::LockedRegion r;
  // As in MakeBuffer, offset 0 and size 0 with the last argument true lock the whole buffer.
  EXPECT_EQ(buffer->lock(0, 0, r, true), Result::BufferLost);
  // A lost buffer that was looping contributes nothing to the mix.
  EXPECT_EQ(render(*device, 4), std::vector<std::int16_t>(8, 0));

  ASSERT_EQ(buffer->restore(), Result::Ok);
  // After restore the buffer is neither lost nor playing.
  EXPECT_EQ(buffer->status(), 0u);
  ASSERT_EQ(buffer->lock(0, 0, r, true), Result::Ok);
  EXPECT_EQ(reinterpret_cast<std::int16_t*>(r.first)[0], 0);  // contents must be written again
  reinterpret_cast<std::int16_t*>(r.first)[0] = 321;
  ASSERT_EQ(buffer->unlock(r), Result::Ok);
  ASSERT_EQ(buffer->play(0), Result::Ok);
  EXPECT_EQ(render(*device, 1)[0], 321);
}

// Ramp(100, 1) holds 1 to 100 in a 200-byte buffer.
TEST(Buffer, LockedMemoryPlaysSilenceButTimeGoesOn) {
  auto device = MakeDevice();
  auto buffer = MakeBuffer(*device, Ramp(100, 1));
  audio::LockedRegion r;
  // Locking 20 bytes from byte 190 of a 200-byte buffer wraps: bytes 190 to 199 come in the first
  // part and bytes 0 to 9 in the second.
  ASSERT_EQ(buffer->lock(190, 20, r), Result::Ok);  // wraps: 10 bytes at the end, 10 at 0
  EXPECT_EQ(r.firstBytes, 10u);
  EXPECT_EQ(r.secondBytes, 10u);
  ASSERT_EQ(buffer->play(0), Result::Ok);
  // All 10 frames are silent, including frames 5 to 9 that lie outside the locked bytes, so the
  // whole buffer plays silence while a lock is held.
  EXPECT_EQ(render(*device, 10), std::vector<std::int16_t>(20, 0));
  // The cursor still advances 10 frames, 20 bytes, while the buffer is silenced.
  EXPECT_EQ(PlayCursor(*buffer), 20u);
  ASSERT_EQ(buffer->unlock(r), Result::Ok);
  EXPECT_EQ(buffer->unlock(r), Result::InvalidCall);  // not locked any more
  // Frame 10 holds the ramp value 11.
  EXPECT_EQ(render(*device, 1)[0], 11);
}

TEST(Buffer, CreationRefusesWhatTheMixerCannotPlay) {
  auto device = MakeDevice();
  // Starts from a valid PCM description and then overrides the format tag, so a non-PCM tag can be
  // tested with otherwise sound fields.
  auto format = [](std::uint16_t tag, std::uint16_t ch, std::uint32_t rate, std::uint16_t bits) {
    codec::WaveFormat f = codec::WaveFormat::pcm(ch, rate, bits);
    f.formatTag = tag;
    return f;
  };
  const codec::WaveFormat good = codec::WaveFormat::pcm(1, 22050, 16);
  const codec::WaveFormat stereo = codec::WaveFormat::pcm(2, 22050, 16);
  codec::WaveFormat misaligned = good;
  misaligned.blockAlign = 3;
  // Zero channels, rate or bits, 7 bits, 1000 or 3 channels, a non-PCM tag, out-of-range rates and
  // a block alignment that disagrees with the format must all be refused as BadFormat.
  const codec::WaveFormat bad[] = {
      format(1, 0, 22050, 16), format(1, 1, 0, 16),     format(1, 1, 22050, 7),
      format(1, 1000, 22050, 16), format(1, 3, 22050, 16), format(0x11, 1, 22050, 16),
      format(1, 1, 99, 16),    format(1, 1, 200000, 16), misaligned,
  };
  std::unique_ptr<audio::Buffer> out;
  for (const auto& f : bad) {
    EXPECT_EQ(device->createBuffer({k2D, 64, &f}, out), Result::BadFormat)
        << f.channels << " ch " << f.samplesPerSec << " Hz " << f.bitsPerSample << " bits";
    // On failure the output pointer stays empty.
    EXPECT_FALSE(out);
  }
  // These descriptions have acceptable formats but impossible settings, so they are refused as
  // InvalidParam: 2 bytes is less than one 4-byte stereo frame, and 3D excludes both stereo and
  // pan control.
  const struct {
    const char* what;
    audio::BufferDesc desc;
  } invalid[] = {
      {"no format", {k2D, 64, nullptr}},
      {"3D stereo", {k3D, 64, &stereo}},
      {"3D with pan", {k3D | audio::caps::CtrlPan, 64, &good}},
      {"primary flag", {audio::caps::PrimaryBuffer, 64, &good}},
      {"0 bytes", {k2D, 0, &good}},
      {"under one frame", {k2D, 2, &stereo}},
      {"4 GB", {k2D, 0xFFFFFFFFu, &good}},
  };
  for (const auto& c : invalid) {
    EXPECT_EQ(device->createBuffer(c.desc, out), Result::InvalidParam) << c.what;
    EXPECT_FALSE(out);
  }

  // Controls a buffer was not made with are refused.
  auto plain = MakeBuffer(*device, Ramp(4), 1, 22050, audio::caps::Static);
  EXPECT_EQ(plain->setVolume(0), Result::InvalidCall);
  EXPECT_EQ(plain->setPan(0), Result::InvalidCall);
  EXPECT_EQ(plain->setFrequency(8000), Result::InvalidCall);
  EXPECT_EQ(plain->query3D(), nullptr);
  // k3D carries no pan control, so pan is refused, while the 3D interface is available.
  auto spatial = MakeBuffer(*device, Ramp(4), 1, 22050, k3D);
  EXPECT_EQ(spatial->setPan(100), Result::InvalidCall);
  EXPECT_NE(spatial->query3D(), nullptr);
}

}  // namespace
