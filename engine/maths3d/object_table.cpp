#include "engine/maths3d/object_table.h"

#include <new>

namespace maths3d {

ObjectTable::~ObjectTable() { Clear(); }

void ObjectTable::Clear() {
  for (Slot& s : slots_) {
    if (s.kind != Kind::None) delete[] s.values;
  }
  slots_.clear();
  mask_ = 0;
  shift_ = 32;
  count_ = 0;
}

void ObjectTable::Place(const Slot& slot) {
  std::uint32_t i = Home(slot.number);
  while (slots_[i].kind != Kind::None) i = (i + 1) & mask_;
  slots_[i] = slot;
}

// Doubles the slots (16 to start) so the table stays at most half full.
bool ObjectTable::Grow() {
  const std::size_t size = slots_.empty() ? 16 : slots_.size() * 2;
  std::vector<Slot> old;
  try {
    old.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  old.swap(slots_);
  mask_ = static_cast<std::uint32_t>(size - 1);
  shift_ = 32 + 4;
  for (std::size_t n = size; n > 1; n >>= 1) --shift_;
  for (const Slot& s : old) {
    if (s.kind != Kind::None) Place(s);
  }
  return true;
}

bool ObjectTable::Make(std::int32_t number, Kind kind) {
  if (failAllocations_) return false;
  float* values = new (std::nothrow) float[FloatCount(kind)]();
  if (!values) return false;
  if (Find(number).kind == Kind::None && (count_ + 1) * 2 > slots_.size() && !Grow()) {
    delete[] values;
    return false;
  }
  Erase(number);
  Place(Slot{number, kind, values});
  ++count_;
  return true;
}

// Backward-shift deletion: later members of the probe run move up into the gap, so lookups
// never need tombstones.
void ObjectTable::Erase(std::int32_t number) {
  if (slots_.empty()) return;
  std::uint32_t i = Home(number);
  while (slots_[i].number != number || slots_[i].kind == Kind::None) {
    if (slots_[i].kind == Kind::None) return;
    i = (i + 1) & mask_;
  }
  delete[] slots_[i].values;
  --count_;
  for (std::uint32_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
    if (slots_[j].kind == Kind::None) break;
    const std::uint32_t home = Home(slots_[j].number);
    // Slot j may fill the gap at i when its home is not cyclically within (i, j].
    const bool homeInRun = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (!homeInRun) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{};
}

}  // namespace maths3d
