/*
 * Tests playback commands on a loaded sound: the volume, pan and speed ranges, the argument
 * checks, and what the headless device actually mixes. They also cover restarting, looping,
 * pausing, stopping and restoring lost buffers. SoundPlaybackTest adds Update, which runs the
 * module's per-frame update, and Level, which reads the buffer's volume in hundredths of a
 * decibel. Update is what clears finished flags and moves the cursor back into a loop window, so
 * several tests render first and then call Update. Sounds are Ramp samples, so a rendered value
 * names the frame that played: with step 10, value 2500 is frame 250.
 */
#include <climits>
#include <cmath>
#include <vector>

#include "engine/tread.h"
#include "platform/audio/gain.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

class SoundPlaybackTest : public SoundTest {
 protected:
  void Update() { table_.modules[kModuleSound].Update(); }
  // Starts at 1, so a getVolume that writes nothing cannot pass the checks that expect 0.
  std::int32_t Level(int id) {
    std::int32_t level = 1;
    EXPECT_EQ(Buffer(id).getVolume(level), audio::Result::Ok);
    return level;
  }
};

TEST_F(SoundPlaybackTest, VolumePercentMapsToHundredthsOfADecibel) {
  LoadSamples(1, Ramp(64));
  EXPECT_EQ(Level(1), 0);
  // Roughly 96 per percent point below 100, so 50 gives -4800. But 18 gives -7871, not -7872, so
  // this table fixes the exact rounding.
  const std::vector<std::pair<int, std::int32_t>> table = {
      {100, 0}, {99, -96}, {75, -2400}, {50, -4800}, {33, -6432},
      {18, -7871}, {10, -8640}, {1, -9504}, {0, -9600}};
  for (auto [percent, level] : table) {
    SetSoundVolume(1, percent);
    EXPECT_EQ(Level(1), level) << percent;
    EXPECT_EQ(SoundVolume(1), percent);
  }
  EXPECT_EQ(error_, 0);
  SetSoundVolume(1, 18);
  // A refused value leaves both the percent and the buffer level at the last accepted 18.
  for (int bad : {101, -1, INT_MIN, INT_MAX}) {
    error_ = 0;
    SetSoundVolume(1, bad);
    EXPECT_EQ(error_, err::kSoundVolume) << bad;
    EXPECT_EQ(SoundVolume(1), 18);
    EXPECT_EQ(Level(1), -7871);
  }
}

TEST_F(SoundPlaybackTest, PanAndSpeedRanges) {
  LoadSamples(1, Ramp(64));
  EXPECT_EQ(SoundSpeed(1), 22050);
  EXPECT_EQ(SoundPan(1), 0);
  struct Case {
    void (*set)(int, int);
    int (*get)(int);
    int value;
    int code;  // 0: accepted
  };
  // Pan is accepted from -10000 to 10000, and speed from 100 to 100000.
  const std::vector<Case> cases = {
      {SetSoundPan, SoundPan, -10000, 0},         {SetSoundPan, SoundPan, 10000, 0},
      {SetSoundPan, SoundPan, -10001, err::kSoundPan}, {SetSoundPan, SoundPan, 10001, err::kSoundPan},
      {SetSoundPan, SoundPan, INT_MIN, err::kSoundPan}, {SetSoundPan, SoundPan, INT_MAX, err::kSoundPan},
      {SetSoundSpeed, SoundSpeed, 100, 0},        {SetSoundSpeed, SoundSpeed, 100000, 0},
      {SetSoundSpeed, SoundSpeed, 99, err::kSoundSpeed}, {SetSoundSpeed, SoundSpeed, 100001, err::kSoundSpeed},
      {SetSoundSpeed, SoundSpeed, INT_MIN, err::kSoundSpeed}, {SetSoundSpeed, SoundSpeed, -22050, err::kSoundSpeed},
  };
  for (const Case& c : cases) {
    const int before = c.get(1);
    error_ = 0;
    c.set(1, c.value);
    EXPECT_EQ(error_, c.code) << c.value;
    // The cases run in order, so "before" is whatever the last accepted case set.
    EXPECT_EQ(c.get(1), c.code ? before : c.value) << c.value;
  }
}

// Commands check range and then existence. The queries also return 0 on either error.
TEST_F(SoundPlaybackTest, CommandsCheckRangeThenExistence) {
  LoadSamples(1, Ramp(64));
  using Command = void (*)(int);
  for (Command command : {static_cast<Command>(PlaySound), static_cast<Command>(StopSound),
                          static_cast<Command>(PauseSound), static_cast<Command>(ResumeSound),
                          static_cast<Command>(DeleteSound)}) {
    error_ = 0;
    command(0);
    EXPECT_EQ(error_, err::kSoundIdRange);
    command(kMaxId + 1);
    EXPECT_EQ(error_, err::kSoundIdRange);
    command(2);
    EXPECT_EQ(error_, err::kSoundMissing);
  }
  using Query = int (*)(int);
  for (Query query : {SoundType, SoundPlaying, SoundLooping, SoundPaused, SoundPan, SoundSpeed,
                      SoundVolume}) {
    error_ = 0;
    EXPECT_EQ(query(INT_MIN), 0);
    EXPECT_EQ(error_, err::kSoundIdRange);
    EXPECT_EQ(query(2), 0);
    EXPECT_EQ(error_, err::kSoundMissing);
  }
  // Range before the other arguments.
  SetSoundVolume(0, 500);
  EXPECT_EQ(error_, err::kSoundIdRange);
  // A missing sound is reported before the bad pan.
  SetSoundPan(2, INT_MAX);
  EXPECT_EQ(error_, err::kSoundMissing);
  error_ = 0;
  // SoundExist raises no error for a free number, only for one out of range.
  EXPECT_EQ(SoundExist(2), 0);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(SoundExist(0), 0);
  EXPECT_EQ(error_, err::kSoundIdRange);
}

TEST_F(SoundPlaybackTest, MixOfASineAtAKnownVolumeAndPan) {
  const std::vector<std::int16_t> sine = Sine(2000, 0.8, 50.0);
  LoadSamples(1, sine);
  SetSoundVolume(1, 90);  // -960
  SetSoundPan(1, 2000);   // left 20 dB down
  PlaySound(1);
  const std::vector<std::int16_t> out = Render(sine.size());
  // Volume -960 gives a gain of 10^(-0.48), about 0.331. Pan 2000 adds 10^(-1) on the left only,
  // about 0.0331 in all, while the right keeps 0.331.
  const double volume = std::pow(10.0, -960 / 2000.0);
  const double left = volume * std::pow(10.0, -2000 / 2000.0);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    ASSERT_NEAR(out[2 * i], sine[i] * left, 1.0) << i;
    ASSERT_NEAR(out[2 * i + 1], sine[i] * volume, 1.0) << i;
  }
  // Pan the other way, full left.
  SetSoundPan(1, -10000);
  PlaySound(1);
  const std::vector<std::int16_t> leftOnly = Render(200);
  for (std::size_t i = 0; i < 200; ++i) {
    ASSERT_NEAR(leftOnly[2 * i], sine[i] * volume, 1.0) << i;
    // Full left pan silences the right channel exactly.
    ASSERT_EQ(leftOnly[2 * i + 1], 0) << i;
  }
}

TEST_F(SoundPlaybackTest, SpeedChangesThePitch) {
  LoadSamples(1, Ramp(1000));
  SetSoundSpeed(1, 44100);
  PlaySound(1);
  const auto left = RenderLeft(100);
  // 44100 Hz on a 22050 Hz sound steps two frames per output frame, so output i is frame 2i, which
  // is 20i.
  for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(left[i], static_cast<int>(20 * i)) << i;
}

TEST_F(SoundPlaybackTest, PlaySoundRestartsFromTheFirstByte) {
  LoadSamples(1, Ramp(1000));
  PlaySound(1);
  RenderLeft(300);
  PlaySound(1);
  auto left = RenderLeft(3);
  EXPECT_EQ(left, (std::vector<std::int16_t>{0, 10, 20}));
  // Also when stopped halfway or paused.
  RenderLeft(200);
  PauseSound(1);
  PlaySound(1);
  EXPECT_EQ(SoundPaused(1), 0);
  EXPECT_EQ(RenderLeft(1)[0], 0);
  // From a start byte: byte 200 is frame 100.
  PlaySound(1, 200);
  EXPECT_EQ(RenderLeft(1)[0], 1000);
}

TEST_F(SoundPlaybackTest, StartBytesAboveTheIdRangeAreRefused) {
  LoadSamples(1, Ramp(1000));
  PlaySound(1, kMaxId + 1);
  EXPECT_EQ(error_, err::kSoundSecondIdRange);
  EXPECT_EQ(SoundPlaying(1), 0);
  EXPECT_EQ(Render(4), std::vector<std::int16_t>(8, 0));
  // Inside the range but beyond the buffer (or negative): played from the start.
  for (int start : {kMaxId, 2000, -2, INT_MIN}) {
    error_ = 0;
    PlaySound(1, start);
    EXPECT_EQ(error_, 0);
    EXPECT_EQ(SoundPlaying(1), 1);
    EXPECT_EQ(RenderLeft(2), (std::vector<std::int16_t>{0, 10})) << start;
  }
}

TEST_F(SoundPlaybackTest, PlayingStaysSetUntilTheFirstUpdateAfterTheEnd) {
  LoadSamples(1, Ramp(300));
  PlaySound(1);
  EXPECT_EQ(SoundPlaying(1), 1);
  RenderLeft(200);
  // After 200 of 300 frames the sound is still in progress.
  Update();
  EXPECT_EQ(SoundPlaying(1), 1);
  RenderLeft(200);
  EXPECT_EQ(SoundPlaying(1), 1);
  // All 400 frames rendered ran past the end, but only this update clears the flags.
  Update();
  EXPECT_EQ(SoundPlaying(1), 0);
  EXPECT_EQ(SoundLooping(1), 0);
}

TEST_F(SoundPlaybackTest, LoopingWholeSoundWraps) {
  LoadSamples(1, Ramp(500));
  LoopSound(1);
  EXPECT_EQ(SoundLooping(1), 1);
  EXPECT_EQ(SoundPlaying(1), 1);
  const auto left = RenderLeft(1200);
  // Frame i is read from frame i mod 500, so i = 700 gives 2000.
  for (std::size_t i = 0; i < 1200; ++i) ASSERT_EQ(left[i], static_cast<int>(10 * (i % 500))) << i;
  Update();
  EXPECT_EQ(SoundPlaying(1), 1);
}

TEST_F(SoundPlaybackTest, LoopWindowIsEnforcedByUpdate) {
  LoadSamples(1, Ramp(1000));
  // From frame 400 to the end: after the wrap, the update moves the cursor back to 400.
  LoopSound(1, 800);
  // The mixer wraps at the end of the whole buffer, frame 1000, and knows nothing of the window.
  RenderLeft(1100);  // wrapped to frame 100
  Update();
  EXPECT_EQ(RenderLeft(1)[0], 4000);

  // Between frames 200 and 300.
  LoopSound(1, 400, 600, 500);  // starts at frame 250
  auto left = RenderLeft(10);
  EXPECT_EQ(left[0], 2500);
  Update();  // inside the window: left alone
  EXPECT_EQ(RenderLeft(1)[0], 2600);
  // The 10 frames rendered and the one read by the check put the cursor at 261. These 100 more put
  // it at 361, past the window's end.
  RenderLeft(100);  // at frame 361
  Update();
  EXPECT_EQ(RenderLeft(1)[0], 2000);
  // A cursor below the window start is moved up too.
  Buffer(1).setCurrentPosition(100);
  Update();
  EXPECT_EQ(RenderLeft(1)[0], 2000);
}

TEST_F(SoundPlaybackTest, StopRewindsAndClearsTheFlags) {
  LoadSamples(1, Ramp(1000));
  LoopSound(1);
  RenderLeft(100);
  PauseSound(1);
  StopSound(1);
  EXPECT_EQ(SoundPlaying(1), 0);
  EXPECT_EQ(SoundLooping(1), 0);
  EXPECT_EQ(SoundPaused(1), 0);
  // Starts at 1 to show that getCurrentPosition really wrote 0.
  std::uint32_t play = 1;
  Buffer(1).getCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(Render(4), std::vector<std::int16_t>(8, 0));
  PlaySound(1);
  EXPECT_EQ(RenderLeft(2), (std::vector<std::int16_t>{0, 10}));
}

TEST_F(SoundPlaybackTest, PauseAndResumeGoOnFromThePausedPosition) {
  LoadSamples(1, Ramp(1000));
  PlaySound(1);
  RenderLeft(100);
  PauseSound(1);
  EXPECT_EQ(SoundPaused(1), 1);
  EXPECT_EQ(SoundPlaying(1), 1);
  // A paused sound keeps its playing flag but mixes only zeros.
  EXPECT_EQ(Render(10), std::vector<std::int16_t>(20, 0));
  ResumeSound(1);
  EXPECT_EQ(SoundPaused(1), 0);
  EXPECT_EQ(RenderLeft(1)[0], 1000);

  // A looping sound resumed plays to its end once and stops; its flags stay.
  LoopSound(1);
  RenderLeft(700);
  PauseSound(1);
  ResumeSound(1);
  EXPECT_EQ(RenderLeft(1)[0], 7000);
  // Frames 700 to 1100 run past the end at 1000. The buffer stops even after Update, while the
  // module's loop and play flags stay set.
  RenderLeft(400);
  Update();
  EXPECT_EQ(Buffer(1).status() & audio::status::Playing, 0u);
  EXPECT_EQ(SoundLooping(1), 1);
  EXPECT_EQ(SoundPlaying(1), 1);
}

TEST_F(SoundPlaybackTest, ALostBufferIsRestoredWithItsSamplesBeforeItPlays) {
  LoadSamples(1, Ramp(200));
  CloneSound(2, 1);
  DeleteSound(1);
  LoadSamples(3, Ramp(200, 3));
  // All buffers lose their samples. PlaySound and LoopSound must then restore them from the kept
  // sample copies, including the clone's copy shared with the deleted source.
  Device().loseBuffers();
  PlaySound(2);
  LoopSound(3);
  EXPECT_EQ(error_, 0);
  const auto out = Render(100);
  // Both sounds mix at full volume: frame i is 10i + 3i = 13i.
  for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(out[2 * i], static_cast<int>(13 * i)) << i;
}

}  // namespace
}  // namespace sound_test
