// The music table: (number, entry) pairs in the order they were added, searched linearly.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/music/music_entry.h"

class MusicTable {
 public:
  MusicEntry* Find(std::int32_t number);
  MusicEntry& Add(std::int32_t number, std::unique_ptr<MusicEntry> entry);
  // Removes and returns the entry (null when absent).
  std::unique_ptr<MusicEntry> Remove(std::int32_t number);
  void Clear() { pairs_.clear(); }
  std::size_t Size() const { return pairs_.size(); }
  std::vector<std::pair<std::int32_t, std::unique_ptr<MusicEntry>>>& Pairs() { return pairs_; }

 private:
  std::vector<std::pair<std::int32_t, std::unique_ptr<MusicEntry>>> pairs_;
};
