#include "platform/media/graph.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/media/sound_file_source.h"

namespace media {

std::unique_ptr<Graph> Graph::render(const std::string& path, StreamOutput& output,
                                     const StreamOptions& options, std::string* why) {
  auto source = openSoundFile(path, why);
  if (!source) return nullptr;
  auto streamer = Streamer::create(std::move(source), output, options);
  if (!streamer) {
    if (why) *why = "the sound output refused the stream";
    return nullptr;
  }
  return std::unique_ptr<Graph>(new Graph(std::move(streamer)));
}

void Graph::run() { streamer_->run(); }
void Graph::pause() { streamer_->pause(); }
void Graph::stop() { streamer_->stop(); }

bool Graph::setPosition(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) return false;
  const double frame = seconds * streamer_->sampleRate();
  const double last = streamer_->frames() > 0 ? static_cast<double>(streamer_->frames()) : 9e15;
  if (!streamer_->seek(static_cast<std::uint64_t>(std::min(frame, last)))) return false;
  completePosted_ = false;
  return true;
}

double Graph::position() const {
  return static_cast<double>(streamer_->position()) / streamer_->sampleRate();
}

double Graph::duration() const {
  return static_cast<double>(streamer_->frames()) / streamer_->sampleRate();
}

bool Graph::setRate(double rate) {
  if (!std::isfinite(rate) || rate < 0.01 || rate > 100.0) return false;
  if (!streamer_->setRate(rate)) return false;
  rate_ = rate;
  return true;
}

bool Graph::setVolume(std::int32_t hundredths) {
  if (hundredths > 0 || hundredths < -10000) return false;
  if (!streamer_->setVolume(hundredths)) return false;
  volume_ = hundredths;
  return true;
}

void Graph::poll() {
  // Without a worker the owner's look is also when the queue is topped up: a sink that does not
  // ask for more (the sound device's voice) would otherwise play only the first chunk.
  streamer_->service();
  // The end is noticed when the owner looks; nobody else can observe it earlier.
  if (!completePosted_ && streamer_->state() == PlayState::Running && streamer_->ended()) {
    completePosted_ = true;
    events_.push_back(Event{event::kComplete, 0, 0});
  }
}

bool Graph::getEvent(Event& out, std::int32_t timeoutMs) {
  poll();
  if (events_.empty() && timeoutMs > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (events_.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      poll();
    }
  }
  if (events_.empty()) return false;
  out = events_.front();
  events_.pop_front();
  return true;
}

}  // namespace media
