#include "platform/media/memory_output.h"

#include <algorithm>
#include <cmath>

namespace media {

float VolumeToGain(std::int32_t hundredths) {
  if (hundredths <= -10000) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

struct MemoryOutput::Registry {
  std::mutex mutex;
  std::vector<MemorySink*> sinks;
};

MemoryOutput::MemoryOutput(std::uint32_t outputRate)
    : outputRate_(outputRate ? outputRate : 22050), registry_(std::make_shared<Registry>()) {}

MemoryOutput::~MemoryOutput() = default;

std::unique_ptr<StreamSink> MemoryOutput::CreateStream(std::uint32_t channels,
                                                       std::uint32_t sampleRate,
                                                       std::uint32_t capacityFrames) {
  if (channels < 1 || channels > 2 || sampleRate == 0 || capacityFrames == 0) return nullptr;
  return std::make_unique<MemorySink>(registry_, channels, sampleRate, capacityFrames);
}

std::vector<MemorySink*> MemoryOutput::Streams() const {
  std::lock_guard lock(registry_->mutex);
  return registry_->sinks;
}

void MemoryOutput::Advance(std::uint32_t outputFrames) {
  for (MemorySink* sink : Streams()) sink->Advance(outputFrames, outputRate_);
}

void MemoryOutput::AdvanceSeconds(double seconds) {
  if (!(seconds > 0)) return;
  Advance(static_cast<std::uint32_t>(std::lround(seconds * outputRate_)));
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

std::size_t MemorySink::WritableFrames() const {
  std::lock_guard lock(mutex_);
  return capacity_ - count_;
}

std::size_t MemorySink::Write(const float* frames, std::size_t count) {
  std::lock_guard lock(mutex_);
  count = std::min(count, capacity_ - count_);
  for (std::size_t f = 0; f < count; ++f) {
    const std::size_t slot = (head_ + count_ + f) % capacity_;
    std::copy_n(frames + f * channels_, channels_, &ring_[slot * channels_]);
  }
  count_ += count;
  return count;
}

void MemorySink::EndOfStream() {
  std::lock_guard lock(mutex_);
  ended_ = true;
}

void MemorySink::Play() {
  std::lock_guard lock(mutex_);
  playing_ = true;
}

void MemorySink::Pause() {
  std::lock_guard lock(mutex_);
  playing_ = false;
}

bool MemorySink::SetVolume(std::int32_t hundredths) {
  if (hundredths > 0 || hundredths < -10000) return false;
  std::lock_guard lock(mutex_);
  volume_ = hundredths;
  return true;
}

bool MemorySink::SetRate(double rate) {
  if (!std::isfinite(rate) || rate < 0.01 || rate > 100.0) return false;
  std::lock_guard lock(mutex_);
  rate_ = rate;
  return true;
}

void MemorySink::Flush() {
  std::lock_guard lock(mutex_);
  head_ = count_ = 0;
  ended_ = false;
  played_ = 0;
  carry_ = 0.0;
}

std::uint64_t MemorySink::FramesPlayed() const {
  std::lock_guard lock(mutex_);
  return played_;
}

bool MemorySink::Drained() const {
  std::lock_guard lock(mutex_);
  return ended_ && count_ == 0;
}

void MemorySink::SetRefill(std::function<void()> refill) {
  std::lock_guard lock(mutex_);
  refill_ = std::move(refill);
}

void MemorySink::Advance(std::uint32_t outputFrames, std::uint32_t outputRate) {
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
    std::function<void()> refill;
    {
      std::lock_guard lock(mutex_);
      const std::size_t take = std::min(want, count_);
      const float gain = VolumeToGain(volume_);
      for (std::size_t f = 0; f < take; ++f) {
        const std::size_t slot = (head_ + f) % capacity_;
        for (std::uint32_t c = 0; c < channels_; ++c) {
          if (heard_.size() < kCaptureLimit) heard_.push_back(ring_[slot * channels_ + c] * gain);
        }
      }
      head_ = (head_ + take) % capacity_;
      count_ -= take;
      played_ += take;
      want -= take;
      if (want == 0 || ended_) break;
      refill = refill_;
    }
    const std::size_t before = Queued();
    if (refill) refill();
    if (Queued() <= before) {
      std::lock_guard lock(mutex_);
      if (!ended_) starved_ += want;
      break;
    }
  }
}

bool MemorySink::Playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

double MemorySink::Rate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

std::int32_t MemorySink::Volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

std::size_t MemorySink::Queued() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::vector<float> MemorySink::Heard() const {
  std::lock_guard lock(mutex_);
  return heard_;
}

void MemorySink::ClearHeard() {
  std::lock_guard lock(mutex_);
  heard_.clear();
}

std::uint64_t MemorySink::Starved() const {
  std::lock_guard lock(mutex_);
  return starved_;
}

}  // namespace media
