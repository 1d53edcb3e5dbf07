// Scripted key input, one line per change: the frame number and the keys held from that frame
// on ("120 Up Space"; a bare number releases every key; "#" starts a comment). Frame n is the
// game pass that runs after the game's n-th Sync, so frame 0 is the first pass. A line
// "seed N" gives the random seed the recorded game ran with.
// A gamepad line gives one pad's whole state from its frame on, apart from the keys: the frame,
// "pad", the pad's number (1 to 8), then its held buttons and its axes away from rest
// ("30 pad 1 A LeftX=-1000 RightTrigger=500"), or "off" for a pad unplugged. A pad no line
// has named yet is not connected; a bare "30 pad 2" plugs pad 2 in with nothing held.
// A pad line may also say who the pad is: name="Pad X" (\" \\ and \xNN inside the quotes) and
// "rumble" for one with motors; a line saying neither keeps the pad's name and rumble from its
// line before, while it stays connected, and a pad never named is the device's own.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard/gamepad.h"

using KeySet = std::vector<std::uint8_t>;  // scan codes, ascending

struct InputScript {
  std::map<std::uint32_t, KeySet> changes;  // by frame
  std::array<std::map<std::uint32_t, keyboard::PadState>, keyboard::kMaxPads> pads;  // by slot, frame
  std::optional<int> seed;

  // Parses text; on failure returns false with the line and reason in *error.
  bool parse(const std::string& text, std::string* error);
  // The keys held at a frame: those of the last change at or before it.
  const KeySet* keysAt(std::uint32_t frame) const;
  // No key or pad line.
  bool empty() const;
  // A pad's state at a frame (slot 0 is pad 1): its last line at or before it, else not connected.
  keyboard::PadState padAt(int slot, std::uint32_t frame) const;
};

// Scan codes whose state byte has the top bit set.
KeySet HeldKeys(const std::uint8_t* state);

// "120 Up Space".
std::string FormatScriptLine(std::uint32_t frame, const KeySet& keys);
// "120 pad 1 A LeftX=-1000" for the pad in `slot` (0 is pad 1), with its name and rumble when
// they are not what the pad's line before (`before`, null for none) carries over.
std::string FormatPadLine(std::uint32_t frame, int slot, const keyboard::PadState& pad,
                          const keyboard::PadState* before = nullptr);
// "seed 1234".
std::string FormatSeedLine(int seed);
