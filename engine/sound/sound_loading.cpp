/*
 * Loads a WAV file into a numbered 2D or 3D sound, clones a sound and deletes one. LoadSound and
 * Load3DSound go through LoadNamed, which copies the name into a fixed buffer, then through Load.
 * Load checks the number, whether the number is already taken and the name. It then reads the
 * header once to check the format, builds the buffers with CreateSoundBuffers and adds a
 * SoundEntry to the shared table. Every command returns silently while the module is not running
 * and reports failures through ReportError.
 */
#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/core/core_data.h"
#include "engine/core/errors.h"
#include "engine/sound/sound_commands.h"
#include "engine/sound/sound_module.h"
#include "engine/tread.h"

using sound::InRange;

namespace {

constexpr std::uint32_t kFlags2D =
    audio::caps::CtrlPan | audio::caps::CtrlFrequency | audio::caps::CtrlVolume;
// The 3D flags swap the pan control for the 3D control.
constexpr std::uint32_t kFlags3D =
    audio::caps::Ctrl3D | audio::caps::CtrlFrequency | audio::caps::CtrlVolume;

// Case-insensitive check of the last four characters: "a.OGG" matches, while the three-character
// "ogg" does not. Such names are refused before any file is opened.
bool EndsWithOgg(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n < 4) return false;
  const char* tail = name + n - 4;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return tail[0] == '.' && lower(tail[1]) == 'o' && lower(tail[2]) == 'g' && lower(tail[3]) == 'g';
}

void Load(const char* name, bool fits, int soundId, bool is3D) {
  sound::ModuleState& s = sound::TheSoundState();
  if (!s.initialised) return;
  if (!InRange(soundId)) return ReportError(err::kSoundIdRange);
  if (s.table.Find(soundId)) return ReportError(err::kSoundExists);
  // The number checks come first, so an invalid number is reported even when the name does not fit
  // or is empty.
  if (!fits || name[0] == '\0' || EndsWithOgg(name)) return ReportError(err::kSoundLoad);

  // The format checks read the header once; the buffer creation reads the file on its own.
  {
    CWaveReader check;
    check.open(name);
    const codec::WaveFormat* format = check.format();
    // A 3D sound must be mono: a stereo file is refused by Load3DSound but accepted by LoadSound.
    if (!format || (is3D && format->channels > 1)) return ReportError(err::kSoundLoad);
  }
  std::unique_ptr<CSound> made;
  if (CreateSoundBuffers(s.device.get(), name, is3D ? kFlags3D : kFlags2D, 1, made) !=
      SoundBufferResult::Ok)
    return ReportError(err::kSoundLoad);

  auto entry = std::make_unique<SoundEntry>();
  entry->is3D = is3D ? 1 : 0;
  // The 3D interface is taken from the buffer before ownership of made moves into the entry.
  if (is3D) entry->buffer3D = made->Buffer().query3D();
  entry->sound = std::move(made);
  s.table.Add(soundId, std::move(entry));
}

void LoadNamed(const char* fileName, int soundId, bool is3D) {
  // Names that do not fit the 260-character name buffer are refused after the number checks.
  char name[kMaxPath] = {};
  // strnlen scans at most kMaxPath bytes. A null name, or one of kMaxPath characters or more, does
  // not fit, and name then stays empty.
  const bool fits =
      fileName && strnlen(fileName, kMaxPath) < static_cast<std::size_t>(kMaxPath);
  if (fits) std::memcpy(name, fileName, std::strlen(fileName) + 1);
  Load(name, fits, soundId, is3D);
}

}  // namespace

void LoadSound(const char* fileName, int soundId) {
  TA_COMMAND(fileName, soundId);
  LoadNamed(fileName, soundId, false);
}

void Load3DSound(const char* fileName, int soundId) {
  TA_COMMAND(fileName, soundId);
  LoadNamed(fileName, soundId, true);
}

void CloneSound(int newSoundId, int sourceSoundId) {
  TA_COMMAND(newSoundId, sourceSoundId);
  sound::ModuleState& s = sound::TheSoundState();
  if (!s.initialised) return;
  if (!InRange(sourceSoundId)) return ReportError(err::kSoundIdRange);
  SoundEntry* source = s.table.Find(sourceSoundId);
  if (!source) return ReportError(err::kSoundMissing);
  if (!InRange(newSoundId)) return ReportError(err::kSoundIdRange);
  if (s.table.Find(newSoundId)) return ReportError(err::kSoundExists);

  for (auto& buffer : source->sound->buffers) buffer->stop();
  // Neither buffer plays now, so neither sound may claim to.
  source->playing = source->looping = source->paused = 0;

  std::unique_ptr<CSound> copy = CloneSoundBuffers(*s.device, *source->sound);
  // When cloning fails, the source stays stopped and no entry is added.
  if (!copy) return ReportError(err::kSoundClone);
  auto entry = std::make_unique<SoundEntry>();
  entry->is3D = source->is3D;
  // The new entry starts with playing, looping and paused at zero. Volume, recorded flag, loop
  // window and positions carry over from the source.
  entry->volume = source->volume;
  entry->recorded = source->recorded;
  entry->loopStart = source->loopStart;
  entry->loopEnd = source->loopEnd;
  entry->position = source->position;
  entry->committedPosition = source->committedPosition;
  // The clone's 3D interface comes from the clone's own buffer.
  if (entry->is3D) entry->buffer3D = copy->Buffer().query3D();
  entry->sound = std::move(copy);
  s.table.Add(newSoundId, std::move(entry));
}

void DeleteSound(int soundId) {
  TA_COMMAND(soundId);
  sound::ModuleState& s = sound::TheSoundState();
  if (!s.initialised) return;
  if (!InRange(soundId)) return ReportError(err::kSoundIdRange);
  if (!s.table.Find(soundId)) return ReportError(err::kSoundMissing);
  sound::RemoveSound(soundId);
}
