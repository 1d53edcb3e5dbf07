// An output that plays only when told to: each Advance plays a span of output time on every
// open stream, applying rate and volume as a mixer would, and records what was heard. Headless
// runs and tests use it to make time pass deterministically.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/stream_sink.h"

namespace media {

class MemorySink;

class MemoryOutput final : public StreamOutput {
 public:
  explicit MemoryOutput(std::uint32_t outputRate = 22050);
  ~MemoryOutput() override;

  std::unique_ptr<StreamSink> createStream(std::uint32_t channels, std::uint32_t sampleRate,
                                           std::uint32_t capacityFrames) override;

  // Plays outputFrames frames at the output rate on every open stream.
  void advance(std::uint32_t outputFrames);
  void advanceSeconds(double seconds);

  // Open streams in the order they were made.
  std::vector<MemorySink*> streams() const;
  std::uint32_t outputRate() const { return outputRate_; }

  struct Registry;

 private:
  std::uint32_t outputRate_;
  std::shared_ptr<Registry> registry_;
};

class MemorySink final : public StreamSink {
 public:
  MemorySink(std::shared_ptr<MemoryOutput::Registry> registry, std::uint32_t channels,
             std::uint32_t sampleRate, std::uint32_t capacityFrames);
  ~MemorySink() override;

  std::size_t writableFrames() const override;
  std::size_t write(const float* frames, std::size_t count) override;
  void endOfStream() override;
  void play() override;
  void pause() override;
  bool setVolume(std::int32_t hundredths) override;
  bool setRate(double rate) override;
  void flush() override;
  std::uint64_t framesPlayed() const override;
  bool drained() const override;
  void setRefill(std::function<void()> refill) override;

  // Plays source frames worth outputFrames at outputRate.
  void advance(std::uint32_t outputFrames, std::uint32_t outputRate);

  bool playing() const;
  double rate() const;
  std::int32_t volume() const;
  std::uint32_t channels() const { return channels_; }
  std::uint32_t sampleRate() const { return sampleRate_; }
  std::size_t queued() const;
  // Played samples (interleaved, volume applied), at most the first kCaptureLimit.
  std::vector<float> heard() const;
  void clearHeard();
  // Frames wanted while playing that were not there (the queue ran dry before end of stream).
  std::uint64_t starved() const;

  static constexpr std::size_t kCaptureLimit = 1u << 22;

 private:
  std::shared_ptr<MemoryOutput::Registry> registry_;
  std::uint32_t channels_;
  std::uint32_t sampleRate_;
  std::size_t capacity_;

  mutable std::mutex mutex_;
  std::vector<float> ring_;
  std::size_t head_ = 0, count_ = 0;  // frames
  bool ended_ = false;
  bool playing_ = false;
  double rate_ = 1.0;
  double carry_ = 0.0;
  std::int32_t volume_ = 0;
  std::uint64_t played_ = 0;
  std::uint64_t starved_ = 0;
  std::vector<float> heard_;
  std::function<void()> refill_;
};

}  // namespace media
