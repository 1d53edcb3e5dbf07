// Sound commands beyond LoadSound and PlaySound(number) (declared in engine/commands.h).
// Numbers run from 1 to 22000000; misuse records a runtime error code and queries answer 0.
// While the sound device did not start every command here does nothing, except the listener
// commands and queries.
#pragma once

void Load3DSound(const char* fileName, int soundId);
void CloneSound(int newSoundId, int sourceSoundId);
void DeleteSound(int soundId);

// Plays once from startByte (from 0 when the buffer refuses it).
void PlaySound(int soundId, int startByte);
// -1 leaves a value out: the whole sound loops, from where the play position stands.
void LoopSound(int soundId, int loopStart = -1, int loopEnd = -1, int firstPosition = -1);
void StopSound(int soundId);
void PauseSound(int soundId);
void ResumeSound(int soundId);
void SetSoundPan(int soundId, int pan);          // -10000 (left) .. 10000 (right)
void SetSoundSpeed(int soundId, int frequency);  // 100 .. 100000 Hz
void SetSoundVolume(int soundId, int percent);   // 0 .. 100

int SoundExist(int soundId);
int SoundType(int soundId);  // 1 for a 3D sound
int SoundPlaying(int soundId);
int SoundLooping(int soundId);
int SoundPaused(int soundId);
int SoundPan(int soundId);
int SoundSpeed(int soundId);
int SoundVolume(int soundId);

// 3D sounds and the listener. Positions are world units; 100 units are one device unit.
void PositionSound(int soundId, float x, float y, float z);
void PositionListener(float x, float y, float z);
void RotateListener(float angleX, float angleY, float angleZ);  // degrees
void ScaleListener(float scale);

float SoundPositionX(int soundId);
float SoundPositionY(int soundId);
float SoundPositionZ(int soundId);
float ListenerPositionX();
float ListenerPositionY();
float ListenerPositionZ();
float ListenerAngleX();
float ListenerAngleY();
float ListenerAngleZ();
// The stored device position (world / 100); a missing sound is reported by message box.
float GetSoundPositionX(int soundId);
float GetSoundPositionY(int soundId);
float GetSoundPositionZ(int soundId);
