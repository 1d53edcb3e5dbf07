// Scripted key input, one line per change: the frame number and the keys held from that frame
// on ("120 Up Space"; a bare number releases every key; "#" starts a comment). Frame n is the
// game pass that runs after the game's n-th Sync, so frame 0 is the first pass. A line
// "seed N" gives the random seed the recorded game ran with.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

using KeySet = std::vector<std::uint8_t>;  // scan codes, ascending

struct InputScript {
  std::map<std::uint32_t, KeySet> changes;  // by frame
  std::optional<int> seed;

  // Parses text; on failure returns false with the line and reason in *error.
  bool parse(const std::string& text, std::string* error);
  // The keys held at a frame: those of the last change at or before it.
  const KeySet* keysAt(std::uint32_t frame) const;
};

// Scan codes whose state byte has the top bit set.
KeySet HeldKeys(const std::uint8_t* state);

// "120 Up Space".
std::string FormatScriptLine(std::uint32_t frame, const KeySet& keys);
// "seed 1234".
std::string FormatSeedLine(int seed);
