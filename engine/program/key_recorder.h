// Recording and replay of the keys held in each frame, in the input-script format: a recording
// made in any run replays frame for frame in a headless one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/program/input_script.h"

namespace platform {
class HeadlessWindowSystem;
}

// Writes a recording: a comment, the seed, the keys of frame 0, a line each time the held keys
// change, and the game's final state as a comment ("# end: state ...").
class KeyRecorder {
 public:
  KeyRecorder() = default;
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;
  ~KeyRecorder();

  // False when the file cannot be written.
  bool open(const std::string& path, const std::string& program, int seed);
  bool isOpen() const { return file_ != nullptr; }
  void frame(std::uint32_t number, const KeySet& keys);
  void finish(const std::string& stateLine);

 private:
  std::FILE* file_ = nullptr;
  KeySet last_;
  bool any_ = false;
};

// Holds, on a headless window system, the keys a script names for each frame.
class ScriptPlayer {
 public:
  ScriptPlayer(const InputScript& script, platform::HeadlessWindowSystem& windows)
      : script_(script), windows_(windows) {}
  void apply(std::uint32_t frame);

 private:
  const InputScript& script_;
  platform::HeadlessWindowSystem& windows_;
  KeySet held_;
};
