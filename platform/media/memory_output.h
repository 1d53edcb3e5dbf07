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

  std::unique_ptr<StreamSink> CreateStream(std::uint32_t channels, std::uint32_t sampleRate,
                                           std::uint32_t capacityFrames) override;

  // Plays outputFrames frames at the output rate on every open stream.
  void Advance(std::uint32_t outputFrames);
  void AdvanceSeconds(double seconds);

  // Open streams in the order they were made.
  std::vector<MemorySink*> Streams() const;
  std::uint32_t OutputRate() const { return outputRate_; }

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

  std::size_t WritableFrames() const override;
  std::size_t Write(const float* frames, std::size_t count) override;
  void EndOfStream() override;
  void Play() override;
  void Pause() override;
  bool SetVolume(std::int32_t hundredths) override;
  bool SetRate(double rate) override;
  void Flush() override;
  std::uint64_t FramesPlayed() const override;
  bool Drained() const override;
  void SetRefill(std::function<void()> refill) override;

  // Plays source frames worth outputFrames at outputRate.
  void Advance(std::uint32_t outputFrames, std::uint32_t outputRate);

  bool Playing() const;
  double Rate() const;
  std::int32_t Volume() const;
  std::uint32_t Channels() const { return channels_; }
  std::uint32_t SampleRate() const { return sampleRate_; }
  std::size_t Queued() const;
  // Played samples (interleaved, volume applied), at most the first kCaptureLimit.
  std::vector<float> Heard() const;
  void ClearHeard();
  // Frames wanted while playing that were not there (the queue ran dry before end of stream).
  std::uint64_t Starved() const;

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
