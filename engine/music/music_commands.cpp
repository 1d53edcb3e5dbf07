#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/core_data.h"
#include "engine/core/errors.h"
#include "engine/music/music_module.h"
#include "engine/tread.h"

namespace {

bool InRange(int n) { return n >= 1 && n <= kMaxId; }

// The range and existence checks every command on an existing music starts with.
MusicEntry* Existing(int n) {
  if (!InRange(n)) {
    ReportError(err::kMusicIdRange);
    return nullptr;
  }
  MusicEntry* entry = music::Table().Find(n);
  if (!entry) ReportError(err::kMusicMissing);
  return entry;
}

// A device answer read as a decimal integer; 0 when there is none.
std::int32_t AnswerNumber(const std::string& answer) {
  const long value = std::strtol(answer.c_str(), nullptr, 10);
  if (value < 0 || value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

void PlayCdTrack(const MusicEntry& entry) {
  std::string answer;
  music::SendCd("status cdaudio number of tracks", &answer);
  const std::int32_t tracks = AnswerNumber(answer);
  // In tmsf a bare number names a track: play to the start of the next one, or for the last
  // track to the end of the disc.
  if (entry.track < tracks) {
    music::SendCd("play cdaudio from " + std::to_string(entry.track) + " to " +
                  std::to_string(static_cast<std::int64_t>(entry.track) + 1));
  } else {
    music::SendCd("play cdaudio from " + std::to_string(entry.track));
  }
}

void Start(int n, std::uint8_t loop) {
  MusicEntry* entry = Existing(n);
  if (!entry) return;
  if (entry->kind == kMusicCdTrack) {
    PlayCdTrack(*entry);
  } else {
    if (!entry->graph) {
      ShowRuntimeError("PlayMusic - invalid media control interface");
      return;
    }
    // Running a running graph changes nothing, and the position is not moved.
    entry->graph->run();
  }
  entry->playing = 1;
  entry->looping = loop;
}

// Rewinds a media music without changing its run state.
bool Rewind(MusicEntry& entry) { return entry.graph->setPosition(0.0); }

}  // namespace

void LoadMusic(const char* fileName, int musicId) {
  TA_COMMAND(fileName, musicId);
  // Names that do not fit the 260-character buffer are refused, after the number checks.
  char name[kMaxPath] = {};
  const bool fits = fileName && strnlen(fileName, kMaxPath) < static_cast<std::size_t>(kMaxPath);
  if (fits) std::memcpy(name, fileName, std::strlen(fileName) + 1);
  [&] {
    if (!InRange(musicId)) return ReportError(err::kMusicIdRange);
    if (music::Table().Find(musicId)) return ReportError(err::kMusicExists);
    if (!fits || name[0] == '\0') return ReportError(err::kMusicLoad);
    auto graph = media::Graph::render(name, music::Output(),
                                      media::StreamOptions{music::Threaded(), 0.5});
    if (!graph) return ReportError(err::kMusicLoad);
    auto entry = std::make_unique<MusicEntry>();
    entry->kind = kMusicMediaFile;
    entry->graph = std::move(graph);
    entry->volume = 100;
    entry->speed = 100;
    music::Table().Add(musicId, std::move(entry));
  }();
}

void LoadCDMusic(int trackNumber, int musicId) {
  TA_COMMAND(trackNumber, musicId);
  if (!InRange(musicId)) return ReportError(err::kMusicIdRange);
  if (music::Table().Find(musicId)) return ReportError(err::kMusicExists);
  if (!InRange(trackNumber)) return ReportError(err::kCdTrackRange);
  music::SendCd("open cdaudio");
  music::SendCd("set cdaudio time format tmsf");
  auto entry = std::make_unique<MusicEntry>();
  entry->kind = kMusicCdTrack;
  entry->track = trackNumber;
  music::Table().Add(musicId, std::move(entry));
}

void PlayMusic(int musicId) {
  TA_COMMAND(musicId);
  Start(musicId, 0);
}

void LoopMusic(int musicId) {
  TA_COMMAND(musicId);
  Start(musicId, 1);
}

void StopMusic(int musicId) {
  TA_COMMAND(musicId);
  MusicEntry* entry = Existing(musicId);
  if (!entry) return;
  entry->playing = 0;
  entry->looping = 0;
  if (entry->kind == kMusicCdTrack) {
    music::SendCd("stop cdaudio");
    return;
  }
  if (!entry->graph) {
    ShowRuntimeError("StopMusic - invalid media control interface");
    return;
  }
  Rewind(*entry);
  entry->graph->stop();
}

void PauseMusic(int musicId) {
  TA_COMMAND(musicId);
  MusicEntry* entry = Existing(musicId);
  if (!entry) return;
  entry->playing = 0;
  entry->paused = 1;
  if (entry->kind == kMusicCdTrack) {
    music::SendCd("pause cdaudio");
  } else if (!entry->graph) {
    ShowRuntimeError("PauseMusic - invalid media control interface");
  } else {
    entry->graph->pause();
  }
}

void ResumeMusic(int musicId) {
  TA_COMMAND(musicId);
  MusicEntry* entry = Existing(musicId);
  if (!entry) return;
  entry->playing = 1;
  entry->paused = 0;
  if (entry->kind == kMusicCdTrack) {
    music::SendCd("resume cdaudio");
  } else if (!entry->graph) {
    ShowRuntimeError("ResumeMusic - invalid media control interface");
  } else {
    entry->graph->run();
  }
}

void DeleteMusic(int musicId) {
  TA_COMMAND(musicId);
  if (!Existing(musicId)) return;
  // Releasing the graph ends its playback; nothing is sent to the CD device.
  music::Table().Remove(musicId);
}

void SetMusicVolume(int musicId, int volume) {
  TA_COMMAND(musicId, volume);
  MusicEntry* entry = Existing(musicId);
  if (!entry) return;
  entry->volume = volume;
  if (entry->kind == kMusicCdTrack) {
    // The CD stream's own volume, in tenths of a per cent of full scale; above 100 per cent
    // the device refuses it, as the sound device refuses a boost.
    const std::int64_t level = volume <= 0 ? 0 : static_cast<std::int64_t>(volume) * 10;
    music::SendCd("setaudio cdaudio volume to " + std::to_string(level));
    return;
  }
  if (!entry->graph) {
    ShowRuntimeError("SetMusicVolume - invalid basic audio interface");
    return;
  }
  // 100 is full volume, each step below it a quarter decibel; above 100 the value is positive
  // and refused, leaving the sound as it was. Worked in 64 bits so no volume overflows.
  const std::int64_t hundredths = volume <= 0 ? -10000 : (static_cast<std::int64_t>(volume) - 100) * 25;
  if (hundredths <= 0) entry->graph->setVolume(static_cast<std::int32_t>(hundredths));
}

void SetMusicSpeed(int musicId, int speed) {
  TA_COMMAND(musicId, speed);
  MusicEntry* entry = Existing(musicId);
  if (!entry) return;
  if (speed < 0) return ReportError(err::kMusicSpeed);
  if (!entry->graph) {
    ShowRuntimeError("SetMusicSpeed - invalid pMediaPosition interface");
    return;
  }
  entry->speed = speed;
  entry->graph->pause();
  entry->graph->setRate(speed / 100.0);  // 0 and absurd rates are refused without a report
  entry->graph->run();
}

int MusicExist(int musicId) {
  TA_COMMAND(musicId);
  if (!InRange(musicId)) {
    ReportError(err::kMusicIdRange);
    return 0;
  }
  return music::Table().Find(musicId) ? 1 : 0;
}

int MusicPlaying(int musicId) {
  TA_COMMAND(musicId);
  const MusicEntry* entry = Existing(musicId);
  return entry ? entry->playing : 0;
}

int MusicLooping(int musicId) {
  TA_COMMAND(musicId);
  const MusicEntry* entry = Existing(musicId);
  return entry ? entry->looping : 0;
}

int MusicPaused(int musicId) {
  TA_COMMAND(musicId);
  const MusicEntry* entry = Existing(musicId);
  return entry ? entry->paused : 0;
}

int MusicVolume(int musicId) {
  TA_COMMAND(musicId);
  const MusicEntry* entry = Existing(musicId);
  return entry ? entry->volume : 0;
}

int MusicSpeed(int musicId) {
  TA_COMMAND(musicId);
  const MusicEntry* entry = Existing(musicId);
  return entry ? entry->speed : 0;
}

int CDTrackCount() {
  std::string answer;
  music::SendCd("status cdaudio number of tracks", &answer);
  return AnswerNumber(answer);
}

namespace music {

void Update() {
  for (MusicEntry& entry : Table()) {
    if (entry.paused) continue;
    if (entry.kind == kMusicCdTrack) {
      std::string mode;
      SendCd("status cdaudio mode", &mode);
      if (mode != "stopped") continue;
      if (entry.looping) {
        PlayCdTrack(entry);
      } else {
        entry.playing = 0;
      }
      continue;
    }
    if (!entry.graph) {
      ShowRuntimeError("Update - media event interface invalid");
      return;
    }
    // The events queued now, then one answer: a rewind posts a new "complete" at once when the
    // track yields nothing after its start, and answering that here would never end.
    bool complete = false;
    media::Event event;
    while (entry.graph->getEvent(event, 0))
      if (event.code == media::event::kComplete) complete = true;
    if (!complete) continue;
    if (!entry.looping) {
      entry.playing = 0;
    } else if (!Rewind(entry)) {
      entry.graph->stop();
      entry.graph->run();
    }
  }
}

}  // namespace music
