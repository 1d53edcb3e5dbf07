// Streams a sample source into a sink: a worker thread keeps the sink's queue topped up while
// the game thread controls playback without waiting on decoding. In synchronous mode there is
// no thread: the sink pulls frames when it runs short (tests, deterministic headless runs).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/sample_source.h"
#include "platform/media/stream_sink.h"

namespace media {

enum class PlayState : std::uint8_t { Stopped, Paused, Running };

struct StreamOptions {
  bool threaded = true;
  // Decoded audio kept queued ahead of the play position.
  double aheadSeconds = 0.5;
};

class Streamer {
 public:
  // Opens the sink on the output; null when the output refuses the source's format.
  static std::unique_ptr<Streamer> create(std::unique_ptr<SampleSource> source,
                                          StreamOutput& output, const StreamOptions& options);
  ~Streamer();
  Streamer(const Streamer&) = delete;
  Streamer& operator=(const Streamer&) = delete;

  void run();
  void pause();
  // Halts output; the position stays where it is.
  void stop();
  PlayState state() const { return state_; }

  // Moves the play position (source frames), dropping what was queued; a move to where it
  // already is keeps the queue.
  bool seek(std::uint64_t frame);
  // Source frames played, clamped to the length.
  std::uint64_t position() const;
  std::uint64_t frames() const { return frames_; }
  std::uint32_t sampleRate() const { return rate_; }

  bool setRate(double rate);
  bool setVolume(std::int32_t hundredths);

  // Every frame up to the end of the source has been played.
  bool ended() const;

  // Tops the queue up now (what the worker does on each wake-up).
  void fill();
  // Fill, when there is no worker to do it.
  void service();

 private:
  Streamer(std::unique_ptr<SampleSource> source, std::unique_ptr<StreamSink> sink,
           const StreamOptions& options, std::size_t capacity);
  bool fillChunk();  // one chunk under the lock; false when nothing more fits or is left
  void worker();
  void kick();

  std::unique_ptr<SampleSource> source_;
  std::unique_ptr<StreamSink> sink_;
  std::uint64_t frames_;
  std::uint32_t rate_;
  std::uint32_t channels_;
  std::size_t chunkFrames_;

  std::mutex mutex_;  // source, sink producer side, chunk_
  std::vector<float> chunk_;
  std::atomic<bool> sourceEnded_{false};
  std::uint64_t base_ = 0;  // game thread: position of the last seek
  PlayState state_ = PlayState::Stopped;

  std::condition_variable wake_;
  bool kicked_ = false;
  bool quit_ = false;
  std::thread worker_;
};

}  // namespace media
