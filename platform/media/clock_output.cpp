/*
 * A silent sink that stores no samples and only counts them: frames written and frames played,
 * with played advanced by the real time elapsed. Every query and control first calls Catch under
 * the mutex, so playback progresses whenever anyone looks. createStream checks the format and
 * builds one such sink.
 */
#include "platform/media/clock_output.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace media {
namespace {

using Clock = std::chrono::steady_clock;

// Const queries may move the play position, which is why the counters and clock are mutable.
class ClockSink final : public StreamSink {
 public:
  ClockSink(std::uint32_t sampleRate, std::uint32_t capacity)
      : rate_(sampleRate), capacity_(capacity) {}

  std::size_t writableFrames() const override {
    std::lock_guard lock(mutex_);
    Catch();
    // Free space is the capacity minus frames written but not yet played.
    return capacity_ - static_cast<std::size_t>(written_ - played_);
  }
  std::size_t write(const float*, std::size_t count) override {
    std::lock_guard lock(mutex_);
    Catch();
    count = std::min(count, capacity_ - static_cast<std::size_t>(written_ - played_));
    written_ += count;
    return count;
  }
  void endOfStream() override {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  void play() override {
    std::lock_guard lock(mutex_);
    Catch();
    playing_ = true;
  }
  void pause() override {
    std::lock_guard lock(mutex_);
    Catch();
    playing_ = false;
  }
  // Only the range is checked; with no sound, nothing is stored.
  bool setVolume(std::int32_t hundredths) override { return hundredths <= 0 && hundredths >= -10000; }
  bool setRate(double rate) override {
    if (!std::isfinite(rate) || rate < 0.01 || rate > 100.0) return false;
    std::lock_guard lock(mutex_);
    Catch();
    speed_ = rate;
    return true;
  }
  void flush() override {
    std::lock_guard lock(mutex_);
    // Counters restart from zero, so framesPlayed counts from the flush.
    written_ = played_ = 0;
    carry_ = 0;
    ended_ = false;
    last_ = Clock::now();
  }
  std::uint64_t framesPlayed() const override {
    std::lock_guard lock(mutex_);
    Catch();
    return played_;
  }
  bool drained() const override {
    std::lock_guard lock(mutex_);
    Catch();
    return ended_ && played_ == written_;
  }

 private:
  // Plays what the time passed since the last look allows.
  void Catch() const {
    const Clock::time_point now = Clock::now();
    if (playing_) {
      // At 22050 Hz and speed 1, 0.01 s gives 220.5; 220 frames play and 0.5 carries to the next
      // look.
      const double exact = std::chrono::duration<double>(now - last_).count() * speed_ * rate_ + carry_;
      const auto frames = static_cast<std::uint64_t>(exact);
      carry_ = exact - static_cast<double>(frames);
      played_ = std::min(written_, played_ + frames);
      // Once every written frame has played, the fraction is dropped, because there was nothing
      // more to play during that time.
      if (played_ == written_) carry_ = 0;
    }
    // Updated even while paused, so a pause is never counted as playing time after a resume.
    last_ = now;
  }

  mutable std::mutex mutex_;
  std::uint32_t rate_;
  std::size_t capacity_;
  mutable std::uint64_t written_ = 0, played_ = 0;
  mutable double carry_ = 0;
  mutable Clock::time_point last_ = Clock::now();
  double speed_ = 1.0;
  bool playing_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<StreamSink> ClockOutput::createStream(std::uint32_t channels,
                                                      std::uint32_t sampleRate,
                                                      std::uint32_t capacityFrames) {
  // Only mono or stereo with a nonzero rate and capacity is accepted; anything else gets null.
  if (channels < 1 || channels > 2 || sampleRate == 0 || capacityFrames == 0) return nullptr;
  return std::make_unique<ClockSink>(sampleRate, capacityFrames);
}

}  // namespace media
