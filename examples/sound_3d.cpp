// Sound and 3D sound: a laser that sweeps from the left speaker to the right, then a crash
// that circles the listener as a 3D sound. The pictures show where each one is.
#include "engine/tread.h"

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);
  LoadImage("shot.bmp", 1);
  LoadSound("lazer.wav", 1);
  Load3DSound("Crash.wav", 2);  // 3D sounds are mono
  PositionListener(0, 0, 0);
  SetSprite(1, 320, 240, 1);    // the listener
  SetSprite(2, 320, 240, 1);    // the sound

  for (int frame = 0; ContinueLoop(); ++frame) {
    if (frame < 120) {
      if (frame % 20 == 0) {
        SetSoundPan(1, -10000 + frame * 10000 / 60);  // left to right in six shots
        PlaySound(1);
      }
      SetSprite(2, 20 + frame * 5, 240, 1);
      Text(10, 10, "Pan:");
      Text(60, 10, Str(SoundPan(1)));
    } else {
      // Around the listener at 300 units, once every two seconds.
      const float angle = (frame - 120) * 3.0f;
      PositionSound(2, Sin(angle) * 300, 0, Cos(angle) * 300);
      if (!SoundLooping(2)) LoopSound(2);
      SetSprite(2, 320 + Int(SoundPositionX(2) / 2), 240 - Int(SoundPositionZ(2) / 2), 1);
      Text(10, 10, "3D angle:");
      Text(90, 10, Str(Int(WrapValue(angle))));
    }
    Sync();
  }
}
