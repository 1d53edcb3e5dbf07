// Wireframe cube: the vectors-and-matrices library spins a cube and projects its eight corners
// onto the screen; DrawLine draws the twelve edges between them. A tank sprite sits at the
// centre, and because there is a sprite the engine clears the backdrop every frame.
#include "engine/tread.h"

namespace {

// Matrix and vector numbers: one number space, so no two may share a number.
constexpr int kWorld = 1, kView = 2, kProjection = 3, kSpin = 4, kTilt = 5;
constexpr int kEye = 10, kTarget = 11, kUp = 12;
constexpr int kCorner = 20;  // 20 to 27: the corners around the cube's centre
constexpr int kScreen = 30;  // 30 to 37: where they land on the screen

// Corner i sits at x = ±1 by bit 0, y by bit 1, z by bit 2; an edge joins corners one bit apart.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace

void GameMain() {
  SyncOn();
  SyncRate(60);

  // A camera above and in front of the cube, looking at its centre.
  for (int v : {kEye, kTarget, kUp}) MakeVector3(v);
  SetVector3(kEye, 0, 2, -5);
  SetVector3(kTarget, 0, 0, 0);
  SetVector3(kUp, 0, 1, 0);
  for (int m : {kWorld, kView, kProjection, kSpin, kTilt}) MakeMatrix(m);
  BuildLookAtLHMatrix(kView, kEye, kTarget, kUp);
  BuildPerspectiveFovLHMatrix(kProjection, 0.8f, 640.0f / 480.0f, 0.1f, 100.0f);

  for (int i = 0; i < 8; ++i) {
    MakeVector3(kCorner + i);
    SetVector3(kCorner + i, i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    MakeVector3(kScreen + i);
  }

  SetImageColorKey(255, 0, 255);
  LoadImage("tank.bmp", 1);
  SetSprite(1, 320, 240, 1);  // the cube's centre lands in the middle of the screen
  ScaleSprite(1, 40);
  OffsetSprite(1, SpriteWidth(1) / 2, SpriteHeight(1) / 2);

  float angle = 0;
  while (ContinueLoop()) {
    angle += 0.03f;
    RotateYMatrix(kSpin, angle);
    RotateXMatrix(kTilt, angle * 0.6f);
    MultiplyMatrix(kWorld, kTilt, kSpin);  // tilt first, then spin about the vertical
    for (int i = 0; i < 8; ++i)
      ProjectVector3(kScreen + i, kCorner + i, kProjection, kView, kWorld);

    for (const auto& edge : kEdges) {
      const int a = kScreen + edge[0], b = kScreen + edge[1];
      DrawLine(static_cast<int>(GetXVector3(a)), static_cast<int>(GetYVector3(a)),
               static_cast<int>(GetXVector3(b)), static_cast<int>(GetYVector3(b)));
    }
    Text(10, 10, "Wireframe cube");
    Sync();
  }
}
