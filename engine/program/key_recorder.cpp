/*
 * Records the keys held in each frame to a script file, writing only when they change, and replays
 * a parsed script onto a headless window system. frame does nothing until open succeeds. finish
 * writes the end line and closes the file, and the destructor closes it if finish was never
 * called.
 */
#include "engine/program/key_recorder.h"

#include "platform/window/headless_window.h"

KeyRecorder::~KeyRecorder() {
  if (file_) std::fclose(file_);
}

bool KeyRecorder::open(const std::string& path, const std::string& program, int seed) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return false;
  std::fprintf(file_, "# keys held from each frame on, recorded by %s\n%s\n", program.c_str(),
               FormatSeedLine(seed).c_str());
  std::fflush(file_);
  return true;
}

void KeyRecorder::frame(std::uint32_t number, const KeySet& keys) {
  // any_ is false for the first call, so frame 0 is always written, even with no keys held. After
  // that a line appears only when the set differs from last_.
  if (!file_ || (any_ && keys == last_)) return;
  std::fprintf(file_, "%s\n", FormatScriptLine(number, keys).c_str());
  // Written at once: a game that crashes still leaves its keys behind.
  std::fflush(file_);
  last_ = keys;
  any_ = true;
}

void KeyRecorder::finish(const std::string& stateLine) {
  if (!file_) return;
  if (!stateLine.empty()) std::fprintf(file_, "# end: %s\n", stateLine.c_str());
  std::fclose(file_);
  file_ = nullptr;
}

void ScriptPlayer::apply(std::uint32_t frame) {
  const KeySet* keys = script_.keysAt(frame);
  const KeySet wanted = keys ? *keys : KeySet{};
  // Pressed and released only on change. Frames before the script's first line hold no keys.
  if (wanted == held_) return;
  // All held keys are released before the wanted ones are pressed, so a key in both sets is
  // released and pressed again in the same call.
  for (std::uint8_t code : held_) windows_.setKey(code, false);
  for (std::uint8_t code : wanted) windows_.setKey(code, true);
  held_ = wanted;
}
