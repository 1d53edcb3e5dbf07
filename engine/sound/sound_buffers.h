// CSound: the sound device buffer that holds one whole sound, the copy of the samples last
// written into it, and the reader they came from.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sound/wave_reader.h"
#include "platform/audio/device.h"

using SampleBlock = std::vector<std::uint8_t>;

class CSound {
 public:
  // Takes the buffers (the first one is filled by Fill; the others share its samples).
  CSound(std::vector<std::unique_ptr<audio::Buffer>> buffers, std::uint32_t bufferBytes,
         std::shared_ptr<CWaveReader> reader, bool isClone);
  virtual ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  // Writes the reader's samples (its memory source, else its file) into the first buffer and
  // keeps them as sampleCopy. False when the buffer cannot be locked or the reader has nothing
  // left to read; the buffer then keeps its contents.
  bool fill();
  // Brings a lost first buffer back with the samples of sampleCopy and its play position at 0.
  // False when the buffer stays lost or has nothing to be filled with.
  bool RestoreLost();
  // Writes sampleCopy into the first buffer, silence after its end.
  bool Refill();

  audio::Buffer& Buffer() const { return *buffers[0]; }

  std::vector<std::unique_ptr<audio::Buffer>> buffers;
  // Shared with clones: they play the same sample memory and may have to refill it after the
  // source is gone.
  std::shared_ptr<const SampleBlock> sampleCopy;
  std::uint32_t bufferBytes = 0;
  std::shared_ptr<CWaveReader> reader;
  std::uint32_t bufferCount = 0;
  bool isClone = false;
};

enum class SoundBufferResult : std::uint8_t {
  Ok,
  Refused,      // no device, no name, or no buffer asked for
  NoData,       // no WAV format, or an empty "data" chunk
  NotPlayable,  // the device refused the buffer (format, size) or the samples could not be written
};

// Opens the WAV source name, converts compressed samples to PCM and makes count buffers with
// the creation flags, the first filled with the samples and all at play position 0. The reader
// is closed again and stays with the sound.
SoundBufferResult CreateSoundBuffers(audio::Device* device, const char* name,
                                     std::uint32_t flags, std::uint32_t count,
                                     std::unique_ptr<CSound>& out);

// A sound sharing source's samples through duplicates of each of its buffers.
std::unique_ptr<CSound> CloneSoundBuffers(audio::Device& device, const CSound& source);
