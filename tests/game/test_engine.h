// A recording substitute for the engine, for testing the game without a window, device or
// media. It implements the commands the game uses (the number commands come from the real
// core), keeps images, sprites, sounds and music as plain state under the engine's id and
// failure rules, plays keys from a per-pass script and records every call it receives.
//
// Passes: pass n is the n-th time round the game's loop, from its n-th ContinueLoop up to
// and including its n-th Sync. Calls made before the first ContinueLoop belong to pass 0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_engine {

enum Key : unsigned {
  kUp = 1u << 0,
  kDown = 1u << 1,
  kLeft = 1u << 2,
  kRight = 1u << 3,
  kSpace = 1u << 4,
  kControl = 1u << 5,
  kEscape = 1u << 6,
};

// Forgets everything: no files, objects, script, hook or log; error holder cleared; escape
// enabled; the virtual clock (behind Timer) starts at clockStartMs.
void Reset(std::uint32_t clockStartMs);

// Files in the working directory. Images have a pixel size; other media only exist.
void AddImageFile(const std::string& name, int width, int height);
void AddMediaFile(const std::string& name);

// Keys held during a pass, or a range of passes (inclusive); calls add up.
void HoldKeys(int pass, unsigned keys);
void HoldKeys(int firstPass, int lastPass, unsigned keys);
// The window is closed just before that pass: its ContinueLoop returns 0.
void CloseWindowBefore(int pass);
// Called at the start of every pass (inside ContinueLoop, before the quit test), so a test
// can look at the previous pass's outcome and arrange this one.
void SetPassHook(std::function<void(int pass)> hook);

// The log: every command call as "Name(arg, ...)", strings quoted, floats as %g.
struct Call {
  int pass;
  std::string text;
};
const std::vector<Call>& Calls();
std::vector<std::string> CallsOfPass(int pass);
int CountCalls(const std::string& text);
// Every error code reported by the substitute's commands, in order.
const std::vector<std::int32_t>& Errors();
bool ErrorReported(std::int32_t code);
int SyncCount();
// True when the run was stopped by the safety limit on passes rather than by the game.
bool RanAway();

// Sprite state as the engine holds it.
struct SpriteView {
  float x, y, angle;
  int image;
  int offsetX, offsetY;
  float scale;
  int kind;   // 0 whole image, 1 frame strip
  int frame;  // 1-based frame shown by a strip
  // The box around the sprite's quad, as the collision test sees it.
  float left, top, right, bottom;
};
std::optional<SpriteView> Sprite(int id);
// Puts an existing sprite somewhere else with a heading, as the engine's own commands would,
// without recording a call; for arranging scenes between passes.
void PlaceSprite(int id, float x, float y, float angle);

bool ImageExists(int id);
int SoundPlays(int id);  // PlaySound calls that started the sound
struct MusicView {
  bool playing;
  int startsFromTop;  // PlayMusic calls that started the track from its beginning
};
std::optional<MusicView> Music(int id);
std::string WindowTitle();

}  // namespace test_engine
