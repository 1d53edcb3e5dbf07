// The library's one number space: every 32-bit number maps to nothing or to one object of one
// kind with its floats. Open addressing with linear probing keeps a lookup to a multiply, a
// shift and usually one cache line, so commands on a few numbers stay cheap next to their maths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace maths3d {

enum class Kind : std::uint8_t { None = 0, Vector2 = 1, Vector3 = 2, Vector4 = 3, Matrix = 4 };

// Floats an object of the kind holds: 2, 3, 4 or 16.
constexpr int FloatCount(Kind kind) {
  return kind == Kind::Matrix ? 16 : static_cast<int>(kind) + 1;
}

struct Object {
  Kind kind = Kind::None;
  float* values = nullptr;
};

class ObjectTable {
 public:
  ObjectTable() = default;
  ~ObjectTable();
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;

  // The object with this number, or an object of kind None.
  Object Find(std::int32_t number) const {
    if (slots_.empty()) return {};
    for (std::uint32_t i = Home(number);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.kind == Kind::None) return {};
      if (s.number == number) return {s.kind, s.values};
    }
  }

  // Makes a zeroed object, replacing whatever the number held. On failure to allocate the
  // number keeps what it held and the result is false.
  bool Make(std::int32_t number, Kind kind);

  // Removes whatever the number holds; nothing happens when it holds nothing.
  void Erase(std::int32_t number);

  void Clear();
  std::size_t Size() const { return count_; }

  // Tests: makes the next allocations fail as if memory had run out.
  void FailAllocations(bool fail) { failAllocations_ = fail; }

 private:
  struct Slot {
    std::int32_t number = 0;
    Kind kind = Kind::None;
    float* values = nullptr;
  };

  // Runs of 16 consecutive numbers stay side by side, so walking numbered objects in order
  // walks the slots in order; the runs themselves are scattered by a Fibonacci hash.
  std::uint32_t Home(std::int32_t number) const {
    const std::uint32_t n = static_cast<std::uint32_t>(number);
    const std::uint32_t run = shift_ < 32 ? ((n >> 4) * 0x9E3779B1u) >> shift_ : 0;
    return ((run << 4) | (n & 15)) & mask_;
  }
  bool Grow();
  void Place(const Slot& slot);

  std::vector<Slot> slots_;
  std::uint32_t mask_ = 0;
  std::uint32_t shift_ = 32;  // 32 minus the bits of a run's position
  std::size_t count_ = 0;
  bool failAllocations_ = false;
};

}  // namespace maths3d
