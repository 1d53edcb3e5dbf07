// Music: the song loops, fades down and back up, and pauses for a moment; the screen shows
// the track's state.
#include "engine/tread.h"

void GameMain() {
  SyncOn();
  SyncRate(60);
  SetImageColorKey(255, 0, 255);
  LoadImage("tank.bmp", 1);
  SetSprite(1, 320, 300, 1);
  ScaleSprite(1, 30);
  LoadMusic("song.mp3", 1);
  LoopMusic(1);

  for (int frame = 0; ContinueLoop(); ++frame) {
    const int fade = frame % 120;
    SetMusicVolume(1, fade < 60 ? 100 - fade : 40 + fade - 60);
    if (frame == 150) PauseMusic(1);
    if (frame == 180) ResumeMusic(1);
    RotateSprite(1, MusicPlaying(1) ? frame * 2.0f : SpriteAngle(1));
    Text(10, 10, MusicPlaying(1) ? "Playing" : "Paused");
    Text(10, 30, "Volume:");
    Text(80, 30, Str(MusicVolume(1)));
    Text(10, 50, MusicLooping(1) ? "Looping" : "Once");
    Sync();
  }
}
