/*
 * Keeps one frame count per millisecond in a ring of kWindowMs buckets, indexed by the time modulo
 * the window. Frame and PerSecond each call Advance first, so buckets from more than a second ago
 * are zeroed before a count is added or the ring is summed.
 */
#include "engine/system/frame_rate_meter.h"

#include <climits>

void FrameRateMeter::Advance(std::uint32_t nowMs) {
  // Unsigned difference: a clock that went back shows up as a very long time and empties all.
  const std::uint32_t passed = nowMs - latestMs_;
  if (!seenTime_ || passed >= kWindowMs) {
    counts_.fill(0);
  } else {
    // E.g. latest 1998 and now 2001 clear buckets 999, 0 and 1.
    for (std::uint32_t k = 1; k <= passed; ++k) counts_[(latestMs_ + k) % kWindowMs] = 0;
  }
  seenTime_ = true;
  latestMs_ = nowMs;
}

void FrameRateMeter::Frame(std::uint32_t nowMs) {
  Advance(nowMs);
  std::uint32_t& bucket = counts_[nowMs % kWindowMs];
  if (bucket < INT32_MAX) ++bucket;
  if (seenFrame_) {
    const std::uint32_t took = nowMs - previousFrameMs_;
    lastFrameMs_ = took > INT32_MAX ? 0 : static_cast<std::int32_t>(took);
  }
  previousFrameMs_ = nowMs;
  seenFrame_ = true;
}

std::int32_t FrameRateMeter::PerSecond(std::uint32_t nowMs) {
  Advance(nowMs);
  std::uint64_t sum = 0;
  for (std::uint32_t c : counts_) sum += c;
  return sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum);
}
