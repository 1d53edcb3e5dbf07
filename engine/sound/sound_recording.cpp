// Recording into numbered sounds: one recording slot, saved into the temporary folder and
// loaded from there as any WAV file is.
#include <string>

#include "engine/core/errors.h"
#include "engine/sound/sound_commands.h"
#include "engine/sound/sound_module.h"
#include "engine/sound/temp_folder.h"
#include "platform/files/safe_file.h"

using sound::InRange;

void RecordSound(int soundId, int durationMs) {
  TA_COMMAND(soundId, durationMs);
  sound::ModuleState& s = sound::TheSoundState();
  if (!s.initialised) return;
  if (!InRange(soundId)) return ReportError(err::kSoundIdRange);
  s.recordingSoundId = soundId;
  sound::RemoveSound(soundId);
  // A recording still open is closed first: an input device may not open twice, and its
  // samples would never be saved anyway.
  s.recordingDevice.reset();
  std::unique_ptr<audio::CaptureDevice> device = sound::OpenCaptureDevice();
  if (!device) return;
  if (!device->record(durationMs > 0 ? static_cast<std::uint32_t>(durationMs) : 0)) return;
  s.recordingDevice = std::move(device);
}

void StopRecordingSound() {
  TA_COMMAND();
  sound::ModuleState& s = sound::TheSoundState();
  if (!s.initialised || !s.recordingDevice) return;
  s.recordingDevice->stop();
  const std::int32_t id = s.recordingSoundId;
  const std::optional<std::string> path = sound::RecordingPath(id);
  const bool saved = path && s.recordingDevice->save(*path);
  s.recordingDevice.reset();
  // No folder, a full disk or a file-size limit: the recording cannot be kept.
  if (!saved) return ReportError(err::kSoundLoad);
  // The file now holds the new recording: the sound it replaces must not take it along.
  if (SoundEntry* old = s.table.Find(id)) old->recorded = 0;
  sound::RemoveSound(id);
  LoadSound(path->c_str(), id);
  if (SoundEntry* entry = s.table.Find(id)) {
    entry->recorded = 1;
  } else {
    files::removeFile(*path);  // LoadSound reported why
  }
}

void SaveSound(const char* fileName, int soundId) {
  TA_COMMAND(fileName, soundId);
  SoundEntry* entry = sound::Existing(soundId);
  if (!entry) return;
  if (entry->recorded) {
    const std::optional<std::string> path = sound::RecordingPath(soundId);
    if (!path || !files::regularFileExists(*path)) entry->recorded = 0;
    if (entry->recorded) {
      if (fileName) files::copyFile(*path, fileName);
      return;
    }
  }
  ReportError(err::kSoundNoRecording);
}
