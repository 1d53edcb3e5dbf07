// Sounds made from raw samples, and copies of a sound's samples, for the memory-block library.
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "engine/sound/sample_wave.h"
#include "engine/sound/sound_commands.h"
#include "engine/sound/sound_module.h"
#include "engine/sound/temp_folder.h"
#include "platform/files/safe_file.h"

namespace {

// Sounds made from raw samples get pan, frequency and volume control but no 3D control, and
// MakeSoundFromData never sets is3D or buffer3D.
constexpr std::uint32_t kFlags2D =
    audio::caps::CtrlPan | audio::caps::CtrlFrequency | audio::caps::CtrlVolume;

// Division that yields 0 instead of faulting on a zero divisor. For example, 4 bits per sample
// gives bitsPerSample / 8 = 0, so samples per second comes out as 0.
std::uint32_t Quotient(std::uint32_t a, std::uint32_t b) { return b == 0 ? 0 : a / b; }

}  // namespace

// Writes the samples as a WAV file under one fixed name in the program's temporary folder, then
// loads that file back through CreateSoundBuffers, the same path LoadSound uses. The file is
// removed both before writing and after loading.
std::int32_t MakeSoundFromData(std::int32_t soundId, const std::uint8_t* samples,
                               std::int32_t bytes, const std::uint8_t* format) {
  // Refused before anything changes: a number DeleteSound could never free, arguments that
  // cannot describe samples, or a format no buffer takes (which would only cost the old sound).
  if (!sound::InRange(soundId) || !format || bytes < 0 || (bytes > 0 && !samples) ||
      static_cast<std::uint32_t>(bytes) > audio::kMaxBufferBytes)
    return 0;
  // The caller's first kFixedBytes bytes are parsed here. A header that does not parse, or one
  // playableFormat rejects, returns 0 before RemoveSound, so the old sound is kept.
  codec::WaveFormat header;
  if (!codec::WaveFormat::fromBytes(std::span(format, codec::WaveFormat::kFixedBytes), header) ||
      !audio::playableFormat(header))
    return 0;

  sound::ModuleState& s = sound::TheSoundState();
  // From here on the old sound is gone, even when a later step fails and 0 is returned.
  sound::RemoveSound(soundId);
  const std::optional<std::string> folder = sound::TemporaryFolder();
  if (!folder) return 0;
  const std::string path = *folder + "/tempfile.wav";
  files::removeFile(path);
  if (!sound::WriteSampleWave(path, format, samples, static_cast<std::uint32_t>(bytes))) return 0;
  std::unique_ptr<CSound> made;
  const SoundBufferResult result =
      CreateSoundBuffers(s.device.get(), path.c_str(), kFlags2D, 1, made);
  // Gone whether or not the buffer was made: a failed creation leaves nothing behind either.
  files::removeFile(path);
  if (result != SoundBufferResult::Ok) return 0;
  auto entry = std::make_unique<SoundEntry>();
  entry->sound = std::move(made);
  s.table.Add(soundId, std::move(entry));
  return 1;
}

void GetSoundData(std::int32_t soundId, std::uint8_t* format, std::uint8_t** data,
                  std::uint32_t* bytes, std::uint32_t* samplesPerSecond,
                  std::uint32_t* bitsPerSecond, std::uint32_t* seconds) {
  auto hand = [&](std::uint8_t* block, std::uint32_t n, std::uint32_t perSecond,
                  std::uint32_t bits, std::uint32_t whole) {
    if (data) *data = block;
    if (bytes) *bytes = n;
    if (samplesPerSecond) *samplesPerSecond = perSecond;
    if (bitsPerSecond) *bitsPerSecond = bits;
    if (seconds) *seconds = whole;
  };
  // Every out place is cleared first, so a missing sound or a failed allocation still leaves a
  // zeroed format, a null pointer and zero figures.
  if (format) std::memset(format, 0, codec::WaveFormat::kHeaderBytes);
  hand(nullptr, 0, 0, 0, 0);
  sound::ModuleState& s = sound::TheSoundState();
  SoundEntry* entry = s.table.Find(soundId);
  if (!entry || !entry->sound || !entry->sound->reader || !entry->sound->reader->format()) return;
  const CSound& sound = *entry->sound;
  const codec::WaveFormat& wave = *sound.reader->format();
  const std::uint32_t n = sound.bufferBytes;
  // A zero-byte buffer still gets a one-byte block, so the caller receives a non-null pointer it
  // can pass to the release form. With nothrow, a failed allocation simply returns and leaves the
  // zeros.
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[n ? n : 1]);
  if (!block) return;
  // The buffer is bufferBytes long; a shorter last fill played silence after its samples.
  const std::size_t copied =
      sound.sampleCopy ? std::min<std::size_t>(sound.sampleCopy->size(), n) : 0;
  if (copied) std::memcpy(block.get(), sound.sampleCopy->data(), copied);
  // For example, n = 1000 with 600 bytes copied fills the last 400 bytes with silence: 0x80 for
  // 8-bit samples, 0 otherwise.
  std::memset(block.get() + copied, wave.bitsPerSample == 8 ? 0x80 : 0x00, n - copied);

  if (format) {
    const std::vector<std::uint8_t> head = wave.toBytes(false);
    std::memcpy(format, head.data(), codec::WaveFormat::kHeaderBytes);
  }
  const std::uint32_t avg = wave.avgBytesPerSec;
  // For example, with 88200 bytes per second, 16 bits and n = 176400: samples per second = 88200 /
  // 2 = 44100, bits per second = 705600, seconds = 2.
  hand(block.get(), n, Quotient(avg, wave.bitsPerSample / 8u), avg * 8u, Quotient(n, avg));
  // The list owns the block, so the pointer handed out stays valid until the release form frees it
  // or Destructor clears the list.
  s.handedOut.push_back(std::move(block));
}

void GetSoundData(std::uint8_t* handedOut) {
  auto& blocks = sound::TheSoundState().handedOut;
  // Matches by address. A pointer that is not in the list, null included, matches nothing.
  for (auto it = blocks.begin(); it != blocks.end(); ++it) {
    if (it->get() != handedOut) continue;
    blocks.erase(it);
    return;
  }
}
