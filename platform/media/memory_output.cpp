/*
 * Simulates a mixer that plays only when advance is called. MemoryOutput keeps a registry of its
 * live sinks, and each MemorySink adds itself on construction and removes itself on destruction.
 * advance turns output time into source frames through rate and sample rate and takes them from
 * each sink's ring buffer. The gained samples are recorded, the refill callback is called when the
 * queue runs short, and frames still missing before end of stream are counted as starvation.
 */
#include "platform/media/memory_output.h"

#include <algorithm>
#include <cmath>

namespace media {

float volumeToGain(std::int32_t hundredths) {
  if (hundredths <= -10000) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  // Hundredths of a decibel to linear gain: -2000 gives 10^-1 = 0.1, and -600 gives about 0.5.
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Held by shared_ptr in the output and in every sink, so a sink that outlives its output can still
// unregister itself.
struct MemoryOutput::Registry {
  std::mutex mutex;
  std::vector<MemorySink*> sinks;
};

MemoryOutput::MemoryOutput(std::uint32_t outputRate)
    : outputRate_(outputRate ? outputRate : 22050), registry_(std::make_shared<Registry>()) {}

MemoryOutput::~MemoryOutput() = default;

std::unique_ptr<StreamSink> MemoryOutput::createStream(std::uint32_t channels,
                                                       std::uint32_t sampleRate,
                                                       std::uint32_t capacityFrames) {
  if (channels < 1 || channels > 2 || sampleRate == 0 || capacityFrames == 0) return nullptr;
  return std::make_unique<MemorySink>(registry_, channels, sampleRate, capacityFrames);
}

// A copy is returned, so advance iterates without holding the registry lock while each sink takes
// its own.
std::vector<MemorySink*> MemoryOutput::streams() const {
  std::lock_guard lock(registry_->mutex);
  return registry_->sinks;
}

void MemoryOutput::advance(std::uint32_t outputFrames) {
  for (MemorySink* sink : streams()) sink->advance(outputFrames, outputRate_);
}

void MemoryOutput::advanceSeconds(double seconds) {
  // Also rejects NaN. 0.5 s at 22050 Hz becomes 11025 output frames.
  if (!(seconds > 0)) return;
  advance(static_cast<std::uint32_t>(std::lround(seconds * outputRate_)));
}

MemorySink::MemorySink(std::shared_ptr<MemoryOutput::Registry> registry, std::uint32_t channels,
                       std::uint32_t sampleRate, std::uint32_t capacityFrames)
    : registry_(std::move(registry)),
      channels_(channels),
      sampleRate_(sampleRate),
      capacity_(capacityFrames),
      ring_(static_cast<std::size_t>(capacityFrames) * channels) {
  std::lock_guard lock(registry_->mutex);
  registry_->sinks.push_back(this);
}

MemorySink::~MemorySink() {
  std::lock_guard lock(registry_->mutex);
  auto& sinks = registry_->sinks;
  sinks.erase(std::remove(sinks.begin(), sinks.end(), this), sinks.end());
}

std::size_t MemorySink::writableFrames() const {
  std::lock_guard lock(mutex_);
  return capacity_ - count_;
}

std::size_t MemorySink::write(const float* frames, std::size_t count) {
  std::lock_guard lock(mutex_);
  count = std::min(count, capacity_ - count_);
  for (std::size_t f = 0; f < count; ++f) {
    // Writes go after the queued frames, wrapping at the capacity.
    const std::size_t slot = (head_ + count_ + f) % capacity_;
    std::copy_n(frames + f * channels_, channels_, &ring_[slot * channels_]);
  }
  count_ += count;
  return count;
}

void MemorySink::endOfStream() {
  std::lock_guard lock(mutex_);
  ended_ = true;
}

void MemorySink::play() {
  std::lock_guard lock(mutex_);
  playing_ = true;
}

void MemorySink::pause() {
  std::lock_guard lock(mutex_);
  playing_ = false;
}

bool MemorySink::setVolume(std::int32_t hundredths) {
  if (hundredths > 0 || hundredths < -10000) return false;
  std::lock_guard lock(mutex_);
  volume_ = hundredths;
  return true;
}

bool MemorySink::setRate(double rate) {
  if (!std::isfinite(rate) || rate < 0.01 || rate > 100.0) return false;
  std::lock_guard lock(mutex_);
  rate_ = rate;
  return true;
}

void MemorySink::flush() {
  std::lock_guard lock(mutex_);
  head_ = count_ = 0;
  ended_ = false;
  played_ = 0;
  carry_ = 0.0;
}

std::uint64_t MemorySink::framesPlayed() const {
  std::lock_guard lock(mutex_);
  return played_;
}

bool MemorySink::drained() const {
  std::lock_guard lock(mutex_);
  return ended_ && count_ == 0;
}

void MemorySink::setRefill(std::function<void()> refill) {
  std::lock_guard lock(mutex_);
  refill_ = std::move(refill);
}

void MemorySink::advance(std::uint32_t outputFrames, std::uint32_t outputRate) {
  std::size_t want;
  {
    std::lock_guard lock(mutex_);
    if (!playing_) return;
    // Source frames this span of output time consumes: the mixer's resampling, rate included.
    const double exact = outputFrames * rate_ * sampleRate_ / outputRate + carry_;
    want = static_cast<std::size_t>(exact);
    carry_ = exact - static_cast<double>(want);
  }
  while (want > 0) {
    // The callback is copied and called with the lock released, because a refill writes through
    // write, which takes the same non-recursive mutex.
    std::function<void()> refill;
    {
      std::lock_guard lock(mutex_);
      const std::size_t take = std::min(want, count_);
      const float gain = volumeToGain(volume_);
      for (std::size_t f = 0; f < take; ++f) {
        const std::size_t slot = (head_ + f) % capacity_;
        for (std::uint32_t c = 0; c < channels_; ++c) {
          // Recording stops at kCaptureLimit samples, but the frames are still consumed.
          if (heard_.size() < kCaptureLimit) heard_.push_back(ring_[slot * channels_ + c] * gain);
        }
      }
      head_ = (head_ + take) % capacity_;
      count_ -= take;
      played_ += take;
      want -= take;
      // After end of stream no refill can add data, so a shortfall is not starvation.
      if (want == 0 || ended_) break;
      refill = refill_;
    }
    const std::size_t before = queued();
    if (refill) refill();
    // A refill that added nothing ends this advance; the frames still wanted count as starved
    // unless the stream has ended meanwhile.
    if (queued() <= before) {
      std::lock_guard lock(mutex_);
      if (!ended_) starved_ += want;
      break;
    }
  }
}

bool MemorySink::playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

double MemorySink::rate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

std::int32_t MemorySink::volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

std::size_t MemorySink::queued() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::vector<float> MemorySink::heard() const {
  std::lock_guard lock(mutex_);
  return heard_;
}

void MemorySink::clearHeard() {
  std::lock_guard lock(mutex_);
  heard_.clear();
}

std::uint64_t MemorySink::starved() const {
  std::lock_guard lock(mutex_);
  return starved_;
}

}  // namespace media
