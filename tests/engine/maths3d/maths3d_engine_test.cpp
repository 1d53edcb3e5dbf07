// The library inside a running headless engine: ProjectVector3 maps into the display device's
// current viewport.
#include <gtest/gtest.h>

#include "engine/core/core_state.h"
#include "engine/display/display.h"
#include "engine/headless_engine.h"
#include "engine/tread.h"

namespace {

class Maths3dEngine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_.started()); }
  platform::HeadlessPlatform platform_;
  HeadlessEngine engine_{platform_};
};

TEST_F(Maths3dEngine, ProjectionLandsInTheDevicesCurrentViewport) {
  for (int m : {1, 2, 3}) MakeMatrix(m);
  for (int v : {4, 5}) MakeVector3(v);
  BuildPerspectiveFovLHMatrix(1, 1.5707964f, 640.0f / 480, 1, 101);  // 90 degrees
  SetIdentityMatrix(2);
  TranslateMatrix(3, 0, 0, 1);  // world moves the point one further away
  SetVector3(4, 1, 0.75f, 0);   // depth 1 after the world: the near plane
  ProjectVector3(5, 4, 1, 2, 3);
  // x = 0.75 · 1 / 1 → clip 0.75; y = 0.75 · 1 → clip 0.75; 640x480 with depths 0 to 1.
  EXPECT_NEAR(GetXVector3(5), 320 * 1.75, 1e-3);
  EXPECT_NEAR(GetYVector3(5), 240 * 0.25, 1e-3);
  EXPECT_NEAR(GetZVector3(5), 0, 1e-6);

  gfx::Viewport vp;
  vp.x = 100, vp.y = 50, vp.width = 200, vp.height = 100, vp.minZ = 0.25f, vp.maxZ = 0.75f;
  ASSERT_EQ(GetDisplayDevice()->setViewport(vp), gfx::Result::Ok);
  SetVector3(4, 0, 0, 100);  // depth 101: the far plane, at the centre
  ProjectVector3(5, 4, 1, 2, 3);
  EXPECT_NEAR(GetXVector3(5), 200, 1e-3);
  EXPECT_NEAR(GetYVector3(5), 100, 1e-3);
  EXPECT_NEAR(GetZVector3(5), 0.75, 1e-6);
  EXPECT_EQ(TheCoreState().runtimeError, 0);
}

TEST_F(Maths3dEngine, TheCoreConnectsTheLibrarySoMissingObjectsRecordACode) {
  RotateXMatrix(9, 1);
  EXPECT_EQ(TheCoreState().runtimeError, 7802);
  ASSERT_EQ(engine_.windows().messageBoxes().size(), 1u);
  GetWorldMatrix(9);
  MakeMatrix(9);
  GetWorldMatrix(9);
  EXPECT_EQ(IsIdentityMatrix(9), 1);
}

}  // namespace
