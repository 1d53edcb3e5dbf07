/*
 * Implements the playback commands and queries on numbered sounds, and the per-frame Update. Each
 * command starts with Existing, then sets the entry's playing, looping and paused flags and drives
 * the buffer. Most queries read those flags or the stored volume, while pan and speed are read
 * back from the buffer. Update reconciles the flags with the buffers: it keeps looping sounds
 * inside their loop window, clears playing once a one-shot buffer stops, and commits the deferred
 * listener settings every second call.
 */
#include <cstdint>

#include "engine/core/errors.h"
#include "engine/sound/sound_commands.h"
#include "engine/sound/sound_module.h"
#include "engine/tread.h"

using sound::Existing;
using sound::InRange;

namespace {

// As an int this value is -1, so LoopSound with a loop start of -1 loops the whole buffer.
constexpr std::uint32_t kNoWindow = 0xFFFFFFFFu;


// Plays the buffer from where it stands, restoring it first when the device lost it.
void Start(CSound& sound, std::uint32_t flags) {
  // If a lost buffer cannot be restored, nothing plays, but the flags the caller set stay as they
  // are.
  if (!sound.RestoreLost()) return;
  sound.Buffer().play(flags);
}

void PlayFrom(SoundEntry& entry, std::uint32_t startByte) {
  entry.paused = 0;
  entry.playing = 1;
  entry.looping = 0;
  audio::Buffer& buffer = entry.sound->Buffer();
  buffer.stop();
  // Rewinding first means a refused start position leaves the buffer at 0, not at the old
  // position.
  buffer.setCurrentPosition(0);
  buffer.setCurrentPosition(startByte);  // refused beyond the end: then it plays from 0
  Start(*entry.sound, 0);
}

// Hundredths of a decibel for a percentage, truncated toward zero: 18 per cent gives -7871
// (the product is -7871.999...).
std::int32_t VolumeLevel(int percent) {
  // 0 per cent gives -9600, 100 gives 0, and 50 gives -4800.
  return static_cast<std::int32_t>((100 - percent) / 100.0 * -9600.0);
}

}  // namespace

void PlaySound(int soundId) {
  TA_COMMAND(soundId);
  if (SoundEntry* entry = Existing(soundId)) PlayFrom(*entry, 0);
}

void PlaySound(int soundId, int startByte) {
  TA_COMMAND(soundId, startByte);
  SoundEntry* entry = Existing(soundId);
  if (!entry) return;
  // The start byte has its own error code when above the number limit.
  if (startByte > kMaxId) return ReportError(err::kSoundSecondIdRange);
  PlayFrom(*entry, static_cast<std::uint32_t>(startByte));
}

void LoopSound(int soundId, int loopStart, int loopEnd, int firstPosition) {
  TA_COMMAND(soundId, loopStart, loopEnd, firstPosition);
  SoundEntry* entry = Existing(soundId);
  if (!entry) return;
  // Taken unchecked: Update compares both values unsigned, and a loop start of -1 means no window.
  entry->loopStart = static_cast<std::uint32_t>(loopStart);
  entry->loopEnd = static_cast<std::uint32_t>(loopEnd);
  entry->paused = 0;
  entry->playing = 1;
  entry->looping = 1;
  audio::Buffer& buffer = entry->sound->Buffer();
  buffer.stop();
  buffer.setCurrentPosition(0);
  buffer.stop();
  // With -1, the buffer stays at position 0.
  if (firstPosition != -1) buffer.setCurrentPosition(static_cast<std::uint32_t>(firstPosition));
  Start(*entry->sound, audio::kPlayLooping);
}

void StopSound(int soundId) {
  TA_COMMAND(soundId);
  SoundEntry* entry = Existing(soundId);
  if (!entry) return;
  entry->playing = 0;
  audio::Buffer& buffer = entry->sound->Buffer();
  buffer.stop();
  buffer.setCurrentPosition(0);
  entry->looping = 0;
  entry->paused = 0;
  buffer.stop();
}

void PauseSound(int soundId) {
  TA_COMMAND(soundId);
  SoundEntry* entry = Existing(soundId);
  if (!entry) return;
  entry->paused = 1;
  // The buffer stops without being rewound, so ResumeSound continues from the same position.
  entry->sound->Buffer().stop();
}

void ResumeSound(int soundId) {
  TA_COMMAND(soundId);
  SoundEntry* entry = Existing(soundId);
  if (!entry) return;
  entry->paused = 0;
  // Plays with flags 0 from wherever the buffer stands; playing and looping are not changed here.
  Start(*entry->sound, 0);
}

void SetSoundPan(int soundId, int pan) {
  TA_COMMAND(soundId, pan);
  SoundEntry* entry = Existing(soundId);
  if (!entry) return;
  if (pan < audio::kPanLeft || pan > audio::kPanRight) return ReportError(err::kSoundPan);
  entry->sound->Buffer().setPan(pan);  // a 3D sound has no pan control: nothing happens
}

void SetSoundSpeed(int soundId, int frequency) {
  TA_COMMAND(soundId, frequency);
  SoundEntry* entry = Existing(soundId);
  if (!entry) return;
  if (frequency < 100 || frequency > 100000) return ReportError(err::kSoundSpeed);
  entry->sound->Buffer().setFrequency(static_cast<std::uint32_t>(frequency));
}

void SetSoundVolume(int soundId, int percent) {
  TA_COMMAND(soundId, percent);
  SoundEntry* entry = Existing(soundId);
  if (!entry) return;
  if (percent < 0 || percent > 100) return ReportError(err::kSoundVolume);
  entry->volume = percent;
  // The percent is stored because SoundVolume returns it rather than reading the buffer.
  entry->sound->Buffer().setVolume(VolumeLevel(percent));
}

int SoundExist(int soundId) {
  TA_COMMAND(soundId);
  sound::ModuleState& s = sound::TheSoundState();
  if (!s.initialised) return 0;
  // Unlike Existing, a missing sound is not an error here; it just answers 0.
  if (!InRange(soundId)) {
    ReportError(err::kSoundIdRange);
    return 0;
  }
  return s.table.Find(soundId) ? 1 : 0;
}

int SoundType(int soundId) {
  TA_COMMAND(soundId);
  const SoundEntry* entry = Existing(soundId);
  return entry ? entry->is3D : 0;
}

int SoundPlaying(int soundId) {
  TA_COMMAND(soundId);
  const SoundEntry* entry = Existing(soundId);
  return entry ? entry->playing : 0;
}

int SoundLooping(int soundId) {
  TA_COMMAND(soundId);
  const SoundEntry* entry = Existing(soundId);
  return entry ? entry->looping : 0;
}

int SoundPaused(int soundId) {
  TA_COMMAND(soundId);
  const SoundEntry* entry = Existing(soundId);
  return entry ? entry->paused : 0;
}

int SoundPan(int soundId) {
  TA_COMMAND(soundId);
  const SoundEntry* entry = Existing(soundId);
  std::int32_t pan = 0;
  // A failed read of the buffer answers 0.
  if (entry && entry->sound->Buffer().getPan(pan) != audio::Result::Ok) pan = 0;
  return pan;
}

int SoundSpeed(int soundId) {
  TA_COMMAND(soundId);
  const SoundEntry* entry = Existing(soundId);
  std::uint32_t hz = 0;
  if (entry && entry->sound->Buffer().getFrequency(hz) != audio::Result::Ok) hz = 0;
  return static_cast<int>(hz);
}

int SoundVolume(int soundId) {
  TA_COMMAND(soundId);
  const SoundEntry* entry = Existing(soundId);
  return entry ? entry->volume : 0;
}

namespace sound {

void Update() {
  ModuleState& s = TheSoundState();
  for (SoundEntry& e : s.table) {
    SoundEntry* entry = &e;
    if (!entry->playing) continue;
    audio::Buffer& buffer = entry->sound->Buffer();
    if (entry->looping) {
      std::uint32_t play = 0;
      buffer.getCurrentPosition(&play, nullptr);
      // Unsigned: a loop end of -1 is no upper bound.
      if (entry->loopStart != kNoWindow && (play < entry->loopStart || play > entry->loopEnd))
        buffer.setCurrentPosition(entry->loopStart);
    } else if (!(buffer.status() & audio::status::Playing)) {
      entry->playing = 0;
    }
  }
  // The counter goes 1, then 2: on the second call with a listener, the deferred settings are
  // committed and the counter resets.
  if (s.listener && ++s.commitCounter > 1) {
    s.listener->commitDeferredSettings();
    s.commitCounter = 0;
  }
}

}  // namespace sound
