// A single-producer, single-consumer ring of interleaved float frames. The producer (a decoder
// thread) and the consumer (the mixer) never lock: each owns one counter and publishes it with
// release ordering; the other reads it with acquire ordering.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

class StreamRing {
 public:
  // Capacity is rounded up to a power of two frames.
  StreamRing(std::size_t channels, std::size_t capacityFrames) : channels_(channels) {
    std::size_t cap = 1;
    while (cap < capacityFrames) cap <<= 1;
    capacity_ = cap;
    samples_.assign(cap * channels, 0.0f);
  }

  std::size_t channels() const { return channels_; }
  std::size_t capacityFrames() const { return capacity_; }

  // Producer side.
  std::size_t writableFrames() const {
    return capacity_ - static_cast<std::size_t>(write_.load(std::memory_order_relaxed) -
                                                read_.load(std::memory_order_acquire));
  }
  // Copies up to frames frames, converting each sample with convert(i); returns frames taken.
  template <typename Convert>
  std::size_t push(std::size_t frames, Convert convert) {
    const std::uint64_t w = write_.load(std::memory_order_relaxed);
    frames = std::min(frames, writableFrames());
    for (std::size_t f = 0; f < frames; ++f) {
      float* dst = &samples_[((w + f) & (capacity_ - 1)) * channels_];
      for (std::size_t c = 0; c < channels_; ++c) dst[c] = convert(f * channels_ + c);
    }
    write_.store(w + frames, std::memory_order_release);
    return frames;
  }

  // Consumer side.
  std::uint64_t readCount() const { return read_.load(std::memory_order_relaxed); }
  std::size_t readableFrames() const {
    return static_cast<std::size_t>(write_.load(std::memory_order_acquire) -
                                    read_.load(std::memory_order_relaxed));
  }
  // Sample c of the frame i frames after the read position (i < readableFrames()).
  float peek(std::size_t i, std::size_t c) const {
    return samples_[((read_.load(std::memory_order_relaxed) + i) & (capacity_ - 1)) * channels_ +
                    c];
  }
  void consume(std::size_t frames) {
    read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
  }
  // Drops everything queued (consumer side).
  void discard() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

 private:
  std::size_t channels_;
  std::size_t capacity_ = 0;
  std::vector<float> samples_;
  alignas(64) std::atomic<std::uint64_t> write_{0};
  alignas(64) std::atomic<std::uint64_t> read_{0};
};

}  // namespace audio
