// Counts presented frames per millisecond over a sliding second, in fixed memory: a game that
// presents thousands of frames in one millisecond of the clock costs no more than one at 60.
#pragma once

#include <array>
#include <cstdint>

class FrameRateMeter {
 public:
  // A frame was presented at `nowMs`.
  void Frame(std::uint32_t nowMs);
  // Frames presented in the second that ends at `nowMs` (later than 1000 ms before it).
  std::int32_t PerSecond(std::uint32_t nowMs);
  // Milliseconds between the last two frames; 0 before the second frame.
  std::int32_t LastFrameMs() const { return lastFrameMs_; }
  void Reset() { *this = FrameRateMeter{}; }

 private:
  // Empties the buckets of the milliseconds passed since the latest time seen. A clock that went
  // back (a new run, a wrap) empties them all.
  void Advance(std::uint32_t nowMs);

  static constexpr std::uint32_t kWindowMs = 1000;
  std::array<std::uint32_t, kWindowMs> counts_{};
  std::uint32_t latestMs_ = 0;
  std::uint32_t previousFrameMs_ = 0;
  std::int32_t lastFrameMs_ = 0;
  bool seenTime_ = false;
  bool seenFrame_ = false;
};
