// The 3D model at a few positions, and deferred settings taking effect only when committed.
#include "platform/audio/spatializer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "headless_device.h"

namespace {

using audio::Listener3D;
using audio::Mode3D;
using audio::Result;
using audio::Source3D;
using audio::Vec3;
using namespace audio_test;

// Builds a source at p with the given distances and mode; other fields keep their defaults.
Source3D At(Vec3 p, float minD = 1.0f, float maxD = 1.0e9f, Mode3D mode = Mode3D::Normal) {
  Source3D s;
  s.position = p;
  s.minDistance = minD;
  s.maxDistance = maxD;
  s.mode = mode;
  return s;
}

// Gain is min distance divided by distance, 1 inside the min distance, with the distance held at
// the max; the far ear gets 0 for a source straight to one side.
TEST(Spatializer, AttenuatesWithDistanceAndPansFromTheListenersFrame) {
  Listener3D facingX;  // turned a quarter right: front +x, so right is -z
  facingX.front = {1, 0, 0};
  Listener3D moved;
  moved.position = {10, 0, 0};
  Listener3D noRolloff;
  noRolloff.rolloffFactor = 0.0f;
  // For the source 45 degrees to the right at exactly its min distance, the near ear stays at 1
  // and the far ear gets this value.
  const float side45 = std::sqrt(2.0f) * std::cos((1.0f + std::sqrt(0.5f)) * 3.14159265f / 4.0f);
  const struct {
    const char* what;
    Source3D source;
    Listener3D listener;
    float left, right;
  } cases[] = {
      {"ahead at twice the minimum distance", At({0, 0, 2}), {}, 0.5f, 0.5f},
      {"right at three", At({3, 0, 0}), {}, 0.0f, 1.0f / 3.0f},
      {"left inside the minimum distance", At({-0.5f, 0, 0}), {}, 1.0f, 0.0f},
      {"behind", At({0, 0, -4}), {}, 0.25f, 0.25f},
      {"above", At({0, 2, 0}), {}, 0.5f, 0.5f},
      {"45 degrees right", At({2, 0, 2}, 2.0f * std::sqrt(2.0f)), {}, side45, 1.0f},
      {"held beyond the maximum distance", At({0, 0, 100}, 1.0f, 4.0f), {}, 0.25f, 0.25f},
      {"minimum distance scales the curve", At({0, 0, 10}, 5.0f), {}, 0.5f, 0.5f},
      {"rolloff 0", At({0, 0, 50}), noRolloff, 1.0f, 1.0f},
      {"listener turned", At({0, 0, -2}), facingX, 0.0f, 0.5f},
      {"listener moved", At({12, 0, 0}), moved, 0.0f, 0.5f},
      {"head relative ignores the listener", At({-2, 0, 0}, 1.0f, 1e9f, Mode3D::HeadRelative),
       moved, 0.5f, 0.0f},
      {"disabled", At({100, 0, 0}, 1.0f, 1e9f, Mode3D::Disabled), {}, 1.0f, 1.0f},
      {"at the listener", At({0, 0, 0}), {}, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    const audio::Placement p = audio::place(c.source, c.listener);
    EXPECT_NEAR(p.gain.left, c.left, 1e-4) << c.what;
    EXPECT_NEAR(p.gain.right, c.right, 1e-4) << c.what;
    // Every velocity is zero here, so pitch stays 1.
    EXPECT_FLOAT_EQ(p.pitch, 1.0f) << c.what;
  }
}

TEST(Spatializer, DopplerLowersThePitchOfARecedingSource) {
  Source3D away = At({0, 0, 10});
  away.velocity = {0, 0, 34.3f};
  // A source receding at 34.3 against a sound speed of 343 plays at 343 / 377.3, about 0.909.
  EXPECT_NEAR(audio::place(away, {}).pitch, 343.0f / 377.3f, 1e-4);
  Listener3D chasing;
  chasing.velocity = {0, 0, 34.3f};  // the listener follows at the same speed
  // A listener moving the same way at the same speed cancels the shift.
  EXPECT_NEAR(audio::place(away, chasing).pitch, 1.0f, 1e-6);
  Listener3D off;
  off.dopplerFactor = 0.0f;
  EXPECT_FLOAT_EQ(audio::place(away, off).pitch, 1.0f);
}

TEST(Spatializer, DeferredSettingsWaitForTheCommit) {
  auto device = MakeDevice();
  std::unique_ptr<audio::PrimaryBuffer> primary;
  // Only a primary buffer made with 3D control gives a listener.
  ASSERT_EQ(device->createPrimaryBuffer(audio::caps::PrimaryBuffer | audio::caps::Ctrl3D, primary),
            Result::Ok);
  auto listener = primary->queryListener();
  ASSERT_NE(listener, nullptr);
  auto buffer = MakeBuffer(*device, std::vector<std::int16_t>(1000, 10000), 1, 22050, k3D);
  auto spatial = buffer->query3D();
  ASSERT_NE(spatial, nullptr);
  ASSERT_EQ(buffer->play(audio::kPlayLooping), Result::Ok);

  EXPECT_EQ(render(*device, 1), (std::vector<std::int16_t>{10000, 10000}));  // at the listener
  ASSERT_EQ(spatial->setPosition({4, 0, 0}, audio::Apply::Deferred), Result::Ok);
  // settings() reports the deferred position at once, while the mix keeps the old one until the
  // commit.
  EXPECT_EQ(spatial->settings().position, (Vec3{4, 0, 0}));
  EXPECT_EQ(render(*device, 1), (std::vector<std::int16_t>{10000, 10000}));
  ASSERT_EQ(listener->commitDeferredSettings(), Result::Ok);
  // 4 units to the right with min distance 1 is gain 0.25, so 2500 on the right and 0 on the left.
  EXPECT_EQ(render(*device, 1), (std::vector<std::int16_t>{0, 2500}));

  // The listener turning round puts the source on the other side, again only on commit.
  ASSERT_EQ(listener->setOrientation({0, 0, -1}, {0, 1, 0}, audio::Apply::Deferred), Result::Ok);
  EXPECT_EQ(render(*device, 1), (std::vector<std::int16_t>{0, 2500}));
  ASSERT_EQ(listener->commitDeferredSettings(), Result::Ok);
  EXPECT_EQ(render(*device, 1), (std::vector<std::int16_t>{2500, 0}));

  // Immediate settings need no commit.
  ASSERT_EQ(spatial->setMinDistance(4.0f, audio::Apply::Immediate), Result::Ok);
  // With min distance 4 the source at distance 4 has gain 1, on the left only.
  EXPECT_EQ(render(*device, 1), (std::vector<std::int16_t>{10000, 0}));

  // NaN coordinates or factors, a zero min distance and a rolloff factor of 11 are refused.
  const float nan = std::nanf("");
  EXPECT_EQ(spatial->setPosition({nan, 0, 0}, audio::Apply::Immediate), Result::InvalidParam);
  EXPECT_EQ(spatial->setMinDistance(0.0f, audio::Apply::Immediate), Result::InvalidParam);
  EXPECT_EQ(listener->setRolloffFactor(11.0f, audio::Apply::Immediate), Result::InvalidParam);
  EXPECT_EQ(listener->setDistanceFactor(nan, audio::Apply::Immediate), Result::InvalidParam);
}

}  // namespace
