// Gamepad: the first pad connected drives a tank. The left stick turns it and drives it, the
// right trigger speeds it up, the d-pad points it, and A fires (with a short rumble on a pad
// that can). Gauges show both sticks and triggers. Headless runs plug in a pad and drive it
// from examples/input/gamepad_tank.txt.
#include "engine/tread.h"

namespace {

constexpr int kDeadZone = 150;  // a stick at rest rarely reads exactly 0

// A stick's position as a line from the middle of a circle, and its number below.
void StickGauge(int x, int y, int across, int down, const char* name) {
  DrawCircle(x, y, 30);
  DrawLine(x, y, x + across * 30 / 1000, y + down * 30 / 1000);
  Text(x - 30, y + 36, name);
}

// A trigger as a bar that fills from the bottom as it is pulled.
void TriggerGauge(int x, int y, int pull, const char* name) {
  DrawLine(x, y, x + 12, y);
  DrawLine(x, y + 60, x + 12, y + 60);
  DrawLine(x, y, x, y + 60);
  DrawLine(x + 12, y, x + 12, y + 60);
  const int filled = pull * 58 / 1000;
  if (filled > 0) DrawBox(x + 2, y + 60 - filled, x + 11, y + 59);
  Text(x - 4, y + 64, name);
}

}  // namespace

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);
  LoadImage("tank.bmp", 1);
  LoadImage("shot.bmp", 2);
  SetSprite(1, 320, 300, 1);
  ScaleSprite(1, 25);
  OffsetSprite(1, 156, 73);  // turn about the middle of the 312x146 picture
  SetInk(MakeColour(255, 255, 255), 0);

  bool fired = false;
  while (ContinueLoop()) {
    int pad = 1;
    while (pad < 8 && !GamepadExist(pad)) ++pad;
    if (!GamepadExist(pad)) {
      if (SpriteExist(3)) DeleteSprite(3);
      Text(10, 10, "Plug in a gamepad");
      Sync();
      continue;
    }
    const int turn = GamepadAxis(pad, 0), drive = GamepadAxis(pad, 1);
    const float speed = 3.0f * (1.0f + GamepadAxis(pad, 5) / 500.0f);
    if (turn > kDeadZone || turn < -kDeadZone) RotateSprite(1, SpriteAngle(1) + turn * 0.004f);
    if (drive > kDeadZone || drive < -kDeadZone) MoveSprite(1, -drive * speed / 1000.0f);
    if (GamepadHat(pad) >= 0) RotateSprite(1, static_cast<float>(GamepadHat(pad)));

    const bool fire = GamepadButton(pad, 0) == 1;
    if (fire) {
      SetSprite(3, SpriteX(1), SpriteY(1), 2);
      RotateSprite(3, SpriteAngle(1));
      MoveSprite(3, 60);
      if (!fired && GamepadHasRumble(pad)) RumbleGamepad(pad, 60, 30, 120);
    } else if (SpriteExist(3)) {
      DeleteSprite(3);
    }
    fired = fire;

    Text(10, 10, "Pad");
    Text(50, 10, Str(pad));
    Text(70, 10, GamepadName(pad));
    Text(10, 30, "D-pad:");
    Text(70, 30, Str(GamepadHat(pad)));
    StickGauge(560, 60, turn, drive, "left");
    StickGauge(560, 160, GamepadAxis(pad, 2), GamepadAxis(pad, 3), "right");
    TriggerGauge(470, 30, GamepadAxis(pad, 4), "LT");
    TriggerGauge(470, 130, GamepadAxis(pad, 5), "RT");
    Sync();
  }
}
