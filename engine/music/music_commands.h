// Music commands beyond LoadMusic, PlayMusic and StopMusic (declared in engine/commands.h).
#pragma once

void LoadCDMusic(int trackNumber, int musicId);
void LoopMusic(int musicId);
void PauseMusic(int musicId);
void ResumeMusic(int musicId);
void DeleteMusic(int musicId);
void SetMusicVolume(int musicId, int volume);
void SetMusicSpeed(int musicId, int speed);

int MusicExist(int musicId);
int MusicPlaying(int musicId);
int MusicLooping(int musicId);
int MusicPaused(int musicId);
int MusicVolume(int musicId);
int MusicSpeed(int musicId);
int CDTrackCount();
