// Recording and replay of the keys held and the gamepads' states in each frame, in the
// input-script format: a recording made in any run replays frame for frame in a headless one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/replay/input_script.h"
#include "platform/files/safe_file.h"

namespace platform {
class HeadlessWindowSystem;
}

// Writes a recording: a comment, the seed, the keys of frame 0, a line each time the held keys
// or a gamepad's state change, and the game's final state as a comment ("# end: state ..."). Each line goes to a
// file beside the target as it happens, so a crash keeps the run up to it there
// (pendingPath()); the file replaces the target only once the game has ended, so a run that
// fails keeps what was there.
class KeyRecorder {
 public:
  KeyRecorder() = default;
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;

  // False when the target could not be replaced (a folder, a FIFO, a device, a link, a missing
  // folder, a file this user may not write) or the file beside it could not be begun.
  bool open(const std::string& path, const std::string& program, int seed);
  bool isOpen() const { return open_; }
  // Where the recording grows until finish().
  const std::string& pendingPath() const { return file_.pendingPath(); }
  void frame(std::uint32_t number, const KeySet& keys);
  // The pads of frame `number`; a line for each one that changed (none while no pad is used).
  void pads(std::uint32_t number, const keyboard::PadSet& pads);
  // Ends the recording and puts it in place; false when any of it could not be written (the
  // old file is kept, the partial one removed).
  bool finish(const std::string& stateLine);

 private:
  void put(const std::string& line);

  bool open_ = false;
  files::PendingFile file_;
  KeySet last_;
  bool any_ = false;
  keyboard::PadSet lastPads_{};
};

// Holds, on a headless window system, the keys and the pads a script names for each frame.
class ScriptPlayer {
 public:
  ScriptPlayer(const InputScript& script, platform::HeadlessWindowSystem& windows)
      : script_(script), windows_(windows) {}
  void apply(std::uint32_t frame);

 private:
  const InputScript& script_;
  platform::HeadlessWindowSystem& windows_;
  KeySet held_;
  keyboard::PadSet pads_{};
};
