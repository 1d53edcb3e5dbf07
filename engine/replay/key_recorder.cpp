#include "engine/replay/key_recorder.h"

#include <algorithm>

#include "platform/keyboard/scan_codes.h"
#include "platform/files/safe_file.h"
#include "platform/window/headless_window.h"

bool KeyRecorder::open(const std::string& path, const std::string& program, int seed) {
  if (!files::replaceableTarget(path) || !file_.open(path)) return false;
  open_ = true;
  any_ = false;
  put("# keys held from each frame on, recorded by " + program + "\n" + FormatSeedLine(seed) + "\n");
  return file_.isOpen();
}

// Straight to the file, unbuffered: what a crash cuts short is only the line being written.
// A failed write removes the file; finish() then reports it.
void KeyRecorder::put(const std::string& line) { file_.write(line.data(), line.size()); }

void KeyRecorder::frame(std::uint32_t number, const KeySet& keys) {
  if (!open_ || (any_ && keys == last_)) return;
  put(FormatScriptLine(number, keys) + "\n");
  last_ = keys;
  any_ = true;
}

void KeyRecorder::pads(std::uint32_t number, const keyboard::PadSet& pads) {
  if (!open_) return;
  for (int slot = 0; slot < keyboard::kMaxPads; ++slot) {
    const keyboard::PadState& now = pads[static_cast<std::size_t>(slot)];
    keyboard::PadState& last = lastPads_[static_cast<std::size_t>(slot)];
    if (now == last) continue;
    put(FormatPadLine(number, slot, now, &last) + "\n");
    last = now;
  }
}

bool KeyRecorder::finish(const std::string& stateLine) {
  if (!open_) return true;
  open_ = false;
  if (!stateLine.empty()) put("# end: " + stateLine + "\n");
  return file_.commit();
}

void ScriptPlayer::apply(std::uint32_t frame) {
  for (int slot = 0; slot < keyboard::kMaxPads; ++slot) {
    const keyboard::PadState wanted = script_.padAt(slot, frame);
    keyboard::PadState& held = pads_[static_cast<std::size_t>(slot)];
    if (wanted == held) continue;
    windows_.setPad(slot, wanted);
    held = wanted;
  }
  const KeySet* keys = script_.keysAt(frame);
  const KeySet wanted = keys ? *keys : KeySet{};
  if (wanted == held_) return;
  // Pressed and released as a player does, so the key messages reach the window procedure:
  // Escape requests the quit while enabled, WaitKey sees the key, typed text grows.
  auto has = [](const KeySet& set, std::uint8_t code) {
    return std::binary_search(set.begin(), set.end(), code);
  };
  for (std::uint8_t code : held_)
    if (!has(wanted, code)) windows_.push(platform::ScriptEvent::keyUp(keyboard::keyStroke(code)));
  for (std::uint8_t code : wanted)
    if (!has(held_, code)) windows_.push(platform::ScriptEvent::keyDown(keyboard::keyStroke(code)));
  held_ = wanted;
}
