// The engine's command surface: the flat set of commands game code calls. Commands never return
// errors; misuse records a code in the runtime-error holder and queries return failure values.
// Strings returned by commands belong to the engine and stay valid until the next call of the
// same command.
#pragma once

#include <cstdint>

// Frame loop.
void SyncOn();
void SyncOff();
void SyncRate(int rate);
void Sync();
unsigned char ContinueLoop();
void DisableEscapeKey();
void EnableEscapeKey();
void Wait(int milliseconds);
void WaitKey();
void WaitMouse();

// Numbers, random numbers and time.
void Randomize(int seed);
int Rnd(int n);
int Timer();
float Sqrt(float x);
float Abs(float x);
int Int(float x);
float Ceil(float x);
float Floor(float x);
float Exp(float x);
float Sin(float degrees);
float Cos(float degrees);
float Tan(float degrees);
float HSin(float value);
float HCos(float value);
float HTan(float value);
float ASin(float x);
float ACos(float x);
float ATan(float x);
float ATanFull(float y, float x);
float WrapValue(float angle);
float CurveValue(float destination, float current, float speed);
float CurveAngle(float destination, float current, float speed);
float NewXValue(float x, float angle, float distance);
float NewYValue(float y, float angle, float distance);
float NewZValue(float z, float angle, float distance);
const char* GetDate();
const char* GetTime();
const char* InKey();

// Images.
void SetImageColorKey(int red, int green, int blue);
void LoadImage(const char* fileName, int imageId);
void DeleteImage(int imageId);

// Sprites.
void SetSprite(int spriteId, int x, int y, int imageId);
void CreateAnimatedSprite(int spriteId, const char* fileName, int across, int down, int imageId);
void DeleteSprite(int spriteId);
void MoveSprite(int spriteId, float distance);
void RotateSprite(int spriteId, float angle);
float SpriteAngle(int spriteId);
int SpriteCollision(int spriteA, int spriteB);
void SetSpriteFrame(int spriteId, int frame);
int SpriteExist(int spriteId);
int SpriteX(int spriteId);
int SpriteY(int spriteId);
int SpriteWidth(int spriteId);
int SpriteHeight(int spriteId);
void OffsetSprite(int spriteId, int x, int y);
void ScaleSprite(int spriteId, int percent);

// Keys.
int UpKey();
int DownKey();
int LeftKey();
int RightKey();
int SpaceKey();
int ControlKey();
int EscapeKey();

// Text and strings.
void Text(int x, int y, const char* text);
const char* Str(int value);

// Window.
void SetWindowTitle(const char* title);

// Sound and music.
void LoadSound(const char* fileName, int soundId);
void PlaySound(int soundId);
void LoadMusic(const char* fileName, int musicId);
void PlayMusic(int musicId);
void StopMusic(int musicId);
