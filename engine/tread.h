// Tread engine: every command a game can call, grouped by library. A game includes only this
// header, defines `void GameMain()` and links the engine, which supplies main.
//
// Rules that hold for every command:
// - Objects (images, sprites, sounds, music) are numbered by the game, 1 to 22000000.
// - Commands never return errors. Misuse records a numeric code (see RuntimeError) and changes
//   nothing; a query then returns its failure value. Conditions described in words show a
//   "Runtime Error" message box and the game goes on.
// - A returned string belongs to the engine and stays valid until the same command runs again.
// - Screen positions are pixels, origin top left, y down. Angles are degrees, 0 up, clockwise.
// - Run with TREAD_TRACE_ERRORS=1 to see each recorded code on standard error.
//
// Format (tools/commandref reads it to write docs/commands.md and to check the surface):
// - A section starts with a line `// == Name ==`. Comment lines between it and its first
//   command are the section's notes.
// - Every command is one declaration on one line, with exactly one comment line directly above:
//       // ARGUMENTS -> RESULT: EFFECT. Errors: CODES.
//   ARGUMENTS and RESULT are "none" when there are none; CODES lists the numbers the command
//   can record, or "none".
// - A number parameter is int or float, never both for one name and arity: a call with an int
//   or a double literal must compile for every command.
// - A command that can record a code starts its definition with TA_COMMAND(its arguments)
//   (engine/core/error_trace.h), so the trace names it; tools/commandref refuses one that does
//   not.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What GetVector2, GetVector3, GetVector4 and GetMatrix give: the components, or a matrix's 16
// elements row by row.
using Vector2Values = std::array<float, 2>;
using Vector3Values = std::array<float, 3>;
using Vector4Values = std::array<float, 4>;
using MatrixValues = std::array<float, 16>;

// An array as the memory-block conversions take it: where its elements are, the size of one
// and how many there are (for a std::vector v: {v.data(), sizeof(v[0]), v.size()}).
struct MemblockArray {
  void* elements;
  std::size_t elementSize;
  std::size_t elementCount;
};

// == Frame loop ==
// Games loop `while (ContinueLoop()) { ...; Sync(); }`. Sync waits for the frame time, draws the
// sprites over what was drawn during the frame and presents it.
//
// The screen the game draws into (bitmap 0) is 640x480. Sync never clears it: once a sprite
// exists, every frame starts from the sprites' backdrop, cleared to its colour (dark blue); with
// no sprite what was drawn stays until drawn over or ClearScreen.
//
// SyncRate(rate) waits 900 / rate whole milliseconds a frame: SyncRate(60) gives 15 ms frames,
// about 66.7 frames a second (SyncRate(54) gives 16 ms, 62.5 a second).

// none -> none: frames are drawn and presented only when Sync is called. Errors: none.
void SyncOn();
// none -> none: the engine draws and presents by itself again while it waits. Errors: none.
void SyncOff();
// rate (0 no limit) -> none: Sync waits 900 / rate whole ms per frame, so 60 runs at 66.7 frames a second. Errors: none.
void SyncRate(int rate);
// none -> none: waits for the frame time, draws the sprites, presents the frame. Errors: none.
void Sync();
// none -> 1 while running, 0 once quit was asked (window closed or Escape). Errors: none.
unsigned char ContinueLoop();
// none -> none: Escape no longer ends the program. Errors: none.
void DisableEscapeKey();
// none -> none: Escape ends the program again (the default). Errors: none.
void EnableEscapeKey();
// milliseconds -> none: waits that long while the window stays responsive. Errors: none.
void Wait(int milliseconds);
// none -> none: waits until a key is pressed (or quit is asked). Errors: none.
void WaitKey();
// none -> none: waits until a mouse button is held (or quit is asked). Errors: none.
void WaitMouse();

// == Errors ==
// The engine keeps the last recorded code; a new code replaces the previous one.

// none -> the last recorded error code, 0 when none was recorded since start or the last clear. Errors: none.
int RuntimeError();
// none -> none: sets the recorded error code back to 0. Errors: none.
void ClearRuntimeError();

// == Maths, random numbers and time ==
// Trigonometry takes and gives degrees.

// seed -> none: restarts the sequence Rnd draws from. Errors: none.
void Randomize(int seed);
// n -> a random integer from 0 to n inclusive; 0 when n <= 0. Errors: none.
int Rnd(int n);
// none -> milliseconds of the engine's clock. Errors: none.
int Timer();
// x -> the square root of x. Errors: none.
float Sqrt(float x);
// x -> the absolute value of x. Errors: none.
float Abs(float x);
// x -> x rounded toward zero. Errors: none.
int Int(float x);
// x -> the smallest whole number not below x. Errors: none.
float Ceil(float x);
// x -> the largest whole number not above x. Errors: none.
float Floor(float x);
// x -> e to the power x. Errors: none.
float Exp(float x);
// degrees -> the sine. Errors: none.
float Sin(float degrees);
// degrees -> the cosine. Errors: none.
float Cos(float degrees);
// degrees -> the tangent. Errors: none.
float Tan(float degrees);
// value (read as degrees) -> the hyperbolic sine of its radians. Errors: none.
float HSin(float value);
// value (read as degrees) -> the hyperbolic cosine of its radians. Errors: none.
float HCos(float value);
// value (read as degrees) -> the hyperbolic tangent of its radians. Errors: none.
float HTan(float value);
// x -> the angle in degrees whose sine is x. Errors: none.
float ASin(float x);
// x -> the angle in degrees whose cosine is x. Errors: none.
float ACos(float x);
// x -> the angle in degrees whose tangent is x. Errors: none.
float ATan(float x);
// y, x -> the angle in degrees of the point (x, y), all four quadrants. Errors: none.
float ATanFull(float y, float x);
// angle -> the same angle in 0 to 360. Errors: none.
float WrapValue(float angle);
// destination, current, speed -> current moved 1/speed of the way to destination. Errors: none.
float CurveValue(float destination, float current, float speed);
// destination, current, speed -> like CurveValue, the short way round, in 0 to 360. Errors: none.
float CurveAngle(float destination, float current, float speed);
// x, angle, distance -> x moved distance along the heading angle. Errors: none.
float NewXValue(float x, float angle, float distance);
// y, angle, distance -> y moved distance along the heading angle. Errors: none.
float NewYValue(float y, float angle, float distance);
// z, angle, distance -> z moved distance along the heading angle. Errors: none.
float NewZValue(float z, float angle, float distance);
// none -> today's date as "mm/dd/yy". Errors: none.
const char* GetDate();
// none -> the time of day as "hh:mm:ss". Errors: none.
const char* GetTime();

// == Display ==

// title -> none: sets the window's caption. Errors: none.
void SetWindowTitle(const char* title);

// == Images ==
// Images are pictures loaded into textures; sprites show them.

// red, green, blue (0 to 255) -> none: that colour is transparent in images loaded later (not in those made from blocks). Errors: none.
void SetImageColorKey(int red, int green, int blue);
// file name, image -> none: loads the file (BMP, PNG, JPG, TGA, DDS) into the image. Errors: 501 506.
void LoadImage(const char* fileName, int imageId);
// file name, image, mode (1 exact size), divide (size divisor) -> none: loads the file. Errors: 501 506.
void LoadImage(const char* fileName, int imageId, int mode, int divide = 0);
// image -> none: frees the image. Errors: 501 502.
void DeleteImage(int imageId);
// image -> 1 if the image exists, else 0. Errors: 501.
int ImageExist(int imageId);
// image -> its width in pixels, -1 when missing. Errors: none.
int ImageWidth(int imageId);
// image -> its height in pixels, -1 when missing. Errors: none.
int ImageHeight(int imageId);
// image, x, y, transparent (1: keyed pixels not drawn) -> none: draws the image now. Errors: 501 502.
void PasteImage(int imageId, int x, int y, int transparent = 0);
// file name (.png .jpg .bmp .dib .dds), image, compression (DDS 1 to 5) -> none: writes it, replacing a file of that name whole (its mode kept; a file the user may not write is refused; other hard links keep the old contents). Errors: 500 501 502.
void SaveImage(const char* fileName, int imageId, int compression = 0);
// image, alpha (0 to 255) -> none: every pixel that is not 0 gets this alpha. Errors: 501 502.
void SetImageTranslucency(int imageId, int alpha);
// mode (0 to 2) -> none: accepted for compatibility; other modes show a message box. Errors: none.
void SetImageMemoryMode(int mode);
// image -> none: opens the image's pixels for SetImagePixel and GetImagePixel. Errors: none.
void LockImage(int imageId);
// image -> none: closes pixel access and keeps the changes. Errors: none.
void UnlockImage(int imageId);
// image, x, y, alpha, red, green, blue (0 to 255) -> none: sets a pixel of a locked image; unlocked, shows a "Runtime Error" message box and sets nothing. Errors: none.
void SetImagePixel(int imageId, int x, int y, int alpha, int red, int green, int blue);
// image, x, y -> the pixel of a locked image as 0xRRGGBB, 0 outside it; unlocked, shows a "Runtime Error" message box and gives 0. Errors: none.
int GetImagePixel(int imageId, int x, int y);

// == Sprites ==
// A sprite shows an image (or a frame of a strip) at a position, turned about its hot spot.
// The engine draws every visible sprite at Sync, in priority order, over a cleared backdrop.

// sprite, x, y, image -> none: creates the sprite or moves it and shows the image. Errors: 301 501.
void SetSprite(int spriteId, int x, int y, int imageId);
// sprite, file name, frames across, frames down, image -> none: loads a strip. Errors: 301 318 319 320 321 506 300.
void CreateAnimatedSprite(int spriteId, const char* fileName, int across, int down, int imageId);
// sprite -> none: removes the sprite. Errors: 301 302.
void DeleteSprite(int spriteId);
// sprite, distance -> none: moves along the heading; negative moves backwards. Errors: 301 302.
void MoveSprite(int spriteId, float distance);
// sprite, angle -> none: sets the heading in degrees, 0 up, clockwise. Errors: 301 302.
void RotateSprite(int spriteId, float angle);
// sprite, x, y -> none: sets the hot spot, the image point at the position. Errors: 301 302.
void OffsetSprite(int spriteId, int x, int y);
// sprite, percent (0 to 250000) -> none: scales both axes by percent / 100. Errors: 301 302 311.
void ScaleSprite(int spriteId, float percent);
// sprite, percent across, percent down (0 to 250000) -> none: scales each axis. Errors: 301 302 311.
void StretchSprite(int spriteId, float percentX, float percentY);
// sprite, width, height -> none: draws the sprite at that size in pixels. Errors: 301 302 312.
void SizeSprite(int spriteId, int width, int height);
// sprite -> none: mirrors the picture left to right (again to undo). Errors: 301 302.
void MirrorSprite(int spriteId);
// sprite -> none: flips the picture upside down (again to undo). Errors: 301 302.
void FlipSprite(int spriteId);
// sprite -> none: the sprite is no longer drawn. Errors: 301 302.
void HideSprite(int spriteId);
// sprite -> none: the sprite is drawn again. Errors: 301 302.
void ShowSprite(int spriteId);
// none -> none: hides every sprite. Errors: none.
void HideAllSprites();
// none -> none: shows every sprite. Errors: none.
void ShowAllSprites();
// sprite, alpha (0 to 255) -> none: sets how opaque the sprite is drawn. Errors: 301 302 314.
void SetSpriteAlpha(int spriteId, int alpha);
// sprite, red, green, blue (0 to 255) -> none: tints the sprite. Errors: 301 302 315.
void SetSpriteDiffuse(int spriteId, int red, int green, int blue);
// sprite, image -> none: shows another image. Errors: 301 302 501.
void SetSpriteImage(int spriteId, int imageId);
// sprite, corner (0 to 3), u, v -> none: sets a corner's texture coordinates. Errors: 301 302 317.
void SetSpriteTextureCoord(int spriteId, int corner, float u, float v);
// sprite, new sprite -> none: makes a copy under the new number. Errors: 301 302 321.
void CloneSprite(int spriteId, int newSpriteId);
// sprite, priority -> none: higher priorities are drawn later, on top. Errors: 301 302.
void SetSpritePriority(int spriteId, int priority);
// flag (0 point, 1 smooth) -> none: sets the sampling of every sprite. Errors: none.
void SetSpriteFilter(int flag);
// sprite, backdrop mode (0 to 2), transparent (0 or 1) -> none: sets drawing modes. Errors: 301 303 304.
void SetSpriteDrawMode(int spriteId, int backdropMode, int transparent);
// sprite, x, y -> none: draws the sprite now at (x, y), leaving it where it is. Errors: 301 302.
void PasteSprite(int spriteId, int x, int y);
// sprite, frame (from 1) -> none: shows that frame of an animated sprite. Errors: 301 302 501.
void SetSpriteFrame(int spriteId, int frame);
// sprite, first frame, last frame, delay ms -> none: steps the animation once per call when due. Errors: 301 302 316 501.
void PlaySprite(int spriteId, int firstFrame, int lastFrame, int delayMs);
// sprite -> 1 if the sprite exists, else 0. Errors: 301.
int SpriteExist(int spriteId);
// sprite -> x position truncated, -1 when missing. Errors: 301 302.
int SpriteX(int spriteId);
// sprite -> y position truncated, -1 when missing. Errors: 301 302.
int SpriteY(int spriteId);
// sprite -> the heading as last set, -1.0 when missing. Errors: 301 302.
float SpriteAngle(int spriteId);
// sprite -> drawn width in pixels, -1 when missing. Errors: 301 302.
int SpriteWidth(int spriteId);
// sprite -> drawn height in pixels, -1 when missing. Errors: 301 302.
int SpriteHeight(int spriteId);
// sprite -> the image shown, -1 when missing. Errors: 301 302.
int SpriteImage(int spriteId);
// sprite -> the hot spot's x, -1 when missing. Errors: 301 302.
int SpriteOffsetX(int spriteId);
// sprite -> the hot spot's y, -1 when missing. Errors: 301 302.
int SpriteOffsetY(int spriteId);
// sprite -> the alpha, -1 when missing. Errors: 301 302.
int SpriteAlpha(int spriteId);
// sprite -> the tint's red, -1 when missing. Errors: 301 302.
int SpriteRed(int spriteId);
// sprite -> the tint's green, -1 when missing. Errors: 301 302.
int SpriteGreen(int spriteId);
// sprite -> the tint's blue, -1 when missing. Errors: 301 302.
int SpriteBlue(int spriteId);
// sprite -> the scale across in per cent, -1 when missing. Errors: 301 302.
int SpriteScaleX(int spriteId);
// sprite -> the scale down in per cent, -1 when missing. Errors: 301 302.
int SpriteScaleY(int spriteId);
// sprite -> 1 if mirrored, else 0. Errors: 301 302.
int SpriteMirrored(int spriteId);
// sprite -> 1 if flipped, else 0. Errors: 301 302.
int SpriteFlipped(int spriteId);
// sprite -> 1 if drawn, 0 if hidden, -1 when missing. Errors: 301 302.
int SpriteVisible(int spriteId);
// sprite -> the frame shown (from 1), -1 when missing. Errors: 301 302.
int SpriteFrame(int spriteId);
// sprite a, sprite b (0: any) -> 1 (b = 0: a sprite hit) when the boxes overlap, else 0. Errors: 301 302.
int SpriteOverlap(int spriteA, int spriteB);
// sprite a, sprite b (0: the first in creation order) -> 1 (or the sprite found) while their boxes overlap, but 0 while sprite b (or the one found) has itself, named first, found a contact in its last SpriteCollision; the result is kept as sprite a's. Errors: 301 302.
int SpriteCollision(int spriteA, int spriteB);

// == Text ==
// Text draws in the ink colour of SetInk, with no background: the paper colour is never drawn.
// A paper other than 0 only bakes the ink into the font, at 4 bits a channel.

// x, y, text -> none: draws the text now into the frame being built. Errors: none.
void Text(int x, int y, const char* text);
// face name, character set -> none: sets the font of Text; an unknown face falls back. Errors: none.
void SetTextFont(const char* name, int charSet);

// == Strings ==
// Every string result is a new copy, valid until the same command runs again. Positions count
// from 1; a null text counts as empty.

// value -> its decimal text. Errors: 101.
const char* Str(int value);
// value -> its text, up to 12 significant digits. Errors: 101.
const char* StrFloat(float value);
// value -> its text, up to 16 significant digits. Errors: 101.
const char* StrDouble(double value);
// value -> its hexadecimal text in capitals. Errors: 101.
const char* Hex(int value);
// value -> "%" and its 32 bits, most significant first. Errors: 101.
const char* Bin(int value);
// value -> the one-character text of its low byte. Errors: 101.
const char* Chr(int value);
// text -> the number it starts with, 0 when none. Errors: none.
float ValFloat(const char* text);
// text -> the whole number it starts with, saturated at the 64-bit limits. Errors: none.
std::int64_t ValInt64(const char* text);
// text -> its first byte, 0 to 255. Errors: none.
int Asc(const char* text);
// text -> its length in bytes. Errors: none.
int Len(const char* text);
// text, count -> its first count bytes. Errors: 101.
const char* Left(const char* text, int count);
// text, count -> its last count bytes. Errors: 101.
const char* Right(const char* text, int count);
// text, position -> the one character at that position. Errors: 101.
const char* Mid(const char* text, int position);
// text -> the text with A to Z made small. Errors: 101.
const char* Lower(const char* text);
// text -> the text with a to z made capital. Errors: 101.
const char* Upper(const char* text);
// count (at most 1048576) -> that many spaces. Errors: 101.
const char* Space(int count);

// == Input ==
// Keys are read at the moment of the call. KeyState and ScanCode number the keys by scan code:
//
// | Keys | Scan codes |
// |---|---|
// | Escape; Backspace, Tab; Space | 1; 14, 15; 57 |
// | 1 to 9, 0 | 2 to 10, 11 |
// | Q W E R T Y U I O P | 16 to 25 |
// | A S D F G H J K L | 30 to 38 |
// | Z X C V B N M | 44 to 50 |
// | Return, keypad Enter | 28, 156 |
// | left, right Control; left, right Shift; left, right Alt | 29, 157; 42, 54; 56, 184 |
// | F1 to F10, F11, F12 | 59 to 68, 87, 88 |
// | Up, Down, Left, Right | 200, 208, 203, 205 |
// | Home, End, Page Up, Page Down, Insert, Delete | 199, 207, 201, 209, 210, 211 |

// none -> 1 while the up arrow is held, else 0. Errors: none.
int UpKey();
// none -> 1 while the down arrow is held, else 0. Errors: none.
int DownKey();
// none -> 1 while the left arrow is held, else 0. Errors: none.
int LeftKey();
// none -> 1 while the right arrow is held, else 0. Errors: none.
int RightKey();
// none -> 1 while the space bar is held, else 0. Errors: none.
int SpaceKey();
// none -> 1 while either Control key is held, else 0. Errors: none.
int ControlKey();
// none -> 1 while either Shift key is held, else 0. Errors: none.
int ShiftKey();
// none -> 1 while Return is held, else 0. Errors: none.
int ReturnKey();
// none -> 1 while Escape is held, else 0. Errors: none.
int EscapeKey();
// scan code (0 to 255) -> 1 while that key is held, else 0. Errors: none.
int KeyState(int scanCode);
// none -> the lowest scan code held, 0 when none. Errors: none.
int ScanCode();
// none -> the last character typed, as a one-character string ("" when none). Errors: none.
const char* InKey();
// none -> the text typed since it was last taken. Errors: none.
const char* Entry();
// none -> the text typed since it was last taken, and empties it. Errors: none.
const char* TakeEntry();
// none -> the mouse's x in display pixels. Errors: none.
int MouseX();
// none -> the mouse's y in display pixels. Errors: none.
int MouseY();
// none -> the wheel's total movement. Errors: none.
int MouseZ();
// none -> the buttons held: 1 left, 2 right, 4 middle, 8 fourth. Errors: none.
int MouseClick();
// none -> the x movement since the last call. Errors: none.
int MouseMoveX();
// none -> the y movement since the last call. Errors: none.
int MouseMoveY();
// none -> the wheel movement since the last call. Errors: none.
int MouseMoveZ();
// none -> none: hides the mouse pointer over the window. Errors: none.
void HideMouse();
// none -> none: shows the mouse pointer again. Errors: none.
void ShowMouse();
// x, y -> none: moves the mouse pointer to that display position. Errors: none.
void PositionMouse(int x, int y);
// shape (0 arrow, 1 busy, 2 to 31 none) -> none: changes the mouse pointer. Errors: none.
void ChangeMouse(int shape);

// == Gamepads ==
// Gamepads 1 to 8 are the game controllers plugged in, read at the moment of the call like the
// keys. A pad keeps its number while it stays connected; one plugged in takes the lowest free
// number, so a pad unplugged between two frames leaves a gap (GamepadExist) rather than moving
// the others. Every pad has one layout, whatever its maker calls the buttons:
//
// | Buttons | Numbers |
// |---|---|
// | A, B, X, Y (bottom, right, left, top face button) | 0, 1, 2, 3 |
// | Back, Guide, Start | 4, 5, 6 |
// | left, right stick pressed | 7, 8 |
// | left, right shoulder | 9, 10 |
// | d-pad up, down, left, right | 11, 12, 13, 14 |
// | misc (share, capture), paddles 1 to 4, touchpad | 15, 16 to 19, 20 |
//
// Axes: 0 left stick x, 1 left stick y, 2 right stick x, 3 right stick y, from -1000 (left, up)
// through 0 (centred) to 1000 (right, down); 4 left trigger, 5 right trigger, from 0 (released)
// to 1000 (pulled fully). Headless runs take their pads from the input script.

// none -> how many gamepads are connected. Errors: none.
int GamepadCount();
// pad (1 to 8) -> 1 if a gamepad is connected as that number, else 0. Errors: 4002.
int GamepadExist(int pad);
// pad -> the gamepad's name, "" when missing. Errors: 4002 4003.
const char* GamepadName(int pad);
// pad, button (0 to 20) -> 1 while the button is held, else 0 (also on error). Errors: 4002 4003 4004.
int GamepadButton(int pad, int button);
// pad, axis (0 to 5) -> its position (sticks -1000 to 1000, triggers 0 to 1000), 0 on error. Errors: 4002 4003 4005.
int GamepadAxis(int pad, int axis);
// pad -> the d-pad's direction in degrees (0 up, 45 up and right, ... 315 up and left), -1 when centred or on error. Errors: 4002 4003.
int GamepadHat(int pad);
// pad -> 1 if the gamepad can rumble, else 0. Errors: 4002 4003.
int GamepadHasRumble(int pad);
// pad, low strength, high strength (0 to 100 per cent), milliseconds (at most 65535 are used) -> none: runs the pad's heavy and light rumble motors for that long, replacing a rumble in progress (0 ms stops it). Errors: 4002 4003 4102 4103 4101.
void RumbleGamepad(int pad, int lowStrength, int highStrength, int milliseconds);

// == Sound ==
// Sounds are WAV files (PCM or compressed). While no sound device started, the commands on
// sounds do nothing. 3D positions are world units; the listener hears from its position.
// Recordings are kept as WAV files in a folder of this user's own: "kvldata" in TMPDIR (else
// /tmp), or "kvldata-<uid>" beside it when that name is not a private folder of this user.

// file name, sound -> none: loads a WAV file. Errors: 3001 3002 3003.
void LoadSound(const char* fileName, int soundId);
// file name, sound -> none: loads a mono WAV file as a 3D sound. Errors: 3001 3002 3003.
void Load3DSound(const char* fileName, int soundId);
// new sound, source sound -> none: a copy sharing the source's data. Errors: 3001 3003 3004 3021.
void CloneSound(int newSoundId, int sourceSoundId);
// sound -> none: stops and frees the sound. Errors: 3001 3004.
void DeleteSound(int soundId);
// sound -> none: plays the sound once from its start. Errors: 3001 3004.
void PlaySound(int soundId);
// sound, start byte -> none: plays the sound once from that byte. Errors: 3000 3001 3004.
void PlaySound(int soundId, int startByte);
// sound, loop start, loop end, first position (-1: whole sound, from where it stands) -> none: loops. Errors: 3001 3004.
void LoopSound(int soundId, int loopStart = -1, int loopEnd = -1, int firstPosition = -1);
// sound -> none: stops the sound. Errors: 3001 3004.
void StopSound(int soundId);
// sound -> none: pauses the sound where it is. Errors: 3001 3004.
void PauseSound(int soundId);
// sound -> none: goes on from where the sound was paused. Errors: 3001 3004.
void ResumeSound(int soundId);
// sound, pan (-10000 left to 10000 right) -> none: sets the balance. Errors: 3001 3004 3007.
void SetSoundPan(int soundId, int pan);
// sound, frequency (100 to 100000 Hz) -> none: sets the playback rate. Errors: 3001 3004 3006.
void SetSoundSpeed(int soundId, int frequency);
// sound, percent (0 to 100) -> none: sets the volume. Errors: 3001 3004 3005.
void SetSoundVolume(int soundId, int percent);
// sound -> 1 if the sound exists, else 0. Errors: 3001.
int SoundExist(int soundId);
// sound -> 1 for a 3D sound, else 0. Errors: 3001 3004.
int SoundType(int soundId);
// sound -> 1 while playing, else 0. Errors: 3001 3004.
int SoundPlaying(int soundId);
// sound -> 1 while looping, else 0. Errors: 3001 3004.
int SoundLooping(int soundId);
// sound -> 1 while paused, else 0. Errors: 3001 3004.
int SoundPaused(int soundId);
// sound -> the pan, 0 when missing. Errors: 3001 3004.
int SoundPan(int soundId);
// sound -> the frequency in Hz, 0 when missing. Errors: 3001 3004.
int SoundSpeed(int soundId);
// sound -> the volume in per cent, 0 when missing. Errors: 3001 3004.
int SoundVolume(int soundId);
// sound, x, y, z -> none: places a 3D sound in the world. Errors: 3001 3004.
void PositionSound(int soundId, float x, float y, float z);
// x, y, z -> none: places the listener. Errors: none.
void PositionListener(float x, float y, float z);
// angle x, angle y, angle z (degrees) -> none: turns the listener. Errors: none.
void RotateListener(float angleX, float angleY, float angleZ);
// scale -> none: sets the listener's distance factor. Errors: none.
void ScaleListener(float scale);
// sound -> the 3D sound's x, 0 when missing. Errors: 3001 3004.
float SoundPositionX(int soundId);
// sound -> the 3D sound's y, 0 when missing. Errors: 3001 3004.
float SoundPositionY(int soundId);
// sound -> the 3D sound's z, 0 when missing. Errors: 3001 3004.
float SoundPositionZ(int soundId);
// none -> the listener's x. Errors: none.
float ListenerPositionX();
// none -> the listener's y. Errors: none.
float ListenerPositionY();
// none -> the listener's z. Errors: none.
float ListenerPositionZ();
// none -> the listener's angle about x. Errors: none.
float ListenerAngleX();
// none -> the listener's angle about y. Errors: none.
float ListenerAngleY();
// none -> the listener's angle about z. Errors: none.
float ListenerAngleZ();
// sound -> the stored device x (world / 100); a message box when missing. Errors: none.
float GetSoundPositionX(int soundId);
// sound -> the stored device y (world / 100); a message box when missing. Errors: none.
float GetSoundPositionY(int soundId);
// sound -> the stored device z (world / 100); a message box when missing. Errors: none.
float GetSoundPositionZ(int soundId);
// sound, milliseconds (default 5000) -> none: removes the sound and records 22050 Hz 16-bit mono into it in the background, stopping by itself; at most ten minutes are kept. Errors: 3001.
void RecordSound(int soundId, int durationMs = 5000);
// none -> none: stops the recording and makes its sound, marked as recorded, its file kept in this program's own temporary folder until the sound is deleted or the program ends; nothing when none runs; 3002 when the recording cannot be kept (no folder, a full disk). Errors: 3002.
void StopRecordingSound();
// file name, sound -> none: copies a recorded sound's WAV file to the name, replacing it whole (its mode kept; a file the user may not write, or anything but a regular file, is left alone; other hard links keep the old contents); a failed copy is not reported. Errors: 3001 3004 3008.
void SaveSound(const char* fileName, int soundId);

// == Music ==
// Music plays from media files (MP3, WAV) or audio CD tracks.

// file name, music -> none: opens the file as that track. Errors: 3501 3502 3503.
void LoadMusic(const char* fileName, int musicId);
// track number, music -> none: uses that audio CD track as the music. Errors: 3501 3503 3508.
void LoadCDMusic(int trackNumber, int musicId);
// music -> none: plays once from where it stands; after StopMusic from the start. Errors: 3501 3504.
void PlayMusic(int musicId);
// music -> none: plays over and over. Errors: 3501 3504.
void LoopMusic(int musicId);
// music -> none: stops and rewinds. Errors: 3501 3504.
void StopMusic(int musicId);
// music -> none: pauses where it is. Errors: 3501 3504.
void PauseMusic(int musicId);
// music -> none: goes on after a pause. Errors: 3501 3504.
void ResumeMusic(int musicId);
// music -> none: stops and frees the music. Errors: 3501 3504.
void DeleteMusic(int musicId);
// music, volume (0 to 100) -> none: sets the volume. Errors: 3501 3504.
void SetMusicVolume(int musicId, int volume);
// music, speed (per cent, 100 normal) -> none: sets the playback rate. Errors: 3501 3504 3506.
void SetMusicSpeed(int musicId, int speed);
// music -> 1 if the music exists, else 0. Errors: 3501.
int MusicExist(int musicId);
// music -> 1 while playing, else 0. Errors: 3501 3504.
int MusicPlaying(int musicId);
// music -> 1 while looping, else 0. Errors: 3501 3504.
int MusicLooping(int musicId);
// music -> 1 while paused, else 0. Errors: 3501 3504.
int MusicPaused(int musicId);
// music -> the volume, 0 when missing. Errors: 3501 3504.
int MusicVolume(int musicId);
// music -> the speed, 0 when missing. Errors: 3501 3504.
int MusicSpeed(int musicId);
// none -> the number of tracks of the audio CD, 0 without one. Errors: none.
int CDTrackCount();

// == Vectors and matrices ==
// Numbered 2-, 3- and 4-component vectors and 4x4 matrices share one number space, and any int
// is a valid number. Single precision; matrices are row-major and multiply row vectors on the
// left; angles are radians. A number of another kind than the command expects records 7801; a
// missing vector 7801, a missing matrix 7802, with "<Command> - <role> does not exist". NaN and
// infinities pass through the arithmetic as IEEE floats do.

// vector -> 1, 0 when memory runs out: makes a zeroed 2-component vector, replacing what the number held. Errors: 7801.
int MakeVector2(int v);
// vector -> 1, 0 when memory runs out: makes a zeroed 3-component vector, replacing what the number held. Errors: 7801.
int MakeVector3(int v);
// vector -> 1, 0 when memory runs out: makes a zeroed 4-component vector, replacing what the number held. Errors: 7801.
int MakeVector4(int v);
// matrix -> 1, 0 when memory runs out: makes a zeroed matrix, replacing what the number held. Errors: 7802.
int MakeMatrix(int m);
// number -> 1: removes what the number holds, of any kind; nothing held is no error. Errors: none.
int DeleteVector2(int v);
// number -> 1: removes what the number holds, of any kind; nothing held is no error. Errors: none.
int DeleteVector3(int v);
// number -> 1: removes what the number holds, of any kind; nothing held is no error. Errors: none.
int DeleteVector4(int v);
// number -> 1: removes what the number holds, of any kind; nothing held is no error. Errors: none.
int DeleteMatrix(int m);
// vector, x, y -> none: sets the components. Errors: 7801.
void SetVector2(int v, float x, float y);
// vector, x, y, z -> none: sets the components. Errors: 7801.
void SetVector3(int v, float x, float y, float z);
// vector, x, y, z, w -> none: sets the components. Errors: 7801.
void SetVector4(int v, float x, float y, float z, float w);
// destination, source -> none: destination = source. Errors: 7801.
void CopyVector2(int destination, int source);
// destination, source -> none: destination = source. Errors: 7801.
void CopyVector3(int destination, int source);
// destination, source -> none: destination = source. Errors: 7801.
void CopyVector4(int destination, int source);
// result, a, b -> none: result = a + b. Errors: 7801.
void AddVector2(int result, int a, int b);
// result, a, b -> none: result = a + b. Errors: 7801.
void AddVector3(int result, int a, int b);
// result, a, b -> none: result = a + b. Errors: 7801.
void AddVector4(int result, int a, int b);
// result, a, b -> none: result = a - b. Errors: 7801.
void SubtractVector2(int result, int a, int b);
// result, a, b -> none: result = a - b. Errors: 7801.
void SubtractVector3(int result, int a, int b);
// result, a, b -> none: result = a - b. Errors: 7801.
void SubtractVector4(int result, int a, int b);
// vector, s -> none: every component times s. Errors: 7801.
void MultiplyVector2(int v, float s);
// vector, s -> none: every component times s. Errors: 7801.
void MultiplyVector3(int v, float s);
// vector, s -> none: every component times s. Errors: 7801.
void MultiplyVector4(int v, float s);
// vector, s -> none: every component times 1/s as a float (by 0: infinities). Errors: 7801.
void DivideVector2(int v, float s);
// vector, s -> none: every component times 1/s as a float (by 0: infinities). Errors: 7801.
void DivideVector3(int v, float s);
// vector, s -> none: every component times 1/s as a float (by 0: infinities). Errors: 7801.
void DivideVector4(int v, float s);
// a, b -> 1 when every component is exactly equal, else 0. Errors: 7801.
int IsEqualVector2(int a, int b);
// a, b -> 1 when every component is exactly equal, else 0. Errors: 7801.
int IsEqualVector3(int a, int b);
// a, b -> 1 when every component is exactly equal, else 0. Errors: 7801.
int IsEqualVector4(int a, int b);
// a, b -> 1 when some component differs, else 0 (also 0 on failure). Errors: 7801.
int IsNotEqualVector2(int a, int b);
// a, b -> 1 when some component differs, else 0 (also 0 on failure). Errors: 7801.
int IsNotEqualVector3(int a, int b);
// a, b -> 1 when some component differs, else 0 (also 0 on failure). Errors: 7801.
int IsNotEqualVector4(int a, int b);
// vector -> its x component, 0 on failure. Errors: 7801.
float GetXVector2(int v);
// vector -> its x component, 0 on failure. Errors: 7801.
float GetXVector3(int v);
// vector -> its x component, 0 on failure. Errors: 7801.
float GetXVector4(int v);
// vector -> its y component, 0 on failure. Errors: 7801.
float GetYVector2(int v);
// vector -> its y component, 0 on failure. Errors: 7801.
float GetYVector3(int v);
// vector -> its y component, 0 on failure. Errors: 7801.
float GetYVector4(int v);
// vector -> its z component, 0 on failure. Errors: 7801.
float GetZVector3(int v);
// vector -> its z component, 0 on failure. Errors: 7801.
float GetZVector4(int v);
// vector -> its w component, 0 on failure. Errors: 7801.
float GetWVector4(int v);
// result, a, b, c, f, g -> none: result = a + f(b - a) + g(c - a). Errors: 7801.
void GetBaryCentricCoordinatesVector2(int result, int a, int b, int c, float f, float g);
// result, a, b, c, f, g -> none: result = a + f(b - a) + g(c - a). Errors: 7801.
void GetBaryCentricCoordinatesVector3(int result, int a, int b, int c, float f, float g);
// result, a, b, c, f, g -> none: result = a + f(b - a) + g(c - a). Errors: 7801.
void GetBaryCentricCoordinatesVector4(int result, int a, int b, int c, float f, float g);
// result, a, b, c, d, s -> none: Catmull-Rom spline through b (s 0) and c (s 1), outer points a and d. Errors: 7801.
void CatmullRomVector2(int result, int a, int b, int c, int d, float s);
// result, a, b, c, d, s -> none: Catmull-Rom spline through b (s 0) and c (s 1), outer points a and d. Errors: 7801.
void CatmullRomVector3(int result, int a, int b, int c, int d, float s);
// result, a, b, c, d, s -> none: Catmull-Rom spline through b (s 0) and c (s 1), outer points a and d. Errors: 7801.
void CatmullRomVector4(int result, int a, int b, int c, int d, float s);
// result, a, b, c, d, s -> none: Hermite spline from position a, tangent b to position c, tangent d. Errors: 7801.
void HermiteVector2(int result, int a, int b, int c, int d, float s);
// result, a, b, c, d, s -> none: Hermite spline from position a, tangent b to position c, tangent d. Errors: 7801.
void HermiteVector3(int result, int a, int b, int c, int d, float s);
// result, a, b, c, d, s -> none: Hermite spline from position a, tangent b to position c, tangent d. Errors: 7801.
void HermiteVector4(int result, int a, int b, int c, int d, float s);
// a, b -> a.x * b.y - a.y * b.x, 0 on failure. Errors: 7801.
float GetCCWVector2(int a, int b);
// a, b -> the dot product, 0 on failure. Errors: 7801.
float DotProductVector2(int a, int b);
// a, b -> the dot product, 0 on failure. Errors: 7801.
float DotProductVector3(int a, int b);
// result, a, b -> none: result = a x b. Errors: 7801.
void CrossProductVector3(int result, int a, int b);
// vector -> its length, 0 on failure. Errors: 7801.
float GetLengthVector2(int v);
// vector -> its length, 0 on failure. Errors: 7801.
float GetLengthVector3(int v);
// vector -> its length, 0 on failure. Errors: 7801.
float GetLengthVector4(int v);
// vector -> its squared length, 0 on failure. Errors: 7801.
float GetLengthSquaredVector2(int v);
// vector -> its squared length, 0 on failure. Errors: 7801.
float GetLengthSquaredVector3(int v);
// vector -> its squared length, 0 on failure. Errors: 7801.
float GetLengthSquaredVector4(int v);
// result, a, b, s -> none: result = a + s(b - a). Errors: 7801.
void LinearInterpolationVector2(int result, int a, int b, float s);
// result, a, b, s -> none: result = a + s(b - a). Errors: 7801.
void LinearInterpolationVector3(int result, int a, int b, float s);
// result, a, b, s -> none: result = a + s(b - a). Errors: 7801.
void LinearInterpolationVector4(int result, int a, int b, float s);
// result, a, b -> none: the larger of each pair of components (b's where one is NaN). Errors: 7801.
void MaximizeVector2(int result, int a, int b);
// result, a, b -> none: the larger of each pair of components (b's where one is NaN). Errors: 7801.
void MaximizeVector3(int result, int a, int b);
// result, a, b -> none: the larger of each pair of components (b's where one is NaN). Errors: 7801.
void MaximizeVector4(int result, int a, int b);
// result, a, b -> none: the smaller of each pair of components (b's where one is NaN). Errors: 7801.
void MinimizeVector2(int result, int a, int b);
// result, a, b -> none: the smaller of each pair of components (b's where one is NaN). Errors: 7801.
void MinimizeVector3(int result, int a, int b);
// result, a, b -> none: the smaller of each pair of components (b's where one is NaN). Errors: 7801.
void MinimizeVector4(int result, int a, int b);
// result, source -> none: source divided by its length; the zero vector stays zero. Errors: 7801.
void NormalizeVector2(int result, int source);
// result, source -> none: source divided by its length; the zero vector stays zero. Errors: 7801.
void NormalizeVector3(int result, int source);
// result, source -> none: source divided by its length; the zero vector stays zero. Errors: 7801.
void NormalizeVector4(int result, int source);
// result, source, s -> none: result = source * s. Errors: 7801.
void ScaleVector2(int result, int source, float s);
// result, source, s -> none: result = source * s. Errors: 7801.
void ScaleVector3(int result, int source, float s);
// result, source, s -> none: result = source * s. Errors: 7801.
void ScaleVector4(int result, int source, float s);
// result, source, matrix -> none: (x, y, 0, 1) times the matrix, divided by its w. Errors: 7801 7802.
void TransformVectorCoordinates2(int result, int source, int matrix);
// result, source, matrix -> none: (x, y, z, 1) times the matrix, divided by its w. Errors: 7801 7802.
void TransformVectorCoordinates3(int result, int source, int matrix);
// result, source, matrix -> none: (x, y, z, 0) times the matrix. Errors: 7801 7802.
void TransformVectorNormalCoordinates3(int result, int source, int matrix);
// result, source, matrix -> none: (x, y, z, w) times the matrix. Errors: 7801 7802.
void TransformVectorCoordinates4(int result, int source, int matrix);
// result, source, projection, view, world -> none: into the display's viewport, x and y in pixels, z in its depth range. Errors: 7801 7802.
void ProjectVector3(int result, int source, int projection, int view, int world);
// vector -> a copy of its components, all 0 on failure. Errors: 7801.
Vector2Values GetVector2(int v);
// vector -> a copy of its components, all 0 on failure. Errors: 7801.
Vector3Values GetVector3(int v);
// vector -> a copy of its components, all 0 on failure. Errors: 7801.
Vector4Values GetVector4(int v);
// destination, source -> none: destination = source. Errors: 7801 7802.
void CopyMatrix(int destination, int source);
// result, a, b -> none: element-wise a + b. Errors: 7801 7802.
void AddMatrix(int result, int a, int b);
// result, a, b -> none: element-wise a - b. Errors: 7801 7802.
void SubtractMatrix(int result, int a, int b);
// result, a, b -> none: the matrix product a * b. Errors: 7801 7802.
void MultiplyMatrix(int result, int a, int b);
// matrix, s -> none: every element times s. Errors: 7801 7802.
void MultiplyMatrix(int m, float s);
// matrix, s -> none: every element times 1/s as a float. Errors: 7801 7802.
void DivideMatrix(int m, float s);
// a, b -> 1 when all 16 elements are exactly equal, else 0. Errors: 7801 7802.
int IsEqualMatrix(int a, int b);
// a, b -> 1 when some element differs, else 0 (also 0 on failure). Errors: 7801 7802.
int IsNotEqualMatrix(int a, int b);
// matrix -> none: makes it the identity. Errors: 7801 7802.
void SetIdentityMatrix(int m);
// matrix -> 1 when it is exactly the identity, else 0. Errors: 7801 7802.
int IsIdentityMatrix(int m);
// result, source -> the determinant: result = the inverse; a determinant of 0 leaves result as it was. Errors: 7801 7802.
float InverseMatrix(int result, int source);
// result, source -> none: the transpose. Errors: 7801 7802.
void TransposeMatrix(int result, int source);
// result, eye, at, up (three-component vectors) -> none: the left-handed view matrix. Errors: 7801 7802.
void BuildLookAtLHMatrix(int result, int eye, int at, int up);
// result, eye, at, up (three-component vectors) -> none: the right-handed view matrix. Errors: 7801 7802.
void BuildLookAtRHMatrix(int result, int eye, int at, int up);
// matrix, width, height, near, far -> none: the left-handed orthographic projection, depth 0 at near, 1 at far. Errors: 7801 7802.
void BuildOrthoLHMatrix(int m, float width, float height, float zNear, float zFar);
// matrix, width, height, near, far -> none: the right-handed orthographic projection, depth 0 at near, 1 at far. Errors: 7801 7802.
void BuildOrthoRHMatrix(int m, float width, float height, float zNear, float zFar);
// matrix, width, height, near, far -> none: the left-handed perspective projection, depth 0 at near, 1 at far. Errors: 7801 7802.
void BuildPerspectiveLHMatrix(int m, float width, float height, float zNear, float zFar);
// matrix, width, height, near, far -> none: the right-handed perspective projection, depth 0 at near, 1 at far. Errors: 7801 7802.
void BuildPerspectiveRHMatrix(int m, float width, float height, float zNear, float zFar);
// matrix, field of view (radians, vertical), aspect, near, far -> none: the left-handed perspective projection. Errors: 7801 7802.
void BuildPerspectiveFovLHMatrix(int m, float fieldOfView, float aspect, float zNear, float zFar);
// matrix, field of view (radians, vertical), aspect, near, far -> none: the right-handed perspective projection. Errors: 7801 7802.
void BuildPerspectiveFovRHMatrix(int m, float fieldOfView, float aspect, float zNear, float zFar);
// matrix, a, b, c, d -> none: reflection in the plane ax + by + cz + d = 0 (identity when a = b = c = 0). Errors: 7801 7802.
void BuildReflectionMatrix(int m, float a, float b, float c, float d);
// result, axis (three-component vector), angle -> none: rotation about the axis. Errors: 7801 7802.
void BuildRotationAxisMatrix(int result, int axis, float angle);
// matrix, angle (radians) -> none: rotation about x, turning y towards z. Errors: 7801 7802.
void RotateXMatrix(int m, float angle);
// matrix, angle (radians) -> none: rotation about y, turning z towards x. Errors: 7801 7802.
void RotateYMatrix(int m, float angle);
// matrix, angle (radians) -> none: rotation about z, turning x towards y. Errors: 7801 7802.
void RotateZMatrix(int m, float angle);
// matrix, yaw, pitch, roll -> none: roll about z, then pitch about x, then yaw about y. Errors: 7801 7802.
void RotateYawPitchRollMatrix(int m, float yaw, float pitch, float roll);
// matrix, x, y, z -> none: scaling by x, y and z. Errors: 7801 7802.
void ScaleMatrix(int m, float x, float y, float z);
// matrix, x, y, z -> none: translation by x, y and z. Errors: 7801 7802.
void TranslateMatrix(int m, float x, float y, float z);
// matrix -> none: the world matrix, always the identity. Errors: 7801 7802.
void GetWorldMatrix(int m);
// matrix -> none: the camera's view matrix; unchanged, as there is no camera library. Errors: 7801 7802.
void GetViewMatrix(int m);
// matrix -> none: the camera's projection matrix; unchanged, as there is no camera library. Errors: 7801 7802.
void GetProjectionMatrix(int m);
// matrix -> a copy of its 16 elements, row by row, all 0 on failure. Errors: 7801 7802.
MatrixValues GetMatrix(int m);

// == 2D drawing ==
// Draws into the picture of the frame being made (or the current bitmap, see Bitmaps), in the
// ink colour unless a colour is given.
// Colours are 32-bit ARGB words (MakeColour builds opaque ones). Pixels outside the screen are
// skipped; nothing here records an error.

// colour -> none: clears the whole screen to the colour and puts the text cursor at 0, 0. Errors: none.
void ClearScreen(std::uint32_t colour);
// ink, paper (colours) -> none: sets the drawing and text colour; paper is never drawn (see Text). Errors: none.
void SetInk(std::uint32_t foreground, std::uint32_t background);
// x, y -> none: one pixel in the ink colour. Errors: none.
void DrawDot(int x, int y);
// x, y, colour -> none: one pixel in the colour. Errors: none.
void DrawColouredDot(int x, int y, std::uint32_t colour);
// x, y -> the pixel's colour (16-bit screens widened to 8 bits a channel); 0 off the screen. Errors: none.
std::uint32_t ReadPoint(int x, int y);
// x1, y1, x2, y2 -> none: a line in the ink colour, without its last pixel. Errors: none.
void DrawLine(int x1, int y1, int x2, int y2);
// left, top, right, bottom -> none: fills columns left to right - 1, rows top to bottom - 1 with the ink colour. Errors: none.
void DrawBox(int left, int top, int right, int bottom);
// left, top, right, bottom, colours at bottom left, top left, bottom right, top right -> none: a box shaded between its corners, blended by their alpha. Errors: none.
void DrawGradientBox(int left, int top, int right, int bottom, std::uint32_t colour1, std::uint32_t colour2, std::uint32_t colour3, std::uint32_t colour4);
// x, y, radius -> none: a circle outline in the ink colour; closes pixel access. Errors: none.
void DrawCircle(int x, int y, int radius);
// x, y, x radius, y radius -> none: an ellipse outline in the ink colour; closes pixel access. Errors: none.
void DrawEllipse(int x, int y, int xRadius, int yRadius);
// source left, source top, width, height, destination x, destination y -> none: copies that part of the screen; the two may overlap. Errors: none.
void CopyArea(int sourceLeft, int sourceTop, int width, int height, int destinationX, int destinationY);
// red, green, blue -> 0xFF000000 + (red AND 255) * 65536 + (green AND 255) * 256 + (blue AND 255). Errors: none.
std::uint32_t MakeColour(int red, int green, int blue);
// colour -> its red part, bits 16 to 23. Errors: none.
int ColourRed(std::uint32_t colour);
// colour -> its green part, bits 8 to 15. Errors: none.
int ColourGreen(std::uint32_t colour);
// colour -> its blue part, bits 0 to 7. Errors: none.
int ColourBlue(std::uint32_t colour);
// none -> none: opens direct access to the screen's pixels (PixelsPointer and the rest). Errors: none.
void LockPixels();
// none -> none: closes direct access to the pixels. Errors: none.
void UnlockPixels();
// none -> the first byte of the pixels while access is open, else null. Errors: none.
std::uint8_t* PixelsPointer();
// none -> bytes per row of the pixels while access is open, else 0. Errors: none.
int PixelsPitch();
// none -> bytes per pixel of the screen (4 or 2). Errors: none.
int PixelBytes();

// == Bitmaps ==
// Bitmaps 1 to 21999999 are off-screen pictures of the screen's depth, up to 4096x4096; bitmap 0
// is the screen (640x480). The current bitmap is where the 2D drawing commands, pixel access
// and Text go. Sync still draws the sprites on the screen and presents it, whatever bitmap is
// current. Pixel access opened on one bitmap stays on it until UnlockPixels. Bitmaps keep their
// pixels when the display is lost and rebuilt. Areas are left, top, right, bottom with
// right and bottom not included.

// bitmap (1 to 21999999), width, height (1 to 4096) -> none: makes a bitmap, opaque black. Errors: 1001 1004 1005 1006 1007.
void MakeBitmap(int bitmap, int width, int height);
// bitmap -> none: frees the bitmap; when it was current, drawing goes to the screen. Errors: 1001 1004 1002.
void DeleteBitmap(int bitmap);
// bitmap -> 1 if the bitmap exists (0, the screen, always), else 0. Errors: 1001.
int BitmapExist(int bitmap);
// bitmap -> its width in pixels, -1 on error. Errors: 1001 1002.
int BitmapWidth(int bitmap);
// bitmap -> its height in pixels, -1 on error. Errors: 1001 1002.
int BitmapHeight(int bitmap);
// bitmap -> its bits per pixel (the screen's, 16 or 32), -1 on error. Errors: 1001 1002.
int BitmapDepth(int bitmap);
// bitmap (0 the screen) -> none: drawing, pixel access and Text go into it from now on. Errors: 1001 1002 1007.
void SetCurrentBitmap(int bitmap);
// none -> the bitmap drawing goes into (0 the screen). Errors: none.
int CurrentBitmap();
// from bitmap, to bitmap -> none: copies the whole picture, stretched to the other's size when they differ; nothing while pixel access is open on either. Errors: 1001 1002.
void CopyBitmap(int from, int to);
// from bitmap, left, top, right, bottom, to bitmap, left, top, right, bottom -> none: copies the area onto the other, stretched when the sizes differ; the two may overlap; nothing while pixel access is open on either. Errors: 1001 1002 1008.
void CopyBitmapArea(int from, int left, int top, int right, int bottom, int to, int toLeft, int toTop, int toRight, int toBottom);
// image, bitmap (0 the screen), left, top, right, bottom -> none: makes the image from the area, opaque and not keyed. Errors: 501 1001 1002 1008 506.
void MakeImageFromBitmap(int imageId, int bitmap, int left, int top, int right, int bottom);

// == Memory blocks ==
// Blocks 1 to 257 of raw bytes, zero-filled when made, read and written as bytes, 16-bit words,
// 32-bit dwords or floats, little-endian at any position. Bitmap 0 is the screen (640x480); no
// meshes are built in. Arrays are described by a MemblockArray (top of
// this header); a null one, or one without elements, is no array.
//
// A picture block holds width, height and bits per pixel (three dwords, 12 bytes), then the rows
// top first, width pixels each with no padding. At 32 bits a pixel is the dword 0xAARRGGBB
// (bytes blue, green, red, alpha); at 16 bits the word of the screen's R5G6B5 or an image's
// A1R5G5B5. An image made from a block takes its pixels as they are, alpha included: the colour
// key is not applied to it (LoadImage gives key pixels alpha 0), so a pixel shows through where
// its alpha is 0.
//
// A sound block holds the wave format as seven dwords (28 bytes): format tag (1 for PCM),
// channels, samples per second, average bytes per second, block alignment, bits per sample,
// extra format size; then the samples.

// block, bytes (1 or more) -> none: makes a zero-filled block. Errors: 5101 5102 5104 5106.
void MakeMemblock(int memblock, int bytes);
// block -> none: frees the block. Errors: 5101 5103.
void DeleteMemblock(int memblock);
// block -> 1 if the block exists, else 0. Errors: 5101.
int MemblockExist(int memblock);
// block -> the address of its bytes, null when missing. Errors: 5101 5103.
std::uint8_t* GetMemblockPtr(int memblock);
// block -> its size in bytes, 0 when missing. Errors: 5101 5103.
int GetMemblockSize(int memblock);
// from block, to block (1 to 255), from position, to position, bytes -> none: copies, overlaps as through a buffer. Errors: 5101 5103 5105.
void CopyMemblock(int from, int to, int fromPosition, int toPosition, int bytes);
// block, position, value -> none: writes the value's low 8 bits. Errors: 5101 5103 5105.
void WriteMemblockByte(int memblock, int position, int value);
// block, position -> the byte there (0 to 255), 0 on error. Errors: 5101 5103 5105.
int MemblockByte(int memblock, int position);
// block, position, value -> none: writes the value's low 16 bits. Errors: 5101 5103 5105.
void WriteMemblockWord(int memblock, int position, int value);
// block, position -> the 16-bit word there (0 to 65535), 0 on error. Errors: 5101 5103 5105.
int MemblockWord(int memblock, int position);
// block, position, value -> none: writes the 32-bit value. Errors: 5101 5103 5105.
void WriteMemblockDword(int memblock, int position, int value);
// block, position -> the 32-bit value there, 0 on error. Errors: 5101 5103 5105.
int MemblockDword(int memblock, int position);
// block, position, value -> none: writes the 32-bit float. Errors: 5101 5103 5105.
void WriteMemblockFloat(int memblock, int position, float value);
// block, position -> the 32-bit float there, 0 on error. Errors: 5101 5103 5105.
float MemblockFloat(int memblock, int position);
// block, bitmap (0 the screen) -> none: the block becomes a picture block of the bitmap, at its depth. Errors: 5101 1001 1002 5104.
void MakeMemblockFromBitmap(int memblock, int bitmap);
// bitmap (0 the screen), block -> none: makes the bitmap from the block's picture (16 or 32 bits, up to 4096x4096) in place of any of that number; the screen gets it drawn at its top left. Errors: 1001 5101 5103 1003.
void MakeBitmapFromMemblock(int bitmap, int memblock);
// block, image -> none: the block becomes a picture block of the image. Errors: 5101 501 502 507 5104.
void MakeMemblockFromImage(int memblock, int imageId);
// image, block -> none: makes the image from the block's picture (16 or 32 bits). Errors: 501 5101 5103 506.
void MakeImageFromMemblock(int imageId, int memblock);
// block, sound -> none: the block becomes a sound block of the sound. Errors: 5101 3001 3004 5104.
void MakeMemblockFromSound(int memblock, int soundId);
// sound, block -> none: makes the sound from the block's format and samples. Errors: 3001 5101 5103 3002.
void MakeSoundFromMemblock(int soundId, int memblock);
// block, mesh -> none: no meshes are built in, so it only checks. Errors: 5101 7001 7003.
void MakeMemblockFromMesh(int memblock, int mesh);
// mesh, block -> none: no meshes are built in, so it only checks. Errors: 7001 5101 5103 116.
void MakeMeshFromMemblock(int mesh, int memblock);
// block, array -> none: the block becomes a copy of the array's elements. Errors: 5101 109 53 5104 5106.
void MakeMemblockFromArray(int memblock, const MemblockArray* array);
// array, block -> none: fills the elements from the block, never past either; nothing when the block is missing. Errors: 5101 109 53.
void MakeArrayFromMemblock(const MemblockArray* array, int memblock);

// == Display and system ==
// What the game runs on and how fast it runs. Frames are counted when Sync (or the engine's own
// drawing under SyncOff) presents one, on the engine's clock; headless runs answer from their
// virtual clock and desktop, so the answers repeat from run to run.

// none -> the width in pixels of the screen the game draws into, 0 before there is one. Errors: none.
int ScreenWidth();
// none -> the height in pixels of the screen the game draws into, 0 before there is one. Errors: none.
int ScreenHeight();
// none -> the screen's bits per pixel (16 or 32), 0 before there is one. Errors: none.
int ScreenDepth();
// none -> frames presented during the last second. Errors: none.
int ScreenFPS();
// none -> milliseconds between the last two presented frames, 0 before the second. Errors: none.
int FrameTime();
// none -> how many display modes there are (each size and depth once). Errors: none.
int DisplayModeCount();
// mode (1 to DisplayModeCount) -> its width in pixels, -1 when out of range. Errors: 9001.
int DisplayModeWidth(int mode);
// mode (1 to DisplayModeCount) -> its height in pixels, -1 when out of range. Errors: 9001.
int DisplayModeHeight(int mode);
// mode (1 to DisplayModeCount) -> its bits per pixel, -1 when out of range. Errors: 9001.
int DisplayModeDepth(int mode);
// none -> bytes of texture memory the images hold (at most 2147483647). Errors: none.
int ImageMemory();
// none -> bytes of sample memory the sounds hold, shared samples once (at most 2147483647). Errors: none.
int SoundMemory();
// none -> bytes the memory blocks hold (at most 2147483647). Errors: none.
int MemblockMemory();

// == Files ==
// Files 1 to 32 are opened to read or to write. A read file is taken whole into memory when
// opened (regular files up to 1 GB; a link to one is followed); a written file is put in place
// whole when closed, or not at all, so a failed write never leaves half a file. Numbers are
// little-endian; strings are lines ended by LF (a CR before it dropped) or zero-terminated.
// Names are plain paths. Only regular files are deleted, copied or renamed.

// file (1 to 32), name -> none: reads the file and opens it for the typed reads. Errors: 8002 8003 8010 8005.
void OpenToRead(int file, const char* fileName);
// file (1 to 32), name -> none: opens it for the typed writes; it replaces the named file when closed. Errors: 8002 8003 8010 8006.
void OpenToWrite(int file, const char* fileName);
// file -> none: closes the file; a written one is put in place now. Errors: 8002 8004 8006.
void CloseFile(int file);
// file -> 1 if the file is open, else 0. Errors: 8002.
int FileOpen(int file);
// file -> 1 when a read file has nothing left to read (or on error), else 0. Errors: 8002 8004 8007.
int FileEnd(int file);
// file -> the next byte (0 to 255), 0 on error. Errors: 8002 8004 8007 8009.
int ReadByte(int file);
// file -> the next 16-bit word (0 to 65535), 0 on error. Errors: 8002 8004 8007 8009.
int ReadWord(int file);
// file -> the next 32-bit value, 0 on error. Errors: 8002 8004 8007 8009.
int ReadDword(int file);
// file -> the next 32-bit float, 0 on error. Errors: 8002 8004 8007 8009.
float ReadFloat(int file);
// file -> the next line without its end, "" on error. Errors: 8002 8004 8007 8009.
const char* ReadString(int file);
// file -> the text up to the next zero byte (or the end), "" on error. Errors: 8002 8004 8007 8009.
const char* ReadZeroString(int file);
// file, value -> none: writes the value's low 8 bits. Errors: 8002 8004 8008 8006.
void WriteByte(int file, int value);
// file, value -> none: writes the value's low 16 bits. Errors: 8002 8004 8008 8006.
void WriteWord(int file, int value);
// file, value -> none: writes the 32-bit value. Errors: 8002 8004 8008 8006.
void WriteDword(int file, int value);
// file, value -> none: writes the 32-bit float. Errors: 8002 8004 8008 8006.
void WriteFloat(int file, float value);
// file, text (null: empty) -> none: writes the text and LF. Errors: 8002 8004 8008 8006.
void WriteString(int file, const char* text);
// file, text (null: empty) -> none: writes the text and a zero byte. Errors: 8002 8004 8008 8006.
void WriteZeroString(int file, const char* text);
// name -> 1 if it is a regular file (or a link to one), else 0. Errors: none.
int FileExist(const char* fileName);
// name -> 1 if it is a folder, else 0. Errors: none.
int FolderExist(const char* folderName);
// name -> the size in bytes of a regular file (at most 2147483647), -1 when there is none. Errors: none.
int FileSize(const char* fileName);
// name -> none: makes the folder (its parent must exist). Errors: 8010 8015.
void MakeFolder(const char* folderName);
// name -> none: deletes the folder if it is empty. Errors: 8010 8016.
void DeleteFolder(const char* folderName);
// name -> none: deletes a regular file; links, folders and devices are refused. Errors: 8010 8012.
void DeleteFile(const char* fileName);
// from name, to name -> none: copies a regular file, replacing a regular file at the new name whole. Errors: 8010 8011 8013.
void CopyFile(const char* fromName, const char* toName);
// from name, to name -> none: renames a regular file; a name already taken is refused. Errors: 8010 8011 8014.
void RenameFile(const char* fromName, const char* toName);
// folder -> the number of entries (sorted by name, without . and ..) kept for the two queries below, -1 on error. Errors: 8010 8017.
int ListFolder(const char* folderName);
// entry (1 to the count ListFolder gave) -> its name, "" when out of range. Errors: 8018.
const char* FolderEntryName(int entry);
// entry (1 to the count ListFolder gave) -> 1 for a folder, 0 for anything else, -1 when out of range. Errors: 8018.
int FolderEntryIsFolder(int entry);
