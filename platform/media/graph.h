// A media graph: renders a music file into a stream of the sound device, with control (run,
// pause, stop), seeking, rate, volume and an event queue the owner polls.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/media/stream_sink.h"
#include "platform/media/streamer.h"

namespace media {

namespace event {
constexpr std::int32_t kComplete = 1;  // every frame up to the end has been played
}

struct Event {
  std::int32_t code = 0;
  std::intptr_t param1 = 0;
  std::intptr_t param2 = 0;
};

class Graph {
 public:
  // Decodes the file's first frames and prepares its stream, stopped at the start. Null (and
  // the reason in *why) when the file cannot be played or the output refuses it.
  static std::unique_ptr<Graph> render(const std::string& path, StreamOutput& output,
                                       const StreamOptions& options = {},
                                       std::string* why = nullptr);

  void run();
  void pause();
  void stop();
  PlayState state() const { return streamer_->state(); }

  // Seconds from the start. Setting moves the current position only; the stop position stays
  // the end of the file.
  bool setPosition(double seconds);
  double position() const;
  double duration() const;

  // Playback rate, 1 normal; the pitch follows it. Refused outside 0.01..100.
  bool setRate(double rate);
  double rate() const { return rate_; }

  // Hundredths of a decibel: 0 full, -10000 silence; positive values are refused.
  bool setVolume(std::int32_t hundredths);
  std::int32_t volume() const { return volume_; }

  // Takes the oldest pending event, waiting up to timeoutMs for one (0: just look).
  bool getEvent(Event& out, std::int32_t timeoutMs);

  Streamer& stream() { return *streamer_; }

 private:
  explicit Graph(std::unique_ptr<Streamer> streamer) : streamer_(std::move(streamer)) {}
  void poll();

  std::unique_ptr<Streamer> streamer_;
  double rate_ = 1.0;
  std::int32_t volume_ = 0;
  bool completePosted_ = false;
  std::deque<Event> events_;
};

}  // namespace media
