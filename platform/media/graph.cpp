#include "platform/media/graph.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/media/sound_file_source.h"

namespace media {

std::unique_ptr<Graph> Graph::Render(const std::string& path, StreamOutput& output,
                                     const StreamOptions& options, std::string* why) {
  auto source = OpenSoundFile(path, why);
  if (!source) return nullptr;
  auto streamer = Streamer::Create(std::move(source), output, options);
  if (!streamer) {
    if (why) *why = "the sound output refused the stream";
    return nullptr;
  }
  return std::unique_ptr<Graph>(new Graph(std::move(streamer)));
}

void Graph::Run() { streamer_->Run(); }
void Graph::Pause() { streamer_->Pause(); }
void Graph::Stop() { streamer_->Stop(); }

bool Graph::SetPosition(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) return false;
  const double frame = seconds * streamer_->SampleRate();
  const double last = streamer_->Frames() > 0 ? static_cast<double>(streamer_->Frames()) : 9e15;
  if (!streamer_->Seek(static_cast<std::uint64_t>(std::min(frame, last)))) return false;
  completePosted_ = false;
  return true;
}

double Graph::Position() const {
  return static_cast<double>(streamer_->Position()) / streamer_->SampleRate();
}

double Graph::Duration() const {
  return static_cast<double>(streamer_->Frames()) / streamer_->SampleRate();
}

bool Graph::SetRate(double rate) {
  if (!std::isfinite(rate) || rate < 0.01 || rate > 100.0) return false;
  if (!streamer_->SetRate(rate)) return false;
  rate_ = rate;
  return true;
}

bool Graph::SetVolume(std::int32_t hundredths) {
  if (hundredths > 0 || hundredths < -10000) return false;
  if (!streamer_->SetVolume(hundredths)) return false;
  volume_ = hundredths;
  return true;
}

void Graph::Poll() {
  // Without a worker the owner's look is also when the queue is topped up: a sink that does not
  // ask for more (the sound device's voice) would otherwise play only the first chunk.
  streamer_->Service();
  // The end is noticed when the owner looks; nobody else can observe it earlier.
  if (!completePosted_ && streamer_->State() == PlayState::Running && streamer_->Ended()) {
    completePosted_ = true;
    events_.push_back(Event{event::kComplete, 0, 0});
  }
}

bool Graph::GetEvent(Event& out, std::int32_t timeoutMs) {
  Poll();
  if (events_.empty() && timeoutMs > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (events_.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Poll();
    }
  }
  if (events_.empty()) return false;
  out = events_.front();
  events_.pop_front();
  return true;
}

}  // namespace media
