// The audio CD as a command-string device: "open cdaudio", "set cdaudio time format tmsf",
// "status cdaudio number of tracks", "status cdaudio mode", "play cdaudio from A to B",
// "stop cdaudio", "pause cdaudio", "resume cdaudio", "setaudio cdaudio volume to N",
// "close cdaudio". The disc is read digitally through libcdio (a drive, or a BIN/CUE image)
// and its tracks stream through the same output as music files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/stream_sink.h"
#include "platform/media/streamer.h"

typedef struct _CdIo CdIo_t;

namespace media {

namespace cd_error {
constexpr int kNone = 0;
constexpr int kUnrecognized = 1;  // unknown command, device or keyword
constexpr int kNotOpen = 2;       // the device was not opened
constexpr int kNoDisc = 3;        // no drive, or no readable disc in it
constexpr int kOutOfRange = 4;    // a track or position beyond the disc
constexpr int kBadNumber = 5;     // a number that does not parse or is out of bounds
constexpr int kNotAudio = 6;      // a data track
constexpr int kNoOutput = 7;      // the output refused the stream
}  // namespace cd_error

class CdAudio {
 public:
  // source: a device path or a .cue file; empty for the system's default drive.
  CdAudio(StreamOutput* output, const StreamOptions& options, std::string source = {});
  ~CdAudio();
  CdAudio(const CdAudio&) = delete;
  CdAudio& operator=(const CdAudio&) = delete;

  // Runs one command string; 0 on success, else a cd_error code. answer (may be null) gets the
  // reply of "status" commands and is cleared otherwise.
  int send(const std::string& command, std::string* answer = nullptr);

  // The stream of the current play, if any.
  Streamer* stream() { return stream_.get(); }

 private:
  int open();
  void close();
  int play(const std::string& from, const std::string& to);
  // audio: the position must lie in an audio track (a start); an end may be any track.
  int parsePosition(const std::string& text, std::int64_t& lsn, bool audio) const;
  std::string mode() const;
  std::int64_t trackStart(int track) const;
  std::int64_t discEnd() const;

  StreamOutput* output_;
  StreamOptions options_;
  std::string source_;
  CdIo_t* cd_ = nullptr;
  int firstTrack_ = 0;
  int trackCount_ = 0;
  std::unique_ptr<Streamer> stream_;
  std::int32_t volume_ = 0;       // hundredths of a decibel
  bool paused_ = false;
};

}  // namespace media
