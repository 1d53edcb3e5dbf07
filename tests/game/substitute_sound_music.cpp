// Sounds and music as plain state: which file each number holds, how often a sound was
// started, and whether a track plays and from where.
#include "engine/core/errors.h"
#include "engine/tread.h"
#include "tests/game/substitute_state.h"

using namespace test_engine::detail;

namespace {
bool FileExists(const char* fileName) {
  return fileName != nullptr && State().mediaFiles.count(fileName) != 0;
}
}  // namespace

void LoadSound(const char* fileName, int soundId) {
  Record("LoadSound", fileName, soundId);
  if (!InIdRange(soundId)) return Fail(err::kSoundIdRange);
  if (Find(State().sounds, soundId) != nullptr) return Fail(err::kSoundExists);
  if (!FileExists(fileName)) return Fail(err::kSoundLoad);  // no entry survives a failed load
  State().sounds.push_back({soundId, Sound{fileName, 0}});
}

void PlaySound(int soundId) {
  Record("PlaySound", soundId);
  if (!InIdRange(soundId)) return Fail(err::kSoundIdRange);
  Sound* sound = Find(State().sounds, soundId);
  if (sound == nullptr) return Fail(err::kSoundMissing);
  sound->plays += 1;  // one buffer: a playing sound starts over
}

void LoadMusic(const char* fileName, int musicId) {
  Record("LoadMusic", fileName, musicId);
  if (!InIdRange(musicId)) return Fail(err::kMusicIdRange);
  if (Find(State().music, musicId) != nullptr) return Fail(err::kMusicExists);
  if (!FileExists(fileName)) return Fail(err::kMusicLoad);
  MusicTrack track;
  track.fileName = fileName;
  State().music.push_back({musicId, track});
}

void PlayMusic(int musicId) {
  Record("PlayMusic", musicId);
  if (!InIdRange(musicId)) return Fail(err::kMusicIdRange);
  MusicTrack* track = Find(State().music, musicId);
  if (track == nullptr) return Fail(err::kMusicMissing);
  // A running track is left where it is; a stopped one starts from where it stands.
  if (!track->playing && track->atTop) track->startsFromTop += 1;
  track->playing = true;
  track->atTop = false;
}

void StopMusic(int musicId) {
  Record("StopMusic", musicId);
  if (!InIdRange(musicId)) return Fail(err::kMusicIdRange);
  MusicTrack* track = Find(State().music, musicId);
  if (track == nullptr) return Fail(err::kMusicMissing);
  track->playing = false;
  track->atTop = true;  // rewound
}
