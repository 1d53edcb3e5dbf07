// Where decoded music goes: a stream voice of a sound device, fed by one producer thread (the
// decoder) and controlled from the game thread. Frames are interleaved floats in -1..1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace media {

class StreamSink {
 public:
  virtual ~StreamSink() = default;

  // Producer side.
  virtual std::size_t writableFrames() const = 0;
  // Queues interleaved frames; returns how many fitted.
  virtual std::size_t write(const float* frames, std::size_t count) = 0;
  // No more frames follow until the next Flush.
  virtual void endOfStream() = 0;

  // Control side.
  virtual void play() = 0;
  virtual void pause() = 0;
  // Hundredths of a decibel, -10000 (silence) to 0 (full).
  virtual bool setVolume(std::int32_t hundredths) = 0;
  // Playback speed; the pitch follows it.
  virtual bool setRate(double rate) = 0;
  // Drops the queued frames and the end-of-stream mark; only while the producer is idle.
  virtual void flush() = 0;
  // Source frames played since creation or the last Flush.
  virtual std::uint64_t framesPlayed() const = 0;
  // End of stream was marked and every queued frame has been played.
  virtual bool drained() const = 0;

  // Synchronous mode: an output that plays by being told to (MemoryOutput) calls this whenever
  // it runs short, standing in for the decoder thread. Other sinks ignore it.
  virtual void setRefill(std::function<void()> refill) { (void)refill; }
};

// Makes the stream voices: one per playing file or CD.
class StreamOutput {
 public:
  virtual ~StreamOutput() = default;
  // channels is 1 or 2; null when the output cannot take the format.
  virtual std::unique_ptr<StreamSink> createStream(std::uint32_t channels,
                                                   std::uint32_t sampleRate,
                                                   std::uint32_t capacityFrames) = 0;
};

// Amplitude factor of a volume in hundredths of a decibel (0 at -10000 and below).
float volumeToGain(std::int32_t hundredths);

}  // namespace media
