// Recording and replay of the keys held in each frame, in the input-script format: a recording
// made in any run replays frame for frame in a headless one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/replay/input_script.h"

namespace platform {
class HeadlessWindowSystem;
}

// Writes a recording: a comment, the seed, the keys of frame 0, a line each time the held keys
// change, and the game's final state as a comment ("# end: state ..."). The file is written
// whole when the game has ended, beside the target and renamed over it, so a run that fails to
// start or to write keeps what was there.
class KeyRecorder {
 public:
  KeyRecorder() = default;
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;

  // False when the target could not be replaced (a folder, a FIFO, a device, a link, a missing
  // folder); nothing is written yet.
  bool open(const std::string& path, const std::string& program, int seed);
  bool isOpen() const { return open_; }
  void frame(std::uint32_t number, const KeySet& keys);
  // Writes the recording; false when it could not be written (the old file is kept).
  bool finish(const std::string& stateLine);

 private:
  bool open_ = false;
  std::string path_;
  std::string text_;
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
