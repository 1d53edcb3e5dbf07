// A library's numbered objects: kept in creation order (drawing and searches walk them in that
// order) and found by number in constant time through an index beside the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Record: the per-object record. Boxed: records live in their own allocation and keep their
// address while others come and go (for records that platform objects point into).
template <typename Record, bool Boxed = false>
class NumberedTable {
 public:
  using Slot = std::conditional_t<Boxed, std::unique_ptr<Record>, Record>;

  // Null when the number has no record.
  Record* Find(std::int32_t number) {
    const int i = IndexOf(number);
    return i < 0 ? nullptr : &At(static_cast<std::size_t>(i));
  }
  const Record* Find(std::int32_t number) const {
    const int i = IndexOf(number);
    return i < 0 ? nullptr : &At(static_cast<std::size_t>(i));
  }
  // Place in creation order, or -1.
  int IndexOf(std::int32_t number) const {
    // The lowest number marks free cells: it never names a record.
    if (keys_.empty() || number == kEmpty) return -1;
    for (std::size_t h = Hash(number);; h = (h + 1) & mask_) {
      if (keys_[h] == number) return places_[h];
      if (keys_[h] == kEmpty) return -1;
    }
  }
  // Appends a record under a number the table does not hold yet.
  Record& Add(std::int32_t number, Slot slot) {
    if ((numbers_.size() + 1) * 2 > keys_.size()) Rehash(keys_.empty() ? 16 : keys_.size() * 2);
    Insert(number, static_cast<int>(numbers_.size()));
    numbers_.push_back(number);
    slots_.push_back(std::move(slot));
    return At(slots_.size() - 1);
  }
  // Removes the record (later records move up one place). False when absent.
  bool Remove(std::int32_t number) {
    const int i = IndexOf(number);
    if (i < 0) return false;
    // The record is destroyed last, with the table already whole again.
    [[maybe_unused]] Slot removed = std::move(slots_[static_cast<std::size_t>(i)]);
    Erase(number);
    numbers_.erase(numbers_.begin() + i);
    slots_.erase(slots_.begin() + i);
    for (std::size_t j = static_cast<std::size_t>(i); j < numbers_.size(); ++j)
      places_[Locate(numbers_[j])] = static_cast<int>(j);
    return true;
  }
  // Room for `count` records, so that adding up to that many allocates nothing.
  void Reserve(std::size_t count) {
    numbers_.reserve(count);
    slots_.reserve(count);
    if (count * 2 > keys_.size()) {
      std::size_t cells = 16;
      while (cells < count * 2) cells *= 2;
      Rehash(cells);
    }
  }
  std::size_t Capacity() const { return numbers_.capacity(); }
  void Clear() {
    std::vector<Slot> removed = std::move(slots_);  // destroyed with the table already empty
    slots_.clear();
    numbers_.clear();
    keys_.assign(keys_.size(), kEmpty);
  }

  std::size_t Size() const { return numbers_.size(); }
  bool Empty() const { return numbers_.empty(); }
  std::int32_t NumberAt(std::size_t i) const { return numbers_[i]; }
  Record& At(std::size_t i) {
    if constexpr (Boxed) {
      return *slots_[i];
    } else {
      return slots_[i];
    }
  }
  const Record& At(std::size_t i) const {
    if constexpr (Boxed) {
      return *slots_[i];
    } else {
      return slots_[i];
    }
  }
  const std::vector<std::int32_t>& Numbers() const { return numbers_; }

  // Records in creation order.
  template <typename Table, typename R>
  class Iter {
   public:
    Iter(Table* t, std::size_t i) : t_(t), i_(i) {}
    R& operator*() const { return t_->At(i_); }
    R* operator->() const { return &t_->At(i_); }
    Iter& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iter& o) const { return i_ != o.i_; }
    bool operator==(const Iter& o) const { return i_ == o.i_; }

   private:
    Table* t_;
    std::size_t i_;
  };
  using iterator = Iter<NumberedTable, Record>;
  using const_iterator = Iter<const NumberedTable, const Record>;
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, Size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, Size()); }

 private:
  // Open addressing with linear probing, at most half full. 0 is never a valid number, but the
  // marker for a free cell is one no caller can pass after its range check.
  static constexpr std::int32_t kEmpty = std::numeric_limits<std::int32_t>::min();

  std::size_t Hash(std::int32_t number) const {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(number) * 2654435761u) >> shift_;
  }
  std::size_t Locate(std::int32_t number) const {
    std::size_t h = Hash(number);
    while (keys_[h] != number) h = (h + 1) & mask_;
    return h;
  }
  void Insert(std::int32_t number, int place) {
    std::size_t h = Hash(number);
    while (keys_[h] != kEmpty) h = (h + 1) & mask_;
    keys_[h] = number;
    places_[h] = place;
  }
  // Frees the number's cell and moves later cells of its probe run back, so that no search
  // stops early at the hole.
  void Erase(std::int32_t number) {
    std::size_t hole = Locate(number);
    for (std::size_t h = (hole + 1) & mask_; keys_[h] != kEmpty; h = (h + 1) & mask_) {
      const std::size_t home = Hash(keys_[h]);
      // The cell may move to the hole when its home is not in (hole, h] cyclically.
      const bool stays = hole <= h ? (home > hole && home <= h) : (home > hole || home <= h);
      if (stays) continue;
      keys_[hole] = keys_[h];
      places_[hole] = places_[h];
      hole = h;
    }
    keys_[hole] = kEmpty;
  }
  void Rehash(std::size_t cells) {
    keys_.assign(cells, kEmpty);
    places_.assign(cells, 0);
    mask_ = cells - 1;
    shift_ = 32;
    for (std::size_t c = cells; c > 1; c >>= 1) --shift_;
    for (std::size_t i = 0; i < numbers_.size(); ++i) Insert(numbers_[i], static_cast<int>(i));
  }

  std::vector<std::int32_t> numbers_;  // creation order
  std::vector<Slot> slots_;            // same order
  std::vector<std::int32_t> keys_;     // index: number of each cell, kEmpty when free
  std::vector<int> places_;            // index: place in creation order
  std::size_t mask_ = 0;
  int shift_ = 32;  // multiplicative hash: the top bits of the product pick the cell
};
