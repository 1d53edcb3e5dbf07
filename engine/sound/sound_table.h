// The sound table: (number, entry) pairs in the order they were added, searched linearly.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/sound/sound_entry.h"

class SoundTable {
 public:
  SoundEntry* Find(std::int32_t number);
  SoundEntry& Add(std::int32_t number, std::unique_ptr<SoundEntry> entry);
  // Removes and returns the entry (null when absent).
  std::unique_ptr<SoundEntry> Remove(std::int32_t number);
  void Clear() { pairs_.clear(); }
  std::size_t Size() const { return pairs_.size(); }
  std::vector<std::pair<std::int32_t, std::unique_ptr<SoundEntry>>>& Pairs() { return pairs_; }

 private:
  std::vector<std::pair<std::int32_t, std::unique_ptr<SoundEntry>>> pairs_;
};
