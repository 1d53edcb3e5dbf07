#include "platform/media/streamer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace media {
namespace {
constexpr std::size_t kChunkFrames = 2048;
// Often enough that a queue of a quarter second or more never runs dry.
constexpr auto kWorkerPeriod = std::chrono::milliseconds(10);
}  // namespace

std::unique_ptr<Streamer> Streamer::create(std::unique_ptr<SampleSource> source,
                                           StreamOutput& output, const StreamOptions& options) {
  if (!source) return nullptr;
  const double ahead = std::isfinite(options.aheadSeconds)
                           ? std::clamp(options.aheadSeconds, 0.25, 10.0)
                           : 0.5;
  const auto capacity = static_cast<std::size_t>(ahead * source->sampleRate()) + kChunkFrames;
  auto sink = output.createStream(source->channels(), source->sampleRate(),
                                  static_cast<std::uint32_t>(capacity));
  if (!sink) return nullptr;
  std::unique_ptr<Streamer> streamer(
      new Streamer(std::move(source), std::move(sink), options, capacity));
  // The first chunk is queued before the caller returns: the start never waits on the thread.
  streamer->fillChunk();
  if (options.threaded) {
    streamer->worker_ = std::thread([s = streamer.get()] { s->worker(); });
  } else {
    streamer->sink_->setRefill([s = streamer.get()] { s->fill(); });
  }
  return streamer;
}

Streamer::Streamer(std::unique_ptr<SampleSource> source, std::unique_ptr<StreamSink> sink,
                   const StreamOptions& options, std::size_t capacity)
    : source_(std::move(source)),
      sink_(std::move(sink)),
      frames_(source_->frames()),
      rate_(source_->sampleRate()),
      channels_(source_->channels()),
      chunkFrames_(std::min(kChunkFrames, capacity)) {
  (void)options;
  chunk_.resize(chunkFrames_ * channels_);
}

Streamer::~Streamer() {
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }
  sink_->setRefill(nullptr);
  sink_->pause();
}

void Streamer::worker() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    lock.unlock();
    fill();
    lock.lock();
    wake_.wait_for(lock, kWorkerPeriod, [this] { return quit_ || kicked_; });
    kicked_ = false;
  }
}

void Streamer::kick() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    kicked_ = true;
  }
  wake_.notify_one();
}

void Streamer::fill() {
  while (fillChunk()) {
  }
}

void Streamer::service() {
  if (!worker_.joinable()) fill();
}

bool Streamer::fillChunk() {
  // The lock is held for one chunk at a time, so a seek on the game thread waits at most that.
  std::lock_guard lock(mutex_);
  if (quit_ || sourceEnded_.load(std::memory_order_relaxed)) return false;
  const std::size_t room = std::min(sink_->writableFrames(), chunkFrames_);
  if (room < chunkFrames_ / 4) return false;
  const std::size_t got = source_->read(chunk_.data(), room);
  if (got == 0) {
    // End of the data, or the file can no longer be read (cut short, vanished): either way the
    // stream ends cleanly after what was queued.
    sourceEnded_.store(true, std::memory_order_relaxed);
    sink_->endOfStream();
    return false;
  }
  sink_->write(chunk_.data(), got);
  return true;
}

void Streamer::run() {
  state_ = PlayState::Running;
  sink_->play();
  kick();
}

void Streamer::pause() {
  state_ = PlayState::Paused;
  sink_->pause();
}

void Streamer::stop() {
  state_ = PlayState::Stopped;
  sink_->pause();
}

bool Streamer::seek(std::uint64_t frame) {
  if (frames_ > 0) frame = std::min(frame, frames_);
  // Already there: what is queued is what follows, so keep it rather than decode it again (a
  // stopped track is rewound on every stop). Checked before the lock, so the game thread does
  // not wait for a chunk the worker is decoding.
  // A stream that ended (perhaps on a read error) is sought again, so its source gets retried.
  if (!sourceEnded_.load(std::memory_order_relaxed) && base_ + sink_->framesPlayed() == frame)
    return true;
  {
    std::lock_guard lock(mutex_);
    if (!source_->seek(frame)) return false;
    sink_->flush();
    sourceEnded_.store(false, std::memory_order_relaxed);
    base_ = frame;
  }
  if (worker_.joinable()) {
    kick();
  } else {
    fill();
  }
  return true;
}

std::uint64_t Streamer::position() const {
  const std::uint64_t position = base_ + sink_->framesPlayed();
  return frames_ > 0 ? std::min(position, frames_) : position;
}

bool Streamer::setRate(double rate) { return sink_->setRate(rate); }

bool Streamer::setVolume(std::int32_t hundredths) { return sink_->setVolume(hundredths); }

bool Streamer::ended() const {
  return sourceEnded_.load(std::memory_order_relaxed) && sink_->drained();
}

}  // namespace media
