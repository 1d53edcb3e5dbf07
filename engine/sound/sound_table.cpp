/*
 * Keeps numbered sound entries as pairs in insertion order and finds them by linear search. Add
 * does not look for an existing number, so callers check with Find first.
 */
#include "engine/sound/sound_table.h"

SoundEntry* SoundTable::Find(std::int32_t number) {
  for (auto& [n, entry] : pairs_)
    if (n == number) return entry.get();
  return nullptr;
}

SoundEntry& SoundTable::Add(std::int32_t number, std::unique_ptr<SoundEntry> entry) {
  pairs_.emplace_back(number, std::move(entry));
  return *pairs_.back().second;
}

std::unique_ptr<SoundEntry> SoundTable::Remove(std::int32_t number) {
  for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
    if (it->first != number) continue;
    std::unique_ptr<SoundEntry> entry = std::move(it->second);
    pairs_.erase(it);
    return entry;
  }
  return nullptr;
}
