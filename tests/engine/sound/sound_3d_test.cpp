/*
 * Tests 3D sounds and the listener through the engine's sound commands, checking what the audio
 * layer's 3D buffers and listener were actually given. Positions are taken in engine units and
 * handed on divided by 100 (for example 300 becomes 3.0). A move is held back until it strays far
 * enough from the last value handed on. Some settings only reach the mix after two calls to the
 * module's Update. Sounds loaded as 3D ignore 2D pan, and 2D sounds ignore positions. Errors for
 * bad ids go to error_, except the GetSoundPosition readers, which report by message box.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/tread.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

class Sound3DTest : public SoundTest {
 protected:
  // Runs the sound module's per-frame update, the step that commits deferred 3D settings.
  void Update() { table_.modules[kModuleSound].Update(); }
  audio::Source3D Settings(int id) { return Entry(id)->buffer3D->settings(); }
  audio::Listener3D ListenerSettings() { return sound::TheSoundState().listener->settings(); }
};

// The rotated vectors come from trigonometry, so they are compared within 1e-6 rather than
// exactly.
void ExpectNear(audio::Vec3 v, audio::Vec3 expected) {
  EXPECT_NEAR(v.x, expected.x, 1e-6);
  EXPECT_NEAR(v.y, expected.y, 1e-6);
  EXPECT_NEAR(v.z, expected.z, 1e-6);
}

TEST_F(Sound3DTest, SmallMovesAreNotHandedOn) {
  LoadSamples(1, Ramp(64), true);
  PositionSound(1, 0, 0, 0);
  PositionSound(1, 5, 0, 0);
  // SoundPositionX returns the value as given, while GetSoundPositionX returns it in device units
  // (5/100 = 0.05). Neither reading depends on whether the move was handed on.
  EXPECT_FLOAT_EQ(SoundPositionX(1), 5.0f);
  EXPECT_FLOAT_EQ(GetSoundPositionX(1), 0.05f);
  EXPECT_EQ(Settings(1).position, (audio::Vec3{0, 0, 0}));
  PositionSound(1, 10, 0, 0);
  // A move from 0 to 0.05 was held back, but a move to 0.1 goes through.
  EXPECT_EQ(Settings(1).position, (audio::Vec3{0.1f, 0, 0}));
  // Measured from the last position handed on, not the last one given.
  PositionSound(1, 15, 0, 0);
  PositionSound(1, 18, 0, 0);
  // From the last handed-on 0.1, the moves to 0.15 and 0.18 stay within the threshold. The next
  // call, which also moves y and z, carries x = 0.18 with it.
  EXPECT_EQ(Settings(1).position, (audio::Vec3{0.1f, 0, 0}));
  PositionSound(1, 18, -300, 40);
  EXPECT_EQ(Settings(1).position, (audio::Vec3{0.18f, -3.0f, 0.4f}));
  EXPECT_FLOAT_EQ(SoundPositionY(1), -300.0f);
  EXPECT_FLOAT_EQ(SoundPositionZ(1), 40.0f);
  // Values that are no position change nothing the mixer sees.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN and infinity are dropped without setting error_.
  PositionSound(1, nan, 0, 0);
  PositionSound(1, inf, 0, 0);
  EXPECT_EQ(Settings(1).position, (audio::Vec3{0.18f, -3.0f, 0.4f}));
  EXPECT_EQ(error_, 0);
}

TEST_F(Sound3DTest, TwoDimensionalAndThreeDimensionalControlsStayApart) {
  LoadSamples(1, Ramp(64));
  LoadSamples(2, Ramp(64), true);
  PositionSound(1, 500, 0, 0);
  // Sound 1 was loaded as 2D, so its position stays 0. Sound 2 is 3D, so its pan stays 0, and
  // neither call sets an error.
  EXPECT_EQ(SoundPositionX(1), 0.0f);
  SetSoundPan(2, 5000);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(SoundPan(2), 0);
  // Id 0 is out of range, while id 9 is in range but holds no sound, so the two give different
  // errors.
  PositionSound(0, 1, 1, 1);
  EXPECT_EQ(error_, err::kSoundIdRange);
  EXPECT_EQ(SoundPositionX(9), 0.0f);
  EXPECT_EQ(error_, err::kSoundMissing);
}

TEST_F(Sound3DTest, GetSoundPositionReportsAMissingSoundByMessage) {
  std::vector<std::string> messages;
  SetMessageBoxSink([&](const std::string& text, const std::string& caption) {
    messages.push_back(caption + ": " + text);
  });
  // These readers show a message box, return 0 and leave error_ alone, for ids that are missing as
  // well as out of range.
  EXPECT_EQ(GetSoundPositionX(3), 0.0f);
  EXPECT_EQ(GetSoundPositionY(0), 0.0f);
  EXPECT_EQ(GetSoundPositionZ(-5), 0.0f);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Runtime Error: GetSoundPositionX - sound does not exist",
                          "Runtime Error: GetSoundPositionY - sound does not exist",
                          "Runtime Error: GetSoundPositionZ - sound does not exist"}));
  EXPECT_EQ(error_, 0);
}

TEST_F(Sound3DTest, RotationTurnsAboutZThenYThenX) {
  struct Case {
    audio::Vec3 angles, front, top;
  };
  // Angles are in degrees about x, y and z. The front and top vectors must match within 1e-6, and
  // the angles read back exactly as given.
  const std::vector<Case> cases = {
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
      // RotZ * RotY * RotX: the front turns about Y to +x, which X leaves alone.
      {{90, 90, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    RotateListener(c.angles.x, c.angles.y, c.angles.z);
    SCOPED_TRACE(testing::Message() << c.angles.x << " " << c.angles.y << " " << c.angles.z);
    ExpectNear(ListenerSettings().front, c.front);
    ExpectNear(ListenerSettings().top, c.top);
    EXPECT_EQ(ListenerAngleX(), c.angles.x);
    EXPECT_EQ(ListenerAngleY(), c.angles.y);
    EXPECT_EQ(ListenerAngleZ(), c.angles.z);
  }
}

TEST_F(Sound3DTest, ListenerPositionIsKeptInDeviceUnits) {
  // Read back in engine units. At 1e6 a float's round trip through /100 can drift, hence the
  // tolerance of 1.0.
  PositionListener(250, -40, 1e6f);
  EXPECT_NEAR(ListenerPositionX(), 250.0f, 1e-3);
  EXPECT_NEAR(ListenerPositionY(), -40.0f, 1e-4);
  EXPECT_NEAR(ListenerPositionZ(), 1e6f, 1.0f);
  ExpectNear(ListenerSettings().position, {2.5f, -0.4f, 1e4f});
}

TEST_F(Sound3DTest, DeferredSettingsAreCommittedOnEverySecondUpdate) {
  LoadSamples(1, std::vector<std::int16_t>(4000, 10000), true);
  LoopSound(1);
  // The sound is 1000 engine units away, which is 10 device units. out[0] and out[1] are the left
  // and right samples of the first frame.
  PositionSound(1, 1000, 0, 0);  // 10 units to the right: quieter, and louder on the right
  auto out = Render(4);
  // Before any Update the new position has not reached the mix, so both sides are at full level.
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[1], 10000);
  Update();
  out = Render(4);
  // One Update is not yet enough.
  EXPECT_EQ(out[0], 10000);
  Update();
  out = Render(4);
  EXPECT_LT(out[0], out[1]);
  // After the second Update the right side is cut to about a tenth, at most 1001 from 10000, and
  // the left side is quieter still.
  EXPECT_LE(out[1], 1001);
  EXPECT_GT(out[1], 0);
  // The listener moves next to it: after two updates the sound is at full level again.
  PositionListener(1000, 0, 0);
  Update();
  // After one Update the listener's move has not reached the mix, so the sound stays at the
  // attenuated level.
  EXPECT_LT(Render(4)[0], 10000);
  Update();
  out = Render(4);
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[1], 10000);
}

TEST_F(Sound3DTest, ScaleSetsTheDistancesOfThe3DSoundsThere) {
  LoadSamples(1, Ramp(64), true);
  LoadSamples(2, Ramp(64));
  LoadSamples(3, Ramp(64), true);
  const audio::Source3D defaults = Settings(3);
  ScaleListener(2.5f);
  // A scale of 2.5 sets the minimum distance to 2.5, and the maximum comes out at 7500, which is
  // 3000 times the scale. This applies to 3D sounds already loaded; 2D sound 2 has no 3D settings.
  EXPECT_EQ(Settings(1).minDistance, 2.5f);
  EXPECT_EQ(Settings(1).maxDistance, 7500.0f);
  EXPECT_EQ(Settings(3).minDistance, 2.5f);
  LoadSamples(4, Ramp(64), true);
  // A 3D sound loaded after the scale still gets the default distances.
  EXPECT_EQ(Settings(4), defaults);
  // Scales that are no distance, or whose maximum overflows, are not taken.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::max()}) {
    ScaleListener(bad);
    EXPECT_EQ(Settings(1).minDistance, 2.5f) << bad;
    EXPECT_EQ(Settings(1).maxDistance, 7500.0f) << bad;
  }
}

TEST_F(Sound3DTest, ClonesOf3DSoundsKeepTheirPlace) {
  LoadSamples(1, Ramp(64), true);
  PositionSound(1, 300, 0, 0);
  CloneSound(2, 1);
  ASSERT_EQ(error_, 0);
  // The clone keeps type 1 and gets its own 3D buffer, placed at the source's handed-on position
  // of 300/100 = 3.0.
  EXPECT_EQ(SoundType(2), 1);
  ASSERT_NE(Entry(2)->buffer3D, nullptr);
  EXPECT_EQ(Settings(2).position, (audio::Vec3{3.0f, 0, 0}));
  EXPECT_FLOAT_EQ(SoundPositionX(2), 300.0f);
}

}  // namespace
}  // namespace sound_test
